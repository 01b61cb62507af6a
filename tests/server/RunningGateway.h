/*
 * Test fixtures that start a real GatewayServer against a FakeVideoService, each test with its own
 * temporary folder. GatewayTestBase writes the key file and builds option sets for the two
 * sources. A test may adjust those options and then pass them to RunningGateway. Its constructor
 * starts the server and throws the start error as an exception. Requests then go through a fresh
 * HTTP client for each call.
 */
#pragma once
// The gateway as its users meet it: on a free loopback port, in front of the fake video
// service, with a cache folder of its own.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "FakeVideoService.h"
#include "fakes/TempDir.h"
#include "server/GatewayServer.h"

namespace qen::test {

inline constexpr const char* kKey = "AIzaTestKey-0123456789";

// The term goes into the query without escaping, and each batch is fifty results: start 1, 51, 101
// and so on. An empty order leaves out the orderby parameter entirely.
inline std::string KeywordPath(const std::string& term, int start, const std::string& order = "viewCount") {
    std::string path =
        "/feeds/api/videos?q=" + term + "&start-index=" + std::to_string(start) + "&max-results=50&v=2&format=5";
    if (!order.empty()) path += "&orderby=" + order;
    return path;
}

class RunningGateway {
public:
    // log_ is declared before server_, so the stream is already constructed when the server
    // receives it. Swapping the two members would hand over an unbuilt stream.
    explicit RunningGateway(gateway::GatewayOptions options) : server_(std::move(options), log_) {
        const std::string problem = server_.Start();
        if (!problem.empty()) throw std::runtime_error(problem);
    }
    httplib::Result Get(const std::string& path, const httplib::Headers& headers = {}) {
        httplib::Client client(server_.Address());
        return client.Get(path, headers);
    }
    // The body of /status is parsed as JSON, and the parse throws if the body is not JSON.
    nlohmann::json Status() { return nlohmann::json::parse(Get("/status")->body); }
    std::string Address() const { return server_.Address(); }
    std::string Log() const { return log_.str(); }

private:
    std::ostringstream log_;
    gateway::GatewayServer server_;
};

class GatewayTestBase : public ::testing::Test {
protected:
    GatewayTestBase() { WriteFile(keyFile_, std::string(kKey) + "\n"); }

    gateway::GatewayOptions YouTube() const {
        gateway::GatewayOptions options;
        options.source = "youtube";
        options.sourceOptions = {{"--key-file", keyFile_.Bytes()}, {"--api-base", fake_.YouTubeBase()}};
        // Port 0 lets the system pick a free port, so tests can run side by side.
        options.port = 0;
        options.cacheDir = folder_ / "cache";
        options.upstreamTimeout = std::chrono::milliseconds(500);
        return options;
    }
    gateway::GatewayOptions Invidious() const {
        gateway::GatewayOptions options = YouTube();
        options.source = "invidious";
        // This replaces all of the source options, so the key file and API base set by YouTube()
        // are dropped. The cache folder and timeout stay.
        options.sourceOptions = {{"--instance", fake_.InvidiousInstance()}};
        return options;
    }

    TempDir folder_;
    Path keyFile_ = folder_ / "key.txt";
    FakeVideoService fake_;
};

}  // namespace qen::test
