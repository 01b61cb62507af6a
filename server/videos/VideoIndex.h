#pragma once
// The videos the cache holds, in groups: the videos of one search term (every cached batch
// of it, in the service's order), or the related videos the service gave for one video. A
// video's related page is made from its own group without asking anyone: the other videos
// of the group ranked by the title words they share with it, a rare word counting for more
// (a word in d of the group's n titles weighs ln((n + 1) / d)); ties, and videos that share
// nothing, keep the service's order. Safe to use from many threads.
#include <cstdint>
#include <list>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/videos/ServiceTitles.h"

namespace qen::gateway {

class VideoIndex {
public:
    // More than a gateway keeps for its terms; past it the groups added first leave.
    static constexpr std::size_t kMostVideos = 200'000;

    // The videos of one cached page of `group`, kept until `expires`.
    void Add(const std::string& group, const std::vector<Video>& videos, std::int64_t expires);

    struct RelatedPage {
        std::vector<Video> videos;
        std::int64_t expires = 0;  // when the page the video came from expires
    };
    // At most `most` videos related to `videoId`, the video itself left out; nothing when no
    // page the index holds at `now` names the video.
    std::optional<RelatedPage> Related(const std::string& videoId, std::int64_t now, std::size_t most) const;

    std::size_t Size() const;

private:
    struct Member {
        Video video;
        std::vector<std::uint32_t> words;  // the group's word numbers
        std::int64_t expires = 0;
    };
    struct Group {
        std::vector<Member> members;  // in the order they were added
        std::unordered_map<std::string, std::size_t> positions;
        std::unordered_map<std::string, std::uint32_t> wordNumbers;
        std::vector<std::uint32_t> titlesWith;  // by word number: how many titles hold it
        std::list<std::string>::iterator age;   // its place in `ages_`
    };

    void Forget(const std::string& group);  // under the lock
    void MakeRoom();                        // under the lock

    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Group> groups_;
    std::unordered_map<std::string, std::string> groupOf_;  // video id -> group
    std::list<std::string> ages_;                           // groups, the first added first
    std::size_t videos_ = 0;
};

}  // namespace qen::gateway
