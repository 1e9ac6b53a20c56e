#pragma once

#include "numbersource.h"

#include <QStringList>

class TextListModel;

// Returns rows with every repeat of an earlier row left out: exact, case-sensitive comparison, first occurrence
// kept, order unchanged.
QStringList withoutDuplicates(const QStringList& rows);

struct MergedRows
{
    QStringList rows;
    QList<RowSource> sources;
};

// Returns the rows withoutDuplicates() keeps, each with the first occurrence's source and with the occurrences and
// files of its repeats added to it. sources holds one per row (missing ones count as unknown).
MergedRows mergeRepeats(const QStringList& rows, const QList<RowSource>& sources);

// Removes the repeated rows of list in one step; each kept row counts the occurrences and files of those removed.
void RemoveDuplicateItems(TextListModel& list);
