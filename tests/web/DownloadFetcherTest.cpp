/*
 * Unit tests of DownloadFetcher over a transport scripted per URL with pieces, an ending phase, or
 * a gate the test opens, and over user interfaces whose message pump can run a test step. Each
 * operation is called through one of five Call wrappers, and Told passes the returned report to
 * the UI as the view would. The cases cover conversion per channel, which failures are told, the
 * download-buffer cut, time limits while the pump runs, turning away a fetch while another waits,
 * program termination, cancel, closing and a thread that cannot start. They also cover update
 * files saved to disk and workers that, once abandoned, must never write into a later fetch.
 */
#include "web/DownloadFetcher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fakes/FakeTransport.h"
#include "fakes/FakeUi.h"
#include "fakes/ScopedEnvironment.h"
#include "fakes/TempDir.h"
#include "web/Endpoints.h"

namespace qen::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// A user-interface whose message pump can run a step of the test, as a click would,
// and that can be asked to end the program.
class PumpingUi : public FakeUi {
public:
    std::function<void()> onPump;
    bool terminating = false;
    // Lets a test make the program appear to be ending at any chosen pump.
    bool TerminationRequested() const override { return terminating; }
    void PumpMessages() override {
        FakeUi::PumpMessages();
        if (!onPump) return;
        // Calling onPump directly while the step clears or replaces it would destroy the running
        // lambda; the local copy keeps it alive until it returns.
        auto step = onPump;  // a step may replace itself
        step();
    }
};

using Call = std::function<FetchedText(DownloadFetcher&, const std::string&)>;

// What the caller with the user in front of it does with a fetch: tells its message.
std::string Told(FakeUi& ui, FetchedText fetched) {
    ui.Succeeded(fetched.report);
    return std::move(fetched.text);
}

// Wrappers give all five operations one signature, so a case table can hold any of them.
const Call kVideoFeed = [](DownloadFetcher& f, const std::string& url) {
    return f.FetchFeedText(FetchChannel::Videos, url);
};
const Call kArticleFeed = [](DownloadFetcher& f, const std::string& url) {
    return f.FetchFeedText(FetchChannel::Articles, url);
};
const Call kArticlePage = [](DownloadFetcher& f, const std::string& url) { return f.FetchArticlePage(url); };
// Update fetches return a plain string, wrapped here in a FetchedText whose report tells nothing.
const Call kUpdateText = [](DownloadFetcher& f, const std::string& url) { return FetchedText{f.FetchUpdateText(url)}; };
const Call kUpdateBinary = [](DownloadFetcher& f, const std::string& url) {
    return FetchedText{f.FetchUpdateBinary(url)};
};

class DownloadFetcherTest : public ::testing::Test {
protected:
    // A feed gives up after 100 ms and an update after 1 s, so a feed that ends before 1 s shows
    // it used its own limit.
    static FetchLimits ShortLimits() {
        FetchLimits limits;
        limits.feed = 100ms;
        limits.update = 1000ms;
        limits.slice = 10ms;
        limits.shutdownGrace = 2s;
        return limits;
    }

    PumpingUi ui;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // Built after ui and transport, which it takes, by declaration order.
    DownloadFetcher fetcher{ui, transport, ShortLimits()};
};

TEST_F(DownloadFetcherTest, EachOperationGivesWhatItsCallerExpects) {
    struct Case {
        const char* name;
        Call call;
        std::vector<std::string> pieces;
        std::string expected;
    };
    // In the first case one character becomes a single byte and another becomes a numeric
    // reference; the article page case keeps the same kind of bytes raw, because only feeds are
    // converted.
    const Case cases[] = {
        {"feed declared UTF-8 is converted", kVideoFeed,
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>Caf", "\xC3\xA9 \xE2\x82\xAC</t>"},
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t>Caf\xE9 &#8364;</t>"},
        {"feed without declaration is copied", kArticleFeed, {"plain \xC3\xA9"}, "plain \xC3\xA9"},
        {"article page comes raw", kArticlePage,
         {"<?xml version='1.0' encoding='utf-8'?>\xC3\xA9"}, "<?xml version='1.0' encoding='utf-8'?>\xC3\xA9"},
        {"update text ends at its first zero byte", kUpdateText, {"2\r\n\0tail"s}, "2\r\n"},
        {"update binary keeps every byte", kUpdateBinary, {"MZ\0\0"s, "\x01\xFF"s}, "MZ\0\0\x01\xFF"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = "http://host.test/"s + c.name;
        // Each URL gets its own script, so the cases cannot see one another's bodies.
        transport->Script(url, ScriptedTransfer::Body(c.pieces));
        EXPECT_EQ(Told(ui, c.call(fetcher, url)), c.expected);
    }
    // Only the last update-channel fetch counts: the binary case's 4 + 2 = 6 bytes, zeros
    // included.
    EXPECT_EQ(fetcher.ReceivedLength(FetchChannel::Update), 6u);
    EXPECT_TRUE(ui.messages.empty());
    // A depth of zero shows every busy cursor shown during a fetch was taken down again.
    EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(DownloadFetcherTest, FailuresAreToldOnTheArticleAndVideoChannelsOnly) {
    struct Case {
        const char* name;
        Call call;
        ScriptedTransfer script;
        std::string message;  // empty: silent
    };
    const std::string url = "http://host.test/feed?q=a&x=1";
    // A failed open adds the URL and the client's reason, no session gives the bare message, an
    // empty body adds only the URL, and a read error after some data is silent. The update channel
    // tells nothing in any case.
    const Case cases[] = {
        {"no session", kArticleFeed, ScriptedTransfer::Ending(TransferPhase::NoSession),
         "Unable to access EzineArticles.com\n\nError: InternetOpen failed"},
        {"no answer, with the client's reason", kVideoFeed,
         ScriptedTransfer::Ending(TransferPhase::NoAnswer, "Couldn't connect to server"),
         "Unable to access YouTube\n\nError: InternetOpenUrl failed\n\nURL: " + url +
             "\n\nCouldn't connect to server"},
        {"empty resource", kArticlePage, ScriptedTransfer::Body({}),
         "Unable to access EzineArticles.com\n\nError: InternetReadFile failed\n\nURL: " + url},
        {"empty feed", kVideoFeed, ScriptedTransfer::Body({}),
         "Unable to access YouTube\n\nError: InternetReadFile failed\n\nURL: " + url},
        {"read error after some data is silent", kVideoFeed,
         ScriptedTransfer::Ending(TransferPhase::ReadFailed, "Connection reset by peer", {"<?xml partial"}), ""},
        {"update channel: no answer", kUpdateText, ScriptedTransfer::Ending(TransferPhase::NoAnswer, "refused"), ""},
        {"update channel: no session", kUpdateBinary, ScriptedTransfer::Ending(TransferPhase::NoSession), ""},
        {"update channel: empty resource", kUpdateBinary, ScriptedTransfer::Body({}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        transport->Script(url, c.script);
        // Every failure gives empty text, including the one that had received part of a feed.
        EXPECT_EQ(Told(ui, c.call(fetcher, url)), "");
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].icon, Icon::Stop);
            EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
        }
        EXPECT_EQ(ui.busyDepth, 0);
        // The fetcher is free again after each failure.
        EXPECT_FALSE(fetcher.Busy());
    }
}

TEST_F(DownloadFetcherTest, TheArticleChannelNamesThePackagesArticleSite) {
    ScopedEnvironment environment;
    // Cleared so the package label decides the name; resetting the endpoints at the end keeps the
    // label from carrying over to later tests.
    environment.Clear("QEN_ARTICLE_SITE_LABEL");
    UsePackageEndpoints({{"ArticleSiteLabel", "Pond Library"}});
    const std::string url = "http://host.test/category/Ponds.xml";
    transport->Script(url, ScriptedTransfer::Ending(TransferPhase::NoSession));
    EXPECT_EQ(Told(ui, kArticleFeed(fetcher, url)), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unable to access Pond Library\n\nError: InternetOpen failed");
    UsePackageEndpoints({});
}

TEST_F(DownloadFetcherTest, AResourceLargerThanTheBufferIsCutSilently) {
    struct Case {
        const char* name;
        std::vector<std::size_t> pieces;
        std::size_t kept;
        bool stopped;  // the transfer was told to stop at the cut
    };
    // Worked: 3,999,995 + 1 reaches 3,999,996 and the next piece is refused, keeping 3,999,996; a
    // single 5,000,000-byte piece is kept up to 4,000,000; 3,999,995 alone never reaches the stop
    // point, so nothing is refused.
    const Case cases[] = {
        {"five million bytes in one piece", {5'000'000}, 4'000'000, true},
        {"the cut reached exactly stops the transfer", {3'999'995, 1, 1'000'004}, 3'999'996, true},
        {"just below the cut is all read", {3'999'995}, 3'999'995, false},
        {"small pieces", std::vector<std::size_t>(50, 100'000), 4'000'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The transport counts refusals across all cases, so only the difference belongs to this
        // case.
        const int refusedBefore = transport->PiecesRefused();
        ScriptedTransfer script;
        std::string sent;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            // Each piece is filled with its own letter, so a piece out of place changes the
            // content.
            script.pieces.emplace_back(c.pieces[i], static_cast<char>('a' + i % 26));
            sent += script.pieces.back();
        }
        const std::string url = "http://host.test/big/"s + c.name;
        transport->Script(url, script);

        const std::string binary = fetcher.FetchUpdateBinary(url);
        EXPECT_EQ(binary.size(), c.kept);
        EXPECT_TRUE(binary == sent.substr(0, c.kept));
        EXPECT_EQ(transport->PiecesRefused() - refusedBefore, c.stopped ? 1 : 0);
        EXPECT_EQ(Told(ui, fetcher.FetchArticlePage(url)).size(), c.kept);  // the zero byte ends the text there
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DownloadFetcherTest, NothingOfALongerEarlierResourceShowsBehindAShorterOne) {
    transport->Script("http://host.test/long", ScriptedTransfer::Body({"AAAAAAAAAAAAAAAAAAAA"}));
    transport->Script("http://host.test/short", ScriptedTransfer::Body({"BB"}));
    for (const Call& call : {kArticlePage, kUpdateText, kVideoFeed, kUpdateBinary}) {
        // Each channel reuses the buffer: after 20 bytes, a 2-byte answer must not show the
        // remaining 18.
        EXPECT_EQ(Told(ui, call(fetcher, "http://host.test/long")).size(), 20u);
        EXPECT_EQ(Told(ui, call(fetcher, "http://host.test/short")), "BB");
    }
}

TEST_F(DownloadFetcherTest, GivesUpSilentlyAtTheChannelLimitWhileTheWindowKeepsPumping) {
    struct Case {
        const char* name;
        Call call;
        std::chrono::milliseconds limit;
    };
    const Case cases[] = {
        {"video channel", kVideoFeed, ShortLimits().feed},
        {"article channel", kArticlePage, ShortLimits().feed},
        {"update channel", kUpdateBinary, ShortLimits().update},
    };
    // The gate is never opened here, so every fetch can only end by its limit.
    transport->Script("http://host.test/hang", ScriptedTransfer::Body({"never"}).Gated());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.pumps = 0;
        const auto start = Clock::now();
        EXPECT_EQ(Told(ui, c.call(fetcher, "http://host.test/hang")), "");
        const auto waited = Clock::now() - start;
        // The fetch waited at least the limit of its own channel.
        EXPECT_GE(waited, c.limit);
        if (c.limit == ShortLimits().feed) {
            // Feed channels end before the update limit, which shows they did not wait the longer
            // one.
            EXPECT_LT(waited, ShortLimits().update);
        }
        // The message pump ran during the wait, so the window stayed responsive.
        EXPECT_GT(ui.pumps, 0);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_FALSE(fetcher.Busy());
        EXPECT_EQ(ui.busyDepth, 0);
    }
    // Nothing reached the update channel, so its received length is zero.
    EXPECT_EQ(fetcher.ReceivedLength(FetchChannel::Update), 0u);
}

TEST_F(DownloadFetcherTest, AWorkerLeftBehindNeverTouchesALaterTransfer) {
    struct Case {
        const char* name;
        ScriptedTransfer late;  // what the abandoned worker does once it wakes up
    };
    const Case cases[] = {
        {"late data", ScriptedTransfer::Body({"STALE DATA"}).Gated(false)},
        {"late failure", ScriptedTransfer::Ending(TransferPhase::NoAnswer, "timed out").Gated(false)},
        {"late empty resource", ScriptedTransfer::Body({}).Gated(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stale = "http://host.test/stale/"s + c.name;
        const std::string fresh = "http://host.test/fresh/"s + c.name;
        transport->Script(stale, c.late);
        transport->Script(fresh, ScriptedTransfer::Body({"fresh"}).Gated());
        ui.messages.clear();
        ui.onPump = nullptr;
        // The stale fetch ends empty at the feed limit, leaving its worker blocked at the gate.
        EXPECT_EQ(Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, stale)), "");

        // While the next transfer waits, the abandoned worker wakes up and ends.
        ui.onPump = [&] {
            // Clears itself so it runs once. It opens the stale gate and waits for that worker to
            // end before opening fresh, so the late result lands while the fresh fetch is still
            // waiting.
            ui.onPump = nullptr;
            transport->Open(stale);
            transport->WaitUntilEnded(stale);
            transport->Open(fresh);
        };
        EXPECT_EQ(Told(ui, fetcher.FetchFeedText(FetchChannel::Articles, fresh)), "fresh");
        EXPECT_TRUE(ui.messages.empty());
    }
    // Only the late-data case has a piece to refuse, so one refusal in all three cases.
    EXPECT_EQ(transport->PiecesRefused(), 1);
}

TEST_F(DownloadFetcherTest, AFetchAskedForWhileAnotherWaitsIsTurnedAway) {
    transport->Script("http://host.test/first", ScriptedTransfer::Body({"first"}).Gated());
    transport->Script("http://host.test/second", ScriptedTransfer::Body({"second"}));
    bool busyWhileWaiting = false;
    int busyCursorWhileWaiting = 0;
    std::vector<std::string> refused;
    // Runs inside the first fetch's wait and tries all three kinds of fetch, then opens the first
    // gate.
    ui.onPump = [&] {
        ui.onPump = nullptr;
        busyWhileWaiting = fetcher.Busy();
        busyCursorWhileWaiting = ui.busyDepth;
        refused.push_back(Told(ui, fetcher.FetchFeedText(FetchChannel::Videos, "http://host.test/second")));
        refused.push_back(Told(ui, fetcher.FetchArticlePage("http://host.test/second")));
        refused.push_back(fetcher.FetchUpdateBinary("http://host.test/second"));
        transport->Open("http://host.test/first");
    };

    EXPECT_EQ(Told(ui, fetcher.FetchFeedText(FetchChannel::Articles, "http://host.test/first")), "first");
    EXPECT_TRUE(busyWhileWaiting);
    // One busy cursor is shown, the waiting fetch's, and the turned-away calls add none.
    EXPECT_EQ(busyCursorWhileWaiting, 1);
    EXPECT_EQ(refused, (std::vector<std::string>{"", "", ""}));
    // The turned-away calls never reached the transport.
    EXPECT_EQ(transport->Requests(), std::vector<std::string>{"http://host.test/first"});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(fetcher.Busy());
    // Once the first fetch is done, the same request succeeds.
    EXPECT_EQ(Told(ui, fetcher.FetchArticlePage("http://host.test/second")), "second");
}

TEST_F(DownloadFetcherTest, GivesUpSilentlyOnceTheProgramIsAskedToEnd) {
    FetchLimits limits = ShortLimits();
    // Both limits are 30 seconds, so only the termination request can end these fetches early.
    limits.feed = limits.update = 30s;
    DownloadFetcher patient(ui, transport, limits);
    const std::string stuck = "http://host.test/stuck";
    transport->Script(stuck, ScriptedTransfer::Body({"late"}).Gated());
    const Call calls[] = {kVideoFeed, kArticleFeed, kArticlePage, kUpdateText, kUpdateBinary};
    int fetches = 0;
    for (const Call& call : calls) {
        SCOPED_TRACE(fetches);
        ui.terminating = false;
        int pumps = 0;
        // Termination is asked for at the third pump; pumps counts to 3 and the fetch must notice
        // it there.
        ui.onPump = [&] { ui.terminating = ++pumps == 3; };  // the window is closed while the fetch waits
        const auto start = Clock::now();
        EXPECT_EQ(Told(ui, call(patient, stuck)), "");
        EXPECT_LT(Clock::now() - start, 10s);
        EXPECT_EQ(pumps, 3);
        EXPECT_FALSE(patient.Busy());
        EXPECT_EQ(ui.busyDepth, 0);
        // The worker left behind is told to stop and ends.
        transport->WaitUntilEnded(stuck, ++fetches);
    }
    EXPECT_TRUE(ui.messages.empty());

    // Once the program ends, nothing new is fetched at all.
    ui.onPump = nullptr;
    ui.terminating = true;
    transport->Script("http://host.test/after", ScriptedTransfer::Body({"after"}));
    for (const Call& call : calls) EXPECT_EQ(Told(ui, call(patient, "http://host.test/after")), "");
    // Five requests for the stuck URL and none for the later one.
    EXPECT_EQ(transport->Requests(), std::vector<std::string>(std::size(calls), stuck));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DownloadFetcherTest, ACancelWhileWaitingEndsTheWaitAtOnceAndSilently) {
    FetchLimits limits = ShortLimits();
    limits.feed = limits.update = 30s;
    DownloadFetcher patient(ui, transport, limits);
    const std::string stuck = "http://host.test/never-answers";
    transport->Script(stuck, ScriptedTransfer::Body({"late"}).Gated());
    bool cancel = false;
    {
        // The fetcher watches this flag only while the watch lives; the last fetch runs after that
        // scope has ended.
        const CancelWatch watch(patient, cancel);
        int pumps = 0;
        // The flag goes up at the third pump, and the wait must end right there.
        ui.onPump = [&] { cancel = ++pumps == 3; };  // Cancel pressed while the fetch waits
        const auto start = Clock::now();
        EXPECT_EQ(Told(ui, patient.FetchFeedText(FetchChannel::Videos, stuck)), "");
        EXPECT_LT(Clock::now() - start, 10s);
        EXPECT_EQ(pumps, 3);
        EXPECT_FALSE(patient.Busy());
        EXPECT_EQ(ui.busyDepth, 0);
        transport->WaitUntilEnded(stuck, 1);  // the worker left behind is told to stop
    }
    EXPECT_TRUE(ui.messages.empty());

    // Once no flag is watched, a flag left raised stops nothing.
    ui.onPump = nullptr;
    transport->Script("http://host.test/after", ScriptedTransfer::Body({"after"}));
    // The flag is still true but no longer watched, so this fetch completes.
    EXPECT_EQ(Told(ui, patient.FetchFeedText(FetchChannel::Videos, "http://host.test/after")), "after");
}

// A window that sleeps in WaitForMessages as the toolkit's poll does: until Wake, a message,
// or the time given is up.
class SleepingUi : public PumpingUi {
public:
    // Runs as each wait begins, on the waiting thread; true when it stands for a message
    // handled, which ends the wait at once.
    std::function<bool()> onWait;

    // Returns true after every wait, handled or not; the counters record how each wait ended.
    bool WaitForMessages(std::chrono::milliseconds upTo) override {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        // Reset as each wait begins, so a Wake from an earlier wait cannot end this one.
        woken_ = false;
        lock.unlock();
        const auto step = onWait;  // a step may replace itself
        // The step runs unlocked, because it may open a gate whose worker calls Wake, which takes
        // the same mutex.
        const bool handled = step && step();
        lock.lock();
        // A wait that was not handled either ends by Wake or sleeps for the full time, and the
        // matching counter goes up.
        if (!handled) ++(woke_.wait_for(lock, upTo, [&] { return woken_; }) ? wokenWaits : sleptOut);
        waiting_ = false;
        return true;
    }
    void Wake() override {
        std::lock_guard lock(mutex_);
        // Counts any Wake that arrives when no wait is in progress.
        if (!waiting_) ++wakesOutsideAWait;
        woken_ = true;
        woke_.notify_all();
    }
    // Reads a counter under the lock, because Wake updates counters from a worker thread.
    int Count(const int& counter) {
        std::lock_guard lock(mutex_);
        return counter;
    }

    int wokenWaits = 0;
    int sleptOut = 0;
    int wakesOutsideAWait = 0;

private:
    std::mutex mutex_;
    std::condition_variable woke_;
    bool waiting_ = false;
    bool woken_ = false;
};

TEST_F(DownloadFetcherTest, TheWindowSleepsUntilTheTransferEndsAndIsNeverWokenAfterwards) {
    FetchLimits limits = ShortLimits();
    limits.feed = 60s;
    // With a 30-second slice a wait cannot end on its own in time, so ending by Wake is the only
    // quick way.
    limits.slice = 30s;
    SleepingUi window;
    DownloadFetcher patient(window, transport, limits);

    const std::string slow = "http://host.test/slow";
    transport->Script(slow, ScriptedTransfer::Body({"slow"}).Gated());
    window.onWait = [&] {
        window.onWait = nullptr;
        transport->Open(slow);  // the answer comes while the window sleeps
        return false;
    };
    EXPECT_EQ(Told(window, patient.FetchFeedText(FetchChannel::Videos, slow)), "slow");
    // One wait ended by Wake and none timed out, so the worker woke the window when the answer
    // arrived.
    EXPECT_EQ(window.Count(window.wokenWaits), 1);
    EXPECT_EQ(window.Count(window.sleptOut), 0);

    // The window is closed during a wait; the worker left behind ends later, when the wait
    // it could have woken is long gone.
    const std::string stuck = "http://host.test/stuck";
    transport->Script(stuck, ScriptedTransfer::Body({"late"}).Gated());
    // Sets terminating and returns true, which ends this wait as a handled message.
    window.onWait = [&] { return window.terminating = true; };
    EXPECT_EQ(Told(window, patient.FetchFeedText(FetchChannel::Videos, stuck)), "");
    transport->Open(stuck);
    transport->WaitUntilEnded(stuck);
    // The late worker ended without calling Wake outside a wait.
    EXPECT_EQ(window.Count(window.wakesOutsideAWait), 0);
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(DownloadFetcherTest, RunsOnTheCallingThreadWhenNoThreadCanStart) {
    // The thread starter always throws, so the fetch must run on the calling thread.
    DownloadFetcher inline_(ui, transport, ShortLimits(), [](std::function<void()>) {
        throw std::system_error(EAGAIN, std::generic_category(), "no thread");
    });
    transport->Script("http://host.test/here", ScriptedTransfer::Body({"<?xml version='1.0' encoding='UTF-8'?>\xC3\xA9"}));
    EXPECT_EQ(Told(ui, inline_.FetchFeedText(FetchChannel::Videos, "http://host.test/here")),
              "<?xml version='1.0' encoding='UTF-8'?>\xE9");
    // The transport was called from the test's own thread.
    EXPECT_EQ(transport->LastThread(), std::this_thread::get_id());

    // Even here a server that never answers cannot hold the program for good.
    transport->Script("http://host.test/hang", ScriptedTransfer::Body({"never"}).Gated());
    EXPECT_EQ(Told(ui, inline_.FetchFeedText(FetchChannel::Videos, "http://host.test/hang")), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DownloadFetcherTest, ClosingDropsAWaitingTransferAndLeavesItsWorkerSafe) {
    const std::string stuck = "http://host.test/stuck";
    transport->Script(stuck, ScriptedTransfer::Body({"late"}).Gated(false));
    {
        FetchLimits limits = ShortLimits();
        limits.feed = 30s;
        // A grace of 20 ms keeps closing short while the worker stays blocked.
        limits.shutdownGrace = 20ms;
        PumpingUi closingUi;
        // Held by unique_ptr so the fetcher is destroyed at the end of the block, before its
        // worker wakes.
        auto closing = std::make_unique<DownloadFetcher>(closingUi, transport, limits);
        // Abandons from inside the pump, during the wait.
        closingUi.onPump = [&] { closing->AbandonTransfers(); };  // the window is being closed
        const auto start = Clock::now();
        EXPECT_EQ(Told(closingUi, closing->FetchFeedText(FetchChannel::Videos, stuck)), "");
        EXPECT_LT(Clock::now() - start, 10s);
        EXPECT_TRUE(closingUi.messages.empty());
    }
    // Fetcher and window are gone; the stuck worker wakes up and ends without harm.
    transport->Open(stuck);
    transport->WaitUntilEnded(stuck);
    // The late piece was refused rather than written anywhere.
    EXPECT_EQ(transport->PiecesRefused(), 1);
}

// Update files go to disk, not through the download buffer: any size up to the caller's
// limit arrives whole, and whatever goes wrong leaves nothing beside the target.
TEST_F(DownloadFetcherTest, AnUpdateFileArrivesWholeOnDiskOrLeavesNothing) {
    using Status = UpdateFileDownload::Status;
    const std::string megabyte(1'000'000, 'm');
    const struct {
        const char* name;
        ScriptedTransfer answer;
        std::uint64_t limit;
        Status status;
        std::string saved;  // for Received
    } cases[] = {
        {"pieces", ScriptedTransfer::Body({"ab", "", "cd"}), 100, Status::Received, "abcd"},
        {"larger than the download buffer", ScriptedTransfer::Body({megabyte, megabyte, megabyte, megabyte, "+1"}),
         5'000'000, Status::Received, megabyte + megabyte + megabyte + megabyte + "+1"},
        {"exactly the limit", ScriptedTransfer::Body({"abc", "de"}), 5, Status::Received, "abcde"},
        {"one byte over the limit", ScriptedTransfer::Body({"abc", "def"}), 5, Status::TooLarge, ""},
        {"empty", ScriptedTransfer::Body({}), 100, Status::NothingReceived, ""},
        {"no answer", ScriptedTransfer::Ending(TransferPhase::NoAnswer, "refused"), 100, Status::NothingReceived, ""},
        {"broken off", ScriptedTransfer::Ending(TransferPhase::ReadFailed, "reset", {"abc"}), 100,
         Status::NothingReceived, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Path target = dir / "QenRuntime2";
        const std::string url = "http://host.test/"s + c.name;
        transport->Script(url, c.answer);

        UpdateFileDownload download = fetcher.FetchUpdateFile(url, FileSave::Begin(target), c.limit);

        EXPECT_EQ(download.status, c.status) << c.name;
        // A file is handed back only for Received.
        EXPECT_EQ(download.file != nullptr, c.status == Status::Received) << c.name;
        if (download.file) {
            ASSERT_TRUE(download.file->Commit()) << c.name;
            EXPECT_TRUE(ReadFile(target) == c.saved) << c.name;
        }
        // No saving file is left beside the target in any case.
        EXPECT_FALSE(Exists(SavingPathFor(target))) << c.name;
        EXPECT_TRUE(ui.messages.empty()) << c.name;
    }
}

TEST_F(DownloadFetcherTest, AnUpdateFileLeftBehindIsNeverWrittenAgain) {
    const std::string stuck = "http://host.test/QenRuntime";
    transport->Script(stuck, ScriptedTransfer::Body({"late program bytes"}).Gated(false));
    TempDir dir;
    const Path target = dir / "QenRuntime2";
    bool cancel = false;
    {
        // Cancel is raised at the first pump, while the download waits.
        const CancelWatch watch(fetcher, cancel);
        ui.onPump = [&] { cancel = true; };
        const UpdateFileDownload download = fetcher.FetchUpdateFile(stuck, FileSave::Begin(target), 100);
        // The cancelled download reports nothing received and hands back no file.
        EXPECT_EQ(download.status, UpdateFileDownload::Status::NothingReceived);
        EXPECT_FALSE(download.file);
    }
    EXPECT_FALSE(Exists(SavingPathFor(target)));

    // The worker wakes up after the cancel: its bytes are refused and no file reappears.
    transport->Open(stuck);
    transport->WaitUntilEnded(stuck);
    // The worker's late piece is refused after the cancel.
    EXPECT_EQ(transport->PiecesRefused(), 1);
    EXPECT_FALSE(Exists(SavingPathFor(target)));
    EXPECT_FALSE(Exists(target));
}

}  // namespace
}  // namespace qen::test
