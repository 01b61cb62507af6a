/*
 * Checks TitleWords, which reduces a title to the words used to compare videos. Also checks
 * VideoIndex, which keeps videos from fetched pages under a key until an expiry time and, for one
 * video, answers the other live videos ordered by shared rare title words. A fixture adds the 24
 * videos of a recorded search, expiring at kLater, and asks Related at kNow. Further tests cover
 * expiry, re-adding, and the bound on how many videos are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeVideoService.h"
#include "server/videos/ServiceAnswers.h"
#include "server/videos/TitleWords.h"
#include "server/videos/VideoIndex.h"

namespace qen::gateway {
namespace {

// Times are in seconds: pages added expire at kLater, one hour after kNow, the time at which the
// fixture asks.
constexpr std::int64_t kNow = 1'000'000, kLater = kNow + 3600;

// The cases show that words are lower-cased and listed once, and a plural s is dropped but not a
// double s. Short numbers such as 1, 2 and 13 go while 2017 stays, and small common words such as
// the, in and is go while your stays.
TEST(TitleWords, AreTheWordsThatTellVideosApart) {
    const struct {
        const char* title;
        std::vector<std::string> words;
    } cases[] = {
        {"Biggest Surfing Wipeouts #1", {"biggest", "surfing", "wipeout"}},
        {"Surfers caught inside massive waves - HOLD YOUR BREATH 2",
         {"surfer", "caught", "inside", "massive", "wave", "hold", "your", "breath"}},
        {"13-Year-Old FEARLESS Surfing Prodigy", {"year", "old", "fearless", "surfing", "prodigy"}},
        {"World's best surfing 2017", {"world", "best", "surfing", "2017"}},
        {"Surfing the Heaviest Wave in the World - Teahupoo", {"surfing", "heaviest", "wave", "world", "teahupoo"}},
        {"Caf\xC3\xA9 Chat: Caf\xC3\xA9 Q&A", {"caf\xC3\xA9", "chat"}},
        {"Glass classes: the bus is THIS way", {"glass", "classe", "bus", "way"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TitleWords(c.title), c.words) << c.title;
}

// The recorded search for surfing: 24 videos, in the service's order.
class RecordedSurfing : public ::testing::Test {
protected:
    RecordedSurfing() {
        videos_ = ReadYouTubeSearch(200, test::GatewayFixture("youtube-search-surfing.json")).videos;
        index_.Add("term:surfing", videos_, kLater);
    }
    // Returns the ids of the related page in order, or an empty list when Related gives no page;
    // most caps the length.
    std::vector<std::string> Related(const std::string& id, std::size_t most = 50) const {
        std::vector<std::string> ids;
        if (auto page = index_.Related(id, kNow, most))
            for (const Video& video : page->videos) ids.push_back(video.id);
        return ids;
    }

    std::vector<Video> videos_;
    VideoIndex index_;
};

// Each asked video must be related to all 23 others and never to itself, and only the leading ids
// are compared. Videos that share the rarest words come first; where no word is shared beyond the
// search term, the service's own order stands.
TEST_F(RecordedSurfing, TheVideosSharingTheRarestWordsComeFirst) {
    ASSERT_EQ(videos_.size(), 24u);
    const struct {
        const char* asked;
        const char* title;  // for the reader
        std::vector<std::string> first;
    } cases[] = {
        {"5Vwb3kPwGn4",
         "Biggest Surfing Wipeouts #1",
         {"zMClH1apa20" /* Top 5 INSANE SURFING WIPEOUTS */, "Ftok14M5p8g" /* Biggest Waves Ever Surfed */}},
        {"26KzUnEbTUs",
         "Surfing the Heaviest Wave in the World - Teahupoo",  // world: 3 titles, wave: 4
         {"nkhpGC10OVw" /* World's best surfing 2017 */, "aizVVLXK0Ms" /* ... Takes Surfing World by Storm */,
          "rj7xMBxd5iY" /* BIG WAVE SURFING COMPILATION 2017 */}},
        {"A_0tgAVjQPw",
         "2018 Billabong Pipe Masters - Final Day Highlights | Triple Crown of Surfing | VANS",
         {"xU3iCjnlqx8" /* The Best Surf Clips of 2018 | SURFER Magazine */}},
        {"wxBtwCZtDAg",
         "13-Year-Old FEARLESS Surfing Prodigy",
         {"aizVVLXK0Ms" /* 7-Year-Old Phenom 'Flying Squirrel' Takes Surfing World by Storm */}},
        {"MuexgcvV_XY",
         "SURFING WITH JOHN JOHN FLORENCE",  // shares only the term's own word: the service's order
         {"CWYDxh7QD34", "nkhpGC10OVw", "26KzUnEbTUs"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> ids = Related(c.asked);
        ASSERT_EQ(ids.size(), 23u) << c.title;
        EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + c.first.size()), c.first) << c.title;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), c.asked), 0) << c.title;
    }
    EXPECT_EQ(Related("5Vwb3kPwGn4", 3).size(), 3u);
}

TEST_F(RecordedSurfing, AVideoOfNoKeptPageHasNoRelatedPage) {
    // Related needs the asked video on a page that is live at the given time. At kLater the page's
    // expiry has been reached, so it no longer counts.
    EXPECT_FALSE(index_.Related("notInTheCach", kNow, 50));
    EXPECT_FALSE(index_.Related("5Vwb3kPwGn4", kLater, 50));  // its page has expired
    // A page kept again makes it known again, without a second copy of the video.
    index_.Add("term:surfing", {videos_[0]}, kLater + 60);
    EXPECT_EQ(index_.Size(), 24u);
    ASSERT_TRUE(index_.Related(videos_[0].id, kLater, 50));
    EXPECT_TRUE(index_.Related(videos_[0].id, kLater, 50)->videos.empty());  // the others expired
}

// Adds five groups of 1000 more than kMostVideos allows, each under its own key. Size must stay
// within the bound, the first group added must be gone, and the last must still be answered.
TEST(VideoIndex, KeepsABoundedNumberOfVideosTheOldestGroupsLeavingFirst) {
    VideoIndex index;
    const std::size_t perGroup = 1000;
    const std::size_t groups = VideoIndex::kMostVideos / perGroup + 5;
    for (std::size_t g = 0; g < groups; ++g) {
        std::vector<Video> videos;
        for (std::size_t v = 0; v < perGroup; ++v)
            videos.push_back({"g" + std::to_string(g) + "v" + std::to_string(v), "Video " + std::to_string(v)});
        index.Add("term:" + std::to_string(g), videos, kLater);
    }
    EXPECT_LE(index.Size(), VideoIndex::kMostVideos);
    EXPECT_FALSE(index.Related("g0v1", kNow, 50));
    EXPECT_TRUE(index.Related("g" + std::to_string(groups - 1) + "v1", kNow, 50));
}

}  // namespace
}  // namespace qen::gateway
