/*
 * Splits a keyword list into query terms one line at a time, and checks that a video id from a
 * feed holds only id characters.
 */
#include "videos/FeedText.h"

#include "text/TextOps.h"

namespace qen {

namespace {

bool IsKeywordSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimKeywordSpace(std::string_view text) {
    while (!text.empty() && IsKeywordSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsKeywordSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string NextKeyword(std::string& keywordList) {
    std::string line;
    // Blank lines are skipped. With "Dog Training\r\n\r\nCats", the first pass takes "Dog
    // Training" and leaves "Cats", because trimming the rest also drops the line breaks.
    while (line.empty()) {
        if (keywordList.empty()) return {};
        std::size_t lineEnd = keywordList.find('\r');
        if (lineEnd == std::string::npos) lineEnd = keywordList.find('\n');
        if (lineEnd == std::string::npos) lineEnd = keywordList.size();
        line = TrimKeywordSpace(std::string_view(keywordList).substr(0, lineEnd));
        keywordList = std::string(TrimKeywordSpace(std::string_view(keywordList).substr(lineEnd)));
    }
    line = ToLowerCp1252(line);
    // Only a blank becomes "-"; a tab inside a term stays as it is.
    for (char& c : line)
        if (c == ' ') c = '-';
    return line;
}

bool IsVideoIdText(std::string_view id) {
    for (char c : id)
        if (!IsIdCharacter(c)) return false;
    return true;
}

}  // namespace qen
