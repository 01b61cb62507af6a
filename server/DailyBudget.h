#pragma once
// What the day's upstream calls may spend, line by line ("youtube_searches",
// "youtube_units", ...), kept in a file so that a restart does not give back what was spent.
// The day is the Pacific day the services reset their quotas on; a new one starts from
// nothing.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/Path.h"
#include "server/Clock.h"
#include "server/PacificDay.h"

namespace qen::gateway {

struct BudgetLine {
    std::string name;
    std::int64_t daily = -1;  // -1: counted, never limited
};

struct BudgetCost {
    std::string line;
    std::int64_t amount = 0;
};

struct BudgetToday {
    PacificDay day;
    struct Line {
        std::string name;
        std::int64_t spent = 0;
        std::int64_t left = -1;  // -1: not limited
    };
    std::vector<Line> lines;  // in the order they were given
};

class DailyBudget {
public:
    DailyBudget(Path file, std::vector<BudgetLine> lines, Clock clock);

    // Takes every cost, or none when one of them would take its line past the daily
    // limit. A line not given at construction is counted from nothing, unlimited.
    bool Spend(const std::vector<BudgetCost>& costs);
    BudgetToday Today();

private:
    struct Kept {
        BudgetLine line;
        std::int64_t spent = 0;
    };
    Kept& LineNamed(const std::string& name);  // with the lock held
    void RollOver();                           // with the lock held
    void Save();                               // with the lock held

    Path file_;
    Clock clock_;
    std::mutex mutex_;
    PacificDay day_;
    std::vector<Kept> lines_;
};

}  // namespace qen::gateway
