// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numbersource.h"

#include <QMetaType>

// What a results row knows of where its number came from: the first place it was found and, once repeats have been
// removed into it, how often and in how many files it occurred in all.
struct RowSource
{
    NumberSource first;
    qsizetype occurrences = 1;
    qsizetype fileCount = 0; // distinct files that held the number; 0 for a row that no run produced

    friend bool operator==(const RowSource&, const RowSource&) = default;
};

Q_DECLARE_TYPEINFO(RowSource, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(RowSource)
