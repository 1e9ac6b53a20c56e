// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

class ErrorReporter;

// What to do with a given path that has nothing behind it.
enum class MissingPath {
    Report, // report it to the reporter and go on with the next path
    Keep, // keep it as a row, so that reading it fails later with its reason; so too a folder the walk cannot enter
};

// Returns the rows that paths stand for, in the given order: a file exactly as given (even one that a folder scan
// would skip), a folder as the files of its whole tree under the folder-scan rules with the pattern "*.*". Both a
// drop onto the file list and the command line's paths go through here. Safe on a worker thread; reporter is
// called on the calling thread. Gives an empty list when cancelled. walked, when given, receives the rows that a
// folder stood for (a file of a kind the program does not read is counted there, not reported).
QStringList FilesOfPaths(const QStringList& paths, MissingPath missing, ErrorReporter& reporter,
                         const std::atomic_bool* cancel = nullptr, QSet<QString>* walked = nullptr);

// Returns the rows that a drop of paths onto the file list adds. Between the drag and the drop the file manager may
// have moved or deleted an item: such a path is reported and the drop goes on with the next one.
QStringList FilesOfDrop(const QStringList& paths, ErrorReporter& reporter, const std::atomic_bool* cancel = nullptr,
                        QSet<QString>* walked = nullptr);
