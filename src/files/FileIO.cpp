#include "files/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/FileCalls.h"
#include "text/TextEncoding.h"

namespace qen {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kLargeRead = std::uintmax_t{4} << 20;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool Fail(FileError* error, FileError::Kind kind, int code = 0) {
    if (error) *error = FileError{kind, code};
    return false;
}

std::optional<std::string> ReadRegularFile(const Path& path, FileError* error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path.Bytes(), ec);
    if (status.type() == fs::file_type::not_found) {
        Fail(error, FileError::Kind::NotFound, ENOENT);
        return std::nullopt;
    }
    if (ec) {
        Fail(error, FileError::Kind::System, ec.value());
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        Fail(error, FileError::Kind::NotAFile);
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(path.Bytes(), ec);
    if (ec) {
        Fail(error, FileError::Kind::System, ec.value());
        return std::nullopt;
    }
    if (size > kMaxReadableFileSize) {
        Fail(error, FileError::Kind::TooLarge);
        return std::nullopt;
    }
    FilePtr file(std::fopen(path.CStr(), "rb"));
    if (!file) {
        Fail(error, FileError::Kind::System, errno);
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(size));
    // Still untouched, a large file's memory can take large pages: a 10 MB package then
    // costs a few page faults rather than thousands, on the way to the first page.
    if (size >= kLargeRead) filecalls::AdviseLargePages(data.data(), data.capacity());
    data.resize(static_cast<std::size_t>(size));
    // A file that shrank while it was read is as unreadable as a missing one.
    if (size > 0 && std::fread(data.data(), 1, data.size(), file.get()) != data.size()) {
        Fail(error, FileError::Kind::System, EIO);
        return std::nullopt;
    }
    return data;
}

// Where a save really goes: the file a symbolic link names, however many links deep.
Path SaveTarget(const Path& path) {
    fs::path target = path.Bytes();
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return Path(target.string());
}

void RemoveQuietly(const Path& path) {
    std::error_code ignored;
    fs::remove(path.Bytes(), ignored);
}

}  // namespace

std::string FileError::Reason() const {
    switch (kind) {
        case Kind::None: return "no error";
        case Kind::NotFound: return "the file does not exist";
        case Kind::NotAFile: return "it is not a file";
        case Kind::TooLarge: return "the file is too large";
        case Kind::OutOfMemory: return "there is not enough memory";
        case Kind::System: break;
    }
    switch (code) {
        case ENOENT: return "the file or its folder does not exist";
        case EACCES:
        case EPERM: return "permission was denied";
        case EROFS: return "the disk is read-only";
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EFBIG: return "the file is larger than this system allows";
        case EISDIR: return "it is a folder";
        case ENOTDIR: return "a part of the path is not a folder";
        case ELOOP: return "it is a symbolic link";
        case EEXIST: return "a file of that name is in the way";
        case EIO: return "the disk could not be read or written";
        case ENAMETOOLONG: return "the name is too long";
        default: return "system error " + std::to_string(code);
    }
}

std::optional<std::string> ReadFileBytes(const Path& path, FileError* error) {
    try {
        return ReadRegularFile(path, error);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    Fail(error, FileError::Kind::OutOfMemory);
    return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const Path& path, FileError* error) {
    std::optional<std::string> data = ReadFileBytes(path, error);
    if (!data) return std::nullopt;
    const std::string extension = path.Extension();
    if (extension != ".html" && extension != ".txt") return data;
    try {
        std::string text = ConvertMarkedText(std::move(*data));
        const std::size_t end = text.find('\0');
        if (end != std::string::npos) text.resize(end);
        return text;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    Fail(error, FileError::Kind::OutOfMemory);
    return std::nullopt;
}

std::shared_ptr<const ReadableFile> ReadableFile::Open(const Path& path, FileError* error) {
    int descriptor = -1;
    std::uint64_t size = 0;
    const int code = filecalls::OpenForReading(path.Bytes(), descriptor, size);
    if (code == ENOENT) Fail(error, FileError::Kind::NotFound, code);
    else if (code == EINVAL) Fail(error, FileError::Kind::NotAFile);
    else if (code != 0) Fail(error, FileError::Kind::System, code);
    if (code != 0) return nullptr;
    return std::shared_ptr<const ReadableFile>(new ReadableFile(descriptor, size));
}

ReadableFile::~ReadableFile() { filecalls::CloseFile(descriptor_, false); }

bool ReadableFile::ReadAt(std::uint64_t offset, char* into, std::size_t count) const {
    return filecalls::ReadAt(descriptor_, offset, into, count) == 0;
}

bool WriteWholeFile(const Path& path, std::string_view data, FileError* error) {
    const int code = filecalls::WriteFile(path.Bytes(), data, filecalls::Create::Truncate, 0666, false, false);
    if (code != 0) return Fail(error, FileError::Kind::System, code);
    return true;
}

bool WriteNewFile(const Path& path, std::string_view data, FileError* error) {
    const int code = filecalls::WriteNewFile(path.Bytes(), data, 0666);
    if (code != 0) return Fail(error, FileError::Kind::System, code);
    return true;
}

bool RemoveFile(const Path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path.Bytes(), ec))) return false;
    return std::filesystem::remove(path.Bytes(), ec);
}

bool SetFileMode(const Path& path, unsigned mode) {
    std::error_code ec;
    std::filesystem::permissions(path.Bytes(), static_cast<std::filesystem::perms>(mode & 07777),
                                 std::filesystem::perm_options::replace, ec);
    return !ec;
}

bool RenameFile(const Path& from, const Path& to, FileError* error) {
    const int code = filecalls::Rename(from.Bytes(), to.Bytes());
    if (code != 0) return Fail(error, FileError::Kind::System, code);
    return true;
}

bool CopyFileSafely(const Path& source, const Path& target, FileError* error, SaveOptions options) {
    std::optional<std::string> bytes = ReadFileBytes(source, error);
    if (!bytes) return false;
    // A new copy is no more open to others than the file it was made from.
    std::error_code ec;
    const auto mode = static_cast<unsigned>(fs::status(source.Bytes(), ec).permissions()) & 0777;
    if (!ec) {
        options.newFileMode = mode;
        options.exactNewMode = true;
    }
    return SaveFileSafely(target, *bytes, error, options);
}

bool IsOwnFile(const Path& path) { return filecalls::FileOwnership(path.Bytes()) == filecalls::Ownership::Ours; }

Path SavingPathFor(const Path& target) { return Path(target.Bytes() + ".saving"); }

namespace {

// Saves of one file that run at once each take a name of their own, up to this many.
constexpr int kSavingNames = 8;

Path SavingPathAt(const Path& target, int slot) {
    return slot == 0 ? SavingPathFor(target) : Path(SavingPathFor(target).Bytes() + std::to_string(slot + 1));
}

// A saving file stays locked for as long as its save runs, so one nobody holds was left by
// a save that was killed. That one is removed; a running save's file, and anything that is
// not a file of this user's, is left alone. True when the name is free now.
bool RemoveAbandonedSave(const Path& saving) {
    int descriptor = -1;
    const int code = filecalls::OpenOwnFile(saving.Bytes(), descriptor);
    if (code == ENOENT) return true;
    if (code != 0) return false;
    // Locked, the file cannot be put in place meanwhile, so the name still holds this file.
    const bool abandoned = filecalls::TryLockOpenFile(descriptor) == 0 && filecalls::SameFile(descriptor, saving.Bytes());
    if (abandoned) RemoveQuietly(saving);
    filecalls::CloseFile(descriptor, false);
    return abandoned;
}

// Makes a new file, locked, under the first saving name no running save holds, and clears
// the other names of files left by killed saves. Nothing at any of the names is followed or
// written through.
int OpenSavingFile(const Path& target, unsigned mode, bool exact, Path& saving, int& descriptor) {
    for (int slot = 0; slot < kSavingNames; ++slot) {
        const Path name = SavingPathAt(target, slot);
        if (descriptor >= 0) {
            RemoveAbandonedSave(name);
            continue;
        }
        int code = filecalls::OpenNewFile(name.Bytes(), mode, exact, descriptor);
        if (code == EEXIST && RemoveAbandonedSave(name)) code = filecalls::OpenNewFile(name.Bytes(), mode, exact, descriptor);
        if (code == EEXIST) continue;
        if (code != 0) return code;
        // Another save may have taken the new file for a leftover in the moment before it was
        // locked; it removes it, and this save goes on to the next name.
        if (filecalls::TryLockOpenFile(descriptor) == 0 && filecalls::SameFile(descriptor, name.Bytes())) {
            saving = name;
        } else {
            filecalls::CloseFile(descriptor, false);
            descriptor = -1;
        }
    }
    return descriptor >= 0 ? 0 : EEXIST;
}

}  // namespace

std::unique_ptr<FileSave> FileSave::Begin(const Path& path, FileError* error, SaveOptions options) {
    Path target = options.ownFileOnly ? path : SaveTarget(path);
    unsigned mode = options.newFileMode;
    bool exact = options.exactNewMode;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target.Bytes(), ec);
    if (fs::exists(status)) {
        const bool replaceable = options.ownFileOnly ? IsOwnFile(target) : fs::is_regular_file(status);
        if (!replaceable) {
            Fail(error, FileError::Kind::NotAFile);
            return nullptr;
        }
        if (!options.modeOverExisting) {
            mode = static_cast<unsigned>(status.permissions()) & 07777;
            exact = true;
        }
    }

    Path saving;
    int descriptor = -1;
    if (const int code = OpenSavingFile(target, mode, exact, saving, descriptor); code != 0) {
        Fail(error, FileError::Kind::System, code);
        return nullptr;
    }
    return std::unique_ptr<FileSave>(new FileSave(std::move(target), std::move(saving), descriptor, options.ownFileOnly));
}

FileSave::~FileSave() {
    if (descriptor_ >= 0) Drop(nullptr, {});
}

bool FileSave::Drop(FileError* error, FileError failure) {
    if (descriptor_ >= 0) {
        // Removed while still locked, so no other save takes the name for a leftover meanwhile.
        RemoveQuietly(saving_);
        filecalls::CloseFile(descriptor_, false);
        descriptor_ = -1;
    }
    if (failure.kind != FileError::Kind::None && failure_.kind == FileError::Kind::None) failure_ = failure;
    const FileError said = failure_.kind != FileError::Kind::None ? failure_ : FileError{FileError::Kind::System, EBADF};
    if (error) *error = said;
    return false;
}

bool FileSave::Append(std::string_view data, FileError* error) {
    if (descriptor_ < 0) return Drop(error, {});
    if (const int code = filecalls::WriteToFile(descriptor_, data); code != 0)
        return Drop(error, {FileError::Kind::System, code});
    size_ += data.size();
    return true;
}

bool FileSave::Commit(FileError* error) {
    if (descriptor_ < 0) return Drop(error, {});
    if (const int code = filecalls::SyncFile(descriptor_); code != 0) return Drop(error, {FileError::Kind::System, code});
    // Whatever was put at the name since the save began is not replaced either.
    if (ownFileOnly_ && filecalls::FileOwnership(target_.Bytes()) == filecalls::Ownership::NotOurs)
        return Drop(error, {FileError::Kind::NotAFile, 0});
    // Still locked while it is renamed, so no other save takes it for a leftover.
    if (const int code = filecalls::Rename(saving_.Bytes(), target_.Bytes()); code != 0)
        return Drop(error, {FileError::Kind::System, code});
    filecalls::CloseFile(descriptor_, false);
    descriptor_ = -1;
    // The rename itself must survive a power cut too; the data is already safe if it does not.
    filecalls::SyncFolder(target_.Folder().Bytes());
    return true;
}

bool SaveFileSafely(const Path& path, std::string_view data, FileError* error, SaveOptions options) {
    std::unique_ptr<FileSave> save = FileSave::Begin(path, error, options);
    return save && save->Append(data, error) && save->Commit(error);
}

}  // namespace qen
