// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class ErrorReporter;

// One file on its file system, whatever path reaches it.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend size_t qHash(const FileIdentity& id, size_t seed = 0) { return qHashMulti(seed, id.device, id.inode); }
};

// How the command line walks the folders it is named, as tools like grep and ripgrep do: which files of a tree it
// takes. The order is the folder scan's: a folder's own files in code-point order of their names, then the folders
// below it level by level. Lock files ("~" names) and files that cannot be opened are left out, as in every walk;
// a name with control characters is taken, and shown escaped wherever it is written.
struct WalkRules
{
    // Patterns matched with fnmatch(3): on the path below the walked folder when the pattern holds a "/" (then "*"
    // stays within one folder), else on the name alone. A pattern led by "!" leaves out what it matches, folders
    // included. The last pattern that matches decides; a file no pattern matches is taken unless some pattern takes
    // files.
    QStringList globs;
    bool hidden = false; // take dot-files and enter dot-folders
    bool followLinks = false; // enter symbolic links to folders; each real folder is still entered once
    int maxDepth = -1; // files at most this many folders deep (1: the named folder's own); -1: no limit
    QList<FileIdentity> skipped; // never taken from a walk (the command's own output)
};

// Returns the identity of the file at path, or nullopt when there is nothing there.
std::optional<FileIdentity> identityOf(const QString& path);

// Returns the rows that paths stand for, in the given order: a path that is not a folder exactly as given (even
// one that names nothing, so that reading it is reported, and "-", which the command line reads from standard
// input), a folder as the files of its tree under rules. Gives an empty list when cancelled.
QStringList FilesOfNamedPaths(const QStringList& paths, const WalkRules& rules,
                              const std::atomic_bool* cancel = nullptr);
