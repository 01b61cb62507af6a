#pragma once
// The main text of an article's web page, for feeds that carry a summary only. Paragraphs
// are scored by the length of their text and their commas, their scores go to the
// elements around them, and the best container, less its links' share, is the article;
// neighbours that score well or read as prose join it. Navigation, comments, sidebars and
// link lists are dropped from it.
#include <optional>
#include <string_view>

#include "server/articles/PlainArticle.h"

namespace qen::gateway::articles {

// A text shorter than this is no article found.
inline constexpr std::size_t kMinMainTextCharacters = 250;

// `pageUtf8` is the page as UTF-8; `pageAddress` resolves its links; a heading that only
// repeats `title` is left out. nullopt when nothing sound is found.
std::optional<PlainArticle> ExtractMainText(std::string_view pageUtf8, std::string_view pageAddress,
                                            std::string_view title);

}  // namespace qen::gateway::articles
