/*
 * Builds and checks the video feed's request paths, writes a minimal Atom feed for a list of
 * videos, reads such a feed back, and recognises the service's quota refusal. On the way out,
 * titles pass through FeedElementText, which drops malformed UTF-8, control characters and
 * non-characters and escapes three characters. On the way back, UnescapeElementText undoes just
 * those escapes, so a title read back is its cleaned form. ParseKeywordQuery validates parameters
 * in a fixed order and returns the first complaint as text.
 */
#include "feeds/VideoFeedForms.h"

#include <algorithm>
#include <cstdint>

#include "text/TagScanners.h"
#include "text/TextEncoding.h"
#include "text/TextOps.h"

namespace qen::feeds {

namespace {

constexpr std::string_view kDocumentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:yt='http://gdata.youtube.com/schemas/2007'>"
    "<title>Videos</title>\n";

// Only 1 to 9 plain decimal digits pass; nine digits reach at most 999999999, below the int limit,
// so the sum cannot overflow. A sign, a blank or empty text gives nothing.
std::optional<int> Count(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// In a multimap, a name given more than once has several values, and only the one find returns is
// looked at.
const std::string* Param(const QueryParams& params, const std::string& name) {
    const auto found = params.find(name);
    return found == params.end() ? nullptr : &found->second;
}

// The code point of the well-formed UTF-8 sequence at `at` and its length; a length of 0
// for a byte that starts none (overlong forms, surrogates and values past U+10FFFF included).
std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at) {
    // The bytes are read as unsigned so that comparisons such as >= 0xC0 hold whatever the sign of
    // char.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    // Leads 0x80 to 0xBF are continuation bytes and get length 0, and 0xF5 and above are rejected.
    // The length is checked against the text before any continuation byte is read.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return {0, 0};
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For "é" (C3 A9), 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, so the overlong form is refused.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
    return {code, length};
}

// Covers U+FDD0 to U+FDEF and the last two code points of every plane, such as U+FFFE and U+1FFFF.
bool IsNonCharacter(std::uint32_t code) { return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE; }

bool IsControl(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// "&amp;", "&lt;" and "&gt;" back to their characters: the only references FeedElementText writes.
std::string UnescapeElementText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The scan is byte by byte and output is never rescanned: "&quot;" stays literal, and
    // "&amp;lt;" becomes "&lt;", not "<".
    for (std::size_t i = 0; i < text.size();) {
        static constexpr std::pair<std::string_view, char> kReferences[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
        bool replaced = false;
        for (const auto& [reference, character] : kReferences) {
            if (text.substr(i).starts_with(reference)) {
                out += character;
                i += reference.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace

std::string_view OrderName(Order order) {
    switch (order) {
        case Order::ViewCount: return "viewCount";
        case Order::Published: return "published";
        case Order::Relevance: break;
    }
    return "relevance";
}

std::string KeywordQueryPath(std::string_view term, int startIndex, Order order) {
    // A term "cats" at 51 ordered by Published gives
    // "/feeds/api/videos?q=cats&start-index=51&max-results=50&v=2&format=5&orderby=published".
    std::string path = std::string(kVideosPath) + "?q=" + std::string(term) +
                       "&start-index=" + std::to_string(startIndex) + "&max-results=" + std::to_string(kBatchSize) +
                       "&v=2&format=5";
    if (order != Order::Relevance) path += "&orderby=" + std::string(OrderName(order));
    return path;
}

std::string RelatedVideosPath(std::string_view videoId) {
    return std::string(kVideosPath) + "/" + std::string(videoId) + std::string(kRelatedSuffix);
}

// The checks run as q, start-index, max-results, v, format and then orderby, and the first
// failure's message is returned. A missing orderby, or "relevance", leaves Order::Relevance.
std::variant<KeywordQuery, std::string> ParseKeywordQuery(const QueryParams& params) {
    KeywordQuery query;
    const std::string* term = Param(params, "q");
    if (!term || term->empty()) return std::string("the query has no term (q)");
    query.term = *term;

    const std::string* start = Param(params, "start-index");
    const std::optional<int> startIndex = start ? Count(*start) : std::nullopt;
    // Both "0" and "-1" fail: Count refuses the sign, and the test refuses zero.
    if (!startIndex || *startIndex < 1) return std::string("start-index must be a number from 1");
    query.startIndex = *startIndex;

    const std::string* most = Param(params, "max-results");
    const std::optional<int> maxResults = most ? Count(*most) : std::nullopt;
    if (!maxResults || *maxResults < 1 || *maxResults > kBatchSize)
        return std::string("max-results must be a number from 1 to 50");
    query.maxResults = *maxResults;

    const std::string* version = Param(params, "v");
    if (!version || *version != "2") return std::string("keyword queries ask for v=2");
    const std::string* format = Param(params, "format");
    if (!format || *format != "5") return std::string("keyword queries ask for format=5");

    if (const std::string* order = Param(params, "orderby")) {
        if (*order == "viewCount")
            query.order = Order::ViewCount;
        else if (*order == "published")
            query.order = Order::Published;
        else if (*order != "relevance")
            return std::string("orderby must be viewCount, published or relevance");
    }
    return query;
}

bool IsVideoId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), IsIdCharacter);
}

// "/feeds/api/videos/abc_1/related" gives "abc_1". "/feeds/api/videos/related" leaves an empty
// rest with no slash, and "/feeds/api/videosX/a/related" leaves "X/a"; both give nothing.
std::optional<std::string> RelatedVideoIdOf(std::string_view path) {
    if (!path.starts_with(kVideosPath) || !path.ends_with(kRelatedSuffix)) return std::nullopt;
    path.remove_prefix(kVideosPath.size());
    path.remove_suffix(kRelatedSuffix.size());
    if (!path.starts_with('/')) return std::nullopt;
    path.remove_prefix(1);
    if (!IsVideoId(path)) return std::nullopt;
    return std::string(path);
}

std::string VideoEntryId(std::string_view siteAddress, std::string_view videoId) {
    return std::string(siteAddress) + std::string(kVideosPath) + "/" + std::string(videoId);
}

std::string FeedElementText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 16);
    // A decoded character's full length is skipped before it is filtered, so dropped characters
    // still advance the scan. For example, "a\tb<c" becomes "a b&lt;c".
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [code, length] = DecodeUtf8(utf8, at);
        if (length == 0) {
            ++at;  // not UTF-8: the byte is dropped
            continue;
        }
        at += length;
        if (code == '\t' || code == '\n' || code == '\r')
            out += ' ';
        else if (code == '&')
            out += "&amp;";
        else if (code == '<')
            out += "&lt;";
        else if (code == '>')
            out += "&gt;";
        else if (!IsControl(code) && !IsNonCharacter(code))
            AppendUtf8(out, code);
    }
    return out;
}

std::string VideoFeedDocument(const std::vector<FeedVideo>& videos, std::string_view siteAddress) {
    std::string feed(kDocumentHead);
    feed.reserve(feed.size() + videos.size() * 200);
    for (const FeedVideo& video : videos) {
        // Only the title is escaped; the id and site address go in as given.
        feed += "<entry><id>" + VideoEntryId(siteAddress, video.id) + "</id><title>" + FeedElementText(video.title) +
                "</title><yt:videoid>" + video.id + "</yt:videoid></entry>\n";
    }
    feed += "</feed>\n";
    return feed;
}

std::vector<FeedVideo> ReadVideoFeedDocument(std::string_view document) {
    std::vector<FeedVideo> videos;
    std::size_t position = 0;
    for (;;) {
        // Each call moves position past the entry it returned, and the loop stops once the
        // extraction returns empty.
        const std::string_view entry = ExtractTagContent(document, kEntryElement, position);
        if (entry.empty()) return videos;
        std::size_t at = 0;
        // Title and id are each searched from the entry's start, so their order inside it does not
        // matter. An entry whose id fails IsVideoId is skipped without ending the read.
        const std::string_view title = ExtractTagContent(entry, kTitleElement, at);
        at = 0;
        const std::string_view id = ExtractTagContent(entry, kVideoIdElement, at);
        if (IsVideoId(id)) videos.push_back({std::string(id), UnescapeElementText(title)});
    }
}

std::string QuotaAnswer() {
    // This is sent with kQuotaStatus and holds all three markers that ReportsCallQuota looks for.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><errors xmlns=\"http://schemas.google.com/g/2005\">"
           "<error><domain>yt:quota</domain><code>too_many_recent_calls</code></error></errors>\n";
}

// "<?xml" may appear anywhere in the text, not only at its start.
bool HoldsFeedDocument(std::string_view text) { return text.find("<?xml") != std::string_view::npos; }

bool ReportsCallQuota(std::string_view text) {
    // The three markers may appear in any order, but a text missing any one of them is not a quota
    // refusal.
    for (std::string_view marker : {"<code>too_many_recent_calls</code>", "<domain>yt:quota</domain>", "<error>"})
        if (text.find(marker) == std::string_view::npos) return false;
    return true;
}

}  // namespace qen::feeds
