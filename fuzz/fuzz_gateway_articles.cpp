// The gateway reads feeds and pages from anywhere on the web. Whatever they hold, the
// category answer must be XML any reader takes and the runtime's scan reads as items with
// ids a link can carry, and the publisher page must give the runtime one whole textarea.
// The first byte picks the path: even, bytes as a feed; odd, the rest split into a
// summary and the article's page.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "articles/ArticleFeed.h"
#include "articles/ArticleFormatter.h"
#include "articles/ArticlePages.h"
#include "articles/ArticleText.h"
#include "server/articles/ArticleComposer.h"
#include "server/articles/CategoryFeed.h"
#include "server/articles/FeedReader.h"
#include "text/TextEncoding.h"

namespace {

using namespace qen::gateway::articles;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void FeedToCategory(const std::string& bytes) {
    const FeedReading reading = ReadFeed(bytes, "http://feeds.example/feed/");
    const std::vector<FeedItem> items = MergeCategory({reading.items, reading.items});
    const std::string document = CategoryFeedDocument("Pets:Koi-Care.xml", items, "http://gw.example/article");

    xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) Fail("the category answer is no well-formed XML");
    xmlFreeDoc(doc);

    qen::ArticleFeed feed;
    feed.ReadItems(qen::DecodeDownloadedText(document));
    if (feed.Entries().size() != items.size()) Fail("the runtime reads another number of items");
    for (const qen::ArticleEntry& entry : feed.Entries())
        if (!qen::IsUsableArticleId(entry.id)) Fail("an id no link can carry");
}

void PageToTextarea(const std::string& bytes) {
    const std::size_t half = bytes.size() / 2;
    FeedItem item{"Koi <care>", "https://ponds.example/koi", 0, "", bytes.substr(0, half)};
    const std::string page = PageTextUtf8(bytes.substr(half), "");
    const ComposedArticle composed = ComposeArticle(item, &page);

    const qen::ArticlePageText text = qen::ExtractArticleText(composed.page);
    if (text.fault != qen::ArticlePageFault::None) Fail("the page has no whole textarea");
    if (text.text.find("</textarea") != std::string::npos || text.text.find('<') < text.text.find("Article Source: <a"))
        Fail("markup in the textarea before its source line");
    const qen::FormattedArticle article = qen::FormatArticleHtml(text.text, "77", false, {"gw.example", "Ezine"});
    if (article.title != "Koi &lt;care&gt;") Fail("the title line is not the item's title");
    if (article.body.find("View this article on ponds.example") == std::string::npos) Fail("no source line at the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) FeedToCategory(bytes);
    else PageToTextarea(bytes);
    return 0;
}
