/*
 * Turns a UTC instant into the Pacific calendar day that holds it and the UTC second at which that
 * day ends, using integer calendar arithmetic only. PacificOffset finds the year, then that year's
 * two change instants from NthSunday, which counts days through DaysFromCivil. PacificDayAt
 * applies the offset to get the local day number, and Date turns that number back into year, month
 * and day through CivilFromDays.
 */
#include "server/PacificDay.h"

#include <cstdio>

namespace qen::gateway {

namespace {

constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kHour = 3'600;
constexpr std::int64_t kStandard = -8 * kHour;
constexpr std::int64_t kDaylight = -7 * kHour;

// Rounds toward negative infinity where / truncates toward zero: -1 / 86400 gives 0, 0 > -1, so
// the result is -1, the day before day 0.
std::int64_t FloorDivide(std::int64_t value, std::int64_t by) {
    const std::int64_t quotient = value / by;
    return quotient * by > value ? quotient - 1 : quotient;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = FloorDivide(year, 400);
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

Civil CivilFromDays(std::int64_t days) {
    days += 719'468;
    const std::int64_t era = FloorDivide(days, 146'097);
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

// The day of the `nth` Sunday of a month (1970-01-01 was a Thursday).
std::int64_t NthSunday(std::int64_t year, unsigned month, int nth) {
    const std::int64_t first = DaysFromCivil(year, month, 1);
    // Day 0 gives (0 + 4) % 7 = 4, a Thursday counted from Sunday as 0, and the outer + 7 keeps
    // negative days in 0..6; the first Sunday is then (7 - 4) % 7 = 3 days later.
    const std::int64_t weekday = ((first + 4) % 7 + 7) % 7;  // 0 is Sunday
    return first + (7 - weekday) % 7 + 7 * (nth - 1);
}

}  // namespace

std::int64_t PacificOffset(std::int64_t utcSeconds) {
    // The year is taken in standard time, so the first hours of a UTC new year still count in the
    // old Pacific year.
    const std::int64_t year = CivilFromDays(FloorDivide(utcSeconds + kStandard, kDay)).year;
    // Both changes happen at 2:00 local time: 10:00 UTC in March, 9:00 UTC in November.
    const std::int64_t daylightFrom = NthSunday(year, 3, 2) * kDay + 2 * kHour - kStandard;
    const std::int64_t daylightUntil = NthSunday(year, 11, 1) * kDay + 2 * kHour - kDaylight;
    return utcSeconds >= daylightFrom && utcSeconds < daylightUntil ? kDaylight : kStandard;
}

PacificDay PacificDayAt(std::int64_t utcSeconds) {
    PacificDay day;
    day.number = FloorDivide(utcSeconds + PacificOffset(utcSeconds), kDay);
    // The next midnight, in the offset that holds then (the changes happen at 2:00, never at midnight).
    const std::int64_t midnight = (day.number + 1) * kDay;
    // midnight - kStandard reads local midnight as PST, which is at worst 1:00 PDT, before any
    // change at 2:00, so its offset is the one at midnight; in PDT endsAt becomes (number + 1) *
    // 86400 + 25200.
    day.endsAt = midnight - PacificOffset(midnight - kStandard);
    return day;
}

std::string PacificDay::Date() const {
    const Civil civil = CivilFromDays(number);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(civil.year), civil.month, civil.day);
    return text;
}

}  // namespace qen::gateway
