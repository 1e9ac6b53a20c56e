// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxmlpackage.h"
#include "pagebuilder.h"
#include "readers.h"
#include "xmlstream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace ReaderProtocol;

namespace {

// Returns a number cell's value as the digits a person typed: a whole number the file stores with an exponent
// ("2.125550147E9") is written out in full; every other value stays as stored.
std::string numberText(const std::string& stored)
{
    if (stored.find_first_of("Ee") == std::string::npos)
        return stored;
    char* end = nullptr;
    const double value = std::strtod(stored.c_str(), &end);
    if (end != stored.c_str() + stored.size() || !std::isfinite(value) || std::fabs(value) >= 1e17 ||
        value != std::floor(value))
        return stored;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", value);
    return digits;
}

// Returns the shared strings of the workbook, in order; nullopt when they are not well-formed.
std::optional<std::vector<std::string>> sharedStrings(const std::string& xml)
{
    std::vector<std::string> strings;
    XmlStream stream(xml);
    bool inText = false;
    int phoneticDepth = 0; // the reading aid of East Asian text repeats what the string says
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            return std::nullopt;
        const std::string_view name = stream.localName();
        if (node == XmlStream::Node::Text) {
            if (inText && phoneticDepth == 0 && !strings.empty())
                strings.back() += stream.text();
            continue;
        }
        const bool start = node == XmlStream::Node::Start;
        const bool ends = node == XmlStream::Node::End || stream.isEmptyElement();
        if (name == "si" && start)
            strings.emplace_back();
        else if (name == "rPh")
            phoneticDepth += (start ? 1 : 0) - (ends ? 1 : 0);
        else if (name == "t")
            inText = start && !ends;
    }
    return strings;
}

// Lays out one worksheet: each row a line on the line of its row number, its cells joined by a tab. Returns false
// when it is not well-formed.
bool layOutSheet(const std::string& xml, const std::vector<std::string>& strings, PageBuilder& page)
{
    XmlStream stream(xml);
    std::uint32_t linesWritten = 0;
    std::vector<std::string> cells;
    std::string cellType;
    std::string value;
    bool inValue = false;
    bool inCell = false;
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            return false;
        if (node == XmlStream::Node::Text) {
            if (inValue)
                value += stream.text();
            continue;
        }
        const std::string_view name = stream.localName();
        const bool start = node == XmlStream::Node::Start;
        const bool ends = node == XmlStream::Node::End || stream.isEmptyElement();
        if (name == "row") {
            if (start) {
                cells.clear();
                // Rows without anything in them are not stored: blank lines keep each row on its own line.
                const long row = std::strtol(stream.attribute("r").c_str(), nullptr, 10);
                while (row > 0 && linesWritten + 1 < static_cast<std::uint64_t>(row) && linesWritten < 1048576) {
                    page.endLine();
                    ++linesWritten;
                }
            }
            if (ends) {
                std::string line;
                for (std::size_t i = 0; i < cells.size(); ++i)
                    line += (i == 0 ? "" : "\t") + cells[i];
                page.append(line);
                page.endLine();
                ++linesWritten;
            }
        } else if (name == "c") {
            if (start) {
                cellType = stream.attribute("t");
                value.clear();
                inCell = true;
            }
            if (ends && inCell) {
                inCell = false;
                if (cellType == "s") {
                    const unsigned long index = std::strtoul(value.c_str(), nullptr, 10);
                    cells.push_back(index < strings.size() ? strings[index] : std::string());
                } else if (cellType.empty() || cellType == "n") {
                    cells.push_back(numberText(value));
                } else if (cellType == "b") {
                    cells.push_back(value == "1" ? "TRUE" : "FALSE");
                } else {
                    cells.push_back(value); // a formula's text, an inline string, an error
                }
            }
        } else if (name == "v" || name == "t") {
            // A formula's own text (f) is passed over: its cached value (v) is what the sheet shows.
            inValue = inCell && start && !ends;
        }
    }
    return true;
}

} // namespace

ReadOutcome readWorkbook(Source& source, const Request&, PageSink& sink)
{
    OoxmlPackage package(source);
    const std::string workbookPart = package.mainPart();
    const std::optional<std::string> workbook = workbookPart.empty() ? std::nullopt : package.read(workbookPart);
    if (!workbook)
        return package.failure();

    const std::vector<OoxmlPackage::Relationship> related = package.relationships(workbookPart);
    std::vector<std::string> strings;
    for (const OoxmlPackage::Relationship& relationship : related) {
        if (relationship.type != "sharedStrings")
            continue;
        const std::optional<std::string> xml = package.read(relationship.part);
        if (!xml)
            return package.failure();
        std::optional<std::vector<std::string>> read = sharedStrings(*xml);
        if (!read)
            return {DocumentState::Damaged};
        strings = std::move(*read);
    }

    // The sheets in the workbook's order, with their names and the parts that hold them.
    std::vector<std::pair<std::string, std::string>> sheets;
    XmlStream stream(*workbook);
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            return {DocumentState::Damaged};
        if (node != XmlStream::Node::Start || stream.localName() != "sheet")
            continue;
        const std::string id = stream.attribute("r:id");
        std::string part;
        for (const OoxmlPackage::Relationship& relationship : related)
            part = relationship.id == id ? relationship.part : part;
        sheets.emplace_back(stream.attribute("name"), part);
    }

    if (!sink.open(static_cast<std::uint32_t>(sheets.size())))
        return {};
    PageBuilder page;
    for (const auto& [name, part] : sheets) {
        if (!sink.beginPage())
            return {};
        page.startPart("sheet " + name);
        if (sink.pageWanted() && !part.empty()) {
            const std::optional<std::string> xml = package.read(part);
            if (!xml)
                return package.failure();
            // A chart sheet holds no cells: its page is empty, so the sheets after it keep their positions.
            if (!layOutSheet(*xml, strings, page))
                return {DocumentState::Damaged};
        }
        if (!sink.endPage(page.take()))
            return {};
    }
    return {};
}
