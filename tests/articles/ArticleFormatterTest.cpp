/*
 * Checks the article formatter in several ways. Tables of raw texts are compared with their
 * expected title and body. Further tables check the naming of the site a source link leads to and
 * the linking of bare addresses. Generated bodies of exactly 2,000 characters show where
 * hard-wrapped lines start being joined. A seeded random run compares FormatArticleHtml with
 * FormatArticleHtmlLiterally on 20,000 texts built from the pieces each step looks for.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LiteralFormatter.h"
#include "articles/ArticleFormatter.h"

namespace qen::test {
namespace {

// Footers for article id "77", the id these tests pass to the formatter; the unsave form is used
// when the article is saved.
const std::string kSaveFooter =
    "<DIV class='articlefootlinks'><a href='savearticle_77.html'>Save this article</a></DIV><BR><BR>";
const std::string kUnsaveFooter =
    "<DIV class='articlefootlinks'><a href='unsavearticle_77.html'>Delete this article from the Saved Articles "
    "list</a></DIV><BR><BR>";
// The article directory the tests read from.
const ArticleSite kSite{"ezine.example", "EzineArticles.com"};
// The source anchor is kept as written and followed by the site's label, because its host is the
// host of kSite.
const std::string kViewOnSite =
    "<DIV class='articlefootlinks'><a href='http://ezine.example/?expert=Ann'>View this article on "
    "EzineArticles.com</a></DIV>";

TEST(ArticleFormatter, FormatsEachPartOfTheText) {
    struct Case {
        const char* why;
        std::string raw;
        bool saved;
        std::string title;
        std::string body;
    };
    // Breaks are only normalized when \r and \n counts differ. "Title\r\nA\n\rB" has two of each,
    // so "A\n\rB" stays and, holding no "\r\n", gets no <br>. "T\nA(DSJZJKSH)B" has no \r at all,
    // so every break and the marker become "\r\n", giving "A\r\nB". With no paragraph break, that
    // line break becomes "<br><br>\r\n".
    const Case cases[] = {
        // Line breaks.
        {"line feeds alone become \\r\\n", "Title\nFirst line\nSecond line", false, "Title",
         "First line<br><br>\r\nSecond line"},
        {"carriage returns alone too", "Title\rA\rB", false, "Title", "A<br><br>\r\nB"},
        {"as many \\r as \\n: mixed breaks stay", "Title\r\nA\n\rB", false, "Title", "A\n\rB"},
        {"text holding the marker itself gets a break there", "T\nA(DSJZJKSH)B", false, "T", "A<br><br>\r\nB"},
        // Title.
        {"the title line is trimmed, the body starts at its first character",
         "  \r\n\t Title text \t\r\n   Body", false, "Title text", "Body"},
        {"no line break: no title, all of it is body", "Only one line ", false, "", "Only one line"},
        {"empty text", "", false, "", ""},
        // Link attributes and bare addresses.
        {"link attributes go; the address inside the tag stays as it is",
         "T\r\nSee <a href=\"http://x.example/\" rel=nofollow target=\"_new\">the site</a> now", false, "T",
         "See <a href=\"http://x.example/\"  >the site</a> now"},
        {"bare addresses end at a comma, a blank or a tag; https stays plain",
         "T\r\nVisit http://a.example/x, or http://b.example/y<br> and https://c.example", false, "T",
         "Visit <a href=\"http://a.example/x\">http://a.example/x</a>, or "
         "<a href=\"http://b.example/y\">http://b.example/y</a><br> and https://c.example"},
        // Bracketed addresses.
        {"a bracketed address links the rest of its line",
         "T\r\n[http://a.example]Click here\r\nMore text", false, "T",
         "<a href=\"http://a.example\">Click here</a><br><br>\r\nMore text"},
        {"a bracketed note goes", "T\r\nText [a note] here", false, "T", "Text  here"},
        {"too long a link text stays plain", "T\r\n[http://a.example]" + std::string(101, 'z'), false, "T",
         std::string(101, 'z')},
        // Source line.
        {"the source line becomes the save link and the link to the article's site",
         "T\r\nBody\r\n\r\nArticle Source: <a href='http://ezine.example/?expert=Ann'>Ann Writer</a>", false, "T",
         "Body<br>\r\n<br>\r\n" + kSaveFooter + kViewOnSite},
        {"a saved article gets the unsave link",
         "T\r\nBody\r\n\r\nArticle Source: <a href='http://ezine.example/?expert=Ann'>Ann Writer</a>", true, "T",
         "Body<br>\r\n<br>\r\n" + kUnsaveFooter + kViewOnSite},
        {"a source link whose text is its address: the text is linked, the source link kept whole",
         "T\r\nArticle Source: <a href='http://ezine.example/?expert=Ann'>http://ezine.example/?expert=Ann</a>",
         false, "T", kSaveFooter + kViewOnSite + "</a>"},
        {"a source line without its end stays", "T\r\nArticle Source: <a href='x'", false, "T",
         "Article Source: <a href='x'"},
        // Tabs, empty lines and breaks.
        {"tabs become blanks; runs of breaks become one empty line", "T\r\nA\tB\r\n\r\n\r\n\r\nC", false, "T",
         "A B<br><br>\r\n<br><br>\r\nC"},
        {"lines of one or two blanks are empty lines",
         "Title\r\nOne.\r\n \r\nTwo.\r\n  \r\nThree, with enough text to pass thirty.", false, "Title",
         "One.<br>\r\n<br>\r\nTwo.<br>\r\n<br>\r\nThree, with enough text to pass thirty."},
        {"a paragraph break only in the last 30 characters: every line is a paragraph",
         "T\r\nLine one of a long enough text\r\nLine two of the text that goes on and on\r\n\r\nEnd.", false, "T",
         "Line one of a long enough text<br><br>\r\nLine two of the text that goes on and on<br><br>\r\n"
         "<br><br>\r\nEnd."},
        {"breaks at the end are trimmed", "T\r\nBody  \r\n\r\n", false, "T", "Body  <br><br>\r\n<br><br>"},
    };
    for (const Case& c : cases) {
        const FormattedArticle article = FormatArticleHtml(c.raw, "77", c.saved, kSite);
        EXPECT_EQ(article.title, c.title) << c.why;
        EXPECT_EQ(article.body, c.body) << c.why;
    }
}

TEST(ArticleFormatter, NamesTheSiteTheSourceLinkLeadsTo) {
    struct Case {
        const char* why;
        std::string anchor;
        ArticleSite site;
        std::string name;
    };
    // Hosts are compared with their port and named in lower case. A host spelt as a number is
    // named in dotted form, so "0x7f.1" becomes 127.0.0.1. When the href is missing or leads to no
    // host, the site's label is used instead.
    const Case cases[] = {
        {"another site: its host", "<a href=\"https://www.TechCrunch.com/2011/x/\">", kSite, "www.techcrunch.com"},
        {"the directory's own host: its label", "<a href='http://ezine.example/?expert=Ann'>", kSite,
         "EzineArticles.com"},
        {"the directory's host with a port", "<a href=http://127.0.0.1:8765/?id=1>", {"127.0.0.1:8765", "Local"},
         "Local"},
        {"a label of the package's own", "<a href='http://ezine.example/a'>", {"ezine.example", "Pond Library"},
         "Pond Library"},
        {"an address no browser follows as written: the label", "<a href='javascript:alert(1)'>", kSite,
         "EzineArticles.com"},
        {"a host spelt as a number is named as the browser reads it", "<a href='http://0x7f.1/'>", kSite, "127.0.0.1"},
        {"no href at all", "<a name='x'>", kSite, "EzineArticles.com"},
    };
    for (const Case& c : cases) EXPECT_EQ(SourceSiteName(c.anchor, c.site), c.name) << c.why;
}

// A body of exactly 2,000 characters: four paragraphs and `lineBreaks` single breaks
// spread over them, the rest letters.
std::string HardWrapped(int lineBreaks) {
    // Each paragraph has one line more than its breaks, so the four paragraphs hold lineBreaks + 4
    // lines.
    const int lines = lineBreaks + 4;
    // Three paragraph separators of four characters and two characters for each single break leave
    // the rest for letters: for 20 breaks, 2000 - 12 - 40 = 1948.
    const int letters = 2000 - 3 * 4 - lineBreaks * 2;
    std::string body;
    int line = 0;
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
        if (paragraph > 0) body += "\r\n\r\n";
        // Breaks are dealt out evenly, the first lineBreaks % 4 paragraphs taking one more line;
        // for 20 breaks each paragraph gets six lines, and the lines add up to lineBreaks + 4.
        const int linesHere = lineBreaks / 4 + 1 + (paragraph < lineBreaks % 4 ? 1 : 0);
        for (int k = 0; k < linesHere; ++k, ++line) {
            if (k > 0) body += "\r\n";
            // Letters are spread the same way: 1948 over 24 lines is 81 remainder 4, so the first
            // four lines get 82. Paragraph k is written with the k-th letter from 'a', so the
            // first paragraph is all 'a'.
            body += std::string(letters / lines + (line < letters % lines ? 1 : 0), 'a' + paragraph);
        }
    }
    return body;
}

TEST(ArticleFormatter, JoinsHardWrappedLinesIntoParagraphs) {
    struct Case {
        int lineBreaks;
        bool joined;
    };
    // By the defined steps, lines are joined when there are more than two paragraph breaks and at
    // least size / 100 single breaks. With 2,000 characters that threshold is 20, so 20 and 60
    // breaks are joined and 19 are not.
    for (const Case c : {Case{20, true}, Case{19, false}, Case{60, true}}) {
        const std::string body = HardWrapped(c.lineBreaks);
        ASSERT_EQ(body.size(), 2000u);
        // The title line is split off first, so the text the joining rule measures is exactly the
        // 2,000 generated characters.
        const std::string html = FormatArticleHtml("Title\r\n" + body, "1", false).body;

        std::size_t breaks = 0;
        // Each search starts one past the last match, so every "<br>" is counted.
        for (std::size_t at = html.find("<br>"); at != std::string::npos; at = html.find("<br>", at + 1)) ++breaks;
        // A paragraph break is two <br>; a kept line break one more.
        EXPECT_EQ(breaks, c.joined ? 6u : 6u + c.lineBreaks) << c.lineBreaks;
        if (c.joined) {
            // Joined lines of the first paragraph meet with a blank in place of their break, so
            // its letters appear on both sides of one.
            EXPECT_NE(html.find("aaa aaa"), std::string::npos) << "lines are joined by a blank";
        }
    }
}

TEST(ArticleFormatter, LinksBareAddressesOutsideTagsOnly) {
    struct Case {
        const char* why;
        std::string text;
        std::string linked;
    };
    // As in the defined steps, an address ends at a byte of 32 or below, at a byte from 0x80 up,
    // at '<' or at ','. It is left alone when an earlier '<' has no later '>' before it, or when a
    // '[' stands right before it.
    const Case cases[] = {
        {"inside a tag", "<a href='http://a.example'>x</a>", "<a href='http://a.example'>x</a>"},
        {"after a tag", "<b>http://a.example</b>", "<b><a href=\"http://a.example\">http://a.example</a></b>"},
        {"behind a bracket", "[http://a.example]x", "[http://a.example]x"},
        {"a stray < before an address counts as a tag", "1 < 2 http://a", "1 < 2 http://a"},
        {"a byte from 0x80 up ends an address", "http://caf\xE9.example",
         "<a href=\"http://caf\">http://caf</a>\xE9.example"},
        {"an address alone", "http://", "<a href=\"http://\">http://</a>"},
        {"addresses back to back with a blank", "http://a http://b",
         "<a href=\"http://a\">http://a</a> <a href=\"http://b\">http://b</a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(LinkBareAddresses(c.text), c.linked) << c.why;
}

TEST(ArticleFormatter, AgreesWithTheStepsAsDefined) {
    // The characters each step looks for, so that random texts reach every branch.
    const std::string pieces[] = {
        "\r", "\n", "\r\n", "\r\n\r\n", "\r\n \r\n", "\r\n  \r\n", " ", "\t", "x", "Word", ",", "<", ">",
        "[", "]", "http://", "https://", "[http://a]", "Article Source: <a", "</a>", " href='http://s'>",
        "rel=nofollow", "target=\"_new\"", "(DSJZJKSH)", "(DSJ", "\xE9", std::string(45, 'w'),
    };
    // Seeded with a fixed value, so every run formats the same 20,000 texts.
    std::mt19937 random(77);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    // Up to 50 pieces to a text; a draw of zero gives an empty text.
    std::uniform_int_distribution<int> length(0, 50);
    for (int round = 0; round < 20000; ++round) {
        std::string raw;
        for (int n = length(random); n > 0; --n) raw += pieces[piece(random)];
        // Odd rounds format as saved, so both footer forms are compared.
        const bool saved = round % 2 == 1;
        // Stops at the first text where the two formatters differ and prints that text.
        ASSERT_EQ(FormatArticleHtml(raw, "77", saved, kSite), FormatArticleHtmlLiterally(raw, "77", saved, kSite))
            << raw;
    }
}

}  // namespace
}  // namespace qen::test
