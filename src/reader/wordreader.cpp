// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "htmlpage.h"
#include "ooxmlpackage.h"
#include "pagebuilder.h"
#include "readers.h"
#include "textlayout.h"
#include "xmlstream.h"

#include <algorithm>
#include <cerrno>

using namespace ReaderProtocol;

namespace {

// Lays out the paragraphs of one WordprocessingML part (the body, a header, the footnotes); altChunk is asked for
// each part of another format that stands in the text, by its relationship's id. Returns false when the part is
// not well-formed, or pageBreak or altChunk asked to stop.
bool layOutWordPart(const std::string& xml, TextLayout& layout, const std::function<bool()>& pageBreak,
                    const std::function<bool(const std::string&)>& altChunk = {})
{
    XmlStream stream(xml);
    int runDepth = 0; // inside a run, where w:tab is a tab (in paragraph properties it is a tab stop)
    bool inText = false;
    for (;;) {
        const XmlStream::Node node = stream.next();
        if (node == XmlStream::Node::Done)
            return true;
        if (node == XmlStream::Node::Broken)
            return false;
        const std::string_view name = stream.name();
        if (node == XmlStream::Node::Text) {
            if (inText)
                layout.append(stream.text());
            continue;
        }
        const bool start = node == XmlStream::Node::Start;
        const bool ends = node == XmlStream::Node::End || stream.isEmptyElement();
        // What a newer Word writes twice, once for older readers, is read once.
        if (start && name == "mc:Fallback") {
            stream.skipElement();
            continue;
        }
        if (layout.follow(name, "w:", start, ends))
            continue;
        if (name == "w:r") {
            runDepth += start ? 1 : 0;
            runDepth -= ends ? 1 : 0;
        } else if (name == "w:t") {
            inText = start && !ends;
        } else if (start && runDepth > 0 && name == "w:tab") {
            layout.append("\t");
        } else if (start && runDepth > 0 && name == "w:noBreakHyphen") {
            layout.append("-");
        } else if (start && (name == "w:br" || name == "w:cr")) {
            if (stream.attribute("w:type") == "page") {
                layout.breakPage();
                if (!pageBreak())
                    return true;
            } else {
                layout.lineBreak();
            }
        } else if (start && name == "w:altChunk" && altChunk) {
            if (!altChunk(stream.attribute("r:id")))
                return false;
        } else if (start && name == "w:lastRenderedPageBreak") {
            layout.breakPage();
            if (!pageBreak())
                return true;
        }
    }
}

// The parts read after the body, in this order, each under its name.
struct SidePart
{
    const char* type; // the relationship's type
    const char* label;
};
constexpr SidePart SideParts[] = {
    {"header", "header"},     {"footer", "footer"},     {"footnotes", "footnotes"},
    {"endnotes", "endnotes"}, {"comments", "comments"},
};

} // namespace

ReadOutcome readWordDocument(Source& source, const Request&, PageSink& sink)
{
    OoxmlPackage package(source);
    const std::string mainPart = package.mainPart();
    const std::optional<std::string> body = mainPart.empty() ? std::nullopt : package.read(mainPart);
    if (!body)
        return package.failure();
    if (!sink.open(0) || !sink.beginPage())
        return {};

    PageBuilder page;
    bool stopped = false;
    TextLayout layout([&](std::string line) {
        page.append(line);
        page.endLine();
    });
    // A break on a page that holds nothing yet (Word's rendered break right after a stored one) starts no page.
    const auto pageBreak = [&] {
        if (page.isBlank())
            return true;
        if (!sink.endPage(page.take()) || !sink.beginPage()) {
            stopped = true;
            return false;
        }
        return true;
    };
    const std::vector<OoxmlPackage::Relationship> related = package.relationships(mainPart);
    // A part of another format that stands in the body ("altChunk", as a mail merge or a web page pasted in leaves
    // it): one that is a web page is read as one, its lines where it stands.
    std::optional<ReadOutcome> chunkFailure;
    const auto altChunk = [&](const std::string& id) {
        for (const OoxmlPackage::Relationship& relationship : related) {
            if (relationship.id != id || relationship.type != "aFChunk")
                continue;
            const std::optional<std::string> chunk = package.read(relationship.part);
            if (!chunk) {
                chunkFailure = package.failure();
                return false;
            }
            if (detectKindOfHead(std::string_view(*chunk).substr(0, KindHeadBytes), relationship.part) !=
                DocumentKind::Html)
                return true;
            std::optional<PageAnswer> html = htmlPage(*chunk);
            if (!html) {
                chunkFailure = ReadOutcome{DocumentState::CannotOpen, ENOMEM};
                return false;
            }
            std::string_view lines = html->text;
            if (!lines.empty() && lines.back() == '\f')
                lines.remove_suffix(1);
            page.endOpenLine();
            for (std::size_t start = 0; start < lines.size();) {
                const std::size_t end = std::min(lines.find('\n', start), lines.size());
                page.append(lines.substr(start, end - start));
                page.endLine();
                start = end + 1;
            }
        }
        return true;
    };
    if (!layOutWordPart(*body, layout, pageBreak, altChunk))
        return chunkFailure.value_or(ReadOutcome{DocumentState::Damaged});
    if (stopped)
        return {};

    for (const SidePart& side : SideParts) {
        for (const OoxmlPackage::Relationship& relationship : related) {
            if (relationship.type != side.type)
                continue;
            const std::optional<std::string> xml = package.read(relationship.part);
            if (!xml)
                return package.failure();
            std::vector<std::string> lines;
            TextLayout sideLayout([&](std::string line) { lines.push_back(std::move(line)); });
            if (!layOutWordPart(*xml, sideLayout, [] { return true; }))
                return {DocumentState::Damaged};
            // Separators and empty paragraphs of notes and headers are no lines worth counting.
            std::erase_if(lines,
                          [](const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; });
            if (lines.empty())
                continue;
            page.startPart(side.label);
            for (const std::string& line : lines) {
                page.append(line);
                page.endLine();
            }
        }
    }
    sink.endPage(page.take());
    return {};
}
