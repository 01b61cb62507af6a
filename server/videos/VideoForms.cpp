#include "server/videos/VideoForms.h"

#include <algorithm>

#include "tools/common/CommandLineTool.h"

namespace qen::gateway {

namespace {

constexpr const char* kFeedType = "application/atom+xml; charset=UTF-8";

std::string SearchWords(std::string term) {
    std::replace(term.begin(), term.end(), '-', ' ');
    const std::size_t first = term.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return term.substr(first, term.find_last_not_of(' ') - first + 1);
}

}  // namespace

VideoForms::VideoForms(VideoSource& source, DiskCache& cache, Log log)
    : source_(source), cache_(cache), log_(std::move(log)) {}

std::optional<GatewayAnswer> VideoForms::Answer(const GatewayRequest& request, const std::string& host) {
    if (request.path == feeds::kVideosPath) return Keyword(request, host);
    if (const std::optional<std::string> id = feeds::RelatedVideoIdOf(request.path)) return Related(*id, host);
    return std::nullopt;
}

GatewayAnswer VideoForms::Keyword(const GatewayRequest& request, const std::string& host) {
    auto parsed = feeds::ParseKeywordQuery(request.params);
    if (const std::string* problem = std::get_if<std::string>(&parsed)) return PlainAnswer(400, *problem);
    const feeds::KeywordQuery& query = std::get<feeds::KeywordQuery>(parsed);
    if (query.term.size() > kLongestTerm)
        return PlainAnswer(400, "the term is longer than " + std::to_string(kLongestTerm) + " bytes");
    const std::string words = SearchWords(query.term);
    if (words.empty()) return PlainAnswer(400, "the term has no words");
    if (query.startIndex > feeds::kLastStartIndex) {
        // Past the last batch the results have ended.
        return {200, kFeedType, feeds::VideoFeedDocument({}, "http://" + host), "public, max-age=86400"};
    }

    const int batch = (query.startIndex - 1) / feeds::kBatchSize;
    const std::string key = std::string(source_.Name()) + "/feed/keyword/" +
                            std::string(feeds::OrderName(query.order)) + "/" + std::to_string(batch) + "/" + host +
                            "/" + words;
    const std::string what = "search \"" + tool::Printable(words) + "\" batch " + std::to_string(batch + 1);
    return Feed(key, host, what, [&] { return source_.Search(words, query.order, batch); });
}

GatewayAnswer VideoForms::Related(const std::string& videoId, const std::string& host) {
    const std::string key = std::string(source_.Name()) + "/feed/related/" + host + "/" + videoId;
    return Feed(key, host, "related videos of " + videoId, [&] { return source_.Related(videoId); });
}

GatewayAnswer VideoForms::FeedAnswer(const CacheEntry& entry) const {
    const long long left = std::max<long long>(0, entry.expires - cache_.Now());
    return {200, kFeedType, entry.body, "public, max-age=" + std::to_string(left)};
}

GatewayAnswer VideoForms::Feed(const std::string& key, const std::string& host, const std::string& what,
                               const std::function<ServicePage()>& fetch) {
    if (std::shared_ptr<const CacheEntry> entry = cache_.Find(key)) {
        ++hits_;
        return FeedAnswer(*entry);
    }
    bool led = false;
    GatewayAnswer answer = flights_.Run(key, [&] {
        led = true;
        if (std::shared_ptr<const CacheEntry> entry = cache_.Find(key)) return FeedAnswer(*entry);
        const ServicePage page = fetch();
        switch (page.kind) {
            case AnswerKind::Videos:
                return FeedAnswer(*cache_.Store(key, feeds::VideoFeedDocument(page.videos, "http://" + host)));
            case AnswerKind::Quota:
                log_(std::string(source_.Name()) + " " + what + ": quota: " + page.reason);
                return GatewayAnswer{feeds::kQuotaStatus, kFeedType, feeds::QuotaAnswer(), "no-store"};
            default:
                log_(std::string(source_.Name()) + " " + what + ": unavailable: " + page.reason);
                return PlainAnswer(502, "The video service is unavailable");
        }
    });
    ++(led ? misses_ : hits_);
    return answer;
}

}  // namespace qen::gateway
