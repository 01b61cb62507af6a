#pragma once
// The video feed forms answered. A keyword query is a batch of the source's search for one
// of the package's terms; a related-videos query is made from the cached videos of the same
// term when the video is one of them, and otherwise costs one lookup of the source within a
// daily share. Every answer is a feed document, cached; identical requests that meet run
// once, and no request makes more than one search.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "server/DailyBudget.h"
#include "server/DiskCache.h"
#include "server/GatewayAnswer.h"
#include "server/SingleFlight.h"
#include "server/videos/VideoIndex.h"
#include "server/videos/VideoSource.h"

namespace qen::gateway {

struct VideoFormsSettings {
    std::string publicUrl;                         // "http://host[:port]": entry ids name it
    std::optional<std::set<std::string>> terms;    // the terms served; every term when absent
    int pagesPerTerm = 4;                          // batches asked of the source per term
    std::string relatedLine = "related_searches";  // the budget line of related lookups
};

class VideoForms {
public:
    // The longest search term taken; longer ones are refused before anything is asked.
    static constexpr std::size_t kLongestTerm = 200;

    VideoForms(VideoSource& source, DiskCache& cache, DailyBudget& budget, VideoFormsSettings settings, Log log);

    // Reads the cached feeds into the index of cached videos (at start).
    void IndexCachedFeeds();

    // The answer when the request is one of the video forms.
    std::optional<GatewayAnswer> Answer(const GatewayRequest& request);

    long long CacheHits() const { return hits_; }
    long long CacheMisses() const { return misses_; }

private:
    GatewayAnswer Keyword(const GatewayRequest& request);
    GatewayAnswer Related(const std::string& videoId);
    // The cached feed under `key`, else `fetch`'s page made a feed, cached and indexed in
    // `group`. A fetch that gives nothing (a share that is spent) is an empty feed kept nowhere.
    GatewayAnswer Feed(const std::string& key, const std::string& group, const std::string& what,
                       const std::function<std::optional<ServicePage>()>& fetch);
    GatewayAnswer FeedAnswer(const std::string& body, std::int64_t expires) const;
    std::string KeywordKey(feeds::Order order, int batch, const std::string& words) const;

    VideoSource& source_;
    DiskCache& cache_;
    DailyBudget& budget_;
    VideoFormsSettings settings_;
    Log log_;
    VideoIndex index_;
    SingleFlight<GatewayAnswer> flights_;
    std::atomic<long long> hits_ = 0, misses_ = 0;
};

}  // namespace qen::gateway
