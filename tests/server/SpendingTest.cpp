// Only the package's users spend the day's searches: the terms served, related pages made
// from the cache, a daily share for the rest, a bounded number of batches per term, and a
// second source once the first's budget is spent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunningGateway.h"
#include "feeds/VideoFeedForms.h"

namespace qen::gateway {
namespace {

using test::KeywordPath;
using test::RunningGateway;
using SpendingTest = test::GatewayTestBase;

std::vector<std::string> IdsIn(const std::string& feed) {
    std::vector<std::string> ids;
    for (const feeds::FeedVideo& video : feeds::ReadVideoFeedDocument(feed)) ids.push_back(video.id);
    return ids;
}

std::string RelatedPath(const std::string& id) { return feeds::RelatedVideosPath(id); }

// A latest-videos run of the runtime: the term's twenty batches in order, as long as each
// answer is a feed document. False when the first batch is refused.
bool LatestVideosRun(RunningGateway& gateway, const std::string& term) {
    for (int start = 1; start <= 951; start += 50) {
        const auto answer = gateway.Get(KeywordPath(term, start));
        if (!answer || !feeds::HoldsFeedDocument(answer->body) || feeds::ReportsCallQuota(answer->body))
            return start > 1;
    }
    return true;
}

TEST_F(SpendingTest, OnlyTheListedTermsAreSearchedAndOthersAreRefusedWithoutACall) {
    test::WriteFile(folder_ / "terms", "# the package's niches\nsurfing\r\n\n  pond-care \n");
    auto options = YouTube();
    options.termsFile = folder_ / "terms";
    RunningGateway gateway(options);
    EXPECT_EQ(gateway.Get(KeywordPath("surfing", 1))->status, 200);
    EXPECT_EQ(gateway.Get(KeywordPath("pond-care", 1))->status, 200);
    EXPECT_EQ(fake_.CallCount(), 2u);
    for (const char* term : {"dog-training", "Surfing", "surfing-", "pond", "%23"}) {
        const auto refused = gateway.Get(KeywordPath(term, 1));
        EXPECT_EQ(refused->status, 404) << term;
        EXPECT_EQ(refused->get_header_value("Cache-Control"), "no-store") << term;
        EXPECT_FALSE(feeds::HoldsFeedDocument(refused->body)) << term;
    }
    EXPECT_EQ(fake_.CallCount(), 2u);
}

TEST_F(SpendingTest, ATermsFileThatCannotBeTakenStopsTheStart) {
    auto options = YouTube();
    options.termsFile = folder_ / "missing";
    EXPECT_THROW(RunningGateway{options}, std::runtime_error);
    test::WriteFile(folder_ / "empty", "# nothing yet\n\n");
    options.termsFile = folder_ / "empty";
    EXPECT_THROW(RunningGateway{options}, std::runtime_error);
}

TEST_F(SpendingTest, ARelatedPageOfACachedVideoIsMadeFromTheCacheWithoutACall) {
    auto options = YouTube();
    options.publicUrl = "http://videos.example.com";
    RunningGateway gateway(options);
    ASSERT_EQ(gateway.Get(KeywordPath("surfing", 1))->status, 200);
    ASSERT_EQ(fake_.CallCount(), 1u);

    const auto related = gateway.Get(RelatedPath("5Vwb3kPwGn4"));  // "Biggest Surfing Wipeouts #1"
    ASSERT_EQ(related->status, 200);
    EXPECT_EQ(fake_.CallCount(), 1u);
    const std::vector<std::string> ids = IdsIn(related->body);
    ASSERT_EQ(ids.size(), 23u);        // the term's other videos
    EXPECT_EQ(ids[0], "zMClH1apa20");  // "Top 5 INSANE SURFING WIPEOUTS"
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "5Vwb3kPwGn4"), 0);
    EXPECT_NE(related->body.find("<id>http://videos.example.com/feeds/api/videos/zMClH1apa20</id>"), std::string::npos);
    EXPECT_TRUE(related->get_header_value("Cache-Control").starts_with("public, max-age="));

    // After a restart the cache still knows the term's videos.
    RunningGateway restarted(options);
    EXPECT_EQ(IdsIn(restarted.Get(RelatedPath("5Vwb3kPwGn4"))->body), ids);
    EXPECT_EQ(fake_.CallCount(), 1u);
    EXPECT_EQ(restarted.Status()["related_searches_today"], 0);
}

TEST_F(SpendingTest, AVideoTheCacheDoesNotKnowCostsOneSearchWithinTheDaysShare) {
    auto options = YouTube();
    options.relatedSearches = 2;
    RunningGateway gateway(options);
    for (const char* id : {"unknownAAAA", "unknownBBBB"}) {
        const auto answer = gateway.Get(RelatedPath(id));
        EXPECT_EQ(answer->status, 200) << id;
        EXPECT_FALSE(IdsIn(answer->body).empty()) << id;
    }
    // A title (one unit) and one search each.
    EXPECT_EQ(fake_.CallCount(), 4u);
    const auto status = gateway.Status();
    EXPECT_EQ(status["youtube_searches_today"], 2);
    EXPECT_EQ(status["related_searches_left"], 0);

    // Past the share: an empty related feed, kept by no cache, and no call.
    const auto past = gateway.Get(RelatedPath("unknownCCCC"));
    EXPECT_EQ(past->status, 200);
    EXPECT_TRUE(feeds::HoldsFeedDocument(past->body));
    EXPECT_TRUE(IdsIn(past->body).empty());
    EXPECT_EQ(past->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(fake_.CallCount(), 4u);
    // The related videos of a video asked before stay in the cache, and so do theirs.
    EXPECT_FALSE(IdsIn(gateway.Get(RelatedPath("unknownAAAA"))->body).empty());
    const std::string relatedOfRelated = IdsIn(gateway.Get(RelatedPath("unknownAAAA"))->body).front();
    EXPECT_FALSE(IdsIn(gateway.Get(RelatedPath(relatedOfRelated))->body).empty());
    EXPECT_EQ(fake_.CallCount(), 4u);
}

TEST_F(SpendingTest, TheFallbackAnswersOnceTheFirstSourcesSearchesAreSpent) {
    auto options = YouTube();
    options.budgets["--daily-searches"] = 1;
    options.fallback = "invidious";
    options.sourceOptions["--instance"] = fake_.InvidiousInstance();
    RunningGateway gateway(options);
    ASSERT_EQ(gateway.Get(KeywordPath("first", 1))->status, 200);
    EXPECT_NE(fake_.Calls().back().find("/youtube/v3/search"), std::string::npos);
    const auto second = gateway.Get(KeywordPath("second", 1));
    ASSERT_EQ(second->status, 200);
    EXPECT_NE(fake_.Calls().back().find("/invidious/api/v1/search"), std::string::npos);
    EXPECT_FALSE(IdsIn(second->body).empty());
    // The second batch of the first term: YouTube has no searches left.
    EXPECT_EQ(gateway.Get(KeywordPath("first", 51))->status, 200);
    EXPECT_NE(fake_.Calls().back().find("/invidious/"), std::string::npos);
    const auto status = gateway.Status();
    EXPECT_EQ(status["youtube_calls_today"], 1);
    EXPECT_GE(status["invidious_calls_today"], 2);
}

TEST_F(SpendingTest, TheHostARequestNamesMakesNoNewCacheEntry) {
    auto options = YouTube();
    options.publicUrl = "http://videos.example.com";
    RunningGateway gateway(options);
    std::string first;
    for (int i = 0; i < 20; ++i) {
        const auto answer =
            gateway.Get(KeywordPath("surfing", 1), {{"Host", "attacker" + std::to_string(i) + ".example:80"}});
        ASSERT_EQ(answer->status, 200);
        if (i == 0) first = answer->body;
        EXPECT_EQ(answer->body, first);
    }
    EXPECT_EQ(first.find("attacker"), std::string::npos);
    EXPECT_EQ(fake_.CallCount(), 1u);
    std::size_t entries = 0;
    for (const auto& item : std::filesystem::directory_iterator((folder_ / "cache").Bytes()))
        entries += item.path().extension() == ".entry";
    EXPECT_EQ(entries, 2u);  // the search page and its feed
}

// What the README says one key serves: each niche's daily run costs --pages-per-term
// searches (4), so the 100 searches of a day serve 25 niches; with the related share (20)
// spent on videos the cache does not know, 20.
TEST_F(SpendingTest, OneKeyServesTwentyFiveNichesADayWithTheDefaults) {
    for (const int unknownRelated : {0, 20}) {
        auto options = YouTube();
        options.cacheDir = folder_ / ("cache-" + std::to_string(unknownRelated));
        RunningGateway gateway(options);
        for (int i = 0; i < unknownRelated; ++i) gateway.Get(RelatedPath("notCached" + std::to_string(i)));
        int niches = 0;
        while (niches < 100 && LatestVideosRun(gateway, "niche-" + std::to_string(niches))) ++niches;
        EXPECT_EQ(niches, unknownRelated == 0 ? 25 : 20);
        EXPECT_EQ(gateway.Status()["youtube_searches_left"], 0);
        // Every user of a niche already served costs nothing more.
        const std::size_t calls = fake_.CallCount();
        EXPECT_TRUE(LatestVideosRun(gateway, "niche-0"));
        EXPECT_EQ(fake_.CallCount(), calls);
    }
}

}  // namespace
}  // namespace qen::gateway
