// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numbersource.h"
#include "pageparts.h"
#include "phonelengths.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class PhoneMatcher;

// Walks a converted text line by line, numbering pages and lines as a number's source numbers them: a form feed
// ends a page, what follows it is the next page's first line, and a line break straight after it starts no line
// of its own. A line that holds form feeds stands on several pages, one stretch on each.
class PageWalker final
{
public:
    // The part of the current line that stands on one page.
    struct Stretch
    {
        int page = 1;
        int line = 1; // within its page, counted from 1
        qsizetype from = 0; // [from, to) of text()
        qsizetype to = 0;
        // False for the empty stretch before a line's first form feed or after its last, which is no line.
        bool isLine = true;
    };

    // Walks a whole text from its start.
    explicit PageWalker(QStringList lines);
    // Walks whole pages read apart from the text before them, from page firstPage on. They begin where a form feed
    // ended the page before them, or where a reader worker's first page begins, so a line break at their very start
    // starts no line.
    PageWalker(QStringList lines, int firstPage);

    // Moves to the next line. Returns false after the last one.
    bool next();
    // Returns the current line without its form feeds.
    const QString& text() const { return m_text; }
    // Returns the page the current line starts on.
    int page() const { return m_page; }
    // Returns how many stretches the current line has: one more than its form feeds.
    qsizetype stretchCount() const { return static_cast<qsizetype>(m_breaks.size()) + 1; }
    Stretch stretch(qsizetype index) const;
    // Returns the index of the stretch that the character at position of text() stands on.
    qsizetype stretchAt(qsizetype position) const;

private:
    QStringList m_lines;
    qsizetype m_index = -1;
    QString m_text;
    std::vector<qsizetype> m_breaks; // where, in m_text, each new page begins
    int m_page = 1;
    int m_line = 0;
    int m_nextPage = 1;
    int m_nextLineBefore = 0; // the line on m_nextPage before the next line
    bool m_afterFormFeed = false; // an empty first line is the line break that ended the form feed before it
};

// What a scan keeps of what it finds, fixed for one file: the tokens of the wanted lengths or, given a matcher, the
// phone numbers it finds, each in its E.164 form with the form the line writes it in.
struct ScanTarget
{
    LengthTable lengths{}; // lengths[n]: keep tokens of n digits
    std::shared_ptr<const PhoneMatcher> phones{}; // when set, the lengths are not asked

    // About how many times the token scanner's work a line costs: the matcher's regular expressions make it dozens of
    // times more. Texts are cut into pieces for the pool threads by their cost, not their size.
    int costPerByte() const { return phones ? 64 : 1; }
};

// Returns the numbers the walker's lines hold that target keeps, each with its source (file, page, the named part
// of parts that holds its line, line and the line's text); parts name pages as the walker numbers them. A number
// that runs over a form feed belongs to the page its first digit stands on. Stops early, with what it found so far,
// once cancelled is set.
QList<FoundNumber> numbersInLines(const QString& file, PageWalker walker, const PageParts& parts,
                                  const ScanTarget& target, const std::atomic<bool>& cancelled);

// Returns the lines of one page (counted from 1) of a converted text, numbered as numbersInLines() numbers a
// number's line. A page past the end gives no lines.
QStringList linesOfPage(const QStringList& lines, int page);
