/*
 * Serves searches and related videos from an Invidious instance's API. Search fills a batch by
 * fetching numbered search pages one after another through SearchPage, dropping repeated ids,
 * until enough videos lie past the batch's start. The PageStore caches each page under a key made
 * of order, page number and query. Related reads a video's recommended list, which is also cached,
 * and removes the video itself.
 */
#include "server/videos/InvidiousSource.h"

#include <set>

namespace qen::gateway {

namespace {

// Any order other than view count or publish date is asked for as relevance.
std::string_view ServiceOrder(Order order) {
    switch (order) {
        case Order::ViewCount: return "view_count";
        case Order::Published: return "upload_date";
        default: return "relevance";
    }
}

}  // namespace

InvidiousSource::InvidiousSource(std::string apiBase, Upstream& upstream, DailyBudget& budget, DiskCache& cache)
    : apiBase_(std::move(apiBase)), upstream_(upstream), account_(budget, "invidious"), pages_(cache) {}

ServicePage InvidiousSource::SearchPage(const std::string& query, Order order, int page) {
    const std::string key =
        "invidious/search/" + std::string(feeds::OrderName(order)) + "/" + std::to_string(page) + "/" + query;
    return pages_.Get(key, [&] {
        const std::string url = apiBase_ + "/search?q=" + EncodeQueryValue(query) + "&page=" + std::to_string(page) +
                                "&sort_by=" + std::string(ServiceOrder(order)) + "&type=video";
        return CallService(upstream_, account_, {}, 0, url, ReadInvidiousSearch);
    });
}

ServicePage InvidiousSource::Search(const std::string& query, Order order, int batch) {
    // Index of the batch's first video among the de-duplicated results: batch 0 starts at 0, batch
    // 2 at twice the batch size.
    const std::size_t first = static_cast<std::size_t>(batch) * feeds::kBatchSize;
    std::vector<Video> results;
    std::set<std::string> seen;
    // Stops after kMostPages pages, or once the results reach the end of the wanted batch.
    for (int page = 1; page <= kMostPages && results.size() < first + feeds::kBatchSize; ++page) {
        ServicePage answer = SearchPage(query, order, page);
        if (answer.kind != AnswerKind::Videos) {
            // Whatever was found before the failure is still a batch.
            if (results.size() > first) break;
            return answer;
        }
        // An empty page counts as the end of the search; the batch then holds whatever lies past
        // `first`, which may be nothing.
        if (answer.videos.empty()) break;
        for (Video& video : answer.videos)
            if (seen.insert(video.id).second) results.push_back(std::move(video));
    }
    ServicePage batchPage;
    batchPage.kind = AnswerKind::Videos;
    // Takes at most one batch starting at `first`; with fewer results the page holds fewer videos
    // or none, but it is still of kind Videos.
    for (std::size_t i = first; i < results.size() && i < first + feeds::kBatchSize; ++i)
        batchPage.videos.push_back(std::move(results[i]));
    return batchPage;
}

ServicePage InvidiousSource::Related(const std::string& videoId) {
    ServicePage related = pages_.Get("invidious/related/" + videoId, [&] {
        return CallService(upstream_, account_, {}, 0, apiBase_ + "/videos/" + videoId, ReadInvidiousRecommended);
    });
    // Runs after the cache lookup, so the stored list stays as the service sent it.
    std::erase_if(related.videos, [&](const Video& video) { return video.id == videoId; });
    return related;
}

// MakeSource puts every option of the row into parts.options, so "--instance" is always present
// for at().
MadeSource MakeInvidiousSource(const SourceParts& parts) {
    return std::make_unique<InvidiousSource>(parts.options.at("--instance") + "/api/v1", parts.upstream, parts.budget,
                                             parts.cache);
}

}  // namespace qen::gateway
