/*
 * Builds per-package folders under the user's XDG data home from a settings name made safe as one
 * folder name, and makes such a folder private to the user.
 */
#include "app/UserFolders.h"

#include <cstdlib>

#include "files/Folders.h"

namespace qen {

std::string FolderNameOf(const std::string& settingsName) {
    std::string name;
    for (const char c : settingsName) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                           c == '-' || c == '_' || (c == '.' && !name.empty());
        // Each byte outside the plain set, any non-ASCII byte included, becomes "_": "My/App"
        // gives "My_App", and ".x" gives "_x".
        name += plain ? c : '_';
    }
    return name.empty() ? std::string("QenRuntime") : name;
}

Path UserFolderFor(const char* variable, const char* underHome, const std::string& settingsName) {
    Path base;
    if (const char* named = std::getenv(variable); named && *named == '/')
        base = Path(named);
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = Path(home) / underHome;
    else
        return {};
    // The trailing "/" marks the result as a folder; UsePrivateUserFolder strips it to find the
    // parent.
    return base / (FolderNameOf(settingsName) + "/");
}

Path UserDataFolder(const std::string& settingsName) {
    return UserFolderFor("XDG_DATA_HOME", ".local/share", settingsName);
}

bool UsePrivateUserFolder(const Path& folder) {
    // The data or state home and the folders above it are ordinary folders of the user's.
    CreateFolders(folder.WithoutTrailingSlash().Folder());
    return UsePrivateFolder(folder);
}

}  // namespace qen
