// SPDX-License-Identifier: GPL-3.0-or-later
#include "numberscan.h"
#include "textreading.h"
#include "textscan.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestNumberScan : public QObject
{
    Q_OBJECT

private:
    // Returns each stretch the walker gives as "page:line:text", "(no line)" after one that is no line.
    static QStringList walk(const QStringList& lines)
    {
        QStringList stretches;
        PageWalker walker(lines);
        while (walker.next()) {
            for (qsizetype i = 0; i < walker.stretchCount(); ++i) {
                const PageWalker::Stretch stretch = walker.stretch(i);
                QString shown = u"%1:%2:%3"_s.arg(stretch.page)
                                    .arg(stretch.line)
                                    .arg(walker.text().sliced(stretch.from, stretch.to - stretch.from));
                if (!stretch.isLine)
                    shown += u" (no line)"_s;
                stretches.append(shown);
            }
        }
        return stretches;
    }

    // Marks each wanted length in the target's table of lengths; for example {7} sets only entry
    // 7, so only numbers of seven digits are found.
    static ScanTarget lengths(std::initializer_list<int> wanted)
    {
        ScanTarget target;
        for (const int length : wanted)
            target.lengths[static_cast<size_t>(length)] = true;
        return target;
    }

private Q_SLOTS:
    void walkerNumbersPagesAndLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("stretches");
        QTest::newRow("no form feed: one page")
            << QStringList{u"a"_s, QString(), u"b"_s} << QStringList{u"1:1:a"_s, u"1:2:"_s, u"1:3:b"_s};
        QTest::newRow("pages as the converter ends them")
            << QStringList{u"one"_s, u"\ftwo"_s, u"three"_s}
            << QStringList{u"1:1:one"_s, u"1:2: (no line)"_s, u"2:1:two"_s, u"2:2:three"_s};
        QTest::newRow("a line break after the form feed starts no line")
            << QStringList{u"one\f"_s, u"two"_s} << QStringList{u"1:1:one"_s, u"2:1: (no line)"_s, u"2:1:two"_s};
        // The empty page 2 between the two form feeds still gets one empty line.
        QTest::newRow("an empty page between two form feeds is one empty line")
            << QStringList{u"a\f\fb"_s} << QStringList{u"1:1:a"_s, u"2:1:"_s, u"3:1:b"_s};
        QTest::newRow("a page that starts inside a line")
            << QStringList{u"x"_s, u"end\fstart"_s, u"next"_s}
            << QStringList{u"1:1:x"_s, u"1:2:end"_s, u"2:1:start"_s, u"2:2:next"_s};
        // The form feed in the last row gives two stretches that are no line, one at each side of
        // it.
        QTest::newRow("a form feed alone ends the text")
            << QStringList{u"a"_s, u"\f"_s} << QStringList{u"1:1:a"_s, u"1:2: (no line)"_s, u"2:1: (no line)"_s};
        QTest::newRow("no lines") << QStringList() << QStringList();
    }
    void walkerNumbersPagesAndLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, stretches);
        QCOMPARE(walk(lines), stretches);
    }

    void numbersTakeThePlaceOfTheirFirstDigit_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("found");
        // Each number's digits are joined and it takes the page and line of its first digit, with
        // the line's text as its source.
        QTest::newRow("page and line") << QStringList{u"x"_s, u"\fTel 555 1234"_s, u"Fax 555 9876"_s}
                                       << QStringList{u"5551234 2:1 Tel 555 1234"_s, u"5559876 2:2 Fax 555 9876"_s};
        // The source text stops at the form feed, so "call 555" is kept on page 1 and "1234 now"
        // is not.
        QTest::newRow("a number over a form feed stays on the page it starts on")
            << QStringList{u"call 555\f1234 now"_s} << QStringList{u"5551234 1:1 call 555"_s};
        QTest::newRow("numbers of one line on two pages")
            << QStringList{u"Tel 555 1234\fFax 555 9876 "_s}
            << QStringList{u"5551234 1:1 Tel 555 1234"_s, u"5559876 2:1 Fax 555 9876"_s};
        // 55512 has five digits, not a wanted length, so only the seven-digit number is found.
        QTest::newRow("only wanted lengths")
            << QStringList{u"55512/5551234"_s} << QStringList{u"5551234 1:1 55512/5551234"_s};
    }
    void numbersTakeThePlaceOfTheirFirstDigit()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, found);
        const std::atomic<bool> cancelled{false};
        QStringList shown;
        // No parts are given, so every number's part stays empty.
        for (const FoundNumber& number : numbersInLines(u"f.pdf"_s, PageWalker(lines), {}, lengths({7}), cancelled)) {
            QCOMPARE(number.source.file, u"f.pdf"_s);
            shown.append(u"%1 %2:%3 %4"_s.arg(number.number)
                             .arg(number.source.page)
                             .arg(number.source.line)
                             .arg(number.source.text));
        }
        QCOMPARE(shown, found);
    }

    // A reader worker sends a document page by page, each scanned apart from the pages before it: its numbers must
    // have the pages, lines and parts that a scan of the whole text gives them.
    void pagesReadApartAreNumberedAsInTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain pages") << QByteArray("Tel 555 1234\fFax 555 9876\nDesk 555 0001\f");
        QTest::newRow("a line break after each form feed")
            << QByteArray("Tel 555 1234\f\nFax 555 9876\n\f\r\n\nDesk 555 0001\f");
        QTest::newRow("empty pages") << QByteArray("\f\f555 1234\f\n\f555 9876\f");
        QTest::newRow("two line breaks: the second is an empty line") << QByteArray("a\f\n\n555 1234 on line 2\f");
    }
    void pagesReadApartAreNumberedAsInTheWholeText()
    {
        QFETCH(QByteArray, text);
        const PageParts parts{{2, 1, u"sheet Two"_s}, {3, 2, u"sheet Three"_s}};
        const std::atomic<bool> cancelled{false};
        const QList<FoundNumber> whole =
            numbersInLines(u"f.xlsx"_s, PageWalker(TextToLines(text)), parts, lengths({7}), cancelled);
        QVERIFY(!whole.isEmpty());
        QList<FoundNumber> apart;
        int pagesBefore = 0;
        // Each slice runs from just past one form feed up to and including the next; for "Tel 555
        // 1234\fFax..." the first slice is "Tel 555 1234\f" with 0 pages before, the second starts
        // at "Fax" with 1. Every row's text ends in a form feed, so no text is left unscanned.
        for (qsizetype from = 0, end = text.indexOf('\f'); end >= 0; from = end + 1, end = text.indexOf('\f', from)) {
            apart += numbersInPages(u"f.xlsx"_s, text.sliced(from, end + 1 - from), pagesBefore, parts, lengths({7}),
                                    cancelled);
            ++pagesBefore;
        }
        QCOMPARE(apart, whole);
    }

    void cancelledScanStops()
    {
        const std::atomic<bool> cancelled{true};
        // The flag is already set, so nothing is found, even though the line holds a number of the
        // wanted length.
        QCOMPARE(numbersInLines(u"f.pdf"_s, PageWalker({u"555 1234"_s}), {}, lengths({7}), cancelled),
                 QList<FoundNumber>());
    }

    void numbersTakeTheNameOfThePartTheyStandIn()
    {
        // Slide 1 with its notes from line 3 on; slide 2 without notes; a third page that names no part.
        const QStringList lines{u"Title"_s,       u"Desk 555 0001"_s, u"Call 555 0002"_s,
                                u"\fSlide two"_s, u"555 0003"_s,      u"\f555 0004"_s};
        const PageParts parts{{1, 1, u"slide 1"_s}, {1, 3, u"notes of slide 1"_s}, {2, 1, u"slide 2"_s}};
        const std::atomic<bool> cancelled{false};
        QStringList shown;
        for (const FoundNumber& number : numbersInLines(u"f.pptx"_s, PageWalker(lines), parts, lengths({7}), cancelled))
            shown.append(u"%1 %2 %3:%4"_s.arg(number.number, number.source.part)
                             .arg(number.source.page)
                             .arg(number.source.line));
        QCOMPARE(shown,
                 (QStringList{u"5550001 slide 1 1:2"_s, u"5550002 notes of slide 1 1:3"_s, u"5550003 slide 2 2:2"_s,
                              u"5550004  3:1"_s}));
    }

    void linesOfPage_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("pageLines");

        // As the converter writes pages: each ends with a form feed straight after its last line break.
        const QStringList converted{u"one"_s, u"two"_s, u"\fthree"_s, u"four"_s, u"\f\ffive"_s, u"\f"_s};
        QTest::newRow("first page") << converted << 1 << QStringList{u"one"_s, u"two"_s};
        QTest::newRow("second page") << converted << 2 << QStringList{u"three"_s, u"four"_s};
        // Page 3 lies between the two form feeds and holds one empty line.
        QTest::newRow("an empty page") << converted << 3 << QStringList{QString()};
        QTest::newRow("fourth page") << converted << 4 << QStringList{u"five"_s};
        // Only five form feeds are given, so page 6 gives no lines.
        QTest::newRow("past the end") << converted << 6 << QStringList();
        QTest::newRow("a line break after the form feed starts no line")
            << QStringList{u"one\f"_s, u"two"_s, u""_s, u"three"_s} << 2
            << QStringList{u"two"_s, QString(), u"three"_s};
        QTest::newRow("a page that starts inside a line")
            << QStringList{u"one"_s, u"end\fstart"_s, u"next"_s} << 2 << QStringList{u"start"_s, u"next"_s};
        QTest::newRow("no form feed: one page") << QStringList{u"a"_s, u"b"_s} << 1 << QStringList{u"a"_s, u"b"_s};
    }
    void linesOfPage()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, page);
        QFETCH(QStringList, pageLines);
        // The global qualifier is needed because the slot of the same name would otherwise hide
        // the function being tested.
        QCOMPARE(::linesOfPage(lines, page), pageLines);
    }
};

QTEST_GUILESS_MAIN(TestNumberScan)
#include "tst_numberscan.moc"
