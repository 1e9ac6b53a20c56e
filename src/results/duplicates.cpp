// SPDX-License-Identifier: GPL-3.0-or-later
#include "duplicates.h"

#include "resultsmodel.h"

#include <QSet>

bool DuplicateFilter::isNew(const QString& row)
{
    // QSet::insert does not say whether the row was new, so the grown size tells it.
    const qsizetype before = m_seen.size();
    m_seen.insert(row);
    return m_seen.size() != before;
}

void RemoveDuplicateItems(ResultsModel& list)
{
    list.adoptMerged(list.rows().withRepeatsMerged(), list.count(), list.edits());
}
