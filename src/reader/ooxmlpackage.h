// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readers.h"
#include "zipentries.h"

#include <optional>
#include <string>
#include <vector>

// The parts of an Office Open XML document (docx, xlsx, pptx) and the relationships between them, which say which
// part holds what and in which order.
class OoxmlPackage final
{
public:
    struct Relationship
    {
        std::string id;
        std::string type; // the last word of the type's address: "worksheet", "slide", "notesSlide"
        std::string part; // the entry it leads to, resolved against the part it belongs to
    };

    explicit OoxmlPackage(Source& source);

    // Returns the bytes of the entry called name; nullopt when there is none or it cannot be unpacked.
    std::optional<std::string> read(const std::string& name);
    // Returns the relationships of the part called name ("xl/workbook.xml"), in their order; none when it has none.
    std::vector<Relationship> relationships(const std::string& name);
    // Returns the name of the document's main part ("word/document.xml"), the one the package's officeDocument
    // relationship names; "" when none does.
    std::string mainPart();

    // Returns the state that reading stopped with: a problem of the zip (damaged, locked, too large to unpack)
    // when there was one, else damaged (a part missing or not well-formed).
    ReadOutcome failure() const;

private:
    ZipEntries m_entries;
};

// Returns the entry that target (relative to the part called from, or absolute from the package's root) names.
std::string resolvePartName(const std::string& from, const std::string& target);
