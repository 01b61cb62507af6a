// The Backup dialog: four lines of explanation and the three choices.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "backends/wx/SystemText.h"
#include "backends/wx/WxDialogs.h"

namespace qen {

namespace {

// Ids of the two buttons without a standard id; EndModal returns them and ShowBackupDialog maps
// them to choices.
constexpr int kRestoreId = 1020;
constexpr int kExitWithoutSavingId = 1021;

class BackupWindow : public wxDialog {
public:
    BackupWindow(wxWindow* parent, const std::vector<std::string>& lines) : wxDialog(parent, wxID_ANY, "Backup") {
        // The explanation lines wrap at 299 dialog units, converted to pixels.
        const int wrapWidth = ConvertDialogToPixels(wxSize(299, 0)).GetWidth();

        auto* root = new wxBoxSizer(wxVERTICAL);
        for (const std::string& line : lines) {
            // A path in the text is no shortcut marker.
            auto* text = new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(ToWxDecodingReferences(line)));
            text->Wrap(wrapWidth);
            root->Add(text, 0, wxLEFT | wxRIGHT | wxTOP, 8);
        }

        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // Adds a button with 4 pixels on each side and returns it, so a caller can make it the
        // default.
        auto addButton = [&](int id, const char* label) {
            auto* button = new wxButton(this, id, label);
            row->Add(button, 0, wxLEFT | wxRIGHT, 4);
            return button;
        };
        addButton(kRestoreId, "Restore a Backup");
        // Cancel is the default button, so Enter cancels.
        addButton(wxID_CANCEL, "Cancel")->SetDefault();
        addButton(kExitWithoutSavingId, "Exit Without Saving");
        root->Add(row, 0, wxALIGN_CENTER | wxALL, 10);

        // The dialog does not end for non-standard ids by itself, so each gets a handler that ends
        // it with its own id.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kRestoreId); }, kRestoreId);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kExitWithoutSavingId); }, kExitWithoutSavingId);
        SetEscapeId(wxID_CANCEL);

        SetSizer(root);
        // As wide as its layout asks; as high as its contents, with no empty band.
        SetMinSize(wxSize(ConvertDialogToPixels(wxSize(319, 0)).GetWidth(), -1));
        Fit();
        CentreOnParent();
    }
};

}  // namespace

// Cancel, Escape and any other way of closing all give BackupChoice::Cancel.
BackupChoice WxDialogs::ShowBackupDialog(const std::vector<std::string>& lines) {
    BackupWindow dialog(ui_.ParentWindow(), lines);
    switch (ui_.RunDialog(dialog)) {
        case kRestoreId:
            return BackupChoice::Restore;
        case kExitWithoutSavingId:
            return BackupChoice::ExitWithoutSaving;
        default:
            return BackupChoice::Cancel;
    }
}

}  // namespace qen
