/*
 * Reads RSS and Atom feed bytes into FeedItem values with libxml2. ReadFeed parses the whole
 * document into a tree while two SAX hooks act during the parse: any entity declaration stops it
 * and marks the feed as refused, and undeclared HTML entity names become declared entities. KindOf
 * tells RSS from Atom by the root element. ReadFeed then walks the tree in document order with
 * NextInside and hands each item or entry to ReadRssItem or ReadAtomEntry, which pick one link,
 * one date, a title and the HTML texts; items still lacking a link or title are dropped.
 */
#include "server/articles/FeedReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <memory>
#include <optional>

#include "server/articles/HtmlToText.h"
#include "server/articles/ReadableText.h"
#include "server/articles/WebAddress.h"
#include "text/TextOps.h"

namespace qen::gateway::articles {

namespace {

constexpr std::size_t kLongestTitle = 250;  // characters
constexpr std::size_t kUntitledWords = 80;

// Namespace addresses are compared byte for byte with an element's namespace href.
constexpr std::string_view kAtom = "http://www.w3.org/2005/Atom";
constexpr std::string_view kRss10 = "http://purl.org/rss/1.0/";
constexpr std::string_view kRss09 = "http://my.netscape.com/rdf/simple/0.9/";
constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kContent = "http://purl.org/rss/1.0/modules/content/";
constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kFeedBurner = "http://rssnamespace.org/feedburner/ext/1.0";

// A null libxml string reads as an empty view.
std::string_view View(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

std::string_view NamespaceOf(const xmlNode* node) { return node->ns ? View(node->ns->href) : std::string_view(); }

// An empty `ns` matches an element in no namespace, because NamespaceOf gives an empty view then.
bool Is(const xmlNode* node, std::string_view name, std::string_view ns) {
    return node->type == XML_ELEMENT_NODE && View(node->name) == name && NamespaceOf(node) == ns;
}

// RSS elements stand in no namespace (0.9x, 2.0) or in the RSS 1.0 or 0.90 one.
bool IsRss(const xmlNode* node, std::string_view name) {
    if (node->type != XML_ELEMENT_NODE || View(node->name) != name) return false;
    const std::string_view ns = NamespaceOf(node);
    return ns.empty() || ns == kRss10 || ns == kRss09;
}

struct XmlTextFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlTextFree>;

std::string Attribute(const xmlNode* node, const char* name) {
    // xmlGetProp returns an allocated copy, which XmlText releases; a missing attribute gives an
    // empty string.
    const XmlText value(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
    return std::string(View(value.get()));
}

// The node after `node` in document order within `root`, not entering `node` when
// `enter` is false.
const xmlNode* NextInside(const xmlNode* node, const xmlNode* root, bool enter) {
    // Climbs to the nearest ancestor with a following sibling and stops at `root`, so the walk
    // never leaves `root`'s subtree; called on `root` itself with `enter` false, it returns
    // nullptr.
    if (enter && node->type == XML_ELEMENT_NODE && node->children) return node->children;
    while (node != root) {
        if (node->next) return node->next;
        node = node->parent;
    }
    return nullptr;
}

// The text of an element: its text and CDATA, and the HTML entities a feed may use
// without declaring them ("&nbsp;") as their characters.
std::string TextOf(const xmlNode* element) {
    std::string text;
    // The walk enters child elements, so the text of nested markup is included as well.
    for (const xmlNode* node = element->children; node;) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            text += View(node->content);
        } else if (node->type == XML_ENTITY_REF_NODE) {
            // A reference whose name is not an HTML entity adds nothing.
            if (const htmlEntityDesc* entity = htmlEntityLookup(node->name)) {
                xmlChar bytes[8];
                // The code point is written as UTF-8, and the length says how many bytes to
                // append.
                const int length = xmlCopyCharMultiByte(bytes, static_cast<int>(entity->value));
                if (length > 0) text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
            }
        }
        node = NextInside(node, element, true);
    }
    return text;
}

bool HasElementChild(const xmlNode* element) {
    for (const xmlNode* child = element->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) return true;
    return false;
}

// Markup of an element: escaped HTML as its text, or markup written inline (Atom's
// xhtml, and feeds that put unescaped HTML into a description) written out again.
std::string HtmlOf(xmlDoc* doc, const xmlNode* element) {
    // Only direct children are checked: an element holding text alone is taken as escaped HTML and
    // its text is returned.
    if (!HasElementChild(element)) return ReadableUtf8(TextOf(element));
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), xmlBufferFree);
    if (!buffer) return {};
    // Each child is serialized with xmlNodeDump, without indentation, into one buffer.
    for (xmlNode* child = element->children; child; child = child->next)
        xmlNodeDump(buffer.get(), doc, child, 0, 0);
    return ReadableUtf8(View(xmlBufferContent(buffer.get())));
}

std::string PlainTitle(std::string text) {
    return CutAtWord(CollapseWhitespace(ReadableUtf8(text)), kLongestTitle);
}

// An Atom text construct ("text", "html" or "xhtml") as HTML.
std::string AtomHtml(xmlDoc* doc, const xmlNode* element) {
    const std::string type = ToLowerAscii(Attribute(element, "type"));
    // Any other type, including none, is plain text and is turned into HTML by PlainTextAsHtml.
    if (type == "html" || type == "xhtml" || type == "text/html" || type == "application/xhtml+xml")
        return HtmlOf(doc, element);
    return PlainTextAsHtml(ReadableUtf8(TextOf(element)));
}

std::string AtomTitle(xmlDoc* doc, const xmlNode* element) {
    const std::string type = ToLowerAscii(Attribute(element, "type"));
    // Markup titles are flattened to one plain line before PlainTitle; only the short type names
    // count as markup here.
    if (type == "html" || type == "xhtml") return PlainTitle(HtmlToPlainLine(HtmlOf(doc, element)));
    return PlainTitle(TextOf(element));
}

std::string BaseOf(xmlDoc* doc, const xmlNode* node, std::string_view feedAddress) {
    // xmlNodeGetBase returns an allocated string, freed by XmlText; when the tree gives no base,
    // the feed's own address is used.
    const XmlText base(xmlNodeGetBase(doc, node));
    return base ? std::string(View(base.get())) : std::string(feedAddress);
}

std::string LinkTo(xmlDoc* doc, const xmlNode* node, std::string_view feedAddress, std::string_view reference) {
    const auto address = ResolveWebAddress(BaseOf(doc, node, feedAddress), reference);
    // An address that cannot be resolved yields an empty link, which ReadFeed treats as having no
    // link.
    return address ? WithoutFragment(*address) : std::string();
}

FeedItem ReadRssItem(xmlDoc* doc, const xmlNode* item, std::string_view feedAddress) {
    FeedItem read;
    std::string link, guidLink, originalLink;
    std::optional<FeedTime> pubDate, dcDate;
    for (const xmlNode* child = item->children; child; child = child->next) {
        // Only the first title, link, description and encoded content are kept.
        if (IsRss(child, "title")) {
            if (read.title.empty()) read.title = PlainTitle(TextOf(child));
        } else if (IsRss(child, "link")) {
            if (link.empty()) link = LinkTo(doc, child, feedAddress, TextOf(child));
        } else if (IsRss(child, "guid")) {
            // A guid is a link unless isPermaLink says false, in any letter case and with blanks
            // trimmed; a later guid replaces an earlier one.
            if (ToLowerAscii(TrimWhitespace(Attribute(child, "isPermaLink"))) != "false")
                guidLink = LinkTo(doc, child, feedAddress, TextOf(child));
        } else if (IsRss(child, "pubDate")) {
            // A later pubDate replaces an earlier one, and one that cannot be read leaves none.
            pubDate = ParseRfc822Date(TextOf(child));
        } else if (Is(child, "date", kDublinCore)) {
            dcDate = ParseIsoDate(TextOf(child));
        } else if (IsRss(child, "description")) {
            if (read.summaryHtml.empty()) read.summaryHtml = HtmlOf(doc, child);
        } else if (Is(child, "encoded", kContent)) {
            if (read.contentHtml.empty()) read.contentHtml = HtmlOf(doc, child);
        } else if (Is(child, "origLink", kFeedBurner)) {
            // A feed relayed through FeedBurner links to its redirector; this is the article.
            originalLink = LinkTo(doc, child, feedAddress, TextOf(child));
        }
    }
    // Link order: FeedBurner's original link, then <link>, then a permalink guid.
    read.link = !originalLink.empty() ? originalLink : !link.empty() ? link : guidLink;
    // A missing or unreadable pubDate falls back to dc:date, then to 0.
    read.published = pubDate ? *pubDate : dcDate.value_or(0);
    return read;
}

FeedItem ReadAtomEntry(xmlDoc* doc, const xmlNode* entry, std::string_view feedAddress) {
    FeedItem read;
    std::string alternate, anyLink, id;
    std::optional<FeedTime> published, updated;
    for (const xmlNode* child = entry->children; child; child = child->next) {
        if (Is(child, "title", kAtom)) {
            if (read.title.empty()) read.title = AtomTitle(doc, child);
        } else if (Is(child, "link", kAtom)) {
            const std::string rel = TrimWhitespace(Attribute(child, "rel"));
            const std::string address = LinkTo(doc, child, feedAddress, Attribute(child, "href"));
            // A link with no rel counts as alternate, and the first alternate is kept.
            if ((rel.empty() || rel == "alternate") && alternate.empty()) alternate = address;
            // The fallback is the first link of any other relation, except those marked enclosure,
            // self or replies.
            if (anyLink.empty() && rel != "enclosure" && rel != "self" && rel != "replies") anyLink = address;
        } else if (Is(child, "id", kAtom)) {
            // The id is resolved like a link and is the last choice for the entry's address.
            id = LinkTo(doc, child, feedAddress, TextOf(child));
        } else if (Is(child, "published", kAtom)) {
            published = ParseIsoDate(TextOf(child));
        } else if (Is(child, "updated", kAtom)) {
            updated = ParseIsoDate(TextOf(child));
        } else if (Is(child, "summary", kAtom)) {
            if (read.summaryHtml.empty()) read.summaryHtml = AtomHtml(doc, child);
        } else if (Is(child, "content", kAtom)) {
            // Content given by reference is elsewhere; the page is fetched then.
            if (read.contentHtml.empty() && Attribute(child, "src").empty()) read.contentHtml = AtomHtml(doc, child);
        }
    }
    read.link = !alternate.empty() ? alternate : !anyLink.empty() ? anyLink : id;
    // published wins over updated; neither gives 0.
    read.published = published ? *published : updated.value_or(0);
    return read;
}

enum class FeedKind { None, Rss, Atom };

FeedKind KindOf(const xmlNode* root) {
    if (!root) return FeedKind::None;
    const std::string_view name = View(root->name);
    // A root named rss counts whatever its namespace; RDF and feed count only in their own
    // namespaces.
    if (name == "rss" || (name == "RDF" && NamespaceOf(root) == kRdf)) return FeedKind::Rss;
    if (name == "feed" && NamespaceOf(root) == kAtom) return FeedKind::Atom;
    return FeedKind::None;
}

struct ParseState {
    bool declaresEntities = false;
};

// An entity declaration ends the reading at once: nothing after it is parsed, so nothing
// declared is ever expanded, however deep its nesting.
void OnEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    // The flag is read after the parse returns, through the _private pointer that ReadFeed sets on
    // the context.
    static_cast<ParseState*>(parser->_private)->declaresEntities = true;
    xmlStopParser(parser);
}

// An HTML entity name ("&nbsp;", "&eacute;"), which feeds use without declaring it, is
// kept as a reference node instead of being dropped; its text is looked up when read.
xmlEntity* OnGetEntity(void* context, const xmlChar* name) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    // Predefined entities come first, then entities already in the document, which include ones
    // this hook added for earlier references to the same name.
    if (xmlEntity* predefined = xmlGetPredefinedEntity(name)) return predefined;
    xmlDoc* doc = parser->myDoc;
    if (!doc) return nullptr;
    if (xmlEntity* known = xmlGetDocEntity(doc, name)) return known;
    const htmlEntityDesc* html = htmlEntityLookup(name);
    if (!html) return nullptr;
    // xmlAddDocEntity needs an internal subset, so an empty one named feed is made when the
    // document has none.
    if (!doc->intSubset && !xmlCreateIntSubset(doc, reinterpret_cast<const xmlChar*>("feed"), nullptr, nullptr))
        return nullptr;
    // Zeroed so the UTF-8 bytes end in a NUL, since they are passed on as a string.
    xmlChar bytes[8] = {};
    if (xmlCopyCharMultiByte(bytes, static_cast<int>(html->value)) <= 0) return nullptr;
    return xmlAddDocEntity(doc, name, XML_INTERNAL_GENERAL_ENTITY, nullptr, nullptr, bytes);
}

struct ParserFree {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

FeedReading ReadFeed(std::string_view bytes, std::string_view feedAddress) {
    FeedReading reading;
    // Oversized input is refused before any parsing.
    if (bytes.size() > kMaxFeedBytes) {
        reading.fault = FeedFault::TooLarge;
        return reading;
    }
    // A context that cannot be created reports the bytes as not a feed.
    const std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
    if (!parser) {
        reading.fault = FeedFault::NotAFeed;
        return reading;
    }
    ParseState state;
    parser->_private = &state;
    // The hooks must be on this context before the parse starts.
    parser->sax->entityDecl = OnEntityDeclaration;
    parser->sax->getEntity = OnGetEntity;
    // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities stay references,
    // no document type is fetched, and libxml2 keeps its limits on depth and text size.
    const std::string base(feedAddress);
    // RECOVER keeps a tree for a malformed document, NONET forbids network access, and the last
    // two silence error and warning reports.
    const std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()), base.c_str(), nullptr,
                          XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Checked before the root, because a parse stopped at a declaration may still leave a partial
    // tree.
    if (state.declaresEntities) {
        reading.fault = FeedFault::DeclaresEntities;
        return reading;
    }
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    const FeedKind kind = KindOf(root);
    if (kind == FeedKind::None) {
        reading.fault = FeedFault::NotAFeed;
        return reading;
    }
    // The limit counts kept items, so dropped ones don't use it up.
    for (const xmlNode* node = root; node && reading.items.size() < kMaxFeedItems;) {
        const bool isItem = kind == FeedKind::Rss ? IsRss(node, "item") : Is(node, "entry", kAtom);
        if (isItem) {
            FeedItem item = kind == FeedKind::Rss ? ReadRssItem(doc.get(), node, feedAddress)
                                                  : ReadAtomEntry(doc.get(), node, feedAddress);
            // An item without a title (RSS allows one) is named by its first words.
            if (item.title.empty())
                item.title = CutAtWord(HtmlToPlainLine(item.summaryHtml.empty() ? item.contentHtml : item.summaryHtml),
                                       kUntitledWords);
            if (!item.link.empty() && !item.title.empty()) reading.items.push_back(std::move(item));
        }
        // Item elements are not entered, so an item nested inside another is not read as a
        // separate item.
        node = NextInside(node, root, !isItem);
    }
    return reading;
}

}  // namespace qen::gateway::articles
