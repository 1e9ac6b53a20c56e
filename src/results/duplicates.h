// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class ResultsModel;

// Lets each row through once, for rows that arrive in batches (a run's numbers, file by file): the first occurrence
// passes, every later one is held back, exact and case-sensitive.
class DuplicateFilter final
{
public:
    // Returns the rows of batch not seen in it or in an earlier batch, in order.
    QStringList newRows(const QStringList& batch);
    // Returns true the first time row is met.
    bool isNew(const QString& row);

private:
    QSet<QString> m_seen;
};

// Returns rows with every repeat of an earlier row left out: exact, case-sensitive comparison, first occurrence
// kept, order unchanged.
QStringList withoutDuplicates(const QStringList& rows);

// Removes the repeated rows of list in one step; each kept row counts the occurrences and files of those removed.
// The window does the same work on a worker thread (ResultRows::withRepeatsMerged).
void RemoveDuplicateItems(ResultsModel& list);
