/*
 * A loopback HTTP server built on httplib that serves four GET routes imitating video search and
 * video lookup. Each handler first records the request path and parameters, then lets Misbehave
 * apply the delay and any failing mode, and only then answers from fixture files or generated
 * JSON. The constructor binds a free port and starts listening on its own thread before returning,
 * and the destructor stops the server and joins that thread. Tests read the shared call log
 * through Calls under a mutex while server threads append to it.
 */
#pragma once
// A loopback stand-in for the YouTube Data API and an Invidious instance, answering with
// the recorded answers of fixtures/ and misbehaving on demand. Counts what it is asked.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qen::test {

// Reads the named file from the QEN_GATEWAY_FIXTURES directory whole and in binary, so the bytes
// come back unchanged; a file that cannot be opened throws instead of answering with an empty
// body.
inline std::string GatewayFixture(const std::string& name) {
    std::ifstream file(std::string(QEN_GATEWAY_FIXTURES) + "/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("no fixture " + name);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class FakeVideoService {
public:
    // Normal answers from the routes; every other mode makes Misbehave write a failure for any
    // route before the route's own answer is reached.
    enum class Mode { Normal, Quota, TooManyRequests, BadKey, ServerError, NotJson, Oversized, Slow };

    FakeVideoService() {
        // The first page of q=surfing gets its own fixture, any other first page gets one fixed
        // fixture, and the two known page tokens chain on to further fixtures; any other token
        // gets an empty item list, which ends the paging.
        server_.Get("/youtube/v3/search", [this](const httplib::Request& in, httplib::Response& out) {
            Record(in);
            if (Misbehave(out)) return;
            const std::string token = in.get_param_value("pageToken");
            if (in.get_param_value("q") == "surfing" && token.empty())
                return Json(out, GatewayFixture("youtube-search-surfing.json"));
            if (token.empty()) return Json(out, GatewayFixture("youtube-search-angular-aggrid.json"));
            if (token == "CDIQAA") return Json(out, GatewayFixture("youtube-search-rn-video-app.json"));
            if (token == "CAoQAA") return Json(out, GatewayFixture("youtube-search-thinkful.json"));
            Json(out, R"({"kind": "youtube#searchListResponse", "items": []})");
        });
        // The answer echoes the requested id back and always carries the same title.
        server_.Get("/youtube/v3/videos", [this](const httplib::Request& in, httplib::Response& out) {
            Record(in);
            if (Misbehave(out)) return;
            // Written here: the title of the first video of the recorded search.
            Json(out, R"({"kind": "youtube#videoListResponse", "items": [{"kind": "youtube#video", "id": ")" +
                          in.get_param_value("id") +
                          R"(", "snippet": {"title": "Minecraft Mais j&#39;ai ajouté des armes à feu !"}}]})");
        });
        server_.Get("/invidious/api/v1/search", [this](const httplib::Request& in, httplib::Response& out) {
            Record(in);
            if (Misbehave(out)) return;
            // atoi gives 0 for a missing or non-numeric page, and 0 is never above invidiousPages,
            // so such a request gets a generated page 0 rather than the empty list.
            const int page = std::atoi(in.get_param_value("page").c_str());
            if (page == 1) return Json(out, GatewayFixture("invidious-list-funami.json"));
            // With invidiousPages = 4, pages 2, 3 and 4 each return 20 generated videos and page 5
            // returns "[]".
            Json(out, page <= invidiousPages ? GeneratedInvidiousPage(page) : "[]");
        });
        // The captured id is never read, so any id made of these characters gets the same recorded
        // video.
        server_.Get(R"(/invidious/api/v1/videos/([A-Za-z0-9_-]+))",
                    [this](const httplib::Request& in, httplib::Response& out) {
                        Record(in);
                        if (Misbehave(out)) return;
                        Json(out, GatewayFixture("invidious-video-b0tbxShxFws.json"));
                    });
        // Sixteen worker threads let concurrent requests be handled at once, even while a delay
        // holds some workers asleep.
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no free loopback port");
        // listen_after_bind blocks, so it runs on its own thread; the wait loop keeps the
        // constructor from returning before the server accepts connections.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeVideoService() {
        // stop must come first, because listen_after_bind does not return until the server stops,
        // and join would otherwise wait forever.
        server_.stop();
        thread_.join();
    }

    std::string YouTubeBase() const { return "http://127.0.0.1:" + std::to_string(port_) + "/youtube/v3"; }
    std::string InvidiousInstance() const { return "http://127.0.0.1:" + std::to_string(port_) + "/invidious"; }

    void SetMode(Mode mode) { mode_ = mode; }
    // Each answer waits this long first (for requests that should meet).
    void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }

    // Returns a copy taken under the lock, so the test can inspect it while worker threads keep
    // appending.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t CallCount() { return Calls().size(); }

    // Pages 2 .. invidiousPages answer 20 generated videos each; later pages none.
    int invidiousPages = 1;

private:
    // The first parameter is joined with "?" because call still equals the path at that point, and
    // each later one with "&". httplib's params are a multimap ordered by name, so "q=a&key=k" is
    // logged as "?key=k&q=a", with the values already decoded.
    void Record(const httplib::Request& in) {
        std::string call = in.path;
        for (const auto& [name, value] : in.params) call += (call == in.path ? "?" : "&") + name + "=" + value;
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }

    static void Json(httplib::Response& out, const std::string& body) { out.set_content(body, "application/json"); }

    // Ids are "gen<page>x<index>"; for example, page 3, index 7 gives "gen3x7", and the titles
    // repeat the id after "Video ".
    static std::string GeneratedInvidiousPage(int page) {
        std::string list = "[";
        for (int i = 0; i < 20; ++i) {
            const std::string id = "gen" + std::to_string(page) + "x" + std::to_string(i);
            list += (i ? "," : "") + std::string(R"({"type":"video","videoId":")") + id + R"(","title":"Video )" + id +
                    R"("})";
        }
        return list + "]";
    }

    // The delay applies in every mode, Normal included. Returning true means the response has been
    // written and the route must stop there.
    bool Misbehave(httplib::Response& out) {
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        switch (mode_.load()) {
            case Mode::Quota:
                out.status = 403;
                Json(out, GatewayFixture("youtube-quota-error.json"));
                return true;
            case Mode::TooManyRequests:
                out.status = 429;
                out.set_content("Too Many Requests", "text/plain");
                return true;
            case Mode::BadKey:
                out.status = 400;
                Json(out, R"({"error": {"code": 400, "message": "API key not valid. Please pass a valid API key.",)"
                          R"( "errors": [{"domain": "global", "reason": "badRequest"}]}})");
                return true;
            case Mode::ServerError:
                out.status = 503;
                out.set_content("<html>busy</html>", "text/html");
                return true;
            // The status stays at httplib's default 200, so only the HTML body shows that
            // something failed.
            case Mode::NotJson: out.set_content("<html>a login page</html>", "text/html"); return true;
            // 6u << 20 is 6,291,456 spaces labeled as JSON.
            case Mode::Oversized: out.set_content(std::string(6u << 20, ' '), "application/json"); return true;
            case Mode::Slow:
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                Json(out, "[]");
                return true;
            default: return false;
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    // Atomic because handlers read it on worker threads while the test thread changes it.
    std::atomic<Mode> mode_ = Mode::Normal;
    std::chrono::milliseconds delay_{0};
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace qen::test
