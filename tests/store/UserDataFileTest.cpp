/*
 * Checks the binary user data format. EncodeUserData writes a version word, six 32-bit
 * little-endian counts, the viewed article keys at offset 32, the lists as length-prefixed
 * strings, and a 12-byte trailer. DecodeUserData reads an image back and reports where and why a
 * damaged one breaks. SalvageUserData keeps the lists that read whole before the damage. Tests
 * make images by encoding and then altering bytes at known offsets.
 */
#include <gtest/gtest.h>

#include "store/UserDataFile.h"

namespace qen {
namespace {

// Builds a byte string from values 0 to 255, each stored as one char.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The fixed 12 bytes that every encoded image ends with, compared exactly as they stand.
const std::string kTrailer = Bytes({0x7F, 0x98, 0x3B, 0x68, 0x3A, 0x27, 0x10, 0x89, 0x5C, 0xBE, 0x63, 0x18});

UserData OneVideo() {
    UserData d;
    d.CurrentVideos.push_back({"abc", "T"});
    return d;
}

UserData FilledData() {
    UserData d;
    // Covers an entity-like title kept as text, a 300-byte title that needs the longer length
    // prefix, a non-UTF-8 byte, a CRLF in a note, an empty note text and a diary key above the
    // signed 32-bit range.
    d.CurrentVideos = {{"v1", "First &amp; best"}, {"v2", std::string(300, 'x')}};
    d.DeletedVideoIds = {"gone1", "gone2"};
    d.Playlist = {{"p1", "Play \xE9"}};
    d.SavedArticles = {{"k1", "Saved one"}};
    d.Notes = {{"alpha", "line 1\r\nline 2"}, {"beta", ""}};
    d.DiaryEntries = {{100, "early"}, {4000000000u, "late"}};
    d.ViewedArticleKeys = " k1 k2 ";
    d.MonthFirstDates = 0;
    return d;
}

TEST(UserDataFile, OneVideoSavesToTheDocumentedBytes) {
    // The image is version 1, a count of one current video, five zero counts, the word 1 at offset
    // 28, and the empty viewed keys as one zero byte at offset 32. The video is then written as
    // \x03abc and \x01T, each a one-byte length followed by its text.
    const std::string expected = Bytes({1, 0, 0, 0, 1, 0, 0, 0}) + std::string(20, '\0') +
                                 Bytes({1, 0, 0, 0, 0}) + "\x03" "abc" "\x01" "T" + kTrailer;
    EXPECT_EQ(EncodeUserData(OneVideo()), expected);
}

// Lengths up to 254 take one byte. From 255 to 65533 the prefix is 0xFF and a 16-bit little-endian
// length, so 300 is FF 2C 01 (0x012C). From 65534 up it is FF FF FF and a 32-bit length, so 70000
// is FF FF FF 70 11 01 00 (0x00011170).
TEST(UserDataFile, LengthPrefixForms) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendLumString(out, std::string(c.length, 'a'));
        EXPECT_EQ(out.substr(0, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(out.size(), c.prefix.size() + c.length) << c.length;

        UserData d;
        d.ViewedArticleKeys = std::string(c.length, 'a');
        UserData back;
        ASSERT_TRUE(DecodeUserData(EncodeUserData(d), back)) << c.length;
        EXPECT_EQ(back, d) << c.length;
    }
}

TEST(UserDataFile, RoundTripKeepsEveryListInOrder) {
    const UserData d = FilledData();
    UserData back;
    // The stale note must be gone after decoding, so a load replaces each list rather than
    // appending to it.
    back.Notes.push_back({"stale", "replaced by the load"});
    ASSERT_TRUE(DecodeUserData(EncodeUserData(d), back));
    EXPECT_EQ(back, d);
}

TEST(UserDataFile, VersionIsReadButNotChecked) {
    std::string image = EncodeUserData(OneVideo());
    // Only the first byte of the version changes, and decoding still succeeds with the same data.
    image[0] = 7;
    UserData back;
    EXPECT_TRUE(DecodeUserData(image, back));
    EXPECT_EQ(back, OneVideo());
}

// The header of an otherwise empty file with the given count at field `index` (1..6).
std::string WithCount(int index, std::int32_t count) {
    std::string image = EncodeUserData(UserData{});
    const auto u = static_cast<std::uint32_t>(count);
    // Writes count as four little-endian bytes at offset 4*index over the zero count of the empty
    // image. A negative count keeps its two's-complement bytes, so -1 is FF FF FF FF.
    for (int i = 0; i < 4; ++i) image[static_cast<std::size_t>(4 * index + i)] = static_cast<char>(u >> (8 * i));
    return image;
}

TEST(UserDataFile, DamagedImagesAreRejectedWithWhereTheyBreak) {
    const std::string good = EncodeUserData(FilledData());
    std::string wrongTrailer = good;
    wrongTrailer[wrongTrailer.size() - 1] ^= 1;
    // Offset 32 holds the one-byte prefix of the empty viewed keys, which the next three images
    // replace.
    std::string hugeString = EncodeUserData(UserData{});
    // Viewed keys claim 4 GB of text in a file of a few bytes.
    hugeString.replace(32, 1, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    std::string hugeWide = EncodeUserData(UserData{});
    // After the wide mark FF FE FF, the length FF FF FF FF FF FF FF claims 4294967295 units.
    hugeWide.replace(32, 1, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    std::string nestedWide = EncodeUserData(UserData{});
    // A second wide mark follows straight after the first.
    nestedWide.replace(32, 1, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}));

    struct Case {
        const char* name;
        std::string image;
        std::string where;
        std::string whyStart;
    };
    const Case cases[] = {
        {"empty", "", "version", "runs past"},
        {"cut by one byte", good.substr(0, good.size() - 1), "trailer word 3", "runs past"},
        {"wrong trailer", wrongTrailer, "trailer word 3", "is wrong"},
        {"negative count", WithCount(1, -1), "count of current videos", "is -1, below zero"},
        {"videos above capacity", WithCount(1, 20001), "count of current videos",
         "is 20001, above the capacity of 20000"},
        {"notes above capacity", WithCount(5, 1001), "count of notes", "is 1001, above the capacity of 1000"},
        {"diary above capacity", WithCount(6, 2001), "count of diary entries", "is 2001, above the capacity of 2000"},
        {"count without its strings", WithCount(3, 5), "playlist id 1", "runs past"},
        {"string length past the end", hugeString, "viewed article keys", "runs past"},
        {"wide string length past the end", hugeWide, "viewed article keys", "runs past"},
        {"wide mark twice", nestedWide, "viewed article keys", "holds a second"},
    };
    for (const auto& c : cases) {
        UserData back;
        UserDataDamage damage;
        EXPECT_FALSE(DecodeUserData(c.image, back, &damage)) << c.name;
        EXPECT_EQ(damage.where, c.where) << c.name;
        // rfind(whyStart, 0) returning 0 means why begins with whyStart.
        EXPECT_EQ(damage.why.rfind(c.whyStart, 0), 0u) << c.name << ": " << damage.why;
    }
}

TEST(UserDataFile, CountsAtCapacityAreAccepted) {
    UserData d;
    // Exactly kMaxNotes notes and kMaxDiaryEntries entries must decode, so the limits refuse only
    // counts above them.
    d.Notes.assign(UserData::kMaxNotes, {"n", "t"});
    d.DiaryEntries.assign(UserData::kMaxDiaryEntries, {1, "d"});
    UserData back;
    ASSERT_TRUE(DecodeUserData(EncodeUserData(d), back));
    EXPECT_EQ(back, d);
}

TEST(UserDataFile, WideStringsBecomeSystemTextWithReferences) {
    // "A", e-acute, euro sign, U+1F600 as a surrogate pair, a zero unit (dropped).
    const std::string units = Bytes({0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00});
    std::string image = EncodeUserData(UserData{});
    // FF FE FF marks a string of 16-bit little-endian units, 6 of them here. Units up to 255
    // become single bytes and others become numeric references. For example, 0x20AC becomes
    // &#8364;, the pair D83D DE00 is 0x1F600 and becomes &#128512;, and the zero unit is dropped.
    image.replace(32, 1, Bytes({0xFF, 0xFE, 0xFF, 0x06}) + units);
    UserData back;
    ASSERT_TRUE(DecodeUserData(image, back));
    EXPECT_EQ(back.ViewedArticleKeys, "A\xE9&#8364;&#128512;");
}

TEST(UserDataFile, LongWidePrefixForm) {
    std::string image = EncodeUserData(UserData{});
    // After the wide mark come FF FF FF and a 32-bit count of 2 units; the units 68 00 69 00 read
    // as hi.
    image.replace(32, 1, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x68, 0x00, 0x69, 0x00}));
    UserData back;
    ASSERT_TRUE(DecodeUserData(image, back));
    EXPECT_EQ(back.ViewedArticleKeys, "hi");
}

}  // namespace
}  // namespace qen

namespace qen {
namespace {

// FilledData with the lists from `firstLost` (in file order) on emptied.
UserData KeptUpTo(std::size_t firstLost) {
    UserData d = FilledData();
    // firstLost is unsigned, so <= 0 means exactly 0. Each later list is cleared for every smaller
    // firstLost, so 0 keeps no list and 6 keeps all of them.
    if (firstLost <= 0) d.DeletedVideoIds.clear();
    if (firstLost <= 1) d.CurrentVideos.clear();
    if (firstLost <= 2) d.Playlist.clear();
    if (firstLost <= 3) d.SavedArticles.clear();
    if (firstLost <= 4) d.Notes.clear();
    if (firstLost <= 5) d.DiaryEntries.clear();
    return d;
}

// cutInside keeps the image only up to the first two bytes of the given text, so the string
// holding that text runs past the end. Lists read whole before that point survive, and damage
// names the field that broke. A wrong trailer keeps all six lists but still reports damage.
TEST(SalvageUserData, KeepsTheListsBeforeTheDamage) {
    const std::string good = EncodeUserData(FilledData());
    auto cutInside = [&](const std::string& text) { return good.substr(0, good.find(text) + 2); };
    std::string wrongTrailer = good;
    wrongTrailer.back() ^= 1;

    struct Case {
        const char* name;
        std::string image;
        std::size_t listsKept;
        std::string damagedAt;  // empty: sound
    };
    const Case cases[] = {
        {"sound", good, 6, ""},
        {"cut in the middle of the notes", cutInside("line 1"), 4, "note text 1"},
        {"cut in the first list", cutInside("gone2"), 0, "deleted video id 2"},
        // Ids without their titles are not a list that read whole.
        {"cut in the current video titles", cutInside("First"), 1, "current video title 1"},
        {"cut in the last diary text", cutInside("late"), 5, "diary text 2"},
        {"wrong trailer", wrongTrailer, 6, "trailer word 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UserDataSalvage salvage = SalvageUserData(c.image);
        EXPECT_TRUE(salvage.headerKept);
        EXPECT_EQ(salvage.listsKept, c.listsKept);
        EXPECT_EQ(ToUserData(salvage.kept), KeptUpTo(c.listsKept));
        // The header counts are known even when the lists are lost. In list order they are 2
        // deleted ids, 2 current videos, 1 playlist entry, 1 saved article, 2 notes and 2 diary
        // entries.
        EXPECT_EQ(salvage.countsInFile, (std::array<std::size_t, kSavedListCount>{2, 2, 1, 1, 2, 2}));
        if (c.damagedAt.empty()) {
            EXPECT_FALSE(salvage.damage);
        } else {
            ASSERT_TRUE(salvage.damage);
            EXPECT_EQ(salvage.damage->where, c.damagedAt);
        }
    }
}

// Damage in the header's counts, or in the viewed keys that come before every list, leaves
// headerKept false and nothing kept.
TEST(SalvageUserData, NothingIsKeptWhenTheCountsOrViewedKeysDoNotRead) {
    const std::string good = EncodeUserData(FilledData());
    const std::string cases[] = {
        WithCount(5, 1001),                        // a count above its capacity
        good.substr(0, good.find(" k1 k2 ") + 2),  // cut in the viewed article keys
        good.substr(0, 10),                        // cut in the counts
    };
    for (const std::string& image : cases) {
        const UserDataSalvage salvage = SalvageUserData(image);
        EXPECT_FALSE(salvage.headerKept);
        EXPECT_EQ(salvage.listsKept, 0u);
        EXPECT_EQ(ToUserData(salvage.kept), UserData{});
        EXPECT_TRUE(salvage.damage);
    }
}

}  // namespace
}  // namespace qen
