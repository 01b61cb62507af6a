/*
 * Checks ExtractMainText, which takes an HTML page, its address and a title, and returns the
 * article's body as paragraphs of lines, or nothing when it finds no article. One page surrounds
 * an article with a header, navigation, share and related links, an aside, comments and a footer,
 * and only the article's prose and byline may remain. A set of pages with no real article must
 * give no result at all.
 */
#include "server/articles/MainText.h"

#include <gtest/gtest.h>

#include <string>

namespace qen::test {
namespace {

using gateway::articles::ExtractMainText;
using gateway::articles::PlainArticle;

// Flattens the paragraphs into one string for searching. Each line adds its text, then its link
// text if any, each followed by a blank, and "| " closes every paragraph. So "Koi care |" would
// match only a paragraph that ends with that heading.
std::string Words(const PlainArticle& article) {
    std::string words;
    for (const auto& paragraph : article.Paragraphs()) {
        for (const auto& line : paragraph) words += line.text + (line.linkText.empty() ? "" : " " + line.linkText) + " ";
        words += "| ";
    }
    return words;
}

const std::string kProse =
    "Koi need clean water, steady temperatures and room to swim. A pond of a thousand gallons suits three fish, "
    "and a filter sized for twice the pond's volume keeps the water clear through the summer.";

TEST(MainText, FindsTheArticleAmongTheRestOfThePage) {
    const std::string page =
        "<html><head><base href=\"https://ponds.example/blog/\"></head><body>"
        "<header class=site-header><a href=/>Ponds</a><nav><a href=/a>A</a><a href=/b>B</a></nav></header>"
        "<div id=main><article class=post><h1>Koi care</h1><p class=byline>By Ann</p>"
        "<p>" + kProse + " See <a href=\"care.html\">our care sheet</a>.</p><p>" + kProse + "</p>"
        "<ul class=share><li><a href=/tw>Tweet</a></li><li><a href=/fb>Share</a></li></ul>"
        "<div class=related><h3>Related</h3><ul><li><a href=/r1>Goldfish basics</a></li></ul></div>"
        "<p>" + kProse + "</p></article>"
        "<aside class=widget><p>" + kProse + "</p></aside>"
        "<section id=comments><p>" + kProse + "</p></section></div>"
        "<footer><p>Copyright 2024 Ponds Inc. All rights reserved by the owners of this fine site.</p></footer>"
        "</body></html>";
    const std::optional<PlainArticle> text = ExtractMainText(page, "https://ponds.example/blog/koi", "Koi Care");
    ASSERT_TRUE(text.has_value());
    const std::string words = Words(*text);
    EXPECT_EQ(text->Paragraphs().size(), 4u) << words;
    EXPECT_NE(words.find("By Ann"), std::string::npos) << words;
    EXPECT_EQ(text->Paragraphs()[1].front().href, "https://ponds.example/blog/care.html") << "resolved by <base>";
    for (const char* left : {"Koi care |", "Tweet", "Related", "Goldfish", "Copyright", "Ponds |"})
        EXPECT_EQ(words.find(left), std::string::npos) << left << " in " << words;
}

TEST(MainText, FindsNothingWhereThereIsNoArticle) {
    const std::string pages[] = {
        "",
        "<html><body><p>Too short to be an article.</p></body></html>",
        // Links with a few words between them are no prose.
        "<html><body><div>" + [] {
            std::string links;
            for (int k = 0; k < 200; ++k) links += "<p><a href=/p" + std::to_string(k) + ">A long link text, one of many</a>, x</p>";
            return links;
        }() + "</div></body></html>",
        // All of it hidden or in comments.
        "<html><body><div hidden><p>" + kProse + "</p></div><div class=comment-list><p>" + kProse +
            "</p></div></body></html>",
        // Too deep to parse.
        std::string(50000, '<') + "b>",
    };
    // Only the first 80 characters of a page are printed on failure, since some of these pages are
    // tens of thousands of bytes long.
    for (const std::string& page : pages)
        EXPECT_FALSE(ExtractMainText(page, "https://ponds.example/x", "").has_value()) << page.substr(0, 80);
}

}  // namespace
}  // namespace qen::test
