#pragma once
// An article as plain text: paragraphs of lines, a line of words that may end in one
// link. It is written as the publisher page's textarea text, the form the runtime's
// article formatter reads: the title on the first line, a blank line between paragraphs,
// a link as "[address] text" at the end of its line (the formatter takes the rest of the
// line as the link's text), and last the "Article Source:" line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qen::gateway::articles {

struct ArticleLine {
    std::string text;      // UTF-8 words, no blank at either end; before the link if there is one
    std::string href;      // the web address of the link that ends the line, or empty
    std::string linkText;  // the link's words
    bool operator==(const ArticleLine&) const = default;
};

using ArticleParagraph = std::vector<ArticleLine>;

class PlainArticle {
public:
    void Add(ArticleParagraph paragraph);
    const std::vector<ArticleParagraph>& Paragraphs() const { return paragraphs_; }
    bool Empty() const { return paragraphs_.empty(); }
    std::size_t TextLength() const { return textLength_; }  // characters, links' words included
    std::size_t LinkTextLength() const { return linkTextLength_; }

private:
    std::vector<ArticleParagraph> paragraphs_;
    std::size_t textLength_ = 0;
    std::size_t linkTextLength_ = 0;
};

// A link's text longer than this (as the formatter measures it) is written as text.
inline constexpr std::size_t kMaxLinkTextBytes = 100;

// The textarea's text as cp1252 bytes, characters cp1252 lacks as "&#N;". Text is escaped
// so that the formatter and the browser show it as it was: "&", "<", ">", "[", "]" and
// quotes as references. With `summaryOnly` the body ends with the line
// "[ORIGINAL] Read the whole article". `original` is the article's own address.
std::string TextareaText(std::string_view title, const PlainArticle& body, std::string_view original,
                         bool summaryOnly);

// The whole publisher page: cp1252, the text inside its textarea.
std::string PublisherPage(std::string_view title, std::string_view textareaText);

}  // namespace qen::gateway::articles
