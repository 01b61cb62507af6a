#pragma once
// The shapes of input that once cost qen-data many times their size, made at any size: for
// the test that runs it under an address-space limit and for its memory benchmark.
#include <cstddef>
#include <string>
#include <string_view>

#include "store/UserDataFile.h"

namespace qen::test {

// A sound .lum whose viewed article keys are a wide string of these UTF-16 code units.
inline std::string ImageWithWideText(const std::u16string& units) {
    std::string image = EncodeUserData(UserData{});
    std::string wide = "\xFF\xFE\xFF\xFF\xFF\xFF";
    for (int shift = 0; shift < 32; shift += 8) wide.push_back(static_cast<char>((units.size() >> shift) & 0xFF));
    for (const char16_t unit : units) {
        wide.push_back(static_cast<char>(unit & 0xFF));
        wide.push_back(static_cast<char>(unit >> 8));
    }
    return image.replace(32, 1, wide);  // the empty text after the counts and the date order
}

// The same with `units` lone surrogates, each of which becomes an eight-byte reference.
inline std::string ImageWithLoneSurrogates(std::size_t units) {
    return ImageWithWideText(std::u16string(units, u'\xD800'));
}

// `bytes` opening brackets and nothing else.
inline std::string NestedBrackets(std::size_t bytes) { return std::string(bytes, '['); }

// A store whose diary entry's date, a value the import passes over, opens `bytes` brackets.
inline std::string BracketsInADate(std::size_t bytes) {
    return R"({"MonthFirstDates": 1, "DiaryEntries": [{"timestamp": 1, "date": )" + NestedBrackets(bytes);
}

// A sound store whose one note's text is `character` (UTF-8) repeated to about `bytes`.
inline std::string StoreWithLongNote(std::size_t bytes, std::string_view character) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + character.size() <= bytes) text += character;
    return R"({"MonthFirstDates": 1, "ViewedArticleKeys": "", "DeletedVideoIds": [], "CurrentVideos": [],)"
           R"( "Playlist": [], "SavedArticles": [], "Notes": [{"title": "long", "text": ")" +
           text + R"("}], "DiaryEntries": []})";
}

}  // namespace qen::test
