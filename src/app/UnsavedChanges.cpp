/*
 * Searches the given folders for files holding changes that an exit save could not write, and
 * picks the newest one that belongs to a given user data file and is newer than that file.
 */
#include "app/UnsavedChanges.h"

#include <filesystem>
#include <system_error>

#include "app/Backups.h"
#include "files/FileIO.h"

namespace qen {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnsavedMark = ".unsaved-";

std::optional<fs::file_time_type> WriteTime(const Path& path) {
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(path.Bytes(), ec);
    if (ec) return std::nullopt;
    return time;
}

}  // namespace

// For "/d/Tool.lum" and stamp S, gives "Tool.unsaved-S.lum": a bare name, without the folder.
std::string UnsavedFileName(const Path& userDataPath, const std::string& dateStamp) {
    return userDataPath.WithExtension("").Name() + kUnsavedMark + dateStamp + ".lum";
}

std::optional<UnsavedChanges> FindUnsavedChanges(const std::vector<Path>& folders, const Path& userDataPath) {
    const std::string prefix = userDataPath.WithExtension("").Name() + kUnsavedMark;
    const std::optional<fs::file_time_type> saved = WriteTime(userDataPath);
    std::optional<UnsavedChanges> newest;
    std::optional<fs::file_time_type> newestTime;
    for (const Path& folder : folders) {
        std::error_code ec;
        fs::directory_iterator entries(folder.Bytes(), ec);
        if (ec) continue;
        for (const auto& entry : entries) {
            const std::string name = entry.path().filename().string();
            std::error_code typeError;
            if (!name.starts_with(prefix) || !name.ends_with(".lum") || !entry.is_regular_file(typeError)) continue;
            const Path file = folder / name;
            const std::optional<Path> source = BackupSource(file);
            // A stamped file meant for another path is skipped; an unstamped one is taken on its
            // name alone.
            if (source && *source != userDataPath) continue;
            const std::optional<fs::file_time_type> time = WriteTime(file);
            // A file is kept only when it is strictly newer than the saved file and than the best
            // found so far; with equal times the first one found wins, so folder order decides.
            if (!time || (saved && *time <= *saved) || (newestTime && *time <= *newestTime)) continue;
            newestTime = time;
            newest = UnsavedChanges{file, BackupMadeTime(file).value_or(0), source.value_or(userDataPath)};
        }
    }
    return newest;
}

}  // namespace qen
