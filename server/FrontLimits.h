#pragma once
// What one client may take of the gateway's HTTP server (see HttpFront).
#include <chrono>
#include <cstddef>

namespace qen::gateway {

struct FrontLimits {
    std::chrono::milliseconds requestDeadline{10'000};  // from a request's first byte to its last
    std::chrono::milliseconds idle{5'000};              // between requests on one connection
    std::chrono::milliseconds answerDeadline{10'000};   // for a client to take an answer
    std::size_t requestBytes = 64 * 1024;               // a request's head and body together
    std::size_t connectionsPerAddress = 64;
    std::size_t workers = 96;  // connections served at once
};

}  // namespace qen::gateway
