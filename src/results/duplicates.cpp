#include "duplicates.h"

#include "textlistmodel.h"

#include <QHash>
#include <QSet>

#include <vector>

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
