// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containersink.h"

#include <cstdint>
#include <optional>

// Some of an archive's members: its regular files, counted from 1 in the order it stores them, from first to
// last (0: to the end). Links, folders and devices are not counted.
struct ArchiveMembers
{
    std::uint32_t first = 1;
    std::uint32_t last = 0;

    bool all() const { return first <= 1 && last == 0; }
    bool holds(std::uint32_t member) const { return member >= first && (last == 0 || member <= last); }
};

// What an archive's list of members declares, without unpacking any.
struct ArchiveTally
{
    std::uint32_t members = 0;
    std::uint64_t declaredBytes = 0; // what all of them say they unpack to
    std::uint32_t membersInRange = 0;
    std::uint64_t declaredBytesInRange = 0;

    // True when what the members declare fits the budget of an archive of packedSize bytes: only then may its
    // members be read in ranges, each with a share of that budget.
    bool fitsBudgetOf(std::uint64_t packedSize) const;
};

// Reads archives through libarchive: zip, tar and 7z, plain or compressed (gzip, bzip2, xz), and a lone compressed
// file. Each regular file is handed to the sink whole, in memory, under the name the archive gives it; that name
// never becomes a path on disk. Links, folders and devices are passed over.
class ArchiveReader final
{
public:
    enum class Outcome {
        Read,
        Damaged, // the archive ends in bytes libarchive cannot read; what came before was handed on
        Protected, // its list of members is encrypted
        Refused, // it would unpack to more than its own budget allows; what came before was handed on
        // (one inside it that ran out of the budgets around it only stops)
        Stopped, // the sink asked to stop
    };

    // Returns how reading input went; every member unpacked counts against a budget of its own that lies within
    // input.budget. Only the members in range are read; those of part of an outermost archive share its budget:
    // what they declare, and of the rest of the budget as much as their number's share of all the members. So the
    // ranges of an archive together never unpack more than it would as a whole (one that needs more of the rest
    // is refused, and is better read whole).
    static Outcome read(const ContainerInput& input, ContainerSink& sink, ArchiveMembers range = {});
    // Returns the tally of input's members, counting range's apart; nullopt when the list cannot be read.
    static std::optional<ArchiveTally> tally(const ContainerInput& input, ArchiveMembers range = {});

private:
    static Outcome readMembers(const ContainerInput& input, UnpackBudget& budget, ContainerSink& sink,
                               ArchiveMembers range);
};
