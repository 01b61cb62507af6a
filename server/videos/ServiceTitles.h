#pragma once
// Videos as a service names them: an id that keeps the forms' id rule and the title the
// service shows, its references decoded.
#include <string>
#include <string_view>
#include <vector>

#include "feeds/VideoFeedForms.h"

namespace qen::gateway {

using Video = feeds::FeedVideo;

// The title the service shows: its references ("&#39;", "&amp;", "&quot;", "&#x27;")
// become their characters, control characters blanks. Input is UTF-8.
std::string DecodeServiceTitle(std::string_view title);

// Appends (id, title) when the id keeps to the id rule and is not there yet.
void AddVideo(std::vector<Video>& videos, std::string_view id, std::string_view serviceTitle);

}  // namespace qen::gateway
