/*
 * Cleans titles from service answers and collects videos. DecodeServiceTitle turns the named and
 * numeric references into characters, and turns controls and references to characters a feed may
 * not carry into blanks. AddVideo checks the id, skips duplicates and caps the list for one
 * answer.
 */
#include "server/videos/ServiceTitles.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "text/TextEncoding.h"

namespace qen::gateway {

namespace {

// More than any service page holds; keeps a hostile answer's work bounded.
constexpr std::size_t kMostVideosPerAnswer = 200;

// A character a feed document may carry.
bool IsXmlCharacter(std::uint32_t c) {
    if (c == '\t' || c == '\n' || c == '\r') return true;
    if (c < 0x20) return false;
    // Surrogates, the non-characters U+FFFE and U+FFFF, and values above U+10FFFF are refused.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c <= 0x10FFFF && c != 0xFFFE && c != 0xFFFF;
}

// The reference at the start of `text` ("&amp;", "&#39;", "&#x27;") and its length.
std::optional<std::pair<std::uint32_t, std::size_t>> Reference(std::string_view text) {
    static constexpr std::pair<std::string_view, std::uint32_t> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", 0xA0},
    };
    for (const auto& [name, character] : kNamed)
        if (text.starts_with(name)) return std::pair{character, name.size()};
    if (!text.starts_with("&#")) return std::nullopt;
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    std::size_t i = hex ? 3 : 2;
    std::uint32_t value = 0;
    const std::size_t first = i;
    // At most eight digits are read, so the value stays within 32 bits: eight hex digits reach at
    // most 0xFFFFFFFF, and eight decimal digits at most 99999999.
    for (; i < text.size() && i - first < 8; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    // Needs at least one digit with ';' right after the digits. "&#;", "&#x;" and "&#12" without
    // ';' are not references, so the '&' stays as text. A ninth digit fails too, because it is not
    // ';'.
    if (i == first || i >= text.size() || text[i] != ';') return std::nullopt;
    return std::pair{value, i + 1};
}

}  // namespace

std::string DecodeServiceTitle(std::string_view title) {
    std::string out;
    out.reserve(title.size());
    for (std::size_t i = 0; i < title.size();) {
        const auto byte = static_cast<unsigned char>(title[i]);
        if (byte == '&') {
            if (auto reference = Reference(title.substr(i))) {
                const std::uint32_t c = reference->first;
                // Example: "&#39;" appends an apostrophe, while "&#1;" and "&#xD800;" become a
                // blank. Tab, line feed and carriage return pass IsXmlCharacter but are below
                // 0x20, so they become a blank as well.
                if (IsXmlCharacter(c) && c >= 0x20)
                    AppendUtf8(out, c);
                else
                    out += ' ';
                i += reference->second;
                continue;
            }
        }
        // Every other byte, including the bytes of multi-byte UTF-8 characters, is copied; only
        // ASCII controls and DEL become blanks.
        out += byte < 0x20 || byte == 0x7F ? ' ' : title[i];
        ++i;
    }
    return out;
}

void AddVideo(std::vector<Video>& videos, std::string_view id, std::string_view serviceTitle) {
    // Once kMostVideosPerAnswer videos are held, every further call is ignored.
    if (videos.size() >= kMostVideosPerAnswer || !feeds::IsVideoId(id)) return;
    // A linear search, bounded by the cap of videos per answer.
    if (std::any_of(videos.begin(), videos.end(), [&](const Video& v) { return v.id == id; })) return;
    videos.push_back({std::string(id), DecodeServiceTitle(serviceTitle)});
}

}  // namespace qen::gateway
