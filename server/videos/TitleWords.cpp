/*
 * Splits a title into its distinct, lowered words in order of first appearance. For example, "The
 * Waves of Rain, rain!" gives "wave" and "rain": "the" is a listed word, "of" is too short,
 * "waves" loses its "s", and the second "rain" is a repeat.
 */
#include "server/videos/TitleWords.h"

#include <algorithm>
#include <array>

namespace qen::gateway {

namespace {

constexpr std::size_t kShortestWord = 3;

constexpr std::array<std::string_view, 28> kEmptyWords = {
    "all", "and", "are",  "but", "can",  "for",  "from", "has", "have", "her", "his", "how",  "into", "its",
    "not", "our", "that", "the", "them", "they", "this", "was", "what", "who", "why", "will", "with", "you"};

bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

}  // namespace

std::vector<std::string> TitleWords(std::string_view title) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < title.size();) {
        if (!IsWordByte(static_cast<unsigned char>(title[at]))) {
            ++at;
            continue;
        }
        std::string word;
        for (; at < title.size() && IsWordByte(static_cast<unsigned char>(title[at])); ++at) {
            const char c = title[at];
            word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (word.size() < kShortestWord) continue;
        // Listed words are checked before the "s" is removed, so "this" is dropped whole rather
        // than kept as "thi". The list must stay lower case, because words are lowered before they
        // reach it.
        if (std::find(kEmptyWords.begin(), kEmptyWords.end(), word) != kEmptyWords.end()) continue;
        if (word.size() > kShortestWord && word.back() == 's' && !word.ends_with("ss")) word.pop_back();
        if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    }
    return words;
}

}  // namespace qen::gateway
