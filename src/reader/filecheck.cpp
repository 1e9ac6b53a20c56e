// SPDX-License-Identifier: GPL-3.0-or-later
#include "filecheck.h"

#include "deeppath.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ReaderProtocol {

FileCheck checkFile(const std::string& path, bool keepOpen)
{
    FileCheck check;
    struct stat info
    { };
    // An empty path counts as ENOENT, so it reads as NotFound.
    if (path.empty() || statDeepPath(path, info) != 0) {
        const int error = path.empty() ? ENOENT : errno;
        // Only a missing file or a missing directory on the way is NotFound. Any other failure is
        // CannotOpen with its errno.
        if (error == ENOENT || error == ENOTDIR) {
            check.state = DocumentState::NotFound;
        } else {
            check.state = DocumentState::CannotOpen;
            check.error = error;
        }
        return check;
    }
    if (!S_ISREG(info.st_mode)) {
        check.state = DocumentState::NotAFile;
        return check;
    }
    // Non-blocking, so a name swapped for a pipe since the look above cannot hang the open.
    const int fd = openDeepPath(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        check.state = DocumentState::CannotOpen;
        check.error = errno;
        return check;
    }
    struct stat opened
    { };
    // Checks again on the open descriptor: the name may have been swapped between the stat and the
    // open.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        check.state = DocumentState::NotAFile;
        return check;
    }
    check.size = static_cast<std::int64_t>(opened.st_size);
    char head[5] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    // Both flags come from the same read of up to five bytes. A four-byte file can start as a zip
    // but never as a PDF.
    check.startsAsPdf = got == 5 && std::string_view(head, 5) == "%PDF-";
    check.startsAsZip = got >= 4 && std::string_view(head, 4) == std::string_view("PK\3\4", 4);
    if (got < 0) {
        check.state = DocumentState::CannotOpen;
        check.error = errno;
        ::close(fd);
        return check;
    }
    // With keepOpen the caller owns fd and must close it; otherwise fd stays -1.
    if (keepOpen)
        check.fd = fd;
    else
        ::close(fd);
    return check;
}

} // namespace ReaderProtocol
