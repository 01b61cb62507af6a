/*
 * Handle gives the video forms the first chance at a request, then serves /status, else 404;
 * Status reports the source, the budget day, each budget line and the cache counters as JSON
 * marked no-store.
 */
#include "server/Gateway.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qen::gateway {

Gateway::Gateway(VideoForms& videos, VideoSource& source, DailyBudget& budget, Clock now)
    : videos_(videos), source_(source), budget_(budget), now_(std::move(now)) {}

GatewayAnswer Gateway::Handle(const GatewayRequest& request) {
    if (std::optional<GatewayAnswer> answer = videos_.Answer(request)) return std::move(*answer);
    if (request.path == "/status") return Status();
    return PlainAnswer(404, "Not Found");
}

GatewayAnswer Gateway::Status() {
    const BudgetToday today = budget_.Today();
    nlohmann::json status = {
        {"source", source_.Name()},
        {"budget_day", today.day.Date()},
        {"budget_day_ends_in", std::max<std::int64_t>(0, today.day.endsAt - now_())},
    };
    std::int64_t calls = 0;
    for (const BudgetToday::Line& line : today.lines) {
        status[line.name + "_today"] = line.spent;
        if (line.left >= 0) status[line.name + "_left"] = line.left;
        // Only lines whose names end in _calls are summed into upstream_calls_today; the others
        // are reported on their own but not added.
        if (line.name.ends_with("_calls")) calls += line.spent;
    }
    status["upstream_calls_today"] = calls;
    status["cache_hits"] = videos_.CacheHits();
    status["cache_misses"] = videos_.CacheMisses();
    return {200, "application/json", status.dump() + "\n", "no-store"};
}

}  // namespace qen::gateway
