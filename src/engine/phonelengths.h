// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "phonelengthrange.h"

#include <QList>

#include <array>
#include <atomic>

// Which digit counts to keep, as a scan asks it: table[n] for n digits.
using LengthTable = std::array<bool, PhoneLengthRange::Longest + 1>;

// The set of digit counts (5 to 20) a wanted number may have. The window may change it during a run; each file is
// scanned with the set as it stood when that file's text arrived.
class PhoneLengths final
{
public:
    void set(const QList<int>& lengths);
    void setTicked(int length, bool ticked);
    bool contains(int length) const;
    QList<int> toList() const;
    LengthTable table() const;

private:
    std::atomic<quint32> m_mask{0};
};
