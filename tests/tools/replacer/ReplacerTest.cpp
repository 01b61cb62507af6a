/*
 * Tests the replacer tool in two ways: RunReplacer driven through FakeEdge, and the built tool run
 * by the shell over dummy scripts that log each start. In the first way, a working start throws a
 * Started snapshot instead of replacing the process. Each fixture fills a folder with QenRuntime,
 * QenRuntime2 and the replacer, so a test can compare the folder's contents before and after.
 * ProgramSwap is tested on its own: putting the old program back must not write through a link,
 * and if killed partway it must leave one whole program. Refusals must leave both the program's
 * folder and a folder of user files unchanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "replacer/Replacer.h"
#include "fakes/TempDir.h"

namespace qen::replacer {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The replacer's own name followed by "none". In the cases below, a third argument (a package
// path) is passed on, while any other second argument, or a fourth argument, gives exit code 2
// with a usage message.
const std::vector<std::string> kArgs = {"QenRuntimeAutoReplaceTool", "none"};

// Name -> bytes of every file in a folder ("/" after a folder's name).
std::map<std::string, std::string> Contents(const Path& folder) {
    // Only the folder's top level is listed. A subfolder shows as its name plus "/" with an empty
    // value, so a folder standing at a program's name never compares equal to a program file or to
    // a missing name.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder.Bytes())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory())
            contents[name + "/"] = "";
        else
            contents[name] = ReadFile(folder / name);
    }
    return contents;
}

// fs::permissions runs after the write, so the mode is exactly `mode` whatever WriteFile left. The
// default 0755 makes the file runnable by everyone.
void WriteProgram(const Path& path, const std::string& bytes, fs::perms mode = fs::perms(0755)) {
    WriteFile(path, bytes);
    fs::permissions(path.Bytes(), mode);
}

// The shell's quoting of a path with no "'" in it.
std::string Quoted(const Path& path) { return "'" + path.Bytes() + "'"; }

// Stands in for the process start: a start that works never returns, so it is thrown.
struct Started {
    Path program;
    std::vector<std::string> args;
    std::map<std::string, std::string> folder;  // the folder at that moment
};

// OwnPath returns `own`, so resetting it models a replacer that cannot find its own folder.
// StartInPlace counts each call, then either throws Started or returns startFailure as the reason
// text RunReplacer must report.
class FakeEdge : public Edge {
public:
    std::optional<Path> own;
    std::optional<std::string> startFailure;  // the reason a start fails; nullopt: it works
    int starts = 0;

    std::optional<Path> OwnPath() override { return own; }
    std::string StartInPlace(const Path& program, const std::vector<std::string>& args) override {
        ++starts;
        // The folder is read at the moment of the start, so the snapshot shows exactly what the
        // new program would find beside it.
        if (!startFailure) throw Started{program, args, Contents(program.Folder())};
        return *startFailure;
    }
};

class ReplacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old program gets 0750 rather than 0755, so the failed-start test can check that the
        // exact mode comes back with the program.
        WriteProgram(dir / "QenRuntime", "old program", fs::perms(0750));
        WriteProgram(dir / "QenRuntime2", "new program");
        WriteProgram(dir / "QenRuntimeAutoReplaceTool", "replacer");
        edge.own = dir / "QenRuntimeAutoReplaceTool";
        WriteFile(elsewhere / "notes.txt", "the user's notes");
    }

    int Run(const std::vector<std::string>& args = kArgs) { return RunReplacer(args, edge, err); }

    TempDir dir;
    TempDir elsewhere;  // the user's files outside the program's folder
    FakeEdge edge;
    std::ostringstream err;
};

TEST_F(ReplacerTest, PutsTheNewProgramInPlaceAndStartsIt) {
    const struct {
        const char* name;
        bool oldProgramThere;
        std::vector<std::string> args;
        std::vector<std::string> passedOn;  // what the new program gets after its own path
    } cases[] = {
        {"old program there", true, kArgs, {}},
        {"old program gone", false, kArgs, {}},
        {"with the package the runtime had open", true,
         {"QenRuntimeAutoReplaceTool", "none", "/home/a b/Dog Training.qen"}, {"/home/a b/Dog Training.qen"}},
    };
    // Each case gets a fresh folder, so files left by one case cannot affect the next.
    for (const auto& c : cases) {
        TempDir folder;
        if (c.oldProgramThere) WriteProgram(folder / "QenRuntime", "old program");
        WriteProgram(folder / "QenRuntime2", "new program");
        WriteProgram(folder / "QenRuntimeAutoReplaceTool", "replacer");
        // Pointing `own` at this folder's replacer is how RunReplacer finds the folder it works
        // on.
        edge.own = folder / "QenRuntimeAutoReplaceTool";
        try {
            Run(c.args);
            // Reaching this line means Run returned, and a start that works never returns.
            ADD_FAILURE() << c.name << ": nothing was started";
        } catch (const Started& started) {
            // The new program's own path comes first, then whatever followed "none". In the third
            // case this gives {"<folder>/QenRuntime", "/home/a b/Dog Training.qen"}, with the
            // spaces kept inside one argument.
            std::vector<std::string> expected{(folder / "QenRuntime").Bytes()};
            expected.insert(expected.end(), c.passedOn.begin(), c.passedOn.end());
            EXPECT_EQ(started.program, folder / "QenRuntime") << c.name;
            EXPECT_EQ(started.args, expected) << c.name;
            // Nothing but the program is left: no second copy, no replacer.
            EXPECT_EQ(started.folder, (std::map<std::string, std::string>{{"QenRuntime", "new program"}})) << c.name;
        }
        // err is never cleared in this loop, so an empty string here also shows that no earlier
        // case wrote anything.
        EXPECT_EQ(err.str(), "") << c.name;
    }
}

TEST_F(ReplacerTest, RefusesWithoutChangingAnything) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> arrange;
        int code;
        std::string reason;
    } cases[] = {
        {"no argument", {"QenRuntimeAutoReplaceTool"}, [] {}, 2, "usage"},
        {"another argument", {"QenRuntimeAutoReplaceTool", "all"}, [] {}, 2, "usage"},
        {"another argument before the file", {"QenRuntimeAutoReplaceTool", "all", "x.qen"}, [] {}, 2, "usage"},
        {"one argument too many", {"QenRuntimeAutoReplaceTool", "none", "x.qen", "y"}, [] {}, 2, "usage"},
        {"own folder unknown", kArgs, [this] { edge.own.reset(); }, 1, "own folder"},
        {"no new program", kArgs, [this] { fs::remove((dir / "QenRuntime2").Bytes()); }, 1, "no new program"},
        {"new program is a folder", kArgs,
         [this] {
             fs::remove((dir / "QenRuntime2").Bytes());
             test::MakeFolders(dir / "QenRuntime2");
         },
         1, "no new program"},
        {"new program may not be run", kArgs, [this] { fs::permissions((dir / "QenRuntime2").Bytes(), fs::perms(0644)); }, 1,
         "may not be run"},
        {"old program is a folder", kArgs,
         [this] {
             fs::remove((dir / "QenRuntime").Bytes());
             test::MakeFolders(dir / "QenRuntime");
         },
         1, "not a program file"},
        // A link is neither put in place nor followed: the program would be another file.
        {"new program is a link to a program", kArgs,
         [this] {
             // The real program is moved into `elsewhere` and linked to, so following the link
             // would find a valid program. The case still expects "no new program".
             fs::rename((dir / "QenRuntime2").Bytes(), (elsewhere / "program").Bytes());
             fs::create_symlink((elsewhere / "program").Bytes(), (dir / "QenRuntime2").Bytes());
         },
         1, "no new program"},
        {"old program is a link to the user's file", kArgs,
         [this] {
             fs::remove((dir / "QenRuntime").Bytes());
             fs::create_symlink((elsewhere / "notes.txt").Bytes(), (dir / "QenRuntime").Bytes());
         },
         1, "not a program file"},
    };
    for (const auto& c : cases) {
        // SetUp is called again for each case to rewrite the three programs and the notes. The
        // removals at the end of the loop clear what `arrange` may have turned into folders or
        // links.
        SetUp();
        c.arrange();
        // Snapshots are taken after `arrange`, so the only change the checks can catch is one made
        // by Run.
        const auto before = Contents(dir.path());
        const auto beforeElsewhere = Contents(elsewhere.path());
        // err is emptied for each case, so the checks below see only this case's message.
        err.str("");

        EXPECT_EQ(Run(c.args), c.code) << c.name;

        EXPECT_EQ(edge.starts, 0) << c.name;
        EXPECT_EQ(Contents(dir.path()), before) << c.name;
        EXPECT_EQ(Contents(elsewhere.path()), beforeElsewhere) << c.name;
        // rfind with start position 0 returns 0 only when the message begins with the tool's name
        // and ": ".
        EXPECT_EQ(err.str().rfind("QenRuntimeAutoReplaceTool: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
        // remove_all is used because an earlier `arrange` may have left folders at these names.
        fs::remove_all((dir / "QenRuntime").Bytes());
        fs::remove_all((dir / "QenRuntime2").Bytes());
        fs::remove((elsewhere / "program").Bytes());
    }
}

// A link put at the new program's name while the new program ran is not written through
// when the old program is put back.
TEST_F(ReplacerTest, PuttingTheOldProgramBackWritesThroughNoLink) {
    // Apply puts the new program in place. The link to the notes is then made at QenRuntime2,
    // where Undo would keep the new program. Undo must fail, restore the old program and leave
    // both the notes and the link as they were.
    ProgramSwap swap(dir.path());
    std::string error;
    ASSERT_TRUE(swap.Apply(error)) << error;
    fs::create_symlink((elsewhere / "notes.txt").Bytes(), (dir / "QenRuntime2").Bytes());

    EXPECT_FALSE(swap.Undo(error));

    EXPECT_NE(error.find("cannot keep the new program"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir / "QenRuntime"), "old program");
    EXPECT_EQ(ReadFile(elsewhere / "notes.txt"), "the user's notes");
    EXPECT_TRUE(fs::is_symlink((dir / "QenRuntime2").Bytes()));
}

TEST_F(ReplacerTest, NewProgramThatWillNotStartGivesTheOldOneBack) {
    edge.startFailure = "Exec format error";

    EXPECT_EQ(Run(), 1);

    EXPECT_EQ(Contents(dir.path()),
              (std::map<std::string, std::string>{{"QenRuntime", "old program"}, {"QenRuntime2", "new program"}}));
    EXPECT_EQ(fs::status((dir / "QenRuntime").Bytes()).permissions(), fs::perms(0750));
    EXPECT_NE(err.str().find("cannot start \"" + (dir / "QenRuntime").Bytes() + "\": Exec format error"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("the previous program was put back"), std::string::npos) << err.str();
}

// Killed at any moment while it puts the old program back, the folder still holds one whole
// program: the old one or the new one, never none and never part of one.
TEST_F(ReplacerTest, AnUndoCutShortAtAnyMomentLeavesAWholeProgram) {
    // 2 << 20 is 2 MiB per program, so the undo takes long enough that a kill at a random moment
    // can fall inside it.
    const std::string oldProgram(2 << 20, 'o');
    const std::string newProgram(2 << 20, 'n');
    // The fixed seed makes the sequence of kill delays repeat from run to run.
    std::mt19937 random(7);
    for (int attempt = 0; attempt < 60; ++attempt) {
        WriteProgram(dir / "QenRuntime", oldProgram, fs::perms(0750));
        WriteProgram(dir / "QenRuntime2", newProgram);
        ProgramSwap swap(dir.path());
        std::string error;
        ASSERT_TRUE(swap.Apply(error)) << error;
        // Both processes share the same folder. _exit ends the child without running destructors,
        // so the objects fork copied into the child, such as the TempDirs, are not destroyed
        // there.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            swap.Undo(error);
            _exit(0);
        }
        // The child runs for between 0 and 39,999 microseconds before SIGKILL, so across 60
        // attempts the kill falls at different points of the undo.
        usleep(static_cast<useconds_t>(random() % 40000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(test::Exists(dir / "QenRuntime")) << "attempt " << attempt << ": no program file";
        const std::string program = ReadFile(dir / "QenRuntime");
        EXPECT_TRUE(program == oldProgram || program == newProgram) << "attempt " << attempt << ": " << program.size();
        // These are the names the swap may leave when cut short. Removing them makes each attempt
        // start from QenRuntime alone.
        for (const char* left : {"QenRuntime2", "QenRuntime.saving", "QenRuntime2.saving"}) fs::remove((dir / left).Bytes());
    }
}

// The built program on a folder of dummy programs that record that they ran.
class ReplacerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QEN_TOOL_PROGRAM is a macro naming the built tool. The copy sits beside the dummy
        // programs, as the real replacer would.
        fs::copy_file(QEN_TOOL_PROGRAM, (dir / "QenRuntimeAutoReplaceTool").Bytes());
        WriteProgram(dir / "QenRuntime", Script("old"));
    }

    std::string Script(const std::string& which) const {
        // The script appends its tag, $0 and its arguments to logs/ran. Script("new") started as
        // <dir>/QenRuntime with no arguments logs "new <dir>/QenRuntime".
        return "#!/bin/sh\necho " + which + " \"$0\" \"$@\" >> " + Quoted(logs / "ran") + "\n";
    }

    // The exit status as the shell reports it; `extra` is appended to the command line as it stands.
    int RunProgram(const std::string& extra = "") const {
        const std::string command =
            Quoted(dir / "QenRuntimeAutoReplaceTool") + " none" + extra + " 2> " + Quoted(logs / "stderr");
        // std::system returns the shell's status, which equals 0 only when the tool exits with 0.
        // The tool's stderr goes to logs/stderr for the failure messages.
        return std::system(command.c_str());
    }

    TempDir dir;
    TempDir logs;
};

TEST_F(ReplacerProgramTest, TheNewProgramComesBackInPlaceOfTheOld) {
    WriteProgram(dir / "QenRuntime2", Script("new"));

    EXPECT_EQ(RunProgram(), 0) << ReadFile(logs / "stderr");

    // The tag "new" with $0 equal to QenRuntime shows that the new script ran under the old
    // program's name.
    EXPECT_EQ(ReadFile(logs / "ran"), "new " + (dir / "QenRuntime").Bytes() + "\n");
    EXPECT_EQ(Contents(dir.path()), (std::map<std::string, std::string>{{"QenRuntime", Script("new")}}));
}

TEST_F(ReplacerProgramTest, TheNewProgramOpensThePackageTheOldOneHadOpen) {
    WriteProgram(dir / "QenRuntime2", Script("new"));

    // The single quotes keep the path with its spaces as one argument for the tool.
    EXPECT_EQ(RunProgram(" '/home/a b/Dog Training.qen'"), 0) << ReadFile(logs / "stderr");

    EXPECT_EQ(ReadFile(logs / "ran"), "new " + (dir / "QenRuntime").Bytes() + " /home/a b/Dog Training.qen\n");
}

TEST_F(ReplacerProgramTest, ANewProgramThatCannotRunLeavesTheOldOne) {
    // The file is executable but is neither a script nor a binary, so starting it fails.
    WriteProgram(dir / "QenRuntime2", "neither a script nor a program\n");

    EXPECT_NE(RunProgram(), 0);

    EXPECT_EQ(ReadFile(logs / "ran"), "");
    EXPECT_EQ(ReadFile(dir / "QenRuntime"), Script("old"));
    EXPECT_TRUE(test::Exists(dir / "QenRuntime2"));
    EXPECT_NE(ReadFile(logs / "stderr").find("cannot start"), std::string::npos) << ReadFile(logs / "stderr");

    // The old program still runs.
    EXPECT_EQ(std::system(Quoted(dir / "QenRuntime").c_str()), 0);
    EXPECT_EQ(ReadFile(logs / "ran"), "old " + (dir / "QenRuntime").Bytes() + "\n");
}

}  // namespace
}  // namespace qen::replacer
