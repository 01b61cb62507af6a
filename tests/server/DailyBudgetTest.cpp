/*
 * Tests DailyBudget, which saves spending per named line in a JSON file. The test's atomic now_
 * serves as the clock, so day boundaries can be crossed on demand, and opening a second budget on
 * the same file stands for a restart. Open configures three lines: calls are counted but not
 * limited (-1), searches are limited to 2 and units to 5.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>

#include "fakes/TempDir.h"
#include "files/FileIO.h"
#include "server/DailyBudget.h"

namespace qen::gateway {
namespace {

// timegm reads the fields as UTC, unlike mktime, so results do not depend on the machine's time
// zone.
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

class DailyBudgetTest : public ::testing::Test {
protected:
    std::unique_ptr<DailyBudget> Open() {
        return std::make_unique<DailyBudget>(
            file_, std::vector<BudgetLine>{{"youtube_calls", -1}, {"youtube_searches", 2}, {"youtube_units", 5}},
            [this] { return now_.load(); });
    }
    // Returns -1 when no line has that name, so a missing line differs from one with nothing
    // spent.
    static std::int64_t Spent(DailyBudget& budget, const std::string& line) {
        for (const auto& kept : budget.Today().lines)
            if (kept.name == line) return kept.spent;
        return -1;
    }
    // One search costs a call and a search together; with the search limit at 2, the third search
    // is refused.
    static bool Search(DailyBudget& budget) { return budget.Spend({{"youtube_calls", 1}, {"youtube_searches", 1}}); }

    test::TempDir folder_;
    Path file_ = folder_ / "budget.json";
    std::atomic<std::int64_t> now_ = Utc(2026, 6, 10, 12);
};

TEST_F(DailyBudgetTest, EachLineHasItsOwnLimitAndACallTakesAllItsCostsOrNone) {
    auto budget = Open();
    EXPECT_TRUE(Search(*budget));
    EXPECT_TRUE(Search(*budget));
    EXPECT_FALSE(Search(*budget));
    // The refused search took no call either; units are a bucket of their own.
    EXPECT_EQ(Spent(*budget, "youtube_calls"), 2);
    EXPECT_TRUE(budget->Spend({{"youtube_calls", 1}, {"youtube_units", 5}}));
    // Units already stand at 5 of 5, so one more unit refuses the whole spend, its call included.
    EXPECT_FALSE(budget->Spend({{"youtube_calls", 1}, {"youtube_units", 1}}));
    const BudgetToday today = budget->Today();
    ASSERT_EQ(today.lines.size(), 3u);
    EXPECT_EQ(today.lines[0].left, -1);  // counted, not limited
    EXPECT_EQ(today.lines[1].left, 0);
    EXPECT_EQ(today.lines[2].left, 0);
    EXPECT_EQ(today.day.Date(), "2026-06-10");
}

TEST_F(DailyBudgetTest, ANewBudgetStartsAtPacificMidnightOnTheShortAndTheLongDay) {
    const struct {
        const char* name;
        std::int64_t spentAt, stillSpentAt, freshAt;
    } cases[] = {
        {"an ordinary day (UTC midnight is no new day)", Utc(2026, 6, 10, 8), Utc(2026, 6, 11, 6, 59, 59),
         Utc(2026, 6, 11, 7)},
        {"the last standard-time day", Utc(2026, 3, 7, 9), Utc(2026, 3, 8, 7, 59, 59), Utc(2026, 3, 8, 8)},
        {"the 23-hour day", Utc(2026, 3, 8, 8), Utc(2026, 3, 9, 6, 59, 59), Utc(2026, 3, 9, 7)},
        {"the 25-hour day", Utc(2026, 11, 1, 7), Utc(2026, 11, 2, 7, 59, 59), Utc(2026, 11, 2, 8)},
    };
    // In each case spentAt and stillSpentAt fall on one Pacific day and freshAt is the next day's
    // first second; in June, for example, Pacific time is UTC-7, so 06:59:59 UTC is still the
    // earlier day and 07:00 starts the new one.
    for (const auto& c : cases) {
        now_ = c.spentAt;
        auto budget = Open();
        // Spends until the search line reaches its limit of 2 and the next search is refused.
        while (Search(*budget)) {
        }
        now_ = c.stillSpentAt;
        EXPECT_FALSE(Search(*budget)) << c.name;
        // A budget newly opened on the same file must read the exhausted state back.
        EXPECT_FALSE(Search(*Open())) << c.name << ", after a restart";
        now_ = c.freshAt;
        EXPECT_TRUE(Search(*budget)) << c.name;
        EXPECT_EQ(Spent(*budget, "youtube_searches"), 1) << c.name;
        // Removes the saved file so that the next case starts with nothing spent.
        RemoveFile(file_);
    }
}

TEST_F(DailyBudgetTest, WhatWasSpentSurvivesARestartOnTheSameDayOnly) {
    {
        auto budget = Open();
        ASSERT_TRUE(Search(*budget));
        ASSERT_TRUE(budget->Spend({{"youtube_calls", 1}, {"youtube_units", 3}}));
    }
    auto restarted = Open();
    EXPECT_EQ(Spent(*restarted, "youtube_searches"), 1);
    EXPECT_EQ(Spent(*restarted, "youtube_units"), 3);
    EXPECT_EQ(Spent(*restarted, "youtube_calls"), 2);
    // A day later the saved counts belong to an earlier Pacific day and are not carried over.
    now_ += 24 * 3600;
    EXPECT_EQ(Spent(*Open(), "youtube_searches"), 0);
}

TEST_F(DailyBudgetTest, AFileItCannotReadCountsForNothing) {
    // Not JSON, JSON that is not an object, an object without the expected keys, a day that is not
    // a number, and spending that is not an object.
    for (const char* bytes : {"not json", "[]", R"({"day": 20614, "units": 9000})",
                              R"({"pacific_day": "today", "spent": {}})", R"({"pacific_day": 20614, "spent": 3})"}) {
        test::WriteFile(file_, bytes);
        auto budget = Open();
        EXPECT_EQ(Spent(*budget, "youtube_searches"), 0) << bytes;
        EXPECT_TRUE(Search(*budget)) << bytes;
    }
}

}  // namespace
}  // namespace qen::gateway
