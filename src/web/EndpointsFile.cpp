/*
 * Parses the text of endpoints.txt line by line into a map from settings key to value, stopping at
 * the first bad line. On any fault the map is emptied and the 1-based line number and reason are
 * recorded, so a caller gets every value or none. Keys must be the label key or a key from the
 * endpoint table. Values are trimmed, bounded in length and passed through a character filter,
 * which differs for the label and for hosts. EndpointsFault turns a recorded fault into one
 * message.
 */
#include "web/EndpointsFile.h"

#include "web/Endpoints.h"

namespace qen {

namespace {

constexpr std::size_t kLongestValue = 255;
constexpr std::size_t kLongestLabel = 60;

bool IsKnownKey(std::string_view key) {
    if (key == kArticleSiteLabelKey) return true;
    // Walks the enumeration by integer value, so VideoFeedHost and DownloadHost must remain its
    // first and last members.
    for (int e = static_cast<int>(Endpoint::VideoFeedHost); e <= static_cast<int>(Endpoint::DownloadHost); ++e)
        if (key == EndpointInfoOf(static_cast<Endpoint>(e)).key) return true;
    return false;
}

// Hosts and addresses only: nothing that could leave an address or a page attribute.
bool IsSafeValue(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Refuses control bytes, the space itself, bytes from 0x7F up, quotes, angle brackets and
        // backslash; "videos.example.com:8080" passes, "a b" fails on the blank.
        if (byte <= ' ' || byte >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\') return false;
    }
    return true;
}

// A name shown in messages and pages: words, blanks between them, nothing of markup.
bool IsSafeLabel(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Unlike IsSafeValue, a space is let through (the test is < rather than <=), while '&' and
        // '%' are also refused.
        if (byte < ' ' || byte >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c == '\\' ||
            c == '%')
            return false;
    }
    return true;
}

// A carriage return is dropped only at the end, so a file with CRLF line endings parses like one
// with bare newlines.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

EndpointsFile ParseEndpointsFile(std::string_view text) {
    EndpointsFile file;
    int number = 0;
    // Clears the values gathered so far and returns the file; number is captured by reference, so
    // the line being read is the one reported.
    auto fail = [&](std::string reason) {
        file.values.clear();
        file.faultyLine = number;
        file.fault = std::move(reason);
        return file;
    };
    while (!text.empty()) {
        // Blank and comment lines are counted too, so the number matches the line in the file.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // Without a newline the rest is the last line; a final newline empties text and ends the
        // loop without counting an extra line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fail("a line must read Key=value");
        const std::string key(Trimmed(line.substr(0, equals)));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (!IsKnownKey(key)) return fail("unknown key \"" + key + "\"");
        if (value.empty()) return fail(key + " has no value");
        if (key == kArticleSiteLabelKey) {
            if (value.size() > kLongestLabel || !IsSafeLabel(value))
                return fail(key + " must be a name of letters, digits, blanks and punctuation, without markup");
        } else if (value.size() > kLongestValue || !IsSafeValue(value)) {
            return fail(key + " must be a host or address without blanks or quotes");
        }
        // emplace fails when the key is already in the map, so a repeated key fails even if both
        // values are the same.
        if (!file.values.emplace(key, value).second) return fail(key + " is named twice");
    }
    return file;
}

std::string EndpointsFault(const EndpointsFile& file) {
    return "endpoints.txt line " + std::to_string(file.faultyLine) + ": " + file.fault;
}

}  // namespace qen
