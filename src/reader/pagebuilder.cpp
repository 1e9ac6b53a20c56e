// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagebuilder.h"

#include <utility>

void PageBuilder::startPart(std::string label)
{
    endOpenLine();
    // A part that begins where the last one began, with nothing between, replaces it.
    if (!m_page.parts.empty() && m_page.parts.back().line == m_line)
        m_page.parts.pop_back();
    m_page.parts.push_back({m_line, std::move(label)});
}

void PageBuilder::append(std::string_view text)
{
    for (const char c : text) {
        if (c == '\n' || c == '\f') {
            endLine();
            continue;
        }
        m_page.text.push_back(c == '\r' || c == '\v' ? ' ' : c);
        m_lineOpen = true;
    }
}

void PageBuilder::endLine()
{
    // The program reads a page that begins with a line break as beginning on the line after it (pdftotext ends a
    // page's last line before its form feed), so an empty first line holds a blank to stay a line.
    if (m_page.text.empty())
        m_page.text.push_back(' ');
    m_page.text.push_back('\n');
    ++m_line;
    m_lineOpen = false;
}

void PageBuilder::endOpenLine()
{
    if (m_lineOpen)
        endLine();
}

bool PageBuilder::isBlank() const
{
    return m_page.text.find_first_not_of(" \t\n") == std::string::npos;
}

ReaderProtocol::PageAnswer PageBuilder::take()
{
    endOpenLine();
    // Parts that begin after the page's last line name nothing.
    while (!m_page.parts.empty() && m_page.parts.back().line >= m_line)
        m_page.parts.pop_back();
    m_page.text.push_back('\f');
    ReaderProtocol::PageAnswer page = std::move(m_page);
    m_page = {};
    m_line = 1;
    m_lineOpen = false;
    return page;
}
