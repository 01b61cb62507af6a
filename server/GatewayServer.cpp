/*
 * Builds and runs the gateway's HTTP server. Start takes Impl through a fixed order: Prepare makes
 * the cache folder, upstream, disk cache, daily budget, sources and term list. Configure sets the
 * httplib server before the socket exists. Then the socket is bound, its listen queue lengthened,
 * and Serve builds the video forms and gateway, which need the bound port for the public address.
 * Finally a thread runs the accept loop. Stop and the destructor stop the server and join that
 * thread.
 */
#include "server/GatewayServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <filesystem>
#include <mutex>

#include "files/FileIO.h"
#include "server/Gateway.h"
#include "server/videos/ChainedSource.h"
#include "server/videos/SourceTable.h"
#include "server/videos/TermsFile.h"

namespace qen::gateway {

namespace {

constexpr std::size_t kThreads = 48;  // 32 clients at once, and some to spare
// The day's share of lookups for the related videos of a video the cache does not know.
constexpr const char* kRelatedLine = "related_searches";

// Every occurrence of the secret becomes "***". For example, secret "abc" turns "x abc abc" into
// "x *** ***". An empty secret is returned unchanged, since finding an empty string matches at
// every position and the loop would never end.
std::string Redacted(std::string line, const std::string& secret) {
    if (secret.empty()) return line;
    for (std::size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at))
        line.replace(at, secret.size(), "***");
    return line;
}

}  // namespace

struct GatewayServer::Impl {
    GatewayOptions options;
    std::ostream& logStream;
    std::mutex logMutex;
    std::unique_ptr<CurlUpstream> upstream;
    std::unique_ptr<DiskCache> cache;
    std::unique_ptr<DailyBudget> budget;
    std::unique_ptr<VideoSource> source;
    VideoFormsSettings settings;
    std::unique_ptr<VideoForms> videos;
    std::unique_ptr<Gateway> gateway;
    httplib::Server http;
    int port = -1;
    int listening = -1;  // the listening socket, once made
    std::atomic<bool> ended = false;

    Impl(GatewayOptions o, std::ostream& log) : options(std::move(o)), logStream(log) {}

    void Log(const std::string& line) {
        std::lock_guard lock(logMutex);
        // Pool threads log concurrently, so the mutex keeps lines whole. Before Prepare makes the
        // source there is no secret to hide.
        logStream << "qen-gateway: " << Redacted(line, source ? std::string(source->Secret()) : std::string())
                  << std::endl;
    }

    std::string Prepare() {
        std::error_code error;
        // The error from creating the folders is ignored; whether a directory exists afterwards is
        // the only test.
        std::filesystem::create_directories(options.cacheDir.Bytes(), error);
        if (!std::filesystem::is_directory(options.cacheDir.Bytes(), error))
            return "cannot make the cache folder " + options.cacheDir.Bytes();

        const Clock clock = SystemClock();
        upstream = std::make_unique<CurlUpstream>(options.upstreamTimeout);
        // cacheHours is turned into seconds, for example 24 hours into 86400. Expired entries are
        // pruned once, at start.
        cache = std::make_unique<DiskCache>(options.cacheDir, options.cacheHours * 3600, clock);
        cache->PruneExpired();
        // The related-searches line comes first, followed by the budget lines of the source row
        // and then of the fallback row, with any counts given on the command line.
        std::vector<BudgetLine> lines = {{kRelatedLine, options.relatedSearches}};
        std::vector<const SourceRow*> rows = {FindSourceRow(options.source)};
        if (!options.fallback.empty()) rows.push_back(FindSourceRow(options.fallback));
        for (const SourceRow* row : rows)
            for (BudgetLine& line : BudgetLinesOf(*row, options.budgets)) lines.push_back(std::move(line));
        budget = std::make_unique<DailyBudget>(options.cacheDir / "budget.json", std::move(lines), clock);

        std::vector<std::unique_ptr<VideoSource>> made;
        for (const SourceRow* row : rows) {
            MadeSource one = MakeSource(*row, options.sourceOptions, *upstream, *budget, *cache);
            if (std::string* problem = std::get_if<std::string>(&one)) return *problem;
            made.push_back(std::move(std::get<std::unique_ptr<VideoSource>>(one)));
        }
        // With a fallback there are exactly two sources, chained with the main source first.
        source = made.size() == 1 ? std::move(made[0])
                                  : std::make_unique<ChainedSource>(std::move(made[0]), std::move(made[1]));

        // Without a terms file, settings.terms is left as constructed.
        if (!options.termsFile.Empty()) {
            auto read = ReadTermsFile(options.termsFile);
            if (std::string* problem = std::get_if<std::string>(&read)) return *problem;
            settings.terms = std::move(std::get<std::set<std::string>>(read));
        }
        settings.pagesPerTerm = options.pagesPerTerm;
        settings.relatedLine = kRelatedLine;
        return {};
    }

    // Before the socket is made: the listening socket passes its options on.
    void Configure() {
        // Each accepted connection runs on this pool of kThreads workers.
        http.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
        // Headers and body go out in two writes; without this each answer on a kept-alive
        // connection waits for the client's delayed acknowledgement.
        http.set_tcp_nodelay(true);
        http.set_keep_alive_max_count(1000);
        http.set_payload_max_length(1 << 16);
        // Also records the listening socket's descriptor so LengthenListenQueue can reach it.
        http.set_socket_options([this](socket_t socket) {
            httplib::default_socket_options(socket);
            listening = socket;
        });
    }

    // The library listens with a queue of five connections; clients that connect together
    // beyond that lose their first attempt and wait a second to try again.
    void LengthenListenQueue() const {
        // Calling listen again on a socket that is already listening only changes its queue
        // length.
        if (listening >= 0) ::listen(listening, SOMAXCONN);
    }

    void Serve() {
        // The default public address uses the port actually bound, so with --port 0 it names the
        // port the system picked; this is why Serve runs after binding.
        settings.publicUrl =
            options.publicUrl.empty() ? "http://" + options.listen + ":" + std::to_string(port) : options.publicUrl;
        videos = std::make_unique<VideoForms>(*source, *cache, *budget, settings,
                                              [this](const std::string& line) { Log(line); });
        // Cached feeds are indexed before any request can arrive.
        videos->IndexCachedFeeds();
        gateway = std::make_unique<Gateway>(*videos, *source, *budget, SystemClock());
        // Every GET is the gateway's: answered before the library's pattern routing.
        http.set_pre_routing_handler([this](const httplib::Request& in, httplib::Response& out) {
            // Other methods are left to the library's own routing, which has no handlers
            // registered here.
            if (in.method != "GET" && in.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
            GatewayRequest request{in.path, {in.params.begin(), in.params.end()}};
            GatewayAnswer answer = gateway->Handle(request);
            out.status = answer.status;
            if (!answer.cacheControl.empty()) out.set_header("Cache-Control", answer.cacheControl);
            out.set_content(std::move(answer.body), answer.contentType.c_str());
            return httplib::Server::HandlerResponse::Handled;
        });
    }
};

GatewayServer::GatewayServer(GatewayOptions options, std::ostream& log)
    : impl_(std::make_unique<Impl>(std::move(options), log)) {}

GatewayServer::~GatewayServer() { Stop(); }

std::string GatewayServer::Start() {
    Impl& impl = *impl_;
    if (std::string problem = impl.Prepare(); !problem.empty()) return problem;
    impl.Configure();
    // bind_to_any_port returns the chosen port, or a negative value on failure. On a failed
    // bind_to_port, port keeps -1, and either way the check below fails.
    if (impl.options.port == 0)
        impl.port = impl.http.bind_to_any_port(impl.options.listen);
    else if (impl.http.bind_to_port(impl.options.listen, impl.options.port))
        impl.port = impl.options.port;
    if (impl.port <= 0) return "cannot listen on " + impl.options.listen + ":" + std::to_string(impl.options.port);
    impl.LengthenListenQueue();
    impl.Serve();
    // ended is set when the accept loop returns, so the wait below also stops if listening fails
    // rather than spinning forever.
    thread_ = std::thread([&impl] {
        impl.http.listen_after_bind();
        impl.ended = true;
    });
    while (!impl.http.is_running() && !impl.ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
}

void GatewayServer::Wait() {
    // Joining only when joinable lets Stop, Wait and the destructor each be called in any order.
    if (thread_.joinable()) thread_.join();
}

void GatewayServer::Stop() {
    impl_->http.stop();
    Wait();
}

std::string GatewayServer::Address() const {
    // Before a successful Start, the port shown is -1.
    return "http://" + impl_->options.listen + ":" + std::to_string(impl_->port);
}

}  // namespace qen::gateway
