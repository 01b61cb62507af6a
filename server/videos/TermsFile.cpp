/*
 * Reads a whole terms file into a sorted set, or returns a message saying why it was refused:
 * unreadable, over the size cap, or naming no term. Each line is trimmed of blanks, tabs and
 * carriage returns, so a file with "\r\n" endings reads the same, and a repeated term becomes a
 * single set entry.
 */
#include "server/videos/TermsFile.h"

#include "files/FileIO.h"

namespace qen::gateway {

namespace {

// More lines than any operator's list; keeps a wrong file from filling memory.
constexpr std::size_t kLargestFile = 1u << 20;

}  // namespace

std::variant<std::set<std::string>, std::string> ReadTermsFile(const Path& file) {
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) return "cannot read the terms file " + file.Bytes();
    // The cap is 1,048,576 bytes, checked before any line is split.
    if (bytes->size() > kLargestFile) return "the terms file " + file.Bytes() + " is larger than 1 MB";
    std::set<std::string> terms;
    std::size_t at = 0;
    while (at < bytes->size()) {
        std::size_t end = bytes->find('\n', at);
        if (end == std::string::npos) end = bytes->size();
        std::string line = bytes->substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        terms.insert(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
    }
    if (terms.empty()) return "the terms file " + file.Bytes() + " names no term";
    return terms;
}

}  // namespace qen::gateway
