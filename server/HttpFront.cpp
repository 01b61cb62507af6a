#include "server/HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qen::gateway {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadPiece = 16 * 1024;
// An answer larger than this goes out while it is written rather than all at once.
constexpr std::size_t kHeldAnswer = 256 * 1024;

std::string AddressOf(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

// One connection as httplib reads and writes it: reads come from a buffer filled only
// before the request's deadline and up to its bound; writes are held and sent together.
class Connection : public httplib::Stream {
public:
    Connection(socket_t socket, const FrontLimits& limits, int wake) : socket_(socket), limits_(limits), wake_(wake) {}

    // Waits for the next request's first byte; false when the connection stays idle, ends,
    // or the server stops.
    bool AwaitRequest() {
        if (!Flush()) return false;
        if (at_ == input_.size() && Poll(POLLIN, Clock::now() + limits_.idle) != Ready::Yes) return false;
        BeginRequest();
        // The head arrives whole before the library reads it (or the request fails as the
        // library reads it), and goes to it without any Range line.
        std::size_t end;
        while ((end = HeadEnd()) == std::string::npos && Fill()) {
        }
        if (end != std::string::npos) DropRangeLines(end);
        return true;
    }

    // Sends what the answer wrote; false when the client does not take it in time.
    bool Flush() {
        const auto deadline = Clock::now() + limits_.answerDeadline;
        std::size_t sent = 0;
        while (sent < output_.size()) {
            const ssize_t n = send(socket_, output_.data() + sent, output_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (Poll(POLLOUT, deadline) != Ready::Yes) return false;
            } else {
                return false;
            }
        }
        output_.clear();
        return true;
    }

    bool is_readable() const override { return at_ < input_.size() || Poll(POLLIN, deadline_) == Ready::Yes; }
    bool is_writable() const override { return true; }

    ssize_t read(char* into, size_t size) override {
        if (at_ == input_.size() && !Fill()) return received_ >= limits_.requestBytes || ended_ ? 0 : -1;
        const std::size_t n = std::min(size, input_.size() - at_);
        std::memcpy(into, input_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* data, size_t size) override {
        output_.append(data, size);
        if (output_.size() > kHeldAnswer && !Flush()) return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { EndOf(getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { EndOf(getsockname, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    enum class Ready { Yes, No };

    // The address and port of one end of the connection (getpeername or getsockname).
    void EndOf(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (name(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
        ip = AddressOf(address);
        port = PortOf(address);
    }

    void BeginRequest() {
        deadline_ = Clock::now() + limits_.requestDeadline;
        // What came with the last request and was not read belongs to this one.
        received_ = input_.size() - at_;
    }

    // Where the head of the request at at_ ends (after its empty line), or npos.
    std::size_t HeadEnd() const {
        for (std::size_t line = at_; line < input_.size();) {
            const std::size_t end = input_.find('\n', line);
            if (end == std::string::npos) return std::string::npos;
            const std::size_t length = end - line;
            if (line > at_ && (length == 0 || (length == 1 && input_[line] == '\r'))) return end + 1;
            line = end + 1;
        }
        return std::string::npos;
    }

    // Ranges are not served: a request for them is answered whole, and the library never
    // parses a head with thousands of them.
    void DropRangeLines(std::size_t headEnd) {
        std::string head;
        for (std::size_t line = at_; line < headEnd;) {
            const std::size_t end = input_.find('\n', line) + 1;
            static constexpr std::string_view kRange = "range:";
            const std::string_view text(input_.data() + line, end - line);
            const bool isRange = text.size() >= kRange.size() &&
                                 std::equal(kRange.begin(), kRange.end(), text.begin(), [](char a, char b) {
                                     return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
                                 });
            if (!isRange) head += text;
            line = end;
        }
        input_.replace(at_, headEnd - at_, head);
    }

    // More bytes of the request, within its deadline and bound.
    bool Fill() {
        if (received_ >= limits_.requestBytes || ended_) return false;
        if (Poll(POLLIN, deadline_) != Ready::Yes) return false;
        input_.erase(0, at_);
        at_ = 0;
        char piece[kReadPiece];
        const std::size_t room = std::min(sizeof piece, limits_.requestBytes - received_);
        const ssize_t n = recv(socket_, piece, room, 0);
        if (n <= 0) {
            ended_ = n == 0;
            return false;
        }
        input_.append(piece, static_cast<std::size_t>(n));
        received_ += static_cast<std::size_t>(n);
        return true;
    }

    // Waits until the socket is ready for `events`, the deadline passes or the server stops.
    Ready Poll(short events, Clock::time_point deadline) const {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Ready::No;
            pollfd watched[2] = {{socket_, events, 0}, {wake_, POLLIN, 0}};
            const int n = poll(watched, 2, static_cast<int>(std::min<long long>(left, 60'000)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || watched[1].revents != 0) return Ready::No;
            if (watched[0].revents & (events | POLLHUP | POLLERR)) return Ready::Yes;
        }
    }

    socket_t socket_;
    const FrontLimits& limits_;
    int wake_;
    std::string input_, output_;
    std::size_t at_ = 0;        // how much of input_ was read
    std::size_t received_ = 0;  // bytes of the current request so far
    bool ended_ = false;        // the client closed its side
    Clock::time_point deadline_ = Clock::now();
};

}  // namespace

HttpFront::HttpFront(FrontLimits limits) : limits_(limits) {
    if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    const std::size_t workers = limits_.workers;
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
}

HttpFront::~HttpFront() {
    for (const int end : wake_)
        if (end >= 0) close(end);
}

void HttpFront::Stop() {
    if (!stopping_.exchange(true) && wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
    }
    stop();
}

bool HttpFront::Admit(const std::string& address) {
    std::lock_guard lock(connectionsMutex_);
    std::size_t& count = connections_[address];
    if (count >= limits_.connectionsPerAddress) {
        if (count == 0) connections_.erase(address);
        return false;
    }
    ++count;
    return true;
}

void HttpFront::Release(const std::string& address) {
    std::lock_guard lock(connectionsMutex_);
    if (const auto found = connections_.find(address); found != connections_.end() && --found->second == 0)
        connections_.erase(found);
}

bool HttpFront::process_and_close_socket(socket_t sock) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const std::string address =
        getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &length) == 0 ? AddressOf(peer) : std::string();
    bool sound = true;
    if (!Admit(address)) {
        static constexpr std::string_view kBusy =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send(sock, kBusy.data(), kBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } else {
        Connection connection(sock, limits_, wake_[0]);
        for (std::size_t served = 0; served < keep_alive_max_count_ && !stopping_; ++served) {
            if (!connection.AwaitRequest()) break;
            bool closed = false;
            const bool last = served + 1 == keep_alive_max_count_;
            sound = process_request(connection, last, closed, [](httplib::Request& request) {
                // The whole answer, whatever ranges were asked.
                request.ranges.clear();
            });
            if (!connection.Flush() || !sound || closed) break;
        }
        Release(address);
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return sound;
}

}  // namespace qen::gateway
