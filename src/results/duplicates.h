// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class ResultsModel;

// Lets each row through once, for rows that arrive one by one (a run's numbers, file by file): the first occurrence
// passes, every later one is held back, exact and case-sensitive.
class DuplicateFilter final
{
public:
    // Returns true the first time row is met.
    bool isNew(const QString& row);

private:
    QSet<QString> m_seen;
};

// Removes the repeated rows of list in one step; each kept row counts the occurrences and files of those removed.
// The window does the same work on a worker thread (ResultRows::withRepeatsMerged).
void RemoveDuplicateItems(ResultsModel& list);
