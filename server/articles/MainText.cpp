/*
 * Finds a page's article body by scoring its elements. Collect walks the body with a stack and
 * records each element that takes part in page order with its parent's index; Accumulate sums
 * text, link text and commas up the tree; ScoreParagraphs lets every paragraph of at least 25
 * characters add score to up to five ancestors. The best candidate, scaled down by its link share,
 * and the siblings that qualify go to NodesToText, with Scorer::LeaveOut as the filter that drops
 * headers, title repeats, link lists and excluded nodes inside them. Gather must run before that
 * filter is used, because it records what is kept.
 */
#include "server/articles/MainText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/articles/HtmlDocument.h"
#include "server/articles/HtmlToText.h"
#include "server/articles/ReadableText.h"
#include "server/articles/WebAddress.h"
#include "text/TextOps.h"

namespace qen::gateway::articles {

namespace {

// Words in class and id names that mark what is not the article, and what is.
constexpr std::string_view kUnlikelyNames[] = {
    "comment", "combx",   "disqus",   "foot",   "masthead", "meta",     "outbrain", "promo",   "related",
    "scroll",  "share",   "shoutbox", "sidebar", "skyscraper", "sponsor", "shopping", "tags",    "tool",
    "widget",  "nav",     "menu",     "social", "banner",   "advert",   "popup",    "cookie",  "subscribe",
    "newsletter", "breadcrumb", "pagination", "pager", "signup"};
// Both lists match as substrings, so "content" also hits in "entry-content". A name holding both
// kinds of word is weighed both ways.
constexpr std::string_view kLikelyNames[] = {"article", "body", "content", "entry", "hentry", "main",
                                                           "page",    "post", "text",    "blog",  "story"};

// One name match weighs five times a div's starting score. Class and id count once each, so
// NameWeight lies between -50 and 50 in steps of 25.
constexpr int kNameWeight = 25;

bool ContainsAny(std::string_view names, const auto& words) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view word) { return names.find(word) != std::string_view::npos; });
}

std::string LowerAttribute(const GumboNode* node, const char* name) {
    const char* value = AttributeOf(node, name);
    // An absent attribute reads as empty, which matches no word.
    return value ? ToLowerAscii(value) : std::string();
}

// Plus for a likely name, minus for an unlikely one, for the class and the id each.
int NameWeight(const GumboNode* node) {
    // Example: class="post comments" holds "post" and "comment", so the class adds -25 and +25 and
    // weighs 0. An id of "sidebar" then brings the total to -25.
    int weight = 0;
    for (const char* attribute : {"class", "id"}) {
        const std::string names = LowerAttribute(node, attribute);
        if (names.empty()) continue;
        if (ContainsAny(names, kUnlikelyNames)) weight -= kNameWeight;
        if (ContainsAny(names, kLikelyNames)) weight += kNameWeight;
    }
    return weight;
}

bool IsUnlikely(const GumboNode* node) {
    const GumboTag tag = node->v.element.tag;
    // Containers of content are never unlikely, whatever their class or role says.
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_ARTICLE || tag == GUMBO_TAG_MAIN) return false;
    if (tag == GUMBO_TAG_NAV || tag == GUMBO_TAG_ASIDE || tag == GUMBO_TAG_FOOTER || tag == GUMBO_TAG_FORM) return true;
    const std::string role = LowerAttribute(node, "role");
    if (role == "navigation" || role == "complementary" || role == "contentinfo" || role == "banner" || role == "menu")
        return true;
    // The blank between class and id keeps a word from matching across the join. A likely word
    // anywhere keeps the element, so class "sidebar" with id "main" stays.
    const std::string names = LowerAttribute(node, "class") + " " + LowerAttribute(node, "id");
    return ContainsAny(names, kUnlikelyNames) && !ContainsAny(names, kLikelyNames);
}

// Collect skips these with their whole subtrees and does not record them, so their text counts
// toward no score and LeaveOut answers false for them.
bool IsDropped(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_IFRAME: case GUMBO_TAG_OBJECT: case GUMBO_TAG_EMBED: case GUMBO_TAG_SVG:
        case GUMBO_TAG_MATH: case GUMBO_TAG_CANVAS: case GUMBO_TAG_HEAD: case GUMBO_TAG_SELECT:
        case GUMBO_TAG_BUTTON: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_INPUT:
            return true;
        default:
            return false;
    }
}

// Used only to set the parent's hasBlockChild, which stops a div that wraps blocks from being
// scored as a paragraph itself.
bool IsBlockTag(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_ADDRESS: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_DIV: case GUMBO_TAG_DL: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FOOTER: case GUMBO_TAG_FORM:
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
        case GUMBO_TAG_H6: case GUMBO_TAG_HEADER: case GUMBO_TAG_MAIN: case GUMBO_TAG_NAV: case GUMBO_TAG_OL:
        case GUMBO_TAG_P: case GUMBO_TAG_PRE: case GUMBO_TAG_SECTION: case GUMBO_TAG_TABLE: case GUMBO_TAG_UL:
            return true;
        default:
            return false;
    }
}

bool IsHeading(GumboTag tag) {
    return tag == GUMBO_TAG_H1 || tag == GUMBO_TAG_H2 || tag == GUMBO_TAG_H3 || tag == GUMBO_TAG_H4 ||
           tag == GUMBO_TAG_H5 || tag == GUMBO_TAG_H6;
}

// The starting score of an element by what it usually holds.
double TagScore(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_DIV: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_MAIN: case GUMBO_TAG_SECTION: return 5;
        case GUMBO_TAG_PRE: case GUMBO_TAG_TD: case GUMBO_TAG_BLOCKQUOTE: return 3;
        case GUMBO_TAG_ADDRESS: case GUMBO_TAG_OL: case GUMBO_TAG_UL: case GUMBO_TAG_DL: case GUMBO_TAG_DD:
        case GUMBO_TAG_DT: case GUMBO_TAG_LI: case GUMBO_TAG_FORM: return -3;
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
        case GUMBO_TAG_H6: case GUMBO_TAG_TH: return -5;
        default: return 0;
    }
}

// What the scoring knows of one element that takes part (not dropped, not unlikely).
struct Element {
    const GumboNode* node;
    int parent;                // index, -1 at the top
    // Holds only the element's own text after Collect, and the whole subtree's after Accumulate.
    std::uint32_t text = 0;    // characters of text inside, blanks collapsed
    std::uint32_t linkText = 0;
    std::uint32_t commas = 0;
    bool hasBlockChild = false;
    // Set once a paragraph below has given the element score. Only candidates can be chosen as the
    // article.
    bool candidate = false;
    double score = 0;

    GumboTag Tag() const { return node->v.element.tag; }
    // An element without text has density 0, which avoids a division by zero. Example: 60 of 200
    // characters in links gives 0.3.
    double LinkDensity() const { return text == 0 ? 0 : static_cast<double>(linkText) / text; }
};

// Characters of a text node with blank runs counted once, and its commas.
void Measure(std::string_view text, std::uint32_t& characters, std::uint32_t& commas) {
    // Starting as blank drops a node's leading blanks, while a trailing run still counts once.
    // Example: "  a, b " counts a, the comma, one blank, b and one blank: 5 characters and 1
    // comma.
    bool blank = true;
    for (const char c : text) {
        const bool isBlank = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        // Continuation bytes are skipped, so each UTF-8 character counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        if (isBlank) {
            if (!blank) ++characters;
            blank = true;
            continue;
        }
        blank = false;
        ++characters;
        if (c == ',') ++commas;
    }
}

class Scorer {
public:
    // The passes must run in this order: Accumulate needs every element collected, parents first,
    // and ScoreParagraphs needs the summed text.
    Scorer(const HtmlDocument& document, std::string title) : title_(std::move(title)) {
        Collect(document.Body());
        Accumulate();
        ScoreParagraphs();
    }

    std::optional<int> TopCandidate() const {
        std::optional<int> top;
        for (std::size_t k = 0; k < elements_.size(); ++k) {
            if (!elements_[k].candidate) continue;
            // The strict comparison keeps the earliest candidate in page order on a tie. The
            // result is nullopt when no paragraph scored anything.
            if (!top || FinalScore(static_cast<int>(k)) > FinalScore(*top)) top = static_cast<int>(k);
        }
        return top;
    }

    // The top candidate and the neighbours that belong with it, in page order.
    std::vector<const GumboNode*> Gather(int top) {
        const Element& best = elements_[static_cast<std::size_t>(top)];
        // chosen_ holds the indices LeaveOut keeps whole.
        chosen_.push_back(top);
        if (best.parent < 0) return {best.node};
        // Example: a top final score of 40 gives a threshold of 10 (the floor), and one of 80
        // gives 16.
        const double threshold = std::max(10.0, FinalScore(top) * 0.2);
        std::vector<const GumboNode*> nodes;
        for (int sibling : ChildrenOf(best.parent)) {
            const Element& element = elements_[static_cast<std::size_t>(sibling)];
            bool join = sibling == top || (element.candidate && FinalScore(sibling) >= threshold);
            // A plain paragraph beside the article joins on its own merits. It needs over 80
            // characters with under a quarter of them in links, or it must be a short, link-free
            // paragraph that reads as a sentence.
            if (!join && element.Tag() == GUMBO_TAG_P) {
                const double density = element.LinkDensity();
                join = (element.text > 80 && density < 0.25) || (element.text > 0 && element.text <= 80 && density == 0 &&
                                                                 EndsSentence(element.node));
            }
            if (join) {
                nodes.push_back(element.node);
                chosen_.push_back(sibling);
            }
        }
        return nodes;
    }

    // Whether a node inside the chosen ones is left out of the text.
    bool LeaveOut(const GumboNode* node) const {
        if (node->type != GUMBO_NODE_ELEMENT) return false;
        const auto found = index_.find(node);
        // Nodes missing from index_ were either excluded in Collect (unlikely or hidden) or are
        // dropped tags. Elements below an excluded node were never collected, and the NodeFilter
        // contract leaves them out with their ancestor.
        if (found == index_.end()) return excluded_.contains(node);
        const int at = found->second;
        // The top candidate and the joined siblings stay, even when their class would otherwise
        // drop them.
        if (std::find(chosen_.begin(), chosen_.end(), at) != chosen_.end()) return false;
        const Element& element = elements_[static_cast<std::size_t>(at)];
        const GumboTag tag = element.Tag();
        // A heading that is mostly links, or that equals the title once lower-cased and collapsed,
        // is dropped.
        if (IsHeading(tag)) return element.LinkDensity() > 0.33 || RepeatsTitle(node);
        if (tag == GUMBO_TAG_HEADER) return true;
        const bool container = tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_DL ||
                               tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_SECTION ||
                               tag == GUMBO_TAG_FIELDSET || tag == GUMBO_TAG_P;
        if (!container) return false;
        const int weight = NameWeight(node);
        // Example: <ul class="tags"> weighs -25 and is dropped outright. A weight below
        // kNameWeight that is not negative is 0: the container has no likely word, or has words
        // that cancel. Such a container is dropped when over half its text is in links, for
        // example 30 of 40 characters.
        if (weight < 0) return true;
        // A list of links (related posts, tags, "previous") rather than prose.
        return weight < kNameWeight && element.LinkDensity() > 0.5;
    }

private:
    void Collect(const GumboNode* body) {
        struct Pending {
            const GumboNode* node;
            int parent;
        };
        // An explicit stack replaces recursion. Children are pushed in reverse so they pop in page
        // order, which makes elements_ a pre-order list where each parent's index is below its
        // children's.
        std::vector<Pending> pending{{body, -1}};
        while (!pending.empty()) {
            const auto [node, parent] = pending.back();
            pending.pop_back();
            // Text is credited to the nearest collected element above it, and Accumulate later
            // spreads it further up.
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA) {
                if (parent >= 0) {
                    Element& owner = elements_[static_cast<std::size_t>(parent)];
                    Measure(node->v.text.text, owner.text, owner.commas);
                }
                continue;
            }
            if (node->type != GUMBO_NODE_ELEMENT) continue;
            const GumboTag tag = node->v.element.tag;

            if (IsDropped(tag)) continue;
            // Unlikely and hidden elements are remembered for LeaveOut, but their subtrees are not
            // walked, so their text adds to no score.
            if (IsUnlikely(node) || AttributeOf(node, "hidden")) {
                excluded_.insert(node);
                continue;
            }
            if (parent >= 0 && IsBlockTag(tag)) elements_[static_cast<std::size_t>(parent)].hasBlockChild = true;
            const int index = static_cast<int>(elements_.size());
            elements_.push_back({node, parent});
            index_.emplace(node, index);
            const GumboVector& children = node->v.element.children;
            for (unsigned k = children.length; k-- > 0;)
                pending.push_back({static_cast<const GumboNode*>(children.data[k]), index});
        }
    }

    // Parents come before their children, so one pass backwards adds each element's
    // measures to its parent's.
    void Accumulate() {
        // Walking backwards reaches every child before its parent, so an element's totals are
        // complete when it hands them up. A link's linkText is its full text here, nested markup
        // included.
        for (std::size_t k = elements_.size(); k-- > 0;) {
            Element& element = elements_[k];
            if (element.Tag() == GUMBO_TAG_A) element.linkText = element.text;
            if (element.parent < 0) continue;
            Element& parent = elements_[static_cast<std::size_t>(element.parent)];
            parent.text += element.text;
            parent.linkText += element.linkText;
            parent.commas += element.commas;
        }
    }

    bool IsParagraph(const Element& element) const {
        const GumboTag tag = element.Tag();
        if (tag == GUMBO_TAG_P || tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TD) return true;
        // A block of words without blocks inside reads as a paragraph too.
        return (tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_SECTION || tag == GUMBO_TAG_ARTICLE) && !element.hasBlockChild;
    }

    void MakeCandidate(Element& element) {
        if (element.candidate) return;
        element.candidate = true;
        // Example: <div class="content"> starts at 5 + 25 = 30. Because this runs only once, later
        // paragraphs add to the score rather than reset it.
        element.score = TagScore(element.Tag()) + NameWeight(element.node);
    }

    void ScoreParagraphs() {
        for (Element& element : elements_) {
            // Example: 250 characters with 4 commas score 1 + 4 + 2 = 7, since the length bonus
            // counts whole hundreds up to 3. The parent gets 7, the grandparent 3.5, and the next
            // three levels get 7/6, 7/9 and 7/12.
            if (!IsParagraph(element) || element.text < 25) continue;
            const double score = 1 + element.commas + std::min(element.text / 100, 3u);
            int ancestor = element.parent;
            for (int level = 0; ancestor >= 0 && level < 5; ++level) {
                Element& holder = elements_[static_cast<std::size_t>(ancestor)];
                // Body and html never become candidates, so the article is always an element
                // inside the body.
                if (holder.Tag() == GUMBO_TAG_BODY || holder.Tag() == GUMBO_TAG_HTML) break;
                MakeCandidate(holder);
                holder.score += level == 0 ? score : level == 1 ? score / 2 : score / (level * 3);
                ancestor = holder.parent;
            }
        }
    }

    double FinalScore(int at) const {
        const Element& element = elements_[static_cast<std::size_t>(at)];
        // Example: a score of 30 with 60 of 200 characters in links gives 30 × 0.7 = 21.
        return element.score * (1 - element.LinkDensity());
    }

    // Children follow their parent in the pre-order list, so the scan starts just after it and
    // returns them in page order.
    std::vector<int> ChildrenOf(int parent) const {
        std::vector<int> children;
        for (std::size_t k = static_cast<std::size_t>(parent) + 1; k < elements_.size(); ++k)
            if (elements_[k].parent == parent) children.push_back(static_cast<int>(k));
        return children;
    }

    bool EndsSentence(const GumboNode* node) const {
        const std::string text = HtmlTextOf(node);
        // The text is collapsed first, so "Done. " ends with the period.
        return text.ends_with('.') || text.find(". ") != std::string::npos;
    }

    bool RepeatsTitle(const GumboNode* node) const {
        // An empty title matches no heading. title_ was lower-cased and collapsed by
        // ExtractMainText, so both sides compare alike.
        return !title_.empty() && ToLowerAscii(HtmlTextOf(node)) == title_;
    }

    // Takes every text, CDATA and whitespace node under root, whatever the tags, and then
    // collapses blanks.
    static std::string HtmlTextOf(const GumboNode* root) {
        std::string text;
        std::vector<const GumboNode*> pending{root};
        while (!pending.empty()) {
            const GumboNode* node = pending.back();
            pending.pop_back();
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA || node->type == GUMBO_NODE_WHITESPACE)
                text.append(node->v.text.text);
            // The name is qualified because the member ChildrenOf(int) hides the namespace
            // function inside the class.
            if (const GumboVector* children = articles::ChildrenOf(node))
                for (unsigned k = children->length; k-- > 0;) pending.push_back(static_cast<const GumboNode*>(children->data[k]));
        }
        return CollapseWhitespace(text);
    }

    std::string title_;  // lower case, blanks collapsed
    std::vector<Element> elements_;
    std::unordered_map<const GumboNode*, int> index_;
    std::unordered_set<const GumboNode*> excluded_;
    std::vector<int> chosen_;
};

// The page's <base href>, resolved against its address, or its address.
std::string BaseAddress(const HtmlDocument& document, std::string_view pageAddress) {
    // The first <base> whose href resolves against the page address wins. A page without one
    // resolves its links against its own address.
    const GumboVector* children = ChildrenOf(document.Root());
    for (unsigned k = 0; children && k < children->length; ++k) {
        const auto* head = static_cast<const GumboNode*>(children->data[k]);
        if (!IsElement(head, GUMBO_TAG_HEAD)) continue;
        const GumboVector& inHead = head->v.element.children;
        for (unsigned j = 0; j < inHead.length; ++j) {
            const auto* node = static_cast<const GumboNode*>(inHead.data[j]);
            const char* href = IsElement(node, GUMBO_TAG_BASE) ? AttributeOf(node, "href") : nullptr;
            if (!href) continue;
            if (const auto base = ResolveWebAddress(pageAddress, href)) return *base;
        }
    }
    return std::string(pageAddress);
}

bool IsSound(const PlainArticle& text) {
    if (text.TextLength() < kMinMainTextCharacters) return false;
    // Example: 300 characters with 160 in links fail, because 320 exceeds 300.
    if (text.LinkTextLength() * 2 > text.TextLength()) return false;
    // At least one real paragraph, not only a heap of short lines.
    for (const ArticleParagraph& paragraph : text.Paragraphs()) {
        std::size_t characters = 0;
        // Link words count toward a paragraph's 80 characters too.
        for (const ArticleLine& line : paragraph) characters += CharacterCount(line.text) + CharacterCount(line.linkText);
        if (characters >= 80) return true;
    }
    return false;
}

}  // namespace

std::optional<PlainArticle> ExtractMainText(std::string_view pageUtf8, std::string_view pageAddress,
                                            std::string_view title) {
    const std::optional<HtmlDocument> document = HtmlDocument::Parse(pageUtf8);
    // Nothing is returned when the page doesn't parse, when no paragraph scored any element, or
    // when the text fails IsSound.
    if (!document) return std::nullopt;
    Scorer scorer(*document, ToLowerAscii(CollapseWhitespace(title)));
    const std::optional<int> top = scorer.TopCandidate();
    if (!top) return std::nullopt;
    const std::vector<const GumboNode*> nodes = scorer.Gather(*top);
    PlainArticle text = NodesToText(nodes, BaseAddress(*document, pageAddress),
                                    [&scorer](const GumboNode* node) { return scorer.LeaveOut(node); });
    if (!IsSound(text)) return std::nullopt;
    return text;
}

}  // namespace qen::gateway::articles
