/*
 * Runs the gateway end to end against FakeVideoService through the GatewayTestBase fixture. Each
 * test starts a RunningGateway with options from YouTube() or Invidious(), sends requests through
 * it, and checks the status, body and Cache-Control header of each answer. It also checks the
 * calls fake_ recorded, and in several tests the /status counters and the gateway log. Some tests
 * start a second gateway on the same options to show that the cache and the day's budgets persist
 * across a restart.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "RunningGateway.h"
#include "server/DiskCache.h"
#include "server/PacificDay.h"

namespace qen::gateway {
namespace {

using test::FakeVideoService;
using test::KeywordPath;
using test::kKey;
using test::RunningGateway;
using Mode = FakeVideoService::Mode;
using GatewayTest = test::GatewayTestBase;

// publicUrl replaces the host in the entry ids. The keyword "dog-training" reaches the service as
// "q=dog training", and a first batch sends no pageToken. The max-age of 86400 is one day.
TEST_F(GatewayTest, KeywordFormBecomesOneLiveSearchAndAFeedTheRuntimeReads) {
    GatewayOptions options = YouTube();
    options.publicUrl = "http://videos.example.com:8080";
    RunningGateway gateway(options);
    auto answer = gateway.Get(KeywordPath("dog-training", 1));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(answer->body.starts_with("<?xml"));
    EXPECT_NE(answer->body.find("<title>Minecraft Mais j'ai ajouté des armes à feu ! ( c'est ultra cheaté )</title>"),
              std::string::npos);
    EXPECT_NE(answer->body.find("<id>http://videos.example.com:8080/feeds/api/videos/-D0qKh3xwzU</id>"),
              std::string::npos);
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "public, max-age=86400");

    const auto calls = fake_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    for (const char* part : {"part=snippet", "type=video", "maxResults=50", "q=dog training", "order=viewCount",
                             "key=AIzaTestKey-0123456789"})
        EXPECT_NE(calls[0].find(part), std::string::npos) << part << " in " << calls[0];
    EXPECT_EQ(calls[0].find("pageToken"), std::string::npos);
}

// The empty orderby maps to relevance and "published" maps to date. Each case is checked against
// the newest recorded call.
TEST_F(GatewayTest, OrdersMapToTheServiceOrders) {
    RunningGateway gateway(YouTube());
    const struct {
        const char* orderby;
        const char* service;
    } cases[] = {{"viewCount", "order=viewCount"}, {"published", "order=date"}, {"", "order=relevance"}};
    for (const auto& c : cases) {
        ASSERT_EQ(gateway.Get(KeywordPath("ponds", 1, c.orderby))->status, 200);
        EXPECT_NE(fake_.Calls().back().find(c.service), std::string::npos) << c.orderby;
    }
}

// A batch starting at index s is batch (s - 1) / 50 + 1. Index 101 is batch 3 and can only follow
// the token kept from batch 2, so on a fresh term it is refused without any call.
TEST_F(GatewayTest, EachBatchCostsOneCallAndOnlyOnceTheBatchBeforeIsKept) {
    RunningGateway gateway(YouTube());
    // Asked out of order, a batch is refused: it would walk the term from its start.
    for (int start : {101, 151}) {
        auto refused = gateway.Get(KeywordPath("garden", start));
        EXPECT_EQ(refused->status, 404) << start;
        EXPECT_EQ(refused->body.find("<?xml"), std::string::npos);
    }
    EXPECT_EQ(fake_.CallCount(), 0u);

    // In order, as the runtime asks, each batch is one call that follows the token kept.
    for (int start : {1, 51, 101}) ASSERT_EQ(gateway.Get(KeywordPath("garden", start))->status, 200) << start;
    auto calls = fake_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[1].find("pageToken=CDIQAA"), std::string::npos);
    EXPECT_NE(calls[2].find("pageToken=CAoQAA"), std::string::npos);
    // Batch 4 follows a token that the fake answers with an empty list, so the call is made but
    // the feed has no entries.
    auto fourth = gateway.Get(KeywordPath("garden", 151));
    EXPECT_EQ(fake_.CallCount(), 4u);
    EXPECT_NE(fake_.Calls().back().find("pageToken=CAUQAA"), std::string::npos);
    // The results have ended: a feed without entries.
    EXPECT_TRUE(fourth->body.starts_with("<?xml"));
    EXPECT_EQ(fourth->body.find("<entry>"), std::string::npos);

    // Past --pages-per-term (4) a term's results have ended without asking; asked again,
    // a batch comes from the cache.
    for (int start : {201, 951, 1001, 101}) {
        auto answer = gateway.Get(KeywordPath("garden", start));
        EXPECT_EQ(answer->status, 200) << start;
        EXPECT_TRUE(answer->body.starts_with("<?xml")) << start;
    }
    EXPECT_EQ(fake_.CallCount(), 4u);
}

TEST_F(GatewayTest, ServiceQuotaBecomesTheQuotaAnswerThatNoCacheKeeps) {
    // Both a 403 and a 429 from the service become the gateway's own 403 quota feed. A new gateway
    // per mode keeps the first mode's answer from being served from the cache.
    for (Mode mode : {Mode::Quota, Mode::TooManyRequests}) {
        fake_.SetMode(mode);
        RunningGateway gateway(YouTube());
        auto answer = gateway.Get(KeywordPath("quota", 1));
        EXPECT_EQ(answer->status, 403);
        for (const char* marker :
             {"<?xml", "<code>too_many_recent_calls</code>", "<domain>yt:quota</domain>", "<error>"})
            EXPECT_NE(answer->body.find(marker), std::string::npos) << marker;
        EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
        EXPECT_NE(gateway.Log().find("quota"), std::string::npos);
    }
}

TEST_F(GatewayTest, FailuresBecomeAnAnswerWithoutAFeedDocument) {
    // Each mode runs against a new pair of gateways, one per backend. Each failure must give a 502
    // with no feed, be kept out of the cache, and write exactly one log line that never contains
    // kKey.
    for (Mode mode : {Mode::BadKey, Mode::ServerError, Mode::NotJson, Mode::Oversized, Mode::Slow}) {
        fake_.SetMode(mode);
        RunningGateway gateway(Invidious());
        RunningGateway youtube(YouTube());
        for (RunningGateway* g : {&gateway, &youtube}) {
            auto answer = g->Get(KeywordPath("fails", 1));
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 502) << static_cast<int>(mode);
            EXPECT_EQ(answer->body.find("<?xml"), std::string::npos);
            EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
            // One line per failure, the key never in it.
            const std::string log = g->Log();
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_EQ(log.find(kKey), std::string::npos);
            EXPECT_EQ(answer->body.find(kKey), std::string::npos);
        }
    }
}

TEST_F(GatewayTest, TheDaysSearchesAreSpentBeforeCallingAndStaySpentAcrossARestart) {
    GatewayOptions options = YouTube();
    // With a budget of two searches, the third search is refused with the quota feed before any
    // call goes out, so the fake sees only two.
    options.budgets["--daily-searches"] = 2;
    {
        RunningGateway gateway(options);
        EXPECT_EQ(gateway.Get(KeywordPath("one", 1))->status, 200);
        EXPECT_EQ(gateway.Get(KeywordPath("two", 1))->status, 200);
        auto refused = gateway.Get(KeywordPath("three", 1));
        EXPECT_EQ(refused->status, 403);
        EXPECT_NE(refused->body.find("<domain>yt:quota</domain>"), std::string::npos);
        EXPECT_EQ(fake_.CallCount(), 2u);
    }
    // The restarted gateway reports the two spent searches under today's Pacific date. It refuses
    // "four" without calling, so the count persisted. Units stay at 0 here, since no search was
    // charged as units.
    RunningGateway restarted(options);
    const auto status = nlohmann::json::parse(restarted.Get("/status")->body);
    EXPECT_EQ(status["youtube_searches_today"], 2);
    EXPECT_EQ(status["youtube_searches_left"], 0);
    EXPECT_EQ(status["youtube_units_today"], 0);
    EXPECT_EQ(status["youtube_units_left"], 10000);
    EXPECT_EQ(status["upstream_calls_today"], 2);
    EXPECT_EQ(status["budget_day"], PacificDayAt(SystemClock()()).Date());
    EXPECT_EQ(restarted.Get(KeywordPath("four", 1))->status, 403);
    EXPECT_EQ(fake_.CallCount(), 2u);
}

TEST_F(GatewayTest, AnswersSurviveARestartAndCarryTheSecondsTheyHaveLeft) {
    // The feed names the host asked, which stays the same behind a proxy.
    const httplib::Headers host = {{"Host", "videos.example.com"}};
    {
        RunningGateway gateway(YouTube());
        ASSERT_EQ(gateway.Get(KeywordPath("kept", 1), host)->status, 200);
    }
    RunningGateway restarted(YouTube());
    auto again = restarted.Get(KeywordPath("kept", 1), host);
    EXPECT_EQ(again->status, 200);
    EXPECT_NE(again->body.find("-D0qKh3xwzU"), std::string::npos);
    EXPECT_EQ(fake_.CallCount(), 1u);
    const std::string control = again->get_header_value("Cache-Control");
    ASSERT_TRUE(control.starts_with("public, max-age="));
    // substr(16) skips "public, max-age=". The bounds allow up to 400 seconds to have passed since
    // the answer was stored a day ahead.
    const long seconds = std::stol(control.substr(16));
    EXPECT_GT(seconds, 86'000);
    EXPECT_LE(seconds, 86'400);

    const auto status = nlohmann::json::parse(restarted.Get("/status")->body);
    EXPECT_EQ(status["cache_hits"], 1);
    EXPECT_EQ(status["cache_misses"], 0);
}

TEST_F(GatewayTest, StartingRemovesTheCacheFilesThatHaveExpired) {
    const Path folder = folder_ / "cache";
    test::MakeFolders(folder);
    // The first entry is written by a cache whose clock reads 1000, long before now, so it has
    // expired. The second is written with the real clock, so it has not.
    DiskCache(folder, 60, [] { return 1000; }).Store("invidious/feed/long-ago", "<old/>");
    DiskCache(folder, 3600, SystemClock()).Store("invidious/feed/recent", "<recent/>");
    auto entryFiles = [&] {
        std::size_t count = 0;
        for (const auto& item : std::filesystem::directory_iterator(folder.Bytes()))
            count += item.path().extension() == ".entry";
        return count;
    };
    ASSERT_EQ(entryFiles(), 2u);
    // Starting the gateway is enough to delete the expired .entry file; no request is made.
    RunningGateway gateway(Invidious());
    EXPECT_EQ(entryFiles(), 1u);
}

TEST_F(GatewayTest, IdenticalRequestsThatArriveTogetherMakeOneUpstreamCall) {
    // The 300 ms delay keeps the first upstream call in flight while all eight requests arrive.
    // Seven of them must join it instead of calling again.
    fake_.SetDelay(std::chrono::milliseconds(300));
    RunningGateway gateway(Invidious());
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 8; ++i)
        answers.push_back(
            std::async(std::launch::async, [&] { return gateway.Get(KeywordPath("together", 1))->body; }));
    std::vector<std::string> bodies;
    for (auto& answer : answers) bodies.push_back(answer.get());
    // Page 1 and the empty page 2 that ends the search.
    EXPECT_EQ(fake_.CallCount(), 2u);
    for (const std::string& body : bodies) EXPECT_EQ(body, bodies[0]);
    const auto status = nlohmann::json::parse(gateway.Get("/status")->body);
    EXPECT_EQ(status["cache_misses"], 1);
    EXPECT_EQ(status["cache_hits"], 7);
}

TEST_F(GatewayTest, HostileRequestsAreRefusedWithoutAskingTheService) {
    RunningGateway gateway(YouTube());
    const struct {
        std::string path;
        int status;
    } cases[] = {
        {"/feeds/api/videos?q=" + std::string(300, 'a') + "&start-index=1&max-results=50&v=2&format=5", 400},
        {"/feeds/api/videos?q=---&start-index=1&max-results=50&v=2&format=5", 400},
        {"/feeds/api/videos?start-index=1&max-results=50&v=2&format=5", 400},
        {"/feeds/api/videos?q=a&start-index=zero&max-results=50&v=2&format=5", 400},
        {"/feeds/api/videos?q=a&start-index=1&max-results=50&v=2&format=5&orderby=rating", 400},
        {"/feeds/api/videos/a%22b/related", 404},
        {"/feeds/api/videos/a%2Fb/related", 404},
        {"/feeds/api/videos//related", 404},
        {"/feeds/api/videos/abc/related/more", 404},
        {"/watch?v=abc", 404},
        {"/", 404},
    };
    for (const auto& c : cases) {
        auto answer = gateway.Get(c.path);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path;
    }
    EXPECT_EQ(fake_.CallCount(), 0u);
}

// The video's own title is looked up first, as one call to /videos. That title is then searched,
// and the video itself is dropped from the results.
TEST_F(GatewayTest, YouTubeRelatedOfAnUnknownVideoSearchesItsTitleAndLeavesTheVideoOut) {
    GatewayOptions options = YouTube();
    options.publicUrl = "http://gw.example:81";
    RunningGateway gateway(options);
    auto answer = gateway.Get("/feeds/api/videos/-D0qKh3xwzU/related");
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body.find("<yt:videoid>-D0qKh3xwzU</yt:videoid>"), std::string::npos);
    EXPECT_NE(answer->body.find("<id>http://gw.example:81/feeds/api/videos/3fumBcKC6RE</id>"), std::string::npos);
    const auto calls = fake_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("/videos?"), std::string::npos);
    EXPECT_NE(calls[1].find("q=Minecraft Mais j'ai ajouté des armes à feu !"), std::string::npos);
    const auto status = nlohmann::json::parse(gateway.Get("/status")->body);
    // The lookup counts as one unit, the search as one search, and one related search is spent,
    // leaving 19.
    EXPECT_EQ(status["youtube_units_today"], 1);
    EXPECT_EQ(status["youtube_searches_today"], 1);
    EXPECT_EQ(status["related_searches_today"], 1);
    EXPECT_EQ(status["related_searches_left"], 19);
}

TEST_F(GatewayTest, InvidiousFillsEachBatchOfFiftyFromConsecutivePages) {
    // Batch 1 takes all 5 recorded results, 20 from page 2, 20 from page 3 and 5 from page 4.
    // Batch 2 takes the other 15 from page 4, and asking page 5 empties it. Batch 3 is empty and
    // needs no new call.
    fake_.invidiousPages = 4;  // 5 recorded + 3 x 20 generated = 65 results
    RunningGateway gateway(Invidious());
    auto entries = [&](int start) {
        const std::string body = gateway.Get(KeywordPath("mars", start, "published"))->body;
        std::size_t count = 0;
        for (std::size_t at = body.find("<entry>"); at != std::string::npos; at = body.find("<entry>", at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(entries(1), 50u);
    EXPECT_EQ(entries(51), 15u);
    EXPECT_EQ(entries(101), 0u);
    EXPECT_NE(fake_.Calls()[0].find("sort_by=upload_date"), std::string::npos);
    // Pages 1 to 5 (the empty one ends it), each asked once.
    EXPECT_EQ(fake_.CallCount(), 5u);
}

TEST_F(GatewayTest, InvidiousRelatedAreTheRecommendedVideos) {
    RunningGateway gateway(Invidious());
    // The related feed is built from the single call the fake logs for this video, with no query
    // parameters. The "&amp;" in the expected title shows that text is escaped as XML.
    auto answer = gateway.Get("/feeds/api/videos/b0tbxShxFws/related");
    ASSERT_EQ(answer->status, 200);
    EXPECT_NE(answer->body.find("<yt:videoid>mwA4XA0GSIY</yt:videoid>"), std::string::npos);
    EXPECT_NE(answer->body.find("<title>Practice for the interview test of Eiken 2nd grade &amp; my horizontal bar"),
              std::string::npos);
    EXPECT_EQ(fake_.Calls().at(0), "/invidious/api/v1/videos/b0tbxShxFws");
}

}  // namespace
}  // namespace qen::gateway
