// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readerprotocol.h"

#include <optional>
#include <string_view>

// Returns the text of a web page (HTML or XHTML, in the character set it declares) as one page, parsed as a stream
// by libxml2's HTML parser: block elements and line breaks end lines, a table's cells are joined by a tab, scripts
// and styles are no text, a tel: link's number is a line of its own. nullopt when the parser cannot be made.
std::optional<ReaderProtocol::PageAnswer> htmlPage(std::string_view bytes);
