/*
 * Tests HandOverToReplacer and RemoveLeftoverReplacer against FakeSystem, which throws
 * ProcessReplaced or ProcessEnded where a real system would replace or end the process. An unbound
 * copy named QenRuntime with a replacer beside it hands over with "none" plus any package from the
 * command line. The other copies in these cases end with code 1 and show no message. A replacement
 * that fails shows one Stop message and returns. Leftover replacers are cleared only for unbound
 * copies, and not while an update lock taken through HoldUpdateLockUntilHandOver is held.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/FakeSystem.h"
#include "fakes/FakeUi.h"
#include "fakes/TempDir.h"
#include "update/HandOver.h"

namespace qen {
namespace {

using test::FakeSystem;
using test::FakeUi;
using test::ProcessEnded;
using test::ProcessReplaced;
using test::TempDir;
using test::WriteFile;

TEST(HandOverToReplacer, StandardCopyBecomesTheReplacer) {
    const struct {
        const char* name;
        const char* commandLineFile;
        std::vector<std::string> args;
    } cases[] = {
        {"package beside the program", "", {"QenRuntimeAutoReplaceTool", "none"}},
        // The new program opens the package the user opened, rather than asking for one.
        {"package named on the command line", "/home/a b/Dog Training.qen",
         {"QenRuntimeAutoReplaceTool", "none", "/home/a b/Dog Training.qen"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        FakeUi ui;
        FakeSystem system;
        WriteFile(dir / "QenRuntimeAutoReplaceTool", "replacer");
        try {
            // An empty Path for the command-line file means only the replacer's name and "none"
            // are passed.
            HandOverToReplacer(ui, system, dir / "QenRuntime", false, Path(c.commandLineFile));
            ADD_FAILURE() << c.name << ": the process was neither replaced nor ended";
        } catch (const ProcessReplaced& replaced) {
            EXPECT_EQ(replaced.program, (dir / "QenRuntimeAutoReplaceTool").Bytes()) << c.name;
            EXPECT_EQ(replaced.args, c.args) << c.name;
        }
        EXPECT_TRUE(ui.messages.empty()) << c.name;
    }
}

TEST(HandOverToReplacer, ReplacerThatCannotStartIsReportedAndStartUpEnds) {
    TempDir dir;
    FakeUi ui;
    FakeSystem system;
    system.replaceFails = true;
    WriteFile(dir / "QenRuntimeAutoReplaceTool", "replacer");

    // With replaceFails set, nothing is thrown and the call returns, so the message can be checked
    // afterwards.
    HandOverToReplacer(ui, system, dir / "QenRuntime", false, Path());

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Failed to activate replacer tool to perform upgrade");
    EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
}

TEST(HandOverToReplacer, EveryOtherCopyEndsWithCodeOne) {
    const struct {
        const char* name;
        const char* program;
        bool bound;
        bool replacerThere;
    } cases[] = {
        {"bound copy", "QenRuntime", true, true},
        // A replacer left from an earlier update must not swap another copy's program.
        {"copy under another name", "MyTool_9", false, true},
        {"standard copy without replacer", "QenRuntime", false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        FakeUi ui;
        FakeSystem system;
        if (c.replacerThere) WriteFile(dir / "QenRuntimeAutoReplaceTool", "replacer");
        try {
            // A package path is given even to these copies, so ending with code 1 does not depend
            // on its absence.
            HandOverToReplacer(ui, system, dir / c.program, c.bound, Path("/home/a/Dog.qen"));
            ADD_FAILURE() << c.name << ": returned";
        } catch (const ProcessEnded& ended) {
            EXPECT_EQ(ended.code, 1) << c.name;
        } catch (const ProcessReplaced&) {
            ADD_FAILURE() << c.name << ": the replacer was started";
        }
        EXPECT_TRUE(ui.messages.empty()) << c.name;
    }
}

TEST(RemoveLeftoverReplacer, OnlyACopyWithoutItsOwnPackageClearsItsFolder) {
    const struct {
        const char* name;
        bool bound;
        bool remains;
    } cases[] = {
        {"separate package", false, false},
        {"bound copy", true, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "QenRuntimeAutoReplaceTool", "replacer");
        RemoveLeftoverReplacer(dir / "QenRuntime", c.bound);
        EXPECT_EQ(test::Exists(dir / "QenRuntimeAutoReplaceTool"), c.remains) << c.name;
        // Only the replacer file goes; the folder itself is kept.
        EXPECT_TRUE(test::Exists(dir.path())) << c.name;
    }
    TempDir empty;
    // Running on a folder that holds no replacer must neither throw nor fail.
    RemoveLeftoverReplacer(empty / "QenRuntime", false);  // nothing there: no complaint
}

// Another window of the folder has put the update in place and not yet handed over: its
// replacer is no leftover, whichever copy of the folder starts meanwhile. Once that window
// hands over (or a lock file is left by one that ended), the replacer is cleared again.
TEST(RemoveLeftoverReplacer, LeavesTheReplacerOfAnUpdateAnotherWindowHandsOver) {
    TempDir dir;
    WriteFile(dir / "QenRuntimeAutoReplaceTool", "replacer");
    std::optional<FileLock> installing;
    // Locking QenRuntime2 creates QenRuntime2.lock, which is then held for the process until the
    // hand-over.
    ASSERT_EQ(FileLock::Acquire(dir / "QenRuntime2", installing), FileLock::Result::Locked);
    HoldUpdateLockUntilHandOver(std::move(*installing));

    for (const char* copy : {"QenRuntime", "MyTool_9"}) {
        // Both the standard name and another copy's name keep the replacer while the lock is held.
        RemoveLeftoverReplacer(dir / copy, false);
        EXPECT_TRUE(test::Exists(dir / "QenRuntimeAutoReplaceTool")) << copy;
    }

    FakeUi ui;
    FakeSystem system;
    // The hand-over releases the held lock and removes its file.
    EXPECT_THROW(HandOverToReplacer(ui, system, dir / "QenRuntime", false, Path()), ProcessReplaced);
    EXPECT_FALSE(test::Exists(dir / "QenRuntime2.lock"));
    // An empty lock file that no one holds does not protect the replacer, and clearing the
    // leftover removes that lock file too.
    WriteFile(dir / "QenRuntime2.lock", "");
    RemoveLeftoverReplacer(dir / "QenRuntime", false);
    EXPECT_FALSE(test::Exists(dir / "QenRuntimeAutoReplaceTool"));
    EXPECT_FALSE(test::Exists(dir / "QenRuntime2.lock"));
}

}  // namespace
}  // namespace qen
