/*
 * Runs the gateway's entry point in-process through RunTool and checks its command-line contract.
 * Help and version go to standard output with exit code 0. Each usage error exits with 2 and
 * writes one "qen-gateway: " line to standard error and nothing to standard output. The test also
 * checks the defaults ParseGatewayCommandLine fills in, and that the built program started with
 * port 0 prints its bound address first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "fakes/TempDir.h"
#include "fakes/ToolRun.h"
#include "server/GatewayOptions.h"

namespace qen::gateway {
namespace {

using test::RunTool;

TEST(GatewayCommandLine, HelpAndVersionGoToStandardOutput) {
    const auto help = RunTool(GatewayMain, {"--help"});
    EXPECT_EQ(help.code, 0);
    // Every source's row: its name and the options only it takes.
    for (const char* part : {"--source youtube", "--key-file FILE", "--api-base URL", "--daily-units N",
                             "--source invidious", "--instance URL"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    EXPECT_TRUE(help.err.empty());
    const auto version = RunTool(GatewayMain, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("qen-gateway "));
}

TEST(GatewayCommandLine, UsageErrorsExitTwoWithOneLine) {
    // Each case breaks one rule: no source, an unknown source, a source without its required
    // option, a URL that is not http, an option that belongs to the other source, a port above
    // 65535, zero cache hours, an option with no value, an unknown option, and a key file path
    // that does not exist.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--source", "vimeo"},
        {"--source", "youtube"},
        {"--source", "invidious"},
        {"--source", "invidious", "--instance", "ftp://x"},
        {"--source", "invidious", "--instance", "https://x", "--daily-units", "5"},
        {"--source", "youtube", "--key-file", "k", "--instance", "https://x"},
        {"--source", "youtube", "--key-file", "k", "--port", "70000"},
        {"--source", "youtube", "--key-file", "k", "--cache-hours", "0"},
        {"--source", "youtube", "--key-file", "k", "--port"},
        {"--source", "youtube", "--key-file", "k", "--frobnicate", "1"},
        {"--source", "youtube", "--key-file", "/nonexistent/key", "--port", "0", "--cache-dir", "/tmp"},
    };
    for (const auto& args : cases) {
        const auto result = RunTool(GatewayMain, args);
        std::string joined;
        for (const auto& arg : args) joined += arg + " ";
        EXPECT_EQ(result.code, 2) << joined;
        // Counting newlines requires exactly one, so a message with line breaks inside it fails
        // here.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << joined << result.err;
        EXPECT_TRUE(result.err.starts_with("qen-gateway: ")) << joined;
        EXPECT_TRUE(result.out.empty()) << joined;
    }
}

TEST(GatewayCommandLine, DefaultsFollowTheContract) {
    const auto parsed = ParseGatewayCommandLine({"--source", "youtube", "--key-file", "k"});
    const auto& options = std::get<GatewayOptions>(parsed);
    EXPECT_EQ(options.source, "youtube");
    EXPECT_EQ(options.sourceOptions.at("--key-file"), "k");
    EXPECT_EQ(options.listen, "127.0.0.1");
    EXPECT_EQ(options.cacheHours, 24);
    EXPECT_TRUE(options.cacheDir.Bytes().ends_with("qen-gateway"));
}

TEST(GatewayCommandLine, PortZeroPrintsTheAddressAsTheFirstLine) {
    test::TempDir dir;
    // The program runs under "timeout 3", so the fgets below cannot block for longer than that if
    // no line is printed.
    const std::string command = std::string("timeout 3 ") + QEN_TOOL_PROGRAM +
                                " --source invidious --instance http://127.0.0.1:9 --port 0 --cache-dir " +
                                dir.path().Bytes() + "cache";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    char line[256] = "";
    ASSERT_NE(fgets(line, sizeof line, program), nullptr);
    pclose(program);
    const std::string first(line);
    EXPECT_TRUE(first.starts_with("http://127.0.0.1:")) << first;
    EXPECT_NE(first.substr(17, 1), "0");
}

}  // namespace
}  // namespace qen::gateway
