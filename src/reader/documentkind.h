// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readerprotocol.h"

#include <cstdint>
#include <string_view>

class Source;

// How many bytes from the start detectKindOfHead() looks at.
inline constexpr std::size_t KindHeadBytes = 64 * 1024;

// Returns the kind of a document by its first bytes (up to KindHeadBytes), with the file name's extension only
// breaking ties. A zip comes back as DocumentKind::Zip: what it holds decides the rest (detectKind).
ReaderProtocol::DocumentKind detectKindOfHead(std::string_view head, std::string_view fileName);

// Returns the kind of source: by its first bytes, and for a zip by its own entries (an office document or a plain
// zip).
ReaderProtocol::DocumentKind detectKind(Source& source);

// Returns the file name's extension in lower case, without its dot; "" when there is none.
std::string extensionOf(std::string_view fileName);
