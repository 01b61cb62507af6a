#pragma once
// A measurement next to its baselines in the same process. Every round runs every side, in
// turns (which one goes first rotates), so all meet the same machine; the counters are the
// medians of the rounds' ratios, which a busy machine moves far less than any one time.
// With one unnamed baseline:
//   ratio    measured time / baseline time (below 1: faster than the baseline)
//   speedup  baseline time / measured time (1 / ratio)
//   ms, baseline_ms  the median round of each side
//   cpu_ms, baseline_cpu_ms  the median round's processor time of the whole process, every
//            thread's: on a busy machine it shows the work, which the clock does not
// With named baselines each counter carries the name: ratio_openssl, speedup_openssl,
// baseline_openssl_ms, baseline_openssl_cpu_ms.
// Work that only burns the processor is timed on this thread's processor clock, so other
// programs on the machine do not count; work that waits for a disk, or runs on threads of
// its own, is timed on the wall clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qen::bench {

enum class Clock { Wall, ThreadCpu };

inline double SecondsOn(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double SecondsNow(Clock clock) {
    return SecondsOn(clock == Clock::Wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID);
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One side of a round: `prepare` runs untimed before `run`; `run` gives false on failure.
struct Side {
    std::function<bool()> run;
    std::function<void()> prepare = [] {};
};

class SideBySide {
public:
    // `baselines` names the baselines each round is given, in that order.
    SideBySide(benchmark::State& state, Clock clock, std::vector<std::string> baselines = {""})
        : state_(state), clock_(clock), names_(std::move(baselines)), seconds_(names_.size() + 1),
          processor_(names_.size() + 1), ratios_(names_.size()) {}

    // Times one round of each side and reports the measured side's time as the
    // iteration's (register the benchmark with UseManualTime). False when a side failed.
    bool Round(const Side& measured, const Side& baseline) { return Round(measured, std::vector<Side>{baseline}); }
    bool Round(const Side& measured, const std::vector<Side>& baselines) {
        if (baselines.size() != names_.size()) return Fail("a round without every baseline");
        std::vector<const Side*> sides{&measured};
        for (const Side& baseline : baselines) sides.push_back(&baseline);
        std::vector<double> seconds(sides.size()), processor(sides.size());
        const std::size_t first = rounds_++ % sides.size();
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            const std::size_t side = (first + turn) % sides.size();
            if (!Time(*sides[side], seconds[side], processor[side]))
                return Fail(side == 0 ? "measured" : names_[side - 1]);
        }
        for (std::size_t side = 0; side < sides.size(); ++side) {
            seconds_[side].push_back(seconds[side]);
            processor_[side].push_back(processor[side]);
        }
        for (std::size_t baseline = 0; baseline < names_.size(); ++baseline)
            if (seconds[0] > 0 && seconds[baseline + 1] > 0)
                ratios_[baseline].push_back(seconds[0] / seconds[baseline + 1]);
        state_.SetIterationTime(std::max(seconds[0], 1e-9));
        return true;
    }

    // The side that failed, for the benchmark's error.
    const std::string& Failed() const { return failed_; }

    void Report() const {
        state_.counters["ms"] = 1000 * Median(seconds_[0]);
        state_.counters["cpu_ms"] = 1000 * Median(processor_[0]);
        for (std::size_t baseline = 0; baseline < names_.size(); ++baseline) {
            const std::string suffix = names_[baseline].empty() ? "" : "_" + names_[baseline];
            const double ratio = Median(ratios_[baseline]);
            state_.counters["ratio" + suffix] = ratio;
            state_.counters["speedup" + suffix] = ratio > 0 ? 1 / ratio : 0;
            state_.counters["baseline" + suffix + "_ms"] = 1000 * Median(seconds_[baseline + 1]);
            state_.counters["baseline" + suffix + "_cpu_ms"] = 1000 * Median(processor_[baseline + 1]);
        }
    }

private:
    bool Time(const Side& side, double& seconds, double& processor) const {
        side.prepare();
        const double start = SecondsNow(clock_), startProcessor = SecondsOn(CLOCK_PROCESS_CPUTIME_ID);
        const bool ok = side.run();
        seconds = SecondsNow(clock_) - start;
        processor = SecondsOn(CLOCK_PROCESS_CPUTIME_ID) - startProcessor;
        return ok;
    }

    bool Fail(std::string side) {
        failed_ = std::move(side);
        return false;
    }

    benchmark::State& state_;
    Clock clock_;
    std::vector<std::string> names_;
    int rounds_ = 0;
    std::vector<std::vector<double>> seconds_;    // the measured side's, then each baseline's
    std::vector<std::vector<double>> processor_;  // the same order
    std::vector<std::vector<double>> ratios_;   // per baseline
    std::string failed_;
};

}  // namespace qen::bench
