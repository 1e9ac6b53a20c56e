#include "duplicates.h"

#include "textlistmodel.h"

QStringList DuplicateFilter::newRows(const QStringList& batch)
{
    QStringList kept;
    m_seen.reserve(m_seen.size() + batch.size());
    for (const QString& row : batch) {
        const qsizetype before = m_seen.size();
        m_seen.insert(row);
        if (m_seen.size() != before)
            kept.append(row);
    }
    return kept;
}

QStringList withoutDuplicates(const QStringList& rows)
{
    return DuplicateFilter().newRows(rows);
}

void RemoveDuplicateItems(TextListModel& list)
{
    QStringList kept = withoutDuplicates(list.rows());
    // Leave the view (selection, scroll position) alone when nothing repeats.
    if (kept.size() != list.count())
        list.setRows(kept);
}
