// SPDX-License-Identifier: GPL-3.0-or-later
#include "numberscan.h"

#include "phonematcher.h"
#include "phonescanner.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Returns what a person reads around a number found at [tokenStart, tokenEnd) of segment: the segment without the
// blanks at its ends, cut to NumberSource::MaxTextLength characters around the number when it is longer.
QString sourceText(QStringView segment, qsizetype tokenStart, qsizetype tokenEnd)
{
    constexpr qsizetype MaxLength = NumberSource::MaxTextLength;
    qsizetype from = 0;
    qsizetype to = segment.size();
    while (from < to && segment[from].isSpace())
        ++from;
    while (to > from && segment[to - 1].isSpace())
        --to;
    if (to - from <= MaxLength)
        return segment.sliced(from, to - from).toString();

    // Keep the line's beginning when the number lies within it; otherwise show some of what leads up to it.
    if (tokenEnd > from + MaxLength)
        from = qMax(from, qMin(tokenStart - MaxLength / 4, to - MaxLength));
    to = from + MaxLength;
    if (segment[from].isLowSurrogate())
        ++from;
    if (segment[to - 1].isHighSurrogate())
        --to;
    while (from < to && segment[from].isSpace())
        ++from;
    while (to > from && segment[to - 1].isSpace())
        --to;
    return segment.sliced(from, to - from).toString();
}

} // namespace

PageWalker::PageWalker(QStringList lines)
    : m_lines(std::move(lines))
{ }

PageWalker::PageWalker(QStringList lines, int firstPage)
    : m_lines(std::move(lines))
    , m_nextPage(firstPage)
    , m_afterFormFeed(true)
{ }

bool PageWalker::next()
{
    ++m_index;
    if (m_index == 0 && m_afterFormFeed && !m_lines.isEmpty() && m_lines.constFirst().isEmpty())
        ++m_index;
    if (m_index >= m_lines.size())
        return false;
    m_page = m_nextPage;
    m_line = m_nextLineBefore + 1;
    m_breaks.clear();
    const QString& line = std::as_const(m_lines)[m_index];
    if (!line.contains(u'\f')) {
        m_text = line;
        m_nextLineBefore = m_line;
        return true;
    }
    QString kept;
    kept.reserve(line.size());
    for (const QChar c : line) {
        if (c == u'\f')
            m_breaks.push_back(kept.size());
        else
            kept.append(c);
    }
    m_text = std::move(kept);
    m_nextPage = m_page + static_cast<int>(m_breaks.size());
    // What follows the last form feed is the next page's first line; nothing after it leaves the next line first.
    m_nextLineBefore = m_breaks.back() < m_text.size() ? 1 : 0;
    return true;
}

PageWalker::Stretch PageWalker::stretch(qsizetype index) const
{
    const auto breaks = static_cast<qsizetype>(m_breaks.size());
    Stretch stretch;
    stretch.page = m_page + static_cast<int>(index);
    stretch.line = index == 0 ? m_line : 1;
    stretch.from = index == 0 ? 0 : m_breaks[static_cast<size_t>(index - 1)];
    stretch.to = index == breaks ? m_text.size() : m_breaks[static_cast<size_t>(index)];
    stretch.isLine = breaks == 0 || stretch.from < stretch.to || (index > 0 && index < breaks);
    return stretch;
}

qsizetype PageWalker::stretchAt(qsizetype position) const
{
    return std::upper_bound(m_breaks.begin(), m_breaks.end(), position) - m_breaks.begin();
}

QList<FoundNumber> numbersInLines(const QString& file, PageWalker walker, const PageParts& parts,
                                  const ScanTarget& target, const std::atomic<bool>& cancelled)
{
    QList<FoundNumber> found;
    PartCursor partOf(parts);
    // Numbers of one stretch share its text, so a line of many numbers holds it once.
    qsizetype textFor = -1;
    QString text;
    QStringList headings;
    const auto add = [&](QString number, qsizetype start, qsizetype end) -> NumberSource& {
        const QString& line = walker.text();
        // A number belongs to the page its first digit stands on.
        const PageWalker::Stretch stretch = walker.stretch(walker.stretchAt(start));
        const QStringView stretchText = QStringView(line).sliced(stretch.from, stretch.to - stretch.from);
        if (textFor != stretch.from || stretchText.size() > NumberSource::MaxTextLength) {
            text = sourceText(stretchText, start - stretch.from, end - stretch.from);
            textFor = stretch.from;
        }
        found.append(FoundNumber{
            std::move(number),
            NumberSource{file, stretch.page, partOf.labelAt(stretch.page, stretch.line), stretch.line, text}});
        return found.last().source;
    };
    while (walker.next()) {
        if (cancelled.load(std::memory_order_relaxed))
            break;
        textFor = -1;
        const QString& line = walker.text();
        if (target.phones) {
            // A row of a table without a digit is taken for its headings, which say what the rows below hold.
            if (!line.contains(u'\t'))
                headings.clear();
            else if (std::none_of(line.begin(), line.end(), [](QChar c) { return c.isDigit(); }))
                headings = line.split(u'\t');
            for (const PhoneMatch& match : target.phones->matchesIn(line, headings)) {
                NumberSource& source = add(match.e164, match.start, match.end);
                source.written = line.sliced(match.start, match.end - match.start);
                source.extension = match.extension;
            }
            continue;
        }
        for (const PhoneToken& token : scanPhoneTokensAt(line)) {
            // A token holds digits only (blanks went before it was cut), so its length is its digit count.
            const qsizetype length = token.digits.size();
            if (length <= PhoneLengthRange::Longest && target.lengths[static_cast<size_t>(length)])
                add(token.digits, token.start, token.end);
        }
    }
    return found;
}

QStringList linesOfPage(const QStringList& lines, int page)
{
    QStringList pageLines;
    PageWalker walker(lines);
    while (walker.next() && walker.page() <= page) {
        for (qsizetype i = 0; i < walker.stretchCount(); ++i) {
            const PageWalker::Stretch stretch = walker.stretch(i);
            if (stretch.page == page && stretch.isLine)
                pageLines.append(walker.text().sliced(stretch.from, stretch.to - stretch.from));
        }
    }
    return pageLines;
}
