/*
 * Builds the shared button row of the edit dialogs and routes Save, Delete, Escape and the close
 * box to a single `press` callback. Cancel has no handler: its standard id ends the dialog as
 * cancelled without calling `press`. DialogResultOf turns an accepted press into the dialog's end
 * code.
 */
#include "backends/wx/EditButtons.h"

#include <wx/button.h>

namespace qen {

wxSizer* MakeEditButtons(wxDialog* dialog, const wxString& deleteLabel, bool showDelete,
                         std::function<void(EditButton)> press) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(dialog, wxID_OK, "Save");
    auto* cancel = new wxButton(dialog, wxID_CANCEL, "Cancel");
    auto* remove = new wxButton(dialog, wxID_DELETE, deleteLabel);
    // Stretch spacers on both sides centre Save and Cancel; the delete button sits at the right.
    buttons->AddStretchSpacer(1);
    buttons->Add(save, 0, wxRIGHT, 6);
    buttons->Add(cancel, 0);
    buttons->AddStretchSpacer(1);
    buttons->Add(remove, 0);
    // Hidden, not left out, so the row keeps the same layout either way.
    remove->Show(showDelete);
    save->SetDefault();
    save->Bind(wxEVT_BUTTON, [press](wxCommandEvent&) { press(EditButton::Save); });
    remove->Bind(wxEVT_BUTTON, [press](wxCommandEvent&) { press(EditButton::Delete); });
    return buttons;
}

void DismissByEscapeAndCloseBox(wxDialog* dialog, std::function<void(EditButton)> press) {
    // Seen before the dialog's own Escape handling, which would press Cancel.
    dialog->Bind(wxEVT_CHAR_HOOK, [press](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
            press(EditButton::Dismiss);
        else
            event.Skip();
    });
    dialog->Bind(wxEVT_CLOSE_WINDOW, [press](wxCloseEvent& event) {
        // A close that cannot be vetoed goes on as usual instead of being turned into Dismiss.
        if (event.CanVeto())
            press(EditButton::Dismiss);
        else
            event.Skip();
    });
}

// Only Dismiss ends as cancelled; Save and Delete both end with wxID_OK.
int DialogResultOf(EditButton button) { return button == EditButton::Dismiss ? wxID_CANCEL : wxID_OK; }

}  // namespace qen
