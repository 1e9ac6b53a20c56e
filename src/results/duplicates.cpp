// SPDX-License-Identifier: GPL-3.0-or-later
#include "duplicates.h"

#include "resultsmodel.h"

#include <QSet>

QStringList DuplicateFilter::newRows(const QStringList& batch)
{
    QStringList kept;
    m_seen.reserve(m_seen.size() + batch.size());
    for (const QString& row : batch) {
        if (isNew(row))
            kept.append(row);
    }
    return kept;
}

bool DuplicateFilter::isNew(const QString& row)
{
    const qsizetype before = m_seen.size();
    m_seen.insert(row);
    return m_seen.size() != before;
}

QStringList withoutDuplicates(const QStringList& rows)
{
    return DuplicateFilter().newRows(rows);
}

void RemoveDuplicateItems(ResultsModel& list)
{
    list.adoptMerged(list.rows().withRepeatsMerged(), list.count(), list.edits());
}
