#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fakes/TempDir.h"
#include "update/ProgramFile.h"

namespace qen {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

fs::perms Mode(unsigned bits) { return static_cast<fs::perms>(bits); }
fs::perms ModeOf(const Path& path) { return fs::status(path.Bytes()).permissions(); }

TEST(ProgramPermissions, ExecuteWhereverTheFileMayBeRead) {
    const struct {
        unsigned kept, expected;
    } cases[] = {
        {0644, 0755}, {0600, 0700}, {0640, 0750}, {0666, 0777}, {0400, 0500}, {0200, 0200},
        {04644, 0755},  // a set-id bit of an earlier file is not kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramPermissions(Mode(c.kept)), Mode(c.expected)) << std::oct << c.kept;
}

TEST(WriteProgramFile, WritesTheBytesAsAProgram) {
    const std::string bytes("\x7f" "ELF\0\x01", 6);
    const struct {
        const char* name;
        bool leftoverThere;
    } cases[] = {
        {"new file", false},
        {"over an older, longer leftover", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Path path = dir / "QenRuntime2";
        if (c.leftoverThere) {
            WriteFile(path, "an older, longer leftover");
            fs::permissions(path.Bytes(), Mode(0644));
        }

        ASSERT_TRUE(WriteProgramFile(path, bytes)) << c.name;
        EXPECT_TRUE(ReadFile(path) == bytes) << c.name;
        const fs::perms mode = ModeOf(path);
        EXPECT_NE(mode & fs::perms::owner_exec, fs::perms::none) << c.name;
        EXPECT_EQ(ProgramPermissions(mode), mode) << c.name;
        // Nothing but the program is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path().Bytes()), fs::directory_iterator()), 1) << c.name;
    }
}

// Whatever is at the name but a file of the user's is left as it is, and so is anything
// a link there leads to.
TEST(WriteProgramFile, WritesNothingThroughWhatStandsInTheWay) {
    TempDir dir;
    WriteFile(dir / "notes.txt", "the user's notes");
    const Path path = dir / "QenRuntime2";
    const struct {
        const char* name;
        std::function<void()> put;
        std::function<bool()> stillThere;
    } cases[] = {
        // A folder in the way fails the write even for a user who may write anywhere.
        {"a folder", [&] { fs::create_directory(path.Bytes()); }, [&] { return fs::is_directory(path.Bytes()); }},
        {"a link to the user's file", [&] { fs::create_symlink((dir / "notes.txt").Bytes(), path.Bytes()); },
         [&] { return fs::is_symlink(path.Bytes()); }},
        {"a link to nowhere", [&] { fs::create_symlink((dir / "gone").Bytes(), path.Bytes()); },
         [&] { return fs::is_symlink(path.Bytes()) && !test::Exists(dir / "gone"); }},
    };
    for (const auto& c : cases) {
        c.put();

        const Outcome written = WriteProgramFile(path, "program");
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(written.Message(), "Failed to write file " + path.Display()) << c.name;
        EXPECT_TRUE(c.stillThere()) << c.name;
        EXPECT_EQ(ReadFile(dir / "notes.txt"), "the user's notes") << c.name;
        EXPECT_EQ(ModeOf(dir / "notes.txt") & fs::perms::owner_exec, fs::perms::none) << c.name;
        fs::remove(path.Bytes());
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path().Bytes()), fs::directory_iterator()), 1) << c.name;
    }
}

}  // namespace
}  // namespace qen
