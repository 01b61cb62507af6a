/*
 * Answers the keyword and related-videos feed requests. Keyword turns a term into search words,
 * picks a batch from the start index, and hands Feed a fetch that runs the source's search.
 * Related tries the index of cached videos first, then a cached related feed, and only then a
 * budgeted lookup. Feed is the one way to the source: it checks the disk cache, runs one fetch per
 * key through flights_, then stores, indexes and counts. IndexCachedFeeds reads back the key
 * layout that KeywordKey and Related write.
 */
#include "server/videos/VideoForms.h"

#include <algorithm>

#include "tools/common/CommandLineTool.h"

namespace qen::gateway {

namespace {

constexpr const char* kFeedType = "application/atom+xml; charset=UTF-8";
constexpr std::string_view kKeywordKind = "/keyword/";
constexpr std::string_view kRelatedKind = "/related/";

// Hyphens become spaces and outer spaces are dropped, so "-rain-sounds-" gives "rain sounds". A
// term of only hyphens, such as "---", gives an empty string, which Keyword refuses.
std::string SearchWords(std::string term) {
    std::replace(term.begin(), term.end(), '-', ' ');
    const std::size_t first = term.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return term.substr(first, term.find_last_not_of(' ') - first + 1);
}

// The index groups a term's videos by its words, whatever the order and batch they came in.
std::string TermGroup(const std::string& words) { return "term:" + words; }
std::string RelatedGroup(const std::string& videoId) { return "related:" + videoId; }

}  // namespace

VideoForms::VideoForms(VideoSource& source, DiskCache& cache, DailyBudget& budget, VideoFormsSettings settings, Log log)
    : source_(source), cache_(cache), budget_(budget), settings_(std::move(settings)), log_(std::move(log)) {}

void VideoForms::IndexCachedFeeds() {
    const std::string keyword = std::string(source_.Name()) + std::string(kKeywordKind);
    const std::string related = std::string(source_.Name()) + std::string(kRelatedKind);
    cache_.Scan([&](const std::string& key, const CacheEntry& entry) {
        if (key.starts_with(keyword)) {
            // "<source>/keyword/<order>/<batch>/<words>"
            const std::size_t orderEnd = key.find('/', keyword.size());
            // A key that lacks its order or batch part leaves batchEnd at npos, and the entry is
            // skipped rather than indexed under a wrong group.
            const std::size_t batchEnd = orderEnd == std::string::npos ? orderEnd : key.find('/', orderEnd + 1);
            if (batchEnd != std::string::npos)
                index_.Add(TermGroup(key.substr(batchEnd + 1)), feeds::ReadVideoFeedDocument(entry.body),
                           entry.expires);
        } else if (key.starts_with(related)) {
            index_.Add(RelatedGroup(key.substr(related.size())), feeds::ReadVideoFeedDocument(entry.body),
                       entry.expires);
        }
    });
}

std::optional<GatewayAnswer> VideoForms::Answer(const GatewayRequest& request) {
    if (request.path == feeds::kVideosPath) return Keyword(request);
    if (const std::optional<std::string> id = feeds::RelatedVideoIdOf(request.path)) return Related(*id);
    return std::nullopt;
}

// Gives "<source>/keyword/<order>/<batch>/<words>". Words come last, so IndexCachedFeeds takes the
// whole rest of the key after the batch as the words.
std::string VideoForms::KeywordKey(feeds::Order order, int batch, const std::string& words) const {
    return std::string(source_.Name()) + std::string(kKeywordKind) + std::string(feeds::OrderName(order)) + "/" +
           std::to_string(batch) + "/" + words;
}

GatewayAnswer VideoForms::Keyword(const GatewayRequest& request) {
    auto parsed = feeds::ParseKeywordQuery(request.params);
    if (const std::string* problem = std::get_if<std::string>(&parsed)) return PlainAnswer(400, *problem);
    const feeds::KeywordQuery& query = std::get<feeds::KeywordQuery>(parsed);
    // The length and term checks come before anything is looked up or searched, so a refused term
    // costs nothing.
    if (query.term.size() > kLongestTerm)
        return PlainAnswer(400, "the term is longer than " + std::to_string(kLongestTerm) + " bytes");
    // Only the package's users spend the day's searches.
    if (settings_.terms && !settings_.terms->contains(query.term))
        return PlainAnswer(404, "this gateway serves no such term");
    const std::string words = SearchWords(query.term);
    if (words.empty()) return PlainAnswer(400, "the term has no words");

    // Start index 1 is batch 0; with a batch size of 50, start index 101 is batch 2.
    const int batch = (query.startIndex - 1) / feeds::kBatchSize;
    if (query.startIndex > feeds::kLastStartIndex || batch >= settings_.pagesPerTerm) {
        // Past the batches a term is given, the results have ended.
        return FeedAnswer(feeds::VideoFeedDocument({}, settings_.publicUrl), cache_.Now() + cache_.Lifetime());
    }
    const std::string key = KeywordKey(query.order, batch, words);
    // The runtime asks a term's batches in order: a batch whose batch before is not kept is
    // not asked for, so that no request can make the source walk a term from its start.
    if (batch > 0 && !cache_.Find(KeywordKey(query.order, batch - 1, words)) && !cache_.Find(key))
        return PlainAnswer(404, "the batch before this one has not been asked");
    const std::string what = "search \"" + tool::Printable(words) + "\" batch " + std::to_string(batch + 1);
    return Feed(key, TermGroup(words), what,
                [&]() -> std::optional<ServicePage> { return source_.Search(words, query.order, batch); });
}

GatewayAnswer VideoForms::Related(const std::string& videoId) {
    // The index answers only while the asked video's own page is unexpired, and the answer carries
    // that page's expiry.
    if (std::optional<VideoIndex::RelatedPage> page = index_.Related(videoId, cache_.Now(), feeds::kBatchSize)) {
        ++hits_;
        return FeedAnswer(feeds::VideoFeedDocument(page->videos, settings_.publicUrl), page->expires);
    }
    const std::string key = std::string(source_.Name()) + std::string(kRelatedKind) + videoId;
    if (std::shared_ptr<const CacheEntry> entry = cache_.Find(key)) {
        ++hits_;
        return FeedAnswer(entry->body, entry->expires);
    }
    // A video the cache does not know costs a lookup, within the day's share of them.
    return Feed(key, RelatedGroup(videoId), "related videos of " + videoId, [&]() -> std::optional<ServicePage> {
        if (!budget_.Spend({{settings_.relatedLine, 1}})) return std::nullopt;
        ServicePage page = source_.Related(videoId);
        // The source's page may name the video itself, so it is removed before the page is cached
        // and indexed.
        std::erase_if(page.videos, [&](const Video& video) { return video.id == videoId; });
        return page;
    });
}

GatewayAnswer VideoForms::FeedAnswer(const std::string& body, std::int64_t expires) const {
    // max-age is the time left, clamped to the range 0 to Lifetime. For example, expires 1000 at
    // now 940 with a lifetime of 3600 gives 60; an expired entry gives 0; a far-off expiry gives
    // 3600.
    const std::int64_t left = std::clamp<std::int64_t>(expires - cache_.Now(), 0, cache_.Lifetime());
    return {200, kFeedType, body, "public, max-age=" + std::to_string(left)};
}

GatewayAnswer VideoForms::Feed(const std::string& key, const std::string& group, const std::string& what,
                               const std::function<std::optional<ServicePage>()>& fetch) {
    if (std::shared_ptr<const CacheEntry> entry = cache_.Find(key)) {
        ++hits_;
        return FeedAnswer(entry->body, entry->expires);
    }
    bool led = false;
    // led is set only when this caller's own lambda runs. A caller handed another's answer counts
    // as a hit below.
    GatewayAnswer answer = flights_.Run(key, [&] {
        led = true;
        // The cache is checked again inside the flight, because a flight that finished between the
        // first check and this one may have stored the key.
        if (std::shared_ptr<const CacheEntry> entry = cache_.Find(key)) return FeedAnswer(entry->body, entry->expires);
        const std::optional<ServicePage> fetched = fetch();
        // Past its share of the day: no videos, and nothing kept.
        if (!fetched)
            return GatewayAnswer{200, kFeedType, feeds::VideoFeedDocument({}, settings_.publicUrl), "no-store"};
        const ServicePage& page = *fetched;
        switch (page.kind) {
            case AnswerKind::Videos: {
                // Only pages of videos are stored. The index takes the stored entry's expiry, so
                // indexed members expire when the cached feed does.
                const std::shared_ptr<const CacheEntry> stored =
                    cache_.Store(key, feeds::VideoFeedDocument(page.videos, settings_.publicUrl));
                index_.Add(group, page.videos, stored->expires);
                return FeedAnswer(stored->body, stored->expires);
            }
            // Quota, out-of-order and unavailable answers are never stored, so the next request
            // asks again.
            case AnswerKind::Quota:
                log_(std::string(source_.Name()) + " " + what + ": quota: " + page.reason);
                return GatewayAnswer{feeds::kQuotaStatus, kFeedType, feeds::QuotaAnswer(), "no-store"};
            case AnswerKind::OutOfOrder: return PlainAnswer(404, "the batch before this one has not been asked");
            case AnswerKind::Unavailable: break;
        }
        log_(std::string(source_.Name()) + " " + what + ": unavailable: " + page.reason);
        return PlainAnswer(502, "The video service is unavailable");
    });
    ++(led ? misses_ : hits_);
    return answer;
}

}  // namespace qen::gateway
