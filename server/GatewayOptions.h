#pragma once
// What the command line sets, and reading it.
#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "base/Path.h"

namespace qen::gateway {

struct GatewayOptions {
    std::string source;    // a row of the source table
    std::string fallback;  // the row that answers when the source's budget is spent; none when empty
    // The options of the sources' rows as given ("--key-file" -> value), and their budgets.
    std::map<std::string, std::string> sourceOptions;
    std::map<std::string, std::int64_t> budgets;
    std::string listen = "127.0.0.1";
    int port = 8766;  // 0: any free port
    Path cacheDir;
    std::int64_t cacheHours = 24;
    std::string publicUrl;  // the address entry ids name; "http://LISTEN:PORT" when empty
    Path termsFile;         // the terms served, one a line; every term when empty
    int pagesPerTerm = 4;
    std::int64_t relatedSearches = 20;
    // Not on the command line: tests shorten it.
    std::chrono::milliseconds upstreamTimeout{10'000};
};

struct UsageProblem {
    std::string reason;
};

// Help and version are answered by the caller before this is asked.
std::variant<GatewayOptions, UsageProblem> ParseGatewayCommandLine(const std::vector<std::string>& args);

std::string GatewayHelpText();

// The whole program: help, version, one-line usage errors (exit 2), then the server
// until it is stopped.
int GatewayMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qen::gateway
