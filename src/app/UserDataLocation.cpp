/*
 * Decides where a package's user data file lives, beside the package or in the user's data folder,
 * and handles the files around that choice: copied starting data, renamed-copy names, and damaged
 * files moved aside. ChooseUserDataPlace only decides, while CopyStartingData and
 * KeepDamagedFileAside act on the file system.
 */
#include "app/UserDataLocation.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/UserFolders.h"
#include "files/FileIO.h"
#include "platform/System.h"

namespace qen {

namespace fs = std::filesystem;

namespace {

// The folder a save of `file` writes in: for a link, that of the file it leads to.
Path SaveFolderOf(const Path& file) {
    std::error_code ec;
    // weakly_canonical resolves links even when the file does not exist yet; on error, the file's
    // own folder is used.
    const fs::path real = fs::weakly_canonical(file.Bytes(), ec);
    return ec ? file.Folder() : Path(real.string()).Folder();
}

bool IsFile(const Path& path) {
    std::error_code ec;
    return fs::is_regular_file(path.Bytes(), ec);
}

}  // namespace

std::string SettingsSectionOf(std::string settingsName) {
    constexpr std::string_view kSuffix = " Plumtreegallant";
    // "Foo Plumtreegallant" gives "Foo"; the suffix is removed once, and other names pass
    // unchanged.
    if (settingsName.ends_with(kSuffix)) settingsName.resize(settingsName.size() - kSuffix.size());
    return settingsName;
}

UserDataPlace ChooseUserDataPlace(const Path& besidePackage, const std::string& settingsName, System& system) {
    const Path beside = AdjustUserDataPath(besidePackage);
    if (system.CanWriteIn(SaveFolderOf(beside))) return {beside, false, {}};
    const Path folder = UserDataFolder(settingsName);
    // Without a home the save will fail, and says so; there is nowhere better to try.
    if (folder.Empty()) return {beside, false, {}};
    UserDataPlace place{AdjustUserDataPath(folder / besidePackage.Name()), true, {}};
    std::error_code ec;
    // Starting data is named only when nothing, not even a dangling link, is at the user's file
    // and a regular file lies beside the package, so a later run never puts the shipped data over
    // the user's own.
    if (!fs::exists(fs::symlink_status(place.file.Bytes(), ec)) && IsFile(beside)) place.startingData = beside;
    return place;
}

bool CopyStartingData(const Path& shipped, const Path& userFile) {
    const std::optional<std::string> bytes = ReadFileBytes(shipped);
    if (!bytes || !SaveFileSafely(userFile, *bytes, nullptr, SaveOptions{0600, true})) return false;
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(shipped.Bytes(), ec);
    // A failure to copy the time does not fail the copy.
    if (!ec) fs::last_write_time(userFile.Bytes(), time, ec);
    return true;
}

Path AdjustUserDataPath(const Path& userDataPath) {
    std::error_code ec;
    if (fs::exists(userDataPath.Bytes(), ec)) return userDataPath;
    if (userDataPath.Extension().empty()) return userDataPath;
    const std::string n = userDataPath.WithExtension("").Bytes();
    const std::size_t L = n.size();
    auto digit = [&](std::size_t i) { return n[i] >= '0' && n[i] <= '9'; };
    // A missing "Tool_3.lum" gives "Tool.lum", and the next line turns "Tool_12.lum" into
    // "Tool.lum" too. The result always ends in ".lum", and whether that file exists is not
    // checked.
    if (L > 4 && n[L - 2] == '_' && digit(L - 1)) return Path(n.substr(0, L - 2) + ".lum");
    if (L > 5 && n[L - 3] == '_' && digit(L - 2) && digit(L - 1)) return Path(n.substr(0, L - 3) + ".lum");
    return userDataPath;
}

std::optional<Path> KeepDamagedFileAside(const Path& file, const std::string& dateStamp) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file.Bytes(), ec))) return std::nullopt;
    const std::string base = file.Bytes() + ".damaged-" + dateStamp;
    for (int n = 1; n < 1000; ++n) {
        const Path aside(n == 1 ? base : base + "-" + std::to_string(n));
        // Taken names, links included, are skipped; a failed rename ends the search at once, and
        // after "-999" the function gives up.
        if (fs::exists(fs::symlink_status(aside.Bytes(), ec))) continue;
        if (RenameFile(file, aside)) return aside;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace qen
