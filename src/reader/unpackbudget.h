// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// How many bytes the containers being read may still unpack. Each archive gets its own budget (the reader's limits
// in readerprotocol.h: ReaderProtocol::MostTimesPacked times its own size, but never less than FewestUnpackedBytes,
// as a real export of a few megabytes can be packed far tighter than a hundredfold, nor more than MostUnpackedBytes),
// and what a nested archive unpacks counts against every archive around it too, so that neither one huge member nor
// archives packed inside archives get past the outermost one's limit.
class UnpackBudget final
{
public:
    // A budget for an archive of packedSize bytes; enclosing: the budget of the archive around it, or null.
    UnpackBudget(std::uint64_t packedSize, UnpackBudget* enclosing = nullptr);
    // An outermost budget of bytes: a share of an archive's budget, for a part of its members.
    static UnpackBudget ofBytes(std::uint64_t bytes);
    // Returns the budget of an archive of packedSize bytes.
    static std::uint64_t limitFor(std::uint64_t packedSize);

    // Takes bytes from this budget and every one around it; returns false, taking nothing, when any would be
    // overdrawn (see refuse()).
    bool take(std::uint64_t bytes);
    // Refuses to unpack bytes (a size declared before them, or bytes that take() would not take): from then on
    // this budget and those around it are exceeded, and those too small for bytes overdrawn.
    void refuse(std::uint64_t bytes);
    // True once this budget or one around it refused.
    bool exceeded() const { return m_exceeded; }
    // True once this budget was too small and the one around it was not: its archive is the outermost that would
    // unpack to too much, the one to say so.
    bool overdrawn() const { return m_overdrawn && !(m_enclosing && m_enclosing->m_overdrawn); }
    // Returns what may still be unpacked here, the least of this budget and those around it.
    std::uint64_t remaining() const;
    // Returns the whole budget of the outermost archive that would unpack to too much, or this one's while none
    // would: the limit a refusal names.
    std::uint64_t refusingLimit() const;

private:
    std::uint64_t m_limit;
    std::uint64_t m_left;
    UnpackBudget* m_enclosing;
    bool m_exceeded = false;
    bool m_overdrawn = false;
};

// Returns bytes in whole MiB, as a refusal tells the program the limit that applied.
constexpr int wholeMebibytes(std::uint64_t bytes)
{
    return static_cast<int>(bytes >> 20);
}
