#pragma once
// Two sources, one after the other (--fallback): what the first cannot answer because its
// day's budget (or the service's quota) is spent, or because it did not answer the batch
// before, the second answers.
#include <memory>
#include <string>

#include "server/videos/VideoSource.h"

namespace qen::gateway {

class ChainedSource : public VideoSource {
public:
    ChainedSource(std::unique_ptr<VideoSource> first, std::unique_ptr<VideoSource> next);

    std::string_view Name() const override { return name_; }
    std::string_view Secret() const override;
    ServicePage Search(const std::string& query, Order order, int batch) override;
    ServicePage Related(const std::string& videoId) override;

private:
    std::unique_ptr<VideoSource> first_, next_;
    std::string name_;  // "youtube+invidious"
};

}  // namespace qen::gateway
