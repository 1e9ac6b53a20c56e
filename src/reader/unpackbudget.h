// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// How many bytes the containers being read may still unpack. Each archive gets its own budget of 1 GiB or 100 times
// its own size, whichever is less, and what a nested archive unpacks counts against every archive around it too, so
// that neither one huge member nor archives packed inside archives get past the outermost one's limit.
class UnpackBudget final
{
public:
    static constexpr std::uint64_t MostBytes = std::uint64_t{1} << 30;
    static constexpr std::uint64_t MostTimesPacked = 100;

    // A budget for an archive of packedSize bytes; enclosing: the budget of the archive around it, or null.
    UnpackBudget(std::uint64_t packedSize, UnpackBudget* enclosing = nullptr);

    // Takes bytes from this budget and every one around it; returns false, taking nothing, when any would be
    // overdrawn, and from then on this budget and those around it are exceeded.
    bool take(std::uint64_t bytes);
    // Marks this budget and those around it exceeded without unpacking: a size declared before the bytes.
    void refuse();
    bool exceeded() const { return m_exceeded; }
    // Returns what may still be unpacked here, the least of this budget and those around it.
    std::uint64_t remaining() const;

private:
    std::uint64_t m_left;
    UnpackBudget* m_enclosing;
    bool m_exceeded = false;
};
