/*
 * Checks ReadFeed, which takes the bytes of an RSS or Atom feed and the address it came from and
 * returns a FeedReading: a fault code and a list of FeedItems, each with a title, link, published
 * time, summary and content HTML. Recorded feeds are checked first. Small feeds built by the Rss
 * and Atom helpers then each pin down one rule: how titles, links and dates are taken, which items
 * are left out, and how declared and undeclared encodings are read. The last tests fix which feeds
 * are refused with which fault, and show that broken, deep or control-laden input still gives what
 * it can.
 */
#include "server/articles/FeedReader.h"

#include <gtest/gtest.h>

#include <string>

#include "RecordedFixtures.h"

namespace qen::test {
namespace {

using gateway::articles::FeedFault;
using gateway::articles::FeedItem;
using gateway::articles::FeedReading;
using gateway::articles::ReadFeed;

// True when part occurs anywhere in text; an empty part always matches, because find returns 0 for
// it.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each fixture is read with the address it was fetched from, and only its first item is checked in
// full. published is in seconds since 1970 UTC, and is 0 where the feed gives no date.
TEST(FeedReader, ReadsRecordedFeedsOfEachKind) {
    struct Case {
        const char* file;
        const char* address;
        std::size_t items;
        std::string title;
        std::string link;
        gateway::articles::FeedTime published;
        // fullText says whether the item carries content HTML beside its summary; inSummary is a
        // piece the summary must contain.
        bool fullText;
        std::string inSummary;
    };
    const Case cases[] = {
        // RSS 2.0 by WordPress through FeedBurner: the article's own address, not the redirector.
        {"techcrunch-wordpress.xml", "http://feeds.feedburner.com/Techcrunch", 1,
         "Angie\xE2\x80\x99s List Sets Price Range IPO At $11 To $13 Per Share; Valued At Over $600M",
         "http://techcrunch.com/2011/11/02/angies-list-prices-ipo-at-11-to-13-per-share-valued-at-over-600m/",
         1320254727, true, "Angie's List, which offers consumers"},
        // Atom with xhtml content and an html title, dates with a zone.
        {"bofh-typo.atom", "http://www.bofh.org.uk/articles.atom", 2, "Choosing a language for 2009",
         "http://www.bofh.org.uk/articles/2009/01/12/choosing-a-language-for-2009", 1231782255, true,
         "<a href=\"http://www.pragprog.com/\">Prags</a>"},
        // RSS 1.0: short descriptions only and no dates.
        {"xmlcom-rss10.rdf", "http://www.xml.com/xml/news.rss", 2, "Processing Inclusions with XSLT",
         "http://xml.com/pub/2000/08/09/xslt/xslt.html", 0, false, "Processing document inclusions"},
    };
    for (const Case& c : cases) {
        // Recorded loads the fixture file's bytes; the second argument is the address the feed was
        // fetched from.
        const FeedReading reading = ReadFeed(Recorded(c.file), c.address);
        ASSERT_EQ(reading.fault, FeedFault::None) << c.file;
        // This is an ASSERT rather than an EXPECT because front() below is undefined on an empty
        // list. A wrong count returns from the whole test, not just this case.
        ASSERT_EQ(reading.items.size(), c.items) << c.file;
        const FeedItem& first = reading.items.front();
        EXPECT_EQ(first.title, c.title) << c.file;
        EXPECT_EQ(first.link, c.link) << c.file;
        EXPECT_EQ(first.published, c.published) << c.file;
        EXPECT_EQ(!first.contentHtml.empty(), c.fullText) << c.file;
        EXPECT_TRUE(Contains(first.summaryHtml, c.inSummary)) << c.file << ": " << first.summaryHtml;
    }
    // The Atom fixture is read again so its second entry can be checked; the table only counts it.
    const FeedReading atom = ReadFeed(Recorded("bofh-typo.atom"), "http://www.bofh.org.uk/articles.atom");
    EXPECT_EQ(atom.items[1].title, "It's not just modern music Giles...");
}

// Wraps item markup in a minimal RSS 2.0 channel. The declaration parameter lets the encoding
// cases name their charset, and by default the declaration names none.
std::string Rss(const std::string& items, const std::string& declaration = "<?xml version=\"1.0\"?>") {
    return declaration + "<rss version=\"2.0\"><channel><title>Channel</title><link>http://site.example/</link>" + items +
           "</channel></rss>";
}

// Wraps entries in an Atom feed whose root carries the Atom namespace and a UTF-8 declaration.
std::string Atom(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>F</title>" +
           entries + "</feed>";
}

TEST(FeedReader, TakesTitleLinkAndDateFromEachForm) {
    struct Case {
        const char* why;
        std::string feed;
        std::string title;
        std::string link;
        gateway::articles::FeedTime published;
    };
    // In the relative case the blanks around /2024/rel are trimmed, and the path /feed/ of the
    // feed address is replaced. The html-typed Atom title is XML-decoded to Fish &lt;3
    // <b>ponds</b>, then decoded again with its tags stripped, which leaves Fish <3 ponds.
    const Case cases[] = {
        {"RSS 0.91 without a namespace or declaration",
         "<rss version=\"0.91\"><channel><item><title>Old</title><link>http://a.example/old</link></item></channel></rss>",
         "Old", "http://a.example/old", 0},
        {"a relative link is resolved against the feed's address",
         Rss("<item><title>R</title><link> /2024/rel \n</link></item>"), "R", "http://feeds.example/2024/rel", 0},
        {"xml:base comes before the feed's address",
         Rss("<item xml:base=\"https://base.example/blog/\"><title>B</title><link>post-1</link></item>"), "B",
         "https://base.example/blog/post-1", 0},
        {"without a link the permalink guid is the article",
         Rss("<item><title>G</title><guid>https://g.example/7</guid></item>"), "G", "https://g.example/7", 0},
        {"the fragment is no part of the article's address",
         Rss("<item><title>F</title><link>http://a.example/p#comments</link></item>"), "F", "http://a.example/p", 0},
        {"dates in RSS, in any zone",
         Rss("<item><title>D</title><link>http://a.example/d</link><pubDate>Sat, 01 Jul 2023 01:21:44 +0200</pubDate>"
             "</item>"),
         "D", "http://a.example/d", 1688167304},
        {"Dublin Core dates", Rss("<item xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><title>DC</title>"
                                  "<link>http://a.example/dc</link><dc:date>2020-04-21T16:00:00Z</dc:date></item>"),
         "DC", "http://a.example/dc", 1587484800},
        {"CDATA and character references in a title; blanks collapsed",
         Rss("<item><title><![CDATA[  Koi &amp; Carp ]]>\n &#8211; Ponds</title><link>http://a.example/k</link></item>"),
         "Koi &amp; Carp \xE2\x80\x93 Ponds", "http://a.example/k", 0},
        {"an untitled item is named by its first words",
         Rss("<item><description>&lt;p&gt;Water lilies need sun.&lt;/p&gt;</description>"
             "<link>http://a.example/u</link></item>"),
         "Water lilies need sun.", "http://a.example/u", 0},
        {"Atom: the alternate link, not the enclosure; published before updated",
         Atom("<entry><title type=\"html\">Fish &amp;lt;3 &lt;b&gt;ponds&lt;/b&gt;</title>"
              "<link rel=\"enclosure\" href=\"http://a.example/x.mp3\"/><link rel=\"alternate\" href=\"http://a.example/e\"/>"
              "<updated>2024-03-12T05:30:27Z</updated><published>2024-03-11T05:30:27.120+01:00</published></entry>"),
         "Fish <3 ponds", "http://a.example/e", 1710131427},
    };
    for (const Case& c : cases) {
        const FeedReading reading = ReadFeed(c.feed, "http://feeds.example/feed/");
        ASSERT_EQ(reading.items.size(), 1u) << c.why;
        EXPECT_EQ(reading.items[0].title, c.title) << c.why;
        EXPECT_EQ(reading.items[0].link, c.link) << c.why;
        EXPECT_EQ(reading.items[0].published, c.published) << c.why;
    }
}

// Only the https item survives. Links with javascript: or file:, and an item with neither a link
// nor a guid, are dropped rather than kept with an unusable link.
TEST(FeedReader, LeavesOutItemsThatLeadNowhere) {
    const std::string feed = Rss("<item><title>Script</title><link>javascript:alert(1)</link></item>"
                                 "<item><title>File</title><link>file:///etc/passwd</link></item>"
                                 "<item><title>None</title></item>"
                                 "<item><title>Kept</title><link>https://a.example/kept</link></item>");
    const FeedReading reading = ReadFeed(feed, "http://feeds.example/feed/");
    ASSERT_EQ(reading.items.size(), 1u);
    EXPECT_EQ(reading.items[0].title, "Kept");
}

// All five cases must end in the same UTF-8 title. So declared charsets are converted to UTF-8,
// numeric references and undeclared HTML entities are resolved, and bytes that are not valid UTF-8
// under a UTF-8 declaration are read as windows-1252.
TEST(FeedReader, ReadsEachDeclaredEncodingRight) {
    struct Case {
        const char* why;
        std::string feed;
    };
    // Each title is the euro sign, a right quote and an e with acute accent.
    const Case cases[] = {
        {"UTF-8", Rss("<item><title>\xE2\x82\xAC \xE2\x80\x99 \xC3\xA9</title><link>http://a.example/1</link></item>",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")},
        {"windows-1252", Rss("<item><title>\x80 \x92 \xE9</title><link>http://a.example/1</link></item>",
                             "<?xml version=\"1.0\" encoding=\"windows-1252\"?>")},
        {"ISO-8859-1, with references for what it lacks",
         Rss("<item><title>&#8364; &#8217; \xE9</title><link>http://a.example/1</link></item>",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")},
        {"cp1252 bytes in a feed that says UTF-8 are read as cp1252",
         Rss("<item><title>\x80 \x92 \xE9</title><link>http://a.example/1</link></item>",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>")},
        {"HTML entities a feed uses without declaring them",
         Rss("<item><title>&euro; &rsquo; &eacute;</title><link>http://a.example/1</link></item>")},
    };
    for (const Case& c : cases) {
        const FeedReading reading = ReadFeed(c.feed, "http://feeds.example/");
        ASSERT_EQ(reading.items.size(), 1u) << c.why;
        EXPECT_EQ(reading.items[0].title, "\xE2\x82\xAC \xE2\x80\x99 \xC3\xA9") << c.why;
    }
}

TEST(FeedReader, AnswersHostileFeedsWithNothing) {
    // Each entity level repeats the one below it ten times, so lol9 would stand for 10,000 copies
    // of lol.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY lol9 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">]>"
        "<rss><channel><item><title>&lol9;</title><link>http://a.example/1</link></item></channel></rss>";
    struct Case {
        const char* why;
        std::string feed;
        FeedFault fault;
    };
    // Entity declarations give DeclaresEntities whether they are internal, external or parameter
    // entities. Every refused feed must also give no items at all.
    const Case cases[] = {
        {"an entity bomb", laughs, FeedFault::DeclaresEntities},
        {"an external entity naming a local file",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<rss><channel><item><title>&x;</title><link>http://a.example/1</link></item></channel></rss>",
         FeedFault::DeclaresEntities},
        {"a parameter entity reaching out",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/x.dtd\"> %p;]>"
         "<rss><channel><item><title>t</title><link>http://a.example/1</link></item></channel></rss>",
         FeedFault::DeclaresEntities},
        {"an HTML page", "<!DOCTYPE html><html><body><p>Not found</p></body></html>", FeedFault::NotAFeed},
        {"more than a feed can be", Rss(std::string(gateway::articles::kMaxFeedBytes, ' ')), FeedFault::TooLarge},
        {"nothing at all", "", FeedFault::NotAFeed},
    };
    // The size case is kMaxFeedBytes blanks plus the RSS wrapper, so it exceeds the limit by the
    // wrapper's length. An empty body counts as NotAFeed.
    for (const Case& c : cases) {
        const FeedReading reading = ReadFeed(c.feed, "http://feeds.example/");
        EXPECT_EQ(reading.fault, c.fault) << c.why;
        EXPECT_TRUE(reading.items.empty()) << c.why;
    }
}

TEST(FeedReader, SurvivesBrokenAndDeepFeeds) {
    // An external document type is never fetched: the feed is read as it stands.
    const FeedReading external = ReadFeed(
        "<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"http://127.0.0.1:9/rss-0.91.dtd\">"
        "<rss><channel><item><title>Pond&nbsp;life</title><link>http://a.example/1</link></item></channel></rss>",
        "http://feeds.example/");
    ASSERT_EQ(external.items.size(), 1u);
    // &nbsp; is undeclared in XML without the external DTD, yet the title keeps a plain space
    // where it stood.
    EXPECT_EQ(external.items[0].title, "Pond life");

    // Recover mode keeps what stands before a fault.
    const FeedReading broken = ReadFeed(
        Rss("<item><title>Before</title><link>http://a.example/1</link></item><item><title>After <b></title>"),
        "http://feeds.example/");
    // Only the first item is required; what follows the unclosed <b> may or may not be kept.
    ASSERT_FALSE(broken.items.empty());
    EXPECT_EQ(broken.items[0].title, "Before");

    std::string deep = "<rss><channel><item><title>Deep</title><link>http://a.example/1</link><description>";
    for (int k = 0; k < 100000; ++k) deep += "<d>";
    // The 100000 unclosed <d> elements inside a description must not make the read fail; only the
    // fault is checked, not the items.
    const FeedReading nested = ReadFeed(deep, "http://feeds.example/");
    EXPECT_EQ(nested.fault, FeedFault::None);

    const FeedReading controls = ReadFeed(
        Rss("<item><title>A\xEF\xBF\xBE" "B\x1B" "C&#x7f;D\xC2\x85</title><link>http://a.example/1</link></item>"),
        "http://feeds.example/");
    ASSERT_EQ(controls.items.size(), 1u);
    // \xC2\x85 is U+0085, which is taken as windows-1252 byte 0x85 and becomes the ellipsis E2 80
    // A6. U+FFFE, ESC and DEL are removed.
    EXPECT_EQ(controls.items[0].title, "ABCD\xE2\x80\xA6") << "non-characters and controls go; C1 reads as cp1252";
}

}  // namespace
}  // namespace qen::test
