/*
 * Builds the publisher page address for an article id, fetches that page and cuts the article text
 * out of its first textarea. A fault in the page maps to a fixed message shown with a stop icon,
 * and the text given back is then empty.
 */
#include "articles/ArticleText.h"

#include "text/TextOps.h"
#include "platform/Ui.h"
#include "web/Endpoints.h"
#include "web/Fetcher.h"

namespace qen {

std::string ArticlePageAddress(const std::string& siteHost, const std::string& id) {
    return "http://" + siteHost + "/ezinepublisher/?id=" + id;
}

// The first "<textarea" is found, then the ">" that ends its tag; the closing search starts after
// that tag. "<textarea rows=5> Hi </textarea>" gives "Hi".
ArticlePageText ExtractArticleText(std::string_view page) {
    if (page.empty()) return {ArticlePageFault::Empty, {}};
    const std::size_t open = page.find("<textarea");
    // A missing opening tag passes npos on, so one test covers both a missing tag and a tag never
    // closed with ">".
    const std::size_t openEnd = open == std::string_view::npos ? open : page.find('>', open);
    if (openEnd == std::string_view::npos) return {ArticlePageFault::NoTextarea, {}};
    const std::size_t begin = openEnd + 1;
    const std::size_t close = page.find("</textarea", begin);
    if (close == std::string_view::npos) return {ArticlePageFault::NoClosingTextarea, {}};
    return {ArticlePageFault::None, TrimWhitespace(page.substr(begin, close - begin))};
}

std::string ArticlePageFaultMessage(ArticlePageFault fault) {
    switch (fault) {
        case ArticlePageFault::None: return {};
        case ArticlePageFault::Empty: return "No article page data retrieved from " + ArticleSiteLabel();
        case ArticlePageFault::NoTextarea: return "Article page does not contain <textarea> tag";
        case ArticlePageFault::NoClosingTextarea: return "Article page does not contain closing </textarea> tag";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::string FetchArticleText(Ui& ui, Fetcher& fetcher, const std::string& siteHost, const std::string& id) {
    const FetchedText fetched = fetcher.FetchArticlePage(ArticlePageAddress(siteHost, id));
    // The fetch report goes to the UI first; the page is then examined whatever that report said.
    ui.Succeeded(fetched.report);
    ArticlePageText page = ExtractArticleText(fetched.text);
    if (page.fault != ArticlePageFault::None) ui.ShowMessage(ArticlePageFaultMessage(page.fault), Icon::Stop);
    return std::move(page.text);
}

}  // namespace qen
