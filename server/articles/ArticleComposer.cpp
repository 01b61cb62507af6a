/*
 * Chooses where an article's text comes from and decodes fetched pages. ComposeArticle prefers the
 * feed's own full content, then the main text extracted from the page when it is longer than the
 * summary, then the summary; each result goes through TextareaText and PublisherPage.
 * NeedsArticlePage makes the same first test, so a page is needed only for items that fail it.
 */
#include "server/articles/ArticleComposer.h"

#include <optional>

#include "server/articles/HtmlToText.h"
#include "server/articles/MainText.h"
#include "server/articles/PlainArticle.h"
#include "server/articles/ReadableText.h"
#include "text/TextOps.h"

namespace qen::gateway::articles {

namespace {

bool IsCp1252Family(std::string charset) {
    charset = ToLowerAscii(TrimWhitespace(charset));
    // One surrounding quote is removed by dropping the first and last characters.
    if (charset.size() >= 2 && (charset.front() == '"' || charset.front() == '\'')) charset = charset.substr(1, charset.size() - 2);
    return charset == "windows-1252" || charset == "cp1252" || charset == "iso-8859-1" || charset == "iso8859-1" ||
           charset == "latin1" || charset == "latin-1" || charset == "us-ascii" || charset == "ascii" ||
           charset == "iso-8859-15" || charset == "x-cp1252";
}

// The value after "charset=" in `text`, up to a quote, blank, ";" or ">".
std::string CharsetIn(std::string_view text) {
    const std::string lower = ToLowerAscii(text);
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::size_t from = at + 8;
    while (from < lower.size() && (lower[from] == '"' || lower[from] == '\'' || lower[from] == ' ')) ++from;
    // For text/html; charset="ISO-8859-1", the opening quote is skipped and reading stops at the
    // closing one, giving iso-8859-1.
    const std::size_t end = lower.find_first_of("\"'; >/", from);
    return lower.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::optional<PlainArticle> FeedFullText(const FeedItem& item) {
    // Full content counts only when its HTML yields some text, so markup alone falls through to
    // the page or the summary.
    if (item.contentHtml.empty()) return std::nullopt;
    PlainArticle text = HtmlToText(item.contentHtml, item.link);
    if (text.Empty()) return std::nullopt;
    return text;
}

}  // namespace

bool NeedsArticlePage(const FeedItem& item) { return !FeedFullText(item); }

std::string PageTextUtf8(std::string_view bytes, std::string_view contentType) {
    // A UTF-8 byte order mark wins over any charset and is stripped.
    if (bytes.starts_with("\xEF\xBB\xBF")) return ReadableUtf8(bytes.substr(3));
    std::string charset = CharsetIn(contentType);
    // A page names its encoding near its start, if at all.
    if (charset.empty()) charset = CharsetIn(bytes.substr(0, 2048));
    // A charset outside the cp1252 family, or none at all, is read as UTF-8.
    return IsCp1252Family(charset) ? ReadableUtf8FromCp1252(bytes) : ReadableUtf8(bytes);
}

ComposedArticle ComposeArticle(const FeedItem& item, const std::string* pageUtf8) {
    ComposedArticle composed;
    if (std::optional<PlainArticle> full = FeedFullText(item)) {
        composed.source = ArticleSource::FeedContent;
        composed.page = PublisherPage(item.title, TextareaText(item.title, *full, item.link, false));
        return composed;
    }
    const PlainArticle summary = HtmlToText(item.summaryHtml, item.link);
    if (pageUtf8) {
        std::optional<PlainArticle> main = ExtractMainText(*pageUtf8, item.link, item.title);
        // A page whose main text says less than the feed's summary was not read right.
        if (main && main->TextLength() > summary.TextLength()) {
            composed.source = ArticleSource::PageText;
            composed.page = PublisherPage(item.title, TextareaText(item.title, *main, item.link, false));
            return composed;
        }
    }
    composed.source = ArticleSource::Summary;
    // This is the only call that passes true to TextareaText.
    composed.page = PublisherPage(item.title, TextareaText(item.title, summary, item.link, true));
    return composed;
}

}  // namespace qen::gateway::articles
