/*
 * A Turn blocks until no other Turn holds its name, claims the name, and on destruction releases
 * it and wakes every waiter, each of which rechecks its own name.
 */
#include "server/FileTurns.h"

namespace qen::gateway {

FileTurns::Turn::Turn(FileTurns& turns, std::string name) : turns_(turns), name_(std::move(name)) {
    std::unique_lock lock(turns_.mutex_);
    turns_.freed_.wait(lock, [&] { return !turns_.taken_.contains(name_); });
    turns_.taken_.insert(name_);
}

FileTurns::Turn::~Turn() {
    {
        std::lock_guard lock(turns_.mutex_);
        turns_.taken_.erase(name_);
    }
    turns_.freed_.notify_all();
}

}  // namespace qen::gateway
