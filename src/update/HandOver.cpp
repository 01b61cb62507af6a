#include "update/HandOver.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/FileIO.h"
#include "platform/System.h"
#include "platform/Ui.h"
#include "update/CopyNames.h"

namespace qen {

namespace {

Path ReplacerPath(const Path& program) { return program.Folder() / kReplacerFileName; }

// Held by this process alone, until it becomes the replacer or ends.
std::optional<FileLock>& HeldUpdateLock() {
    static std::optional<FileLock> lock;
    return lock;
}

}  // namespace

void HoldUpdateLockUntilHandOver(FileLock lock) {
    HeldUpdateLock().reset();
    HeldUpdateLock().emplace(std::move(lock));
}

void HandOverToReplacer(Ui& ui, System& system, const Path& program, bool bound, const Path& commandLineFile) {
    // Only a copy under its standard name downloads the replacer: any other copy must not
    // start one that an earlier update left behind, which would swap the wrong program.
    const Path replacer = ReplacerPath(program);
    std::error_code error;
    // Past this point only the process's end or its start as the replacer follows.
    HeldUpdateLock().reset();
    if (RunsUnderStandardName(program, bound) && std::filesystem::exists(replacer.Bytes(), error)) {
        std::vector<std::string> args{std::string(kReplacerFileName), "none"};
        // Otherwise a program opened from a package elsewhere would come back asking for one.
        if (!commandLineFile.Empty()) args.push_back(commandLineFile.Bytes());
        system.ReplaceProcess(replacer.Bytes(), args);
        ui.ShowMessage("Failed to activate replacer tool to perform upgrade", Icon::Stop);
        return;
    }
    system.ExitNow(1);
}

void RemoveLeftoverReplacer(const Path& program, bool bound) {
    if (bound || program.Empty()) return;
    // The replacer is only ever downloaded by a copy under the standard name, whichever
    // copy of the folder this is, and its update is locked on its new program.
    const Path lockTarget = NewProgramPath(program.Folder() / std::string(kStandardProgramName), true);
    std::error_code error;
    std::optional<FileLock> idle;
    if (std::filesystem::exists(FileLock::LockPathFor(lockTarget).Bytes(), error) &&
        FileLock::Acquire(lockTarget, idle) == FileLock::Result::HeldElsewhere)
        return;
    RemoveFile(ReplacerPath(program));
}

}  // namespace qen
