// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readerprotocol.h"

#include <cstdint>
#include <string>

namespace ReaderProtocol {

// What the system says about a path before anything reads it.
struct FileCheck
{
    DocumentState state = DocumentState::Readable; // Readable, NotFound, NotAFile or CannotOpen
    int error = 0; // errno for CannotOpen
    int fd = -1; // open for reading (close-on-exec) when Readable and an fd was asked for
    bool startsAsPdf = false; // the first bytes are "%PDF-"
    bool startsAsZip = false; // the first bytes are a zip's first member ("PK\3\4"): an office document or a zip
    std::int64_t size = 0; // in bytes, when Readable
};

// Looks at path: follows links, refuses anything but a regular file without opening it, then opens it read-only.
// keepOpen: hand the open descriptor to the caller (who closes it); otherwise it is closed before returning.
FileCheck checkFile(const std::string& path, bool keepOpen);

} // namespace ReaderProtocol
