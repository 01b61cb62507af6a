/*
 * Tests for ComposeArticle, which turns a feed item, plus the fetched article page when one is
 * needed, into a page the runtime reads. Each composed page is run through the runtime's own path,
 * ExtractArticleText, then FormatArticleHtml, then SanitizeArticleHtml. The assertions therefore
 * check what a reader finally sees. The cases cover each source the composer can choose (feed
 * content, page text, summary), markup that must not survive, charset detection in PageTextUtf8,
 * and size limits on input and output.
 */
#include "server/articles/ArticleComposer.h"

#include <gtest/gtest.h>

#include <string>

#include "RecordedFixtures.h"
#include "articles/ArticleFormatter.h"
#include "articles/ArticleSanitiser.h"
#include "articles/ArticleText.h"
#include "server/articles/FeedReader.h"

namespace qen::test {
namespace {

using gateway::articles::ArticleSource;
using gateway::articles::ComposeArticle;
using gateway::articles::ComposedArticle;
using gateway::articles::FeedItem;
using gateway::articles::PageTextUtf8;

constexpr const char* kLaunch = "http://launch.qenruntime.invalid/";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The next search starts one byte past the previous match, so overlapping matches count:
    // Count("aaa", "aa") is 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The article as the runtime shows it: the textarea cut out of the page, formatted and
// made safe, as for "currentarticle.html".
struct Shown {
    std::string title;
    std::string body;
};

Shown AsTheRuntimeShowsIt(const std::string& page) {
    const ArticlePageText text = ExtractArticleText(page);
    // EXPECT does not stop the helper, so a page without a readable textarea fails the test but is
    // still formatted.
    EXPECT_EQ(text.fault, ArticlePageFault::None);
    // The same article id goes to the formatter and the sanitiser, as the runtime does for one
    // article.
    const FormattedArticle article = FormatArticleHtml(text.text, "4242", false, {"gw.example", "EzineArticles.com"});
    return {article.title, SanitizeArticleHtml(article.body, "4242", kLaunch)};
}

FeedItem FirstItem(const char* file, const char* address) {
    // at(0) throws when the recorded feed yields no items, failing the test instead of reading
    // past the end.
    return gateway::articles::ReadFeed(Recorded(file), address).items.at(0);
}

TEST(ArticleComposer, AFullTextFeedGivesTheWholeArticle) {
    const FeedItem item = FirstItem("techcrunch-wordpress.xml", "http://feeds.feedburner.com/Techcrunch");
    EXPECT_FALSE(gateway::articles::NeedsArticlePage(item));
    // No page is passed, because NeedsArticlePage said the feed content is enough.
    const ComposedArticle composed = ComposeArticle(item, nullptr);
    EXPECT_EQ(composed.source, ArticleSource::FeedContent);
    const Shown shown = AsTheRuntimeShowsIt(composed.page);

    // The expected title holds a single non-UTF-8 byte for the apostrophe. The shown article is in
    // the runtime's one-byte charset, not in UTF-8.
    EXPECT_EQ(shown.title, "Angie\x92s List Sets Price Range IPO At $11 To $13 Per Share; Valued At Over $600M");
    EXPECT_TRUE(Contains(shown.body, "In a <a href=\"http://www.sec.gov/Archives/edgar/data/1491778/"
                                     "000119312511292292/d222159ds1a.htm\"> new filing,</a> the company revealed"))
        << "the link stands inside its sentence again";
    EXPECT_TRUE(Contains(shown.body, "accumulated deficit of $160.6 million as of September 30, 2011."));
    // Paragraph breaks show as two CRLF-ended br tags. Exactly four of them means the feed's
    // paragraphs were kept and the line breaks inside each were joined.
    EXPECT_EQ(Count(shown.body, "<br>\r\n<br>\r\n"), 4u) << "four paragraphs, their lines joined";
    EXPECT_TRUE(Contains(shown.body, ">View this article on techcrunch.com</a>"));
    for (const char* left : {"doubleclick", "feedburner.com/~ff", "gocomments", "<img"})
        EXPECT_FALSE(Contains(shown.body, left)) << left;
}

TEST(ArticleComposer, ASummaryOnlyFeedReadsTheArticlesPage) {
    FeedItem item;
    item.title = "On Recent Controversial Events";
    item.link = "http://ebb.org/bkuhn/blog/2019/10/15/fsf-rms.html";
    item.summaryHtml = "<p>The last 33 days have been unprecedentedly difficult...</p>";
    EXPECT_TRUE(gateway::articles::NeedsArticlePage(item));
    // The recorded page is first converted to UTF-8 using the answer's content type, as a fetched
    // page would be.
    const std::string page = PageTextUtf8(Recorded("ebb-org-post.html"), "text/html; charset=utf-8");
    const ComposedArticle composed = ComposeArticle(item, &page);
    EXPECT_EQ(composed.source, ArticleSource::PageText);
    const Shown shown = AsTheRuntimeShowsIt(composed.page);

    EXPECT_EQ(shown.title, "On Recent Controversial Events");
    EXPECT_TRUE(Contains(shown.body, "The last 33 days have been unprecedentedly difficult"));
    EXPECT_TRUE(Contains(shown.body, "other deplorable actions."));
    EXPECT_TRUE(Contains(shown.body, "<a href=\"https://lwn.net/Articles/770966/\"> restraint, not with impunity.</a>"));
    // The shown title comes from the item. The page's own heading, which repeats it, must not
    // reach the body.
    EXPECT_EQ(Count(shown.body, "On Recent Controversial Events"), 0u) << "the heading repeating the title";
    // The sidebar, the comments line, the link to the previous post and the page's footer.
    for (const char* left : {"accounting", "Tag Cloud", "Submit comments", "Previous", "Creative Commons", "disclaimer"})
        EXPECT_FALSE(Contains(shown.body, left)) << left;
    EXPECT_TRUE(Contains(shown.body, ">View this article on ebb.org</a>"));
}

TEST(ArticleComposer, WithoutASoundPageTheSummaryLeadsToTheArticle) {
    const FeedItem item = FirstItem("xmlcom-rss10.rdf", "http://www.xml.com/xml/news.rss");
    // Three pages the composer must reject as article text: an empty one, one holding only
    // navigation and a comment block, and 200000 unmatched '<' characters. Each must fall back to
    // the summary plus a link to the whole article.
    const std::string pages[] = {
        "",
        "<html><body><nav><a href=/a>Home</a> <a href=/b>About</a></nav><div class=comments><p>First! Great post, "
        "thanks for sharing this with all of us, it was really very helpful indeed.</p></div></body></html>",
        std::string(200000, '<') + "div>",
    };
    for (const std::string& page : pages) {
        const ComposedArticle composed = ComposeArticle(item, &page);
        EXPECT_EQ(composed.source, ArticleSource::Summary);
        const Shown shown = AsTheRuntimeShowsIt(composed.page);
        EXPECT_TRUE(Contains(shown.body, "Processing document inclusions with general XML tools"));
        EXPECT_TRUE(Contains(shown.body, "<a href=\"http://xml.com/pub/2000/08/09/xslt/xslt.html\"> Read the whole "
                                         "article</a>"));
    }
}

TEST(ArticleComposer, HostileFeedsStayText) {
    FeedItem item;
    item.title = "<script>alert(1)</script> savearticle_3.html %%pagetitle%%";
    item.link = "https://ponds.example/2024/koi";
    item.contentHtml =
        "<p onclick=\"x()\">Feed <b>koi</b> %%videoposts%% daily.<script>alert(2)</script></p>"
        "<p><a href=\"javascript:alert(3)\">run</a> <a href=\"savearticle_9.html\">save</a> "
        "<a href=\"http://launch.qenruntime.invalid/Brambleset.exe\">launch</a> "
        "<a href=\"http://ponds.example/x\" onmouseover=\"y()\">ok</a></p>"
        "<img src=x onerror=alert(4)><iframe src=http://evil.example/></iframe>"
        "<p>[http://evil.example/goback.html] click &lt;a href=&quot;x&quot;&gt;</p>";
    const Shown shown = AsTheRuntimeShowsIt(ComposeArticle(item, nullptr).page);

    // The title is escaped rather than stripped. Template markers and save-page names in it remain
    // plain words.
    EXPECT_EQ(shown.title, "&lt;script&gt;alert(1)&lt;/script&gt; savearticle_3.html %%pagetitle%%");
    // Tags inside the paragraph and the script's text are gone, while the placeholder stays as
    // literal text.
    EXPECT_TRUE(Contains(shown.body, "Feed koi %%videoposts%% daily."));
    EXPECT_TRUE(Contains(shown.body, "<a href=\"http://ponds.example/x\"> ok</a>"));
    // Bracketed text is no link markup; a bare address in the words is linked as any other.
    EXPECT_TRUE(Contains(shown.body, "&#91;<a href=\"http://evil.example/goback.html&#93;\">"));
    EXPECT_TRUE(Contains(shown.body, "click &lt;a"));
    // This list also covers the relative save-page link resolved against the article's folder and
    // the launch address link, neither of which may appear as a link.
    for (const char* unsafe : {"<script", "alert(", "javascript:", "onclick", "onmouseover", "onerror",
                               "href=\"https://ponds.example/2024/savearticle_9.html\"", "Brambleset", "<iframe",
                               "href=\"http://evil.example/goback.html\""})
        EXPECT_FALSE(Contains(shown.body, unsafe)) << unsafe;
}

TEST(ArticleComposer, APageIsReadInTheCharsetItNames) {
    struct Case {
        const char* why;
        std::string bytes;
        std::string contentType;
    };
    const Case cases[] = {
        {"UTF-8 by default", "<p>caf\xC3\xA9</p>", ""},
        {"the answer's charset", "<p>caf\xE9</p>", "text/html; charset=ISO-8859-1"},
        {"the page's own meta", "<meta charset=\"windows-1252\"><p>caf\xE9</p>", "text/html"},
        {"the older meta", "<meta http-equiv=Content-Type content='text/html; charset=iso-8859-1'><p>caf\xE9</p>", ""},
        {"a byte order mark", "\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "text/html; charset=iso-8859-1"},
        {"stray cp1252 bytes in UTF-8", "<p>caf\xE9</p>", "text/html; charset=utf-8"},
    };
    for (const Case& c : cases)
        EXPECT_NE(PageTextUtf8(c.bytes, c.contentType).find("<p>caf\xC3\xA9</p>"), std::string::npos) << c.why;
}

TEST(ArticleComposer, AHugePageGivesABoundedArticle) {
    std::string page = "<html><body><div class=post>";
    // 6 << 20 is 6291456 bytes of paragraphs, all inside one post div.
    while (page.size() < (std::size_t{6} << 20))
        page += "<p>Pond water, pond fish, pond plants and pond filters, all of them kept in good order.</p>";
    page += "</div></body></html>";
    // Positional fields: title, link, a published time of 0, then the two HTML strings.
    FeedItem item{"Huge", "http://a.example/huge", 0, "", "<p>short</p>"};
    const ComposedArticle composed = ComposeArticle(item, &page);
    EXPECT_EQ(composed.source, ArticleSource::PageText);
    // Even from about 6 MiB of text, the composed page stays under 1 << 20, that is 1048576 bytes.
    EXPECT_LT(composed.page.size(), std::size_t{1} << 20);

    // Past any answer the gateway takes: not read at all.
    const std::string fifty(std::size_t{50} << 20, 'x');
    EXPECT_EQ(ComposeArticle(item, &fifty).source, ArticleSource::Summary);
}

}  // namespace
}  // namespace qen::test
