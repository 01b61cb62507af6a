/*
 * Keeps each line's spending for the current Pacific day under one mutex: the constructor restores
 * the day's counts from the file, each Spend and Today first rolls over to a new day if one began,
 * and every accepted Spend rewrites the whole file.
 */
#include "server/DailyBudget.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "files/FileIO.h"

namespace qen::gateway {

DailyBudget::DailyBudget(Path file, std::vector<BudgetLine> lines, Clock clock)
    : file_(std::move(file)), clock_(std::move(clock)) {
    for (BudgetLine& line : lines) lines_.push_back({std::move(line), 0});
    std::lock_guard lock(mutex_);
    day_ = PacificDayAt(clock_());
    const std::optional<std::string> bytes = ReadFileBytes(file_);
    // A missing file gives null and unparsable bytes give a discarded value; neither is an object,
    // so both reach the early return below.
    const nlohmann::json saved = bytes ? nlohmann::json::parse(*bytes, nullptr, false) : nlohmann::json();
    const auto savedDay = saved.is_object() ? saved.find("pacific_day") : saved.end();
    const auto spent = saved.is_object() ? saved.find("spent") : saved.end();
    // What another day spent, or a file this program did not write, counts for nothing.
    if (savedDay == saved.end() || !savedDay->is_number_integer() || savedDay->get<std::int64_t>() != day_.number ||
        spent == saved.end() || !spent->is_object())
        return;
    for (const auto& [name, amount] : spent->items()) {
        // Only positive integer counts are restored; a name not among the given lines is appended
        // as an unlimited line and so is written out again on the next save.
        if (amount.is_number_integer() && amount.get<std::int64_t>() > 0)
            LineNamed(name).spent = amount.get<std::int64_t>();
    }
}

DailyBudget::Kept& DailyBudget::LineNamed(const std::string& name) {
    const auto found =
        std::find_if(lines_.begin(), lines_.end(), [&](const Kept& kept) { return kept.line.name == name; });
    if (found != lines_.end()) return *found;
    return lines_.emplace_back(Kept{{name, -1}, 0});
}

void DailyBudget::RollOver() {
    const std::int64_t now = clock_();
    const PacificDay today = PacificDayAt(now);
    // Any change of day number, forward or back, sets every count to zero.
    if (today.number == day_.number) return;
    day_ = today;
    for (Kept& kept : lines_) kept.spent = 0;
}

void DailyBudget::Save() {
    nlohmann::json spent = nlohmann::json::object();
    for (const Kept& kept : lines_) spent[kept.line.name] = kept.spent;
    const nlohmann::json state = {{"pacific_day", day_.number}, {"date", day_.Date()}, {"spent", spent}};
    SaveFileSafely(file_, state.dump() + "\n");
}

bool DailyBudget::Spend(const std::vector<BudgetCost>& costs) {
    std::lock_guard lock(mutex_);
    RollOver();
    for (const BudgetCost& cost : costs) {
        const Kept& kept = LineNamed(cost.line);
        // Every cost is checked before any is added, so a refusal leaves all counts as they were:
        // with a daily limit of 100 and 95 spent, a cost of 10 makes 105 and the whole call
        // returns false.
        if (kept.line.daily >= 0 && kept.spent + cost.amount > kept.line.daily) return false;
    }
    for (const BudgetCost& cost : costs) LineNamed(cost.line).spent += cost.amount;
    Save();
    return true;
}

BudgetToday DailyBudget::Today() {
    std::lock_guard lock(mutex_);
    RollOver();
    BudgetToday today{day_, {}};
    for (const Kept& kept : lines_)
        today.lines.push_back({kept.line.name, kept.spent, kept.line.daily < 0 ? -1 : kept.line.daily - kept.spent});
    return today;
}

}  // namespace qen::gateway
