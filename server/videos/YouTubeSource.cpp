/*
 * Implements a video source on the YouTube Data API. Search pages go through pages_ under
 * "youtube/search/<order>/<batch>/<query>", and batch k is asked with the next-page token kept in
 * batch k − 1's page, so batches must come in order. Related first looks up the video's title,
 * costing one "units", then runs a relevance search on that title under "youtube/related/<id>".
 * Every upstream call goes through CallService, which also counts it in "youtube_calls".
 */
#include "server/videos/YouTubeSource.h"

#include "files/FileIO.h"

namespace qen::gateway {

namespace {

// Any order without a name of its own here falls back to "relevance".
std::string_view ServiceOrder(Order order) {
    switch (order) {
        case Order::ViewCount: return "viewCount";
        case Order::Published: return "date";
        default: return "relevance";
    }
}

}  // namespace

YouTubeSource::YouTubeSource(std::string apiBase, std::string key, Upstream& upstream, DailyBudget& budget,
                             DiskCache& cache)
    : apiBase_(std::move(apiBase)),
      key_(std::move(key)),
      upstream_(upstream),
      account_(budget, "youtube"),
      pages_(cache) {}

ServicePage YouTubeSource::SearchCall(const std::string& query, std::string_view order, const std::string& pageToken) {
    std::string url = apiBase_ + "/search?part=snippet&type=video&maxResults=50&q=" + EncodeQueryValue(query) +
                      "&order=" + std::string(order) + "&key=" + EncodeQueryValue(key_);
    // The first batch has no token; each later batch passes its token, escaped like the other
    // values.
    if (!pageToken.empty()) url += "&pageToken=" + EncodeQueryValue(pageToken);
    return CallService(upstream_, account_, "searches", 1, url, ReadYouTubeSearch);
}

std::string YouTubeSource::SearchKey(const std::string& query, Order order, int batch) {
    return "youtube/search/" + std::string(feeds::OrderName(order)) + "/" + std::to_string(batch) + "/" + query;
}

ServicePage YouTubeSource::Search(const std::string& query, Order order, int batch) {
    return pages_.Get(SearchKey(query, order, batch), [&]() -> ServicePage {
        std::string token;
        if (batch > 0) {
            // Page k is reached through the token of page k - 1, kept with it; never by
            // asking again for the pages before.
            std::optional<ServicePage> before = pages_.Cached(SearchKey(query, order, batch - 1));
            ServicePage refused;
            if (!before) {
                refused.kind = AnswerKind::OutOfOrder;
                return refused;
            }
            // An empty token on the page before means the results have ended, so this batch is an
            // empty page of videos, made without a call.
            if (before->nextPageToken.empty()) {
                refused.kind = AnswerKind::Videos;  // the results have ended
                return refused;
            }
            token = before->nextPageToken;
        }
        return SearchCall(query, ServiceOrder(order), token);
    });
}

ServicePage YouTubeSource::Related(const std::string& videoId) {
    ServicePage titlePage = pages_.Get("youtube/video/" + videoId, [&] {
        std::string title;
        ServicePage page =
            CallService(upstream_, account_, "units", 1,
                        apiBase_ + "/videos?part=snippet&id=" + videoId + "&key=" + EncodeQueryValue(key_),
                        [&](int status, std::string_view body) { return ReadYouTubeVideo(status, body, title); });
        // The title comes back as a single video holding only the id and the title. A read that
        // found no title leaves the page empty.
        if (page.kind == AnswerKind::Videos && !title.empty()) page.videos.push_back({videoId, title});
        return page;
    });
    // A quota refusal, a failure or a video with no title returns the title lookup's own page, so
    // no search is spent.
    if (titlePage.kind != AnswerKind::Videos || titlePage.videos.empty()) return titlePage;

    // The service has no related search any more: the video's own words stand in for it.
    const std::string& title = titlePage.videos.front().title;
    ServicePage related = pages_.Get("youtube/related/" + videoId, [&] { return SearchCall(title, "relevance", ""); });
    // A search on the video's own title may find the video itself, so it is dropped from the page.
    std::erase_if(related.videos, [&](const Video& video) { return video.id == videoId; });
    return related;
}

MadeSource MakeYouTubeSource(const SourceParts& parts) {
    const Path keyFile(parts.options.at("--key-file"));
    const std::optional<std::string> bytes = ReadFileBytes(keyFile);
    if (!bytes) return "cannot read the key file " + keyFile.Bytes();
    // Blanks around the key, such as a final newline, are trimmed. A key that still holds
    // whitespace inside, as two lines would, is refused.
    const std::size_t first = bytes->find_first_not_of(" \t\r\n");
    const std::string key = first == std::string::npos
                                ? std::string()
                                : bytes->substr(first, bytes->find_last_not_of(" \t\r\n") - first + 1);
    if (key.empty() || key.find_first_of(" \t\r\n") != std::string::npos)
        return "the key file " + keyFile.Bytes() + " does not hold one key";
    return std::make_unique<YouTubeSource>(parts.options.at("--api-base"), key, parts.upstream, parts.budget,
                                           parts.cache);
}

}  // namespace qen::gateway
