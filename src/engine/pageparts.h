// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Where a named part of a document begins: from this line of this page (both counted from 1) to the next part or
// the end of the page. Lines outside every part belong to none ("").
struct PagePart
{
    int page = 1;
    int line = 1;
    QString label; // "sheet Invoices", "notes of slide 3", "header"

    friend bool operator==(const PagePart&, const PagePart&) = default;
};

// A document's parts in page and line order; empty for a document without named parts.
using PageParts = QList<PagePart>;

// A stretch of a document's pages (the pages of a range read apart, a document inside a container's text) counts
// them from its own first page, which is page first of the whole. These turn one count into the other.
inline int pageOfWhole(int first, int pageOfStretch)
{
    return first + pageOfStretch - 1;
}
inline int pageOfStretch(int first, int pageOfWhole)
{
    return pageOfWhole - first + 1;
}

// Returns pages (PageParts, PartStart lists: anything with a page) of a stretch placed in the whole, after its
// pagesBefore pages.
template <typename Paged>
QList<Paged> placedAfter(QList<Paged> pages, int pagesBefore)
{
    for (Paged& paged : pages)
        paged.page = pageOfWhole(pagesBefore + 1, paged.page);
    return pages;
}

// Finds the part of each line as a scan walks through a document in order, without searching from the start.
class PartCursor final
{
public:
    explicit PartCursor(const PageParts& parts)
        : m_parts(parts)
    { }

    // Returns the label of the part that holds line of page; lines must come in document order.
    QString labelAt(int page, int line)
    {
        if (m_parts.isEmpty())
            return {};
        while (m_next < m_parts.size() && before(m_parts.at(m_next), page, line))
            ++m_next;
        if (m_next == 0)
            return {};
        const PagePart& part = m_parts.at(m_next - 1);
        return part.page == page ? part.label : QString();
    }

private:
    static bool before(const PagePart& part, int page, int line)
    {
        return part.page < page || (part.page == page && part.line <= line);
    }

    const PageParts& m_parts;
    qsizetype m_next = 0;
};
