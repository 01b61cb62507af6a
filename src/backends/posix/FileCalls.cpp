/*
 * POSIX file calls that return 0 or an errno value instead of throwing, filling their out
 * parameters only on success. Writes loop over short writes and EINTR; opens for writing never
 * follow a final symbolic link and close on exec. Ownership checks compare the file type and owner
 * with the effective user. A lock is an flock on a descriptor kept open, and Unlock closes that
 * descriptor.
 */
#include "platform/FileCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace qen::filecalls {

// Loops over short writes and retries EINTR; a write of zero bytes returns EIO so the loop cannot
// spin.
int WriteToFile(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (wrote == 0) return EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

namespace {

// flags adds O_EXCL or O_TRUNC to a write-only, create, no-follow open. On creation mode is
// narrowed by the umask; exactMode sets it exactly with fchmod, also on an existing file being
// truncated. On an fchmod failure the descriptor is closed and the out parameter is left alone.
int OpenFile(const std::string& path, int flags, unsigned mode, bool exactMode, int& descriptor) {
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd < 0) return errno;
    if (exactMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    descriptor = fd;
    return 0;
}

}  // namespace

// O_EXCL fails with EEXIST when anything already stands at the path.
int OpenNewFile(const std::string& path, unsigned mode, bool exactMode, int& descriptor) {
    return OpenFile(path, O_EXCL, mode, exactMode, descriptor);
}

int SyncFile(int descriptor) { return ::fsync(descriptor) == 0 ? 0 : errno; }

// fsync runs only when durable; close always runs, and the first error is the one returned.
int CloseFile(int descriptor, bool durable) {
    int error = 0;
    if (durable && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && !error) error = errno;
    return error;
}

// After a write error the file is closed without fsync and the write error is returned; the file
// keeps whatever was written before it.
int WriteFile(const std::string& path, std::string_view data, Create create, unsigned mode, bool exactMode,
              bool durable) {
    int fd = -1;
    const int opened = OpenFile(path, create == Create::New ? O_EXCL : O_TRUNC, mode, exactMode, fd);
    if (opened != 0) return opened;
    const int error = WriteToFile(fd, data);
    const int closed = CloseFile(fd, durable && !error);
    return error ? error : closed;
}

// On any write or close error the new file is removed, so no partly written file is left. The mode
// is not forced, so the umask applies.
int WriteNewFile(const std::string& path, std::string_view data, unsigned mode) {
    // O_EXCL refuses whatever is at the path, a link included, before anything is written.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    if (fd < 0) return errno;
    int error = WriteToFile(fd, data);
    if (::close(fd) != 0 && !error) error = errno;
    if (error) ::unlink(path.c_str());
    return error;
}

// Only regular files are accepted, anything else gives EINVAL; size is the length at the time of
// the open.
int OpenForReading(const std::string& path, int& descriptor, std::uint64_t& size) {
    // Non-blocking, so that a pipe or a device cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat status {};
    const int error = ::fstat(fd, &status) != 0 ? errno : S_ISREG(status.st_mode) ? 0 : EINVAL;
    if (error) {
        ::close(fd);
        return error;
    }
    descriptor = fd;
    size = static_cast<std::uint64_t>(status.st_size);
    return 0;
}

// pread leaves the file offset unchanged; reaching the end before count bytes gives EIO instead of
// a short read.
int ReadAt(int descriptor, std::uint64_t offset, char* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return EIO;
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

// Large pages are 2 MiB: the start is rounded up and the end rounded down. Start 0x1F0000 with
// size 0x500000 gives first 0x200000 and end 0x600000, so 4 MiB is advised; a range holding no
// whole large page advises nothing.
void AdviseLargePages(void* start, std::size_t size) {
    // Only whole large pages inside the range can be given.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kLargePage - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// Syncing the folder makes a create or rename inside it durable; an empty name means the current
// folder.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// On POSIX std::rename replaces an existing target.
int Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The 0700 mode is narrowed by the umask; an existing folder gives EEXIST.
int MakePrivateFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno; }

// lstat is used, so a symbolic link to a folder counts as NotOurs, as does any lstat failure other
// than ENOENT.
Ownership FolderOwnership(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? Ownership::Missing : Ownership::NotOurs;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return Ownership::NotOurs;
    return Ownership::Ours;
}

Ownership FileOwnership(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? Ownership::Missing : Ownership::NotOurs;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return Ownership::NotOurs;
    return Ownership::Ours;
}

// O_NOFOLLOW refuses a final symbolic link, and the type and owner are checked on the opened
// descriptor, so the file checked is the file read.
int OpenOwnFile(const std::string& path, int& descriptor) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat status {};
    const int error = ::fstat(fd, &status) != 0                                   ? errno
                      : S_ISREG(status.st_mode) && status.st_uid == ::geteuid() ? 0
                                                                                 : EINVAL;
    if (error) {
        ::close(fd);
        return error;
    }
    descriptor = fd;
    return 0;
}

// chmod follows symbolic links.
int MakeOwnerOnly(const std::string& path) { return ::chmod(path.c_str(), 0700) == 0 ? 0 : errno; }

// EWOULDBLOCK is mapped to EAGAIN so callers need test only one value for a lock held elsewhere.
int TryLockOpenFile(int descriptor) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return 0;
    return errno == EWOULDBLOCK ? EAGAIN : errno;
}

// Creates the lock file with mode 0600 if needed; the lock lasts as long as the descriptor stays
// open, and a non-regular file at the name is refused.
int TryLock(const std::string& path, int& descriptor) {
    // Non-blocking, so that a pipe put at the name cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return errno;
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : S_ISREG(status.st_mode) ? 0 : EINVAL;
    if (!error) error = TryLockOpenFile(fd);
    if (error) {
        ::close(fd);
        return error;
    }
    descriptor = fd;
    return 0;
}

// Same device and inode; the path is read with lstat, so a symbolic link at the path is never the
// same file.
bool SameFile(int descriptor, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(descriptor, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Closing the descriptor releases its flock.
void Unlock(int descriptor) { ::close(descriptor); }

}  // namespace qen::filecalls
