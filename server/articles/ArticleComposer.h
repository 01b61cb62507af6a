#pragma once
// An item's publisher page: the whole text when the feed carries it, the main text of the
// article's own page when the feed carries a summary only, and where neither gives an
// article the summary with a line that leads to the whole article.
#include <string>
#include <string_view>

#include "server/articles/FeedItem.h"

namespace qen::gateway::articles {

// Whether the feed leaves the article's text to its web page.
bool NeedsArticlePage(const FeedItem& item);

// A fetched page as UTF-8: by the charset its Content-Type names, else a byte order mark
// or the page's own <meta> declaration; cp1252 (and ISO-8859-1, which pages mean by it)
// or UTF-8.
std::string PageTextUtf8(std::string_view bytes, std::string_view contentType);

// How the page was made.
enum class ArticleSource { FeedContent, PageText, Summary };

struct ComposedArticle {
    std::string page;  // cp1252, the text inside its textarea
    ArticleSource source = ArticleSource::Summary;
};

// `pageUtf8` is the article's web page (see PageTextUtf8), or nullptr when it was not
// fetched or could not be.
ComposedArticle ComposeArticle(const FeedItem& item, const std::string* pageUtf8);

}  // namespace qen::gateway::articles
