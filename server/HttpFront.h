#pragma once
// The HTTP server the gateway answers on: cpp-httplib reads each request and writes its
// answer, but the connections are the gateway's own, held to what a server facing strangers
// needs. A request must arrive whole within its deadline (a client sending a byte a second
// holds a worker no longer), and may send no more than a bound; a connection idle between
// requests is closed; one address holds at most so many connections; a range request gets
// the whole answer (2,600 ranges of a small feed made one 20 MB answer in memory); and an
// answer leaves in one write.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "server/FrontLimits.h"

namespace qen::gateway {

class HttpFront : public httplib::Server {
public:
    explicit HttpFront(FrontLimits limits = {});
    ~HttpFront() override;

    // Ends every connection's wait at once; then stop() returns without waiting for them.
    void Stop();

private:
    bool process_and_close_socket(socket_t sock) override;
    // Counts a connection of `address`; false when the address has its share already.
    bool Admit(const std::string& address);
    void Release(const std::string& address);

    FrontLimits limits_;
    int wake_[2] = {-1, -1};  // a pipe: readable once the server stops
    std::atomic<bool> stopping_ = false;
    std::mutex connectionsMutex_;
    std::map<std::string, std::size_t> connections_;  // by address
};

}  // namespace qen::gateway
