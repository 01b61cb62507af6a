/*
 * Implements the tool's conversions and reports: text between cp1252 and UTF-8, times as ISO
 * dates, JSON export and import through JsonExport and JsonImport, and one-line summaries of a
 * file image's state or of what a salvage kept. Export encodes the data to a file image and reads
 * it back before writing, so the JSON is always written from the stored form.
 */
#include "qen-data/QenData.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "qen-data/JsonExport.h"
#include "qen-data/JsonImport.h"
#include "store/SavedLists.h"
#include "store/UserDataFile.h"
#include "text/CountText.h"
#include "text/TextEncoding.h"

namespace qen::qendata {

std::string AnsiToUtf8(std::string_view ansi) { return SystemTextToUtf8(ansi, References::Keep); }

std::string Utf8ToAnsi(std::string_view utf8) { return Utf8ToSystemText(utf8, Ampersands::Keep); }

std::string IsoDate(std::uint32_t secondsSince1970) {
    using namespace std::chrono;
    const sys_seconds time{seconds{secondsSince1970}};
    const auto day = floor<days>(time);
    const year_month_day ymd{day};
    // The time is split at the day boundary: 86399 gives day 0 and 23:59:59, which is
    // "1970-01-01T23:59:59Z". The largest uint32 still has a four-digit year and fits the 32-byte
    // buffer.
    const hh_mm_ss hms{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return text;
}

std::string ExportJson(const UserData& data) {
    StoredUserData stored;
    // WriteStoreJson reads the stored form, so the data goes through EncodeUserData and
    // ReadStoredUserData first; `image` stays in scope until the JSON has been written.
    const std::string image = EncodeUserData(data);
    ReadStoredUserData(image, stored);
    std::ostringstream json;
    WriteStoreJson(stored, json);
    return json.str();
}

bool ImportJson(std::string_view json, UserData& out, std::string& error) {
    JsonText text(json);
    // Uses the default limit, the largest file the runtime reads.
    return ReadStoreJson(text, out, error);
}

std::string CountOf(std::size_t list, std::size_t count) {
    const SavedListInfo& name = SavedListAt(list);
    return CountText(count, name.one, name.many);
}

std::string CheckImage(std::string_view image, bool& sound) {
    StoredUserData stored;
    UserDataDamage damage;
    sound = ReadStoredUserData(image, stored, &damage);
    // A damaged image returns the damage's description, with `sound` set to false.
    if (!sound) return damage.Describe();
    std::string report = "sound: ";
    // Lists appear in position order, separated by commas, each as its count with the list's
    // singular or plural name.
    for (std::size_t position = 0; position < kSavedListCount; ++position)
        report += (position ? ", " : "") + CountOf(position, stored.counts[position]);
    return report;
}

std::string DescribeSalvage(const UserDataSalvage& salvage) {
    std::string kept = "the date order and the viewed article keys";
    for (std::size_t list = 0; list < salvage.listsKept; ++list)
        kept += ", " + CountOf(list, salvage.countsInFile[list]);
    std::string lost;
    for (std::size_t list = salvage.listsKept; list < kSavedListCount; ++list) {
        // Example: with listsKept 1 and file counts of 5, 0 and 7, the first list is kept, the
        // second is omitted because the file states it as empty, and the third is lost.
        if (salvage.countsInFile[list] == 0) continue;
        lost += (lost.empty() ? "" : ", ") + CountOf(list, salvage.countsInFile[list]);
    }
    return "kept: " + kept + "\nlost: " + (lost.empty() ? "nothing" : lost) + "\n";
}

}  // namespace qen::qendata
