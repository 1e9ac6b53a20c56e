// SPDX-License-Identifier: GPL-3.0-or-later
#include "textlayout.h"
#include "xmlstream.h"

#include <QTest>

namespace {

// Lays out a snippet of an office part as the office readers do: the elements TextLayout follows, the text of
// every element, <br/> a line break and <pb/> a page that ends there.
// Returns the lines, each ending in a line break.
QByteArray linesOf(const std::string& xml, std::string_view prefix)
{
    // The layout hands each finished line to the callback below, so this array gathers them in the
    // order they are finished.
    QByteArray lines;
    // The callback adds a '\n' to each line it receives, so an empty line still shows as "\n" and
    // every expected string below ends in a line break.
    TextLayout layout([&](std::string line) { lines += QByteArray::fromStdString(line) + '\n'; });
    // The stream reads the part where it lies.
    const std::string part = "<root xmlns:w=\"urn:w\" xmlns:a=\"urn:a\">" + xml + "</root>";
    // The snippet is wrapped in one root element because it may hold several top-level elements,
    // and two roots break the stream; the root also declares the w and a prefixes the snippets
    // use.
    XmlStream stream(part);
    // The loop ends on Done. A Broken node stops the whole run through qFatal, so a malformed row
    // cannot pass by quietly giving fewer lines.
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            qFatal("not well-formed: %s", xml.c_str());
        // Text goes straight to the layout and is never offered to follow.
        if (node == XmlStream::Node::Text) {
            layout.append(stream.text());
            continue;
        }
        const bool start = node == XmlStream::Node::Start;
        // An empty element such as <w:p/> arrives as a single Start node, so it both starts and
        // ends here. That is how <w:p/> still yields its own line in the "an empty paragraph is
        // still a line" row.
        const bool ends = node == XmlStream::Node::End || stream.isEmptyElement();
        // Every element is offered to follow first, with the prefix it is to match. A true result
        // means the node has been dealt with, so it is never also checked for br or pb.
        if (layout.follow(stream.name(), prefix, start, ends))
            continue;
        // br and pb are matched by their bare name and only on their start, so the End node of a
        // non-empty <br></br> does not break a second time.
        if (start && stream.name() == "br")
            layout.lineBreak();
        else if (start && stream.name() == "pb")
            layout.breakPage();
    }
    return lines;
}

} // namespace

class TestTextLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a snippet, the prefix passed to follow, and the lines expected from linesOf.
    void paragraphsRowsAndCellsBecomeLines_data()
    {
        QTest::addColumn<std::string>("xml");
        QTest::addColumn<std::string>("prefix");
        QTest::addColumn<std::string>("lines");

        QTest::newRow("a paragraph a line") << std::string("<w:p>Call</w:p><w:p>212 555 0147</w:p>")
                                            << std::string("w:") << std::string("Call\n212 555 0147\n");
        QTest::newRow("an empty paragraph is still a line") << std::string("<w:p>a</w:p><w:p/><w:p></w:p><w:p>b</w:p>")
                                                            << std::string("w:") << std::string("a\n\n\nb\n");
        QTest::newRow("a line break ends a line") << std::string("<w:p>Tel<br/>212 555 0147</w:p>") << std::string("w:")
                                                  << std::string("Tel\n212 555 0147\n");
        QTest::newRow("a row's cells on one line, parted by tabs")
            << std::string("<w:tr><w:tc><w:p>Boston</w:p></w:tc><w:tc><w:p>617-555-0123</w:p></w:tc></w:tr>")
            << std::string("w:") << std::string("Boston\t617-555-0123\n");
        // Four cells give three tabs: <w:tc/> and a cell holding only <w:p/> each keep their
        // column empty, so the result is "a", tab, tab, tab, "b".
        QTest::newRow("an empty cell keeps its column")
            << std::string("<w:tr><w:tc><w:p>a</w:p></w:tc><w:tc/><w:tc><w:p/></w:tc><w:tc><w:p>b</w:p></w:tc></w:tr>")
            << std::string("w:") << std::string("a\t\t\tb\n");
        // A number above a postcode must not read as one long number.
        QTest::newRow("a cell's paragraphs and line breaks parted by tabs")
            << std::string("<w:tr><w:tc><w:p>212 555</w:p><w:p>0147<br/>10115</w:p></w:tc><w:tc><w:p>x</w:p></w:tc>"
                           "</w:tr>")
            << std::string("w:") << std::string("212 555\t0147\t10115\tx\n");
        // The inner table's two rows do not end lines of their own. Their cells are flattened into
        // the outer row, giving 1, 2, 3 and 4 parted by tabs on one line.
        QTest::newRow("a table in a cell joins the row around it")
            << std::string("<w:tr><w:tc><w:tbl><w:tr><w:tc><w:p>1</w:p></w:tc><w:tc><w:p>2</w:p></w:tc></w:tr>"
                           "<w:tr><w:tc><w:p>3</w:p></w:tc></w:tr></w:tbl></w:tc><w:tc><w:p>4</w:p></w:tc></w:tr>")
            << std::string("w:") << std::string("1\t2\t3\t4\n");
        QTest::newRow("rows are lines of their own")
            << std::string("<w:p>Offices</w:p><w:tr><w:tc><w:p>a</w:p></w:tc></w:tr><w:tr><w:tc><w:p>b</w:p></w:tc>"
                           "</w:tr><w:p>end</w:p>")
            << std::string("w:") << std::string("Offices\na\nb\nend\n");
        // The inner paragraph ends first, so its line comes out first. The outer paragraph's text
        // on either side of it is then joined as "Call 212 555 0147".
        QTest::newRow("a paragraph inside a paragraph (a text box) before the one around it")
            << std::string("<w:p>Call <w:p>Fax 415</w:p>212 555 0147</w:p>") << std::string("w:")
            << std::string("Fax 415\nCall 212 555 0147\n");
        // The page break gives out "Call 212" as it stands, and the rest of the paragraph becomes
        // the next line.
        QTest::newRow("a page that ends inside a paragraph gives what it holds so far")
            << std::string("<w:p>Call 212<pb/>555 0147</w:p>") << std::string("w:")
            << std::string("Call 212\n555 0147\n");
        // Nothing is gathered yet when the page ends, so no empty line comes out and only "x"
        // remains.
        QTest::newRow("a page ending on an empty paragraph gives no line")
            << std::string("<w:p><pb/>x</w:p>") << std::string("w:") << std::string("x\n");
        // Inside a cell, the page break does not split the row: the text around it stays in the
        // same cell, giving "212 555", a tab, then "0147".
        QTest::newRow("a page that ends inside a cell keeps the row whole")
            << std::string("<w:tr><w:tc><w:p>212<pb/> 555</w:p></w:tc><w:tc><w:p>0147</w:p></w:tc></w:tr>")
            << std::string("w:") << std::string("212 555\t0147\n");
        // With the prefix "a:", w:p is not followed, so the text "Fax " simply falls into the a:p
        // around it, giving "Call Fax 212".
        QTest::newRow("DrawingML's paragraphs and tables, by their own prefix")
            << std::string(
                   "<a:p>Call <w:p>Fax </w:p>212</a:p><a:tr><a:tc><a:p>Sales</a:p></a:tc><a:tc><a:p>212-555-0147"
                   "</a:p></a:tc></a:tr>")
            << std::string("a:") << std::string("Call Fax 212\nSales\t212-555-0147\n");
    }
    void paragraphsRowsAndCellsBecomeLines()
    {
        QFETCH(std::string, xml);
        QFETCH(std::string, prefix);
        QFETCH(std::string, lines);
        // The expected text is compared as bytes, so tabs and line breaks must match exactly.
        QCOMPARE(linesOf(xml, prefix), QByteArray::fromStdString(lines));
    }
};

QTEST_GUILESS_MAIN(TestTextLayout)
#include "tst_textlayout.moc"
