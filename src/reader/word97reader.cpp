// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprogram.h"
#include "readers.h"

using namespace ReaderProtocol;

namespace {

// antiword sets a table row's cells between bars, each padded with blanks to its column's width: the padding is
// dropped, so that a row reads as its cells.
std::string withoutCellPadding(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool inRow = false;
    for (const char c : text) {
        if (out.empty() || out.back() == '\n')
            inRow = c == '|';
        if (inRow && c == '|') {
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
        }
        out.push_back(c);
    }
    return out;
}

} // namespace

ReadOutcome readWord97Document(Source& source, const Request&, PageSink& sink)
{
    // -w 0: a paragraph stays one line, as the newer kinds give it, rather than lines wrapped at 76 columns.
    ChildProgramOutput antiword =
        runOnDocument("/usr/bin/antiword", {"-m", "UTF-8.txt", "-w", "0", "/dev/stdin"}, source);
    if (antiword.complaint.find("Encrypted documents are not supported") != std::string::npos)
        return {DocumentState::Locked};
    if (antiword.state != DocumentState::Readable)
        return {antiword.state, antiword.error};
    if (!sink.open(0))
        return {};
    // A form feed in antiword's text is a page break of the document.
    const std::string text = withoutCellPadding(antiword.output);
    std::size_t start = 0;
    do {
        const std::size_t feed = text.find('\f', start);
        const std::size_t end = feed == std::string::npos ? text.size() : feed;
        if (!sink.beginPage() || !sink.endPage({{}, text.substr(start, end - start) + '\f'}))
            return {};
        start = end + 1;
    } while (start < text.size());
    return {};
}
