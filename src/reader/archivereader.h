// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containersink.h"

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
    // input.budget.
    static Outcome read(const ContainerInput& input, ContainerSink& sink);

private:
    static Outcome readMembers(const ContainerInput& input, UnpackBudget& budget, ContainerSink& sink);
};
