#pragma once
// A service that finds videos: a live search in batches of 50, and the videos related
// to one video. Both answer a page of videos, the service's quota refusal, or a failure.
#include <functional>
#include <string>
#include <string_view>

#include "feeds/VideoFeedForms.h"
#include "server/DailyBudget.h"
#include "server/Upstream.h"
#include "server/videos/ServiceAnswers.h"

namespace qen::gateway {

using feeds::Order;

using Log = std::function<void(const std::string& line)>;

class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual std::string_view Name() const = 0;
    // What the log must never show (an API key); empty when there is nothing.
    virtual std::string_view Secret() const { return {}; }
    // Results 50 * batch + 1 to 50 * batch + 50 of `query` (words separated by blanks).
    virtual ServicePage Search(const std::string& query, Order order, int batch) = 0;
    virtual ServicePage Related(const std::string& videoId) = 0;
};

// What one source may spend of the day's budget: its own lines ("youtube_searches" for the
// line "searches" of the source "youtube"), and every call it makes counted in "<source>_calls".
class SourceAccount {
public:
    SourceAccount(DailyBudget& budget, std::string_view source) : budget_(budget), source_(source) {}

    // One call that costs `amount` of the source's `line` (no line: a call that costs nothing);
    // false, with nothing taken, when the line has not that much left today.
    bool SpendCall(std::string_view line = {}, std::int64_t amount = 0);

    static std::string LineName(std::string_view source, std::string_view line);

private:
    DailyBudget& budget_;
    std::string source_;
};

// "%XX" for every byte but letters, digits and "-_.~".
std::string EncodeQueryValue(std::string_view value);

// One upstream call paid with `amount` of the source's `line` and read by `read`. A line that
// is spent for the day is the quota answer, without a call.
ServicePage CallService(Upstream& upstream, SourceAccount& account, std::string_view line, std::int64_t amount,
                        const std::string& url,
                        const std::function<ServicePage(int status, std::string_view body)>& read);

}  // namespace qen::gateway
