/*
 * Tests the qen-data tool in three ways: through Run in-process with RunTool, through the built
 * program via the shell, and by calling ExportJson, ImportJson, ReadStoreJson and JsonStream
 * directly. FullStore and SalvageFixture build UserData, and EncodeUserData turns it into .lum
 * images written into a TempDir. The tests pin exact messages and exit codes: 0 on success, 1 for
 * damaged content or refused JSON, and 2 for usage errors and files that cannot be read or
 * written. They also check that a failed import or salvage leaves its target untouched with no
 * .saving file behind, and that hostile inputs run within an address-space limit under prlimit.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "qen-data/JsonImport.h"
#include "qen-data/QenData.h"
#include "HostileInputs.h"
#include "fakes/FileSizeLimit.h"
#include "fakes/TempDir.h"
#include "fakes/ToolRun.h"
#include "files/FileIO.h"
#include "store/UserDataFile.h"
#include "update/VersionFile.h"

namespace qen::qendata {
namespace {

using test::At;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Result = test::ToolResult;
Result RunTool(const std::vector<std::string>& args) { return test::RunTool(Run, args); }

// Every byte value from 1 to 255, then NUL last, so text holding a NUL and every cp1252 byte must
// survive conversion.
std::string AllBytes() {
    std::string s;
    for (int b = 1; b < 256; ++b) s.push_back(static_cast<char>(b));
    s.push_back('\0');
    return s;
}

// Fills each list to exactly its kMax capacity with awkward text: every byte in one title, a
// literal &#8364; reference, a 70000-byte note, CRLF lines, cp1252-only bytes and the largest
// 32-bit timestamp. MonthFirstDates is set to 0, away from the 1 that UserData{} exports.
UserData FullStore() {
    UserData d;
    const std::string bytes = AllBytes();
    for (std::size_t i = 0; i < UserData::kMaxCurrentVideos; ++i)
        d.CurrentVideos.push_back({"v" + std::to_string(i), i == 0 ? bytes : "Title &#8364; " + std::to_string(i)});
    for (std::size_t i = 0; i < UserData::kMaxDeletedVideoIds; ++i) d.DeletedVideoIds.push_back("d" + std::to_string(i));
    for (std::size_t i = 0; i < UserData::kMaxPlaylist; ++i) d.Playlist.push_back({"p" + std::to_string(i), "P\xE9"});
    for (std::size_t i = 0; i < UserData::kMaxSavedArticles; ++i)
        d.SavedArticles.push_back({"k" + std::to_string(i), std::string(300, 'a')});
    for (std::size_t i = 0; i < UserData::kMaxNotes; ++i)
        d.Notes.push_back({"note " + std::to_string(i), i == 0 ? std::string(70000, 'n') : "line\r\nline"});
    for (std::size_t i = 0; i < UserData::kMaxDiaryEntries; ++i)
        d.DiaryEntries.push_back({i == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(i * 1000), "entry \x93quoted\x94"});
    d.ViewedArticleKeys = " k1 k2 ";
    d.MonthFirstDates = 0;
    return d;
}

TEST(QenData, FullCapacityStoreRoundTripsByteForByte) {
    TempDir dir;
    const std::string original = EncodeUserData(FullStore());
    WriteFile(At(dir, "in.lum"), original);

    const Result exported = RunTool({"export", At(dir, "in.lum")});
    ASSERT_EQ(exported.code, 0) << exported.err;
    WriteFile(At(dir, "store.json"), exported.out);
    const Result imported = RunTool({"import", At(dir, "store.json"), At(dir, "out.lum")});
    ASSERT_EQ(imported.code, 0) << imported.err;
    // Export followed by import must rebuild the original bytes exactly, not just an equal store.
    EXPECT_TRUE(ReadFile(At(dir, "out.lum")) == original);
    EXPECT_FALSE(test::Exists(At(dir, "out.lum.saving")));
}

TEST(QenData, ExportShowsUtf8TextAndReadableDates) {
    UserData d;
    // \xE9 and \x80 are cp1252 bytes and must come out as their UTF-8 characters, while the
    // literal &#8364; text must pass through unchanged.
    d.Notes.push_back({"caf\xE9", "\x80 5 &#8364;"});
    d.DiaryEntries.push_back({1700000000u, "x"});
    const std::string json = ExportJson(d);
    EXPECT_NE(json.find("\"title\": \"caf\xC3\xA9\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"text\": \"\xE2\x82\xAC 5 &#8364;\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"timestamp\": 1700000000"), std::string::npos) << json;
    EXPECT_NE(json.find("\"date\": \"2023-11-14T22:13:20Z\""), std::string::npos) << json;
}

TEST(QenData, TextConversions) {
    // Every byte must survive a trip to UTF-8 and back, including NUL.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(AllBytes())), AllBytes());
    // Characters outside cp1252 become references, as the runtime carries them.
    EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC\xC5\x81\xF0\x9F\x98\x80"), "\x80&#321;&#128512;");
    EXPECT_EQ(IsoDate(0), "1970-01-01T00:00:00Z");
    // The top of the 32-bit range must still format as a date, not wrap.
    EXPECT_EQ(IsoDate(0xFFFFFFFFu), "2106-02-07T06:28:15Z");
}

TEST(QenData, ImportRejectsWhatTheRuntimeCouldNotLoad) {
    const std::string good = ExportJson(UserData{});
    // Edits one field of a sound export. The EXPECT_NE flags any pattern the export no longer
    // contains, so a case cannot quietly test something else.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string json = good;
        const auto at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return json.replace(at, from.size(), to);
    };
    std::string tooMany = "[";
    // The loop runs i from 0 to kMaxNotes inclusive, giving kMaxNotes + 1 notes, one above
    // capacity.
    for (std::size_t i = 0; i <= UserData::kMaxNotes; ++i) tooMany += std::string(i ? "," : "") + R"({"title":"t","text":""})";
    tooMany += "]";

    struct Case {
        std::string json, error;
    };
    // Byte offsets count from 0. In "{\"Notes\": \"\xFF\"}" the \xFF follows 11 bytes, so it is
    // reported at byte 11. A lone "{" fails at byte 1, where the input ends. The two timestamps
    // lie one past either end of the 32-bit range.
    const Case cases[] = {
        {"{", "not valid JSON (or not UTF-8) at byte 1"},
        {"{\"Notes\": \"\xFF\"}", "not valid JSON (or not UTF-8) at byte 11"},
        {"[]", "the store is not an object"},
        {with("\"Notes\": []", "\"Notes\": " + tooMany), "Notes holds 1001 entries, above its capacity of 1000"},
        {with("\"Notes\": []", "\"Notes\": [{\"title\": 1, \"text\": \"\"}]"), "Notes[0].title is not a text"},
        {with("\"Notes\": []", "\"Notes\": [{\"title\": \"a\"}]"), "Notes[0] has no field \"text\""},
        {with("\"MonthFirstDates\": 1", "\"MonthFirstDates\": 1, \"Extra\": 2"),
         "the store has an unknown field \"Extra\""},
        {with("\"DiaryEntries\": []", "\"DiaryEntries\": [{\"timestamp\": -1, \"date\": \"\", \"text\": \"\"}]"),
         "DiaryEntries[0].timestamp is outside 0 to 4294967295"},
        {with("\"DiaryEntries\": []",
              "\"DiaryEntries\": [{\"timestamp\": 4294967296, \"date\": \"\", \"text\": \"\"}]"),
         "DiaryEntries[0].timestamp is outside 0 to 4294967295"},
        {with("\"MonthFirstDates\": 1", "\"MonthFirstDates\": 1.5"), "the store.MonthFirstDates is not a whole number"},
        {with("\"DeletedVideoIds\": []", "\"DeletedVideoIds\": [null]"), "DeletedVideoIds[0] is not a text"},
    };
    TempDir dir;
    // keep.lum holds a marker, so each refused import can be checked to leave its target as it
    // was.
    WriteFile(At(dir, "keep.lum"), "previous");
    for (const auto& c : cases) {
        UserData out;
        std::string error;
        EXPECT_FALSE(ImportJson(c.json, out, error)) << c.json;
        EXPECT_EQ(error, c.error);

        WriteFile(At(dir, "bad.json"), c.json);
        const Result r = RunTool({"import", At(dir, "bad.json"), At(dir, "keep.lum")});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(ReadFile(At(dir, "keep.lum")), "previous");
    }
}

TEST(QenData, CheckSaysWhereAFileBreaks) {
    TempDir dir;
    UserData d;
    d.Playlist = {{"a", "A"}, {"b", "B"}};
    d.Notes = {{"n", "t"}};
    const std::string image = EncodeUserData(d);
    WriteFile(At(dir, "good.lum"), image);
    // Cutting 18 bytes off the end stops the file inside the second playlist title, as the
    // expected message says.
    WriteFile(At(dir, "short.lum"), image.substr(0, image.size() - 18));
    std::string tooMany = image;
    tooMany[20] = static_cast<char>(0xE9);  // the count of notes becomes 1001
    tooMany[21] = 0x03;
    WriteFile(At(dir, "many.lum"), tooMany);

    const Result good = RunTool({"check", At(dir, "good.lum")});
    EXPECT_EQ(good.code, 0);
    // A sound file gets one summary line of counts, with "note" singular for a count of 1.
    EXPECT_EQ(good.out, At(dir, "good.lum") +
                            ": sound: 0 deleted video ids, 0 current videos, 2 playlist entries, 0 saved articles, "
                            "1 note, 0 diary entries\n");
    EXPECT_EQ(good.err, "");

    struct Case {
        std::string file;
        std::string damage;
    };
    const Case cases[] = {
        {At(dir, "short.lum"), "damaged at byte 39: playlist title 2 runs past the end of the file"},
        {At(dir, "many.lum"), "damaged at byte 20: count of notes is 1001, above the capacity of 1000"},
    };
    for (const Case& c : cases) {
        // check and export must report the same damage: exit 1, nothing on stdout, and one line on
        // stderr.
        for (const char* command : {"check", "export"}) {
            const Result bad = RunTool({command, c.file});
            EXPECT_EQ(bad.code, 1) << command;
            EXPECT_EQ(bad.out, "") << command;
            EXPECT_EQ(bad.err, "qen-data: " + c.file + ": " + c.damage + "\n") << command;
        }
    }
}

TEST(QenData, HelpVersionAndUsageErrors) {
    for (const char* help : {"--help", "-h"}) {
        const Result r = RunTool({help});
        EXPECT_EQ(r.code, 0);
        // Help goes to stdout with exit 0. A usage error instead prints its reason and then the
        // usage text on stderr, with exit 2.
        EXPECT_EQ(r.out, kQenDataUsage);
        EXPECT_EQ(r.err, "");
    }
    const Result version = RunTool({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "qen-data " + std::to_string(RunningVersion()) + "\n");

    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate", "x"}, "unknown command frobnicate"},
        {{"export"}, "export takes one file"},
        {{"check", "a", "b"}, "check takes one file"},
        {{"import", "a.json"}, "import takes two files"},
        {{"salvage", "a.lum"}, "salvage takes two files"},
    };
    for (const Case& c : cases) {
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, 2) << c.reason;
        EXPECT_EQ(r.out, "") << c.reason;
        EXPECT_EQ(r.err, "qen-data: " + c.reason + "\n" + kQenDataUsage);
    }
}

// A folder, a device, a pipe or a file above the file module's limit: refused at once
// with one line and exit code 2, whichever command reads it.
TEST(QenData, UnreadableInputsAreRefusedWithoutBlocking) {
    TempDir dir;
    const std::string folder = At(dir, "folder");
    const std::string fifo = At(dir, "fifo");
    const std::string huge = At(dir, "huge");
    test::MakeFolders(dir / "folder");
    // Opening a FIFO for reading waits for a writer, so this test would hang if the tool opened
    // the file before refusing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WriteFile(huge, "");
    std::filesystem::resize_file(huge, kMaxReadableFileSize + 1);  // sparse: costs no disk
    const std::pair<std::string, std::string> inputs[] = {
        {folder, "it is not a file"},
        {"/dev/null", "it is not a file"},
        {fifo, "it is not a file"},
        {huge, "the file is too large"},
    };
    // Every command that reads a file is tried on every input. None may create out.lum.
    for (const auto& [input, reason] : inputs) {
        for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
                 {"check", input}, {"export", input}, {"import", input, At(dir, "out.lum")},
                 {"salvage", input, At(dir, "out.lum")}}) {
            const Result r = RunTool(args);
            EXPECT_EQ(r.code, 2) << args[0] << " " << input;
            EXPECT_EQ(r.err, "qen-data: cannot read " + input + ": " + reason + "\n");
            EXPECT_FALSE(test::Exists(At(dir, "out.lum")));
        }
    }
}

TEST(QenData, ImportThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    TempDir dir;
    WriteFile(At(dir, "store.json"), ExportJson(FullStore()));
    WriteFile(At(dir, "user.lum"), "previous");
    test::MakeFolders(dir / "folder.lum");
    struct Case {
        const char* why;
        std::string target;
        std::size_t sizeLimit;
        std::string reason;
    };
    // The 1000-byte size limit makes writing the full store fail partway. The other two targets
    // fail before anything is written.
    const Case cases[] = {
        {"the disk fills up", At(dir, "user.lum"), 1000, "the file is larger than this system allows"},
        {"a folder in the way", At(dir, "folder.lum"), 1 << 30, "it is not a file"},
        {"no such folder", At(dir, "gone/user.lum"), 1 << 30, "the file or its folder does not exist"},
    };
    for (const Case& c : cases) {
        Result r;
        {
            // The limit is scoped to the run, so it is lifted again before the checks read files.
            test::FileSizeLimit limit(c.sizeLimit);
            r = RunTool({"import", At(dir, "store.json"), c.target});
        }
        EXPECT_EQ(r.code, 2) << c.why;
        EXPECT_EQ(r.err, "qen-data: cannot write " + c.target + ": " + c.reason + "\n") << c.why;
        EXPECT_EQ(ReadFile(At(dir, "user.lum")), "previous") << c.why;
        // Neither the old file nor a leftover .saving file may remain changed or present after a
        // failed write.
        EXPECT_FALSE(test::Exists(c.target + ".saving")) << c.why;
    }
}

// A small store with entries in most lists, so a cut inside the second note leaves the earlier
// lists whole.
UserData SalvageFixture() {
    UserData d;
    d.CurrentVideos = {{"v1", "Sit"}, {"v2", "Stay"}};
    d.DeletedVideoIds = {"gone"};
    d.Playlist = {{"v2", "Stay"}};
    d.Notes = {{"alpha", "first note"}, {"beta", "second note"}};
    d.DiaryEntries = {{100, "walk"}};
    d.ViewedArticleKeys = " k1 ";
    d.MonthFirstDates = 0;
    return d;
}

TEST(QenData, SalvageKeepsWhatReadsWholeInANewFile) {
    TempDir dir;
    const std::string image = EncodeUserData(SalvageFixture());
    // Keeps three bytes of "second note", so the length before the text is read but the text runs
    // past the end. The damage is reported at the offset just before the text (find − 1).
    const std::string damaged = image.substr(0, image.find("second note") + 3);  // cut in the notes
    WriteFile(At(dir, "user.lum"), damaged);

    const Result r = RunTool({"salvage", At(dir, "user.lum"), At(dir, "saved.lum")});
    ASSERT_EQ(r.code, 0) << r.err;
    // The first note reads whole yet is counted as lost. Salvage keeps only lists read in full and
    // drops the damaged list and everything after it.
    EXPECT_EQ(r.out, At(dir, "user.lum") + ": damaged at byte " + std::to_string(image.find("second note") - 1) +
                         ": note text 2 runs past the end of the file\n"
                         "kept: the date order and the viewed article keys, 1 deleted video id, 2 current videos, "
                         "1 playlist entry, 0 saved articles\n"
                         "lost: 2 notes, 1 diary entry\n"
                         "wrote " + At(dir, "saved.lum") + "\n");
    // The expected store mirrors that report: notes and diary entries are empty, and all else is
    // unchanged.
    UserData expected = SalvageFixture();
    expected.Notes.clear();
    expected.DiaryEntries.clear();
    UserData saved;
    ASSERT_TRUE(DecodeUserData(ReadFile(At(dir, "saved.lum")), saved));
    EXPECT_EQ(saved, expected);
    // Salvage reads the damaged file but must leave it as it was.
    EXPECT_EQ(ReadFile(At(dir, "user.lum")), damaged);

    // A sound file is kept whole.
    WriteFile(At(dir, "sound.lum"), image);
    const Result sound = RunTool({"salvage", At(dir, "sound.lum"), At(dir, "copy.lum")});
    ASSERT_EQ(sound.code, 0) << sound.err;
    EXPECT_NE(sound.out.find(": sound\n"), std::string::npos) << sound.out;
    EXPECT_NE(sound.out.find("\nlost: nothing\n"), std::string::npos) << sound.out;
    // Salvaging a sound file must copy it byte for byte.
    EXPECT_EQ(ReadFile(At(dir, "copy.lum")), image);
}

TEST(QenData, SalvageNeverWritesOverTheDamagedFile) {
    TempDir dir;
    const std::string image = EncodeUserData(SalvageFixture());
    const std::string damaged = image.substr(0, image.size() - 5);
    WriteFile(At(dir, "user.lum"), damaged);
    std::filesystem::create_symlink(At(dir, "user.lum"), At(dir, "link.lum"));
    std::filesystem::create_hard_link(At(dir, "user.lum"), At(dir, "hard.lum"));
    // The same file is named by its own path, a symlink, a hard link and a "./" path. The tool
    // must refuse every one, which means it compares the files themselves, not their names.
    for (const std::string& out : {At(dir, "user.lum"), At(dir, "link.lum"), At(dir, "hard.lum"),
                                   dir.path().Bytes() + "./user.lum"}) {
        const Result r = RunTool({"salvage", At(dir, "user.lum"), out});
        EXPECT_EQ(r.code, 2) << out;
        EXPECT_EQ(r.err, "qen-data: " + out + " is " + At(dir, "user.lum") + " itself; salvage writes to a new file\n");
        EXPECT_EQ(ReadFile(At(dir, "user.lum")), damaged);
    }

    // Nothing to keep: nothing is written.
    WriteFile(At(dir, "header.lum"), image.substr(0, 10));
    const Result none = RunTool({"salvage", At(dir, "header.lum"), At(dir, "out.lum")});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "qen-data: " + At(dir, "header.lum") +
                            ": nothing can be salvaged: damaged at byte 8: count of deleted video ids runs past the "
                            "end of the file\n");
    EXPECT_FALSE(test::Exists(At(dir, "out.lum")));
}

// "import -" takes the JSON from standard input, so an export piped into an import
// gives the same file back.
TEST(QenData, ExportPipedIntoImportGivesTheSameFile) {
    TempDir dir;
    const std::string image = EncodeUserData(FullStore());
    WriteFile(At(dir, "a.lum"), image);
    // The program path and the file names are quoted for the shell. std::system returns the
    // pipeline's status, which is that of its last command, the import.
    const std::string tool = "'" + std::string(QEN_TOOL_PROGRAM) + "' ";
    const std::string pipeline = tool + "export '" + At(dir, "a.lum") + "' | " + tool + "import - '" +
                                 At(dir, "b.lum") + "'";
    ASSERT_EQ(std::system(pipeline.c_str()), 0);
    EXPECT_EQ(ReadFile(At(dir, "b.lum")), image);
}

TEST(QenData, ImportFromStandardInputIsCheckedLikeAFile) {
    TempDir dir;
    WriteFile(At(dir, "user.lum"), "previous");
    struct Case {
        const char* why;
        std::string input;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {"sound JSON", ExportJson(SalvageFixture()), 0, ""},
        {"nothing at all", "", 1, "qen-data: standard input: not valid JSON (or not UTF-8) at byte 0\n"},
        {"a store with a field too many", "{\"Extra\": 1}", 1, "qen-data: standard input: the store has an unknown field \"Extra\"\n"},
    };
    for (const Case& c : cases) {
        // Restores the marker each round, because the sound case overwrites the file.
        WriteFile(At(dir, "user.lum"), "previous");
        std::istringstream in(c.input);
        std::ostringstream out, err;
        // Calls Run directly with an istringstream as standard input. Errors then name "standard
        // input", and empty input fails at byte 0.
        EXPECT_EQ(qendata::Run({"import", "-", At(dir, "user.lum")}, in, out, err), c.code) << c.why;
        EXPECT_EQ(err.str(), c.err) << c.why;
        EXPECT_EQ(ReadFile(At(dir, "user.lum")), c.code == 0 ? EncodeUserData(SalvageFixture()) : "previous") << c.why;
    }
}

TEST(QenData, StandardInputIsReadUpToTheLimit) {
    // 200000 bytes needs several reads of at most 65536, so the limit must hold across pieces.
    const std::string big(200000, 'x');  // more than one read's worth
    const struct {
        std::uint64_t limit;
        bool kept;
    } cases[] = {{big.size(), true}, {big.size() + 1, true}, {big.size() - 1, false}, {0, false}};
    for (const auto& c : cases) {
        std::istringstream in(big);
        JsonStream stream(in, c.limit);
        // The buffer has 10 spare bytes, so the loop could read past the input if the stream
        // allowed it.
        std::string read(big.size() + 10, '\0');
        std::size_t got = 0;
        // Read returns 0 at the end of input or on failure, which ends the loop. Failure() then
        // tells the two apart.
        while (const std::size_t piece = stream.Read(read.data() + got, std::min<std::size_t>(65536, read.size() - got)))
            got += piece;
        EXPECT_EQ(stream.Failure().empty(), c.kept) << c.limit;
        if (c.kept) {
            EXPECT_EQ(read.substr(0, got), big) << c.limit;
        } else {
            EXPECT_EQ(stream.Failure(), "it is larger than " + std::to_string(c.limit) + " bytes");
        }
    }
}

// The export is exactly what nlohmann's dump(2) makes of it, though no document is built:
// escapes, indentation, empty lists, every byte of cp1252.
TEST(QenData, ExportIsWhatADocumentWouldPrint) {
    UserData d = SalvageFixture();
    d.Notes.push_back({"controls \x01\x1f\x7f \"quoted\" back\\slash", "\b\f\n\r\t"});
    d.Notes.push_back({"all bytes", AllBytes()});
    d.SavedArticles = {{"k1", ""}};
    d.DeletedVideoIds.clear();
    const std::string json = ExportJson(d);
    // ordered_json keeps the fields in their written order, so dump(2) plus a final newline must
    // reproduce the export exactly.
    EXPECT_EQ(json, nlohmann::ordered_json::parse(json).dump(2) + "\n");
    // An empty list must print as [] on one line, not spread over lines.
    EXPECT_NE(json.find("\"DeletedVideoIds\": [],"), std::string::npos) << json;
}

// A wide text is converted a piece at a time: a pair split between two pieces still
// becomes one character, and lone halves their own references, as the runtime reads them.
TEST(QenData, ExportConvertsAWideTextOfAnyLengthAsTheRuntimeDoes) {
    std::u16string units;
    // 0xD800 + i % 7 yields only high halves, D800 to D806, so with no low halves after them each
    // one is lone. Every third unit is é.
    for (std::size_t i = 0; i < 200'000; ++i) units += (i % 3 == 2) ? u'\xE9' : char16_t(0xD800 + i % 7);
    // A pair astride each boundary a piece of 32768 units could have.
    for (std::size_t at = 32767; at < units.size(); at += 32768) {
        units[at] = 0xD83D;
        units[at + 1] = 0xDE00;
    }
    TempDir dir;
    const std::string image = test::ImageWithWideText(units);
    WriteFile(At(dir, "wide.lum"), image);

    const Result exported = RunTool({"export", At(dir, "wide.lum")});
    ASSERT_EQ(exported.code, 0) << exported.err;
    UserData expected;
    ASSERT_TRUE(DecodeUserData(image, expected));
    EXPECT_EQ(nlohmann::json::parse(exported.out)["ViewedArticleKeys"].get<std::string>(),
              AnsiToUtf8(expected.ViewedArticleKeys));
    // D83D followed by DE00 is U+1F600, 128512 in decimal. &#55357; would be the high half written
    // alone.
    EXPECT_NE(exported.out.find("&#128512;"), std::string::npos);
    EXPECT_EQ(exported.out.find("&#55357;"), std::string::npos) << "a pair was split";

    const Result checked = RunTool({"check", At(dir, "wide.lum")});
    EXPECT_EQ(checked.code, 0) << checked.err;
}

// Hostile JSON is refused at the first byte that passes a limit, whatever follows it.
TEST(QenData, ImportStopsWhereALimitIsPassed) {
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    // Opening the store object, the DiaryEntries list and the entry leaves three levels open
    // before the date.
    const std::string entry = R"({"timestamp": 1, "date": )";
    const std::string diary = R"({"MonthFirstDates": 1, "DiaryEntries": [)" + entry;
    const std::string lines = R"({"ViewedArticleKeys": ")" + std::string(600, 'k') + "\", \"Notes\": [";
    const struct {
        const char* why;
        std::string json;
        std::uint64_t maxFileBytes;
        std::string error;
    } cases[] = {
        {"brackets where the store should be", deep, kMaxReadableFileSize, "the store is not an object"},
        {"brackets where a date stands", diary + deep + "}]}", kMaxReadableFileSize,
         "nested deeper than 16 levels at byte " + std::to_string(diary.size() + 13)},
        {"a file larger than the runtime reads", lines + R"({"title": "t", "text": ")" + std::string(100, 'x') + "\"}]}",
         700,
         "the user data file would be larger than the 700 bytes the runtime reads, at byte " +
             std::to_string(lines.size() + 124)},  // the text's closing quote
        {"not JSON at all", "{\"Notes\": \"\xFF\"}", kMaxReadableFileSize, "not valid JSON (or not UTF-8) at byte 11"},
        {"cut short", "{", kMaxReadableFileSize, "not valid JSON (or not UTF-8) at byte 1"},
    };
    for (const auto& c : cases) {
        // Calls the reader directly with a chosen maxFileBytes, so the size limit can be hit with
        // a small input.
        JsonText text(c.json);
        UserData out;
        std::string error;
        EXPECT_FALSE(ReadStoreJson(text, out, error, c.maxFileBytes)) << c.why;
        EXPECT_EQ(error, c.error) << c.why;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under ASan, while Clang reports it through __has_feature.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Each shape that once took qen-data many times its size (gigabytes for a 200 MB .lum of
// lone surrogates, or for 50 MB of brackets) runs within an address space of three times its
// input, and a little for the program itself; past a limit it says where.
TEST(QenData, HostileInputsStayWithinThreeTimesTheirSize) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers reserve far more address space than a program uses";
    // prlimit runs each command under the address-space cap, so the test is skipped where it is
    // absent.
    if (std::system("prlimit --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit";
    // kSize is 20 MiB. kProgramItself adds 32 MiB for the program's own code and libraries.
    constexpr std::size_t kSize = 20 << 20;
    constexpr std::size_t kProgramItself = 32 << 20;
    TempDir dir;
    // Each unit is two bytes, so kSize / 2 units make an image of about kSize bytes.
    const std::string wide = test::ImageWithLoneSurrogates(kSize / 2);
    WriteFile(At(dir, "wide.lum"), wide);
    WriteFile(At(dir, "brackets.json"), test::NestedBrackets(kSize));
    WriteFile(At(dir, "date.json"), test::BracketsInADate(kSize));
    WriteFile(At(dir, "note.json"), test::StoreWithLongNote(kSize, "a"));
    const struct {
        std::string args;
        std::string input;
        int code;
        std::string says;  // in its one line of errors
    } cases[] = {
        {"export wide.lum", "wide.lum", 0, ""},
        {"check wide.lum", "wide.lum", 0, ""},
        {"salvage wide.lum copy.lum", "wide.lum", 0, ""},
        {"import brackets.json out.lum", "brackets.json", 1, "brackets.json: the store is not an object"},
        // Three levels are open where the date begins: its fourteenth bracket is one too many.
        {"import date.json out.lum", "date.json", 1,
         "date.json: nested deeper than 16 levels at byte " + std::to_string(test::BracketsInADate(0).size() + 13)},
        {"import note.json out.lum", "note.json", 0, ""},
    };
    for (const auto& c : cases) {
        // For example, 20 MiB of brackets gives 3 × 20 + 32 = 92 MiB of address space.
        const std::uintmax_t limit = 3 * std::filesystem::file_size(At(dir, c.input)) + kProgramItself;
        // Running inside dir lets the relative file names in args resolve, and stderr lands in the
        // errors file for checking.
        const std::string command = "cd '" + dir.path().Bytes() + "' && prlimit --as=" + std::to_string(limit) + " '" +
                                    QEN_TOOL_PROGRAM + "' " + c.args + " > /dev/null 2> errors";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args << ": " << ReadFile(At(dir, "errors"));
        EXPECT_NE(ReadFile(At(dir, "errors")).find(c.says), std::string::npos) << c.args << ": " << ReadFile(At(dir, "errors"));
    }
    // The sound wide file must come through salvage unchanged, and the accepted long-note import
    // must have written out.lum.
    EXPECT_TRUE(ReadFile(At(dir, "copy.lum")) == wide);
    EXPECT_TRUE(test::Exists(At(dir, "out.lum")));
}

}  // namespace
}  // namespace qen::qendata
