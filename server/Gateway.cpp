#include "server/Gateway.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace qen::gateway {

namespace {

// A Host header that may stand in an entry id: a name or address and a port.
bool IsUsableHost(std::string_view host) {
    if (host.empty() || host.size() > 255) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

}  // namespace

Gateway::Gateway(VideoForms& videos, VideoSource& source, DailyBudget& budget, Clock now, std::string ownHost)
    : videos_(videos), source_(source), budget_(budget), now_(std::move(now)), ownHost_(std::move(ownHost)) {}

GatewayAnswer Gateway::Handle(const GatewayRequest& request) {
    const std::string host = IsUsableHost(request.host) ? request.host : ownHost_;
    if (std::optional<GatewayAnswer> answer = videos_.Answer(request, host)) return std::move(*answer);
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
        if (line.name.ends_with("_calls")) calls += line.spent;
    }
    status["upstream_calls_today"] = calls;
    status["cache_hits"] = videos_.CacheHits();
    status["cache_misses"] = videos_.CacheMisses();
    return {200, "application/json", status.dump() + "\n", "no-store"};
}

}  // namespace qen::gateway
