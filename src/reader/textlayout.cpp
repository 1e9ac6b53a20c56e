// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlayout.h"

#include <utility>

TextLayout::TextLayout(LineOut out)
    : m_out(std::move(out))
{ }

// Walks from the innermost open element outward. A row met before any cell means the innermost
// table is a row whose cells are not yet open (a table nested in a cell), so this is not inside a
// cell.
bool TextLayout::insideCell() const
{
    for (auto open = m_open.rbegin(); open != m_open.rend(); ++open) {
        if (open->kind == Kind::Cell)
            return true;
        if (open->kind == Kind::Row)
            return false;
    }
    return false;
}

// Searches outward for where finished text belongs. The nearest cell takes it unless a row or a
// paragraph comes first; otherwise it becomes a line. Empty text adds nothing to a cell, but
// outside one it still goes out as an empty line.
void TextLayout::give(std::string text)
{
    for (auto open = m_open.rbegin(); open != m_open.rend(); ++open) {
        if (open->kind == Kind::Cell) {
            // Parted as cells are: a number above a postcode must not read as one long number.
            if (!text.empty())
                open->text += (open->text.empty() ? "" : "\t") + text;
            return;
        }
        if (open->kind == Kind::Row)
            break;
        if (open->kind == Kind::Paragraph)
            break; // a paragraph inside a paragraph (a text box) is a line of its own
    }
    m_out(std::move(text));
}

void TextLayout::beginParagraph()
{
    m_open.push_back({Kind::Paragraph, {}, {}});
}

void TextLayout::endParagraph()
{
    // An end with no open paragraph on top (unbalanced markup) is ignored rather than closing a
    // row or a cell.
    if (m_open.empty() || m_open.back().kind != Kind::Paragraph)
        return;
    std::string text = std::move(m_open.back().text);
    m_open.pop_back();
    give(std::move(text));
}

void TextLayout::append(std::string_view text)
{
    // Text with nothing open, or directly in a row, gets a paragraph of its own, which a later
    // endParagraph, endCell or endRow closes.
    if (m_open.empty() || m_open.back().kind == Kind::Row)
        m_open.push_back({Kind::Paragraph, {}, {}});
    m_open.back().text += text;
}

void TextLayout::lineBreak()
{
    if (m_open.empty() || m_open.back().kind != Kind::Paragraph)
        return;
    if (insideCell()) {
        m_open.back().text += '\t';
        return;
    }
    // Outside a cell the paragraph so far goes out as a line, and the paragraph stays open for
    // what follows.
    m_out(std::exchange(m_open.back().text, {}));
}

void TextLayout::beginRow()
{
    m_open.push_back({Kind::Row, {}, {}});
}

void TextLayout::endRow()
{
    // A paragraph left open inside the row is closed with it.
    while (!m_open.empty() && m_open.back().kind != Kind::Row) {
        if (m_open.back().kind == Kind::Cell)
            endCell();
        else
            endParagraph();
    }
    // With no row open the loop has closed everything and there is no row line to give.
    if (m_open.empty())
        return;
    std::string line;
    // For example, cells "12" and "Main St" give the line "12\tMain St".
    for (std::size_t i = 0; i < m_open.back().cells.size(); ++i)
        line += (i == 0 ? "" : "\t") + m_open.back().cells[i];
    m_open.pop_back();
    give(std::move(line));
}

void TextLayout::beginCell()
{
    m_open.push_back({Kind::Cell, {}, {}});
}

void TextLayout::endCell()
{
    // Open paragraphs are closed first so that their text reaches this cell through give().
    while (!m_open.empty() && m_open.back().kind == Kind::Paragraph)
        endParagraph();
    if (m_open.empty() || m_open.back().kind != Kind::Cell)
        return;
    std::string text = std::move(m_open.back().text);
    m_open.pop_back();
    // A cell outside any row is handed on as ordinary text.
    if (!m_open.empty() && m_open.back().kind == Kind::Row)
        m_open.back().cells.push_back(std::move(text));
    else
        give(std::move(text));
}

void TextLayout::breakPage()
{
    // Only a paragraph outside a cell is flushed: flushing inside a cell would split its row
    // across lines.
    if (!m_open.empty() && m_open.back().kind == Kind::Paragraph && !insideCell() && !m_open.back().text.empty())
        m_out(std::exchange(m_open.back().text, {}));
}

bool TextLayout::follow(std::string_view name, std::string_view prefix, bool start, bool ends)
{
    if (!name.starts_with(prefix))
        return false;
    const std::string_view local = name.substr(prefix.size());
    void (TextLayout::*begin)() = nullptr;
    void (TextLayout::*end)() = nullptr;
    if (local == "p") {
        begin = &TextLayout::beginParagraph;
        end = &TextLayout::endParagraph;
    } else if (local == "tr") {
        begin = &TextLayout::beginRow;
        end = &TextLayout::endRow;
    } else if (local == "tc") {
        begin = &TextLayout::beginCell;
        end = &TextLayout::endCell;
    } else {
        return false;
    }
    // An empty element such as w:p/ has both start and ends, so it is opened and closed at once,
    // which gives an empty line.
    if (start)
        (this->*begin)();
    if (ends)
        (this->*end)();
    return true;
}
