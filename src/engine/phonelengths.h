// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <atomic>

// The set of digit counts (5 to 20) a wanted number may have. The window may change it during a run; each file is
// scanned with the set as it stood when that file's text arrived.
class PhoneLengths final
{
public:
    void set(const QList<int>& lengths);
    void setTicked(int length, bool ticked);
    bool contains(int length) const;
    QList<int> toList() const;

private:
    std::atomic<quint32> m_mask{0};
};
