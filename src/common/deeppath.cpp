// SPDX-License-Identifier: GPL-3.0-or-later
#include "deeppath.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens the folder that holds path's last name, through stretches of folders each shorter than PATH_MAX, and gives
// that last name. Returns the folder's descriptor (for looking things up only), or -1 with errno set.
int openHolder(const std::string& path, std::string& name)
{
    // path is never empty here and holds a slash, as the callers check first; name is everything
    // after the last slash.
    const size_t slash = path.find_last_of('/');
    name = path.substr(slash + 1);
    const bool absolute = path.front() == '/';
    int folder = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t begin = absolute ? 1 : 0;
    // Each pass opens the next stretch relative to the folder before it and closes that folder;
    // errno from openat is saved across close, so a failure reports why the open failed.
    while (folder >= 0 && begin < slash) {
        size_t end = slash;
        // A stretch too long for one call is cut at the last slash within PATH_MAX - 2 bytes of
        // begin; a single folder name longer than that cannot be cut and gives ENAMETOOLONG.
        if (end - begin >= PATH_MAX - 1) {
            end = path.rfind('/', begin + PATH_MAX - 2);
            if (end == std::string::npos || end <= begin) {
                ::close(folder);
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        const int next = ::openat(folder, path.substr(begin, end - begin).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        ::close(folder);
        errno = error;
        folder = next;
        begin = end + 1;
    }
    return folder;
}

} // namespace

int openDeepPath(const std::string& path, int flags)
{
    // Paths short enough, and names with no slash to split at, go straight to open(2), which
    // reports its own error.
    if (path.size() < PATH_MAX || path.find('/') == std::string::npos)
        return ::open(path.c_str(), flags);
    std::string name;
    const int folder = openHolder(path, name);
    if (folder < 0)
        return -1;
    const int fd = ::openat(folder, name.c_str(), flags);
    const int error = errno;
    ::close(folder);
    errno = error;
    return fd;
}

int statDeepPath(const std::string& path, struct stat& info)
{
    if (path.size() < PATH_MAX || path.find('/') == std::string::npos)
        return ::stat(path.c_str(), &info);
    std::string name;
    const int folder = openHolder(path, name);
    if (folder < 0)
        return -1;
    // Flags 0 follows a symbolic link, as stat(2) does.
    const int result = ::fstatat(folder, name.c_str(), &info, 0);
    const int error = errno;
    ::close(folder);
    errno = error;
    return result;
}
