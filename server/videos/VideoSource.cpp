/*
 * Helpers shared by the video sources: per-source budget line names and spending, query-value
 * escaping, and one budgeted upstream call. CallService spends before it asks Upstream, so a
 * refused budget never reaches the network. Every status that is received, error codes included,
 * goes to the source's reader.
 */
#include "server/videos/VideoSource.h"

namespace qen::gateway {

// Source "youtube" and line "searches" give "youtube_searches".
std::string SourceAccount::LineName(std::string_view source, std::string_view line) {
    return std::string(source) + "_" + std::string(line);
}

bool SourceAccount::SpendCall(std::string_view line, std::int64_t amount) {
    std::vector<BudgetCost> costs = {{LineName(source_, "calls"), 1}};
    // An empty line spends only the one "<source>_calls" unit, and the amount is then ignored.
    if (!line.empty()) costs.push_back({LineName(source_, line), amount});
    return budget_.Spend(costs);
}

std::string EncodeQueryValue(std::string_view value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // The byte is taken as unsigned, so a UTF-8 byte 0xC3 becomes "%C3"; a space becomes
        // "%20".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        }
    }
    return out;
}

ServicePage CallService(Upstream& upstream, SourceAccount& account, std::string_view line, std::int64_t amount,
                        const std::string& url,
                        const std::function<ServicePage(int status, std::string_view body)>& read) {
    if (!account.SpendCall(line, amount)) {
        ServicePage refused;
        refused.kind = AnswerKind::Quota;
        refused.reason = "the day's budget of " + std::string(line) + " is spent";
        return refused;
    }
    UpstreamAnswer answer = upstream.Get(url);
    if (!answer.received) {
        ServicePage failed;
        failed.kind = AnswerKind::Unavailable;
        failed.reason = answer.failure;
        return failed;
    }
    return read(answer.status, answer.body);
}

}  // namespace qen::gateway
