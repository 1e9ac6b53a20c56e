// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

class ErrorReporter;

// Which files of a folder tree may go on the file list, and in what order. Nothing here touches a widget or a
// QObject, so a walk can run on a worker thread.

// Returns true when path is a regular file that this user can open for reading. Never blocks on a pipe or a device
// and never reports anything.
bool FileCanBeOpened(const QString& path);

// Returns true when name, relative to the open folder (or AT_FDCWD), opens for reading as a regular file. Opens
// without blocking, so a name swapped for a pipe since it was looked at cannot hang a walk.
bool RegularFileOpensIn(int folder, const char* name);

// Returns the names (without the folder) of the files in folder that match pattern and can be opened, in code-point
// order of the names. The pattern's "*" and "?" match any run of characters and any one character, ignoring case;
// "*.*" matches every name, with or without a dot. A folder that cannot be listed gives an empty list.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern);

// Returns the paths of folder's files to put on the file list, in order: the files of ListFilesInFolder except those
// whose names begin with "~" (lock files of office programs) or "." (hidden files). folder has no trailing "/".
QStringList AddFilesOfFolder(const QString& folder, const QString& pattern);

// Returns true when a comes before b in code-point order, the order in which walks list the names of a folder.
bool codePointLess(const QString& a, const QString& b);

// Returns true when name holds a control character (code point below 32, or 127 to 159).
bool HasUnsafeCharacters(const QString& name);

// Extends folders (each ending in "/") in place with every folder below them, breadth-first: first all children of
// the given folders, grouped by parent in the given order, then all grandchildren, and so on; siblings in
// code-point order of their names. Folders whose names begin with "." are not entered, nor are names that hold a
// control character or "?" or would make a path too long for the system. A folder that denies access is dropped
// from the set without a message, so none of its files are listed; when dropped is given, its path (without the
// trailing "/") is added there, for a caller that reports it. Each real folder is entered once, so a symbolic link
// that leads back up the tree, or to a folder already entered, is left out. When cancel becomes true the walk stops
// and folders stays as it was. reporter receives unexpected failures, on the calling thread.
void GetSubDirectories2016(QStringList& folders, ErrorReporter& reporter, const std::atomic_bool* cancel = nullptr,
                           QStringList* dropped = nullptr);

// Returns the paths of all files to list for a folder scan or a dropped folder: the files of root first, then those
// of the folders below it level by level, under the rules of AddFilesOfFolder. Gives an empty list when cancelled.
// dropped: as for GetSubDirectories2016, the folders (root too) that could not be entered.
QStringList FilesOfFolderTree(const QString& root, const QString& pattern, ErrorReporter& reporter,
                              const std::atomic_bool* cancel = nullptr, QStringList* dropped = nullptr);
