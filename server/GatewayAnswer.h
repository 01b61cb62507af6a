#pragma once
// One request as the gateway reads it and the answer it gives, apart from the network.
#include <string>

#include "feeds/VideoFeedForms.h"

namespace qen::gateway {

struct GatewayRequest {
    std::string path;  // decoded, without the query
    feeds::QueryParams params;
};

struct GatewayAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string cacheControl;
};

// A short text answer that no cache keeps.
inline GatewayAnswer PlainAnswer(int status, std::string text) {
    return {status, "text/plain; charset=UTF-8", std::move(text) + "\n", "no-store"};
}

}  // namespace qen::gateway
