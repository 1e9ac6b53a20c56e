#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class TextListModel;

// Lets each row through once, for rows that arrive in batches (a run's numbers, file by file): the first occurrence
// passes, every later one is held back, exact and case-sensitive.
class DuplicateFilter final
{
public:
    // Returns the rows of batch not seen in it or in an earlier batch, in order.
    QStringList newRows(const QStringList& batch);

private:
    QSet<QString> m_seen;
};

// Returns rows with every repeat of an earlier row left out: exact, case-sensitive comparison, first occurrence
// kept, order unchanged.
QStringList withoutDuplicates(const QStringList& rows);

// Removes the repeated rows of list in one step.
void RemoveDuplicateItems(TextListModel& list);
