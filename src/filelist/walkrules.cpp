// SPDX-License-Identifier: GPL-3.0-or-later
#include "walkrules.h"

#include "deeppath.h"
#include "filenames.h"
#include "folderwalk.h"
#include "pathutils.h"

#include <QSet>

#include <algorithm>
#include <deque>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// With no cancel flag the walk always runs to the end.
bool cancelled(const std::atomic_bool* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Two paths that reach the same folder, one of them through a symbolic link, give equal
// identities.
FileIdentity identity(const struct stat& st)
{
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

class Globs final
{
public:
    // For example, "!build/" becomes an excluding, folders-only pattern on the name "build".
    // m_takesFiles turns true as soon as any pattern is not led by "!".
    explicit Globs(const QStringList& patterns)
    {
        for (const QString& pattern : patterns) {
            Pattern p;
            p.excludes = pattern.startsWith(u'!');
            QString text = p.excludes ? pattern.mid(1) : pattern;
            p.foldersOnly = text.endsWith(u'/');
            while (text.endsWith(u'/'))
                text.chop(1);
            p.onPath = text.contains(u'/');
            p.bytes = encodeFileName(text);
            m_takesFiles = m_takesFiles || !p.excludes;
            m_patterns.push_back(std::move(p));
        }
    }

    bool takesFile(const QByteArray& relative, const QByteArray& name) const
    {
        // With globs {"*.pdf"}, "a.txt" matches nothing and is left out, since m_takesFiles is
        // true. With only "!" patterns, an unmatched file is taken.
        const Pattern* decided = lastMatch(relative, name, false);
        return decided ? !decided->excludes : !m_takesFiles;
    }

    // Only a "!" pattern keeps a walk out of a folder; the others choose files.
    bool entersFolder(const QByteArray& relative, const QByteArray& name) const
    {
        const Pattern* decided = lastMatch(relative, name, true);
        // A folder that no pattern matches, or whose last match is not a "!" pattern, is entered.
        // So "*.pdf" alone never keeps a walk out of "docs".
        return !decided || !decided->excludes;
    }

private:
    struct Pattern
    {
        QByteArray bytes;
        bool excludes = false;
        bool onPath = false;
        bool foldersOnly = false;
    };

    // Patterns are scanned from the last one back, so the first match found is the deciding one.
    // Folders-only patterns never match a file. FNM_PATHNAME keeps "*" from crossing a "/" in the
    // relative path.
    const Pattern* lastMatch(const QByteArray& relative, const QByteArray& name, bool folder) const
    {
        for (auto it = m_patterns.crbegin(); it != m_patterns.crend(); ++it) {
            if (it->foldersOnly && !folder)
                continue;
            const QByteArray& subject = it->onPath ? relative : name;
            if (::fnmatch(it->bytes.constData(), subject.constData(), it->onPath ? FNM_PATHNAME : 0) == 0)
                return &*it;
        }
        return nullptr;
    }

    std::vector<Pattern> m_patterns;
    bool m_takesFiles = false;
};

struct Folder
{
    QByteArray path;
    QByteArray relative; // "" for the named folder
    int depth = 0; // folders below the named one
};

// Holds the folders entered so far, so each real folder of one tree is queued once.
class TreeWalk final
{
public:
    TreeWalk(const WalkRules& rules, const std::atomic_bool* cancel)
        : m_rules(rules)
        , m_globs(rules.globs)
        , m_skipped(rules.skipped.cbegin(), rules.skipped.cend())
        , m_cancel(cancel)
    { }

    QStringList filesOf(const QString& root)
    {
        QStringList rows;
        struct stat st;
        const QByteArray rootBytes = encodeFileName(root);
        // A root that cannot be looked up gives no rows at all, not even a row for itself.
        if (statDeepPath(rootBytes.toStdString(), st) != 0)
            return rows;
        // The root's identity is recorded first, so a link below it that leads back to it is not
        // entered again.
        m_entered.insert(identity(st));
        QByteArray base = rootBytes;
        // Trailing slashes go, but "/" itself stays, so prefix never doubles a slash.
        while (base.size() > 1 && base.endsWith('/'))
            base.chop(1);
        std::deque<Folder> queue{Folder{base, {}, 0}};
        while (!queue.empty()) {
            // The flag is checked between folders only, and rows already found are thrown away.
            if (cancelled(m_cancel))
                return {};
            const Folder folder = std::move(queue.front());
            queue.pop_front();
            std::vector<Folder> subfolders;
            rows.append(list(folder, subfolders));
            // Sorted subfolders go to the back of the queue, which makes the walk breadth-first,
            // level by level.
            std::move(subfolders.begin(), subfolders.end(), std::back_inserter(queue));
        }
        return rows;
    }

private:
    // Returns the files of folder to take, in order, and adds the folders below it to enter to subfolders.
    QStringList list(const Folder& folder, std::vector<Folder>& subfolders)
    {
        const int fd = openDeepPath(folder.path.toStdString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Looking up "." needs the right to enter the folder, which listing it does not.
        struct stat self;
        // A folder that can be listed but not entered fails here, the same as one that cannot be
        // opened.
        const bool entered = fd >= 0 && ::fstatat(fd, ".", &self, 0) == 0;
        DIR* dir = entered ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            // errno is kept before close, which may change it.
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            // A folder that cannot be entered becomes a row of its own, so that reading it reports why; one that
            // went away meanwhile is simply gone.
            return error == ENOENT ? QStringList() : QStringList{decodeFileName(folder.path)};
        }
        const QByteArray prefix = folder.path == "/" ? QByteArray("/") : folder.path + '/';
        QList<QPair<QString, QString>> files; // name, path
        std::vector<std::pair<QString, Folder>> folders;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray raw(entry->d_name);
            if (raw == "." || raw == "..")
                continue;
            // Dot-names are skipped for folders and files alike.
            if (raw.startsWith('.') && !m_rules.hidden)
                continue;
            const QString name = decodeFileName(raw);
            struct stat st;
            // Flags 0 follows links, so st describes the target, and a link to a folder counts as
            // a folder.
            if (::fstatat(::dirfd(dir), raw.constData(), &st, 0) != 0)
                continue; // a dangling link
            // For example, relative "a" and entry "b" give "a/b", which is what path patterns are
            // matched on.
            const QByteArray relative = folder.relative.isEmpty() ? raw : folder.relative + '/' + raw;
            if (S_ISDIR(st.st_mode)) {
                struct stat link;
                const bool isLink =
                    ::fstatat(::dirfd(dir), raw.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
                // With maxDepth 1, the root (depth 0) keeps its own files (1 ≤ 1), but 0+1 ≥ 1
                // keeps its folders from being queued. With maxDepth 0, even the root's files are
                // left out.
                if ((isLink && !m_rules.followLinks) ||
                    (m_rules.maxDepth >= 0 && folder.depth + 1 >= m_rules.maxDepth) ||
                    !m_globs.entersFolder(relative, raw))
                    continue;
                // The identity is recorded when the folder is queued, not when it is entered, so a
                // folder reached twice on one level is queued once.
                if (m_entered.contains(identity(st)))
                    continue;
                m_entered.insert(identity(st));
                folders.push_back({name, Folder{prefix + raw, relative, folder.depth + 1}});
                continue;
            }
            // m_skipped is matched on the followed stat, so a link to a skipped file is left out
            // as well.
            if (name.startsWith(u'~') || (m_rules.maxDepth >= 0 && folder.depth + 1 > m_rules.maxDepth) ||
                m_skipped.contains(identity(st)) || !m_globs.takesFile(relative, raw))
                continue;
            // Opened where it lies, so a file deeper than one path can reach is taken too.
            if (S_ISREG(st.st_mode) && RegularFileOpensIn(::dirfd(dir), raw.constData()))
                files.append({name, decodeFileName(prefix + raw)});
        }
        ::closedir(dir);

        // readdir gives no set order, so files and folders are sorted by name here.
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
        std::sort(folders.begin(), folders.end(),
                  [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
        for (auto& [name, sub] : folders)
            subfolders.push_back(std::move(sub));
        QStringList paths;
        paths.reserve(files.size());
        for (const auto& file : std::as_const(files))
            paths.append(file.second);
        return paths;
    }

    const WalkRules& m_rules;
    const Globs m_globs;
    const QSet<FileIdentity> m_skipped;
    const std::atomic_bool* m_cancel;
    QSet<FileIdentity> m_entered;
};

} // namespace

// stat follows links, so a link gives the identity of its target, and a dangling link gives
// nullopt.
std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat st;
    if (::stat(encodeFileName(path).constData(), &st) != 0)
        return std::nullopt;
    return identity(st);
}

QStringList FilesOfNamedPaths(const QStringList& paths, const WalkRules& rules, const std::atomic_bool* cancel)
{
    QStringList rows;
    for (const QString& path : paths) {
        if (cancelled(cancel))
            return {};
        // Each named folder is walked whole, as a drop of several folders walks each. "-" stands for standard input.
        if (path != u"-"_s && IsFolder(path))
            rows.append(TreeWalk(rules, cancel).filesOf(path));
        else
            rows.append(path);
    }
    // Catches a cancel raised during the last walk, which only checks between folders.
    if (cancelled(cancel))
        return {};
    return rows;
}
