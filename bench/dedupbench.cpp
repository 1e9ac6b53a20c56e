// SPDX-License-Identifier: GPL-3.0-or-later
// Times duplicate removal on a large results list: the command line's filter (--unique) and the list model step the
// window takes.
#include "duplicates.h"
#include "resultsmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype rowCount = arguments.size() > 1 ? arguments.at(1).toLongLong() : 1'000'000;

    // Ten-digit numbers drawn from a pool a third the size of the list, so most numbers repeat a few times, as
    // they do when one directory is scanned with all its attachments.
    QRandomGenerator random(20240611);
    const qsizetype distinct = qMax<qsizetype>(1, rowCount / 3);
    QStringList pool;
    pool.reserve(distinct);
    for (qsizetype i = 0; i < distinct; ++i)
        pool.append(QString::number(2'000'000'000LL + random.bounded(7'999'999'999LL)));
    QStringList rows;
    rows.reserve(rowCount);
    for (qsizetype i = 0; i < rowCount; ++i)
        rows.append(pool.at(static_cast<qsizetype>(random.bounded(static_cast<quint64>(distinct)))));

    QElapsedTimer timer;
    timer.start();
    DuplicateFilter filter;
    QStringList kept;
    for (const QString& row : std::as_const(rows)) {
        if (filter.isNew(row))
            kept.append(row);
    }
    const double linearSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    ResultsModel list(u"Results"_s);
    list.appendRows(rows);
    timer.restart();
    RemoveDuplicateItems(list);
    const double modelSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    if (list.count() != kept.size()) {
        std::fprintf(stderr, "the two passes disagree: %d and %lld rows kept\n", list.count(),
                     static_cast<long long>(kept.size()));
        return 1;
    }
    std::printf("rows %lld kept %lld DuplicateFilter %.3f s RemoveDuplicateItems %.3f s\n",
                static_cast<long long>(rowCount), static_cast<long long>(kept.size()), linearSeconds, modelSeconds);
    return 0;
}
