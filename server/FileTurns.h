#pragma once
// Turns at files by name: work on one file waits for the work already on that file, never
// for work on another, so that a pass removing expired entries never removes one saved just
// now.
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

namespace qen::gateway {

class FileTurns {
public:
    class Turn {
    public:
        Turn(FileTurns& turns, std::string name);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        FileTurns& turns_;
        std::string name_;
    };

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::set<std::string> taken_;
};

}  // namespace qen::gateway
