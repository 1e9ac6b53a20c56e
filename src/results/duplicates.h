#pragma once

#include <QStringList>

class TextListModel;

// Returns rows with every repeat of an earlier row left out: exact, case-sensitive comparison, first occurrence
// kept, order unchanged.
QStringList withoutDuplicates(const QStringList& rows);

// Removes the repeated rows of list in one step.
void RemoveDuplicateItems(TextListModel& list);
