// The notepad and diary links as the view handles them.
#include <gtest/gtest.h>

#include "fakes/TempDir.h"
#include "view/ViewFixture.h"

namespace qen {
namespace {

using test::Click;
using test::ReadFile;

// Sets a template whose %%pagetitle%% and %%videoposts%% placeholders the rewritten note and diary
// pages fill; the niche shows in the title, giving "Your Golf Notes".
struct NoteLinksTest : test::ViewFixture {
    void SetUp() override {
        ViewFixture::SetUp();
        site.PageTemplate = "<h1>%%pagetitle%%</h1>%%videoposts%%";
        site.Niche = "Golf";
    }
};

TEST_F(NoteLinksTest, ASavedNoteRewritesThePageAndRefreshesTheView) {
    // Fills the dialog state and calls decide with Save as the user would; its result becomes the
    // dialog's return value.
    ui.noteDialog = [](NoteDialogState& state, const auto& decide) {
        state.title = "Tee times";
        state.text = "Saturday";
        return decide(EditButton::Save, state);
    };
    // True means the view took the link and the browser does not go to it.
    EXPECT_TRUE(view.OnBeforeNavigate(Click(W("notepad_new.html"))));
    EXPECT_EQ(store.Notes, (std::vector<NoteEntry>{{"Tee times", "Saturday"}}));
    const std::string page = ReadFile(W("notepad.html"));
    // rfind with position 0 checks that the page begins with the heading.
    EXPECT_EQ(page.rfind("<h1>Your Golf Notes</h1>", 0), 0u);
    EXPECT_NE(page.find("<a href='notepad_1.html'>Tee times</a>"), std::string::npos);
    // A single refresh timer start: the view is reloaded after the click, not within it.
    EXPECT_EQ(window.timerStarts, std::vector<int>{DeferredActions::kRefreshTimer});
}

TEST_F(NoteLinksTest, ASavedDiaryEntryRewritesThePageAndRefreshesTheView) {
    ui.diaryDialog = [](DiaryDialogState& state, const auto& decide) {
        state.text = "Round of 72";
        state.shownDate = "14/11/2023";  // the fake clock's date, day first
        return decide(EditButton::Save, state);
    };
    EXPECT_TRUE(view.OnBeforeNavigate(Click(W("diary_new.html"))));
    ASSERT_EQ(store.DiaryEntries.size(), 1u);
    EXPECT_EQ(store.DiaryEntries[0].timestamp, system.now);
    // The "14/11/2023" date is read day first, so no month-first date is counted.
    EXPECT_EQ(store.MonthFirstDates, 0);
    EXPECT_NE(ReadFile(W("diary.html")).find("<a href='diary_1.html'>14/11/2023</a> &nbsp; - &nbsp; Round of 72"),
              std::string::npos);
    EXPECT_EQ(window.timerStarts, std::vector<int>{DeferredActions::kRefreshTimer});
}

TEST_F(NoteLinksTest, NothingIsWrittenOrRefreshedWhenTheUserCancels) {
    ui.noteDialog = [](NoteDialogState&, const auto&) { return false; };
    ui.diaryDialog = [](DiaryDialogState&, const auto&) { return false; };
    // notepad_1 opens an existing note and diary_new a new entry; cancelling either writes no page
    // and starts no timer.
    EXPECT_TRUE(view.OnBeforeNavigate(Click(W("notepad_1.html"))));
    EXPECT_TRUE(view.OnBeforeNavigate(Click(W("diary_new.html"))));
    EXPECT_FALSE(test::Exists(W("notepad.html")));
    EXPECT_FALSE(test::Exists(W("diary.html")));
    EXPECT_TRUE(window.timerStarts.empty());
}

TEST_F(NoteLinksTest, APageThatCannotBeWrittenLeavesTheViewAlone) {
    // The work folder is moved to a "gone/" folder, so writing the page fails.
    SetWorkFolder(work / "gone/");
    ui.noteDialog = [](NoteDialogState& state, const auto& decide) {
        state.title = "t";
        return decide(EditButton::Save, state);
    };
    EXPECT_TRUE(view.OnBeforeNavigate(Click((session.WorkFolder / "notepad_new.html").Bytes())));
    // The note is stored even though its page could not be written; a Stop message is shown and no
    // refresh follows.
    EXPECT_EQ(store.Notes.size(), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
    EXPECT_TRUE(window.timerStarts.empty());
}

}  // namespace
}  // namespace qen
