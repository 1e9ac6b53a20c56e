// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonelengths.h"

// Holds the wanted digit counts as one atomic bit mask, bit n for n digits, so scan threads can
// read it while the window changes it; counts outside PhoneLengthRange are ignored on every path.
void PhoneLengths::set(const QList<int>& lengths)
{
    quint32 mask = 0;
    for (int length : lengths) {
        if (PhoneLengthRange::contains(length))
            mask |= 1u << length;
    }
    // One store swaps the whole set, so a reader sees the old set or the new, never a mix.
    m_mask.store(mask);
}

void PhoneLengths::setTicked(int length, bool ticked)
{
    if (!PhoneLengthRange::contains(length))
        return;
    // fetch_or and fetch_and change one bit without losing a change made at the same time to
    // another bit.
    if (ticked)
        m_mask.fetch_or(1u << length);
    else
        m_mask.fetch_and(~(1u << length));
}

bool PhoneLengths::contains(int length) const
{
    return PhoneLengthRange::contains(length) && (m_mask.load() & (1u << length)) != 0;
}

QList<int> PhoneLengths::toList() const
{
    // Built from table(), so the list comes from a single load, in ascending order.
    const LengthTable wanted = table();
    QList<int> lengths;
    for (int length = PhoneLengthRange::Shortest; length <= PhoneLengthRange::Longest; ++length) {
        if (wanted[static_cast<size_t>(length)])
            lengths.append(length);
    }
    return lengths;
}

LengthTable PhoneLengths::table() const
{
    // One load: a box changed meanwhile changes the next file's table, never half of this one.
    const quint32 mask = m_mask.load();
    LengthTable wanted{};
    for (int length = PhoneLengthRange::Shortest; length <= PhoneLengthRange::Longest; ++length)
        wanted[static_cast<size_t>(length)] = (mask & (1u << length)) != 0;
    return wanted;
}
