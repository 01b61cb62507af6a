/*
 * Turns parsed HTML into a PlainArticle made of paragraphs, each a run of plain lines and link
 * lines. Walk goes through gumbo's tree with an explicit stack and classifies each element through
 * RoleOf and IsHidden. Its Enter and Exit turn each role into calls on TextBuilder, which joins
 * words into lines, lines into paragraphs and paragraphs into the article. The walk stops once the
 * article is full. A link becomes its own entry with a resolved address, unless it wraps block
 * content. HtmlToPlainLine flattens a fragment to one line, and PlainTextAsHtml goes the other
 * way.
 */
#include "server/articles/HtmlToText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "server/articles/HtmlDocument.h"
#include "server/articles/ReadableText.h"
#include "server/articles/WebAddress.h"
#include "text/TextOps.h"

namespace qen::gateway::articles {

namespace {

enum class Role { Inline, Drop, Block, List, ListItem, LineBreak, Rule, Pre, Link, Cell };

// Tags not listed, such as span or em, are Inline: their text joins the surrounding line.
Role RoleOf(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_IFRAME: case GUMBO_TAG_OBJECT: case GUMBO_TAG_EMBED: case GUMBO_TAG_SVG:
        case GUMBO_TAG_MATH: case GUMBO_TAG_CANVAS: case GUMBO_TAG_FORM: case GUMBO_TAG_BUTTON:
        case GUMBO_TAG_INPUT: case GUMBO_TAG_SELECT: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_VIDEO:
        case GUMBO_TAG_AUDIO: case GUMBO_TAG_MAP: case GUMBO_TAG_HEAD: case GUMBO_TAG_TITLE:
        case GUMBO_TAG_META: case GUMBO_TAG_LINK: case GUMBO_TAG_BASE: case GUMBO_TAG_IMG:
        case GUMBO_TAG_FRAME: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_APPLET: case GUMBO_TAG_NAV:
        case GUMBO_TAG_LABEL:
            return Role::Drop;
        case GUMBO_TAG_ADDRESS: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_CENTER: case GUMBO_TAG_DD: case GUMBO_TAG_DETAILS: case GUMBO_TAG_DIV:
        case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_FIGURE: case GUMBO_TAG_FOOTER: case GUMBO_TAG_HEADER: case GUMBO_TAG_H1:
        case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6:
        case GUMBO_TAG_HGROUP: case GUMBO_TAG_MAIN: case GUMBO_TAG_P: case GUMBO_TAG_SECTION:
        case GUMBO_TAG_SUMMARY: case GUMBO_TAG_TABLE: case GUMBO_TAG_TR: case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_BODY: case GUMBO_TAG_HTML:
            return Role::Block;
        case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_MENU: case GUMBO_TAG_DIR:
            return Role::List;
        case GUMBO_TAG_LI: return Role::ListItem;
        case GUMBO_TAG_BR: return Role::LineBreak;
        case GUMBO_TAG_HR: return Role::Rule;
        case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP: return Role::Pre;
        case GUMBO_TAG_A: return Role::Link;
        case GUMBO_TAG_TD: case GUMBO_TAG_TH: return Role::Cell;
        default: return Role::Inline;
    }
}

// The hidden attribute hides a node whatever its value. The style check first drops spaces and
// tabs and lowercases, so "Display : None" still matches.
bool IsHidden(const GumboNode* node) {
    if (AttributeOf(node, "hidden")) return true;
    const char* style = AttributeOf(node, "style");
    if (!style) return false;
    std::string compact;
    for (const char* c = style; *c; ++c)
        if (*c != ' ' && *c != '\t') compact += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return compact.find("display:none") != std::string::npos || compact.find("visibility:hidden") != std::string::npos;
}

Role RoleOfNode(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) return Role::Inline;
    // Hiding outranks the tag, so a hidden div is dropped together with everything it holds.
    if (IsHidden(node)) return Role::Drop;
    return RoleOf(node->v.element.tag);
}

std::string_view TextOfNode(const GumboNode* node) {
    switch (node->type) {
        case GUMBO_NODE_TEXT: case GUMBO_NODE_WHITESPACE: case GUMBO_NODE_CDATA: return node->v.text.text;
        default: return {};
    }
}

bool IsClosingPunctuation(std::string_view utf8) {
    static constexpr std::string_view kMarks[] = {",", ".", ";", ":", "!", "?", ")", "]", "}", "'", "\"",
                                                  "\xE2\x80\x99", "\xE2\x80\x9D", "\xC2\xBB"};
    return std::any_of(std::begin(kMarks), std::end(kMarks), [&](std::string_view mark) { return utf8 == mark; });
}

// Takes the length from the lead byte and clamps it to the bytes left. A stray continuation byte
// counts as one, and 0xE2 two bytes before the end gives 2, not 3.
std::size_t CharacterLength(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, utf8.size() - at);
}

// An ordered list's first number, kept to a range no count can leave.
long ListStart(const char* start) {
    if (!start) return 1;
    // Text without leading digits reads as 0 and "7th" as 7; the clamp keeps the item counter far
    // from overflowing.
    const long value = std::strtol(start, nullptr, 10);
    return std::clamp(value, -1'000'000L, 1'000'000L);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Collects lines and paragraphs as the walk meets text, breaks and links.
class TextBuilder {
public:
    // Whitespace, including the two-byte no-break space, only sets pendingBlank_. It becomes a
    // single space once another character follows on the same line. A line's first character takes
    // the pending list mark.
    void Text(std::string_view utf8) {
        for (std::size_t at = 0; at < utf8.size();) {
            if (IsSpace(utf8[at]) || utf8.substr(at, 2) == "\xC2\xA0") {
                pendingBlank_ = true;
                // Only the no-break space reaches here with a 0xC2 lead byte, so skipping two
                // bytes stays on a character boundary.
                at += utf8[at] == '\xC2' ? 2 : 1;
                continue;
            }
            const std::size_t length = CharacterLength(utf8, at);
            const std::string_view character = utf8.substr(at, length);
            at += length;
            // Punctuation right after a link goes with the link's line, or it would begin
            // the next line of the paragraph on its own.
            if (afterLink_ && !pendingBlank_ && IsClosingPunctuation(character) &&
                paragraph_.back().linkText.size() + character.size() < kMaxLinkTextBytes) {
                paragraph_.back().linkText.append(character);
                continue;
            }
            afterLink_ = false;
            if (pendingBlank_ && !line_.empty()) line_ += ' ';
            pendingBlank_ = false;
            if (line_.empty()) line_ = prefix_, prefix_.clear();
            line_.append(character);
        }
    }

    // Each newline becomes a LineBreak, so "a\n\nb" closes a paragraph after "a" and starts "b" in
    // the next one. Runs of spaces still collapse through Text.
    void PreformattedText(std::string_view utf8) {
        for (std::size_t at = 0; at <= utf8.size();) {
            const std::size_t end = std::min(utf8.find('\n', at), utf8.size());
            std::string line(utf8.substr(at, end - at));
            std::replace(line.begin(), line.end(), '\t', ' ');
            std::replace(line.begin(), line.end(), '\r', ' ');
            Text(line);
            // A trailing newline leaves one last empty piece, which writes nothing before the loop
            // stops.
            if (end == utf8.size()) break;
            LineBreak();
            at = end + 1;
        }
    }

    void Blank() { pendingBlank_ = true; }

    // In "a<br><br>b", the first break flushes "a". The second meets an empty line with
    // breakPending_ set and closes the paragraph. Right after a link the line is empty, yet a
    // break there counts only as the first.
    void LineBreak() {
        if (line_.empty() && !afterLink_) {
            // A second break in a row ends the paragraph, as it looks on the page.
            if (!paragraph_.empty() && breakPending_) EndParagraph();
            breakPending_ = true;
            return;
        }
        FlushLine();
        breakPending_ = true;
    }

    // The link ends the current line: the words so far stand before it.
    void Link(std::string href, std::string words) {
        words = CollapseWhitespace(words);
        if (words.empty()) return;
        // When the link opens its line, the pending list mark goes with the link entry.
        if (line_.empty()) line_ = std::move(prefix_), prefix_.clear();
        paragraph_.push_back({std::move(line_), std::move(href), std::move(words)});
        line_.clear();
        afterLink_ = true;
        pendingBlank_ = false;
        breakPending_ = false;
    }

    // The next text of this paragraph begins with `prefix` (a list item's mark).
    void Prefix(std::string prefix) { prefix_ = std::move(prefix); }

    void EndParagraph() {
        FlushLine();
        // A list mark that no text or link used is discarded here.
        prefix_.clear();
        if (!paragraph_.empty()) article_.Add(std::move(paragraph_));
        paragraph_.clear();
        breakPending_ = false;
    }

    // Walk checks this before each step, so the article can end a little past the limit.
    bool Full() const { return article_.TextLength() > kMaxArticleCharacters; }

    PlainArticle Finish() {
        EndParagraph();
        return std::move(article_);
    }

private:
    void FlushLine() {
        if (!line_.empty()) paragraph_.push_back({std::move(line_), {}, {}});
        line_.clear();
        pendingBlank_ = false;
        afterLink_ = false;
        breakPending_ = false;
    }

    PlainArticle article_;
    ArticleParagraph paragraph_;
    std::string line_;
    std::string prefix_;
    // Whitespace has been seen since the last character written.
    bool pendingBlank_ = false;
    // The last thing written was a link, with no character since.
    bool afterLink_ = false;
    // A break has come with no text after it; a second one ends the paragraph.
    bool breakPending_ = false;
};

// A link's words, or nullopt when the link holds a block (a whole teaser box is no link
// text): then its content is walked as any other.
std::optional<std::string> InlineText(const GumboNode* link) {
    // Children are pushed in reverse so the stack pops them in document order. Dropped elements
    // are skipped whole and a br becomes a space. Other roles, nested links and cells included,
    // add only their text. The leave-out filter is not consulted here.
    std::string text;
    std::vector<const GumboNode*> pending{link};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node != link) {
            const Role role = RoleOfNode(node);
            if (role == Role::Drop) continue;
            if (role == Role::Block || role == Role::List || role == Role::ListItem || role == Role::Pre)
                return std::nullopt;
            if (role == Role::LineBreak) text += ' ';
        }
        text.append(TextOfNode(node));
        if (const GumboVector* children = ChildrenOf(node))
            for (unsigned k = children->length; k-- > 0;) pending.push_back(static_cast<const GumboNode*>(children->data[k]));
    }
    return text;
}

class Walk {
public:
    Walk(std::string_view base, const NodeFilter& leaveOut) : base_(base), leaveOut_(leaveOut) {}

    // Frames on an explicit stack replace recursion. Each frame keeps its role so Exit can close
    // what Enter opened once all the children are done. When the article is full, the loop stops
    // without exiting the open frames.
    void Node(const GumboNode* root) {
        struct Frame {
            const GumboNode* node;
            unsigned next;  // the child to visit next
            Role role;
        };
        if (!Enter(root)) return;
        std::vector<Frame> stack{{root, 0, RoleOfNode(root)}};
        while (!stack.empty() && !builder_.Full()) {
            Frame& frame = stack.back();
            const GumboVector* children = ChildrenOf(frame.node);
            if (!children || frame.next >= children->length) {
                Exit(frame.role);
                stack.pop_back();
                continue;
            }
            const auto* child = static_cast<const GumboNode*>(children->data[frame.next++]);
            if (Enter(child)) stack.push_back({child, 0, RoleOfNode(child)});
        }
    }

    PlainArticle Finish() { return builder_.Finish(); }

private:
    // False when the node's content is not to be walked.
    bool Enter(const GumboNode* node) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            if (preformatted_ > 0) builder_.PreformattedText(TextOfNode(node));
            else builder_.Text(TextOfNode(node));
            return false;
        }
        if (node->type == GUMBO_NODE_COMMENT) return false;
        // Left-out nodes write nothing, not even the end of a paragraph.
        if (leaveOut_ && leaveOut_(node)) return false;
        switch (RoleOfNode(node)) {
            case Role::Drop: return false;
            case Role::Block: builder_.EndParagraph(); return true;
            case Role::List: {
                builder_.EndParagraph();
                // The counter starts at the start attribute, or 1 without one. Unordered lists
                // also push a state so that Exit's pop stays paired.
                lists_.push_back({IsElement(node, GUMBO_TAG_OL), ListStart(AttributeOf(node, "start"))});
                return true;
            }
            case Role::ListItem: {
                builder_.EndParagraph();
                // Inside <ol start="3"> the items get "3. " and then "4. ". An li in a ul, or
                // outside any list, gets the bullet.
                if (!lists_.empty() && lists_.back().ordered)
                    builder_.Prefix(std::to_string(lists_.back().next++) + ". ");
                else
                    builder_.Prefix("\xE2\x80\xA2 ");  // a bullet
                return true;
            }
            case Role::LineBreak: builder_.LineBreak(); return false;
            case Role::Rule: builder_.EndParagraph(); return false;
            case Role::Pre: builder_.EndParagraph(); ++preformatted_; return true;
            // Cells are separated by a blank. Because a row is a block, the cells of one row share
            // a line with spaces between them.
            case Role::Cell: builder_.Blank(); return true;
            // When TryLink writes nothing, the link's content is walked as ordinary inline text.
            case Role::Link: return !TryLink(node);
            case Role::Inline: return true;
        }
        return true;
    }

    // Only nodes whose Enter returned true get a frame, so Drop, LineBreak and Rule never reach
    // here.
    void Exit(Role role) {
        switch (role) {
            case Role::Block: case Role::ListItem: builder_.EndParagraph(); break;
            case Role::List: builder_.EndParagraph(); if (!lists_.empty()) lists_.pop_back(); break;
            case Role::Pre: builder_.EndParagraph(); --preformatted_; break;
            case Role::Cell: builder_.Blank(); break;
            default: break;
        }
    }

    // Writes a link line when the element is a web link with words; true then.
    bool TryLink(const GumboNode* node) {
        // Inside preformatted text, links stay plain text.
        if (preformatted_ > 0) return false;
        const char* href = AttributeOf(node, "href");
        if (!href) return false;
        const std::string reference = TrimWhitespace(href);
        if (reference.empty() || reference.front() == '#') return false;  // a place on this page
        // An address that cannot be resolved against the base leaves the link's content as plain
        // text.
        const std::optional<std::string> address = ResolveWebAddress(base_, reference);
        if (!address) return false;
        std::optional<std::string> text = InlineText(node);
        // A link wrapping a block falls back to walking its content, so the block's paragraphs
        // survive.
        if (!text) return false;
        std::string words = CollapseWhitespace(*text);
        if (words.empty()) return true;  // a link around an image: nothing to read
        builder_.Link(*address, std::move(words));
        return true;
    }

    struct ListState {
        bool ordered;
        long next;
    };

    std::string base_;
    // Held by reference, so the filter must outlive the Walk; the local Walk in NodesToText does
    // not outlive its argument.
    const NodeFilter& leaveOut_;
    TextBuilder builder_;
    std::vector<ListState> lists_;
    // A count, not a flag, so nested pre elements stay preformatted until the outermost one
    // closes.
    int preformatted_ = 0;
};

}  // namespace

// One Walk serves all the nodes, so their text lands in a single article in the order given, with
// list and pre state carried across.
PlainArticle NodesToText(const std::vector<const GumboNode*>& nodes, std::string_view base, const NodeFilter& leaveOut) {
    Walk walk(base, leaveOut);
    for (const GumboNode* node : nodes) walk.Node(node);
    return walk.Finish();
}

PlainArticle HtmlToText(std::string_view html, std::string_view base) {
    const std::optional<HtmlDocument> document = HtmlDocument::Parse(html);
    // Input over the size limit, or nested too deep, yields an empty article.
    if (!document) return {};
    return NodesToText({document->Body()}, base);
}

std::string HtmlToPlainLine(std::string_view html) {
    const std::optional<HtmlDocument> document = HtmlDocument::Parse(html);
    if (!document) return {};
    std::string words;
    std::vector<const GumboNode*> pending{document->Body()};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (RoleOfNode(node) == Role::Drop) continue;
        // Each element that is not Inline adds a space when it is met, before its children, so
        // "<p>a</p><p>b</p>" keeps a and b apart.
        words.append(TextOfNode(node)).append(RoleOfNode(node) == Role::Inline ? "" : " ");
        if (const GumboVector* children = ChildrenOf(node))
            for (unsigned k = children->length; k-- > 0;) pending.push_back(static_cast<const GumboNode*>(children->data[k]));
    }
    return CollapseWhitespace(words);
}

// Escapes &, < and >. Two newlines in a row close one paragraph and open the next, consuming both,
// while a single newline becomes <br>: "a\n\nb\nc" gives "<p>a</p><p>b<br>c</p>".
std::string PlainTextAsHtml(std::string_view text) {
    std::string html = "<p>";
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '&') html += "&amp;";
        else if (c == '<') html += "&lt;";
        else if (c == '>') html += "&gt;";
        else if (c == '\n' && at + 1 < text.size() && text[at + 1] == '\n') html += "</p><p>", ++at;
        else if (c == '\n') html += "<br>";
        else html += c;
    }
    return html + "</p>";
}

}  // namespace qen::gateway::articles
