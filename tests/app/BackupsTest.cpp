/*
 * Exercises the backup side of Application: where the backup folder lives, how SaveWithBackup sets
 * the previous user data file aside before writing, how expired backups are pruned, and how a
 * restore is reached from the user or from a damaged file at start-up. Each fixture test points
 * XDG_STATE_HOME, the fake clock and the temporary folder into its own TempDir, then drives an
 * Application through FakePlatform. The fake UI records every message shown and hands out scripted
 * answers in order. A restart or an exit surfaces as a ProcessReplaced or ProcessEnded exception,
 * so tests catch it and then inspect the files left behind. Each backup has a ".made" companion
 * file recording when the copy was made and from which file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/Application.h"
#include "app/Backups.h"
#include "app/UserDataLocation.h"
#include "fakes/FakePlatform.h"
#include "fakes/FileSizeLimit.h"
#include "fakes/ScopedEnvironment.h"
#include "fakes/TempDir.h"
#include "files/FileIO.h"
#include "store/UserDataFile.h"

namespace qen {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using test::ProcessEnded;
using test::ProcessReplaced;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr std::int64_t kNow = 1'700'000'000;  // Tuesday, November 14, 2023 22:13:20 UTC
// Seconds in one day; every age and retention period below is a multiple of it.
constexpr std::int64_t kDay = 86400;

// Sets a file's modification time to a count of seconds since the Unix epoch. It converts through
// file_clock because filesystem times use their own clock. Tests use it to make a file look old or
// new without waiting.
void SetModified(const Path& path, std::int64_t seconds) {
    fs::last_write_time(path.Bytes(), std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{seconds}}));
}

// The inverse of SetModified: reads the modification time back as whole seconds since the epoch,
// dropping any fraction.
std::int64_t Modified(const Path& path) {
    auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(path.Bytes()));
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

// Encoded user data holding one current video with the given id, so two images differ exactly when
// their ids differ. Comparing file bytes with Image("x") shows which state a file holds.
std::string Image(const std::string& videoId) {
    UserData d;
    d.CurrentVideos.push_back({videoId, "title"});
    return EncodeUserData(d);
}

// Each test gets a fresh TempDir, environment and Application. The path members are initialised
// from `temp` before SetUp runs, so they name places inside this test's own folder.
class BackupTest : public ::testing::Test {
protected:
    TempDir temp;
    test::ScopedEnvironment environment;
    FakePlatform platform;
    Application app{platform, platform.fakeFetcher, platform.fakeUi.Dialogs()};
    // The folder BackupFolder is expected to choose once SetUp points XDG_STATE_HOME at temp/state
    // and the default settings name applies.
    Path backups = temp / "state/QenRuntime/LumFileBackups/";
    // The fixture user data file's own backup path; MakeBackup writes here and the assertions read
    // from here.
    Path backup = BackupPathFor(backups, temp / "data/site.lum");
    // The fresh-copy name beside the backup: the backup path without its extension, plus
    // "_new.lum". Tests check that a save leaves no file here and never takes a leftover one as
    // the backup.
    Path freshCopy = Path(backup.WithExtension("").Bytes() + "_new.lum");

    void SetUp() override {
        // Makes backup-folder lookups resolve under temp/state, which matches `backups` above.
        environment.Set("XDG_STATE_HOME", (temp / "state").Bytes());
        // A fixed fake clock keeps made-stamps and the suffixes given to damaged files
        // predictable.
        platform.fakeSystem.now = kNow;
        platform.fakeSystem.tempFolder = temp.path();
        // The work folder name ends in kNow's seconds. The restore tests expect this folder to be
        // removed before a restart.
        test::MakeFolders(temp / "lumfiles__1700000000");
        test::MakeFolders(temp / "data");
        app.session().WorkFolder = temp / "lumfiles__1700000000/";
        app.session().UserDataPath = temp / "data/site.lum";
        // The program a restart replaces the process with; UserRestoreAsksThenRestoresAndRestarts
        // expects exactly this path.
        app.session().ExePath = Path("/opt/qen/QenRuntime");
    }

    // A backup of `source` (the fixture's user data file unless named) made at `modified`.
    void MakeBackup(const std::string& bytes, std::int64_t modified, const Path& source = Path()) {
        // The folder is created on each call because some tests make a backup before anything else
        // has created it.
        test::MakeFolders(backups);
        WriteFile(backup, bytes);
        SetModified(backup, modified);
        const Path from = source.Empty() ? app.session().UserDataPath : source;
        // The companion "<backup>.made" file holds the made time in seconds on its first line and
        // the source path on its second. A later test reads the same form back through
        // BackupSource after a real save.
        WriteFile(Path(backup.Bytes() + ".made"), std::to_string(modified) + "\n" + from.Bytes());
    }

    // Texts of every message shown so far, oldest first.
    std::vector<std::string> Texts() const { return platform.fakeUi.Texts(); }
};

// The temporary folder is emptied at every boot; the state folder lasts.
TEST_F(BackupTest, BackupFolderIsInTheUserStateFolderUnderTheSettingsName) {
    struct Case {
        const char* why;
        const char* stateHome;  // nullptr: unset
        const char* home;
        std::string settingsName;
        Path expected;
    };
    // Traced cases: with no XDG_STATE_HOME, or a relative one, the folder falls under
    // HOME/.local/state. With neither variable set the result is an empty Path. "../x/y" becomes
    // "_._x_y", which stays a single folder under /s. The byte 0xE9 becomes one underscore. An
    // empty name falls back to QenRuntime.
    const Case cases[] = {
        {"state home", "/s", "/h", "QenRuntime", Path("/s/QenRuntime/LumFileBackups/")},
        {"default under home", nullptr, "/h", "Dog Training", Path("/h/.local/state/Dog Training/LumFileBackups/")},
        {"a relative state home is ignored", "rel", "/h", "A", Path("/h/.local/state/A/LumFileBackups/")},
        {"neither", nullptr, nullptr, "A", Path()},
        {"a separator or dots make no other folder", "/s", "/h", "../x/y", Path("/s/_._x_y/LumFileBackups/")},
        {"letters outside ASCII", "/s", "/h", "Caf\xE9", Path("/s/Caf_/LumFileBackups/")},
        {"no name", "/s", "/h", "", Path("/s/QenRuntime/LumFileBackups/")},
    };
    for (const Case& c : cases) {
        // A scoped environment per case restores the variables at the end of each pass, so no case
        // leaks into the next or into the fixture's own setting.
        test::ScopedEnvironment scoped;
        c.stateHome ? scoped.Set("XDG_STATE_HOME", c.stateHome) : scoped.Clear("XDG_STATE_HOME");
        c.home ? scoped.Set("HOME", c.home) : scoped.Clear("HOME");
        EXPECT_EQ(BackupFolder(c.settingsName), c.expected) << c.why;
    }
}

// Two copies of a package in two folders share a file name, never a backup.
TEST_F(BackupTest, EachUserDataFileHasItsOwnBackup) {
    // The same file name in two folders gives two backup paths. Each name starts with
    // "LumBackup_", then the file stem and a dash, and keeps ".lum". The path is the same on every
    // call, so a later run finds the same backup.
    const Path here = BackupPathFor(backups, Path("/home/a/one/DogTraining.lum"));
    const Path there = BackupPathFor(backups, Path("/home/a/two/DogTraining.lum"));
    EXPECT_NE(here, there);
    EXPECT_EQ(here.Name().rfind("LumBackup_DogTraining-", 0), 0u) << here.Bytes();
    EXPECT_EQ(here.Extension(), ".lum");
    EXPECT_EQ(here, BackupPathFor(backups, Path("/home/a/one/DogTraining.lum")));  // the same every run

    // A backup under this file's name that was made from another file is not offered.
    WriteFile(app.session().UserDataPath, Image("current"));
    // This backup sits at the fixture file's backup path, but its companion names
    // temp/elsewhere/site.lum as the source.
    MakeBackup(Image("other folder's notes"), kNow, temp / "elsewhere/site.lum");
    // With false, RestoreBackup tells the user there are no backups and returns true. With true it
    // returns false and the current file keeps its bytes.
    EXPECT_TRUE(app.backups().RestoreBackup(false));
    EXPECT_EQ(Texts(), std::vector<std::string>{"There are no backups of the .lum file"});
    EXPECT_FALSE(app.backups().RestoreBackup(true));
    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("current"));

    // Saving records where the copy came from, so the next run finds it.
    app.store().CurrentVideos = {{"new", "title"}};
    // A real save writes the companion itself, naming the fixture's file as the source.
    app.backups().SaveWithBackup();
    EXPECT_EQ(BackupSource(backup), app.session().UserDataPath);
}

TEST_F(BackupTest, ChangedFileKeepsThePreviousStateAsBackup) {
    WriteFile(app.session().UserDataPath, Image("old"));
    // The data was last written three days ago, and the existing backup is four days old; the save
    // must replace that backup with the data.
    SetModified(app.session().UserDataPath, kNow - 3 * kDay);
    MakeBackup("older backup", kNow - 4 * kDay);
    app.store().CurrentVideos = {{"new", "title"}};

    app.backups().SaveWithBackup();

    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("new"));
    EXPECT_EQ(ReadFile(backup), Image("old"));
    EXPECT_EQ(Modified(backup), kNow - 3 * kDay);  // shown date: the last write of the data
    EXPECT_EQ(BackupMadeTime(backup), kNow);        // retention: when the copy was made
    EXPECT_FALSE(test::Exists(freshCopy));
    // BackupPath names the backup just written; NewBackupPath is empty because no fresh copy
    // remains.
    EXPECT_EQ(app.backups().BackupPath, backup);
    EXPECT_TRUE(app.backups().NewBackupPath.Empty());
    // A normal save shows no message.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(BackupTest, UnchangedFileKeepsTheEarlierBackup) {
    WriteFile(app.session().UserDataPath, Image("same"));
    MakeBackup("earlier", kNow - 2 * kDay);
    // The store encodes to the same bytes the file already holds, so the save changes nothing. The
    // two-day-old backup, its time and the absence of any fresh copy all stay as they were.
    app.store().CurrentVideos = {{"same", "title"}};

    app.backups().SaveWithBackup();

    EXPECT_EQ(ReadFile(backup), "earlier");
    EXPECT_EQ(Modified(backup), kNow - 2 * kDay);
    EXPECT_FALSE(test::Exists(freshCopy));
    EXPECT_FALSE(test::Exists(Path(freshCopy.Bytes() + ".made")));
}

TEST_F(BackupTest, FirstExitWritesTheFileAndLeavesAnOldBackupAlone) {
    // No user data file exists yet, so there is nothing to copy aside, and the old backup must
    // survive untouched.
    MakeBackup("from an earlier install", kNow - kDay);
    app.store().CurrentVideos = {{"v", "title"}};

    app.backups().SaveWithBackup();

    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("v"));
    EXPECT_EQ(ReadFile(backup), "from an earlier install");
}

TEST_F(BackupTest, StaleFreshCopyFromAnInterruptedSaveIsNotTakenAsBackup) {
    MakeBackup("good backup", kNow - kDay);
    // A fresh copy left by an earlier save that never finished.
    WriteFile(freshCopy, "left over");
    app.backups().SaveWithBackup();  // no user data file yet: no fresh copy this time
    EXPECT_EQ(ReadFile(backup), "good backup");
}

TEST_F(BackupTest, SaveHappensWhenTheBackupFolderCannotBeUsed) {
    struct Case {
        const char* why;
        std::function<void()> block;
    };
    const Case cases[] = {
        {"a file in the way", [&] { WriteFile(backups.WithoutTrailingSlash(), "a file in the way"); }},
        // Another user could read or change what is put there.
        {"a link to somewhere else",
         [&] { fs::create_symlink((temp / "elsewhere").Bytes(), backups.WithoutTrailingSlash().Bytes()); }},
    };
    // The target of the symlink case. It must stay empty, which shows nothing was written through
    // the link.
    test::MakeFolders(temp / "elsewhere");
    // The parent of the backup folder exists, so each case blocks only the last part of the path.
    test::MakeFolders(backups.WithoutTrailingSlash().Folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Removes the previous case's blocker and its messages so the cases stay independent.
        fs::remove_all(backups.WithoutTrailingSlash().Bytes());
        platform.fakeUi.messages.clear();
        c.block();
        WriteFile(app.session().UserDataPath, Image("old"));
        app.store().CurrentVideos = {{"v", "title"}};
        app.backups().SaveWithBackup();
        EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("v"));
        // The data is saved anyway, and exactly one message explains that no backup was made.
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_EQ(Texts()[0].rfind("No backup of the .lum file was made", 0), 0u) << Texts()[0];
        EXPECT_TRUE(fs::is_empty((temp / "elsewhere").Bytes()));
    }
}

TEST_F(BackupTest, BackupsAreForTheirOwnerOnly) {
    WriteFile(app.session().UserDataPath, Image("old"));
    // The source is given mode 0600 so the backup's mode can be compared with it.
    fs::permissions(app.session().UserDataPath.Bytes(), fs::perms(0600));
    app.store().CurrentVideos = {{"new", "title"}};
    app.backups().SaveWithBackup();
    // Expected modes: the backup folder exactly 0700 (owner_all), the backup 0600, and the user
    // file still 0600 after it is rewritten.
    EXPECT_EQ(fs::status(backups.Bytes()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(backup.Bytes()).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(app.session().UserDataPath.Bytes()).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(BackupTest, AFailedSaveSaysWhyAndWhereTheChangesAre) {
    WriteFile(app.session().UserDataPath, Image("old"));
    // A 10000-byte note makes the encoded data far larger than the limit set below.
    app.store().Notes = {{"n", std::string(10000, 'x')}};
    {
        // Caps written files at the old image's size plus 200 bytes, so the old file fits but the
        // new data does not. The limit ends with this scope, before the files are read back.
        test::FileSizeLimit limit(Image("old").size() + 200);
        app.backups().SaveWithBackup();
    }
    // The old bytes survive, and the temporary file named by SavingPathFor is removed.
    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("old"));
    EXPECT_FALSE(test::Exists(SavingPathFor(app.session().UserDataPath)));
    ASSERT_FALSE(Texts().empty());
    const std::string said = Texts().back();
    EXPECT_EQ(said.rfind("Your changes could not be saved to " + app.session().UserDataPath.Bytes() +
                             " (the file is larger than this system allows)",
                         0),
              0u)
        << said;
    EXPECT_EQ(platform.fakeUi.messages.back().icon, Icon::Stop);
    // The limit has gone when the copy is read back by the user.
    const std::size_t kept = said.find("Your changes were kept in ");
    if (kept == std::string::npos) {
        EXPECT_NE(said.find("could not be kept anywhere else"), std::string::npos);
    } else {
        // 26 is the length of "Your changes were kept in ", so `rest` starts at the path, which
        // runs to the next newline or to the end.
        const std::string rest = said.substr(kept + 26);
        const Path copy(rest.substr(0, rest.find('\n')));
        VideoStore reloaded;
        // Reloading with the limit gone shows the kept copy holds the full notes.
        ASSERT_TRUE(reloaded.LoadUserData(copy)) << copy.Bytes();
        EXPECT_EQ(reloaded.Notes, app.store().Notes);
    }
}

TEST_F(BackupTest, NothingHappensWithoutUserDataPath) {
    app.session().UserDataPath = Path();
    // With an empty path the save does nothing, not even create the backup folder.
    app.backups().SaveWithBackup();
    EXPECT_FALSE(test::Exists(backups));
}

TEST_F(BackupTest, PruneDeletesOnlyExpiredBackups) {
    test::MakeFolders(backups);
    struct Case {
        std::string name;
        std::optional<std::int64_t> stamp;
        std::int64_t modified;
        bool kept;
    };
    // Traced at seven days: a was made 8 days ago and is deleted. b was made 6 days ago from
    // 30-day-old data and is kept, because the stamp wins over the modification time. c has no
    // stamp and is judged by its 8-day modification time, so it is deleted. d is 1 day old and
    // kept. Names without the "LumBackup_" prefix or the ".lum" ending are kept at any age, and
    // ".lum.made" does not end in ".lum".
    const Case cases[] = {
        {"LumBackup_a.lum", kNow - 8 * kDay, kNow - 8 * kDay, false},
        {"LumBackup_b.lum", kNow - 6 * kDay, kNow - 30 * kDay, true},  // made recently of old data
        {"LumBackup_c.lum", std::nullopt, kNow - 8 * kDay, false},      // no stamp: modification time
        {"LumBackup_d.lum", std::nullopt, kNow - kDay, true},
        {"other.lum", std::nullopt, kNow - 30 * kDay, true},
        {"LumBackup_e.txt", std::nullopt, kNow - 30 * kDay, true},
        {"LumBackup_f.lum.made", std::nullopt, kNow - 30 * kDay, true},
    };
    for (const auto& c : cases) {
        WriteFile(backups / c.name, "x");
        SetModified(backups / c.name, c.modified);
        // The stamp holds only the seconds with no source line; pruning needs only the time.
        if (c.stamp) WriteFile(Path((backups / c.name).Bytes() + ".made"), std::to_string(*c.stamp));
    }
    // A folder with a backup-like name and an old date must never be removed.
    test::MakeFolders(backups / "LumBackup_dir.lum");
    SetModified(backups / "LumBackup_dir.lum", kNow - 30 * kDay);

    PruneBackups(backups, kNow, 7);

    for (const auto& c : cases) {
        EXPECT_EQ(test::Exists(backups / c.name), c.kept) << c.name;
        if (c.stamp) {
            // A companion file is deleted or kept together with its backup.
            EXPECT_EQ(test::Exists(Path((backups / c.name).Bytes() + ".made")), c.kept) << c.name;
        }
    }
    EXPECT_TRUE(test::Exists(backups / "LumBackup_dir.lum"));
}

TEST_F(BackupTest, UserRestoreAsksThenRestoresAndRestarts) {
    WriteFile(app.session().UserDataPath, Image("current"));
    MakeBackup(Image("backup"), kNow);
    // Each question takes the next scripted answer; No declines the restore.
    platform.fakeUi.answers = {Answer::No};
    EXPECT_FALSE(app.backups().RestoreBackup(false));
    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("current"));

    // The date shown is the backup's modification time (kNow here), given to the minute.
    const std::string question =
        "There is a backup of the .lum file, with a last modified date:\n\nTuesday, November 14, 2023 at "
        "22:13\n\nIt was made from " +
        app.session().UserDataPath.Bytes() +
        "\n\nPlease note that restoring this backup will overwrite the current file, losing any changes made "
        "since the backup\n\nDo you want to restore the backup?";
    ASSERT_EQ(platform.fakeUi.messages.size(), 1u);
    EXPECT_EQ(platform.fakeUi.messages[0].text, question);
    EXPECT_EQ(platform.fakeUi.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(platform.fakeUi.messages[0].buttons, Buttons::YesNo);

    platform.fakeUi.answers = {Answer::Yes};
    // A Yes makes the fake throw ProcessReplaced in place of a real restart, so reaching the next
    // line means no restart happened.
    try {
        app.backups().RestoreBackup(false);
        FAIL() << "no restart";
    } catch (const ProcessReplaced& replaced) {
        EXPECT_EQ(replaced.program, "/opt/qen/QenRuntime");
        // The restart runs ExePath with its file name and the user data path as arguments.
        EXPECT_EQ(replaced.args, (std::vector<std::string>{"QenRuntime", app.session().UserDataPath.Bytes()}));
    }
    EXPECT_EQ(Texts().back(), "Backup restored successfully\n\nThe software will now restart");
    EXPECT_EQ(platform.fakeUi.messages.back().icon, Icon::Information);
    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("backup"));
    // The restore consumes the backup and removes the work folder.
    EXPECT_FALSE(test::Exists(backup));
    EXPECT_FALSE(test::Exists(app.session().WorkFolder));  // cleaned up before the restart

    // The restore used the backup up.
    test::MakeFolders(app.session().WorkFolder);
    EXPECT_TRUE(app.backups().RestoreBackup(false));
    EXPECT_EQ(Texts().back(), "There are no backups of the .lum file");
    EXPECT_EQ(platform.fakeUi.messages.back().icon, Icon::Information);
}

TEST_F(BackupTest, RestoreNeedsWorkFolderAndUserDataPath) {
    // When which is 0 there is no work folder; when it is 1 there is no user data path. Either way
    // RestoreBackup refuses with the same message and returns false.
    for (int which = 0; which < 2; ++which) {
        // A separate Application, so the fixture's session stays intact.
        Application other(platform, platform.fakeFetcher, platform.fakeUi.Dialogs());
        other.session().WorkFolder = which == 0 ? Path() : app.session().WorkFolder;
        other.session().UserDataPath = which == 0 ? app.session().UserDataPath : Path();
        EXPECT_FALSE(other.backups().RestoreBackup(false));
        EXPECT_EQ(Texts().back(), "Error - unable to use backup feature at this time");
        EXPECT_EQ(platform.fakeUi.messages.back().icon, Icon::Information);
    }
}

TEST_F(BackupTest, FailedCopyKeepsTheProgramRunning) {
    MakeBackup(Image("backup"), kNow);
    // The folder "gone" does not exist, so copying the backup there fails.
    app.session().UserDataPath = temp / "gone/site.lum";
    // RestoreFrom is called directly and asks no question.
    app.backups().RestoreFrom(backup);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Failed to copy the restore file\n\nSource: " + backup.Bytes() +
                                                "\n\nDestination: " + app.session().UserDataPath.Bytes()});
    EXPECT_EQ(platform.fakeUi.messages.back().icon, Icon::Stop);
    // A failed copy consumes nothing: the backup and the work folder stay, and the call returns
    // without throwing.
    EXPECT_TRUE(test::Exists(backup));
    EXPECT_TRUE(test::Exists(app.session().WorkFolder));
}

TEST_F(BackupTest, FailedRestartEndsTheProcess) {
    MakeBackup(Image("backup"), kNow);
    // Makes the fake's process replacement fail, so the restore shows a message and ends the
    // process with code 1.
    platform.fakeSystem.replaceFails = true;
    try {
        app.backups().RestoreFrom(backup);
        FAIL() << "the process went on";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 1);
    }
    EXPECT_EQ(Texts().back(), "Unable to restart the software\n\nThe software will now exit - please restart it yourself");
    EXPECT_EQ(platform.fakeUi.messages.back().icon, Icon::Stop);
    // The file was already restored before the restart was attempted.
    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("backup"));
}

// Builds the expected text for a user data file that cannot be read: its path, the reason, and
// where the unreadable file was moved.
std::string Unreadable(const Path& file, const std::string& why, const Path& aside) {
    return "Unable to load data from .lum file " + file.Bytes() + "\n\nIt is " + why +
           "\n\nThe file that could not be read was kept as " + aside.Bytes();
}

TEST_F(BackupTest, DamagedFileAtStartUpIsKeptAsideAndItsBackupOffered) {
    // The first 30 bytes of a valid image, standing for a file cut short.
    const std::string damaged = Image("current").substr(0, 30);
    // The name the damaged file is moved to: the user file's path, ".damaged-", and kNow's stamp
    // to the second.
    const Path aside(app.session().UserDataPath.Bytes() + ".damaged-20231114-221320");
    const std::string offer = "There is a backup of this file, with a last modified date:\n\nMonday, November 13, 2023 "
                              "at 22:13\n\nIt was made from " +
                              app.session().UserDataPath.Bytes() + "\n\nDo you want to restore it?";
    WriteFile(app.session().UserDataPath, damaged);
    MakeBackup(Image("backup"), kNow - kDay);
    // Ok acknowledges the unreadable-file notice, and Yes accepts the offered backup.
    platform.fakeUi.answers = {Answer::Ok, Answer::Yes};
    EXPECT_THROW(app.LoadUserDataAtStartUp(), ProcessReplaced);
    // Three messages: the notice, the offer (dated one day before kNow, as the backup was made
    // then), and the success message.
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[0].substr(0, Texts()[0].find("\n\nIt is ")),
              "Unable to load data from .lum file " + app.session().UserDataPath.Bytes());
    EXPECT_NE(Texts()[0].find("\n\nIt is damaged at byte "), std::string::npos) << Texts()[0];
    EXPECT_NE(Texts()[0].find("\n\nThe file that could not be read was kept as " + aside.Bytes()), std::string::npos);
    EXPECT_EQ(Texts()[1], offer);
    EXPECT_EQ(platform.fakeUi.messages[1].icon, Icon::Question);
    EXPECT_EQ(platform.fakeUi.messages[1].buttons, Buttons::YesNo);
    EXPECT_EQ(Texts()[2], "Backup restored successfully\n\nThe software will now restart");
    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("backup"));
    // The damaged bytes stay in the aside file after the restore.
    EXPECT_EQ(ReadFile(aside), damaged);  // the restore did not write over it

    // Declined, start-up goes on without the user's data and the backup stays.
    platform.fakeUi.messages.clear();
    // The restore rewrote the file and used up the backup, so both are set up again.
    WriteFile(app.session().UserDataPath, damaged);
    MakeBackup(Image("backup"), kNow - kDay);
    platform.fakeUi.answers = {Answer::Ok, Answer::No};
    app.LoadUserDataAtStartUp();
    // Only the notice and the offer are shown; nothing is restored.
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_TRUE(test::Exists(backup));
    EXPECT_TRUE(app.store().CurrentVideos.empty());
}

TEST_F(BackupTest, StartUpGoesOnWhenTheBackupIsDamagedToo) {
    WriteFile(app.session().UserDataPath, "junk");
    MakeBackup("junk too", kNow);
    platform.fakeUi.answers = {Answer::Ok, Answer::Yes};
    // No exception escapes: a failed restore does not restart the program.
    app.LoadUserDataAtStartUp();
    const Path aside(app.session().UserDataPath.Bytes() + ".damaged-20231114-221320");
    // Four messages; only the first and the last are checked. "junk" is 4 bytes long, so the count
    // of current videos runs out at byte 4.
    ASSERT_EQ(Texts().size(), 4u);
    EXPECT_EQ(Texts()[0], Unreadable(app.session().UserDataPath, "damaged at byte 4: count of current videos runs past the end of the file", aside));
    EXPECT_EQ(Texts()[3], "The software was unable to restore the backup file");
    EXPECT_EQ(platform.fakeUi.messages[3].icon, Icon::Information);
    EXPECT_EQ(ReadFile(aside), "junk");
    EXPECT_TRUE(app.store().CurrentVideos.empty());
}

// A damaged file is never saved over: it is kept aside, beside any kept earlier.
TEST_F(BackupTest, StartUpWithoutBackupKeepsTheDamagedFileAside) {
    // An aside name from the same second is already taken, so the new one gets "-2" appended.
    const Path first(app.session().UserDataPath.Bytes() + ".damaged-20231114-221320");
    WriteFile(first, "damaged before");
    WriteFile(app.session().UserDataPath, "junk");
    app.LoadUserDataAtStartUp();
    const Path second(first.Bytes() + "-2");
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].substr(0, 35), "Unable to load data from .lum file ");
    EXPECT_NE(Texts()[0].find("kept as " + second.Bytes()), std::string::npos) << Texts()[0];
    EXPECT_EQ(ReadFile(first), "damaged before");
    EXPECT_EQ(ReadFile(second), "junk");
    // The damaged file is moved, not copied, leaving no user data file behind.
    EXPECT_FALSE(test::Exists(app.session().UserDataPath));

    // Leaving now saves a fresh file; the kept one stays as it was.
    app.session().ReadyToSave = true;
    app.Shutdown(0);
    EXPECT_EQ(ReadFile(second), "junk");
}

TEST_F(BackupTest, UserDataPathOfANumberedCopy) {
    // kept_1.lum exists, so that name is taken as itself rather than as a numbered copy.
    WriteFile(temp / "data/kept_1.lum", "");
    const std::string d = (temp / "data/").Bytes();
    struct Case {
        std::string given, expected;
    };
    // Traced: an underscore plus one or two digits is dropped (site_3 and site_42 both become
    // site.lum). Letters or three digits are left alone. An existing file keeps its own name, and
    // "/x_1.lum" is too short to be changed.
    const Case cases[] = {
        {d + "site_3.lum", d + "site.lum"},
        {d + "site_42.lum", d + "site.lum"},
        {d + "site_a.lum", d + "site_a.lum"},
        {d + "site_123.lum", d + "site_123.lum"},
        {d + "kept_1.lum", d + "kept_1.lum"},  // its own file exists
        {"/x_1.lum", "/x_1.lum"},              // name too short
    };
    for (const auto& c : cases) EXPECT_EQ(AdjustUserDataPath(Path(c.given)), Path(c.expected)) << c.given;
}

TEST_F(BackupTest, BackupDialogChoices) {
    const std::string exitQuestion =
        "Exit the software without saving changes\n\nThis will discard any changes you have made to your "
        "playlist, notepad and diary\n\nDo you want to proceed?";
    auto& ui = platform.fakeUi;

    // backupChoices scripts what the backup dialog returns on each call.
    ui.backupChoices = {BackupChoice::Cancel};
    app.backups().ShowBackupDialog();
    // Cancel leads to no message box.
    EXPECT_TRUE(ui.messages.empty());
    // It says where this user's data file and its backups are.
    ASSERT_EQ(ui.backupDialogLines.size(), 4u);
    EXPECT_TRUE(ui.backupDialogLines[0].ends_with("Yours is " + app.session().UserDataPath.Bytes()))
        << ui.backupDialogLines[0];
    EXPECT_TRUE(ui.backupDialogLines[2].ends_with("before updating it, in " + backups.Bytes()))
        << ui.backupDialogLines[2];

    ui.backupChoices = {BackupChoice::Restore};
    app.backups().ShowBackupDialog();
    EXPECT_EQ(Texts().back(), "There are no backups of the .lum file");

    ui.backupChoices = {BackupChoice::ExitWithoutSaving};
    // Declining the exit question returns without ending the process.
    ui.answers = {Answer::No};
    app.backups().ShowBackupDialog();
    EXPECT_EQ(ui.messages.back().text, exitQuestion);
    EXPECT_EQ(ui.messages.back().icon, Icon::None);
    EXPECT_EQ(ui.messages.back().buttons, Buttons::YesNo);

    // Ready to save and holding unsaved data, so a normal exit would write the file. Here Yes ends
    // the process with code 1 and writes nothing.
    app.session().ReadyToSave = true;
    app.store().CurrentVideos = {{"unsaved", ""}};
    ui.backupChoices = {BackupChoice::ExitWithoutSaving};
    ui.answers = {Answer::Yes};
    try {
        app.backups().ShowBackupDialog();
        FAIL() << "the process went on";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 1);
    }
    EXPECT_FALSE(test::Exists(app.session().UserDataPath));
    // Four dialogs over the four calls above.
    EXPECT_EQ(ui.backupDialogsShown, 4);
}

TEST_F(BackupTest, ShutdownSavesOnlyWhenReady) {
    app.store().CurrentVideos = {{"v", "title"}};
    // Not ready to save: Shutdown returns the code it was given and writes nothing.
    EXPECT_EQ(app.Shutdown(3), 3);
    EXPECT_FALSE(test::Exists(app.session().UserDataPath));

    // A second Application with its own session, set up by hand as ready.
    Application ready(platform, platform.fakeFetcher, platform.fakeUi.Dialogs());
    ready.session().WorkFolder = temp / "lumfiles__1700000000/";
    test::MakeFolders(ready.session().WorkFolder);
    ready.session().UserDataPath = app.session().UserDataPath;
    ready.store().CurrentVideos = {{"v", "title"}};
    ready.session().ReadyToSave = true;
    ready.Shutdown(0);
    EXPECT_EQ(ReadFile(app.session().UserDataPath), Image("v"));
}

}  // namespace
}  // namespace qen
