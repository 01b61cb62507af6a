#pragma once
// Identical work asked for at the same time runs once: the first caller does it, the
// others wait for its result. A failure (an exception) is everyone's: the waiters get it
// too, and the next caller starts the work afresh.
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qen::gateway {

template <typename Result>
class SingleFlight {
public:
    Result Run(const std::string& key, const std::function<Result()>& work) {
        std::shared_ptr<Flight> flight;
        bool leader = false;
        {
            std::lock_guard lock(mutex_);
            auto& slot = flights_[key];
            if (!slot) {
                slot = std::make_shared<Flight>();
                leader = true;
            }
            flight = slot;
        }
        if (!leader) {
            std::unique_lock lock(flight->mutex);
            ++flight->waiters;
            flight->done.wait(lock, [&] { return flight->result || flight->failure; });
            if (flight->failure) std::rethrow_exception(flight->failure);
            return *flight->result;
        }
        std::optional<Result> result;
        std::exception_ptr failure;
        try {
            result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            flights_.erase(key);
        }
        {
            std::lock_guard lock(flight->mutex);
            flight->result = result;
            flight->failure = failure;
        }
        flight->done.notify_all();
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }

    // How many callers wait for the run of `key` now.
    std::size_t Waiting(const std::string& key) {
        std::shared_ptr<Flight> flight;
        {
            std::lock_guard lock(mutex_);
            const auto found = flights_.find(key);
            if (found == flights_.end()) return 0;
            flight = found->second;
        }
        std::lock_guard lock(flight->mutex);
        return flight->waiters;
    }

private:
    struct Flight {
        std::mutex mutex;
        std::size_t waiters = 0;
        std::condition_variable done;
        std::optional<Result> result;
        std::exception_ptr failure;
    };
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Flight>> flights_;
};

}  // namespace qen::gateway
