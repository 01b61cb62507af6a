#pragma once
// The folders of the user's home where a package's data and its backups are kept: one
// folder per settings name under the XDG data and state homes, each the user's own.
#include <string>

#include "base/Path.h"

namespace qen {

// A settings name as one folder name: no separator, no hidden or empty name, plain letters
// only, so the folder is the same whatever the locale.
std::string FolderNameOf(const std::string& settingsName);

// "$<variable>/<settings name>/" when the variable names an absolute folder, else
// "$HOME/<underHome>/<settings name>/"; empty when neither does.
Path UserFolderFor(const char* variable, const char* underHome, const std::string& settingsName);

// "$XDG_DATA_HOME/<settings name>/" (default data home "~/.local/share"): where the user's
// data lives when it cannot be kept beside the package.
Path UserDataFolder(const std::string& settingsName);

// Makes the folder owner-only (its parents as ordinary folders) or checks one that is there;
// false when it is a link or another user's, which could show or change what is put there.
bool UsePrivateUserFolder(const Path& folder);

}  // namespace qen
