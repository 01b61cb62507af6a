/*
 * Parses feed date strings into UTC seconds and writes them back in RFC 822 form. Both parsers
 * walk the text with a Reader, a cursor that takes single characters, digit runs and letter runs,
 * leaving fields it cannot read as empty optionals. ZoneOffset reads the zone, and Assemble checks
 * field ranges and converts through DaysFromCivil. FormatRfc822Date runs the inverse conversion
 * inline to get year, month, day and weekday.
 */
#include "server/articles/FeedDates.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "text/TextOps.h"

namespace qen::gateway::articles {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};
// Indexed by days since 1970-01-01 modulo 7, so entry 0 is Thursday, the weekday of day 0.
constexpr std::array<std::string_view, 7> kDays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    // Subtracting 399 first makes the division floor for negative years: year -1 gives era -1, not
    // 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    // Exactly `digits` digits (or 1 to `digits` when `upTo`).
    std::optional<int> Number(int digits, bool upTo = false) {
        int value = 0, read = 0;
        while (read < digits && at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            value = value * 10 + (text_[at_++] - '0');
            ++read;
        }
        // With "7", Number(2) fails while Number(2, true) gives 7; digits beyond the limit are
        // left for the next read.
        if (read == 0 || (!upTo && read != digits)) return std::nullopt;
        return value;
    }
    std::string Word() {
        std::string word;
        while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) word += text_[at_++];
        return word;
    }
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void SkipDigits() {
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

std::optional<FeedTime> Assemble(int year, int month, int day, int hour, int minute, int second, int offsetMinutes) {
    // A month name that matched nothing arrives here as month 0 and fails.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The offset is subtracted to reach UTC: 12:00 at +0530 is 330 minutes east, giving 06:30 UTC.
    return days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
}

// "+0000", "-0500", "GMT", "UT", "Z", "EST" ...; minutes east of UTC.
std::optional<int> ZoneOffset(Reader& reader) {
    reader.SkipBlanks();
    // A date with no zone at all is read as UTC.
    if (reader.AtEnd()) return 0;
    if (reader.Peek() == '+' || reader.Peek() == '-') {
        const int sign = reader.Peek() == '-' ? -1 : 1;
        reader.Take(reader.Peek());
        const auto hours = reader.Number(2);
        if (!hours) return std::nullopt;
        // The colon is optional, so -0500 and -05:00 both give -300; missing minutes count as 0.
        reader.Take(':');
        const auto minutes = reader.Number(2);
        return sign * (*hours * 60 + minutes.value_or(0));
    }
    const std::string zone = ToLowerAscii(reader.Word());
    struct Named {
        std::string_view name;
        int hours;
    };
    static constexpr Named kZones[] = {{"gmt", 0}, {"ut", 0},  {"utc", 0}, {"z", 0},   {"est", -5}, {"edt", -4},
                                       {"cst", -6}, {"cdt", -5}, {"mst", -7}, {"mdt", -6}, {"pst", -8}, {"pdt", -7}};
    for (const Named& named : kZones)
        if (zone == named.name) return named.hours * 60;
    return 0;  // an unknown zone name: read as UTC rather than lose the date
}

}  // namespace

std::optional<FeedTime> ParseRfc822Date(std::string_view text) {
    Reader reader(text);
    reader.SkipBlanks();
    // An optional day name and comma.
    if (std::isalpha(static_cast<unsigned char>(reader.Peek()))) {
        reader.Word();
        reader.Take(',');
    }
    reader.SkipBlanks();
    const auto day = reader.Number(2, true);
    reader.SkipBlanks();
    // Dashes between fields are taken when present, so the day-month-year form with dashes reads
    // the same as the one with blanks.
    reader.Take('-');
    // Only the first three letters count, so full month names match too.
    const std::string monthName = ToLowerAscii(reader.Word()).substr(0, 3);
    reader.SkipBlanks();
    reader.Take('-');
    auto year = reader.Number(4, true);
    if (!day || !year) return std::nullopt;
    int month = 0;
    for (std::size_t k = 0; k < kMonths.size(); ++k)
        if (monthName == kMonths[k]) month = static_cast<int>(k) + 1;
    // Two-digit years below 50 fall in the 2000s and the rest in the 1900s: 49 becomes 2049, 50
    // becomes 1950.
    if (*year < 100) *year += *year < 50 ? 2000 : 1900;
    reader.SkipBlanks();
    const auto hour = reader.Number(2, true);
    if (!hour || !reader.Take(':')) return std::nullopt;
    const auto minute = reader.Number(2);
    int second = 0;
    // A missing or unreadable seconds field counts as 0 rather than failing.
    if (reader.Take(':')) second = reader.Number(2).value_or(0);
    const auto offset = ZoneOffset(reader);
    if (!minute || !offset) return std::nullopt;
    return Assemble(*year, month, *day, *hour, *minute, second, *offset);
}

std::optional<FeedTime> ParseIsoDate(std::string_view text) {
    Reader reader(text);
    reader.SkipBlanks();
    const auto year = reader.Number(4);
    if (!year || !reader.Take('-')) return std::nullopt;
    const auto month = reader.Number(2);
    if (!month || !reader.Take('-')) return std::nullopt;
    const auto day = reader.Number(2);
    if (!day) return std::nullopt;
    // A bare date, with no T, t or blank after it, is midnight UTC.
    if (!reader.Take('T') && !reader.Take('t') && !reader.Take(' ')) return Assemble(*year, *month, *day, 0, 0, 0, 0);
    const auto hour = reader.Number(2);
    if (!hour || !reader.Take(':')) return std::nullopt;
    const auto minute = reader.Number(2);
    int second = 0;
    if (reader.Take(':')) second = reader.Number(2).value_or(0);
    // Fractional seconds are skipped, not rounded.
    if (reader.Take('.') || reader.Take(',')) reader.SkipDigits();
    // A trailing Z is read as a zone word and gives UTC.
    const auto offset = ZoneOffset(reader);
    if (!minute || !offset) return std::nullopt;
    return Assemble(*year, *month, *day, *hour, *minute, second, *offset);
}

std::string FormatRfc822Date(FeedTime time) {
    // time % 86400 can be negative; the next line moves it into 0..86399 and borrows a day, so -1
    // becomes day -1 at 23:59:59.
    std::int64_t days = time / 86400;
    std::int64_t seconds = time % 86400;
    if (seconds < 0) seconds += 86400, --days;
    // Civil date from days (the inverse of DaysFromCivil).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
    // Day -1 gives ((-1 % 7) + 7) % 7 = 6, which is Wed, the day before a Thursday.
    const std::string_view weekday = kDays[static_cast<std::size_t>(((days % 7) + 7) % 7)];
    static constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%.3s, %02u %.3s %04lld %02lld:%02lld:%02lld GMT", weekday.data(), day,
                  kMonthNames[month - 1].data(), static_cast<long long>(year), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace qen::gateway::articles
