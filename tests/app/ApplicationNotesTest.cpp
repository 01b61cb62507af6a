// Notes and diary across a real start-up, exit save and second start-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/Application.h"
#include "fakes/FakePlatform.h"
#include "fakes/Navigations.h"
#include "fakes/StartUpFolders.h"
#include "fakes/TempDir.h"
#include "fakes/TestPackages.h"

namespace qen {
namespace {

using test::Click;
using test::ReadFile;
using test::WriteFile;

// StartUpFolders supplies the program, executable and data folders; SetUp puts a small site
// package in the program folder before any start-up.
class NotesStartUpTest : public ::testing::Test, protected test::StartUpFolders {
protected:
    void SetUp() override { WriteFile(program / "QenRuntime.qen", test::MakeBlock(test::SmallSite())); }
};

// Two separate platforms and applications share only the files on disk, so whatever the second run
// shows came through the exit save.
TEST_F(NotesStartUpTest, PagesAreWrittenAtStartUpAndTheirDataSurvivesARestart) {
    // The title and text carry bytes above 0x7F, a numeric character reference and a CRLF, and the
    // assertions below require them back unchanged.
    const std::string title = "Caf\xE9 \x80";
    const std::string text = "Stra\xDF" "e &#20013;\r\nline two";
    {
        test::FakePlatform platform;
        Prepare(platform, 1'700'000'000);
        Application app(platform, platform.fakeFetcher, platform.fakeUi.Dialogs());
        ASSERT_TRUE(app.Start({exe.Bytes()}));
        EXPECT_NE(ReadFile(app.session().WorkFolder / "notepad.html").find("You have not created any notes yet"),
                  std::string::npos);
        EXPECT_NE(ReadFile(app.session().WorkFolder / "diary.html").find("You have not created any diary entries yet"),
                  std::string::npos);

        // The fake dialogs fill in the state and press Save through the decide callback, as a user
        // would.
        platform.fakeUi.noteDialog = [&](NoteDialogState& state, const auto& decide) {
            state.title = title;
            state.text = text;
            return decide(EditButton::Save, state);
        };
        platform.fakeUi.diaryDialog = [](DiaryDialogState& state, const auto& decide) {
            state.text = "First lesson";
            state.shownDate = "14/11/2023";
            return decide(EditButton::Save, state);
        };
        // Following the new-note and new-diary pages opens those dialogs.
        app.view().OnBeforeNavigate(Click((app.session().WorkFolder / "notepad_new.html").Bytes()));
        app.view().OnBeforeNavigate(Click((app.session().WorkFolder / "diary_new.html").Bytes()));
        // The streamed message is evaluated only when the expectation fails, so messages[0] is
        // read only when the list is not empty.
        EXPECT_TRUE(platform.fakeUi.messages.empty()) << platform.fakeUi.messages[0].text;
        app.Shutdown(0);
    }
    test::FakePlatform platform;
    Prepare(platform, 1'700'000'100);
    Application app(platform, platform.fakeFetcher, platform.fakeUi.Dialogs());
    ASSERT_TRUE(app.Start({exe.Bytes()}));
    // The second start-up reads the note back as it was typed.
    EXPECT_EQ(app.store().Notes, (std::vector<NoteEntry>{{title, text}}));
    const std::string notepad = ReadFile(app.session().WorkFolder / "notepad.html");
    // The title links to the note's own page, and the CRLF in the text becomes <br> on the notepad
    // page.
    EXPECT_NE(notepad.find("<a href='notepad_1.html'>" + title + "</a><br><br>\r\nStra\xDF" "e &#20013;<br>line two"),
              std::string::npos);
    EXPECT_NE(ReadFile(app.session().WorkFolder / "diary.html")
                  .find("<a href='diary_1.html'>14/11/2023</a> &nbsp; - &nbsp; First lesson"),
              std::string::npos);
    app.session().ReadyToSave = false;
    app.Shutdown(0);
}

}  // namespace
}  // namespace qen
