/*
 * Keeps a copy of the user data file in the user's state folder and manages it across saves,
 * restores and restarts. MakeBackupCopy writes a fresh "_new" copy with its stamp before
 * SaveWithBackup saves the store. After the save, that copy either replaces the kept backup or,
 * when the file's bytes did not change, is thrown away. A failed save writes the store to a timed
 * file whose stamp names the user data file, and OfferUnsavedChanges brings it back at a later
 * start. RestoreBackup accepts a backup only when its stamp names this user data file, and
 * RestoreFrom then copies it over and restarts the program through System.
 */
#include "app/Backups.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <cstdlib>
#include <vector>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/UnsavedChanges.h"
#include "app/UserFolders.h"
#include "base/Session.h"
#include "files/FileIO.h"
#include "files/Folders.h"
#include "platform/System.h"
#include "platform/Ui.h"
#include "store/VideoStore.h"

namespace qen {

namespace fs = std::filesystem;

namespace {

// The pattern for the dates shown in the restore and unsaved-changes questions: weekday, month
// name, day, year and 24-hour time.
constexpr const char* kDateFormat = "%A, %B %d, %Y at %H:%M";
// Files shorter than this many bytes are never judged unchanged, so their fresh copy always
// becomes the backup.
constexpr std::size_t kSmallestComparableFile = 40;

// Only regular files count, and an error while checking counts as absent.
bool Exists(const Path& path) {
    std::error_code ec;
    return fs::is_regular_file(path.Bytes(), ec);
}

// The stamp sits beside the backup under the same name plus ".made".
Path StampOf(const Path& backup) { return Path(backup.Bytes() + kBackupStampSuffix); }

// A backup and its stamp always go together, so a stamp never outlives the file it describes.
void RemoveBackupFile(const Path& path) {
    RemoveFile(path);
    RemoveFile(StampOf(path));
}

// FNV-1a, eight hex digits: short, and the same on every machine and every run. The stamp,
// not the hash, decides whether a backup belongs to a file.
std::string ShortHash(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(8, '0');
    // Fills the string from its last character, taking four bits at a time, so only the low 32
    // bits of the 64-bit hash appear.
    for (int i = 7; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = kHex[hash & 15];
    return text;
}

}  // namespace

std::optional<std::int64_t> ModifiedTime(const Path& path) {
    std::error_code ec;
    const auto time = fs::last_write_time(path.Bytes(), ec);
    if (ec) return std::nullopt;
    // The file clock's epoch need not be 1970, so the time is moved to the system clock before it
    // is counted in seconds.
    const auto sys = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

Path BackupFolder(const std::string& settingsName) {
    const Path folder = UserFolderFor("XDG_STATE_HOME", ".local/state", settingsName);
    return folder.Empty() ? folder : folder / (std::string(kBackupFolderName) + "/");
}

// For a user data file named "notes.lum", this gives "LumBackup_notes-" followed by the eight hex
// digits of its full path's hash and ".lum". Two files that share a name but sit in different
// folders therefore get different backups.
Path BackupPathFor(const Path& folder, const Path& userDataPath) {
    const Path name(userDataPath.Name());
    return folder / (kBackupPrefix + name.WithExtension("").Bytes() + "-" + ShortHash(userDataPath.Bytes()) +
                     name.Extension());
}

std::optional<Path> BackupSource(const Path& backup) {
    const auto stamp = ReadFileBytes(StampOf(backup));
    if (!stamp) return std::nullopt;
    const std::size_t lineEnd = stamp->find('\n');
    // A stamp without a line break, or with nothing after it, names no source, so the backup is
    // not accepted as this file's.
    if (lineEnd == std::string::npos || lineEnd + 1 == stamp->size()) return std::nullopt;
    return Path(stamp->substr(lineEnd + 1));
}

std::optional<std::int64_t> BackupMadeTime(const Path& path) {
    if (auto stamp = ReadFileBytes(StampOf(path))) {
        // Takes the text before the first line break, or the whole stamp when there is none:
        // "42\n..." gives 42.
        const std::string_view seconds = std::string_view(*stamp).substr(0, stamp->find('\n'));
        std::int64_t value = 0;
        const char* end = seconds.data() + seconds.size();
        auto [last, error] = std::from_chars(seconds.data(), end, value);
        // Only a stamp line made wholly of digits is trusted; anything else falls back to the
        // file's modification time.
        if (error == std::errc() && last == end && !seconds.empty()) return value;
    }
    return ModifiedTime(path);
}

void PruneBackups(const Path& folder, std::int64_t now, int days) {
    // With 7 days the limit is now minus 604800 seconds; backups stamped earlier than that are
    // deleted.
    const std::int64_t limit = now - static_cast<std::int64_t>(days) * 86400;
    std::error_code ec;
    fs::directory_iterator it(folder.Bytes(), ec);
    if (ec) return;
    for (const auto& entry : it) {
        std::error_code typeError;
        // An entry whose type cannot be read is not skipped here, so it goes on to the name test.
        if (entry.is_directory(typeError)) continue;
        const std::string name = entry.path().filename().string();
        // Stamp files end in ".made" and do not match, but each is removed with its backup;
        // leftover "_new" copies do match and are pruned by age too.
        if (!name.starts_with(kBackupPrefix) || !name.ends_with(".lum")) continue;
        const Path path(entry.path().string());
        const auto made = BackupMadeTime(path);
        // A backup with neither a readable stamp nor a readable modification time is kept.
        if (made && *made < limit) RemoveBackupFile(path);
    }
}

std::vector<std::string> BackupDialogLines(const Path& userDataPath, const Path& backupFolder) {
    return {
        "When you exit the software normally, any changes you have made to your playlist, notepad and diary are "
        "automatically saved to a \".lum\" file: beside the package when you can write to its folder, otherwise in "
        "your own data folder. Yours is " + userDataPath.Display(),
        "If you have made a mistake and don't want to save your changes, use the \"Exit Without Saving\" button "
        "below.",
        "To protect your data, the software automatically makes a backup of the .lum file before updating it, in " +
            (backupFolder.Empty() ? std::string("your own state folder") : backupFolder.Display()),
        "Backups are retained for 7 days. You can restore a backup using the \"Restore\" button below",
    };
}

Backups::Backups(Ui& ui, BackupDialog& dialog, System& system, VideoStore& store, const Session& session,
                 std::function<void()> cleanUp)
    : ui_(ui), dialog_(dialog), system_(system), store_(store), session_(session), cleanUp_(std::move(cleanUp)) {}

std::string Backups::MakeBackupCopy() {
    const Path folder = BackupFolder(session_.ProductKey);
    // With no backup folder or no work folder, no copy is made and nothing is reported.
    if (folder.Empty() || session_.WorkFolder.Empty()) return {};
    std::error_code ec;
    if (!UsePrivateUserFolder(folder))
        return "No backup of the .lum file was made: the folder " + folder.Display() +
               " belongs to another user or is not a folder\n\nYour changes are saved without one";
    // Old backups are pruned on every save attempt, before the new copy is made.
    PruneBackups(folder, system_.Now(), kBackupRetentionDays);

    const Path candidate = BackupPathFor(folder, session_.UserDataPath);
    // A user data file whose name does not end in ".lum" gets no backup, and no warning either.
    if (candidate.Extension() != ".lum") return {};
    BackupPath = candidate;
    // "LumBackup_notes-<hash>.lum" becomes "LumBackup_notes-<hash>_new.lum", so the fresh copy
    // never overwrites the kept backup until the save is done.
    NewBackupPath = Path(candidate.WithExtension("").Bytes() + "_new" + candidate.Extension());

    // A copy left behind by an interrupted save must not pass for this one.
    RemoveBackupFile(NewBackupPath);
    FileError error;
    if (!CopyFileSafely(session_.UserDataPath, NewBackupPath, &error)) {
        // A partial copy is removed so SaveWithBackup will not find it and keep it as the backup.
        RemoveFile(NewBackupPath);
        // Nothing to copy before the first save.
        if (error.kind == FileError::Kind::NotFound) return {};
        return "No backup of the .lum file could be made (" + error.Reason() +
               ")\n\nYour changes are saved without one";
    }
    // The shown date is the user data file's last write; the stamp is when the copy was made.
    const auto modified = fs::last_write_time(session_.UserDataPath.Bytes(), ec);
    // If the time cannot be read or set, the copy keeps its own time and only the display date
    // changes.
    if (!ec) fs::last_write_time(NewBackupPath.Bytes(), modified, ec);
    WriteWholeFile(StampOf(NewBackupPath), std::to_string(system_.Now()) + "\n" + session_.UserDataPath.Bytes());
    return {};
}

bool Backups::SaveWithBackup() {
    // With no user data file there is nothing to save, and the run counts as saved.
    if (session_.UserDataPath.Empty()) return true;
    const std::string backupWarning = MakeBackupCopy();
    FileError error;
    const bool saved = store_.SaveUserData(session_.UserDataPath, &error);
    // A backup that could not be made is worth a word only once the changes are safe.
    if (!saved)
        ReportFailedSave(error);
    else if (!backupWarning.empty())
        ui_.ShowMessage(backupWarning, Icon::Exclamation);

    // The bytes are compared only when both files are present and readable; otherwise the file
    // counts as changed.
    bool unchanged = false;
    if (!NewBackupPath.Empty() && Exists(NewBackupPath) && Exists(session_.UserDataPath)) {
        const auto copy = ReadFileBytes(NewBackupPath);
        const auto now = ReadFileBytes(session_.UserDataPath);
        unchanged = copy && now && copy->size() == now->size() && copy->size() >= kSmallestComparableFile &&
                    *copy == *now;
    }
    // If the save left the file as it was, the previous backup stays and the identical fresh copy
    // is dropped.
    if (unchanged) {
        RemoveBackupFile(NewBackupPath);
    } else if (!BackupPath.Empty() && Exists(NewBackupPath)) {
        RemoveBackupFile(BackupPath);
        RenameFile(NewBackupPath, BackupPath);
        RenameFile(StampOf(NewBackupPath), StampOf(BackupPath));
    }
    // Cleared so a later call never mistakes this copy for its own; BackupPath stays set.
    NewBackupPath = Path();
    return saved;
}

void Backups::ReportFailedSave(const FileError& error) {
    std::string message = "Your changes could not be saved to " + session_.UserDataPath.Display() + " (" +
                          error.Reason() + ")\n\nThe file still holds what it held before.";
    if (std::optional<Path> kept = KeepUnsavedData())
        message += " Your changes were kept in " + kept->Display() +
                   "\n\nThe software will offer them the next time it opens this file";
    else
        message += " Your changes could not be kept anywhere else";
    ui_.ShowMessage(message, Icon::Stop);
}

std::vector<Path> Backups::UnsavedFolders(bool make) const {
    std::vector<Path> folders;
    // A lookup passes false, so no folder is created just to search; a keep passes true.
    if (const Path backups = BackupFolder(session_.ProductKey);
        !backups.Empty() && (make ? UsePrivateUserFolder(backups) : IsOwnFolder(backups)))
        folders.push_back(backups);
    // The home folder is used only when HOME is an absolute path, and it is tried after the backup
    // folder.
    if (const char* home = std::getenv("HOME"); home && *home == '/') folders.push_back(Path(home));
    return folders;
}

std::optional<Path> Backups::KeepUnsavedData() {
    const std::string name =
        UnsavedFileName(session_.UserDataPath, system_.FormatLocalTime(system_.Now(), "%Y%m%d-%H%M%S"));
    // The folders are tried in order, and the first successful save wins.
    for (const Path& folder : UnsavedFolders(true)) {
        const Path kept = folder / name;
        if (!store_.SaveUserData(kept)) continue;
        // Which file they were meant for, so they are offered for that file and no other.
        WriteWholeFile(StampOf(kept), std::to_string(system_.Now()) + "\n" + session_.UserDataPath.Bytes());
        return kept;
    }
    return std::nullopt;
}

void Backups::OfferUnsavedChanges() {
    if (session_.UserDataPath.Empty()) return;
    // Lookups pass false, so no backup folder is made just to search for kept changes.
    const std::optional<UnsavedChanges> found = FindUnsavedChanges(UnsavedFolders(false), session_.UserDataPath);
    if (!found) return;
    if (ui_.ShowMessage("Your changes of " + system_.FormatLocalTime(found->kept, kDateFormat) +
                            " could not be saved to " + found->meantFor.Display() + ". Restore them now?",
                        Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    // Read beside the store, so a file that cannot be read leaves the user's data as it is.
    VideoStore changes = store_;
    // A failed load is reported and returns before the store is touched.
    if (const Outcome loaded = changes.LoadUserData(found->file); !loaded) {
        ui_.ShowMessage(loaded.Message(), Icon::Stop);
        return;
    }
    // Only the UserData part of the copy is assigned back, so the rest of the store stays as it
    // was.
    static_cast<UserData&>(store_) = changes;
    // Used up once they are in the user data file; kept for the next start otherwise.
    if (SaveWithBackup()) RemoveBackupFile(found->file);
}

bool Backups::RestoreBackup(bool atStartUp) {
    if (session_.UserDataPath.Empty() || session_.WorkFolder.Empty()) {
        ui_.ShowMessage("Error - unable to use backup feature at this time", Icon::Information);
        return false;
    }
    const Path folder = BackupFolder(session_.ProductKey);
    // The backup's name comes from the user data path, so each data file looks only for its own
    // backup.
    const Path backup = BackupPathFor(folder, session_.UserDataPath);
    // A backup in a folder another user controls is no backup of this user's, and one made
    // from another file of the same name holds another file's notes.
    const bool exists = !folder.Empty() && IsOwnFolder(folder) && Exists(backup) &&
                        BackupSource(backup) == session_.UserDataPath;
    std::string date;
    // The date is the backup's modification time, which MakeBackupCopy set from the user data
    // file.
    if (exists) {
        if (auto modified = ModifiedTime(backup)) date = system_.FormatLocalTime(*modified, kDateFormat);
    }

    if (atStartUp) {
        if (!exists) return false;
        if (ui_.ShowMessage("There is a backup of this file, with a last modified date:\n\n" + date +
                                "\n\nIt was made from " + session_.UserDataPath.Display() +
                                "\n\nDo you want to restore it?",
                            Icon::Question, Buttons::YesNo) != Answer::Yes)
            return false;
        // The backup is loaded into the store first, so an unreadable backup is reported before
        // anything is copied over the user data file.
        const Outcome loaded = store_.LoadUserData(backup);
        if (loaded) {
            RestoreFrom(backup);
            return true;
        }
        ui_.ShowMessage(loaded.Message(), Icon::Stop);
        // Start-up goes on and writes its pages into the work folder, so the generated
        // files stay where they are.
        ui_.ShowMessage("The software was unable to restore the backup file", Icon::Information);
        return false;
    }

    if (!exists) {
        ui_.ShowMessage("There are no backups of the .lum file", Icon::Information);
        return true;
    }
    const Answer answer = ui_.ShowMessage(
        "There is a backup of the .lum file, with a last modified date:\n\n" + date + "\n\nIt was made from " +
            session_.UserDataPath.Display() +
            "\n\nPlease note that restoring this backup will overwrite the current file, losing any changes "
            "made since the backup\n\nDo you want to restore the backup?",
        Icon::Exclamation, Buttons::YesNo);
    if (answer != Answer::Yes) return false;
    RestoreFrom(backup);
    return true;
}

void Backups::RestoreFrom(const Path& source) {
    if (!CopyFileSafely(source, session_.UserDataPath)) {
        ui_.ShowMessage("Failed to copy the restore file\n\nSource: " + source.Display() +
                            "\n\nDestination: " + session_.UserDataPath.Display(),
                        Icon::Stop);
        return;
    }
    // Removing the restored backup and its stamp stops the same copy from being offered again
    // after the restart.
    RemoveBackupFile(source);
    ui_.ShowMessage("Backup restored successfully\n\nThe software will now restart", Icon::Information);
    // The work folder is removed before the process is replaced, since the restarted program never
    // returns here to remove it.
    cleanUp_();
    // argv needs no quoting: the path goes over as it is.
    const Path& reopen = RestartWith.Empty() ? session_.UserDataPath : RestartWith;
    // The new process gets the executable's name as argv[0] and the file to reopen as its only
    // argument.
    system_.ReplaceProcess(session_.ExePath.Bytes(), {session_.ExePath.Name(), reopen.Bytes()});
    // ReplaceProcess returning at all means the restart failed, so the program exits with code 1.
    ui_.ShowMessage("Unable to restart the software\n\nThe software will now exit - please restart it yourself",
                    Icon::Stop);
    system_.ExitNow(1);
}

void Backups::ShowBackupDialog() {
    switch (dialog_.ShowBackupDialog(BackupDialogLines(session_.UserDataPath, BackupFolder(session_.ProductKey)))) {
        case BackupChoice::Restore:
            RestoreBackup(false);
            break;
        case BackupChoice::ExitWithoutSaving:
            if (ui_.ShowMessage("Exit the software without saving changes\n\nThis will discard any changes you "
                                "have made to your playlist, notepad and diary\n\nDo you want to proceed?",
                                Icon::None, Buttons::YesNo) == Answer::Yes) {
                // Nothing is saved on this path: the work folder is removed and the program ends
                // with code 1 at once.
                cleanUp_();
                system_.ExitNow(1);
            }
            break;
        case BackupChoice::Cancel:
            break;
    }
}

}  // namespace qen
