// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackbudget.h"

#include "readerprotocol.h"

#include <algorithm>
#include <limits>

UnpackBudget::UnpackBudget(std::uint64_t packedSize, UnpackBudget* enclosing)
    : m_limit(limitFor(packedSize))
    , m_left(m_limit)
    , m_enclosing(enclosing)
{ }

UnpackBudget UnpackBudget::ofBytes(std::uint64_t bytes)
{
    // The limit is overwritten after construction, so ofBytes is not raised to FewestUnpackedBytes
    // the way limitFor would raise it.
    UnpackBudget budget(0);
    budget.m_limit = bytes;
    budget.m_left = bytes;
    return budget;
}

std::uint64_t UnpackBudget::limitFor(std::uint64_t packedSize)
{
    using ReaderProtocol::FewestUnpackedBytes;
    using ReaderProtocol::MostTimesPacked;
    using ReaderProtocol::MostUnpackedBytes;
    // Testing before multiplying keeps packedSize * MostTimesPacked from overflowing; any size
    // above the quotient would reach the maximum anyway.
    const std::uint64_t timesPacked =
        packedSize > MostUnpackedBytes / MostTimesPacked ? MostUnpackedBytes : packedSize * MostTimesPacked;
    return std::clamp(timesPacked, FewestUnpackedBytes, MostUnpackedBytes);
}

bool UnpackBudget::take(std::uint64_t bytes)
{
    // remaining() is the least of the chain, so passing this check means no budget can go
    // negative, and a failing take changes no m_left.
    if (bytes > remaining()) {
        refuse(bytes);
        return false;
    }
    for (UnpackBudget* budget = this; budget; budget = budget->m_enclosing)
        budget->m_left -= bytes;
    return true;
}

void UnpackBudget::refuse(std::uint64_t bytes)
{
    for (UnpackBudget* budget = this; budget; budget = budget->m_enclosing) {
        budget->m_exceeded = true;
        // Budgets with more left than bytes are only exceeded. For example, refusing 50 with 10
        // left inside and 100 left around it marks the inner budget overdrawn and the outer one
        // only exceeded.
        budget->m_overdrawn = budget->m_overdrawn || bytes > budget->m_left;
    }
}

std::uint64_t UnpackBudget::remaining() const
{
    std::uint64_t least = std::numeric_limits<std::uint64_t>::max();
    for (const UnpackBudget* budget = this; budget; budget = budget->m_enclosing)
        least = std::min(least, budget->m_left);
    return least;
}

std::uint64_t UnpackBudget::refusingLimit() const
{
    std::uint64_t limit = m_limit;
    // The walk goes outward, so the last overdrawn budget it meets, the outermost, decides the
    // limit.
    for (const UnpackBudget* budget = this; budget; budget = budget->m_enclosing) {
        if (budget->m_overdrawn)
            limit = budget->m_limit;
    }
    return limit;
}
