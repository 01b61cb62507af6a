/*
 * Generates the simulated video service's Atom feeds as strings: a keyword search feed and a
 * related-videos feed. Each entry's title pattern, timestamp, view bonus, duration, etag and
 * channel number are derived from the hash of its video id. A search term may end in "-N" to set
 * the catalogue size that the feed reports and pages through, and CatalogueSize exposes that
 * number.
 */
#include "feedsim/VideoFeeds.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "feedsim/Generated.h"

namespace qen::feedsim {

namespace {

// This is the catalogue size used when the term has no numeric "-N" suffix; kLargestCatalogue caps
// a requested size.
constexpr int kDefaultCatalogue = 1000;
constexpr int kLargestCatalogue = 100'000;
constexpr int kRelatedCount = 25;

// Titles in the feed's own form: references stay as they are, letters outside ASCII come
// as UTF-8. Some carry the words a niche typically excludes.
constexpr std::string_view kTitlePatterns[] = {
    "{T} Basics &amp; Beyond, Part {N}",
    "Top {N} {T} Mistakes (and How to Fix Them)",
    "Caf\xC3\xA9 Chat: {T} Q&amp;A #{N}",
    "{T} \xE2\x80\x94 Lesson {N}",
    "{T} in 5 Minutes \xF0\x9F\x90\xBE #{N}",
    "\xC3\x9C" "ber {T}: Tipps &amp; Tricks {N}",
    "&quot;{T}&quot; Explained, Episode {N}",
    "{T} Fails Compilation {N}",
    "Funny {T} Prank #{N}",
    "{T} Meme Review {N}",
};

constexpr std::string_view kFeedNamespaces =
    " xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/'"
    " xmlns:gd='http://schemas.google.com/g/2005' xmlns:yt='http://gdata.youtube.com/schemas/2007'";

// Accepts only 1 to 9 ASCII digits, so the largest value, 999,999,999, still fits an int. Signs,
// blanks and empty text give nullopt, and zero is accepted.
std::optional<int> ParseCount(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string VideoTitle(std::string_view topic, std::uint64_t seed, int number) {
    // The seed picks one of the ten patterns by remainder, so equal seeds always give the same
    // title.
    const auto& pattern = kTitlePatterns[seed % std::size(kTitlePatterns)];
    return FillPattern(pattern, topic, number);
}

std::string Timestamp(std::uint64_t seed) {
    // Each field takes a different bit range of the seed. The day stops at 28 so that every month
    // gives a real date, and the year falls within a six-year span.
    const int day = static_cast<int>(seed % 28) + 1;
    const int month = static_cast<int>((seed >> 8) % 12) + 1;
    const int year = 2008 + static_cast<int>((seed >> 16) % 6);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00.000Z", year, month, day,
                  static_cast<int>((seed >> 24) % 24), static_cast<int>((seed >> 32) % 60));
    return text;
}

// Opens the feed element with its namespaces and writes the header fields; total, start and
// perPage become the paging counts that a client reads. The caller appends the entries and the
// closing tag.
std::string FeedHead(std::string_view id, std::string_view title, int total, int start, int perPage) {
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed";
    head += kFeedNamespaces;
    head += "><id>";
    head += id;
    head += "</id><updated>2013-05-01T12:00:00.000Z</updated><title type='text'>";
    head += title;
    head += "</title><author><name>YouTube</name><uri>http://www.youtube.com/</uri></author>"
            "<generator version='2.1' uri='http://gdata.youtube.com'>YouTube data API</generator>";
    head += "<yt:totalResults>" + std::to_string(total) + "</yt:totalResults>";
    head += "<yt:startIndex>" + std::to_string(start) + "</yt:startIndex>";
    head += "<yt:itemsPerPage>" + std::to_string(perPage) + "</yt:itemsPerPage>\n";
    return head;
}

}  // namespace

namespace {

struct TermParts {
    std::string_view words;
    int size;
};

// Splits at the last dash only when a count follows it. "dogs-500" gives the words "dogs" and 500,
// and "dogs-200000" is capped at 100,000. "dog-training" and "dogs-" keep the whole term with the
// default size of 1000.
TermParts SplitTerm(std::string_view term) {
    const std::size_t dash = term.rfind('-');
    if (dash != std::string_view::npos) {
        if (std::optional<int> count = ParseCount(std::string(term.substr(dash + 1))))
            return {term.substr(0, dash), std::min(*count, kLargestCatalogue)};
    }
    return {term, kDefaultCatalogue};
}

}  // namespace

int CatalogueSize(std::string_view term) { return SplitTerm(term).size; }

std::string KeywordFeed(const KeywordQuery& query, std::string_view host) {
    const auto [words, total] = SplitTerm(query.term);
    // The topic comes from the words without the count, while video ids below are drawn from the
    // whole term, count included.
    const std::string topic = EscapeXml(TopicOf(words));

    std::string feed = FeedHead("tag:youtube.com,2008:videos",
                                "YouTube Videos matching query: " + EscapeXml(query.term), total,
                                query.startIndex, query.maxResults);
    // Positions run from startIndex to the end of the page, clipped at the catalogue size. Start
    // 991 with 50 results in a catalogue of 1000 gives positions 991 to 1000. A start past the
    // total gives no entries, but the header still reports the total.
    const int last = std::min(total, query.startIndex + query.maxResults - 1);
    for (int position = query.startIndex; position <= last; ++position) {
        // Newest first when sorted by date; by views (and otherwise) in catalogue order.
        const int index = query.order == feeds::Order::Published ? total + 1 - position : position;
        const std::string id = VideoId(query.term, index);
        const std::uint64_t seed = Hash(id);
        const std::string title = VideoTitle(topic, seed, index);
        // The base falls with the index, 5,000,000 at index 1 and 5,000 at index 1000, and the
        // seed adds up to 999 on top.
        const long views = 5'000'000L / index + static_cast<long>(seed % 1000);
        feed += "<entry gd:etag='W/&quot;" + std::to_string(seed % 100000) + "&quot;'>";
        feed += "<id>tag:youtube.com,2008:video:" + id + "</id>";
        feed += "<published>" + Timestamp(seed) + "</published>";
        feed += "<title>" + title + "</title>";
        feed += "<content type='application/x-shockwave-flash' src='http://" + std::string(host) + "/v/" + id +
                "?version=3&amp;f=videos'/>";
        feed += "<link rel='alternate' type='text/html' href='http://" + std::string(host) + "/watch?v=" + id +
                "&amp;feature=youtube_gdata'/>";
        feed += "<author><name>channel" + std::to_string(seed % 97) + "</name></author>";
        feed += "<media:group><media:title type='plain'>" + title + "</media:title><yt:duration seconds='" +
                std::to_string(30 + seed % 900) + "'/><yt:videoid>" + id + "</yt:videoid></media:group>";
        feed += "<yt:statistics favoriteCount='0' viewCount='" + std::to_string(views) + "'/></entry>\n";
    }
    feed += "</feed>\n";
    return feed;
}

std::string RelatedFeed(std::string_view videoId, std::string_view host) {
    const std::string site = "http://" + std::string(host);
    // A video id starting with "none-" gets a feed with no entries and zero counts; any other id
    // gets 25 entries.
    const int count = videoId.starts_with("none-") ? 0 : kRelatedCount;
    std::string feed = FeedHead(site + feeds::RelatedVideosPath(videoId),
                                "Videos related to '" + std::string(videoId) + "'", count, 1, count);
    for (int k = 0; k < count; ++k) {
        // The video itself is among its related videos, as the service tends to answer.
        const std::string id = k == 3 ? std::string(videoId) : VideoId("related:" + std::string(videoId), k);
        const std::uint64_t seed = Hash(id);
        // Titles use a fixed topic and number the slots from 1.
        const std::string title = VideoTitle("Similar Clip", seed, k + 1);
        feed += "<entry><id>" + feeds::VideoEntryId(site, id) + "</id>";
        feed += "<published>" + Timestamp(seed) + "</published>";
        feed += "<title type='text'>" + title + "</title>";
        feed += "<content type='text'>A video related to " + std::string(videoId) + ".</content>";
        feed += "<link rel='alternate' type='text/html' href='http://" + std::string(host) + "/watch?v=" + id + "'/>";
        feed += "<media:group><media:title type='plain'>" + title + "</media:title><yt:videoid>" + id +
                "</yt:videoid></media:group></entry>\n";
    }
    feed += "</feed>\n";
    return feed;
}

}  // namespace qen::feedsim
