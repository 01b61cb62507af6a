#pragma once
// A service's result pages kept in the cache (videos and the token of the page after),
// and asked for once however many requests need them at the same time.
#include <functional>
#include <optional>
#include <string>

#include "server/DiskCache.h"
#include "server/SingleFlight.h"
#include "server/videos/ServiceAnswers.h"

namespace qen::gateway {

class PageStore {
public:
    explicit PageStore(DiskCache& cache) : cache_(cache) {}

    // The cached page, else `fetch`'s; only a page of videos is kept.
    ServicePage Get(const std::string& key, const std::function<ServicePage()>& fetch);
    // The cached page only.
    std::optional<ServicePage> Cached(const std::string& key);

private:
    DiskCache& cache_;
    SingleFlight<ServicePage> flights_;
};

}  // namespace qen::gateway
