// The "Diary" dialog: a date picker, a one-line entry, and Save / Cancel / Delete.
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uilocale.h>

#include "backends/wx/EditButtons.h"
#include "backends/wx/SystemText.h"
#include "backends/wx/WxDialogs.h"

namespace qen {

namespace {

// The picker shows dates in the user's short date format, with the full year.
wxString PickerDateFormat() {
    // The user interface's date format, with the locale's date (%x) when it is empty.
    wxString format = wxGetUIDateFormat();
    if (format.empty()) format = "%x";
    // A two-digit year becomes four digits, e.g. "%d.%m.%y" becomes "%d.%m.%Y".
    format.Replace("%y", "%Y");
    return format;
}

// Milliseconds are rounded down to seconds even before 1970: -1500 ms divides to -1 with remainder
// -500, so the result becomes -2.
std::int64_t SecondsSince1970(const wxDateTime& when) {
    const wxLongLong ms = when.GetValue();
    std::int64_t seconds = ms.GetValue() / 1000;
    if (ms.GetValue() % 1000 < 0) --seconds;
    return seconds;
}

class DiaryWindow : public wxDialog {
public:
    using Decide = std::function<bool(EditButton, DiaryDialogState&)>;

    // `state` and `decide` are kept as references and must outlive the dialog, as they do in
    // ShowDiaryDialog; `original_` is read from state.date as a time_t.
    DiaryWindow(wxWindow* parent, DiaryDialogState& state, const Decide& decide)
        : wxDialog(parent, wxID_ANY, "Diary", wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          state_(state),
          decide_(decide),
          original_(static_cast<time_t>(state.date)) {
        auto* root = new wxBoxSizer(wxVERTICAL);
        // Two columns with 6-pixel gaps; only the second, holding the controls, grows with the
        // dialog.
        auto* grid = new wxFlexGridSizer(2, 6, 6);
        grid->AddGrowableCol(1, 1);

        grid->Add(new wxStaticText(this, wxID_ANY, "Date"), 0, wxALIGN_CENTER_VERTICAL);
        picker_ = new wxDatePickerCtrl(this, wxID_ANY, original_, wxDefaultPosition, wxDefaultSize,
                                       wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        picker_->SetName("Date");
        // About the dates a 32-bit timestamp holds; the rules refuse the few at either edge.
        picker_->SetRange(wxDateTime(31, wxDateTime::Dec, 1969), wxDateTime(8, wxDateTime::Feb, 2106));
        grid->Add(picker_, 0, wxALIGN_CENTER_VERTICAL);

        grid->Add(new wxStaticText(this, wxID_ANY, "Entry"), 0, wxALIGN_CENTER_VERTICAL);
        entry_ = new wxTextCtrl(this, wxID_ANY, ToWxDecodingReferences(state.text));
        entry_->SetName("Entry");
        grid->Add(entry_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        root->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

        // A new entry has nothing to delete.
        root->Add(MakeEditButtons(this, "Delete", state.existing, [this](EditButton button) { Press(button); }), 0,
                  wxEXPAND | wxALL, 10);

        DismissByEscapeAndCloseBox(this, [this](EditButton button) { Press(button); });

        SetSizer(root);
        // The minimum size is 462 by 62 dialog units, converted to pixels.
        SetMinSize(ConvertDialogToPixels(wxSize(462, 62)));
        Fit();
        CentreOnParent();

        entry_->SetFocus();
    }

private:
    // Save, Delete and Dismiss all pass through here; `decide_` may refuse, and the dialog then
    // stays open with the edited state.
    void Press(EditButton button) {
        // The picker chooses the day; the entry keeps the time of day it had.
        const wxDateTime picked = picker_->GetValue();
        if (picked.IsValid()) {
            // For example, 3 May at 14:30:00 with 10 June picked becomes 10 June at 14:30:00 local
            // time. With no valid pick, the date and the shown date keep their values.
            const wxDateTime when(picked.GetDay(), picked.GetMonth(), picked.GetYear(), original_.GetHour(),
                                  original_.GetMinute(), original_.GetSecond());
            state_.date = SecondsSince1970(when);
            state_.shownDate = FromWx(picked.Format(PickerDateFormat()));
        }
        state_.text = FromWxTyped(entry_->GetValue());
        // A refused press leaves the dialog open; an accepted Dismiss ends it as Cancel, and Save
        // or Delete ends it as OK.
        if (decide_(button, state_)) EndModal(DialogResultOf(button));
    }

    DiaryDialogState& state_;
    const Decide& decide_;
    wxDateTime original_;
    wxDatePickerCtrl* picker_ = nullptr;
    wxTextCtrl* entry_ = nullptr;
};

}  // namespace

bool WxDialogs::ShowDiaryDialog(DiaryDialogState& state,
                           const std::function<bool(EditButton, DiaryDialogState&)>& decide) {
    DiaryWindow dialog(ui_.ParentWindow(), state, decide);
    // True only when `decide` accepted Save or Delete; the Cancel button ends the dialog without
    // consulting it.
    return ui_.RunDialog(dialog) == wxID_OK;
}

}  // namespace qen
