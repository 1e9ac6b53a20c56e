// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Small helpers on native "/" paths, carried as filenames.h decodes them. None of them reports anything: failures
// give a neutral answer.

// Returns true when an entry (file or folder) exists at path.
bool FileExists(const QString& path);

// Deletes the file at path if it can; never reports.
void DeleteFileQuietly(const QString& path);

// Returns the part of path after its last "/", or the whole path when it has none.
QString FileNameOf(const QString& path);

// Returns path without the extension of its file name (from the name's last dot on). A name without a dot is kept
// whole; dots in folder names never count.
QString StripExtension(const QString& path);

// Returns true when path names a folder (a link to a folder counts).
bool IsFolder(const QString& path);

// Returns true when path names a regular file (a link to one counts).
bool IsRegularFile(const QString& path);

// Returns path with every run of "/" made single.
QString CollapseSeparators(const QString& path);

// Returns path made absolute from the current folder, without "." and ".." steps or repeated "/". Links are not
// followed.
QString absoluteCleanPath(const QString& path);
