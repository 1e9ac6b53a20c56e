// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readerprotocol.h"

#include <cstdint>
#include <string>
#include <string_view>

// Builds one page of text for the program, line by line, with the names of the page's parts: what readers of
// structured documents (paragraphs, rows, slides) give the PageSink.
class PageBuilder final
{
public:
    // Starts a part called label on the next line (ending the line being written, if any).
    void startPart(std::string label);
    // Appends text to the line being written; line breaks in it end lines.
    void append(std::string_view text);
    // Ends the line being written, even an empty one: a paragraph without text is still a line.
    void endLine();
    // Ends the line being written unless it is empty.
    void endOpenLine();
    // True while the page holds nothing but blanks.
    bool isBlank() const;
    // Returns the page, ending in a form feed, and starts the next one empty.
    ReaderProtocol::PageAnswer take();

private:
    ReaderProtocol::PageAnswer m_page;
    std::uint32_t m_line = 1; // the line being written, from 1
    bool m_lineOpen = false; // the line being written holds something
};
