// The gateway attacked as an anonymous client or a local user would: range amplification,
// slow and idle connections, a planted cache folder, entry or link, hostile titles and
// hostile failure reasons.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "RunningGateway.h"
#include "feeds/VideoFeedForms.h"
#include "server/DiskCache.h"

// posix_spawn takes the environment explicitly; environ passes on the test's own.
extern char** environ;

namespace qen::gateway {
namespace {

using namespace std::chrono_literals;
using test::KeywordPath;
using test::RunningGateway;
using Mode = test::FakeVideoService::Mode;
using FacingTheInternet = test::GatewayTestBase;

int PortOf(const std::string& address) { return std::stoi(address.substr(address.rfind(':') + 1)); }

// A raw connection to the gateway from `source` (any loopback address), for clients that
// misbehave.
class RawClient {
public:
    // Binding to the source address before connecting lets the client come from another loopback
    // address such as 127.0.0.2.
    RawClient(int port, const char* source = "127.0.0.1") : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        // Connected stays false if either bind or connect fails; the destructor closes the socket
        // in both cases.
        connected_ = bind(socket_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                     connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { close(socket_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return connected_; }
    bool Send(std::string_view bytes) {
        // MSG_NOSIGNAL keeps a send on a closed connection from raising SIGPIPE; a partial send
        // counts as failure.
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives within `wait`, until the gateway closes the connection; "closed" is set
    // when it did.
    std::string Receive(std::chrono::milliseconds wait, bool* closed = nullptr) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd watched{socket_, POLLIN, 0};
            // Returns what has arrived so far once time runs out or poll reports nothing ready.
            if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0) return got;
            char piece[65536];
            const ssize_t n = recv(socket_, piece, sizeof piece, 0);
            // recv returns 0 when the gateway closed; a negative return is treated the same.
            if (n <= 0) {
                if (closed) *closed = true;
                return got;
            }
            got.append(piece, static_cast<std::size_t>(n));
        }
    }

private:
    int socket_;
    bool connected_ = false;
};

// RangeHeader(3) gives "bytes=0-,0-,0-": each range asks for the whole body again.
std::string RangeHeader(int ranges) {
    std::string header = "bytes=0-";
    for (int i = 1; i < ranges; ++i) header += ",0-";
    return header;
}

TEST_F(FacingTheInternet, ARangeRequestGetsTheWholeAnswer) {
    RunningGateway gateway(Invidious());
    const auto whole = gateway.Get(KeywordPath("ranges", 1));
    ASSERT_EQ(whole->status, 200);
    // Thousands of overlapping ranges, a ten-byte range and a suffix range must all get 200 and
    // the full body.
    for (const std::string& range : {RangeHeader(2600), std::string("bytes=0-9"), std::string("bytes=-5")}) {
        const auto answer = gateway.Get(KeywordPath("ranges", 1), {{"Range", range}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << range.substr(0, 20);
        EXPECT_EQ(answer->body, whole->body) << range.substr(0, 20);
    }
}

// The gateway program itself, so that its own memory can be read.
class GatewayProcess {
public:
    // The constructor returns only after the first line of output, the address, or end of output
    // has been read.
    explicit GatewayProcess(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child gets the pipe's write end as standard output and does not keep the read end.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> all = {QEN_TOOL_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, QEN_TOOL_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that read sees end of file if the child exits without
        // printing a line.
        close(out[1]);
        if (spawned != 0) throw std::runtime_error("the gateway did not start");
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        close(out[0]);
    }
    ~GatewayProcess() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Address() const { return address_; }
    // The most memory the process has held, in MB.
    long PeakMegabytes() const {
        // VmHWM is the peak resident size in kB, hence the division by 1024.
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) / 1024;
        return -1;
    }

private:
    pid_t pid_ = -1;
    std::string address_;
};

TEST_F(FacingTheInternet, FortyClientsAskingForThousandsOfRangesLeaveTheMemoryBounded) {
    // Runs as a separate process, so that the peak memory measured is the gateway's and not the
    // test's.
    GatewayProcess gateway({"--source", "invidious", "--instance", fake_.InvidiousInstance(), "--port", "0",
                            "--cache-dir", (folder_ / "cache").Bytes()});
    ASSERT_TRUE(gateway.Address().starts_with("http://127.0.0.1:")) << gateway.Address();
    httplib::Client client(gateway.Address());
    const auto whole = client.Get(KeywordPath("amplify", 1));
    ASSERT_TRUE(whole && whole->status == 200);

    std::atomic<int> whole_answers = 0;
    std::vector<std::thread> attackers;
    for (int i = 0; i < 40; ++i) {
        attackers.emplace_back([&] {
            httplib::Client attacker(gateway.Address());
            for (int r = 0; r < 5; ++r) {
                const auto answer = attacker.Get(KeywordPath("amplify", 1), {{"Range", RangeHeader(2600)}});
                if (answer && answer->status == 200 && answer->body.size() == whole->body.size()) ++whole_answers;
            }
        });
    }
    for (std::thread& attacker : attackers) attacker.join();
    EXPECT_EQ(whole_answers, 200);
    // Each range answer built in memory was 20 MB and more; forty at once ended the process.
    EXPECT_LT(gateway.PeakMegabytes(), 100);
    EXPECT_EQ(client.Get("/status")->status, 200);
}

TEST_F(FacingTheInternet, AClientThatSendsItsRequestByteByByteIsDroppedAtTheDeadline) {
    auto options = Invidious();
    options.limits.requestDeadline = 1s;
    RunningGateway gateway(options);
    RawClient slow(PortOf(gateway.Address()));
    ASSERT_TRUE(slow.Connected());
    const std::string request = "GET /status HTTP/1.1\r\nHost: a\r\nX-Slow: " + std::string(100, 'x') + "\r\n\r\n";
    bool closed = false;
    const auto started = std::chrono::steady_clock::now();
    // Sends one byte at a time, waiting up to 100 ms after each; the request is 143 bytes, about
    // 14 seconds in all, far longer than the one-second deadline.
    for (std::size_t i = 0; i < request.size() && !closed; ++i) {
        if (!slow.Send(request.substr(i, 1))) break;
        slow.Receive(100ms, &closed);
    }
    EXPECT_TRUE(closed) << "the connection outlived its request's deadline";
    // Closing within 5 seconds of a roughly 14-second send shows that the deadline, not the end of
    // the request, ended the connection.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(FacingTheInternet, ANormalClientIsAnsweredWhileTwoHundredConnectionsHangFromAnotherAddress) {
    RunningGateway gateway(Invidious());
    const int port = PortOf(gateway.Address());
    std::vector<std::unique_ptr<RawClient>> hanging;
    for (int i = 0; i < 200; ++i) {
        hanging.push_back(std::make_unique<RawClient>(port, "127.0.0.2"));
        ASSERT_TRUE(hanging.back()->Connected());
        // A quarter of them start a request and never end it.
        if (i % 4 == 0) hanging.back()->Send("GET /status HTTP/1.1\r\nHost: a\r\n");
    }
    // One address holds at most 64 connections: the others are turned away at once.
    int turnedAway = 0;
    for (auto& client : hanging) {
        bool closed = false;
        const std::string got = client->Receive(20ms, &closed);
        // Counts connections that were closed promptly with a 503 answer.
        turnedAway += closed && got.starts_with("HTTP/1.1 503");
    }
    // With 200 connections and at most 64 kept per address, at least 136 must be turned away.
    EXPECT_GE(turnedAway, 200 - 64);

    httplib::Client normal(gateway.Address());
    // With one-second timeouts, a gateway tied up by the hanging connections fails this request
    // instead of making it wait.
    normal.set_connection_timeout(1s);
    normal.set_read_timeout(1s);
    const auto answer = normal.Get("/status");
    ASSERT_TRUE(answer) << "a normal client was not answered within a second";
    EXPECT_EQ(answer->status, 200);
}

TEST_F(FacingTheInternet, ACacheFolderOthersCouldPlantAnswersInIsRefused) {
    const Path folder = folder_ / "cache";
    test::MakeFolders(folder);
    auto options = Invidious();
    // chmod after creating the folder, so the umask cannot narrow the mode below 0777.
    chmod(folder.CStr(), 0777);
    try {
        RunningGateway gateway(options);
        ADD_FAILURE() << "a folder everyone may write in was taken";
    } catch (const std::runtime_error& refused) {
        EXPECT_NE(std::string(refused.what()).find("can be written by others (mode 0777)"), std::string::npos)
            << refused.what();
    }
    chmod(folder.CStr(), 0700);
    // Changing a folder's owner needs root, so this part runs only as root.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.CStr(), 65534, 65534), 0);
        try {
            RunningGateway gateway(options);
            ADD_FAILURE() << "another user's folder was taken";
        } catch (const std::runtime_error& refused) {
            EXPECT_NE(std::string(refused.what()).find("belongs to another user"), std::string::npos) << refused.what();
        }
        ASSERT_EQ(chown(folder.CStr(), 0, 0), 0);
    }
    // Mode 0700 and the process's own user as owner: the gateway starts.
    EXPECT_NO_THROW(RunningGateway{options});
}

TEST_F(FacingTheInternet, APlantedLinkIsNeverSavedThroughAndNoAnswerOutlivesTheCacheHours) {
    const Path folder = folder_ / "cache";
    test::MakeFolders(folder);
    chmod(folder.CStr(), 0700);
    const Path victim = folder_ / "victim";
    test::WriteFile(victim, "not the gateway's\n");
    // budget.json inside the cache folder is a symbolic link to a file outside it; saving the
    // budget must not write through it.
    std::filesystem::create_symlink(victim.Bytes(), (folder / "budget.json").Bytes());
    // An entry written as if it had years to live.
    DiskCache(folder, 10LL * 365 * 24 * 3600, SystemClock())
        .Store("invidious/keyword/viewCount/0/planted", feeds::VideoFeedDocument({}, "http://x"));

    RunningGateway gateway(Invidious());
    ASSERT_EQ(gateway.Get(KeywordPath("fresh", 1))->status, 200);  // a call, and the budget saved
    EXPECT_EQ(test::ReadFile(victim), "not the gateway's\n");
    // Whatever entry answers, max-age must not exceed the 24 cache hours, 86,400 seconds.
    const auto planted = gateway.Get(KeywordPath("planted", 1));
    ASSERT_EQ(planted->status, 200);
    const std::string control = planted->get_header_value("Cache-Control");
    ASSERT_TRUE(control.starts_with("public, max-age=")) << control;
    // "public, max-age=" is 16 characters long, so substr(16) starts at the number of seconds.
    EXPECT_LE(std::stol(control.substr(16)), 24 * 3600);
}

TEST_F(FacingTheInternet, TitlesLoseWhatWouldBreakTheFeedAndEveryFeedReadsAsXml) {
    RunningGateway gateway(YouTube());
    const auto answer = gateway.Get(KeywordPath("hostile-titles", 1));
    ASSERT_EQ(answer->status, 200);
    // XML_PARSE_NONET stops the parser from fetching anything over the network; a null document
    // means the feed is not well-formed XML.
    xmlDocPtr document = xmlReadMemory(answer->body.data(), static_cast<int>(answer->body.size()), "feed.xml", "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(document, nullptr) << answer->body;
    xmlFreeDoc(document);
    const std::vector<feeds::FeedVideo> videos = feeds::ReadVideoFeedDocument(answer->body);
    ASSERT_EQ(videos.size(), 3u);
    EXPECT_EQ(videos[0].title, "ab c d");
    EXPECT_EQ(videos[1].title, "bell escape[31m nextline");  // C0 and C1 controls dropped
    // The markup in this title comes back as text, so it was escaped in the feed rather than
    // ending the title element.
    EXPECT_EQ(videos[2].title, "</title><entry>&lt;x>");
}

TEST_F(FacingTheInternet, AServicesFailureReasonIsOneShortLineOfTheLog) {
    fake_.SetMode(Mode::ForgedReason);
    RunningGateway gateway(YouTube());
    // In ForgedReason mode the fake service fails, and the gateway answers 502.
    EXPECT_EQ(gateway.Get(KeywordPath("forged", 1))->status, 502);
    const std::string log = gateway.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log.substr(0, 400);
    EXPECT_LT(log.size(), 400u);
    // The newline inside the service's reason is logged as the escape \x0a, so the reason cannot
    // start a log line of its own that reads as the gateway's.
    EXPECT_NE(log.find("badRequest\\x0aqen-gateway: forged line"), std::string::npos) << log;
}

}  // namespace
}  // namespace qen::gateway
