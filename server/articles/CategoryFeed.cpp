/*
 * Builds a category's RSS answer from several feeds. MergeCategory ranks every item of every feed
 * together and keeps the first item for each link, up to kMaxCategoryItems; CategoryFeedDocument
 * then writes those items, linking each to its id from ArticleIdOf rather than to its own address.
 */
#include "server/articles/CategoryFeed.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <unordered_set>

#include "articles/ArticlePages.h"

namespace qen::gateway::articles {

namespace {

// Replaces &, <, > and the double quote with entities; an apostrophe passes unchanged.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string ArticleIdOf(std::string_view address) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(address.data(), address.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string id;
    // 22 characters carry 132 bits; the first 16 bytes of the digest fill them.
    std::uint32_t bits = 0;
    int held = 0;
    // After 16 bytes, 128 bits have given 21 characters with 2 bits left over; the seventeenth
    // pass adds a zero byte, so the 22nd character holds those 2 bits and four zeros.
    for (std::size_t k = 0; k < 17 && id.size() < 22; ++k) {
        bits = (bits << 8) | (k < 16 ? digest[k] : 0);
        held += 8;
        // At most 13 bits are pending at once, so bits pushed out of the 32-bit buffer by the left
        // shift have already been used.
        while (held >= 6 && id.size() < 22) {
            held -= 6;
            id += kAlphabet[(bits >> held) & 63];
        }
    }
    return id;
}

std::vector<FeedItem> MergeCategory(const std::vector<std::vector<FeedItem>>& feeds) {
    struct Ranked {
        const FeedItem* item;
        std::size_t feed;
        std::size_t position;
    };
    std::vector<Ranked> all;
    for (std::size_t f = 0; f < feeds.size(); ++f)
        for (std::size_t p = 0; p < feeds[f].size(); ++p) all.push_back({&feeds[f][p], f, p});
    // Ties go by position first and feed second, so feeds interleave: every feed's first undated
    // item comes before any feed's second.
    std::stable_sort(all.begin(), all.end(), [](const Ranked& a, const Ranked& b) {
        const bool aDated = a.item->published != 0, bDated = b.item->published != 0;
        if (aDated != bDated) return aDated;
        if (aDated && a.item->published != b.item->published) return a.item->published > b.item->published;
        // Undated items, and items of the same moment, keep their feed's order.
        return a.position < b.position || (a.position == b.position && a.feed < b.feed);
    });
    std::vector<FeedItem> merged;
    // The views point into `feeds`, which outlives the set.
    std::unordered_set<std::string_view> seen;
    for (const Ranked& ranked : all) {
        // The cap counts kept items, so skipped duplicates don't use it up.
        if (merged.size() == kMaxCategoryItems) break;
        // The copy ranked first is kept, and a dated copy ranks ahead of an undated one.
        if (!seen.insert(ranked.item->link).second) continue;
        merged.push_back(*ranked.item);
    }
    return merged;
}

std::string CategoryFeedDocument(std::string_view categoryPath, const std::vector<FeedItem>& items,
                                 std::string_view linkBase) {
    // Trailing slashes are dropped so each item link has exactly one slash before its id.
    std::string base(linkBase);
    while (base.ends_with('/')) base.pop_back();
    const std::string heading = XmlEscaped(CategoryHeading(categoryPath));
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n<channel>\n";
    document.append("<title>").append(heading).append("</title>\n");
    document.append("<link>").append(XmlEscaped(base)).append("</link>\n");
    document.append("<description>The newest ").append(heading).append(" articles</description>\n");
    for (const FeedItem& item : items) {
        const std::string id = ArticleIdOf(item.link);
        document.append("<item>\n<title>").append(XmlEscaped(item.title)).append("</title>\n");
        document.append("<link>").append(XmlEscaped(base)).append("/").append(id).append("</link>\n");
        document.append("<guid isPermaLink=\"false\">").append(id).append("</guid>\n");
        if (item.published != 0) document.append("<pubDate>").append(FormatRfc822Date(item.published)).append("</pubDate>\n");
        document.append("</item>\n");
    }
    document.append("</channel>\n</rss>\n");
    return document;
}

}  // namespace qen::gateway::articles
