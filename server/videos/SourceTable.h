#pragma once
// The video sources the gateway can ask, one row each: the name --source and --fallback take,
// the options only it takes, the daily budgets it keeps and how it is made. A new source is
// its class in a file of its own and one row in SourceTable.cpp; the command line, --help and
// the server follow the table.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/DailyBudget.h"
#include "server/DiskCache.h"
#include "server/Upstream.h"
#include "server/videos/VideoSource.h"

namespace qen::gateway {

struct SourceOption {
    enum class Kind { File, WebAddress };
    std::string_view name;       // "--key-file"
    std::string_view valueName;  // "FILE"
    std::string_view help;
    Kind kind;
    bool required;
    std::string_view defaultValue;  // taken when the option is left out; "" for none
};

// One line of the day's budget the source keeps ("<source>_<line>"), set by its own option.
struct SourceBudget {
    std::string_view option;  // "--daily-searches"
    std::string_view line;    // "searches"
    std::int64_t daily;       // when the option is left out
    std::string_view help;
};

// What a source is made with.
struct SourceParts {
    std::map<std::string, std::string> options;  // each option of its row: given, else its default
    Upstream& upstream;
    DailyBudget& budget;  // the source's lines are in it
    DiskCache& cache;
};

// The source, or why it cannot be made (a key file that cannot be read).
using MadeSource = std::variant<std::unique_ptr<VideoSource>, std::string>;

struct SourceRow {
    std::string_view name;
    std::string_view summary;  // for --help
    std::vector<SourceOption> options;
    std::vector<SourceBudget> budgets;
    MadeSource (*make)(const SourceParts& parts);
};

const std::vector<SourceRow>& SourceRows();
const SourceRow* FindSourceRow(std::string_view name);

// The budget lines of a source in use: its calls, and each of its budgets with the daily
// amount given on the command line (by option) or the row's own.
std::vector<BudgetLine> BudgetLinesOf(const SourceRow& row, const std::map<std::string, std::int64_t>& given);

// The source of a row, with the option values given (by option) or the row's defaults.
MadeSource MakeSource(const SourceRow& row, const std::map<std::string, std::string>& given, Upstream& upstream,
                      DailyBudget& budget, DiskCache& cache);

}  // namespace qen::gateway
