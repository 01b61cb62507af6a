/*
 * Tests building a category feed. MergeCategory combines items from several feeds, and ArticleIdOf
 * derives a fixed-length id from an article's address. CategoryFeedDocument then writes the XML
 * document the runtime downloads. The runtime side is replayed with DecodeDownloadedText and
 * ArticleFeed, so titles and ids are checked as the runtime reads them. libxml2 also confirms the
 * document is well-formed XML.
 */
#include "server/articles/CategoryFeed.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <set>
#include <string>
#include <vector>

#include "RecordedFixtures.h"
#include "articles/ArticleFeed.h"
#include "articles/ArticlePages.h"
#include "server/articles/FeedReader.h"
#include "text/HtmlText.h"
#include "text/TextEncoding.h"

namespace qen::test {
namespace {

using gateway::articles::ArticleIdOf;
using gateway::articles::CategoryFeedDocument;
using gateway::articles::FeedItem;
using gateway::articles::MergeCategory;

FeedItem Item(const std::string& title, const std::string& link, gateway::articles::FeedTime published) {
    // Both HTML strings stay empty, since only the title, link and time matter to merging.
    return {title, link, published, "", ""};
}

std::vector<std::string> Titles(const std::vector<FeedItem>& items) {
    std::vector<std::string> titles;
    for (const FeedItem& item : items) titles.push_back(item.title);
    return titles;
}

TEST(CategoryFeed, MergesTheFeedsNewestFirstEachArticleOnce) {
    const std::vector<std::vector<FeedItem>> feeds = {
        {Item("A3", "http://a/3", 300), Item("A1", "http://a/1", 100), Item("A-undated", "http://a/u", 0)},
        {Item("B4", "http://b/4", 400), Item("B2", "http://b/2", 200), Item("B-undated", "http://b/u", 0),
         Item("A3 again", "http://a/3", 50)},
    };
    EXPECT_EQ(Titles(MergeCategory(feeds)),
              (std::vector<std::string>{"B4", "A3", "B2", "A1", "A-undated", "B-undated"}));

    std::vector<FeedItem> many;
    // 150 items dated 1000 down to 851. The merge keeps 100, the last being T99, dated 901.
    for (int k = 0; k < 150; ++k) many.push_back(Item("T" + std::to_string(k), "http://m/" + std::to_string(k), 1000 - k));
    const std::vector<FeedItem> merged = MergeCategory({many});
    ASSERT_EQ(merged.size(), 100u);
    EXPECT_EQ(merged.back().title, "T99");
}

TEST(CategoryFeed, AnArticlesIdIsStableAndSafeInAnyLink) {
    // Five addresses, including an empty one. They differ only by path, scheme or query, yet each
    // must get its own id.
    const std::string addresses[] = {"http://a.example/1", "http://a.example/2", "https://a.example/1",
                                     "http://a.example/1?x=1&y=2", ""};
    std::set<std::string> ids;
    for (const std::string& address : addresses) {
        const std::string id = ArticleIdOf(address);
        // Calling ArticleIdOf twice on one address must give the same id.
        EXPECT_EQ(id, ArticleIdOf(address));
        EXPECT_EQ(id.size(), 22u);
        EXPECT_TRUE(IsUsableArticleId(id)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size(addresses));
}

// The answer as the runtime reads it: converted as a download, scanned item by item.
std::vector<ArticleEntry> AsTheRuntimeReadsIt(const std::string& document) {
    ArticleFeed feed;
    // The document passes through the same decoding as any downloaded file before its items are
    // scanned.
    const std::string text = DecodeDownloadedText(document);
    EXPECT_NE(text.find("<?xml"), std::string::npos);
    feed.ReadItems(text);
    return feed.Entries();
}

TEST(CategoryFeed, TheRuntimeReadsTheAnswersTitlesAndIds) {
    std::vector<FeedItem> items = {
        Item("Koi & <Carp> \xE2\x80\x93 caf\xC3\xA9 \xE6\xB1\xA0", "http://a.example/koi", 200),
        Item("<script>alert(1)</script> %%videoposts%% savearticle_1.html", "http://a.example/x?a=1&b=2", 100),
    };
    // The feed title comes from the part after the colon, with hyphens turned into spaces:
    // "Pond-Care" gives "Pond Care".
    const std::string document = CategoryFeedDocument("Home-and-Garden:Pond-Care.xml", items, "http://gw.example/a/");
    const std::vector<ArticleEntry> entries = AsTheRuntimeReadsIt(document);
    ASSERT_EQ(entries.size(), 2u);
    // References the runtime keeps and the browser shows as their characters.
    EXPECT_EQ(entries[0].title, "Koi &amp; &lt;Carp&gt; &#8211; caf\xE9 &#27744;");
    EXPECT_EQ(entries[0].id, ArticleIdOf("http://a.example/koi"));
    EXPECT_EQ(EscapeMarkupKeepingReferences(entries[1].title).find('<'), std::string::npos)
        << "markup in a title stays text";
    EXPECT_EQ(entries[1].id, ArticleIdOf("http://a.example/x?a=1&b=2"));
    EXPECT_NE(document.find("<title>Pond Care</title>"), std::string::npos);
    // Each item's link is the given base followed directly by the article's id. Here the base's
    // trailing slash supplies the separator.
    EXPECT_NE(document.find("<link>http://gw.example/a/" + entries[0].id + "</link>"), std::string::npos);

    // And any XML reader reads it.
    xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
}

TEST(CategoryFeed, RecordedFeedsBecomeOneCategory) {
    std::vector<std::vector<FeedItem>> feeds;
    for (const auto& [file, address] : {std::pair{"techcrunch-wordpress.xml", "http://feeds.feedburner.com/Techcrunch"},
                                        std::pair{"bofh-typo.atom", "http://www.bofh.org.uk/articles.atom"},
                                        std::pair{"xmlcom-rss10.rdf", "http://www.xml.com/xml/news.rss"}})
        feeds.push_back(gateway::articles::ReadFeed(Recorded(file), address).items);
    const std::vector<ArticleEntry> entries =
        AsTheRuntimeReadsIt(CategoryFeedDocument("Tech:News.xml", MergeCategory(feeds), "http://gw.example/article"));
    std::vector<std::string> titles;
    for (const ArticleEntry& entry : entries) titles.push_back(entry.title);
    // Five entries from three recorded feeds, in the merged order. The first title's apostrophe
    // arrives as a numeric reference.
    EXPECT_EQ(titles, (std::vector<std::string>{"Angie&#8217;s List Sets Price Range IPO At $11 To $13 Per Share; "
                                                "Valued At Over $600M",
                                                "Choosing a language for 2009", "It's not just modern music Giles...",
                                                "Processing Inclusions with XSLT", "Putting RDF to Work"}));
}

}  // namespace
}  // namespace qen::test
