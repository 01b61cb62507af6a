#pragma once
// The YouTube Data API v3: search in pages of 50 that follow each other by page token (one
// call of the day's searches each), and a video's title for its related videos (one unit).
#include <string>

#include "server/videos/PageStore.h"
#include "server/videos/SourceTable.h"
#include "server/videos/VideoSource.h"

namespace qen::gateway {

class YouTubeSource : public VideoSource {
public:
    YouTubeSource(std::string apiBase, std::string key, Upstream& upstream, DailyBudget& budget, DiskCache& cache);

    std::string_view Name() const override { return "youtube"; }
    std::string_view Secret() const override { return key_; }
    ServicePage Search(const std::string& query, Order order, int batch) override;
    ServicePage Related(const std::string& videoId) override;

private:
    static std::string SearchKey(const std::string& query, Order order, int batch);
    ServicePage SearchCall(const std::string& query, std::string_view order, const std::string& pageToken);

    std::string apiBase_, key_;
    Upstream& upstream_;
    SourceAccount account_;
    PageStore pages_;
};

// Its row's maker: reads the key from --key-file.
MadeSource MakeYouTubeSource(const SourceParts& parts);

}  // namespace qen::gateway
