/*
 * Holds the table of video sources and turns a row plus command-line values into budget lines and
 * a made source. The rows are built once, as a function-local static, so pointers returned by
 * FindSourceRow stay valid for the rest of the program.
 */
#include "server/videos/SourceTable.h"

#include "server/videos/InvidiousSource.h"
#include "server/videos/YouTubeSource.h"

namespace qen::gateway {

using Kind = SourceOption::Kind;

const std::vector<SourceRow>& SourceRows() {
    static const std::vector<SourceRow> rows = {
        {"youtube",
         "the YouTube Data API v3",
         {{"--key-file", "FILE", "the file holding the API key", Kind::File, true, ""},
          {"--api-base", "URL", "where the API is asked", Kind::WebAddress, false,
           "https://www.googleapis.com/youtube/v3"}},
         {{"--daily-searches", "searches", 100, "search calls a day (the API's own bucket of 100)"},
          {"--daily-units", "units", 10'000, "units a day for every other call (a video's title costs 1)"}},
         MakeYouTubeSource},
        {"invidious",
         "an Invidious instance's /api/v1",
         {{"--instance", "URL", "the instance's address", Kind::WebAddress, true, ""}},
         {},
         MakeInvidiousSource},
    };
    return rows;
}

const SourceRow* FindSourceRow(std::string_view name) {
    for (const SourceRow& row : SourceRows())
        if (row.name == name) return &row;
    return nullptr;
}

std::vector<BudgetLine> BudgetLinesOf(const SourceRow& row, const std::map<std::string, std::int64_t>& given) {
    // Every source gets a calls line first, given -1 rather than a daily figure.
    std::vector<BudgetLine> lines = {{SourceAccount::LineName(row.name, "calls"), -1}};
    for (const SourceBudget& budget : row.budgets) {
        // Looked up by option name. Example: youtube with neither budget option given yields its
        // calls line at -1, then searches at 100 and units at 10000.
        const auto value = given.find(std::string(budget.option));
        lines.push_back(
            {SourceAccount::LineName(row.name, budget.line), value == given.end() ? budget.daily : value->second});
    }
    return lines;
}

MadeSource MakeSource(const SourceRow& row, const std::map<std::string, std::string>& given, Upstream& upstream,
                      DailyBudget& budget, DiskCache& cache) {
    SourceParts parts{{}, upstream, budget, cache};
    // Values in `given` for options the row does not list are ignored.
    for (const SourceOption& option : row.options) {
        const auto value = given.find(std::string(option.name));
        // An option that was left out takes its default, possibly the empty string, so every
        // option of the row becomes a key in parts.options.
        parts.options[std::string(option.name)] =
            value == given.end() ? std::string(option.defaultValue) : value->second;
    }
    // The row's maker may return a message instead of a source, which the caller receives as the
    // variant's string.
    return row.make(parts);
}

}  // namespace qen::gateway
