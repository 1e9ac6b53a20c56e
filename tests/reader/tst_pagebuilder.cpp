// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagebuilder.h"

#include <QTest>

namespace {

// Builds a page by a script of steps parted by "|": "part LABEL", "text TEXT", "line" (endLine) or "open"
// (endOpenLine).
PageBuilder built(const std::string& script)
{
    // Every step goes to this one builder in script order, so a row's text and parts depend on
    // that order; an unknown step stops the run through qFatal rather than being skipped.
    PageBuilder page;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find('|', start);
        // When no "|" is left, the step runs to the script's end, so the last step needs no
        // trailing separator; an empty script runs no steps at all, which is what the "nothing"
        // row relies on.
        end = end == std::string::npos ? script.size() : end;
        const std::string step = script.substr(start, end - start);
        start = end + 1;
        // substr(5) drops the keyword and its one blank, so "text  \t " hands append " \t " with
        // its leading blank kept.
        if (step.starts_with("part "))
            page.startPart(step.substr(5));
        else if (step.starts_with("text "))
            page.append(step.substr(5));
        else if (step == "line")
            page.endLine();
        else if (step == "open")
            page.endOpenLine();
        else
            qFatal("unknown step %s", step.c_str());
    }
    return page;
}

// Writes each part as "line label;" so a page's whole list compares as one byte array, for example
// "2 sheet Invoices;4 sheet Staff;".
QByteArray partsOf(const ReaderProtocol::PageAnswer& page)
{
    QByteArray parts;
    for (const ReaderProtocol::PartLabel& part : page.parts)
        parts += QByteArray::number(part.line) + ' ' + QByteArray::fromStdString(part.label) + ';';
    return parts;
}

} // namespace

class TestPageBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPageIsBuiltLineByLine_data()
    {
        QTest::addColumn<std::string>("script");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("parts");
        QTest::addColumn<bool>("blank");

        QTest::newRow("lines, then a form feed") << std::string("text Call|line|text 212 555 0147")
                                                 << std::string("Call\n212 555 0147\n\f") << std::string() << false;
        QTest::newRow("an empty line holds its place")
            << std::string("text a|line|line|text b") << std::string("a\n\nb\n\f") << std::string() << false;
        // pdftotext ends a page's last line before its form feed; a page that began with a bare line break would be
        // read as beginning a line later.
        QTest::newRow("an empty first line holds a blank")
            << std::string("line|text 212") << std::string(" \n212\n\f") << std::string() << false;
        QTest::newRow("an open line ends once")
            << std::string("text a|open|open|text b") << std::string("a\nb\n\f") << std::string() << false;
        // Traced: the "\r" becomes a blank before the "\n" ends the line, giving "a "; the "\f"
        // ends the "b" line; the "\v" becomes the blank in "c d".
        QTest::newRow("breaks in the text end lines; a carriage return and a vertical tab are blanks")
            << std::string("text a\r\nb\fc\vd") << std::string("a \nb\nc d\n\f") << std::string() << false;
        QTest::newRow("parts begin on the next line")
            << std::string("text intro|part sheet Invoices|text 212|line|text 415|part sheet Staff|text 303")
            << std::string("intro\n212\n415\n303\n\f") << std::string("2 sheet Invoices;4 sheet Staff;") << false;
        QTest::newRow("a part with nothing before the next replaces it")
            << std::string("part slide 1|part notes of slide 1|text 212") << std::string("212\n\f")
            << std::string("1 notes of slide 1;") << false;
        QTest::newRow("a part after the last line names nothing")
            << std::string("part sheet A|text 212|part sheet B") << std::string("212\n\f") << std::string("1 sheet A;")
            << false;
        // Empty lines still hold a part's place, yet isBlank stays true because no line holds
        // anything but blanks.
        QTest::newRow("a part of empty lines is kept")
            << std::string("part sheet A|line|line") << std::string(" \n\n\f") << std::string("1 sheet A;") << true;
        QTest::newRow("nothing") << std::string() << std::string("\f") << std::string() << true;
        QTest::newRow("blanks and tabs only")
            << std::string("text  \t |line|text \t") << std::string(" \t \n\t\n\f") << std::string() << true;
    }
    void aPageIsBuiltLineByLine()
    {
        QFETCH(std::string, script);
        QFETCH(std::string, text);
        QFETCH(std::string, parts);
        QFETCH(bool, blank);
        // isBlank is read before take, since take empties the builder, as theNextPageStartsAfresh
        // shows.
        PageBuilder builder = built(script);
        QCOMPARE(builder.isBlank(), blank);
        const ReaderProtocol::PageAnswer page = builder.take();
        QCOMPARE(QByteArray::fromStdString(page.text), QByteArray::fromStdString(text));
        QCOMPARE(partsOf(page), QByteArray::fromStdString(parts));
    }

    void theNextPageStartsAfresh()
    {
        PageBuilder builder = built("part sheet A|text 212|line|text 415");
        QCOMPARE(builder.take().text, std::string("212\n415\n\f"));
        QVERIFY(builder.isBlank());
        builder.append("303");
        builder.startPart("sheet B");
        builder.append("555");
        const ReaderProtocol::PageAnswer second = builder.take();
        QCOMPARE(QByteArray::fromStdString(second.text), QByteArray("303\n555\n\f"));
        QCOMPARE(partsOf(second), QByteArray("2 sheet B;"));
    }
};

QTEST_GUILESS_MAIN(TestPageBuilder)
#include "tst_pagebuilder.moc"
