/*
 * Tests the file helpers of messages/FileMessages.h in a temporary folder. ReadWholeFile and
 * WriteWholeFile report failures as Stop messages through a FakeUi. SaveFileSafely and FileSave
 * write into a saving file beside the target and rename it over the target only at commit.
 * WriteNewFile, ReadFileBytes and ReadableFile fill in a FileError instead. Failures come from a
 * per-process file size limit, missing folders, folders, pipes, devices and links, and fork with
 * SIGKILL cuts a save off part-way.
 */
#include "messages/FileMessages.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes/FakeUi.h"
#include "fakes/FileSizeLimit.h"
#include "fakes/TempDir.h"

namespace qen {
namespace {

using namespace std::string_literals;
using test::FakeUi;
using test::TempDir;

// It starts with the little-endian UTF-16 byte order mark. A ".HTML" name converts it below, while
// the ".htm" name here returns it raw.
const std::string kLittleEndianSample = "\xFF\xFE" "A\0" "\xE9\0" "\xAC\x20"s;  // A, e acute, euro

TEST(ReadWholeFile, GivesTheBytesOfOtherFilesAsTheyAre) {
    TempDir dir;
    FakeUi ui;
    // Zero bytes and byte-order-mark bytes in a ".bin" file come back untouched.
    const std::string binary = "\0\x01\xFF\xFE" "data\0"s;
    test::WriteFile(dir / "image.bin", binary);
    test::WriteFile(dir / "page.htm", kLittleEndianSample);
    test::WriteFile(dir / "empty.css", "");
    // Large enough to be read into memory given large pages.
    std::string package(10'500'003, '\0');
    // The byte pattern changes with the position and with each 4096-byte block, so a dropped,
    // repeated or reordered chunk changes the bytes compared.
    for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>(i * 131 + i / 4096);
    test::WriteFile(dir / "large.qen", package);

    EXPECT_EQ(ReadWholeFile(ui, dir / "image.bin"), binary);
    EXPECT_EQ(ReadWholeFile(ui, dir / "large.qen"), package);
    EXPECT_EQ(ReadWholeFile(ui, dir / "page.htm"), kLittleEndianSample);
    EXPECT_EQ(ReadWholeFile(ui, dir / "empty.css"), "");
    // No read that succeeds shows a message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ReadWholeFile, ConvertsHtmlAndTextFilesByTheirMark) {
    TempDir dir;
    FakeUi ui;
    struct Case {
        const char* name;
        std::string content;
        std::string expected;
    };
    // Both UTF-16 byte orders and the UTF-8 mark are converted. A letter that fits one byte
    // becomes that byte, and any other letter becomes a decimal reference. A file without a mark
    // is left as it is, and the extension matches in any case.
    const Case cases[] = {
        {"page.HTML", kLittleEndianSample, "A\xE9&#8364;"},
        {"notes.txt", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xE9"},
        {"big.html", "\xFE\xFF\0A\x20\xAC"s, "A&#8364;"},
        {"plain.html", "<p>caf\xE9</p>", "<p>caf\xE9</p>"},
        // The text ends at its first zero byte, so the length is that of the text.
        {"cut.txt", "before\0after"s, "before"},
        {"cut8.html", "\xEF\xBB\xBFok\0more"s, "ok"},
    };
    for (const auto& c : cases) {
        test::WriteFile(dir / c.name, c.content);
        EXPECT_EQ(ReadWholeFile(ui, dir / c.name), c.expected) << c.name;
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ReadWholeFile, ReportsWhatCannotBeRead) {
    TempDir dir;
    FakeUi ui;
    std::filesystem::create_directory((dir / "folder.html").Bytes());
    // A missing file, a folder with an HTML name and missing parent folders all give the same
    // message.
    const Path unreadable[] = {dir / "missing.html", dir / "folder.html", dir / "no/such/dir.bin"};
    for (const auto& path : unreadable) {
        // The messages are cleared, so each path's count of one is its own.
        ui.messages.clear();
        EXPECT_EQ(ReadWholeFile(ui, path), std::nullopt) << path.Bytes();
        ASSERT_EQ(ui.messages.size(), 1u) << path.Bytes();
        EXPECT_EQ(ui.messages[0].text, "Unable to read file: " + path.Bytes());
        EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
        EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
    }
}

TEST(ReadWholeFile, RefusesFilesTooLargeToHold) {
    TempDir dir;
    FakeUi ui;
    const Path path = dir / "huge.bin";
    test::WriteFile(path, "");
    // A size of 2^30 + 1 bytes is refused with the same message as an unreadable file.
    std::filesystem::resize_file(path.Bytes(), (std::uintmax_t{1} << 30) + 1);  // sparse: costs no disk
    EXPECT_EQ(ReadWholeFile(ui, path), std::nullopt);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Unable to read file: " + path.Bytes()}));
}

TEST(ReadWholeFile, RefusesDevicesWithoutBlocking) {
    FakeUi ui;
    // Reading /dev/zero to its end would never finish, so it must be refused without reading it
    // through.
    EXPECT_EQ(ReadWholeFile(ui, Path("/dev/zero")), std::nullopt);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Unable to read file: /dev/zero"}));
}

TEST(WriteWholeFile, CreatesAndTruncates) {
    TempDir dir;
    FakeUi ui;
    const Path path = dir / "out.html";
    // The first version is longer and holds a zero byte, so the shorter writes that follow show
    // truncation, and the zero shows that data is written by length.
    ASSERT_TRUE(WriteWholeFile(ui, path, "a much longer first version\0with zero"s));
    EXPECT_EQ(test::ReadFile(path), "a much longer first version\0with zero"s);
    ASSERT_TRUE(WriteWholeFile(ui, path, "short"));
    EXPECT_EQ(test::ReadFile(path), "short");
    ASSERT_TRUE(WriteWholeFile(ui, path, ""));
    EXPECT_EQ(test::ReadFile(path), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(WriteWholeFile, ReportsFailure) {
    TempDir dir;
    FakeUi ui;
    const Path path = dir / "missing/out.html";
    EXPECT_FALSE(WriteWholeFile(ui, path, "x"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Failed to write file " + path.Bytes());
    EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
    // A failed write leaves no file behind.
    EXPECT_FALSE(test::Exists(path));
}

TEST(ShowFormattedError, PutsTheTextInPlaceOfTheFirstPlaceholder) {
    FakeUi ui;
    // The argument itself holds "%s". Only the format's first placeholder is replaced, and the
    // result is not scanned again.
    ui.ShowFormattedError("Cannot open %s now", "100%s.qen");
    // With no placeholder in the format, the argument is dropped.
    ui.ShowFormattedError("No placeholder", "ignored");
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Cannot open 100%s.qen now", "No placeholder"}));
    EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
}

}  // namespace
}  // namespace qen

namespace qen {
namespace {

namespace fs = std::filesystem;

// Keeps only the owner, group and other permission bits.
unsigned ModeOf(const Path& path) { return static_cast<unsigned>(fs::status(path.Bytes()).permissions()) & 0777; }

TEST(SaveFileSafely, ReplacesTheFileAndKeepsWhatTheUserSetOnIt) {
    TempDir dir;
    const Path target = dir / "user.lum";
    // The new file takes its mode from the options, 0600 here.
    ASSERT_TRUE(SaveFileSafely(target, "first", nullptr, SaveOptions{0600, true}));
    EXPECT_EQ(ModeOf(target), 0600u);
    fs::permissions(target.Bytes(), fs::perms(0640));
    ASSERT_TRUE(SaveFileSafely(target, "second"));
    EXPECT_EQ(test::ReadFile(target), "second");
    // A later save without options keeps the mode the user set, 0640, instead of resetting it.
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_FALSE(test::Exists(SavingPathFor(target)));
}

TEST(SaveFileSafely, SavesThroughALinkToTheFileItNames) {
    TempDir dir;
    test::MakeFolders(dir / "real");
    test::WriteFile(dir / "real/user.lum", "old");
    // The link is relative, so it resolves from its own folder.
    fs::create_symlink("real/user.lum", (dir / "user.lum").Bytes());
    ASSERT_TRUE(SaveFileSafely(dir / "user.lum", "new"));
    // The link stays a link, and only the file it names gets the new data.
    EXPECT_TRUE(fs::is_symlink((dir / "user.lum").Bytes()));
    EXPECT_EQ(test::ReadFile(dir / "real/user.lum"), "new");
}

TEST(SaveFileSafely, AFailedSaveLeavesTheOldFileAndNoPartOfTheNewOne) {
    TempDir dir;
    const Path target = dir / "user.lum";
    test::WriteFile(target, "the old data");
    // A saving file left beforehand must be gone after each failing save too.
    test::WriteFile(SavingPathFor(target), "left by a save that was cut short");
    struct Case {
        const char* why;
        Path path;
        std::size_t limit;
        std::string reason;
    };
    const Case cases[] = {
        {"the disk fills up", target, 8, "the file is larger than this system allows"},
        {"the folder is gone", dir / "gone/user.lum", 1 << 20, "the file or its folder does not exist"},
        {"a folder stands in the way", dir.path().WithoutTrailingSlash(), 1 << 20, "it is not a file"},
    };
    for (const Case& c : cases) {
        FileError error;
        {
            // The limit is scoped to the block, so it is lifted before the checks read files.
            test::FileSizeLimit limit(c.limit);
            EXPECT_FALSE(SaveFileSafely(c.path, std::string(100, 'n'), &error)) << c.why;
        }
        EXPECT_EQ(error.Reason(), c.reason) << c.why;
        EXPECT_EQ(test::ReadFile(target), "the old data") << c.why;
        EXPECT_FALSE(test::Exists(SavingPathFor(c.path))) << c.why;
    }
}

TEST(FileSave, PiecesReplaceTheFileOnlyAtCommit) {
    TempDir dir;
    const Path target = dir / "QenRuntime2";
    test::WriteFile(target, "the old file");
    fs::permissions(target.Bytes(), fs::perms(0750));

    std::unique_ptr<FileSave> save = FileSave::Begin(target);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->SavingPath(), SavingPathFor(target));
    for (const std::string& piece : {"first "s, ""s, "second\0 "s, std::string(70'000, 'x')}) ASSERT_TRUE(save->Append(piece));
    // Empty pieces and zero bytes count by length: 6 + 0 + 8 + 70000.
    EXPECT_EQ(save->Size(), 6u + 8u + 70'000u);
    // Until the commit, the target is the old file and the data waits beside it.
    EXPECT_EQ(test::ReadFile(target), "the old file");
    EXPECT_EQ(test::ReadFile(save->SavingPath()), "first second\0 "s + std::string(70'000, 'x'));

    ASSERT_TRUE(save->Commit());
    EXPECT_EQ(test::ReadFile(target), "first second\0 "s + std::string(70'000, 'x'));
    // The file put in place by the commit keeps the old target's mode, 0750.
    EXPECT_EQ(ModeOf(target), 0750u);
    EXPECT_FALSE(test::Exists(SavingPathFor(target)));
    // After the commit, the save takes no more data.
    EXPECT_FALSE(save->Append("late"));
}

TEST(FileSave, AFailureOrADropMidWayLeavesTheOldFileAndNothingBeside) {
    const struct {
        const char* name;
        std::function<void(FileSave&)> interrupt;
        std::string reason;  // empty: no call fails, the save is only dropped
    } cases[] = {
        {"the disk fills up on the second piece",
         [](FileSave& save) {
             test::FileSizeLimit limit(12);
             EXPECT_FALSE(save.Append(std::string(100, 'n')));
             EXPECT_FALSE(save.Append("n"));
         },
         "the file is larger than this system allows"},
        {"the saving file is taken away before the commit",
         [](FileSave& save) { fs::remove(save.SavingPath().Bytes()); }, "the file or its folder does not exist"},
        {"dropped before the commit", [](FileSave&) {}, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Path target = dir / "QenRuntime2";
        test::WriteFile(target, "the old file");
        std::unique_ptr<FileSave> save = FileSave::Begin(target);
        ASSERT_TRUE(save) << c.name;
        ASSERT_TRUE(save->Append("first piece")) << c.name;
        c.interrupt(*save);
        // An empty reason means no commit is tried; the save is only dropped.
        if (!c.reason.empty()) {
            FileError error;
            EXPECT_FALSE(save->Commit(&error)) << c.name;
            EXPECT_EQ(error.Reason(), c.reason) << c.name;
        }
        // Destroying an uncommitted save must remove its saving file and leave the target alone.
        save.reset();
        EXPECT_EQ(test::ReadFile(target), "the old file") << c.name;
        EXPECT_FALSE(test::Exists(SavingPathFor(target))) << c.name;
    }
}

TEST(FileSave, IsNotBegunWhereItCouldNeverBeCommitted) {
    TempDir dir;
    test::MakeFolders(dir / "QenRuntime2");
    const struct {
        const char* name;
        Path path;
        std::string reason;
    } cases[] = {
        {"a folder stands in the way", dir / "QenRuntime2", "it is not a file"},
        {"the folder is gone", dir / "gone/QenRuntime2", "the file or its folder does not exist"},
    };
    for (const auto& c : cases) {
        FileError error;
        // Begin checks the target first: a folder or a missing parent gives no save and creates no
        // saving file.
        EXPECT_FALSE(FileSave::Begin(c.path, &error)) << c.name;
        EXPECT_EQ(error.Reason(), c.reason) << c.name;
        EXPECT_FALSE(test::Exists(SavingPathFor(c.path))) << c.name;
    }
}

// The names in the folder of `target` that saves of it write to: "<name>.saving...".
std::vector<std::string> SavingFilesBeside(const Path& target) {
    // Sorted, so tests can compare against a fixed list.
    std::vector<std::string> names;
    const std::string prefix = target.Name() + ".saving";
    for (const auto& entry : fs::directory_iterator(target.Folder().Bytes()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Two saves of one file at once (two windows, two threads of a server) never share a
// saving file: each puts its own data in place whole.
TEST(FileSave, SavesOfOneFileAtOnceEachWriteTheirOwnFile) {
    TempDir dir;
    const Path target = dir / "cache.json";
    std::unique_ptr<FileSave> first = FileSave::Begin(target);
    std::unique_ptr<FileSave> second = FileSave::Begin(target);
    ASSERT_TRUE(first && second);
    // Each save that runs at once gets its own saving path.
    EXPECT_NE(first->SavingPath(), second->SavingPath());
    ASSERT_TRUE(first->Append("first, "));
    ASSERT_TRUE(second->Append("second, "));
    ASSERT_TRUE(first->Append("whole"));
    ASSERT_TRUE(second->Append("whole"));

    // Each commit puts its own whole data in place, and the last commit wins.
    ASSERT_TRUE(second->Commit());
    EXPECT_EQ(test::ReadFile(target), "second, whole");
    ASSERT_TRUE(first->Commit());
    EXPECT_EQ(test::ReadFile(target), "first, whole");
    EXPECT_TRUE(SavingFilesBeside(target).empty());
}

// A save killed part-way leaves its saving file; a later save of the file removes it, but
// never a running save's file nor a link at one of the names, which it does not follow.
TEST(FileSave, ClearsWhatKilledSavesLeftAndNothingElse) {
    TempDir dir;
    const Path target = dir / "user.lum";
    test::WriteFile(target, "old");
    test::WriteFile(dir / "outside", "keep me");
    // Each forked child begins two saves and kills itself, so in each round the saves take
    // ".saving" and ".saving2" again.
    for (int killed = 0; killed < 2; ++killed) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            // Two saves at once, so the second takes the second name.
            std::unique_ptr<FileSave> saves[2];
            for (auto& save : saves) save = FileSave::Begin(target);
            for (auto& save : saves) save->Append("half of it");
            // SIGKILL skips destructors, leaving the saving files as a crash would.
            kill(getpid(), SIGKILL);
        }
        // Reaping the child keeps it from staying a zombie before the checks.
        waitpid(saver, nullptr, 0);
    }
    // A link at the next saving name points outside, to show that clearing does not follow it.
    const Path linked = Path(target.Bytes() + ".saving3");
    fs::create_symlink((dir / "outside").Bytes(), linked.Bytes());
    EXPECT_EQ(SavingFilesBeside(target), (std::vector<std::string>{"user.lum.saving", "user.lum.saving2", "user.lum.saving3"}));

    std::unique_ptr<FileSave> running = FileSave::Begin(target);
    ASSERT_TRUE(running && running->Append("running"));
    EXPECT_EQ(running->SavingPath(), SavingPathFor(target));
    // The new save takes the first name, ".saving", and ".saving2" from the killed saves is
    // cleared, but the link at ".saving3" is kept.
    EXPECT_EQ(SavingFilesBeside(target), (std::vector<std::string>{"user.lum.saving", "user.lum.saving3"}));

    // A save in the meantime must leave the running save's file in place, so the commit below
    // still succeeds.
    ASSERT_TRUE(SaveFileSafely(target, "saved meanwhile"));
    EXPECT_EQ(test::ReadFile(target), "saved meanwhile");
    ASSERT_TRUE(running->Commit());
    EXPECT_EQ(test::ReadFile(target), "running");
    // The file outside keeps its data, so the link was never followed.
    EXPECT_EQ(test::ReadFile(dir / "outside"), "keep me");
    EXPECT_EQ(SavingFilesBeside(target), std::vector<std::string>{"user.lum.saving3"});
    EXPECT_TRUE(fs::is_symlink(linked.Bytes()));
}

// A program file beside the program: only a file of the user's at the name is replaced,
// by a new file renamed over it; a link there, even one put there during the save, is
// neither followed nor replaced.
TEST(FileSave, OwnFileOnlyReplacesNothingButAFileOfTheUsers) {
    // Only ownFileOnly is set in the options here.
    const SaveOptions ownFileOnly{.ownFileOnly = true};
    TempDir dir;
    test::WriteFile(dir / "outside", "keep me");
    const Path target = dir / "QenRuntime2";
    const struct {
        const char* name;
        std::function<void()> put;
    } refused[] = {
        {"a link to a file", [&] { fs::create_symlink((dir / "outside").Bytes(), target.Bytes()); }},
        {"a link to nowhere", [&] { fs::create_symlink((dir / "nowhere").Bytes(), target.Bytes()); }},
        {"a folder", [&] { test::MakeFolders(target); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(target.CStr(), 0600), 0); }},
    };
    for (const auto& c : refused) {
        c.put();
        FileError error;
        // Each kind of entry at the name is refused with NotAFile before anything is written.
        EXPECT_FALSE(SaveFileSafely(target, "program", &error, ownFileOnly)) << c.name;
        EXPECT_EQ(error.kind, FileError::Kind::NotAFile) << c.name;

        // Put there while the download runs.
        fs::remove(target.Bytes());
        std::unique_ptr<FileSave> save = FileSave::Begin(target, nullptr, ownFileOnly);
        ASSERT_TRUE(save && save->Append("program")) << c.name;
        c.put();
        // The commit checks the name again and refuses what now stands there.
        EXPECT_FALSE(save->Commit(&error)) << c.name;
        EXPECT_EQ(error.kind, FileError::Kind::NotAFile) << c.name;

        EXPECT_EQ(test::ReadFile(dir / "outside"), "keep me") << c.name;
        // The dangling link's target is never created, so the link was not followed.
        EXPECT_FALSE(test::Exists(dir / "nowhere")) << c.name;
        EXPECT_TRUE(SavingFilesBeside(target).empty()) << c.name;
        // The entry is cleared so the next row starts from an empty name.
        fs::remove(target.Bytes());
    }

    test::WriteFile(target, "an update never installed");
    fs::permissions(target.Bytes(), fs::perms(0700));
    // A regular file of the user's is replaced and keeps its mode, 0700.
    ASSERT_TRUE(SaveFileSafely(target, "program", nullptr, ownFileOnly));
    EXPECT_EQ(test::ReadFile(target), "program");
    EXPECT_EQ(ModeOf(target), 0700u);
}

TEST(ReadFileBytes, SaysWhyItCouldNotRead) {
    TempDir dir;
    struct Case {
        Path path;
        FileError::Kind kind;
    };
    const Case cases[] = {
        {dir / "missing", FileError::Kind::NotFound},
        {dir.path(), FileError::Kind::NotAFile},
        {Path("/dev/null"), FileError::Kind::NotAFile},
    };
    for (const Case& c : cases) {
        FileError error;
        EXPECT_FALSE(ReadFileBytes(c.path, &error)) << c.path.Bytes();
        EXPECT_EQ(error.kind, c.kind) << c.path.Bytes();
    }
}

// Held open, the file is read where asked; a file put in its place meanwhile is not seen,
// and a read past what the file now holds fails rather than giving less.
TEST(ReadableFile, ReadsWhereAskedFromTheFileItOpened) {
    TempDir dir;
    const Path path = dir / "package.qen";
    test::WriteFile(path, "0123456789");
    const std::shared_ptr<const ReadableFile> file = ReadableFile::Open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), 10u);
    test::WriteFile(dir / "other", "abcdefghij");
    // The rename puts another file at the path after Open, while the open file still reads the old
    // digits.
    std::filesystem::rename((dir / "other").Bytes(), path.Bytes());

    std::string bytes(4, '\0');
    EXPECT_TRUE(file->ReadAt(3, bytes.data(), 4));
    EXPECT_EQ(bytes, "3456");
    EXPECT_TRUE(file->ReadAt(6, bytes.data(), 4));
    EXPECT_EQ(bytes, "6789");
    // Offset 7 plus 4 bytes passes the 10-byte end, so the read fails instead of returning fewer
    // bytes.
    EXPECT_FALSE(file->ReadAt(7, bytes.data(), 4));
    // An offset of 2^40, far past the end, also fails.
    EXPECT_FALSE(file->ReadAt(std::uint64_t{1} << 40, bytes.data(), 1));
}

// Only a regular file is opened: a pipe with no writer would otherwise hold the open.
TEST(ReadableFile, OpensOnlyARegularFile) {
    TempDir dir;
    const Path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.CStr(), 0600), 0);
    const struct {
        Path path;
        FileError::Kind kind;
    } cases[] = {
        {dir / "missing", FileError::Kind::NotFound},
        {dir.path(), FileError::Kind::NotAFile},
        {Path("/dev/zero"), FileError::Kind::NotAFile},
        {pipe, FileError::Kind::NotAFile},
    };
    for (const auto& c : cases) {
        FileError error;
        // Refusing the pipe without hanging shows that the type is checked before the open can
        // block.
        EXPECT_FALSE(ReadableFile::Open(c.path, &error)) << c.path.Bytes();
        EXPECT_EQ(error.kind, c.kind) << c.path.Bytes();
    }
}

TEST(ReadWholeFile, NamesOutsideAsciiAreReadAndShownAsLetters) {
    TempDir dir;
    FakeUi ui;
    test::MakeFolders(dir / "J\xC3\xBCrgen");
    test::WriteFile(dir / "J\xC3\xBCrgen/page.txt", "ok");
    EXPECT_EQ(ReadWholeFile(ui, dir / "J\xC3\xBCrgen/page.txt"), "ok");
    EXPECT_EQ(ReadWholeFile(ui, dir / "J\xC3\xBCrgen/none.txt"), std::nullopt);
    // The path in the message shows the name's two-byte letter as one byte, as in the system text
    // conversion. dir.path().Bytes() ends in a slash, so it is joined straight to the name.
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"Unable to read file: " + dir.path().Bytes() + "J\xFCrgen/none.txt"});
}

}  // namespace
}  // namespace qen

namespace qen {
namespace {

namespace fs = std::filesystem;

TEST(WriteNewFile, CreatesOnlyWhereNothingStands) {
    TempDir dir;
    test::WriteFile(dir / "outside", "keep me");
    test::WriteFile(dir / "taken", "keep me too");
    fs::create_symlink((dir / "outside").Bytes(), (dir / "link").Bytes());
    fs::create_symlink((dir / "nowhere").Bytes(), (dir / "dangling").Bytes());
    test::MakeFolders(dir / "folder");

    ASSERT_TRUE(WriteNewFile(dir / "fresh", "new bytes"));
    EXPECT_EQ(test::ReadFile(dir / "fresh"), "new bytes");

    // Every existing entry is refused with one reason: a file, a link, a dangling link, a folder,
    // and the file just created.
    for (const char* name : {"taken", "link", "dangling", "folder", "fresh"}) {
        FileError error;
        EXPECT_FALSE(WriteNewFile(dir / name, "intruder", &error)) << name;
        EXPECT_EQ(error.Reason(), "a file of that name is in the way") << name;
    }
    EXPECT_EQ(test::ReadFile(dir / "outside"), "keep me");
    EXPECT_EQ(test::ReadFile(dir / "taken"), "keep me too");
    EXPECT_EQ(test::ReadFile(dir / "fresh"), "new bytes");
    // No file appears at the dangling link's target, so the link was not followed.
    EXPECT_FALSE(test::Exists(dir / "nowhere"));
}

TEST(WriteNewFile, AFileItCouldNotFillIsRemoved) {
    TempDir dir;
    FileError error;
    {
        test::FileSizeLimit limit(8);
        // The limit of 8 bytes stops the 100-byte write part-way.
        EXPECT_FALSE(WriteNewFile(dir / "big", std::string(100, 'b'), &error));
    }
    EXPECT_EQ(error.Reason(), "the file is larger than this system allows");
    // The partly written file is removed, not left short.
    EXPECT_FALSE(test::Exists(dir / "big"));
}

}  // namespace
}  // namespace qen

namespace qen {
namespace {

// A save killed at any moment (a logout that does not wait, a crash) leaves the file whole:
// the old version or the new one, never a mix and never nothing.
TEST(SaveFileSafely, AKillAtAnyMomentLeavesAWholeFile) {
    TempDir dir;
    const Path target = dir / "user.lum";
    // The two versions differ in length and in bytes, so any mix or truncation fails the
    // comparison.
    const std::string versions[] = {std::string(300000, 'a'), std::string(200000, 'b')};
    ASSERT_TRUE(SaveFileSafely(target, versions[0]));
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            // The child saves the two versions in turn until it is killed, so the kill lands at
            // varying points of a save.
            for (unsigned n = 0;; ++n) SaveFileSafely(target, versions[n % 2]);
        }
        // A delay of 0 to 30 ms picks the moment of the kill.
        usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
        const std::string found = test::ReadFile(target);
        // On failure, the size is printed instead of 300000 bytes of data.
        EXPECT_TRUE(found == versions[0] || found == versions[1]) << "round " << round << ": " << found.size();
    }
}

}  // namespace
}  // namespace qen
