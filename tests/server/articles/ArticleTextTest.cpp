/*
 * Tests the text path for articles. HtmlToText turns markup into a PlainArticle, and TextareaText
 * then builds the textarea: the escaped title, a blank line, the body, an optional "Read the whole
 * article" link, and the "Article Source" line, all joined by CRLF. Body() cuts out only the part
 * between the title and the source line, so each case compares just what HtmlToText made of its
 * markup. Links become bracketed addresses, and characters the formatter reads as syntax are
 * written as references.
 */
#include "server/articles/HtmlToText.h"

#include <gtest/gtest.h>

#include <string>

#include "server/articles/PlainArticle.h"

namespace qen::test {
namespace {

using gateway::articles::HtmlToText;
using gateway::articles::PlainArticle;
using gateway::articles::TextareaText;

// The '&' in the query shows, in the expected source lines, that the address is escaped as &amp;
// in both the href and the text.
constexpr const char* kOriginal = "https://ponds.example/2024/koi?x=1&y=2";

// The textarea's body: what stands between the title line and the source line.
std::string Body(const std::string& html) {
    const std::string text = TextareaText("T", HtmlToText(html, "https://ponds.example/2024/koi"), kOriginal, false);
    const std::size_t begin = text.find("\r\n\r\n") + 4;
    // rfind takes the last source line, so body text containing the same words does not cut the
    // body short.
    const std::size_t end = text.rfind("\r\n\r\nArticle Source: ");
    return text.substr(begin, end - begin);
}

TEST(ArticleText, MarkupBecomesLinesAndParagraphs) {
    struct Case {
        const char* why;
        std::string html;
        std::string text;
    };
    const Case cases[] = {
        {"paragraphs get a blank line between them", "<p>One.</p>\n<p>Two\n  words.</p>", "One.\r\n\r\nTwo words."},
        {"a heading and a list: each item a paragraph of its own",
         "<h2>Care</h2><ul><li>Feed <b>twice</b></li><li>Filter</li></ul><ol start=3><li>Three</li></ol>",
         "Care\r\n\r\n\x95 Feed twice\r\n\r\n\x95 Filter\r\n\r\n3. Three"},
        {"a line break keeps a line, two end the paragraph", "<p>a<br>b<br><br>c</p>", "a\r\nb\r\n\r\nc"},
        {"images go, their alt text with them", "<p>Look <img src=x.jpg alt=\"a koi\"> here</p>", "Look here"},
        {"a link ends its line; punctuation behind it stays with it",
         "<p>See <a href=\"/care\">the <i>guide</i></a>, then rest.</p>",
         "See [https://ponds.example/care] the guide,\r\nthen rest."},
        {"links that lead nowhere or to this page are text",
         "<p><a href=\"javascript:alert(1)\">Run</a> <a href=\"#top\">Top</a> <a href=\"data:text/html,x\">D</a></p>",
         "Run Top D"},
        {"a link around an image only is nothing to read", "<p>x <a href=\"http://a.example/\"><img src=y></a></p>",
         "x"},
        {"script, style, forms and frames go",
         "<script>alert(1)</script><style>p{}</style><form><input value=v></form><iframe src=x></iframe><p>Kept</p>",
         "Kept"},
        {"references are decoded once: what was written shows", "<p>&amp;lt;b&amp;gt; &lt;i&gt; [note] \"q\"</p>",
         "&amp;lt;b&amp;gt; &lt;i&gt; &#91;note&#93; &quot;q&quot;"},
        {"what cp1252 has is a byte, the rest a reference", "<p>\xE2\x82\xAC caf\xC3\xA9 \xE6\xB1\xA0</p>",
         "\x80 caf\xE9 &#27744;"},
        {"the formatter's own words stay the article's", "<p>rel=nofollow (DSJZJKSH)</p>",
         "rel&#61;nofollow &#40;DSJZJKSH)"},
        {"an address with brackets, quotes or http:// inside is kept whole",
         "<p><a href=\"http://a.example/x?u=http://b.example/&amp;q=[1]'\">go</a></p>",
         "[http://a.example/x?u=http%3A//b.example/&amp;q=%5B1%5D%27] go"},
        {"a link's text too long for the formatter is text",
         "<p><a href=\"http://a.example/\">" + std::string(120, 'w') + "</a></p>", std::string(120, 'w')},
        {"a preformatted block keeps its lines", "<pre>a  b\n\tc</pre>", "a b\r\nc"},
    };
    for (const Case& c : cases) EXPECT_EQ(Body(c.html), c.text) << c.why;
}

TEST(ArticleText, TheTextareaHasTitleBodyAndSourceLine) {
    PlainArticle body;
    body.Add({{"First words.", "", ""}});
    // The title's markup characters are escaped. With false there is no read-more line, while true
    // in the next check adds one between the body and the source line.
    EXPECT_EQ(TextareaText("Koi <&> care", body, kOriginal, false),
              "Koi &lt;&amp;&gt; care\r\n\r\nFirst words.\r\n\r\n"
              "Article Source: <a href=\"https://ponds.example/2024/koi?x=1&amp;y=2\">"
              "https://ponds.example/2024/koi?x=1&amp;y=2</a>");
    EXPECT_EQ(TextareaText("Koi", body, kOriginal, true),
              "Koi\r\n\r\nFirst words.\r\n\r\n[https://ponds.example/2024/koi?x=1&amp;y=2] Read the whole article\r\n\r\n"
              "Article Source: <a href=\"https://ponds.example/2024/koi?x=1&amp;y=2\">"
              "https://ponds.example/2024/koi?x=1&amp;y=2</a>");
}

TEST(ArticleText, LongTextIsWrappedOnlyWhenTheFormatterWillJoinIt) {
    std::string sentence;
    // Thirty repeats of the 11-character "pond water " give a 330-character paragraph.
    for (int k = 0; k < 30; ++k) sentence += "pond water ";
    PlainArticle two, three;
    for (int k = 0; k < 2; ++k) two.Add({{sentence, "", ""}});
    for (int k = 0; k < 3; ++k) three.Add({{sentence, "", ""}});
    // Two paragraphs and the source line make two paragraph breaks: the formatter keeps
    // the lines as they are, so they must stay whole.
    EXPECT_EQ(TextareaText("T", two, kOriginal, false).find("pond\r\nwater"), std::string::npos);
    const std::string wrapped = TextareaText("T", three, kOriginal, false);
    // Only segments followed by CRLF are checked, so the long source line at the end, which has no
    // trailing CRLF, is not held to the 70-character limit.
    for (std::size_t from = 0, end; (end = wrapped.find("\r\n", from)) != std::string::npos; from = end + 2)
        EXPECT_LE(end - from, 70u) << wrapped.substr(from, end - from);
}

}  // namespace
}  // namespace qen::test
