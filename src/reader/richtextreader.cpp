// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprogram.h"
#include "readers.h"

using namespace ReaderProtocol;

// unrtf's plain text keeps only the characters of one 8-bit character set and turns the rest into "?"; its web page
// keeps every character (as UTF-8 or a character reference) and the cells of a table apart, so the web page reader
// reads it.
ReadOutcome readRichText(Source& source, const Request& request, PageSink& sink)
{
    ChildProgramOutput unrtf = runOnDocument("/usr/bin/unrtf", {"--html", "--nopict", "/dev/stdin"}, source);
    if (unrtf.state != DocumentState::Readable)
        return {unrtf.state, unrtf.error};
    Source page = Source::ofBytes(std::move(unrtf.output), source.displayName());
    return readHtml(page, request, sink);
}
