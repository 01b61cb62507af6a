/*
 * Checks start-up when the package folder cannot be written: the user's data is kept in a folder
 * of their own under dataHome, starting from the file shipped beside the package, locked while the
 * program runs and saved there on exit. The fixture writes a small site package, marks the program
 * folder read-only in the fake system and builds one Application. Tests that start a second time
 * build a fresh FakePlatform and copy the read-only folders across. Other cases cover a damaged
 * data file, a restore, a data folder that is a link and declined terms.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Application.h"
#include "fakes/FakePlatform.h"
#include "fakes/StartUpFolders.h"
#include "fakes/TempDir.h"
#include "fakes/TestPackages.h"
#include "store/UserDataFile.h"

namespace qen {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// A data image with a single playlist entry, so whole files can be compared by that entry's id.
std::string Image(const std::string& playlistId) {
    UserData d;
    d.Playlist.push_back({playlistId, "title"});
    return EncodeUserData(d);
}

// A package the system installed: its folder is one the user cannot write.
class InstalledPackageTest : public ::testing::Test, protected test::StartUpFolders {
protected:
    void SetUp() override {
        Prepare(platform);
        WriteFile(program / "QenRuntime.qen", test::MakeBlock(test::SmallSite()));
        // fs::canonical resolves links in the temporary path before the folder is marked
        // read-only.
        platform.fakeSystem.readOnlyFolders.insert(fs::canonical(program.path().Bytes()).string() + "/");
    }

    Path UserFolder() const { return dataHome / "QenRuntime/"; }

    test::FakePlatform platform;
    // Declared after platform, so members are initialised in that order and app gets a platform
    // that already exists.
    Application app{platform, platform.fakeFetcher, platform.fakeUi.Dialogs()};
};

TEST_F(InstalledPackageTest, TheUsersDataLivesInTheirOwnFolderStartingFromWhatWasShipped) {
    WriteFile(program / "QenRuntime.lum", Image("shipped"));
    ASSERT_TRUE(app.Start({exe.Bytes()}));
    EXPECT_TRUE(platform.fakeUi.messages.empty()) << platform.fakeUi.messages[0].text;
    EXPECT_EQ(app.session().UserDataPath, UserFolder() / "QenRuntime.lum");
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(fs::status(UserFolder().Bytes()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(test::Exists(UserFolder() / "QenRuntime.lum.lock"));
    EXPECT_EQ(app.store().Playlist.at(0).id, "shipped");
    EXPECT_EQ(ReadFile(UserFolder() / "QenRuntime.lum"), Image("shipped"));

    app.store().Playlist = {{"mine", "title"}};
    EXPECT_EQ(app.Shutdown(0), 0);
    // The exit save goes to the user's copy, and the shipped file beside the package stays as it
    // was.
    EXPECT_EQ(ReadFile(UserFolder() / "QenRuntime.lum"), Image("mine"));
    EXPECT_EQ(ReadFile(program / "QenRuntime.lum"), Image("shipped"));
    EXPECT_FALSE(test::Exists(UserFolder() / "QenRuntime.lum.lock"));

    // From then on the user's own copy is used.
    test::FakePlatform again;
    Prepare(again);
    // The fresh platform must see the same program folder as read-only, so that it too uses the
    // user's folder.
    again.fakeSystem.readOnlyFolders = platform.fakeSystem.readOnlyFolders;
    Application next(again, again.fakeFetcher, again.fakeUi.Dialogs());
    ASSERT_TRUE(next.Start({exe.Bytes()}));
    EXPECT_EQ(next.store().Playlist.at(0).id, "mine");
    next.session().ReadyToSave = false;
    next.Shutdown(0);
}

// A damaged file in the user's folder is kept aside there, as it would be beside the package.
TEST_F(InstalledPackageTest, ADamagedFileInTheUsersFolderIsKeptAsideThere) {
    test::MakeFolders(UserFolder());
    // "junk" is no valid data image, so start-up shows one message and moves the file aside.
    WriteFile(UserFolder() / "QenRuntime.lum", "junk");
    ASSERT_TRUE(app.Start({exe.Bytes()}));
    ASSERT_EQ(platform.fakeUi.Texts().size(), 1u);
    // The aside name ends in the fake clock's time formatted as year, month, day, hour, minute and
    // second.
    const Path aside(UserFolder().Bytes() + "QenRuntime.lum.damaged-" +
                     platform.fakeSystem.FormatLocalTime(platform.fakeSystem.now, "%Y%m%d-%H%M%S"));
    EXPECT_NE(platform.fakeUi.Texts()[0].find("was kept as " + aside.Bytes()), std::string::npos)
        << platform.fakeUi.Texts()[0];
    EXPECT_EQ(ReadFile(aside), "junk");
    app.session().ReadyToSave = false;
    app.Shutdown(0);
}

// A restore restarts the program on what finds the package again: the data file in the
// user's folder has no package beside it.
TEST_F(InstalledPackageTest, ARestoreRestartsOnThePackage) {
    ASSERT_TRUE(app.Start({exe.Bytes()}));
    WriteFile(dataHome / "restored.lum", Image("restored"));
    // A restart replaces the process, which the fake reports by throwing ProcessReplaced; reaching
    // FAIL means no restart happened.
    try {
        app.backups().RestoreFrom(dataHome / "restored.lum");
        FAIL() << "the program did not restart";
    } catch (const test::ProcessReplaced& restarted) {
        // The restart names the package file in the program folder, not the data file in the
        // user's folder.
        EXPECT_EQ(restarted.args, (std::vector<std::string>{"QenRuntime", (program / "QenRuntime.qen").Bytes()}));
    }
    EXPECT_EQ(ReadFile(UserFolder() / "QenRuntime.lum"), Image("restored"));
}

// Another user's folder, or a link, could show or change the user's notes.
TEST_F(InstalledPackageTest, ADataFolderThatIsNotTheUsersOwnEndsStartUpAndSaysWhy) {
    test::TempDir elsewhere;
    // The user's folder becomes a symbolic link to another folder; the trailing slash is dropped
    // because the link is made on the bare name.
    fs::create_symlink(elsewhere.path().WithoutTrailingSlash().Bytes(), UserFolder().WithoutTrailingSlash().Bytes());
    EXPECT_FALSE(app.Start({exe.Bytes()}));
    EXPECT_EQ(platform.fakeUi.Texts(),
              std::vector<std::string>{"Your data cannot be kept in " + UserFolder().Bytes() +
                                       ": it is a link, not a folder, or belongs to another user\n\nMove it out "
                                       "of the way, then start the software again"});
    EXPECT_EQ(app.Shutdown(2), 2);
    // Nothing was written through the link.
    EXPECT_TRUE(fs::is_empty(elsewhere.path().Bytes()));
}

// Declined terms leave nothing behind, the user's data folder included.
TEST_F(InstalledPackageTest, TheDataFolderIsMadeOnlyOnceTheTermsAreAccepted) {
    // With the fake's stored integer settings cleared, start-up asks for the terms, and the first
    // queued answer declines them.
    platform.fakeSettings.ints.clear();
    platform.fakeUi.termsAnswers.push_back(false);
    {
        Application declined(platform, platform.fakeFetcher, platform.fakeUi.Dialogs());
        // Declining ends the process, which the fake reports as ProcessEnded; the inner scope
        // destroys that application before the folder is checked.
        EXPECT_THROW(declined.Start({exe.Bytes()}), test::ProcessEnded);
    }
    EXPECT_FALSE(test::Exists(UserFolder().WithoutTrailingSlash()));

    // The next queued answer accepts the terms, and only then do the folder and its lock file
    // appear.
    platform.fakeUi.termsAnswers.push_back(true);
    ASSERT_TRUE(app.Start({exe.Bytes()}));
    EXPECT_TRUE(test::Exists(UserFolder() / "QenRuntime.lum.lock"));
    app.session().ReadyToSave = false;
    app.Shutdown(0);
}

}  // namespace
}  // namespace qen
