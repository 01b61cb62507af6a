/*
 * Drives an ArticleLibrary built over a fake UI, fetcher and settings, a VideoStore and a
 * ContentSite whose work folder is a temporary folder. Each test checks the link outcomes it
 * returns, the pages it writes there, the requests the fetcher saw, the store's viewed and saved
 * articles and the messages shown. The calls follow the view's order: ShowArticlesPage decides
 * whether the waiting page is shown, PrepareArticlesPage fetches the feed and writes the list, and
 * ListBuilt turns false once anything the list shows has changed. OpenArticle,
 * BuildCurrentArticlePage, SaveArticle and UnsaveArticle each act on one article id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "articles/ArticleLibrary.h"
#include "fakes/EndpointVariables.h"
#include "fakes/FakeFetcher.h"
#include "fakes/FakeSettings.h"
#include "fakes/FakeUi.h"
#include "fakes/TempDir.h"
#include "package/ContentSite.h"
#include "store/VideoStore.h"
#include "web/Endpoints.h"

namespace qen::test {
namespace {

// Each %%name%% slot shows up in the checked output: the page title, the left and right header
// texts in brackets, and the posts after the line break.
constexpr const char* kTemplate = "<title>%%pagetitle%%</title>[%%toplefttext%%][%%toprighttext%%]\n%%videoposts%%";
// The feed address expected from the ArticleFeedHost setting and the category "Pets:Dogs.xml"
// given in the fixture.
constexpr const char* kFeedAddress = "http://feeds.test/category/Pets:Dogs.xml";
// The end of every article page, after its footer links.
const std::string kFoot =
    "<BR><BR><DIV class='articlefootlinks'><a href='goback.html'>Go back to article list</a></DIV>";
const std::string kBackLink = "<a href='goback.html'>Go back to article list</a>";

std::string Feed(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string feed = "<?xml version=\"1.0\"?><rss><channel>";
    for (const auto& [title, id] : items)
        feed += "<item><title>" + title + "</title><link>http://site.test/" + id + "</link></item>";
    return feed + "</channel></rss>";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ArticleLibraryTest : public ::testing::Test {
protected:
    ArticleLibraryTest() {
        ClearEndpointVariables(environment);
        // site.test is the article host. Source links that lead there are named by the site's
        // label, as the package label case shows.
        settings.strings[{"Endpoints", "ArticleFeedHost"}] = "feeds.test";
        settings.strings[{"Endpoints", "ArticleSiteHost"}] = "site.test";
        // Two items, ids 10 and 20, unless a test replaces this answer.
        fetcher.answers[kFeedAddress] = Feed({{"First Article", "10"}, {"Second Article", "20"}});
        UseSite(dir.path(), "Pets:Dogs.xml");
    }

    // A new ArticleLibrary is made over the same fakes, store and settings each time, so a test
    // can switch the work folder or category midway.
    void UseSite(const Path& folder, const std::string& category) {
        site.WorkFolder = folder;
        site.PageTemplate = kTemplate;
        site.Niche = "Dogs";
        site.ArticleCategory = category;
        library = std::make_unique<ArticleLibrary>(ui, fetcher, store, settings, site);
    }

    // The address of a page of the work folder as the view takes it.
    std::string Address(const std::string& name) const { return (dir / name).Bytes(); }

    void AnswerArticle(const std::string& id, const std::string& text) {
        // The article text is served inside a textarea on the page at the ezinepublisher address
        // for that id.
        fetcher.answers["http://site.test/ezinepublisher/?id=" + id] = "<html><textarea>" + text + "</textarea>";
    }

    std::string Page(const std::string& name) const { return ReadFile(dir / name); }
    bool PageExists(const std::string& name) const { return Exists(dir / name); }
    // Counts only requests for the feed, so article fetches leave the count alone.
    std::size_t FeedRequests() const {
        std::size_t count = 0;
        for (const FetchRequest& request : fetcher.requests) count += request.url == kFeedAddress;
        return count;
    }

    ScopedEnvironment environment;
    FakeUi ui;
    FakeFetcher fetcher;
    FakeSettings settings;
    VideoStore store;
    TempDir dir;
    ContentSite site;
    // Declared last, so it is destroyed before the fakes and store it was given.
    std::unique_ptr<ArticleLibrary> library;
};

TEST_F(ArticleLibraryTest, FirstVisitLoadsTheFeedAndLaterVisitsGoStraightThere) {
    // The view shows the waiting page while the feed comes, then goes to the list.
    EXPECT_EQ(library->ShowArticlesPage(Address("articles.html")),
              LinkOutcome::AllowAndNavigate(Path(Address("articles.html"))));
    // Only the waiting page is written; the feed is not fetched until PrepareArticlesPage.
    EXPECT_EQ(Page("articles.html"), kFetchingArticlesPage);
    EXPECT_TRUE(fetcher.requests.empty());
    ASSERT_TRUE(library->PrepareArticlesPage());
    EXPECT_TRUE(library->ListBuilt());
    ASSERT_EQ(fetcher.requests.size(), 1u);
    EXPECT_EQ(fetcher.requests[0].channel, FetchChannel::Articles);
    EXPECT_EQ(fetcher.requests[0].url, kFeedAddress);
    const std::string page = Page("articles.html");
    // The page title and the header take the site's niche "Dogs".
    EXPECT_TRUE(Contains(page, "<title>Dogs Articles</title>[<div class='articleheader'>The Most Recent <i>Dogs</i>"));
    // Listed titles keep only their first letter capital: "First Article" is listed as "First
    // article".
    EXPECT_TRUE(Contains(page, "<div class='articlelink'><a href='ezine_10.html'>First article</a></div><BR>"));

    // Up to date: the link goes through and nothing is fetched or written again.
    std::filesystem::remove((dir / "articles.html").Bytes());
    // Nothing has changed since the list was built, so the link is simply allowed.
    EXPECT_EQ(library->ShowArticlesPage(Address("articles.html")), LinkOutcome::Allow());
    EXPECT_TRUE(library->PrepareArticlesPage());
    // The removed page is not written again, so PrepareArticlesPage did no work.
    EXPECT_FALSE(PageExists("articles.html"));
    EXPECT_EQ(fetcher.requests.size(), 1u);
}

TEST_F(ArticleLibraryTest, OpeningAnArticleMarksItOpenedOnTheNextList) {
    ASSERT_TRUE(library->PrepareArticlesPage());
    AnswerArticle("10", "Title Ten\r\nText");
    AnswerArticle("20", "Title Twenty\r\nText");

    // Opening sends the view to currentarticle.html instead of following the link, and records the
    // key.
    EXPECT_EQ(library->OpenArticle("10"), LinkOutcome::CancelAndNavigate(Path(Address("currentarticle.html"))));
    // Viewed keys are kept as one string with a blank on each side of every key.
    EXPECT_EQ(store.ViewedArticleKeys, " 10 ");
    // Recording a view makes the list out of date.
    EXPECT_FALSE(library->ListBuilt());
    EXPECT_EQ(library->OpenArticle("20"), LinkOutcome::CancelAndNavigate(Path(Address("currentarticle.html"))));
    EXPECT_EQ(library->OpenArticle("10"), LinkOutcome::CancelAndNavigate(Path(Address("currentarticle.html"))));
    // Opening 10 again adds nothing, so each key appears once.
    EXPECT_EQ(store.ViewedArticleKeys, " 10 20 ");

    ASSERT_TRUE(library->PrepareArticlesPage());
    const std::string page = Page("articles.html");
    // Viewed articles are listed with the articlelinkviewed class.
    EXPECT_TRUE(Contains(page, "<div class='articlelinkviewed'><a href='ezine_10.html'>"));
    EXPECT_TRUE(Contains(page, "<div class='articlelinkviewed'><a href='ezine_20.html'>"));
    EXPECT_TRUE(Contains(page, "The Most Recent <i>Dogs</i> Articles"));
    EXPECT_EQ(FeedRequests(), 1u) << "the feed is kept for the run";
}

TEST_F(ArticleLibraryTest, ArticlePageShowsTheSafeTextWithItsLinks) {
    // Both the title and the body carry markup that must come out escaped.
    const std::string raw =
        "My <Title>\r\nHello <script>x</script> world\r\n\r\n"
        "Article Source: <a href='http://ezine.example/?expert=Ann'>Ann</a>";
    AnswerArticle("10", raw);
    const std::string view =
        "<DIV class='articlefootlinks'><a href='http://ezine.example/?expert=Ann'>View this article on "
        "ezine.example</a></DIV>";

    ASSERT_TRUE(library->BuildCurrentArticlePage("10"));
    // The title escapes both '<' and '>', the body only '<', so "<script>" becomes "&lt;script>".
    // The source link leads to ezine.example, not the article host, so its view link is named by
    // that host.
    EXPECT_EQ(Page("currentarticle.html"),
              "<title>Dogs Articles</title>[My &lt;Title&gt;][" + kBackLink + "]\n"
              "Hello &lt;script>x&lt;/script> world<br>\r\n<br>\r\n"
              "<DIV class='articlefootlinks'><a href='savearticle_10.html'>Save this article</a></DIV><BR><BR>" +
                  view + kFoot);

    // A saved entry for the key turns the footer into the unsave link.
    store.SavedArticles.push_back({"10", "Saved"});
    ASSERT_TRUE(library->BuildCurrentArticlePage("10"));
    EXPECT_TRUE(Contains(Page("currentarticle.html"),
                         "<a href='unsavearticle_10.html'>Delete this article from the Saved Articles list</a>"));
    // Neither build shows a message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ArticleLibraryTest, AnArticleThatCannotBeFetchedStillGetsItsPage) {
    // No answer: the fetch comes back empty.
    ASSERT_TRUE(library->BuildCurrentArticlePage("30"));
    ASSERT_EQ(ui.Texts(), std::vector<std::string>{"No article page data retrieved from EzineArticles.com"});
    EXPECT_EQ(Page("currentarticle.html"), "<title>Dogs Articles</title>[][" + kBackLink + "]\n" + kFoot);
    EXPECT_EQ(store.ViewedArticleKeys, " 30 ");
}

// The fetch only reports; the library, with the user in front of it, tells its message
// before anything else it has to say.
TEST_F(ArticleLibraryTest, TheFetchersMessageIsToldFirst) {
    const std::string unreachable = "Unable to access EzineArticles.com\n\nError: InternetOpen failed";
    // Both the feed and the article fetch fail with the same message.
    fetcher.failures[kFeedAddress] = unreachable;
    fetcher.failures["http://site.test/ezinepublisher/?id=30"] = unreachable;

    ASSERT_TRUE(library->PrepareArticlesPage());
    // A feed that failed lists no articles, just as an empty one does.
    EXPECT_TRUE(Contains(Page("articles.html"), "There are no articles in the EzineArticles.com article feed"));
    ASSERT_TRUE(library->BuildCurrentArticlePage("30"));

    // The fetcher's two failure messages come first, then the library's own, and every one carries
    // the stop icon.
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{unreachable, unreachable,
                                                    "No article page data retrieved from EzineArticles.com"}));
    for (const auto& message : ui.messages) EXPECT_EQ(message.icon, Icon::Stop);
}

// A package that reads its articles from a site of its own names it in every message.
TEST_F(ArticleLibraryTest, ThePackagesLabelNamesTheArticleSite) {
    // The package label replaces the site's name in the list's excuse, the view link and the
    // message; it is cleared again at the end of the test.
    UsePackageEndpoints({{"ArticleSiteLabel", "Pond Library"}});
    // An empty feed gives the no-articles excuse.
    fetcher.answers[kFeedAddress] = "";
    // The source link leads to site.test, the article host, so its view link is named by the
    // label.
    AnswerArticle("10", "Koi\r\nText\r\n\r\nArticle Source: <a href='http://site.test/koi'>x</a>");

    ASSERT_TRUE(library->PrepareArticlesPage());
    EXPECT_TRUE(Contains(Page("articles.html"), "There are no articles in the Pond Library article feed<br><br><br>"
                                                "There may be a problem accessing the Pond Library site"));
    ASSERT_TRUE(library->BuildCurrentArticlePage("10"));
    EXPECT_TRUE(Contains(Page("currentarticle.html"), ">View this article on Pond Library</a>"));
    ASSERT_TRUE(library->BuildCurrentArticlePage("30"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"No article page data retrieved from Pond Library"});
    UsePackageEndpoints({});
}

TEST_F(ArticleLibraryTest, APageThatCannotBeWrittenChangesNothingElse) {
    // The work folder does not exist, so no page can be written there.
    UseSite(dir / "missing/", "Pets:Dogs.xml");
    AnswerArticle("10", "Title\r\nText");

    // The list counts as built even so: the next try waits for a change.
    EXPECT_FALSE(library->PrepareArticlesPage());
    EXPECT_TRUE(library->ListBuilt());
    // The article page cannot be written either: the link is cancelled, the view is not recorded
    // and the list stays built.
    EXPECT_EQ(library->OpenArticle("10"), LinkOutcome::Cancel());
    EXPECT_EQ(store.ViewedArticleKeys, "");
    EXPECT_TRUE(library->ListBuilt());
    // One message for each failed write, the first naming the file.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(ui.messages[0].text.starts_with("Failed to write file "));
}

TEST_F(ArticleLibraryTest, AFeedThatDidNotComeIsFetchedAgainOnTheNextBuild) {
    fetcher.answers[kFeedAddress] = "";
    ASSERT_TRUE(library->PrepareArticlesPage());
    EXPECT_TRUE(Contains(Page("articles.html"), "There are no articles in the EzineArticles.com article feed"));

    fetcher.answers[kFeedAddress] = Feed({{"Back Again", "40"}});
    // A feed that now answers is still not fetched while nothing the list shows has changed.
    ASSERT_TRUE(library->PrepareArticlesPage());
    EXPECT_EQ(FeedRequests(), 1u) << "not before something changes";
    library->SaveArticle("40");  // any change of what the list shows
    ASSERT_TRUE(library->PrepareArticlesPage());
    EXPECT_EQ(FeedRequests(), 2u);
    // The rebuilt list holds the item from the second answer.
    EXPECT_TRUE(Contains(Page("articles.html"), "ezine_40.html'>Back again</a>"));
}

TEST_F(ArticleLibraryTest, TheWaitingPageShowsOnlyWhileTheFeedIsFetched) {
    const std::string address = Address("articles.html");
    const LinkOutcome waitThenList = LinkOutcome::AllowAndNavigate(Path(address));
    const LinkOutcome buildThenList = LinkOutcome::CancelAndNavigate(Path(address));

    // A feed that did not come: the next try shows the waiting page, not the old excuse.
    fetcher.answers[kFeedAddress] = "";
    // With no feed yet, the waiting page is shown and the view follows the link to it.
    ASSERT_EQ(library->ShowArticlesPage(address), waitThenList);
    ASSERT_TRUE(library->PrepareArticlesPage());
    library->SaveArticle("10");
    // After an empty feed and a change, showing the list writes the waiting page again instead of
    // the old list with its excuse.
    EXPECT_EQ(library->ShowArticlesPage(address), waitThenList);
    EXPECT_EQ(Page("articles.html"), kFetchingArticlesPage);

    // With the feed in memory the list is rebuilt at once: the old one stays until then.
    fetcher.answers[kFeedAddress] = Feed({{"First Article", "10"}});
    ASSERT_TRUE(library->PrepareArticlesPage());
    library->SaveArticle("10");
    const std::string list = Page("articles.html");
    // With the feed in memory the link is cancelled and the view is sent to the list once it is
    // rebuilt, so the old page is not overwritten here.
    EXPECT_EQ(library->ShowArticlesPage(address), buildThenList);
    EXPECT_EQ(Page("articles.html"), list);

    // Without a category there is nothing to wait for.
    UseSite(dir.path(), "");
    // With no category there is no feed to wait for, so the outcome is the same and the page
    // stays.
    EXPECT_EQ(library->ShowArticlesPage(address), buildThenList);
    EXPECT_EQ(Page("articles.html"), list);
}

TEST_F(ArticleLibraryTest, WithoutACategoryNothingIsFetched) {
    UseSite(dir.path(), "");
    ASSERT_TRUE(library->PrepareArticlesPage());
    // With no category, nothing is fetched and the list is written with the no-articles excuse.
    EXPECT_TRUE(fetcher.requests.empty());
    const std::string page = Page("articles.html");
    // The header shows nothing between the <i> tags even though the niche is "Dogs".
    EXPECT_TRUE(Contains(page, "The Most Recent <i></i> Articles"));
    EXPECT_TRUE(Contains(page, "There are no articles in the EzineArticles.com article feed"));
}

TEST_F(ArticleLibraryTest, SavingPutsTheArticleFirstAndShowsTheList) {
    ASSERT_TRUE(library->PrepareArticlesPage());
    const LinkOutcome toList = LinkOutcome::CancelAndNavigate(Path(Address("articles.html")));

    // Each save shows the list.
    EXPECT_EQ(library->SaveArticle("20"), toList);
    EXPECT_EQ(library->SaveArticle("10"), toList);
    EXPECT_EQ(library->SaveArticle("20"), toList);  // again: moves to the top, no second line
    EXPECT_EQ(library->SaveArticle("99"), toList);  // not in the feed: no title
    // Newest first; saving 20 again moves it to the top, and 99, which is not in the feed, is
    // saved with an empty title.
    EXPECT_EQ(store.SavedArticles, (std::vector<SavedArticle>{
                                       {"99", ""}, {"20", "Second Article"}, {"10", "First Article"}}));
    // One message for each save: the saved notice with the information icon.
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[0].text, kArticleSavedMessage);
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);

    // The list is written again with the saved section, even if it was up to date.
    EXPECT_FALSE(library->ListBuilt());
    ASSERT_TRUE(library->PrepareArticlesPage());
    const std::string page = Page("articles.html");
    const std::size_t heading = page.find("Your Saved Articles");
    ASSERT_NE(heading, std::string::npos);
    // Within the saved section, 20 comes before 10, following the store's order.
    EXPECT_LT(page.find("ezine_20.html'>Second article", heading), page.find("ezine_10.html'>First article", heading));
    // The titleless 99 is not listed.
    EXPECT_FALSE(Contains(page, "ezine_99.html"));
}

TEST_F(ArticleLibraryTest, UnsavingAsksFirst) {
    store.SavedArticles = {{"10", "One"}, {"20", "Two"}, {"30", "Three"}};
    ASSERT_TRUE(library->PrepareArticlesPage());

    // A Cancel answer leaves the store and the built list as they were.
    ui.answers = {Answer::Cancel};
    EXPECT_EQ(library->UnsaveArticle("20"), LinkOutcome::Cancel());
    EXPECT_EQ(store.SavedArticles.size(), 3u);
    EXPECT_TRUE(library->ListBuilt());

    // Two Ok answers, one for each of the two calls that follow.
    ui.answers = {Answer::Ok, Answer::Ok};
    EXPECT_EQ(library->UnsaveArticle("20"), LinkOutcome::CancelAndNavigate(Path(Address("articles.html"))));
    EXPECT_EQ(store.SavedArticles, (std::vector<SavedArticle>{{"10", "One"}, {"30", "Three"}}));
    // A key that is not saved still shows the list.
    EXPECT_EQ(library->UnsaveArticle("77"), LinkOutcome::CancelAndNavigate(Path(Address("articles.html"))));
    // Unsaving marks the list out of date.
    EXPECT_FALSE(library->ListBuilt());

    // Three calls give three messages; the first is the question, asked with OK and Cancel.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, kArticleUnsaveQuestion);
    EXPECT_EQ(ui.messages[0].icon, Icon::Question);
    EXPECT_EQ(ui.messages[0].buttons, Buttons::OkCancel);
}

TEST_F(ArticleLibraryTest, AFullSavedListRefusesANewArticleAndLosesNothing) {
    // Fills the saved list to 1,000 entries.
    for (int n = 0; n < 1000; ++n) store.SavedArticles.push_back({"k" + std::to_string(n), "Title"});
    const std::vector<SavedArticle> before = store.SavedArticles;

    // At 1,000 a new key is refused with the stop icon and the list is left as it was.
    EXPECT_EQ(library->SaveArticle("new"), LinkOutcome::Cancel());
    EXPECT_EQ(store.SavedArticles, before);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kSavedArticlesFullMessage});
    EXPECT_EQ(ui.messages[0].icon, Icon::Stop);

    // One already in the list can still move to the top.
    EXPECT_EQ(library->SaveArticle("k500"), LinkOutcome::CancelAndNavigate(Path(Address("articles.html"))));
    // Moving k500 to the top keeps the size at 1,000.
    EXPECT_EQ(store.SavedArticles.size(), 1000u);
    EXPECT_EQ(store.SavedArticles.front().key, "k500");
}

TEST_F(ArticleLibraryTest, IdsNoLinkCanCarryAreRefusedQuietly) {
    // Keys that are empty or hold a blank, a quote or a byte from 0x80 up are cancelled.
    for (const char* id : {"", "1 2", "x'onclick='y", "caf\xE9"}) {
        EXPECT_EQ(library->OpenArticle(id), LinkOutcome::Cancel()) << id;
        EXPECT_EQ(library->SaveArticle(id), LinkOutcome::Cancel()) << id;
    }
    // Nothing is fetched, saved, recorded or shown for any of them.
    EXPECT_TRUE(fetcher.requests.empty());
    EXPECT_TRUE(store.SavedArticles.empty());
    EXPECT_EQ(store.ViewedArticleKeys, "");
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qen::test
