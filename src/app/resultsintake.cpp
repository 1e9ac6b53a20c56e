// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultsintake.h"

#include "resultrows.h"
#include "resultsmodel.h"

#include <QFutureWatcher>
#include <QtConcurrentRun>

namespace {

// Rows up to this many are made on the thread that received them, in a few milliseconds; fewer when each number is
// to be looked up.
constexpr qsizetype InlineRows = 2000;
constexpr qsizetype InlineFilteredRows = 200;

QList<FoundNumber> kept(const QList<FoundNumber>& found, const ResultsIntake::NumberFilter& keep)
{
    return keep ? keep(found) : found;
}

} // namespace

ResultsIntake::ResultsIntake(ResultsModel& results, QObject* parent)
    : QObject(parent)
    , m_results(results)
{ }

ResultsIntake::~ResultsIntake()
{
    // The filter may read what the window owns.
    if (m_building)
        m_building->waitForFinished();
}

void ResultsIntake::add(const QList<FoundNumber>& found, NumberFilter keep)
{
    if (found.isEmpty())
        return;
    if (isIdle() && found.size() <= (keep ? InlineFilteredRows : InlineRows)) {
        m_results.appendFound(kept(found, keep));
        return;
    }
    m_waiting.append(Batch{found, std::move(keep)});
    if (!m_building)
        buildNext();
}

void ResultsIntake::buildNext()
{
    if (m_waiting.isEmpty()) {
        Q_EMIT idle();
        return;
    }
    m_building = new QFutureWatcher<ResultRows>(this);
    connect(m_building, &QFutureWatcherBase::finished, this, [this] {
        QFutureWatcher<ResultRows>* done = std::exchange(m_building, nullptr);
        done->deleteLater();
        m_results.appendRows(done->future().takeResult());
        buildNext();
    });
    // Every batch waiting goes at once: the list takes one join however many small files came meanwhile.
    m_building->setFuture(QtConcurrent::run([batches = std::exchange(m_waiting, {})]() mutable {
        ResultRows rows;
        for (Batch& batch : batches)
            rows.append(kept(std::exchange(batch.found, {}), batch.keep));
        batches = {};
        rows.squeeze();
        return rows;
    }));
}
