// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Plain file work that tests do around the files they make.

// Writes bytes to path, replacing what was there and making any missing folders. Returns false when that fails.
bool writeFile(const QString& path, const QByteArray& bytes);

// Returns what path holds, or "<unreadable>" when it cannot be read, so a missing file never compares equal to an
// empty one.
QByteArray readFile(const QString& path);

// Runs a Python 3 script with arguments (sys.argv[1:]), as tests make archives with Python's own writers. Returns
// false, with Python's own words as a warning, when it fails.
bool runPython(const QString& script, const QStringList& arguments);

// Returns the names of every entry in folder, hidden ones too, in QDir's order (by name, ignoring case).
QStringList folderEntries(const QString& folder);
