#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/SingleFlight.h"

namespace qen::gateway {
namespace {

using namespace std::chrono_literals;

// A caller on a thread of its own; its answer (or failure) comes through the future. The
// thread is not joined, so that a caller left waiting fails the test instead of hanging it.
std::future<int> Caller(SingleFlight<int>& flights, std::function<int()> work) {
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    std::thread([&flights, work = std::move(work), answer] {
        try {
            answer->set_value(flights.Run("key", work));
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    }).detach();
    return result;
}

// Callers that all arrive while the first one works: `work` runs for the first, once every
// other caller waits for it.
std::vector<std::future<int>> MeetingCallers(SingleFlight<int>& flights, int callers, std::function<int()> work) {
    std::vector<std::future<int>> results;
    auto leading = std::make_shared<std::atomic<bool>>(false);
    results.push_back(Caller(flights, [&flights, leading, callers, work] {
        *leading = true;
        while (flights.Waiting("key") < static_cast<std::size_t>(callers - 1)) std::this_thread::sleep_for(1ms);
        return work();
    }));
    while (!*leading) std::this_thread::sleep_for(1ms);
    for (int i = 1; i < callers; ++i) results.push_back(Caller(flights, [] { return -1; }));
    return results;
}

TEST(SingleFlight, CallersThatMeetShareOneRun) {
    static SingleFlight<int> flights;  // outlives any caller thread
    std::atomic<int> runs = 0;
    auto results = MeetingCallers(flights, 5, [&] { return ++runs * 7; });
    for (auto& result : results) {
        ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(result.get(), 7);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(flights.Run("key", [] { return 3; }), 3);  // a later caller runs again
}

TEST(SingleFlight, AFailureReachesEveryWaiterAndFreesTheKey) {
    static SingleFlight<int> flights;  // outlives any caller thread
    auto results = MeetingCallers(flights, 5, []() -> int { throw std::runtime_error("the disk is full"); });
    for (auto& result : results) {
        ASSERT_EQ(result.wait_for(10s), std::future_status::ready) << "a waiter was left waiting";
        EXPECT_THROW(result.get(), std::runtime_error);
    }
    // The key is free: the next caller runs its own work and is answered.
    auto next = Caller(flights, [] { return 42; });
    ASSERT_EQ(next.wait_for(10s), std::future_status::ready) << "the key stayed taken";
    EXPECT_EQ(next.get(), 42);
}

}  // namespace
}  // namespace qen::gateway
