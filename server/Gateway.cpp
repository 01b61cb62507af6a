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

Gateway::Gateway(VideoForms& videos, VideoSource& source, DailyBudget& budget, std::string ownHost)
    : videos_(videos), source_(source), budget_(budget), ownHost_(std::move(ownHost)) {}

GatewayAnswer Gateway::Handle(const GatewayRequest& request) {
    const std::string host = IsUsableHost(request.host) ? request.host : ownHost_;
    if (std::optional<GatewayAnswer> answer = videos_.Answer(request, host)) return std::move(*answer);
    if (request.path == "/status") return Status();
    return PlainAnswer(404, "Not Found");
}

GatewayAnswer Gateway::Status() {
    const BudgetState state = budget_.State();
    nlohmann::json status = {
        {"source", source_.Name()},          {"upstream_calls_today", state.calls},   {"units_today", state.units},
        {"cache_hits", videos_.CacheHits()}, {"cache_misses", videos_.CacheMisses()},
    };
    status["budget_left"] = state.left < 0 ? nlohmann::json(nullptr) : nlohmann::json(state.left);
    return {200, "application/json", status.dump() + "\n", "no-store"};
}

}  // namespace qen::gateway
