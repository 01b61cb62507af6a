/*
 * Tests the feed helpers of qen::feeds. It covers building keyword and related-video paths and
 * parsing keyword query parameters back into a KeywordQuery or a problem text. It also covers
 * taking a video id out of a related path, writing and reading a video feed document, cleaning
 * element text, and recognising feed documents and the call-quota answer. Each table test runs
 * every row and names the row on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feeds/VideoFeedForms.h"

namespace qen::feeds {
namespace {

TEST(VideoFeedRequests, PathsAreTheFormsTheRuntimeAsks) {
    // The start index goes into the path as given, max-results is always 50, and orderby follows
    // for viewCount and published.
    EXPECT_EQ(KeywordQueryPath("dog-training", 51, Order::ViewCount),
              "/feeds/api/videos?q=dog-training&start-index=51&max-results=50&v=2&format=5&orderby=viewCount");
    EXPECT_EQ(KeywordQueryPath("a", 1, Order::Published),
              "/feeds/api/videos?q=a&start-index=1&max-results=50&v=2&format=5&orderby=published");
    // Relevance is the order that leaves orderby out.
    EXPECT_EQ(KeywordQueryPath("a", 951, Order::Relevance),
              "/feeds/api/videos?q=a&start-index=951&max-results=50&v=2&format=5");
    EXPECT_EQ(RelatedVideosPath("dQw4w9WgXcQ"), "/feeds/api/videos/dQw4w9WgXcQ/related");
}

TEST(VideoFeedRequests, AKeywordQueryReadsBackAsItWasAsked) {
    const QueryParams asked = {{"q", "koi-ponds"}, {"start-index", "101"}, {"max-results", "50"},
                               {"v", "2"},         {"format", "5"},        {"orderby", "published"}};
    // The result is a variant: a KeywordQuery on success, otherwise a string saying what is wrong.
    const auto parsed = ParseKeywordQuery(asked);
    ASSERT_TRUE(std::holds_alternative<KeywordQuery>(parsed));
    const auto& query = std::get<KeywordQuery>(parsed);
    EXPECT_EQ(query.term, "koi-ponds");
    EXPECT_EQ(query.startIndex, 101);
    EXPECT_EQ(query.order, Order::Published);

    QueryParams relevance = asked;
    // A query without orderby reads back as Relevance, matching how KeywordQueryPath writes it.
    relevance.erase("orderby");
    EXPECT_EQ(std::get<KeywordQuery>(ParseKeywordQuery(relevance)).order, Order::Relevance);
}

TEST(VideoFeedRequests, AMalformedKeywordQuerySaysWhatIsWrong) {
    // A complete valid query. Each row erases one parameter and puts back its own value unless
    // that value is null, so exactly one parameter is wrong per row.
    const QueryParams good = {{"q", "a"}, {"start-index", "1"}, {"max-results", "50"}, {"v", "2"}, {"format", "5"}};
    const struct {
        const char* name;
        const char* parameter;
        const char* value;  // nullptr: left out
        const char* problem;
    } cases[] = {
        {"no term", "q", nullptr, "the query has no term (q)"},
        {"empty term", "q", "", "the query has no term (q)"},
        {"start 0", "start-index", "0", "start-index must be a number from 1"},
        {"start not a number", "start-index", "1e3", "start-index must be a number from 1"},
        {"start too long", "start-index", "1234567890", "start-index must be a number from 1"},
        {"51 results", "max-results", "51", "max-results must be a number from 1 to 50"},
        {"version 1", "v", "1", "keyword queries ask for v=2"},
        {"no format", "format", nullptr, "keyword queries ask for format=5"},
        {"unknown order", "orderby", "rating", "orderby must be viewCount, published or relevance"},
    };
    for (const auto& c : cases) {
        QueryParams params = good;
        params.erase(c.parameter);
        if (c.value) params.emplace(c.parameter, c.value);
        const auto parsed = ParseKeywordQuery(params);
        // ASSERT stops at the first row that parses, since std::get on the string would otherwise
        // throw.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.name;
        EXPECT_EQ(std::get<std::string>(parsed), c.problem) << c.name;
    }
}

TEST(VideoFeedRequests, OnlyARelatedPathWithASoundIdNamesAVideo) {
    EXPECT_EQ(RelatedVideoIdOf("/feeds/api/videos/dQw4w9WgXcQ/related"), "dQw4w9WgXcQ");
    // Accepted only when exactly one non-empty segment without a quote lies between
    // "/feeds/api/videos/" and "/related", with nothing after it.
    for (const char* path :
         {"/feeds/api/videos//related", "/feeds/api/videos/a\"b/related", "/feeds/api/videos/a/b/related",
          "/feeds/api/videos/abc/related/more", "/feeds/api/videosabc/related", "/feeds/api/videos", "/related"})
        EXPECT_FALSE(RelatedVideoIdOf(path)) << path;
    // An id of 65 characters is refused for its length alone.
    EXPECT_FALSE(RelatedVideoIdOf("/feeds/api/videos/" + std::string(65, 'a') + "/related"));
}

TEST(VideoFeedDocument, EntriesCarryWhatTheRuntimeReadsAndReadBack) {
    // The first title holds markup characters, an entity and quotes, to show how text is escaped.
    const std::vector<FeedVideo> videos = {{"-D0qKh3xwzU", "Caf\xC3\xA9 <b>&amp; \"q\""}, {"3fumBcKC6RE", "Two"}};
    const std::string feed = VideoFeedDocument(videos, "http://videos.example.com");
    EXPECT_TRUE(HoldsFeedDocument(feed));
    // '<' and '>' are escaped, and '&' is escaped again, so "&amp;" becomes "&amp;amp;". Double
    // quotes stay as they are. The id element is the base address, then "/feeds/api/videos/", then
    // the id.
    EXPECT_NE(
        feed.find("<entry><id>http://videos.example.com/feeds/api/videos/-D0qKh3xwzU</id>"
                  "<title>Caf\xC3\xA9 &lt;b&gt;&amp;amp; \"q\"</title><yt:videoid>-D0qKh3xwzU</yt:videoid></entry>"),
        std::string::npos)
        << feed;
    // Reading undoes the escaping, so the title compares equal to the one written.
    const std::vector<FeedVideo> read = ReadVideoFeedDocument(feed);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].id, "-D0qKh3xwzU");
    EXPECT_EQ(read[0].title, videos[0].title);
    EXPECT_EQ(read[1].title, "Two");
}

// FeedElementText drops non-characters, C0 and C1 controls and malformed UTF-8: lone, cut,
// overlong, surrogate and out-of-range sequences. CR, LF and tab each become one blank, so three
// of them give three blanks. Valid two-, three- and four-byte letters stay.
TEST(VideoFeedDocument, TextThatCouldBreakTheDocumentIsDropped) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"U+FFFE",
         "a\xEF\xBF\xBE"
         "b",
         "ab"},
        {"U+FFFF",
         "a\xEF\xBF\xBF"
         "b",
         "ab"},
        {"a non-character of another plane",
         "a\xF0\x9F\xBF\xBE"
         "b",
         "ab"},
        {"U+FDD0",
         "a\xEF\xB7\x90"
         "b",
         "ab"},
        {"C0 controls", std::string("a\x01\x1B\0b", 5), "ab"},
        {"C1 controls",
         "a\xC2\x85\xC2\x9F"
         "b",
         "ab"},
        {"line breaks and tabs become blanks", "a\r\n\tb", "a   b"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "ab"},
        {"a cut sequence", "a\xE2\x82", "a"},
        {"an overlong slash",
         "a\xC0\xAF"
         "b",
         "ab"},
        {"a surrogate",
         "a\xED\xA0\x80"
         "b",
         "ab"},
        {"past U+10FFFF",
         "a\xF4\x90\x80\x80"
         "b",
         "ab"},
        {"letters of every length stay", "\xC5\xBC \xE2\x80\x94 \xF0\x9F\x90\xBE",
         "\xC5\xBC \xE2\x80\x94 \xF0\x9F\x90\xBE"},
    };
    for (const auto& c : cases) EXPECT_EQ(FeedElementText(c.in), c.out) << c.name;
}

TEST(VideoFeedAnswers, DocumentAndCallQuotaMarkers) {
    struct Case {
        const char* name;
        std::string text;
        bool document;
        bool quota;
    };
    // By these rows, a document is recognised by a lowercase "<?xml". A quota answer needs both
    // the yt:quota domain and the too_many_recent_calls code, in any order and case-sensitively.
    // The yt:service error has the code but not the domain, so it is not the quota.
    const Case cases[] = {
        {"feed", "<?xml version='1.0'?><feed/>", true, false},
        {"not a feed", "<html>Service unavailable</html>", false, false},
        {"nothing", "", false, false},
        {"the quota answer", QuotaAnswer(), true, true},
        {"another error", "<?xml?><errors><error><domain>yt:service</domain><code>too_many_recent_calls</code>", true,
         false},
        {"markers in any order", "<code>too_many_recent_calls</code><error><domain>yt:quota</domain>", false, true},
        {"upper case is not a marker", "<?XML?><ERROR><domain>yt:quota</domain><code>too_many_recent_calls</code>",
         false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoldsFeedDocument(c.text), c.document) << c.name;
        EXPECT_EQ(ReportsCallQuota(c.text), c.quota) << c.name;
    }
}

}  // namespace
}  // namespace qen::feeds
