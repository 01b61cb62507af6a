#pragma once
// The video service's feeds, generated: keyword search in batches and related videos, in the
// shape the old service answered (the forms themselves are feeds/VideoFeedForms).
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "feeds/VideoFeedForms.h"

namespace qen::feedsim {

using Params = feeds::QueryParams;
using feeds::IsVideoId;
using feeds::KeywordQuery;
using feeds::ParseKeywordQuery;

// How many results a term has: 1000, or the number its last word names
// ("puppies-120" has 120). Past them the feed has no entries.
int CatalogueSize(std::string_view term);

std::string KeywordFeed(const KeywordQuery& query, std::string_view host);

// Entry ids read "http://" + host + "/feeds/api/videos/" + id; one of the entries is the
// video itself. An id that starts with "none-" has no related videos.
std::string RelatedFeed(std::string_view videoId, std::string_view host);

}  // namespace qen::feedsim
