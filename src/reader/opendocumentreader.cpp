// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagebuilder.h"
#include "readers.h"
#include "textlayout.h"
#include "xmlstream.h"
#include "zipentries.h"

#include <algorithm>
#include <cstdlib>

using namespace ReaderProtocol;

namespace {

// More copies of a repeated cell or row than a sheet shows on a screen are not written out.
constexpr long MaximumRepeats = 256;

long repeatsOf(const XmlStream& stream, const char* attribute)
{
    const long count = std::strtol(stream.attribute(attribute).c_str(), nullptr, 10);
    return count > 1 ? count : 1;
}

// Reads the body of an OpenDocument file (content.xml, or a flat file) into pages: a text document's rendered page
// breaks start pages, each sheet of a spreadsheet and each slide of a presentation is a page under its name.
class OpenDocumentBody final
{
public:
    explicit OpenDocumentBody(PageSink& sink)
        : m_sink(sink)
        , m_layout([this](std::string line) {
            m_page.append(line);
            m_page.endLine();
        })
    { }

    // Returns false when the XML is not well-formed; stops early, with true, when the sink wants no more pages.
    bool read(std::string_view xml)
    {
        XmlStream stream(xml);
        for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
            if (node == XmlStream::Node::Broken)
                return false;
            if (!take(stream, node))
                return true;
        }
        return finishPage();
    }

private:
    enum class Body {
        None,
        Text,
        Spreadsheet,
        Presentation,
    };

    bool beginPage()
    {
        if (!m_sink.beginPage())
            return false;
        m_pageOpen = true;
        return true;
    }

    bool finishPage()
    {
        if (!m_pageOpen)
            return true;
        m_pageOpen = false;
        return m_sink.endPage(m_page.take());
    }

    void appendText(std::string_view text)
    {
        if (m_inCell)
            m_cell += text;
        else
            m_layout.append(text);
    }

    // Returns false when reading must stop.
    bool take(XmlStream& stream, XmlStream::Node node)
    {
        if (node == XmlStream::Node::Text) {
            if (m_paragraphDepth > 0)
                appendText(stream.text());
            return true;
        }
        const std::string_view name = stream.name();
        const bool start = node == XmlStream::Node::Start;
        const bool ends = node == XmlStream::Node::End || stream.isEmptyElement();
        // Marks, deleted text and pictures' own names are no text of the document.
        if (start &&
            (name == "text:note-citation" || name == "text:tracked-changes" || name == "svg:title" ||
             name == "svg:desc" || name == "draw:page-thumbnail")) {
            stream.skipElement();
            return true;
        }

        if (start && m_body == Body::None) {
            if (name == "office:text") {
                m_body = Body::Text;
                return beginPage();
            }
            m_body = name == "office:spreadsheet" ? Body::Spreadsheet
                : name == "office:presentation"   ? Body::Presentation
                                                  : Body::None;
            return true;
        }

        if (name == "text:p" || name == "text:h") {
            if (start) {
                ++m_paragraphDepth;
                // A cell's paragraphs are parted as its cells are, so no number runs from one into the next.
                if (m_inCell && !m_cell.empty())
                    m_cell += '\t';
                if (!m_inCell)
                    m_layout.beginParagraph();
            }
            if (ends) {
                --m_paragraphDepth;
                if (!m_inCell)
                    m_layout.endParagraph();
            }
        } else if (start && name == "text:s") {
            appendText(std::string(static_cast<std::size_t>(std::min(repeatsOf(stream, "text:c"), 1024L)), ' '));
        } else if (start && name == "text:tab") {
            appendText("\t");
        } else if (start && name == "text:line-break") {
            if (m_inCell)
                m_cell += '\t';
            else
                m_layout.lineBreak();
        } else if (start && name == "text:soft-page-break" && m_body == Body::Text) {
            m_layout.breakPage();
            if (!m_page.isBlank() && (!finishPage() || !beginPage()))
                return false;
        } else if (m_body == Body::Spreadsheet) {
            return takeSheetNode(stream, name, start, ends);
        } else if (name == "table:table-row") {
            if (start)
                m_layout.beginRow();
            if (ends)
                m_layout.endRow();
        } else if (name == "table:table-cell") {
            if (start)
                m_layout.beginCell();
            if (ends)
                m_layout.endCell();
        } else if (m_body == Body::Presentation && start && name == "draw:page") {
            if (!finishPage() || !beginPage())
                return false;
            m_page.startPart("slide " + std::to_string(++m_pages));
        } else if (m_body == Body::Presentation && start && name == "presentation:notes") {
            m_page.startPart("notes of slide " + std::to_string(m_pages));
        }
        return true;
    }

    // Each table a page under its name, each row a line on the line of its row number, the cells joined by a tab.
    bool takeSheetNode(XmlStream& stream, std::string_view name, bool start, bool ends)
    {
        if (name == "table:table") {
            if (start) {
                if (!finishPage() || !beginPage())
                    return false;
                m_page.startPart("sheet " + stream.attribute("table:name"));
                m_blankRows = 0;
            }
            if (ends)
                return finishPage();
        } else if (name == "table:table-row") {
            if (start) {
                m_cells.clear();
                m_rowRepeats = repeatsOf(stream, "table:number-rows-repeated");
            }
            if (ends) {
                while (!m_cells.empty() && m_cells.back().empty())
                    m_cells.pop_back();
                if (m_cells.empty()) {
                    // Blank rows count only when a row with something in it follows.
                    m_blankRows += m_rowRepeats;
                    return true;
                }
                for (; m_blankRows > 0 && m_blankRows < 1048576; --m_blankRows)
                    m_page.endLine();
                m_blankRows = 0;
                std::string line;
                for (std::size_t i = 0; i < m_cells.size(); ++i)
                    line += (i == 0 ? "" : "\t") + m_cells[i];
                for (long i = 0; i < std::min(m_rowRepeats, MaximumRepeats); ++i) {
                    m_page.append(line);
                    m_page.endLine();
                }
            }
        } else if (name == "table:table-cell" || name == "table:covered-table-cell") {
            bool valueOnly = false;
            if (start) {
                m_inCell = true;
                m_cell.clear();
                m_cellRepeats = repeatsOf(stream, "table:number-columns-repeated");
                // A number is written as the digits a person typed, whatever format the sheet shows it in.
                const std::string type = stream.attribute("office:value-type");
                if (type == "float" || type == "percentage" || type == "currency") {
                    m_cell = stream.attribute("office:value");
                    stream.skipElement();
                    valueOnly = true;
                }
            }
            if (ends || valueOnly) {
                m_inCell = false;
                const long copies =
                    m_cell.empty() ? std::min(m_cellRepeats, 16384L) : std::min(m_cellRepeats, MaximumRepeats);
                for (long i = 0; i < copies; ++i)
                    m_cells.push_back(m_cell);
            }
        }
        return true;
    }

    PageSink& m_sink;
    PageBuilder m_page;
    TextLayout m_layout;
    Body m_body = Body::None;
    bool m_pageOpen = false;
    int m_paragraphDepth = 0;
    int m_pages = 0;
    bool m_inCell = false;
    std::string m_cell;
    std::vector<std::string> m_cells;
    long m_cellRepeats = 1;
    long m_rowRepeats = 1;
    long m_blankRows = 0;
};

// True when the manifest says the parts are encrypted.
bool isEncrypted(const std::string& manifest)
{
    XmlStream stream(manifest);
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done && node != XmlStream::Node::Broken;
         node = stream.next()) {
        if (node == XmlStream::Node::Start && stream.localName() == "encryption-data")
            return true;
    }
    return false;
}

} // namespace

ReadOutcome readOpenDocument(Source& source, const Request&, PageSink& sink)
{
    std::optional<std::string> zipped;
    std::optional<std::string_view> xml;
    if (source.head(4) == "PK\x03\x04") {
        ZipEntries entries(source);
        const std::optional<std::string> manifest = entries.read("META-INF/manifest.xml");
        if (manifest && isEncrypted(*manifest))
            return {DocumentState::Locked};
        zipped = entries.read("content.xml");
        if (!zipped && entries.problem() == ZipEntries::Problem::TooLarge)
            return {DocumentState::UnpackRefused, entries.refusedLimit()};
        if (!zipped)
            return {DocumentState::Damaged};
        xml = *zipped;
    } else {
        xml = source.bytes(); // a flat file is its body
        if (!xml)
            return {DocumentState::Damaged};
    }
    if (!sink.open(0))
        return {};
    OpenDocumentBody body(sink);
    if (!body.read(*xml))
        return {DocumentState::Damaged};
    return {};
}
