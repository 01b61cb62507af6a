#pragma once
// A category's answer: the newest items of all its feeds as one RSS 2.0 document in the
// form the runtime's scan reads (an item's title, and its link, whose last path segment
// is the article's id).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "server/articles/FeedItem.h"

namespace qen::gateway::articles {

inline constexpr std::size_t kMaxCategoryItems = 100;

// Letters, digits, "-" and "_" only, the same for the same address: 22 characters of
// URL-safe base64 of the address's SHA-256.
std::string ArticleIdOf(std::string_view address);

// The items of all feeds, newest first (items without a date after the dated ones, in
// their feed's order), an article linked twice once, at most kMaxCategoryItems.
std::vector<FeedItem> MergeCategory(const std::vector<std::vector<FeedItem>>& feeds);

// The RSS document; each item links to `linkBase` + "/" + its id.
std::string CategoryFeedDocument(std::string_view categoryPath, const std::vector<FeedItem>& items,
                                 std::string_view linkBase);

}  // namespace qen::gateway::articles
