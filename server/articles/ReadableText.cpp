/*
 * Turns arbitrary bytes into readable UTF-8 and measures it. Sound UTF-8 sequences pass through,
 * while a byte that starts no sound sequence is read alone as cp1252, so mixed or mislabelled text
 * still yields characters. AppendReadable drops controls, noncharacters and the byte-order mark,
 * and maps C1 codes through cp1252.
 */
#include "server/articles/ReadableText.h"

#include "text/TextEncoding.h"

namespace qen::gateway::articles {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of a sound UTF-8 sequence at `at` and its length, or length 0.
std::uint32_t SoundSequence(std::string_view bytes, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    length = 0;
    std::size_t need = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t smallest = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, codePoint = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, codePoint = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    // A sequence that would run past the end is unsound: when two continuation bytes are needed,
    // at + 2 must be below the size.
    if (at + need >= bytes.size()) return 0;
    for (std::size_t k = 1; k <= need; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if (!IsContinuation(next)) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are refused. Example: E0 80 80 decodes
    // to 0, below the 0x800 minimum, so length stays 0.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    length = need + 1;
    return codePoint;
}

// Matches U+FDD0 to U+FDEF and every code point ending in FFFE or FFFF, in any plane.
bool IsNonCharacter(std::uint32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

void AppendReadable(std::string& out, std::uint32_t c) {
    if (c >= 0x80 && c < 0xA0) {
        c = Cp1252CodePoint(static_cast<unsigned char>(c));
        if (c < 0xA0) return;  // one of the five bytes cp1252 leaves unassigned
    }
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return;
    if (IsNonCharacter(c) || c == 0xFEFF) return;
    AppendUtf8(out, c);
}

bool IsBlank(std::string_view text, std::size_t at, std::size_t& length) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        length = 1;
        return true;
    }
    // The no-break space U+00A0 also counts as a blank, as its two UTF-8 bytes.
    if (c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0') {
        length = 2;
        return true;
    }
    return false;
}

}  // namespace

std::string ReadableUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = 0;
        const std::uint32_t c = SoundSequence(bytes, at, length);
        if (length == 0) {
            // Example: "caf\xE9" at the end of its input has no room for the two continuation
            // bytes E9 needs, so E9 alone is read as cp1252.
            AppendReadable(out, Cp1252CodePoint(static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        // Printable ASCII is copied directly, while controls still go through AppendReadable's
        // filter.
        if (length == 1 && c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
        } else {
            AppendReadable(out, c);
        }
        at += length;
    }
    return out;
}

std::string ReadableUtf8FromCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) AppendReadable(out, Cp1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string CollapseWhitespace(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool pendingBlank = false;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 0;
        if (IsBlank(utf8, at, length)) {
            // Blanks before the first character set nothing, and a trailing run is never written.
            // Example: "  a \xC2\xA0 b " becomes "a b".
            pendingBlank = !out.empty();
            at += length;
            continue;
        }
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        out += utf8[at++];
    }
    return out;
}

std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

std::string CutAtWord(std::string_view utf8, std::size_t limit) {
    if (CharacterCount(utf8) <= limit) return std::string(utf8);
    std::size_t end = 0;
    for (std::size_t characters = 0; end < utf8.size(); ++end) {
        if (IsContinuation(static_cast<unsigned char>(utf8[end]))) continue;
        // Stops on the first byte of character number `limit`, so end is the byte length of the
        // first `limit` characters.
        if (characters++ == limit) break;
    }
    const std::size_t blank = utf8.rfind(' ', end);
    // Example: "one two three" with limit 9 cuts at byte 9 and finds the blank at 7, which lies
    // past half, so the result is "one two...".
    if (blank != std::string_view::npos && blank > end / 2) end = blank;
    std::string cut(utf8.substr(0, end));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + "...";
}

}  // namespace qen::gateway::articles
