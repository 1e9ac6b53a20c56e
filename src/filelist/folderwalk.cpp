// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderwalk.h"

#include "controlcharacter.h"
#include "errorreport.h"
#include "filenames.h"
#include "locations.h"
#include "pathutils.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// PATH_MAX counts the terminating NUL, so a path of this many bytes can no longer be opened.
constexpr qsizetype PathLimit = 4096;

bool cancelled(const std::atomic_bool* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Orders by code point. Plain UTF-16 comparison would put characters beyond U+FFFF before U+E000..U+FFFF.

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// "*" and "?" as a file manager's wildcards, ignoring case.
bool globMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == u'?') {
            n += (name[n].isHighSurrogate() && n + 1 < name.size() && name[n + 1].isLowSurrogate()) ? 2 : 1;
            ++p;
        } else if (p < pattern.size() && sameLetter(pattern[p], name[n])) {
            ++n;
            ++p;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// As in the Windows wildcard rules the users know, a final "." followed only by wildcards also matches the end of a
// name without a dot: "*.*" lists "README" as well as "a.pdf".
bool wildcardMatch(const QString& name, const QString& pattern)
{
    if (globMatch(name, pattern))
        return true;
    const qsizetype dot = pattern.lastIndexOf(u'.');
    if (dot < 0 || dot + 1 == pattern.size())
        return false;
    const QStringView tail = QStringView(pattern).sliced(dot + 1);
    if (!std::all_of(tail.begin(), tail.end(), [](QChar c) { return c == u'*' || c == u'?'; }))
        return false;
    return globMatch(name, QStringView(pattern).first(dot));
}

bool isDotOrDotDot(const char* raw)
{
    return raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'));
}

class DirectoryHandle final
{
public:
    explicit DirectoryHandle(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            m_error = errno;
            return;
        }
        m_dir = ::fdopendir(fd);
        if (!m_dir) {
            m_error = errno;
            ::close(fd);
        }
    }
    ~DirectoryHandle()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    int openError() const { return m_error; }
    int fd() const { return ::dirfd(m_dir); }

    // Returns the next entry other than "." and "..", or nullptr at the end (errno then tells whether it failed).
    const dirent* next()
    {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(m_dir);
            if (!entry || !isDotOrDotDot(entry->d_name))
                return entry;
        }
    }

private:
    DIR* m_dir = nullptr;
    int m_error = 0;
};

using FolderId = std::pair<quint64, quint64>;

FolderId folderId(const struct stat& st)
{
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

struct Subfolder
{
    QString name;
    FolderId id;
};

enum class Listing {
    Listed,
    Dropped, // the folder denies access or has gone: it and its files leave the walk
    Failed, // anything else: the folder stays, but nothing below it is entered
};

bool dropsFolder(int error)
{
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
}

Listing listSubfolders(const QString& folder, std::vector<Subfolder>& subfolders)
{
    const QByteArray base = encodeFileName(folder);
    DirectoryHandle dir(base);
    if (!dir.isOpen())
        return dropsFolder(dir.openError()) ? Listing::Dropped : Listing::Failed;
    // A folder can let its names be read yet refuse to be entered; looking up "." needs the right to enter it.
    struct stat self;
    if (::fstatat(dir.fd(), ".", &self, 0) != 0)
        return dropsFolder(errno) ? Listing::Dropped : Listing::Failed;

    while (const dirent* entry = dir.next()) {
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        const char* raw = entry->d_name;
        if (raw[0] == '.')
            continue;
        const QString name = decodeFileName(QByteArray(raw));
        if (HasUnsafeCharacters(name) || name.contains(u'?'))
            continue;
        if (base.size() + qsizetype(std::strlen(raw)) + 1 >= PathLimit)
            continue;

        // A dangling link, or one into a folder out of reach, is simply not a subfolder.
        struct stat st;
        if (::fstatat(dir.fd(), raw, &st, 0) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            subfolders.push_back({name, folderId(st)});
    }
    if (errno != 0)
        return Listing::Failed;

    std::sort(subfolders.begin(), subfolders.end(),
              [](const Subfolder& a, const Subfolder& b) { return codePointLess(a.name, b.name); });
    return Listing::Listed;
}

bool tooLong(const QString& folder)
{
    return encodeFileName(folder).size() >= PathLimit;
}

} // namespace

bool codePointLess(const QString& a, const QString& b)
{
    const auto key = [](char16_t unit) -> char32_t {
        if (unit < 0xD800)
            return unit;
        return unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
    };
    return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                                        [&](QChar x, QChar y) { return key(x.unicode()) < key(y.unicode()); });
}

bool FileCanBeOpened(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QByteArray native = encodeFileName(path);
    // Only a regular file is opened at all: opening a device can have effects of its own, and a pipe would wait.
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The entry may have been replaced since the stat.
    return RegularFileOpensIn(AT_FDCWD, native.constData());
}

bool RegularFileOpensIn(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

QStringList ListFilesInFolder(const QString& folder, const QString& pattern)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    DirectoryHandle dir(encodeFileName(base));
    if (!dir.isOpen())
        return {};

    QStringList names;
    while (const dirent* entry = dir.next()) {
        if (entry->d_type == DT_DIR)
            continue;
        const QString name = decodeFileName(QByteArray(entry->d_name));
        if (!wildcardMatch(name, pattern) || !FileCanBeOpened(base + name))
            continue;
        names.append(name);
    }
    std::sort(names.begin(), names.end(), codePointLess);
    return names;
}

QStringList AddFilesOfFolder(const QString& folder, const QString& pattern)
{
    QStringList paths;
    for (const QString& name : ListFilesInFolder(folder, pattern)) {
        if (name.startsWith(u'~') || name.startsWith(u'.'))
            continue;
        paths.append(CollapseSeparators(folder + u'/' + name));
    }
    return paths;
}

bool HasUnsafeCharacters(const QString& name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return isControlCharacter(c.unicode()); });
}

void GetSubDirectories2016(QStringList& folders, ErrorReporter& reporter, const std::atomic_bool* cancel,
                           QStringList* dropped)
{
    ErrorTrap trap(Location::GetSubDirectories2016, reporter);

    struct Member
    {
        QString path;
        bool dropped = false;
    };
    std::vector<Member> members;
    members.reserve(folders.size());
    QSet<FolderId> entered;

    // The given folders are the ones the user chose, so they are entered even when their names start with a dot
    // ("." and ".." included); the checks only decide whether to look below them.
    std::vector<bool> enter(folders.size(), false);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString& folder = folders.at(i);
        members.push_back({folder});
        trap.step(100, [&] {
            struct stat st;
            if (!IsFolder(folder) || tooLong(folder))
                return;
            if (::stat(encodeFileName(folder).constData(), &st) == 0)
                entered.insert(folderId(st));
            enter[i] = true;
        });
    }

    // Breadth-first: members[levelBegin, levelEnd) is one level, and the next level is appended behind it.
    std::size_t levelBegin = 0;
    std::size_t levelEnd = members.size();
    std::vector<Subfolder> subfolders;
    while (levelBegin < levelEnd) {
        for (std::size_t i = levelBegin; i < levelEnd; ++i) {
            if (cancelled(cancel))
                return;
            if (i < enter.size() && !enter[i])
                continue;
            subfolders.clear();
            const QString parent = members[i].path.endsWith(u'/') ? members[i].path : members[i].path + u'/';
            switch (listSubfolders(parent, subfolders)) {
                case Listing::Dropped:
                    members[i].dropped = true;
                    continue;
                case Listing::Failed:
                    continue;
                case Listing::Listed:
                    break;
            }
            for (const Subfolder& sub : subfolders) {
                // Entering each real folder once is what keeps a link back up the tree from looping.
                if (entered.contains(sub.id))
                    continue;
                entered.insert(sub.id);
                members.push_back({parent + sub.name + u'/'});
            }
        }
        levelBegin = levelEnd;
        levelEnd = members.size();
    }

    trap.step(102, [&] {
        QStringList walked;
        walked.reserve(qsizetype(members.size()));
        for (Member& member : members) {
            if (!member.dropped)
                walked.append(std::move(member.path));
            else if (dropped)
                dropped->append(member.path.endsWith(u'/') ? member.path.chopped(1) : member.path);
        }
        folders = std::move(walked);
    });
}

QStringList FilesOfFolderTree(const QString& root, const QString& pattern, ErrorReporter& reporter,
                              const std::atomic_bool* cancel, QStringList* dropped)
{
    QStringList folders{root + u'/'};
    GetSubDirectories2016(folders, reporter, cancel, dropped);

    QStringList files;
    for (const QString& folder : std::as_const(folders)) {
        if (cancelled(cancel))
            return {};
        files.append(AddFilesOfFolder(folder.chopped(1), pattern));
    }
    return cancelled(cancel) ? QStringList() : files;
}
