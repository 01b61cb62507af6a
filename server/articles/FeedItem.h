#pragma once
// One item of a feed as the article forms use it. All text is UTF-8.
#include <string>

#include "server/articles/FeedDates.h"

namespace qen::gateway::articles {

struct FeedItem {
    std::string title;        // plain text on one line
    std::string link;         // the article's own web address, without fragment
    FeedTime published = 0;   // 0 when the feed gives no date it can be read from
    std::string contentHtml;  // the whole article (content:encoded, Atom content); often empty
    std::string summaryHtml;  // description or summary
    bool operator==(const FeedItem&) const = default;
};

}  // namespace qen::gateway::articles
