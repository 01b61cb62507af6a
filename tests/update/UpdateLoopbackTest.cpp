// The whole update path with the real libcurl transport against a loopback update server
// holding a signed release: what stands beside the program is never written through, and
// two windows of one folder never install at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeSettings.h"
#include "fakes/FakeSystem.h"
#include "fakes/FakeUi.h"
#include "fakes/ScopedEnvironment.h"
#include "fakes/TempDir.h"
#include "fakes/TestHttpServer.h"
#include "package/ContentPackage.h"
#include "backends/curl/CurlTransport.h"
#include "update/HandOver.h"
#include "update/UpdateKey.h"
#include "update/UpdateSignature.h"
#include "update/VersionCheck.h"
#include "web/DownloadFetcher.h"

namespace qen {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

const std::string kOffer = "A new version of this software is available\n\nWould you like to download it now?";
const std::string kInstalledElsewhere = "The update is being installed by another window";
const std::string kNewProgram = "\x7f" "ELF version 2\0"s + std::string(100'000, 'p');
const std::string kReplacer = "\x7f" "ELF replacer\0"s + std::string(50'000, 'r');
const std::string kOldProgram = "old program";
const std::string kNotes = "the user's notes";

// Every answer comes in pieces with pauses between, so each download outlasts a few waits.
feedsim::Options DrippingFrom(const test::TempDir& files) {
    feedsim::Options options;
    options.filesFolder = files.path();
    options.fault = feedsim::Fault::Drip;
    options.dripPause = 10ms;
    return options;
}

// One window of the program: its own messages, settings and downloads.
struct Window {
    test::FakeUi ui;
    test::FakeSettings settings;
    test::FakeSystem system;
    DownloadFetcher fetcher{ui, std::make_shared<CurlTransport>()};

    explicit Window(const Path& program) { system.executablePath = program; }

    bool CheckForNewVersion() { return qen::CheckForNewVersion(ui, settings, system, fetcher, ContentPackage{}); }
    void HandOver() { HandOverToReplacer(ui, system, system.executablePath, false, Path()); }
    bool Recorded() const { return settings.ints.contains({"VersionCheck", "VersionCheck"}); }
};

class UpdateLoopbackTest : public ::testing::Test {
protected:
    UpdateLoopbackTest() {
        environment.Set("no_proxy", "127.0.0.1,localhost").Set("NO_PROXY", "127.0.0.1,localhost");
        environment.Set("QEN_UPDATE_HOST", server.Host()).Set("QEN_DOWNLOAD_HOST", server.Host());
        const UpdateKeyPair keys = *GenerateUpdateKeyPair();
        test::MakeFolders(files / "qenruntime");
        WriteFile(files / "qenruntime/version.txt", std::to_string(RunningVersion() + 1) + "\r\nQen Runtime\r\n");
        Publish("QenRuntime", kNewProgram, UpdateFileKind::Program, keys);
        Publish("QenRuntimeAutoReplaceTool", kReplacer, UpdateFileKind::Replacer, keys);

        WriteFile(program, kOldProgram);
        WriteFile(dir / std::string(kUpdateKeyFileName), FormatUpdatePublicKey(keys.publicKey) + "\n");
        WriteFile(notes, kNotes);
    }

    void Publish(const std::string& name, const std::string& bytes, UpdateFileKind kind, const UpdateKeyPair& keys) {
        WriteFile(files / name, bytes);
        WriteFile(files / (name + ".sig"), *SignUpdateFile(keys.privateKey, kind, RunningVersion() + 1, bytes));
    }

    // Name -> bytes, or "-> target" for a link, of everything in the program's folder but its key.
    std::map<std::string, std::string> Folder() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path().Bytes())) {
            const std::string name = entry.path().filename().string();
            if (name == kUpdateKeyFileName) continue;
            found[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : ReadFile(dir / name);
        }
        return found;
    }

    test::ScopedEnvironment environment;
    test::TempDir files;
    test::TestHttpServer server{DrippingFrom(files)};
    test::TempDir dir;
    test::TempDir home;
    const Path program = dir / "QenRuntime";
    const Path notes = home / "notes.txt";
};

TEST_F(UpdateLoopbackTest, ALinkBesideTheProgramIsNeverWrittenThrough) {
    const struct {
        const char* name;
        bool installed;  // the update goes on under another temporary name
    } cases[] = {
        {"QenRuntime2", false},
        {"QenRuntimeAutoReplaceTool", false},
        {"QenRuntime2.lock", false},
        {"QenRuntime2.saving", true},
        {"QenRuntimeAutoReplaceTool.saving", true},
    };
    for (const auto& c : cases) {
        for (const auto& [name, bytes] : Folder())
            if (name != "QenRuntime") fs::remove((dir / name).Bytes());
        fs::create_symlink(notes.Bytes(), (dir / c.name).Bytes());
        Window window(program);
        window.ui.answers = {Answer::Yes};

        EXPECT_EQ(window.CheckForNewVersion(), c.installed) << c.name;

        EXPECT_TRUE(ReadFile(notes) == kNotes) << c.name << ": the notes were written through the link";
        EXPECT_EQ(fs::status(notes.Bytes()).permissions() & fs::perms::owner_exec, fs::perms::none) << c.name;
        std::map<std::string, std::string> expected{{"QenRuntime", kOldProgram}, {c.name, "-> " + notes.Bytes()}};
        if (c.installed) {
            expected["QenRuntime2"] = kNewProgram;
            expected["QenRuntimeAutoReplaceTool"] = kReplacer;
            expected["QenRuntime2.lock"] = "";  // held until the hand-over
            EXPECT_EQ(window.ui.Texts(), std::vector<std::string>{kOffer}) << c.name;
        } else {
            EXPECT_EQ(window.ui.Texts(), (std::vector<std::string>{kOffer, "Failed to write file " + (dir / c.name).Display()}))
                << c.name;
        }
        EXPECT_TRUE(Folder() == expected) << c.name;
        if (c.installed) {
            EXPECT_THROW(window.HandOver(), test::ProcessReplaced) << c.name;
        }
    }
}

// Two windows of one folder that both accept the update: the second finds the first
// installing it, says so and leaves its check to its next start; the first installs the
// update whole.
TEST_F(UpdateLoopbackTest, ASecondWindowFindsTheUpdateUnderWay) {
    Window first(program);
    Window second(program);
    first.ui.answers = {Answer::Yes};
    second.ui.answers = {Answer::Yes};
    bool secondChecked = false;
    bool secondInstalled = true;
    // While the first window downloads, the second starts.
    first.ui.onPump = [&] {
        if (secondChecked || !test::Exists(dir / "QenRuntime2.lock")) return;
        secondChecked = true;
        secondInstalled = second.CheckForNewVersion();
    };

    EXPECT_TRUE(first.CheckForNewVersion());

    ASSERT_TRUE(secondChecked);
    EXPECT_FALSE(secondInstalled);
    EXPECT_EQ(second.ui.Texts(), (std::vector<std::string>{kOffer, kInstalledElsewhere}));
    EXPECT_EQ(second.ui.messages.back().icon, Icon::Information);
    EXPECT_FALSE(second.Recorded());
    EXPECT_EQ(first.ui.Texts(), std::vector<std::string>{kOffer});
    EXPECT_TRUE(first.Recorded());
    EXPECT_TRUE(Folder() == (std::map<std::string, std::string>{{"QenRuntime", kOldProgram},
                                                                {"QenRuntime2", kNewProgram},
                                                                {"QenRuntime2.lock", ""},
                                                                {"QenRuntimeAutoReplaceTool", kReplacer}}));

    // The second's start-up goes on while the first saves and hands over: the first's
    // replacer is no leftover to it.
    RemoveLeftoverReplacer(program, false);
    EXPECT_TRUE(test::Exists(dir / "QenRuntimeAutoReplaceTool"));

    // Once the first has handed over, the second may install the update at its next start.
    EXPECT_THROW(first.HandOver(), test::ProcessReplaced);
    fs::remove((dir / "QenRuntime2").Bytes());
    second.ui.answers = {Answer::Yes};
    EXPECT_TRUE(second.CheckForNewVersion());
    EXPECT_TRUE(ReadFile(dir / "QenRuntime2") == kNewProgram);
    EXPECT_THROW(second.HandOver(), test::ProcessReplaced);
}

}  // namespace
}  // namespace qen
