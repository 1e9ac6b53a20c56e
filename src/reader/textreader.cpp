// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "readers.h"
#include "textdecoding.h"

#include <cerrno>

using namespace ReaderProtocol;

ReadOutcome readText(Source& source, const Request&, PageSink& sink)
{
    const std::optional<std::string_view> bytes = source.bytes();
    if (!bytes)
        return {DocumentState::CannotOpen, ENOMEM};
    const std::optional<TextEncoding> encoding = detectTextEncoding(bytes->substr(0, KindHeadBytes));
    const std::string text = decodeText(*bytes, encoding.value_or(TextEncoding("UTF-8")));
    if (!sink.open(0))
        return {};
    // Form feeds end pages, as in a converter's text; the last page ends as the file does, so a file without one
    // reads exactly as its lines.
    std::size_t start = 0;
    while (start < text.size() || start == 0) {
        const std::size_t feed = text.find('\f', start);
        const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
        if (!sink.beginPage() || !sink.endPage({{}, text.substr(start, end - start)}))
            break;
        start = end;
        if (text.empty())
            break;
    }
    return {};
}
