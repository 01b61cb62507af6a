#pragma once
// The ".lum" user data file: a flat little-endian record of counts, strings and
// three trailer words that mark a complete file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/SavedLists.h"
#include "store/VideoStore.h"

namespace qen {

inline constexpr std::uint32_t kUserDataTrailer[3] = {0x683B987Fu, 0x8910273Au, 0x1863BE5Cu};
inline constexpr std::int32_t kUserDataVersion = 1;

// The file image of `data`, as the runtime writes it.
std::string EncodeUserData(const UserData& data);

// Appends one string with its length prefix (1, 3 or 7 bytes).
void AppendLumString(std::string& out, std::string_view text);

// Where and why a file image could not be read.
struct UserDataDamage {
    std::size_t offset = 0;  // byte position where reading failed
    std::string where;       // the field, e.g. "playlist title 3"
    std::string why;         // e.g. "runs past the end of the file"

    // "damaged at byte N: <where> <why>".
    std::string Describe() const;
};

// A text as the file holds it, neither copied nor converted: cp1252 bytes, or for the
// wide form the UTF-16LE code units.
struct StoredText {
    std::string_view bytes;
    bool wide = false;
};

// The system text of a stored text (the wide form converted, as the runtime reads it).
std::string StoredTextToSystemText(const StoredText& text);

// One field of one entry as the file holds it: a text, or a number (a diary timestamp).
struct StoredField {
    StoredText text;
    std::uint32_t number = 0;
};

// A file image read in place, for a reader that must not hold a large file twice: each
// text is a view into the image, which must outlive this.
struct StoredUserData {
    std::int32_t MonthFirstDates = 1;
    StoredText ViewedArticleKeys;
    // Each list's entries, lists in file order: every entry's first field, then every
    // entry's second, as the file holds them.
    std::array<std::size_t, kSavedListCount> counts{};
    std::array<std::vector<StoredField>, kSavedListCount> fields;

    // Field `field` (in file order) of entry `entry` of the list at `position`.
    const StoredField& Field(std::size_t position, std::size_t entry, std::size_t field) const {
        return fields[position][field * counts[position] + entry];
    }
};

// Reads a whole file image as DecodeUserData does, without copying or converting a text.
bool ReadStoredUserData(std::string_view image, StoredUserData& out, UserDataDamage* damage = nullptr);

// The user data of a stored image, every text converted.
UserData ToUserData(const StoredUserData& stored);
// `data` as a stored image whose texts are views into it (it must outlive them).
StoredUserData StoredViewOf(const UserData& data);

// Writes the file image of `data` a piece at a time, each text as it is stored (a wide one
// too, as the file it was read from held it), so that no image need be held whole; false
// once `write` gave false.
bool WriteUserDataImage(const StoredUserData& data, const std::function<bool(std::string_view)>& write);

// Reads a whole file image into `out` (which is replaced as a whole). False when the
// image is damaged: cut short, a count below 0 or above its list's capacity, a string
// running past the end, or a wrong trailer word; `damage` then says where. Bytes after
// the trailer are ignored, as the runtime always has.
bool DecodeUserData(std::string_view image, UserData& out, UserDataDamage* damage = nullptr);

// What a damaged file still holds.
struct UserDataSalvage {
    // The counts, the date order and the viewed article keys, read before any list; when
    // they do not read, nothing does.
    bool headerKept = false;
    // The lists read whole before the damage, in file order; the damaged list and those
    // after it are empty in `kept`, whose texts are views into the image read.
    std::size_t listsKept = 0;
    StoredUserData kept;
    std::array<std::size_t, kSavedListCount> countsInFile{};  // as the file states them
    std::optional<UserDataDamage> damage;  // none for a sound file
};

// Reads every list that reads whole up to the damage. A sound file is kept whole.
UserDataSalvage SalvageUserData(std::string_view image);

}  // namespace qen
