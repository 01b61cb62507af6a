#pragma once
// The video feed forms as the runtime asks and reads them: the request paths and their
// parameters, the feed document, and the service's call-quota answer. The runtime's feed
// client, the loopback simulator and the gateway all take them from here, so that each form
// is spelled once.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qen::feeds {

// --- Requests ------------------------------------------------------------------------------

inline constexpr std::string_view kVideosPath = "/feeds/api/videos";
inline constexpr std::string_view kRelatedSuffix = "/related";
// Every keyword query asks for a batch of this many; a term is asked from 1, 51, ... 951.
inline constexpr int kBatchSize = 50;
inline constexpr int kLastStartIndex = 1000;

// orderby=viewCount, orderby=published, or none: the service's own order, which an explicit
// orderby=relevance names too.
enum class Order { ViewCount, Published, Relevance };
std::string_view OrderName(Order order);  // "viewCount", "published", "relevance"

// kVideosPath + "?q=" + term + "&start-index=" + S + "&max-results=50&v=2&format=5", then
// "&orderby=" for the first two orders. The term goes in as the runtime makes it.
std::string KeywordQueryPath(std::string_view term, int startIndex, Order order);
// kVideosPath + "/" + id + kRelatedSuffix.
std::string RelatedVideosPath(std::string_view videoId);

using QueryParams = std::multimap<std::string, std::string>;

struct KeywordQuery {
    std::string term;
    int startIndex = 1;
    int maxResults = kBatchSize;
    Order order = Order::Relevance;
};

// The query its (decoded) parameters make: "q", "start-index", "max-results" (1 to 50),
// "v=2", "format=5" and an optional "orderby"; or what is wrong with it.
std::variant<KeywordQuery, std::string> ParseKeywordQuery(const QueryParams& params);

// Letters, digits, "-" and "_", 1 to 64 of them.
bool IsVideoId(std::string_view id);

// The video id of a related-videos path, or nothing when the path is no such form or the id
// breaks the id rule.
std::optional<std::string> RelatedVideoIdOf(std::string_view path);

// --- The feed document ---------------------------------------------------------------------

// The elements the runtime reads: every video is an "entry" with its "title" and its id in
// "yt:videoid"; a related feed names the video in "id" as an address whose last segment is
// the id.
inline constexpr const char* kEntryElement = "entry";
inline constexpr const char* kTitleElement = "title";
inline constexpr const char* kVideoIdElement = "yt:videoid";
inline constexpr const char* kIdElement = "id";

// The "id" of an entry: siteAddress ("http://host[:port]") + kVideosPath + "/" + id.
std::string VideoEntryId(std::string_view siteAddress, std::string_view videoId);

struct FeedVideo {
    std::string id;     // keeps IsVideoId
    std::string title;  // UTF-8
};

// A UTF-8 text as element content: malformed UTF-8, non-characters and control characters
// are dropped (a tab or line break becomes a blank), and "&", "<" and ">" are written as
// references. What comes out always reads as XML.
std::string FeedElementText(std::string_view utf8);

// A feed document (UTF-8) with one entry per video, in order, each carrying "id", "title"
// and "yt:videoid".
std::string VideoFeedDocument(const std::vector<FeedVideo>& videos, std::string_view siteAddress);

// The videos of a document VideoFeedDocument wrote, titles as they were given (cleaned).
std::vector<FeedVideo> ReadVideoFeedDocument(std::string_view document);

// --- Answers the runtime recognises --------------------------------------------------------

// The service's refusal for its call quota, with the status it comes with.
inline constexpr int kQuotaStatus = 403;
std::string QuotaAnswer();

// A feed document at all: the text holds "<?xml".
bool HoldsFeedDocument(std::string_view text);
// The quota refusal: all three of its markers are in the text.
bool ReportsCallQuota(std::string_view text);

}  // namespace qen::feeds
