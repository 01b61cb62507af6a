/*
 * Turns the gateway's argument list into GatewayOptions, or into the first usage problem found,
 * and builds the help text. Each argument is a name followed by its value. A name is either an
 * option or budget from a source row of the source table, or one of the fixed gateway options.
 * After the loop, CheckSourceOptions ties the row options to the sources chosen. Row options are
 * stored by name in the sourceOptions and budgets maps, so giving one twice keeps the last value.
 */
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "server/GatewayOptions.h"
#include "server/videos/SourceTable.h"

namespace qen::gateway {

namespace {

// Accepts only plain decimal digits, with no sign or spaces, and at most 12 of them, so the value
// stays far below the int64 limit before it is compared with largest. For example, "0065" gives
// 65, while "" and "-1" are refused.
std::optional<std::int64_t> Number(const std::string& text, std::int64_t largest) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > largest) return std::nullopt;
    return value;
}

bool IsWebAddress(const std::string& text) {
    return (text.starts_with("http://") && text.size() > 7) || (text.starts_with("https://") && text.size() > 8);
}

std::string WithoutTrailingSlashes(std::string text) {
    while (text.ends_with('/')) text.pop_back();
    return text;
}

// XDG_CACHE_HOME counts only when it is an absolute path and HOME only when it is not empty.
// Failing both, the folder is relative to the working directory.
Path DefaultCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return Path(xdg) / "qen-gateway";
    if (const char* home = std::getenv("HOME"); home && *home) return Path(home) / ".cache/qen-gateway";
    return Path(".cache/qen-gateway");
}

// FindRowOption fills exactly one of option and budget; row is always set.
struct RowOption {
    const SourceRow* row;
    const SourceOption* option;  // one of these two
    const SourceBudget* budget;
};

// Searches the rows in table order and, within a row, its options before its budgets. The first
// row whose option or budget has this name owns it.
std::optional<RowOption> FindRowOption(const std::string& name) {
    for (const SourceRow& row : SourceRows()) {
        for (const SourceOption& option : row.options)
            if (option.name == name) return RowOption{&row, &option, nullptr};
        for (const SourceBudget& budget : row.budgets)
            if (budget.option == name) return RowOption{&row, nullptr, &budget};
    }
    return std::nullopt;
}

// Budgets take a count from 0 to one billion. A web address keeps its scheme and loses its
// trailing slashes. A file only has to be non-empty here.
std::optional<UsageProblem> TakeRowOption(const RowOption& taken, const std::string& value, GatewayOptions& options) {
    const std::string name(taken.option ? taken.option->name : taken.budget->option);
    if (taken.budget) {
        const auto daily = Number(value, 1'000'000'000);
        if (!daily) return UsageProblem{name + " takes a number"};
        options.budgets[name] = *daily;
        return std::nullopt;
    }
    if (taken.option->kind == SourceOption::Kind::WebAddress) {
        if (!IsWebAddress(value)) return UsageProblem{name + " takes an http:// or https:// address"};
        options.sourceOptions[name] = WithoutTrailingSlashes(value);
    } else {
        if (value.empty()) return UsageProblem{name + " takes a file"};
        options.sourceOptions[name] = value;
    }
    return std::nullopt;
}

// Every option given belongs to a source in use, and each source in use has what it needs.
std::optional<UsageProblem> CheckSourceOptions(const GatewayOptions& options) {
    // The fallback row is null when no fallback was given. A name is refused when its owning row
    // is neither the source nor the fallback. The maps are checked in key order, so the problem
    // reported is the first such name alphabetically.
    const SourceRow* source = FindSourceRow(options.source);
    const SourceRow* fallback = options.fallback.empty() ? nullptr : FindSourceRow(options.fallback);
    auto check = [&](const std::string& name) -> std::optional<UsageProblem> {
        const std::optional<RowOption> owner = FindRowOption(name);
        if (owner && owner->row != source && owner->row != fallback)
            return UsageProblem{name + " belongs to --source " + std::string(owner->row->name)};
        return std::nullopt;
    };
    for (const auto& [name, value] : options.sourceOptions)
        if (auto problem = check(name)) return problem;
    for (const auto& [name, value] : options.budgets)
        if (auto problem = check(name)) return problem;
    // Only options marked required are demanded, for each source in use; budgets always have a
    // default.
    for (const SourceRow* row : {source, fallback}) {
        if (!row) continue;
        const std::string used = row == source ? "--source " : "--fallback ";
        for (const SourceOption& option : row->options) {
            if (option.required && !options.sourceOptions.contains(std::string(option.name)))
                return UsageProblem{used + std::string(row->name) + " needs " + std::string(option.name) + " " +
                                    std::string(option.valueName)};
        }
    }
    return std::nullopt;
}

// The row names in table order, joined by ", ".
std::string SourceNames() {
    std::string names;
    for (const SourceRow& row : SourceRows()) names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

}  // namespace

// The value is taken from the next argument whatever it looks like, so "--port --listen" reports
// that --port takes a number. Help and version are answered by the caller before this is asked.
std::variant<GatewayOptions, UsageProblem> ParseGatewayCommandLine(const std::vector<std::string>& args) {
    GatewayOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        static const char* const kNames[] = {"--source",         "--fallback",        "--listen",     "--port",
                                             "--cache-dir",      "--cache-hours",     "--public-url", "--terms",
                                             "--pages-per-term", "--related-searches"};
        const std::optional<RowOption> rowOption = FindRowOption(name);
        // Names from the source table are looked up before the fixed names.
        if (!rowOption && std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames))
            return UsageProblem{"unknown argument " + name + " (see --help)"};
        // Every option takes a value; a name left last in the list is a problem.
        if (i + 1 >= args.size()) return UsageProblem{name + " needs a value (see --help)"};
        const std::string& value = args[++i];
        if (rowOption) {
            if (auto problem = TakeRowOption(*rowOption, value, options)) return *problem;
        } else if (name == "--source" || name == "--fallback") {
            // Both --source and --fallback must name a row of the source table.
            if (!FindSourceRow(value)) return UsageProblem{name + " is one of " + SourceNames() + ", not " + value};
            (name == "--source" ? options.source : options.fallback) = value;
        } else if (name == "--public-url") {
            // The runtime takes a related video's id only from an "http://" address.
            if (!value.starts_with("http://") || value.size() <= 7 ||
                value.find_first_of(" \t\r\n<>&\"'") != std::string::npos)
                return UsageProblem{"--public-url takes an http:// address"};
            options.publicUrl = WithoutTrailingSlashes(value);
        } else if (name == "--terms") {
            if (value.empty()) return UsageProblem{"--terms takes a file"};
            options.termsFile = Path(value);
        } else if (name == "--pages-per-term") {
            // The upper bound is the number of whole batches that fit below the last start index.
            // Zero is refused as well.
            const auto pages = Number(value, feeds::kLastStartIndex / feeds::kBatchSize);
            if (!pages || *pages == 0) return UsageProblem{"--pages-per-term takes a number from 1 to 20"};
            options.pagesPerTerm = static_cast<int>(*pages);
        } else if (name == "--related-searches") {
            const auto searches = Number(value, 1'000'000'000);
            if (!searches) return UsageProblem{"--related-searches takes a number"};
            options.relatedSearches = *searches;
        } else if (name == "--listen") {
            if (value.empty()) return UsageProblem{"--listen takes an address"};
            options.listen = value;
        } else if (name == "--port") {
            // Port 0 is allowed and means any free port.
            const auto port = Number(value, 65535);
            if (!port) return UsageProblem{"--port takes a number from 0 to 65535"};
            options.port = static_cast<int>(*port);
        } else if (name == "--cache-dir") {
            if (value.empty()) return UsageProblem{"--cache-dir takes a folder"};
            options.cacheDir = Path(value);
        } else {
            // Only --cache-hours reaches this branch, since every other fixed name is handled
            // above. 24 * 366 = 8784 hours.
            const auto hours = Number(value, 24 * 366);
            if (!hours || *hours == 0) return UsageProblem{"--cache-hours takes a number of hours from 1 to 8784"};
            options.cacheHours = *hours;
        }
    }
    // An empty source is caught first, so the equality test below only rejects a fallback that
    // repeats a given source.
    if (options.source.empty()) return UsageProblem{"--source is needed: one of " + SourceNames() + " (see --help)"};
    if (options.fallback == options.source) return UsageProblem{"--fallback names another source than --source"};
    if (auto problem = CheckSourceOptions(options)) return *problem;
    // The default folder fills in only after every check has passed and only when --cache-dir was
    // not given.
    if (options.cacheDir.Empty()) options.cacheDir = DefaultCacheDir();
    return options;
}

// Lists each source row with its options and budgets indented beneath it, then the fixed options
// and the paths answered.
std::string GatewayHelpText() {
    std::string text =
        "qen-gateway: answers the runtime's video feed forms from a video service of today.\n"
        "\n"
        "usage: qen-gateway --source NAME [the source's options] [options]\n"
        "\n";
    auto line = [&](std::string left, std::string_view help) {
        // Pads the left column to at least 23 characters, always leaving one space. With the
        // two-space indent, "--port N" is followed by 15 spaces, so its help starts in column 25,
        // matching the hand-aligned fixed lines below.
        left.resize(std::max<std::size_t>(left.size() + 1, 23), ' ');
        text += "  " + left + std::string(help) + "\n";
    };
    for (const SourceRow& row : SourceRows()) {
        line("--source " + std::string(row.name), "answers from " + std::string(row.summary));
        for (const SourceOption& option : row.options) {
            std::string help(option.help);
            // An option's default is shown only when the row has one. A budget always shows its
            // daily default.
            if (!option.defaultValue.empty()) help += " (default " + std::string(option.defaultValue) + ")";
            line("  " + std::string(option.name) + " " + std::string(option.valueName), help);
        }
        for (const SourceBudget& budget : row.budgets)
            line("  " + std::string(budget.option) + " N",
                 std::string(budget.help) + " (default " + std::to_string(budget.daily) + ")");
    }
    text +=
        "  --fallback NAME        a second source that answers once the first's budget is spent\n"
        "\n"
        "  --terms FILE           the terms served, one a line as the runtime sends them (see\n"
        "                         qenpack terms); any other term is refused without a call.\n"
        "                         Without it every term is served, and anyone can spend the day\n"
        "  --pages-per-term N     batches of 50 asked per term (default 4); later ones are the\n"
        "                         end of the results\n"
        "  --related-searches N   related pages a day for videos the cache does not know (default\n"
        "                         20); past them such a page is empty\n"
        "  --public-url URL       the http:// address the runtime reaches the gateway by, named in\n"
        "                         the feeds (default http://ADDR:PORT)\n"
        "\n"
        "  --listen ADDR          address to listen on (default 127.0.0.1)\n"
        "  --port N               port (default 8766; 0 picks a free one); the first line\n"
        "                         printed is http://ADDR:PORT\n"
        "  --cache-dir DIR        where answers are kept on disk (default\n"
        "                         $XDG_CACHE_HOME/qen-gateway, else ~/.cache/qen-gateway)\n"
        "  --cache-hours H        how long answers are kept (default 24)\n"
        "  --help, --version      this text, or the version\n"
        "\n"
        "Answers:\n"
        "  " +
        feeds::KeywordQueryPath("TERM", 1, feeds::Order::ViewCount) +
        "\n"
        "  " +
        feeds::RelatedVideosPath("ID") +
        "\n"
        "  /status   JSON: the Pacific budget day, searches, units and calls today and what\n"
        "            is left of each, cache hits and misses\n";
    return text;
}

}  // namespace qen::gateway
