#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/Path.h"

namespace qen {

class System;

// The settings section, and so the folders, of a package's settings name: one ending in
// " Plumtreegallant" keeps its settings under the name without it.
std::string SettingsSectionOf(std::string settingsName);

// Where this user's runs keep the data of one package.
struct UserDataPlace {
    Path file;                  // the ".lum" read at start and saved at exit; its lock stands beside it
    bool inUserFolder = false;  // `file` lies in the user's data folder, to be made or checked before use
    Path startingData;          // a ".lum" shipped beside the package, copied to `file` before its first use
};

// `besidePackage` is the package's path (or the program's, when it carries the package) with
// ".lum"; `settingsName` its settings section. The data stays there when this user can save there: its folder is writable, or
// the ".lum" there is a link into a writable folder. Otherwise (a package the system
// installed) it goes under the same name into UserDataFolder(settingsName), and a ".lum"
// shipped beside the package is that file's starting content. The renamed-copy rule of
// AdjustUserDataPath holds in either place. Decides only: nothing is made or copied.
UserDataPlace ChooseUserDataPlace(const Path& besidePackage, const std::string& settingsName, System& system);

// The shipped starting data copied to the user's own file, readable by the user alone. The
// copy keeps the shipped file's time: its data is no newer for having been copied.
bool CopyStartingData(const Path& shipped, const Path& userFile);

// When no file exists at `userDataPath` and its name (without extension) ends in "_" and
// one or two digits, the user data file of the name without them: a copy of the program
// saved as "Tool_3" keeps using the user data of "Tool".
Path AdjustUserDataPath(const Path& userDataPath);

// A user data file that could not be read is moved aside, never saved over:
// "<file>.damaged-<date>", with "-2", "-3" ... when that name is taken. Gives where it went,
// or nullopt when there is no regular file to keep or it could not be moved.
std::optional<Path> KeepDamagedFileAside(const Path& file, const std::string& dateStamp);

}  // namespace qen
