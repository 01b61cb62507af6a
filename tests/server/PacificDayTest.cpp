/*
 * Checks PacificDayAt and PacificOffset, which map a UTC instant in seconds to the Pacific
 * calendar date, its UTC offset, and the instant the day ends. A table covers both clock changes
 * of 2026, the instants just before and after each midnight, another year and a leap day. A second
 * test compares the rule with the system time zone database every fifteen minutes for eleven
 * years, and is skipped where that database is absent.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "fakes/ScopedEnvironment.h"
#include "server/PacificDay.h"

namespace qen::gateway {
namespace {

// timegm reads the fields as UTC, so Utc(2026, 3, 8, 8) is 08:00 UTC, which is midnight PST that
// morning.
std::int64_t Utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return timegm(&parts);
}

// endsAt is the next Pacific midnight in UTC. The 8 March day starts at 08:00 UTC and ends at
// 07:00 UTC on 9 March, 23 hours later; the 1 November day ends at 08:00 UTC on 2 November, 25
// hours after it starts.
TEST(PacificDay, TurnsAtPacificMidnightAcrossBothChangesOfTheClock) {
    constexpr int kPst = -8, kPdt = -7;
    const struct {
        const char* name;
        std::int64_t at;
        const char* date;
        int offsetHours;
        std::int64_t endsAt;
    } cases[] = {
        // 2026: daylight saving time from Sunday 8 March, 2:00, to Sunday 1 November, 2:00.
        {"the last second before the short day", Utc(2026, 3, 8, 7, 59, 59), "2026-03-07", kPst, Utc(2026, 3, 8, 8)},
        {"midnight, standard time", Utc(2026, 3, 8, 8), "2026-03-08", kPst, Utc(2026, 3, 9, 7)},
        {"1:59:59 standard time", Utc(2026, 3, 8, 9, 59, 59), "2026-03-08", kPst, Utc(2026, 3, 9, 7)},
        {"the clock jumps to 3:00 daylight time", Utc(2026, 3, 8, 10), "2026-03-08", kPdt, Utc(2026, 3, 9, 7)},
        {"the last second of the 23-hour day", Utc(2026, 3, 9, 6, 59, 59), "2026-03-08", kPdt, Utc(2026, 3, 9, 7)},
        {"the day after the short one", Utc(2026, 3, 9, 7), "2026-03-09", kPdt, Utc(2026, 3, 10, 7)},
        {"the last second before the long day", Utc(2026, 11, 1, 6, 59, 59), "2026-10-31", kPdt, Utc(2026, 11, 1, 7)},
        {"midnight, daylight time", Utc(2026, 11, 1, 7), "2026-11-01", kPdt, Utc(2026, 11, 2, 8)},
        {"1:59:59 daylight time", Utc(2026, 11, 1, 8, 59, 59), "2026-11-01", kPdt, Utc(2026, 11, 2, 8)},
        {"the clock goes back to 1:00 standard time", Utc(2026, 11, 1, 9), "2026-11-01", kPst, Utc(2026, 11, 2, 8)},
        {"midnight UTC is no new day", Utc(2026, 11, 2, 0), "2026-11-01", kPst, Utc(2026, 11, 2, 8)},
        {"the last second of the 25-hour day", Utc(2026, 11, 2, 7, 59, 59), "2026-11-01", kPst, Utc(2026, 11, 2, 8)},
        {"the day after the long one", Utc(2026, 11, 2, 8), "2026-11-02", kPst, Utc(2026, 11, 3, 8)},
        {"new year's eve in the afternoon", Utc(2026, 12, 31, 23, 30), "2026-12-31", kPst, Utc(2027, 1, 1, 8)},
        {"another year's Sundays", Utc(2024, 3, 10, 10), "2024-03-10", kPdt, Utc(2024, 3, 11, 7)},
        {"a leap day", Utc(2028, 2, 29, 12), "2028-02-29", kPst, Utc(2028, 3, 1, 8)},
    };
    for (const auto& c : cases) {
        const PacificDay day = PacificDayAt(c.at);
        EXPECT_EQ(day.Date(), c.date) << c.name;
        EXPECT_EQ(PacificOffset(c.at), c.offsetHours * 3600) << c.name;
        EXPECT_EQ(day.endsAt, c.endsAt) << c.name;
    }
}

// Where the machine has the time zone database, the rule agrees with it every quarter of an
// hour for a decade; the rule itself needs no database.
TEST(PacificDay, AgreesWithTheTimeZoneDatabase) {
    if (!std::filesystem::exists("/usr/share/zoneinfo/America/Los_Angeles"))
        GTEST_SKIP() << "no time zone database on this machine";
    // tzset makes localtime_r read the new TZ, so the system conversion below uses the Los Angeles
    // rules.
    test::ScopedEnvironment zone;
    zone.Set("TZ", "America/Los_Angeles");
    tzset();
    // Steps of 900 seconds, fifteen minutes each, from 2020 to the end of 2030, about 385,000
    // instants. The first mismatch stops the loop.
    for (std::int64_t at = Utc(2020, 1, 1, 0); at < Utc(2031, 1, 1, 0); at += 900) {
        const std::time_t instant = static_cast<std::time_t>(at);
        std::tm local{};
        localtime_r(&instant, &local);
        // tm_gmtoff is in seconds east of UTC, so it is negative here, in the same unit as
        // PacificOffset.
        ASSERT_EQ(PacificOffset(at), local.tm_gmtoff) << at;
        char date[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", &local);
        ASSERT_EQ(PacificDayAt(at).Date(), date) << at;
    }
    // Restoring TZ and calling tzset again returns later tests to the original zone.
    zone.Restore();
    tzset();
}

}  // namespace
}  // namespace qen::gateway
