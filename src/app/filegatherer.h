// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <list>

class ErrorReporter;
template <typename T>
class QFutureWatcher;

// Runs the gathering of file-list rows (a folder scan, a dropped folder) on a worker thread, so that a tree of tens
// of thousands of files never stalls the window. When a piece of work ends, the failures it met are shown and its
// rows handed over on the window's thread. Pieces run side by side and each ends on its own: rows added meanwhile by
// other means come before those of a walk still running.
class FileGatherer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileGatherer)

public:
    // The work runs on a worker thread: it may report failures to the given reporter and must stop soon once the
    // flag becomes true (then its rows are dropped).
    using Work = std::function<QStringList(ErrorReporter& reporter, const std::atomic_bool& cancel)>;
    using Done = std::function<void(const QStringList& rows)>;

    FileGatherer(ErrorReporter& reporter, QObject* parent = nullptr);
    // Stops the work still running and waits for it; its rows are dropped.
    ~FileGatherer() override;

    // Starts work; done receives its rows on this object's thread, after its failures have been shown.
    void start(Work work, Done done);
    bool isRunning() const { return !m_watchers.empty(); }

Q_SIGNALS:
    // Emitted after a piece of work has been handed over.
    void finished();

private:
    struct Outcome
    {
        QStringList rows;
        QStringList reports;
    };

    ErrorReporter& m_reporter;
    QThreadPool m_pool;
    std::atomic_bool m_cancel = false;
    std::list<QFutureWatcher<Outcome>*> m_watchers;
};
