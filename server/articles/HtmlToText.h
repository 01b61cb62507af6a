#pragma once
// HTML made plain text: paragraphs, headings and list items as paragraphs, line breaks as
// lines, web links as link lines, everything else as its words. Scripts, styles, forms,
// embedded frames, navigation and images are dropped.
#include <gumbo.h>

#include <functional>
#include <string>
#include <string_view>

#include "server/articles/PlainArticle.h"

namespace qen::gateway::articles {

// No article needs more; a page of megabytes of text stops there.
inline constexpr std::size_t kMaxArticleCharacters = 400'000;

// Whether a node and everything in it is left out (main-text extraction drops the
// remains of navigation and comments this way).
using NodeFilter = std::function<bool(const GumboNode*)>;

// The text of `nodes` in order. Links are resolved against `base`; a link to a place on
// the page `base` names itself is text.
PlainArticle NodesToText(const std::vector<const GumboNode*>& nodes, std::string_view base,
                         const NodeFilter& leaveOut = {});

// An HTML fragment (a feed's content) as text; an empty article when it nests too deep.
PlainArticle HtmlToText(std::string_view html, std::string_view base);

// All the words of an HTML fragment on one line (titles of type html).
std::string HtmlToPlainLine(std::string_view html);

// Plain text as HTML that shows it: markup characters escaped, blank lines as paragraphs.
std::string PlainTextAsHtml(std::string_view text);

}  // namespace qen::gateway::articles
