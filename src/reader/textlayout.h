// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Turns the paragraphs, line breaks and table rows of an office document into lines, as every office reader lays
// them out: each paragraph a line, the cells of a table row joined by a tab on one line (a cell's own paragraphs and
// line breaks parted by a tab too, so that no number runs from one into the next), a paragraph inside another (a text
// box) a line of its own before the one around it.
class TextLayout final
{
public:
    using LineOut = std::function<void(std::string line)>;

    explicit TextLayout(LineOut out);

    void beginParagraph();
    void endParagraph();
    void append(std::string_view text);
    // A line break inside a paragraph; inside a table cell it is a tab, so the row stays one line.
    void lineBreak();
    void beginRow();
    void endRow();
    void beginCell();
    void endCell();
    // Gives what the paragraph being written holds so far as a line, for a page that ends inside it.
    void breakPage();
    // Follows an element of an office format whose paragraphs, table rows and cells are named prefix + "p", "tr" and
    // "tc" (WordprocessingML's "w:", DrawingML's "a:"); returns false for any other element.
    bool follow(std::string_view name, std::string_view prefix, bool start, bool ends);

private:
    enum class Kind {
        Paragraph,
        Row,
        Cell,
    };
    struct Open
    {
        Kind kind;
        std::string text; // a paragraph's or a cell's text
        std::vector<std::string> cells; // a row's
    };

    // Adds finished text to what encloses it: a cell, or the lines out.
    void give(std::string text);
    bool insideCell() const;

    LineOut m_out;
    std::vector<Open> m_open;
};
