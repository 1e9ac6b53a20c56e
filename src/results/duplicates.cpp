#include "duplicates.h"

#include "textlistmodel.h"

#include <QSet>

QStringList withoutDuplicates(const QStringList& rows)
{
    QStringList kept;
    QSet<QString> seen;
    seen.reserve(rows.size());
    for (const QString& row : rows) {
        const qsizetype before = seen.size();
        seen.insert(row);
        if (seen.size() != before)
            kept.append(row);
    }
    return kept;
}

void RemoveDuplicateItems(TextListModel& list)
{
    QStringList kept = withoutDuplicates(list.rows());
    // Leave the view (selection, scroll position) alone when nothing repeats.
    if (kept.size() != list.count())
        list.setRows(kept);
}
