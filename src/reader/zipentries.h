// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readerprotocol.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class Source;

// Returns what a zip is by its own entries: an OOXML document ("[Content_Types].xml" with "word/", "xl/" or
// "ppt/"), an OpenDocument file or an EPUB book (its "mimetype" entry), else DocumentKind::Zip.
ReaderProtocol::DocumentKind zipKind(Source& source);

// The entries of a zip, read through libarchive, each unpacked only when asked for and only within the source's
// unpack budget.
class ZipEntries final
{
public:
    enum class Problem {
        None,
        Damaged, // not a zip libarchive can read, or an entry it cannot unpack
        Encrypted, // an entry is locked with a password
        TooLarge, // unpacking it would exceed the budget
    };

    explicit ZipEntries(Source& source);

    // Returns false when the zip cannot be listed; problem() says why.
    bool isReadable() const { return m_problem == Problem::None; }
    Problem problem() const { return m_problem; }

    // The names of the entries, in the zip's order.
    const std::vector<std::string>& names() const { return m_names; }
    bool contains(const std::string& name) const;

    // Returns the unpacked bytes of the entry called name; nullopt when there is none or it cannot be unpacked (and
    // problem() says why).
    std::optional<std::string> read(const std::string& name);
    // After TooLarge: the budget, in whole MiB, that unpacking would have passed.
    int refusedLimit() const;

private:
    Source& m_source;
    std::vector<std::string> m_names;
    Problem m_problem = Problem::None;
};
