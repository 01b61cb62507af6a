#pragma once
// RSS 0.9x, 1.0 and 2.0 and Atom 1.0 read with libxml2: recover mode for the malformed
// feeds the web is full of, never the network, never an entity expanded.
#include <cstddef>
#include <string_view>
#include <vector>

#include "server/articles/FeedItem.h"

namespace qen::gateway::articles {

// More than any feed needs; the client refuses larger answers before they get here.
inline constexpr std::size_t kMaxFeedBytes = std::size_t{5} << 20;
inline constexpr std::size_t kMaxFeedItems = 500;

enum class FeedFault {
    None,
    TooLarge,
    NotAFeed,          // no rss, RDF or Atom feed element at the top
    DeclaresEntities,  // a document type that declares entities: never needed by a feed,
                       // and the way to an entity bomb or to a local file
};

struct FeedReading {
    std::vector<FeedItem> items;  // in the feed's order; items without a web link are left out
    FeedFault fault = FeedFault::None;
};

// `feedAddress` resolves relative links (and xml:base).
FeedReading ReadFeed(std::string_view bytes, std::string_view feedAddress);

}  // namespace qen::gateway::articles
