#pragma once
// The video feed forms answered: a keyword query becomes a batch of the source's search, a
// related-videos query the source's related videos, each made a feed document and cached.
// Identical requests that meet run once.
#include <atomic>
#include <functional>
#include <string>

#include "server/DiskCache.h"
#include "server/GatewayAnswer.h"
#include "server/SingleFlight.h"
#include "server/videos/VideoSource.h"

namespace qen::gateway {

class VideoForms {
public:
    // The longest search term taken; longer ones are refused before anything is asked.
    static constexpr std::size_t kLongestTerm = 200;

    VideoForms(VideoSource& source, DiskCache& cache, Log log);

    // The answer when the request is one of the video forms.
    std::optional<GatewayAnswer> Answer(const GatewayRequest& request, const std::string& host);

    long long CacheHits() const { return hits_; }
    long long CacheMisses() const { return misses_; }

private:
    GatewayAnswer Keyword(const GatewayRequest& request, const std::string& host);
    GatewayAnswer Related(const std::string& videoId, const std::string& host);
    // The cached feed under `key`, else `fetch`'s page made a feed (and cached).
    GatewayAnswer Feed(const std::string& key, const std::string& host, const std::string& what,
                       const std::function<ServicePage()>& fetch);
    GatewayAnswer FeedAnswer(const CacheEntry& entry) const;

    VideoSource& source_;
    DiskCache& cache_;
    Log log_;
    SingleFlight<GatewayAnswer> flights_;
    std::atomic<long long> hits_ = 0, misses_ = 0;
};

}  // namespace qen::gateway
