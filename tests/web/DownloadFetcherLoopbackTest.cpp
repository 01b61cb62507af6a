// The fetcher with the real libcurl transport against the loopback simulator: every
// answer and every fault a server can produce, end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fakes/FakeUi.h"
#include "fakes/ScopedEnvironment.h"
#include "fakes/TempDir.h"
#include "fakes/TestHttpServer.h"
#include "backends/curl/CurlTransport.h"
#include "web/DownloadFetcher.h"

namespace qen::test {
namespace {

// What the caller with the user in front of it does with a fetch: tells its message.
std::string Told(FakeUi& ui, FetchedText fetched) {
    // The report goes to the given UI, which records any message, and the text is handed back, so
    // tests check both the result and ui.messages.
    ui.Succeeded(fetched.report);
    return std::move(fetched.text);
}

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// Counts non-overlapping matches, because each search resumes after the previous match:
// Count("aaaa", "aa") is 2, not 3.
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// Feeds give up after one second and updates after 1.5 seconds, with a 20 ms slice and three
// seconds of shutdown grace, so hang faults end quickly yet the local server has time to answer.
FetchLimits LoopbackLimits() {
    FetchLimits limits;
    limits.feed = 1s;
    limits.update = 1500ms;
    limits.slice = 20ms;
    limits.shutdownGrace = 3s;
    return limits;
}

// The s suffix makes this a std::string of its full length; without it the literal would end at
// its first zero byte. The zeros inside let a binary fetch, which keeps every byte, be told apart
// from a text fetch, which stops at the first zero.
const std::string kProgram = "\x7F" "ELF\0\0\0\x01 program bytes \0 after a zero"s;

class LoopbackFetchTest : public ::testing::Test {
protected:
    // Writes the files the simulator serves from its files folder: a version text with CRLF line
    // ends and the program bytes.
    LoopbackFetchTest() {
        // Loopback only, whatever proxy the machine has.
        environment.Set("no_proxy", "127.0.0.1,localhost").Set("NO_PROXY", "127.0.0.1,localhost");
        test::MakeFolders(files / "qenruntime");
        WriteFile(files / "qenruntime/version.txt", "2\r\nA new version\r\n");
        WriteFile(files / "QenRuntime", kProgram);
    }

    static feedsim::Options ServerOptions(const TempDir& folder) {
        feedsim::Options options;
        options.filesFolder = folder.path();
        // Gap the simulator leaves between pieces for its drip fault.
        options.dripPause = 10ms;
        return options;
    }

    std::string Url(const std::string& path) const { return server.Url(path); }
    // For example, KeywordUrl("puppies", 51) asks for the second batch of 50 results, from index
    // 51.
    std::string KeywordUrl(const std::string& term, int start) const {
        return Url("/feeds/api/videos?q=" + term + "&start-index=" + std::to_string(start) +
                   "&max-results=50&v=2&format=5&orderby=viewCount");
    }

    // Declared first, so it is destroyed last: the proxy variables are restored only after the
    // fetcher and server are gone.
    ScopedEnvironment environment;
    TempDir files;
    // Built after files by declaration order, since it serves from that folder.
    TestHttpServer server{ServerOptions(files)};
    FakeUi ui;
    // The real libcurl transport under the short limits; tests needing other limits build their
    // own fetcher.
    DownloadFetcher fetcher{ui, std::make_shared<CurlTransport>(), LoopbackLimits()};
};

TEST_F(LoopbackFetchTest, EveryQueryFormArrivesWhole) {
    // Keyword feed: converted from UTF-8; references of the feed stay as they are.
    const std::string keyword = Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, KeywordUrl("dog-training", 51)));
    EXPECT_TRUE(keyword.starts_with("<?xml"));
    // The second batch, from index 51, still holds a full 50 entries.
    EXPECT_EQ(Count(keyword, "<entry"), 50);
    EXPECT_EQ(Count(keyword, "<yt:videoid>"), 50);
    EXPECT_NE(keyword.find("&amp;"), std::string::npos);
    // No 0xC3 byte remains, so no UTF-8 sequence of that kind is left; the next two checks find a
    // converted byte and a numeric character reference in its place.
    EXPECT_EQ(keyword.find("\xC3"), std::string::npos);  // no UTF-8 left
    EXPECT_NE(keyword.find("\xDC" "ber"), std::string::npos);
    EXPECT_NE(keyword.find("&#8212;"), std::string::npos);

    const std::string related = Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, Url("/feeds/api/videos/AbCdEfGhIjK/related")));
    // Related entries carry ids on the simulator's own host, counted as 25.
    EXPECT_EQ(Count(related, "<entry><id>http://" + server.Host() + "/feeds/api/videos/"), 25);

    const std::string category = Told(ui, fetcher.FetchFeedText(FetchChannel::Articles, Url("/category/Pets:Dog-Training.xml")));
    EXPECT_EQ(Count(category, "<item>"), 150);
    EXPECT_NE(category.find("<![CDATA["), std::string::npos);

    const std::string page = Told(ui, fetcher.FetchArticlePage(Url("/ezinepublisher/?id=6123456")));
    EXPECT_NE(page.find("<textarea"), std::string::npos);
    EXPECT_NE(page.find("Article Source: http://" + server.Host() + "/?id=6123456"), std::string::npos);
    EXPECT_NE(page.find("\x93small steps\x94"), std::string::npos);  // Windows-1252, as served

    EXPECT_EQ(fetcher.FetchUpdateText(Url("/qenruntime/version.txt")), "2\r\nA new version\r\n");
    EXPECT_EQ(fetcher.FetchUpdateBinary(Url("/QenRuntime")), kProgram);
    // ReceivedLength gives the byte count of the last update-channel fetch, zero bytes included.
    EXPECT_EQ(fetcher.ReceivedLength(FetchChannel::Update), kProgram.size());
    // A text fetch of the same program ends before the first zero byte, keeping only the four
    // bytes before it.
    EXPECT_EQ(fetcher.FetchUpdateText(Url("/QenRuntime")), "\x7F" "ELF");
    EXPECT_TRUE(fetcher.FetchUpdateBinary(Url("/vi/AbCdEfGhIjK/0.jpg")).starts_with("\x89PNG\r\n\x1A\n"));

    // None of these fetches told the user anything.
    EXPECT_TRUE(ui.messages.empty());
}

// A program built with debugging information is several times the download buffer.
TEST_F(LoopbackFetchTest, AnUpdateFileLargerThanTheDownloadBufferArrivesWhole) {
    // Filled from each index, and the i / 4096 term shifts the pattern between 4096-byte blocks,
    // so a lost, repeated or swapped block changes the content.
    std::string program(9'000'001, '\0');
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 131 + i / 4096);
    WriteFile(files / "QenRuntimeDebug", program);
    FetchLimits limits = LoopbackLimits();
    limits.update = 60s;  // a loaded machine, or a sanitiser build, must not make it a time-out
    DownloadFetcher patient(ui, std::make_shared<CurlTransport>(), limits);
    TempDir folder;
    const Path target = folder / "QenRuntime2";
    // A limit one byte under the size, 9,000,000, must give TooLarge, while the standard limit
    // must let the file arrive whole.
    const struct {
        const char* name;
        std::uint64_t limit;
        UpdateFileDownload::Status status;
    } cases[] = {
        {"under the limit", kMaxUpdateFileSize, UpdateFileDownload::Status::Received},
        {"over the limit", program.size() - 1, UpdateFileDownload::Status::TooLarge},
    };
    for (const auto& c : cases) {
        UpdateFileDownload download = patient.FetchUpdateFile(Url("/QenRuntimeDebug"), FileSave::Begin(target), c.limit);
        EXPECT_EQ(download.status, c.status) << c.name;
        // Only a download that arrived hands back a file to commit; a file too large hands back
        // none.
        if (download.file) {
            ASSERT_TRUE(download.file->Commit()) << c.name;
            EXPECT_TRUE(ReadFile(target) == program) << c.name;
        }
        // Either way, no saving file is left beside the target.
        EXPECT_FALSE(Exists(SavingPathFor(target))) << c.name;
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LoopbackFetchTest, TheClientNamesItselfAndAsksForAFreshAnswer) {
    // The /echo path answers with the request's headers as its body, read here as update text.
    const std::string headers = fetcher.FetchUpdateText(Url("/echo"));
    EXPECT_NE(headers.find("User-Agent: NVRB\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Cache-Control: no-cache\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("Pragma: no-cache\n"), std::string::npos) << headers;
}

TEST_F(LoopbackFetchTest, RedirectsAreFollowedOverHttpOnlyAndNotForever) {
    // Ten redirects are still followed to the file.
    EXPECT_EQ(fetcher.FetchUpdateText(Url("/redirect/10/qenruntime/version.txt")), "2\r\nA new version\r\n");
    EXPECT_TRUE(ui.messages.empty());

    struct Case {
        const char* name;
        std::string path;
    };
    // Each of these redirects is refused and ends like a failed open.
    const Case refused[] = {
        {"eleven redirects", "/redirect/11/qenruntime/version.txt"},
        {"to a local file", "/redirect-to?url=file:///etc/passwd"},
        {"to another protocol", "/redirect-to?url=ftp://127.0.0.1/version.txt"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        const std::string url = Url(c.path);
        // The article channel is used because it tells failures, while the update channel stays
        // silent.
        EXPECT_EQ(Told(ui, fetcher.FetchArticlePage(url)), "");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.starts_with(
            "Unable to access EzineArticles.com\n\nError: InternetOpenUrl failed\n\nURL: " + url + "\n\n"))
            << ui.messages[0].text;
    }
}

TEST_F(LoopbackFetchTest, EveryFaultEndsAsTheCallerExpects) {
    // Each case names its route into the fetcher, a predicate on the returned text, and the fixed
    // start of the one message expected.
    enum class Via { VideoFeed, ArticleFeed, ArticlePage, UpdateText, UpdateBinary };
    struct Case {
        const char* name;
        Via via;
        std::string path;
        std::function<bool(const std::string&)> resultOk;
        std::string message;  // the message's fixed part; empty: silent
    };
    auto empty = [](const std::string& r) { return r.empty(); };
    // The cut may land a few bytes short of 4,000,000 depending on where pieces end, so any length
    // from 3,999,996 to 4,000,000 counts as cut.
    auto inCutRange = [](const std::string& r) { return r.size() >= 3'999'996 && r.size() <= 4'000'000; };
    const std::string video = "Unable to access YouTube\n\nError: ";
    const std::string article = "Unable to access EzineArticles.com\n\nError: ";
    const Case cases[] = {
        {"quota answer still delivers its body", Via::VideoFeed, "/fault/quota/feeds/api/videos/AbCdEfGhIjK/related",
         [](const std::string& r) {
             return r.starts_with("<?xml") && r.find("<code>too_many_recent_calls</code>") != std::string::npos &&
                    r.find("<domain>yt:quota</domain>") != std::string::npos && r.find("<error>") != std::string::npos;
         },
         ""},
        {"quota by keyword term", Via::VideoFeed, "",
         [](const std::string& r) { return r.find("<domain>yt:quota</domain>") != std::string::npos; }, ""},
        {"HTML error page", Via::VideoFeed, "/fault/html-error/feeds/api/videos/AbCdEfGhIjK/related",
         [](const std::string& r) { return !r.empty() && r.find("<?xml") == std::string::npos; }, ""},
        {"not found", Via::UpdateText, "/fault/not-found/qenruntime/version.txt",
         [](const std::string& r) { return r.find("404") != std::string::npos && r.find("Not Found") != std::string::npos; },
         ""},
        {"missing file", Via::UpdateBinary, "/QenRuntimeAutoReplaceTool",
         [](const std::string& r) { return r.find("404") != std::string::npos && r.find("Not Found") != std::string::npos; },
         ""},
        {"empty body on the article channel", Via::ArticleFeed, "/fault/empty/category/Pets:Dogs.xml", empty,
         article + "InternetReadFile failed"},
        {"empty body on the video channel", Via::VideoFeed, "/fault/empty/feeds/api/videos/AbCdEfGhIjK/related",
         empty, video + "InternetReadFile failed"},
        {"empty body on the update channel", Via::UpdateBinary, "/fault/empty/QenRuntime", empty, ""},
        {"huge feed is cut", Via::VideoFeed, "/fault/huge/feeds/api/videos/AbCdEfGhIjK/related", inCutRange, ""},
        {"huge binary is cut", Via::UpdateBinary, "/fault/huge/QenRuntime", inCutRange, ""},
        {"slow drip arrives whole", Via::ArticleFeed, "/fault/drip/category/Pets:Dog-Training.xml",
         [](const std::string& r) { return Count(r, "<item>") == 150; }, ""},
        {"reset before any answer", Via::VideoFeed, "/fault/reset/feeds/api/videos/AbCdEfGhIjK/related", empty,
         video + "InternetOpenUrl failed"},
        {"reset on the update channel", Via::UpdateText, "/fault/reset/qenruntime/version.txt", empty, ""},
        {"answer breaking off halfway", Via::ArticlePage, "/fault/truncate/ezinepublisher/?id=6123456", empty, ""},
        {"hang on the video channel", Via::VideoFeed, "/fault/hang/feeds/api/videos/AbCdEfGhIjK/related", empty, ""},
        {"hang on the update channel", Via::UpdateBinary, "/fault/hang/QenRuntime", empty, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        // An empty path selects the keyword query with the fault-quota term.
        const std::string url = c.path.empty() ? KeywordUrl("fault-quota", 1) : Url(c.path);
        std::string result;
        switch (c.via) {
            case Via::VideoFeed: result = Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, url)); break;
            case Via::ArticleFeed: result = Told(ui, fetcher.FetchFeedText(FetchChannel::Articles, url)); break;
            case Via::ArticlePage: result = Told(ui, fetcher.FetchArticlePage(url)); break;
            case Via::UpdateText: result = fetcher.FetchUpdateText(url); break;
            case Via::UpdateBinary: result = fetcher.FetchUpdateBinary(url); break;
        }
        // Only the first 300 bytes are printed on failure, because a cut answer runs to megabytes.
        EXPECT_TRUE(c.resultOk(result)) << result.substr(0, 300);
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            // The message must begin with the fixed part followed by the URL; what comes after it
            // may vary.
            EXPECT_TRUE(ui.messages[0].text.starts_with(c.message + "\n\nURL: " + url)) << ui.messages[0].text;
            EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
        }
        // Whatever came before, the next fetch gets its own answer.
        EXPECT_EQ(Count(Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, KeywordUrl("puppies-3", 1))), "<entry"), 3);
    }
}

TEST_F(LoopbackFetchTest, ANetworkWithoutServerIsNoAnswer) {
    std::string url;
    {
        // This server is destroyed at the end of the block, so nothing listens at its address when
        // the fetch is made.
        TestHttpServer gone;
        url = gone.Url("/category/Pets:Dogs.xml");
    }
    EXPECT_EQ(Told(ui, fetcher.FetchFeedText(FetchChannel::Articles, url)), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.starts_with(
        "Unable to access EzineArticles.com\n\nError: InternetOpenUrl failed\n\nURL: " + url + "\n\n"));
}

// The real transport, telling when a transfer has returned.
class TrackedTransport : public HttpTransport {
public:
    // Counts each returned transfer under the lock and wakes waiters, so a test can see a worker
    // end after the fetcher stopped waiting for it.
    TransferResult Get(const TransferRequest& request) override {
        TransferResult result = inner_.Get(request);
        {
            std::lock_guard lock(mutex_);
            ++ended_;
        }
        changed_.notify_all();
        return result;
    }
    bool WaitUntilEnded(std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wake-ups; the result is false if no transfer ended within
        // the limit.
        return changed_.wait_for(lock, limit, [this] { return ended_ > 0; });
    }

private:
    CurlTransport inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int ended_ = 0;
};

// With the feed limit at 60 seconds, only the abandon can end this fetch quickly.
TEST_F(LoopbackFetchTest, AnAbandonedTransferEndsSoonAfter) {
    auto transport = std::make_shared<TrackedTransport>();
    FetchLimits limits = LoopbackLimits();
    limits.feed = 60s;
    // Abandons transfers from inside the message pump, as a window closing during the wait would.
    class ClosingUi : public FakeUi {
    public:
        DownloadFetcher* fetcher = nullptr;
        void PumpMessages() override {
            FakeUi::PumpMessages();
            fetcher->AbandonTransfers();  // the window closes while the server hangs
        }
    } closingUi;
    DownloadFetcher closing(closingUi, transport, limits);
    closingUi.fetcher = &closing;

    // The report goes to the fixture's ui, so closingUi stays empty unless the fetcher itself told
    // it something.
    EXPECT_EQ(Told(ui, closing.FetchFeedText(FetchChannel::Videos, Url("/fault/hang/feeds/api/videos/X12345/related"))), "");
    // The abandoned transfer itself must return within ten seconds, not only the fetch that gave
    // up on it.
    EXPECT_TRUE(transport->WaitUntilEnded(10s));
    EXPECT_TRUE(closingUi.messages.empty());
}

TEST_F(LoopbackFetchTest, OneConnectionServesBatchAfterBatch) {
    // Twenty batches of 50, starting at 1, 51, and so on up to 951.
    for (int start = 1; start <= 20 * 50; start += 50)
        ASSERT_EQ(Count(Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, KeywordUrl("puppies", start))), "<entry"),
                  50);
    // All twenty requests reused one kept-alive connection.
    EXPECT_EQ(server.Connections(), 1u);

    // A transfer broken off mid-answer costs its connection, not the next batch.
    EXPECT_EQ(Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, Url("/fault/reset/feeds/api/videos/X12345/related"))), "");
    ui.messages.clear();
    // After the reset, the next batch arrives whole on a new connection and tells nothing.
    EXPECT_EQ(Count(Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, KeywordUrl("puppies", 1))), "<entry"), 50);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qen::test
