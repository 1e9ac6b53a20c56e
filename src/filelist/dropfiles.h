#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

class ErrorReporter;

// Returns the rows that a drop of paths onto the file list adds, in the dropped order: a file exactly as dropped
// (even one that a folder scan would skip), a folder as the files of its whole tree under the folder-scan rules with
// the pattern "*.*". A path that no longer exists is reported to reporter and the drop goes on with the next one.
// Safe on a worker thread; reporter is called on the calling thread. Gives an empty list when cancelled.
QStringList FilesOfDrop(const QStringList& paths, ErrorReporter& reporter, const std::atomic_bool* cancel = nullptr);
