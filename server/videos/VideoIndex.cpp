/*
 * Keeps cached videos in named groups and ranks a group's members against one of them. Add numbers
 * each distinct title word per group and counts in titlesWith how many titles hold it. groupOf_
 * points each video id at the group that last added it, and ages_ orders groups from least to most
 * recently added to. Related reads all this under the shared lock; Add, MakeRoom and Forget change
 * it under the exclusive lock.
 */
#include "server/videos/VideoIndex.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "server/videos/TitleWords.h"

namespace qen::gateway {

void VideoIndex::Add(const std::string& name, const std::vector<Video>& videos, std::int64_t expires) {
    std::unique_lock lock(mutex_);
    auto [found, added] = groups_.try_emplace(name);
    Group& group = found->second;
    // A group refreshed just now is the last to leave.
    if (added)
        group.age = ages_.insert(ages_.end(), name);
    else
        ages_.splice(ages_.end(), ages_, group.age);
    // A video already in the group only has its expiry raised to the later of the two; its words
    // are not counted again.
    for (const Video& video : videos) {
        groupOf_[video.id] = name;
        if (const auto known = group.positions.find(video.id); known != group.positions.end()) {
            Member& member = group.members[known->second];
            member.expires = std::max(member.expires, expires);
            continue;
        }
        Member member{video, {}, expires};
        // Words get numbers in order of first sight. For example, the titles "rain sounds" then
        // "rain storm" give rain 0, sound 1 and storm 2, with titlesWith [2, 1, 1].
        for (std::string& word : TitleWords(video.title)) {
            const auto [number, fresh] =
                group.wordNumbers.try_emplace(std::move(word), static_cast<std::uint32_t>(group.titlesWith.size()));
            if (fresh) group.titlesWith.push_back(0);
            ++group.titlesWith[number->second];
            member.words.push_back(number->second);
        }
        group.positions.emplace(video.id, group.members.size());
        group.members.push_back(std::move(member));
        ++videos_;
    }
    MakeRoom();
}

// The group just added is last in ages_, and one group always stays, so even a single page above
// the limit is kept.
void VideoIndex::MakeRoom() {
    while (videos_ > kMostVideos && ages_.size() > 1) Forget(ages_.front());
}

void VideoIndex::Forget(const std::string& name) {
    const auto found = groups_.find(name);
    for (const Member& member : found->second.members) {
        // A video's entry is removed only if it still names this group; a video that a later group
        // also added stays with that group.
        if (const auto owner = groupOf_.find(member.video.id); owner != groupOf_.end() && owner->second == name)
            groupOf_.erase(owner);
    }
    videos_ -= found->second.members.size();
    ages_.erase(found->second.age);
    groups_.erase(found);
}

std::optional<VideoIndex::RelatedPage> VideoIndex::Related(const std::string& videoId, std::int64_t now,
                                                           std::size_t most) const {
    std::shared_lock lock(mutex_);
    const auto owner = groupOf_.find(videoId);
    if (owner == groupOf_.end()) return std::nullopt;
    const Group& group = groups_.at(owner->second);
    const Member& asked = group.members[group.positions.at(videoId)];
    if (asked.expires <= now) return std::nullopt;

    // In millionths, so that equal sums are equal whatever the order of their words.
    const double titles = static_cast<double>(group.members.size()) + 1.0;
    // With 9 members, titles is 10. A word in 2 titles then weighs round(1e6 * ln 5) = 1609438,
    // and a word in all 9 weighs 105361. Because d never exceeds n, every weight is above zero.
    std::vector<std::pair<std::uint32_t, std::int64_t>> weights;  // the asked title's words
    for (const std::uint32_t word : asked.words)
        weights.emplace_back(word, std::llround(1e6 * std::log(titles / group.titlesWith[word])));

    struct Scored {
        std::int64_t score;
        std::size_t position;
    };
    std::vector<Scored> scored;
    scored.reserve(group.members.size());
    for (std::size_t i = 0; i < group.members.size(); ++i) {
        const Member& member = group.members[i];
        // Expired members and the asked video are left out. Members that share no word stay in
        // with a score of 0, so they rank after the scored ones, in the order they were added.
        if (member.expires <= now || member.video.id == videoId) continue;
        std::int64_t score = 0;
        for (const std::uint32_t word : member.words)
            for (const auto& [askedWord, weight] : weights)
                if (word == askedWord) score += weight;
        scored.push_back({score, i});
    }
    const std::size_t kept = std::min(most, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(),
                      [](const Scored& a, const Scored& b) {
                          return a.score != b.score ? a.score > b.score : a.position < b.position;
                      });
    RelatedPage page;
    page.expires = asked.expires;
    for (std::size_t i = 0; i < kept; ++i) page.videos.push_back(group.members[scored[i].position].video);
    return page;
}

std::size_t VideoIndex::Size() const {
    std::shared_lock lock(mutex_);
    return videos_;
}

}  // namespace qen::gateway
