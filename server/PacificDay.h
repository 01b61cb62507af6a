#pragma once
// The day the video service's quota runs on: midnight to midnight in America/Los_Angeles.
// Its daylight saving time is reckoned by the United States' rule (since 2007: from 2:00 on
// the second Sunday of March to 2:00 on the first Sunday of November), without a time zone
// database, so the budget day is the same on any machine.
#include <cstdint>
#include <string>

namespace qen::gateway {

// Seconds to add to UTC for Pacific time at that instant: -28800 (PST) or -25200 (PDT).
std::int64_t PacificOffset(std::int64_t utcSeconds);

struct PacificDay {
    std::int64_t number = 0;  // days since 1970-01-01, Pacific
    std::int64_t endsAt = 0;  // the next Pacific midnight, seconds since the epoch (UTC)

    std::string Date() const;  // "2026-03-08"
};

PacificDay PacificDayAt(std::int64_t utcSeconds);

}  // namespace qen::gateway
