// SPDX-License-Identifier: GPL-3.0-or-later
#include "duplicates.h"

#include "textlistmodel.h"

#include <QHash>
#include <QSet>

#include <vector>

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

MergedRows mergeRepeats(const QStringList& rows, const QList<RowSource>& sources)
{
    MergedRows merged;
    QHash<QString, qsizetype> keptAt;
    keptAt.reserve(rows.size());
    // Built only for a kept row that meets a repeat, so a list without repeats costs no sets.
    std::vector<QSet<QString>> filesOf;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& row = rows.at(i);
        const RowSource source = sources.value(i);
        const auto found = keptAt.constFind(row);
        if (found == keptAt.cend()) {
            keptAt.insert(row, merged.rows.size());
            merged.rows.append(row);
            merged.sources.append(source);
            continue;
        }
        const auto at = static_cast<size_t>(*found);
        RowSource& kept = merged.sources[*found];
        kept.occurrences += source.occurrences;
        if (filesOf.size() <= at)
            filesOf.resize(static_cast<size_t>(merged.rows.size()));
        QSet<QString>& files = filesOf[at];
        if (files.isEmpty()) {
            if (kept.first.isKnown())
                files.insert(kept.first.file);
            for (const QString& file : std::as_const(kept.otherFiles))
                files.insert(file);
        }
        const auto addFile = [&](const QString& file) {
            if (file.isEmpty() || files.contains(file))
                return;
            files.insert(file);
            kept.otherFiles.append(file);
        };
        if (source.first.isKnown())
            addFile(source.first.file);
        for (const QString& file : source.otherFiles)
            addFile(file);
    }
    return merged;
}

void RemoveDuplicateItems(TextListModel& list)
{
    MergedRows merged = mergeRepeats(list.rows(), list.sources());
    // Leave the view (selection, scroll position) alone when nothing repeats.
    if (merged.rows.size() != list.count())
        list.setRows(merged.rows, merged.sources);
}
