#pragma once
// Changes that an exit save could not write are kept as "<name>.unsaved-<date>.lum" in the
// backup folder (or the home folder), with a stamp like a backup's that names the user data
// file they were meant for, and offered at the next start of that file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Path.h"

namespace qen {

// "<name>.unsaved-<date>.lum" for the user data file "<name>.lum".
std::string UnsavedFileName(const Path& userDataPath, const std::string& dateStamp);

struct UnsavedChanges {
    Path file;               // where they were kept
    std::int64_t kept = 0;   // when (seconds since 1970): its stamp, else its modification time
    Path meantFor;           // the user data file they could not be saved to
};

// The newest changes kept in `folders` for `userDataPath` that are newer than that file (all
// are, when it does not exist): named after it, and stamped with its path, or without a
// stamp (kept by a version that wrote none; the name is then all there is to go by).
std::optional<UnsavedChanges> FindUnsavedChanges(const std::vector<Path>& folders, const Path& userDataPath);

}  // namespace qen
