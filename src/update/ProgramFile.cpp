/*
 * Writes program files through FileSave: BeginProgramFile opens a saving file whose mode
 * ProgramPermissions chooses, the caller appends bytes, and CommitProgramFile puts it in place.
 * WriteProgramFile does all three for bytes held in memory, and every failure gives the same
 * message.
 */
#include "update/ProgramFile.h"

#include "files/FileIO.h"

namespace qen {

namespace fs = std::filesystem;

fs::perms ProgramPermissions(fs::perms kept) {
    // Masking to the nine rwx bits drops set-id and sticky bits; execute is then added for each
    // class that may read, so 0640 becomes 0750.
    fs::perms mode = kept & fs::perms::all;
    const std::pair<fs::perms, fs::perms> kReadToExecute[] = {
        {fs::perms::owner_read, fs::perms::owner_exec},
        {fs::perms::group_read, fs::perms::group_exec},
        {fs::perms::others_read, fs::perms::others_exec},
    };
    for (const auto& [read, execute] : kReadToExecute)
        if ((kept & read) != fs::perms::none) mode |= execute;
    return mode;
}

Outcome CannotWriteProgramFile(const Path& path) { return Outcome::Failure("Failed to write file " + path.Display()); }

std::unique_ptr<FileSave> BeginProgramFile(const Path& path) {
    SaveOptions options{.newFileMode = 0777, .ownFileOnly = true};
    // A file left at that name (an update that was never installed) lends the download its
    // mode, which must still let the program run.
    std::error_code error;
    // symlink_status does not follow a link, so a link at the path is no regular file here and the
    // default options stay.
    const fs::file_status left = fs::symlink_status(path.Bytes(), error);
    if (fs::is_regular_file(left))
        options = {.newFileMode = static_cast<unsigned>(ProgramPermissions(left.permissions())),
                   .exactNewMode = true,
                   .modeOverExisting = true,
                   .ownFileOnly = true};
    return FileSave::Begin(path, nullptr, options);
}

Outcome CommitProgramFile(FileSave& file, const Path& path) {
    if (!file.Commit()) return CannotWriteProgramFile(path);
    return Outcome::Success();
}

Outcome WriteProgramFile(const Path& path, std::string_view bytes) {
    const std::unique_ptr<FileSave> file = BeginProgramFile(path);
    // A file that could not be begun or appended to gives the failure without being committed.
    if (!file || !file->Append(bytes)) return CannotWriteProgramFile(path);
    return CommitProgramFile(*file, path);
}

}  // namespace qen
