/*
 * Guards gumbo with a cheap scan of the raw text and owns what gumbo returns. NestingWithin steps
 * from one '<' to the next, counting open elements while skipping comments, the contents of
 * raw-text elements, and void or self-closing tags. Parse runs that scan and the size check before
 * giving gumbo a private copy of the input. The copy and gumbo's tree live together in a heap-held
 * Parsed, whose destructor frees the tree. The free helpers read nodes of that tree and return
 * null for node kinds that have no attributes or children.
 */
#include "server/articles/HtmlDocument.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qen::gateway::articles {

namespace {

// Elements that never hold others, or that a parser closes when the next one of their
// kind (or their parent's end) comes.
constexpr std::string_view kNotNesting[] = {
    "area", "base", "br",   "col",      "embed",  "hr",    "img",   "input", "link",  "meta",
    "param", "source", "track", "wbr",  "p",      "li",    "dt",    "dd",    "option", "optgroup",
    "tr",   "td",    "th",   "tbody",    "thead",  "tfoot", "colgroup", "rt", "rp"};

// Their content is text to the parser, whatever it looks like.
constexpr std::string_view kRawText[] = {"script", "style", "textarea", "title", "xmp", "plaintext"};

// Casting through unsigned char keeps tolower defined for bytes above 127, which are negative in a
// signed char.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Lowercases the name starting at `at`, stopping at the first byte that is not a letter or digit
// or after 16 characters: "<DIV class=x>" gives "div", and "</ p>" gives an empty name.
std::string TagNameAt(std::string_view html, std::size_t at) {
    std::string name;
    while (at < html.size() && name.size() < 16 && std::isalnum(static_cast<unsigned char>(html[at])))
        name += Lower(html[at++]);
    return name;
}

bool Contains(const auto& names, std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Only positions holding '<' are tried, and `needle` must already be lowercase, since only the
// page's bytes are lowered. Once one '<' sits too close to the end for the needle to fit, every
// later one does too, so the search stops there.
std::size_t FindIgnoringCase(std::string_view html, std::string_view needle, std::size_t from) {
    for (std::size_t at = html.find('<', from); at != std::string_view::npos; at = html.find('<', at + 1)) {
        if (at + needle.size() > html.size()) return std::string_view::npos;
        bool same = true;
        for (std::size_t k = 0; k < needle.size() && same; ++k) same = Lower(html[at + k]) == needle[k];
        if (same) return at;
    }
    return std::string_view::npos;
}

}  // namespace

bool NestingWithin(std::string_view html, int limit) {
    int depth = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        if (html.substr(at, 4) == "<!--") {
            const std::size_t end = html.find("-->", at + 4);
            // An unclosed comment swallows the rest of the page, so nothing after it can nest.
            if (end == std::string_view::npos) return true;
            at = end;
            continue;
        }
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        const std::string name = TagNameAt(html, at + (closing ? 2 : 1));
        // Names must begin with a letter, so "<3", "<!DOCTYPE" and "</>" are passed over as text.
        if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) continue;
        if (closing) {
            // The floor at zero means a run of stray end tags cannot make room for later open
            // tags.
            if (!Contains(kNotNesting, name)) depth = std::max(0, depth - 1);
            continue;
        }
        const std::size_t tagEnd = html.find('>', at);
        if (tagEnd == std::string_view::npos) return true;
        if (Contains(kRawText, name)) {
            const std::size_t end = FindIgnoringCase(html, "</" + name, tagEnd);
            if (end == std::string_view::npos) return true;
            at = end;
            continue;
        }
        // Self-closing tags and kNotNesting elements are not counted. With limit 400, the 401st
        // element opened inside the others returns false.
        if (Contains(kNotNesting, name) || html[tagEnd - 1] == '/') continue;
        if (++depth > limit) return false;
    }
    return true;
}

HtmlDocument::Parsed::~Parsed() {
    if (output) gumbo_destroy_output(&kGumboDefaultOptions, output);
}

std::optional<HtmlDocument> HtmlDocument::Parse(std::string_view utf8) {
    if (utf8.size() > kMaxHtmlBytes || !NestingWithin(utf8)) return std::nullopt;
    // Parsed sits on the heap, so the copied text that gumbo's nodes point into keeps its address
    // when the HtmlDocument is moved into the optional.
    auto parsed = std::make_unique<Parsed>();
    parsed->text.assign(utf8);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // errors are not wanted, and recording them costs time
    parsed->output = gumbo_parse_with_options(&options, parsed->text.data(), parsed->text.size());
    if (!parsed->output) return std::nullopt;
    return HtmlDocument(std::move(parsed));
}

const GumboNode* HtmlDocument::Body() const {
    const GumboVector* children = ChildrenOf(Root());
    // Looks only among the root's direct children, and falls back to the root itself if none of
    // them is a body.
    for (unsigned k = 0; children && k < children->length; ++k) {
        const auto* child = static_cast<const GumboNode*>(children->data[k]);
        if (IsElement(child, GUMBO_TAG_BODY)) return child;
    }
    return Root();
}

const char* AttributeOf(const GumboNode* node, const char* name) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return nullptr;
    const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

bool IsElement(const GumboNode* node, GumboTag tag) {
    return (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) && node->v.element.tag == tag;
}

const GumboVector* ChildrenOf(const GumboNode* node) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT: return &node->v.document.children;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: return &node->v.element.children;
        default: return nullptr;
    }
}

}  // namespace qen::gateway::articles
