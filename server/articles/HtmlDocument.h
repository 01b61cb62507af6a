#pragma once
// An HTML page or fragment parsed by gumbo, refused beforehand when its elements nest too
// deep: gumbo's work grows with the square of the depth, and its tree is freed by recursion.
#include <gumbo.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qen::gateway::articles {

// Far deeper than any page a person reads; shallow enough for gumbo to stay linear.
inline constexpr int kMaxNesting = 400;
// Larger than any answer the gateway accepts (5 MB), so the limit only meets mistakes.
inline constexpr std::size_t kMaxHtmlBytes = std::size_t{8} << 20;

// Whether no element of `html` opens inside more than `limit` others, counted the way a
// parser would roughly nest them (void elements, the contents of script, style and
// comments, and elements that close themselves, such as p and li, do not nest).
bool NestingWithin(std::string_view html, int limit = kMaxNesting);

class HtmlDocument {
public:
    // `utf8` is copied; nullopt when it nests deeper than kMaxNesting or is larger than
    // kMaxHtmlBytes.
    static std::optional<HtmlDocument> Parse(std::string_view utf8);

    const GumboNode* Root() const { return parsed_->output->root; }
    // The body element (gumbo always makes one).
    const GumboNode* Body() const;

private:
    struct Parsed {
        std::string text;  // the parser's nodes point into it
        GumboOutput* output = nullptr;
        ~Parsed();
    };
    explicit HtmlDocument(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
    std::unique_ptr<Parsed> parsed_;
};

// Helpers for reading the parsed tree.
const char* AttributeOf(const GumboNode* node, const char* name);  // nullptr when absent
bool IsElement(const GumboNode* node, GumboTag tag);
const GumboVector* ChildrenOf(const GumboNode* node);  // nullptr for text nodes

}  // namespace qen::gateway::articles
