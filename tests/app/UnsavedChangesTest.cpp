/*
 * Tests how changes that could not be saved at exit are kept in a stamped "unsaved" file and
 * offered back at the next start. FindUnsavedChanges is checked on its own over a list of folders.
 * The UnsavedChangesFlow fixture forces Application::Shutdown into a failed save by putting a file
 * where the data folder should be. It then starts a second Application on a copy of the same
 * session to load at start-up. Kept files use the same ".made" companion as backups, naming the
 * file the changes were meant for, and scripted answers decide whether they are restored.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/Application.h"
#include "app/Backups.h"
#include "app/UnsavedChanges.h"
#include "fakes/FakePlatform.h"
#include "fakes/ScopedEnvironment.h"
#include "fakes/TempDir.h"
#include "store/UserDataFile.h"

namespace qen {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr std::int64_t kNow = 1'700'000'000;  // Tuesday, November 14, 2023 22:13:20 UTC

// Sets a file's modification time in whole seconds since the epoch, converting through file_clock.
void SetModified(const Path& path, std::int64_t seconds) {
    fs::last_write_time(path.Bytes(),
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{seconds}}));
}

// Encoded user data holding one note with the given title, so the bytes identify which state a
// file holds.
std::string Image(const std::string& noteTitle) {
    UserData d;
    d.Notes.push_back({noteTitle, "text"});
    return EncodeUserData(d);
}

// Changes kept at `modified`, stamped as meant for `meantFor` (no stamp when empty).
void Keep(const Path& file, const std::string& bytes, std::int64_t modified, const Path& meantFor) {
    WriteFile(file, bytes);
    SetModified(file, modified);
    // With an empty `meantFor` no companion is written, matching a kept file that carries no
    // stamp.
    if (!meantFor.Empty()) WriteFile(Path(file.Bytes() + ".made"), std::to_string(modified) + "\n" + meantFor.Bytes());
}

TEST(UnsavedChanges, TheNewestKeptForThisFileAndNewerThanItIsFound) {
    struct Kept {
        std::string name;
        std::int64_t modified;
        std::string meantFor;  // "this", "other" or "" (no stamp)
    };
    struct Case {
        const char* why;
        std::vector<Kept> kept;
        bool userFileExists;
        std::string expected;  // a name, or empty for none
    };
    // Traced against a user file modified at kNow - 100: a file kept at kNow is newer and found,
    // one at kNow - 200 is older and ignored unless the user file does not exist. A stamp naming
    // temp/other/site.lum rejects the file, while no stamp accepts it. Names belonging to site2 or
    // to a damaged aside are ignored. Of kNow - 50, kNow - 10 and kNow - 30, the newest wins.
    const Case cases[] = {
        {"nothing kept", {}, true, ""},
        {"kept after the file was last saved", {{"site.unsaved-1.lum", kNow, "this"}}, true, "site.unsaved-1.lum"},
        {"kept before it", {{"site.unsaved-1.lum", kNow - 200, "this"}}, true, ""},
        {"the file was never saved", {{"site.unsaved-1.lum", kNow - 200, "this"}}, false, "site.unsaved-1.lum"},
        {"meant for a file of the same name elsewhere", {{"site.unsaved-1.lum", kNow, "other"}}, true, ""},
        {"kept by a version that wrote no stamp", {{"site.unsaved-1.lum", kNow, ""}}, true, "site.unsaved-1.lum"},
        {"another file's name", {{"site2.unsaved-1.lum", kNow, ""}, {"site.lum.damaged-1", kNow, ""}}, true, ""},
        {"the newest of several",
         {{"site.unsaved-1.lum", kNow - 50, "this"}, {"site.unsaved-3.lum", kNow - 10, "this"},
          {"site.unsaved-2.lum", kNow - 30, "this"}},
         true, "site.unsaved-3.lum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir temp;
        const Path userFile = temp / "data/site.lum";
        test::MakeFolders(temp / "data");
        test::MakeFolders(temp / "kept");
        if (c.userFileExists) {
            WriteFile(userFile, Image("saved"));
            SetModified(userFile, kNow - 100);
        }
        for (const Kept& k : c.kept)
            Keep(temp / ("kept/" + k.name), Image(k.name), k.modified,
                 k.meantFor == "this" ? userFile : k.meantFor == "other" ? temp / "other/site.lum" : Path());
        const std::optional<UnsavedChanges> found =
            FindUnsavedChanges({temp / "missing/", temp / "kept/"}, userFile);
        if (c.expected.empty()) {
            EXPECT_FALSE(found) << found->file.Bytes();
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->file, temp / ("kept/" + c.expected));
        // meantFor is the user file whether or not the kept file carried a stamp.
        EXPECT_EQ(found->meantFor, userFile);
    }
}

class UnsavedChangesFlow : public ::testing::Test {
protected:
    TempDir temp;
    test::ScopedEnvironment environment;
    test::FakePlatform platform;
    Application app{platform, platform.fakeFetcher, platform.fakeUi.Dialogs()};
    Path userFile = temp / "data/site.lum";
    Path backups = temp / "state/QenRuntime/LumFileBackups/";

    void SetUp() override {
        // HOME is the fallback place for kept changes when the state folder cannot be used.
        environment.Set("XDG_STATE_HOME", (temp / "state").Bytes()).Set("HOME", (temp / "home").Bytes());
        test::MakeFolders(temp / "home");
        platform.fakeSystem.now = kNow;
        test::MakeFolders(temp / "lumfiles__1700000000");
        test::MakeFolders(temp / "data");
        app.session().WorkFolder = temp / "lumfiles__1700000000/";
        app.session().UserDataPath = userFile;
        // Matches the "QenRuntime" folder name in `backups`.
        app.session().ProductKey = "QenRuntime";
    }

    // The user data file's folder replaced by a file: every save there fails.
    void BlockTheUserDataFolder() {
        fs::remove_all((temp / "data").Bytes());
        WriteFile(temp / "data", "in the way");
    }

    std::vector<std::string> Texts() const { return platform.fakeUi.Texts(); }
};

TEST_F(UnsavedChangesFlow, AFailedExitSaveEndsWithItsCodeAndTheNextStartRestoresTheChanges) {
    WriteFile(userFile, Image("before"));
    SetModified(userFile, kNow - 3600);
    BlockTheUserDataFolder();
    app.session().ReadyToSave = true;
    app.store().Notes = {{"typed today", "text"}};
    // The failed save turns the exit code 0 into kExitSaveFailed.
    EXPECT_EQ(app.Shutdown(0), Application::kExitSaveFailed);

    // The kept file's name: the file stem, ".unsaved-", kNow's stamp to the second, and ".lum", in
    // the backup folder.
    const Path kept = backups / "site.unsaved-20231114-221320.lum";
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Your changes could not be saved to " + userFile.Bytes() +
                              " (a part of the path is not a folder)\n\nThe file still holds what it held before. Your "
                              "changes were kept in " +
                              kept.Bytes() + "\n\nThe software will offer them the next time it opens this file");
    // The companion records which file the changes were meant for, which is how the next start
    // matches them.
    EXPECT_EQ(BackupSource(kept), userFile);

    // The folder is mended; the next start offers the changes and saves them at once.
    fs::remove((temp / "data").Bytes());
    test::MakeFolders(temp / "data");
    WriteFile(userFile, Image("before"));
    SetModified(userFile, kNow - 3600);
    platform.fakeUi.messages.clear();
    // The second run's clock is a minute later than the failed exit.
    platform.fakeSystem.now = kNow + 60;
    Application next(platform, platform.fakeFetcher, platform.fakeUi.Dialogs());
    // The same paths as the failed run; ReadyToSave is cleared as at a fresh start.
    next.session() = app.session();
    next.session().ReadyToSave = false;
    platform.fakeUi.answers = {Answer::Yes};
    next.LoadUserDataAtStartUp();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Your changes of Tuesday, November 14, 2023 at 22:13 could not be saved to " +
                              userFile.Bytes() + ". Restore them now?");
    EXPECT_EQ(platform.fakeUi.messages[0].icon, Icon::Question);
    EXPECT_EQ(platform.fakeUi.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(next.store().Notes, (std::vector<NoteEntry>{{"typed today", "text"}}));
    // Accepted changes are saved at once and the kept file is removed.
    EXPECT_EQ(ReadFile(userFile), Image("typed today"));
    EXPECT_FALSE(test::Exists(kept));
    // What the file held before is its backup.
    EXPECT_EQ(ReadFile(BackupPathFor(backups, userFile)), Image("before"));
}

TEST_F(UnsavedChangesFlow, DeclinedOrUnreadableChangesLeaveTheUsersDataAsItWas) {
    WriteFile(userFile, Image("saved"));
    SetModified(userFile, kNow - 3600);
    test::MakeFolders(backups);
    // Kept at kNow - 60, which is newer than the file's kNow - 3600, and stamped for userFile, so
    // it is offered.
    const Path kept = backups / "site.unsaved-20231114-200000.lum";
    Keep(kept, Image("kept"), kNow - 60, userFile);

    // Declined: the saved file is loaded and both files are left untouched.
    platform.fakeUi.answers = {Answer::No};
    app.LoadUserDataAtStartUp();
    EXPECT_EQ(app.store().Notes, (std::vector<NoteEntry>{{"saved", "text"}}));
    EXPECT_EQ(ReadFile(kept), Image("kept"));
    EXPECT_EQ(ReadFile(userFile), Image("saved"));

    // Overwrites the kept file with bytes that cannot be read.
    Keep(kept, "cut short", kNow - 60, userFile);
    platform.fakeUi.messages.clear();
    platform.fakeUi.answers = {Answer::Yes};
    app.LoadUserDataAtStartUp();
    // Two messages, the offer and then a notice that names the kept file as unreadable; the store
    // and both files stay as they were.
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1].rfind("Unable to load data from .lum file " + kept.Bytes(), 0), 0u) << Texts()[1];
    EXPECT_EQ(app.store().Notes, (std::vector<NoteEntry>{{"saved", "text"}}));
    EXPECT_EQ(ReadFile(kept), "cut short");
    EXPECT_EQ(ReadFile(userFile), Image("saved"));
}

// Without a usable backup folder the changes go to the home folder, and are found there.
TEST_F(UnsavedChangesFlow, ChangesKeptInTheHomeFolderAreOfferedToo) {
    // A file at temp/state makes the backup folder unusable, so the changes go to HOME.
    WriteFile(temp / "state", "no state folder");
    BlockTheUserDataFolder();
    app.session().ReadyToSave = true;
    app.store().Notes = {{"typed today", "text"}};
    EXPECT_EQ(app.Shutdown(0), Application::kExitSaveFailed);
    EXPECT_TRUE(test::Exists(temp / "home/site.unsaved-20231114-221320.lum"));

    fs::remove((temp / "data").Bytes());
    test::MakeFolders(temp / "data");
    platform.fakeUi.messages.clear();
    Application next(platform, platform.fakeFetcher, platform.fakeUi.Dialogs());
    next.session() = app.session();
    platform.fakeUi.answers = {Answer::Yes};
    // The second start looks in the home folder as well and restores the changes from there.
    next.LoadUserDataAtStartUp();
    EXPECT_EQ(next.store().Notes, (std::vector<NoteEntry>{{"typed today", "text"}}));
    EXPECT_EQ(ReadFile(userFile), Image("typed today"));
}

}  // namespace
}  // namespace qen
