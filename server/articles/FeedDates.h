#pragma once
// The dates feeds carry: RFC 822 in RSS ("Wed, 02 Nov 2011 17:25:27 +0000"), RFC 3339
// in Atom and Dublin Core ("2009-01-12T11:44:15-06:00").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qen::gateway::articles {

// Seconds since 1970-01-01 UTC.
using FeedTime = std::int64_t;

std::optional<FeedTime> ParseRfc822Date(std::string_view text);
std::optional<FeedTime> ParseIsoDate(std::string_view text);

// "Wed, 02 Nov 2011 17:25:27 GMT".
std::string FormatRfc822Date(FeedTime time);

}  // namespace qen::gateway::articles
