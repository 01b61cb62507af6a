#pragma once
// The logic of the qen-data tool: the user data file as JSON for users and support.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/UserDataFile.h"
#include "store/VideoStore.h"

namespace qen::qendata {

// System text (cp1252, references kept as they are) to UTF-8, and back. Characters that
// cp1252 cannot hold come back as "&#N;" references, as the runtime carries them.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// "2023-11-14T22:13:20Z"
std::string IsoDate(std::uint32_t secondsSince1970);

// The name under which an entry's time is also shown as a date, for people to read; an
// import passes over its value.
inline constexpr const char* kDateKey = "date";

// Whether `Field` of an `Entry` is a number (a time) rather than a text.
template <typename Entry, typename Field>
inline constexpr bool kIsNumberField =
    std::is_same_v<std::remove_cvref_t<decltype(std::declval<const std::remove_cvref_t<Field>&>().Of(
                       std::declval<Entry&>()))>,
                   std::uint32_t>;

// The JSON the export writes (see WriteStoreJson), and its import (see ReadStoreJson).
std::string ExportJson(const UserData& data);
bool ImportJson(std::string_view json, UserData& out, std::string& error);
// One line on a file image: what it holds when sound, or where it breaks. Nothing of the
// image is copied.
std::string CheckImage(std::string_view image, bool& sound);
// Two lines, "kept: ..." and "lost: ...", on what a salvage read whole; lists the file
// states as empty are not counted as lost.
std::string DescribeSalvage(const UserDataSalvage& salvage);

extern const char* const kQenDataUsage;

// The command line after the program name; "import -" reads `in` (standard input by
// default). Exit codes: 0 done, 1 damaged or rejected input, 2 usage or file errors.
// Errors are one line on `err`, starting with "qen-data: ".
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace qen::qendata
