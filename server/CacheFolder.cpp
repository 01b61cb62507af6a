/*
 * Makes the cache folder when stat cannot find it (its parents first, then the folder itself),
 * then accepts it only if stat, which follows a link, shows a folder owned by the effective user
 * with no group or other write bit; an empty string means it passed.
 */
#include "server/CacheFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "files/Folders.h"

namespace qen::gateway {

std::string UseCacheFolder(const Path& given) {
    const Path folder = given.WithoutTrailingSlash();
    struct stat status {};
    if (stat(folder.CStr(), &status) != 0) {
        const Path parent = folder.Folder();
        if ((!parent.Empty() && !CreateFolders(parent)) || MakePrivateFolder(folder) == NewFolder::Failed ||
            stat(folder.CStr(), &status) != 0)
            return "cannot make the cache folder " + folder.Bytes();
    }
    if (!S_ISDIR(status.st_mode)) return "the cache folder " + folder.Bytes() + " is not a folder";
    if (status.st_uid != geteuid())
        return "the cache folder " + folder.Bytes() + " belongs to another user (" + std::to_string(status.st_uid) +
               "): what is put there would be served";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        // Only the permission bits are printed, as four octal digits: a folder mode of 040775
        // shows as 0775.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return "the cache folder " + folder.Bytes() + " can be written by others (mode " + mode +
               "): what is put there would be served";
    }
    return {};
}

}  // namespace qen::gateway
