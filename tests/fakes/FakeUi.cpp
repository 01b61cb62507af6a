/*
 * Implements FakeUi's Ui and feature-dialog methods by recording each call in public fields and
 * answering from scripts that the test filled in beforehand. Message, file, terms and backup
 * answers come from the front of deques, so they are used in call order. The zoom, note and diary
 * dialogs pass their callbacks to a function supplied by the test. A call with no script adds a
 * gtest failure and returns a refusal, except a message that has only an OK button. The
 * latest-videos dialog runs its work at once, with a progress object that writes into the same
 * FakeUi.
 */
#include "fakes/FakeUi.h"

#include <gtest/gtest.h>

namespace qen::test {

Answer FakeUi::ShowMessage(const std::string& text, Icon icon, Buttons buttons) {
    // The message is recorded before it is answered, so even an unscripted question shows in
    // `messages`.
    messages.push_back({ApplicationName(), text, icon, buttons});
    if (!answers.empty()) {
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (buttons != Buttons::Ok) {
        ADD_FAILURE() << "unscripted question: " << text;
        // When the question is unscripted, OkCancel gets Cancel and every other button set gets
        // No, the answer that declines.
        return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
    }
    return Answer::Ok;
}

std::optional<Path> FakeUi::ChooseFile(const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (chosenFiles.empty()) {
        ADD_FAILURE() << "unscripted file dialog: " << request.title;
        return std::nullopt;
    }
    // An entry may be nullopt, which scripts a dialog the user cancelled.
    auto chosen = chosenFiles.front();
    chosenFiles.pop_front();
    return chosen;
}

bool FakeUi::ShowTermsDialog(const std::string& caption, const std::string& termsText) {
    termsShown.emplace_back(caption, termsText);
    if (termsAnswers.empty()) {
        ADD_FAILURE() << "unscripted terms dialog";
        return false;
    }
    bool accepted = termsAnswers.front();
    termsAnswers.pop_front();
    return accepted;
}

std::optional<std::string> FakeUi::ShowZoomDialog(
    const std::string& initialText, const std::function<std::string(const std::string&, int)>& step,
    const std::function<bool(const std::string&)>& accept) {
    if (!zoomDialog) {
        ADD_FAILURE() << "unscripted zoom dialog";
        return std::nullopt;
    }
    return zoomDialog(initialText, step, accept);
}

BackupChoice FakeUi::ShowBackupDialog(const std::vector<std::string>& lines) {
    ++backupDialogsShown;
    // Only the lines of the latest dialog are kept; earlier ones are overwritten.
    backupDialogLines = lines;
    if (backupChoices.empty()) {
        ADD_FAILURE() << "unscripted backup dialog";
        return BackupChoice::Cancel;
    }
    BackupChoice choice = backupChoices.front();
    backupChoices.pop_front();
    return choice;
}

bool FakeUi::ShowNoteDialog(NoteDialogState& state,
                            const std::function<bool(EditButton, NoteDialogState&)>& decide) {
    if (!noteDialog) {
        ADD_FAILURE() << "unscripted note dialog";
        return false;
    }
    return noteDialog(state, decide);
}

bool FakeUi::ShowDiaryDialog(DiaryDialogState& state,
                             const std::function<bool(EditButton, DiaryDialogState&)>& decide) {
    if (!diaryDialog) {
        ADD_FAILURE() << "unscripted diary dialog";
        return false;
    }
    return diaryDialog(state, decide);
}

namespace {

class ScriptedProgress : public FetchProgress {
public:
    explicit ScriptedProgress(FakeUi& ui) : ui_(ui) {}
    void SetStatusText(const std::string& text) override { ui_.statusTexts.push_back(text); }
    void SetProgressText(const std::string& text) override {
        ui_.progressTexts.push_back(text);
        // Records the busy depth at each progress text, so once the work ends the field holds the
        // depth at the last text.
        ui_.busyDepthInLatestVideosDialog = ui_.busyDepth;
        // The match is on the exact text. With cancelDuringBatch 3, the flag is set when "Fetching
        // Video Batch 3" arrives, and 0 never matches.
        if (ui_.cancelDuringBatch > 0 && text == "Fetching Video Batch " + std::to_string(ui_.cancelDuringBatch))
            cancelled_ = true;
    }
    // A reference to the member is returned, so work that keeps it sees the cancel set later.
    const bool& CancelFlag() const override { return cancelled_; }

private:
    FakeUi& ui_;
    bool cancelled_ = false;
};

}  // namespace

bool FakeUi::ShowLatestVideosDialog(const std::function<void(FetchProgress&)>& work) {
    ++latestVideosDialogsShown;
    // When it is false, the work is never run and the dialog counts as ended without OK.
    if (!latestVideosDialogEndsOk) return false;
    // The progress object lives only for this call, so the work must not keep it.
    ScriptedProgress progress(*this);
    work(progress);
    return true;
}

std::vector<std::string> FakeUi::Texts() const {
    std::vector<std::string> texts;
    for (const auto& message : messages) texts.push_back(message.text);
    return texts;
}

}  // namespace qen::test
