// SPDX-License-Identifier: GPL-3.0-or-later
#include "filegatherer.h"

#include "errorreport.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

FileGatherer::FileGatherer(ErrorReporter& reporter, QObject* parent)
    : QObject(parent)
    , m_reporter(reporter)
{
    // A walk spends its time waiting for the disk; two at once are plenty on any machine.
    m_pool.setMaxThreadCount(2);
}

FileGatherer::~FileGatherer()
{
    m_cancel = true;
    for (QFutureWatcher<Outcome>* watcher : m_watchers)
        watcher->disconnect(this);
    m_pool.waitForDone();
}

void FileGatherer::start(Work work, Done done)
{
    auto* watcher = new QFutureWatcher<Outcome>(this);
    m_watchers.push_back(watcher);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
        m_watchers.remove(watcher);
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        for (const QString& report : outcome.reports)
            m_reporter.showErrorReport(report);
        done(outcome.rows);
        Q_EMIT finished();
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [work = std::move(work), cancel = &m_cancel] {
        // A message box cannot be opened on a worker thread: the reports wait for the window's thread.
        RecordingReporter reporter;
        Outcome outcome;
        outcome.rows = work(reporter, *cancel);
        outcome.reports = std::move(reporter.reports);
        return outcome;
    }));
}
