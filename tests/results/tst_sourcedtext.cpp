// SPDX-License-Identifier: GPL-3.0-or-later
#include "filenames.h"
#include "phonefactslookup.h"
#include "resultrows.h"
#include "sourcedtext.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a FoundNumber with the part empty by default; NumberSource takes its fields in the order
// file, page, part, line, text.
FoundNumber found(const QString& number, const QString& file, int page, int line, const QString& text,
                  const QString& part = {})
{
    return FoundNumber{number, NumberSource{file, page, part, line, text}};
}

// A Latin-1 "café.pdf": the byte E9 alone is not UTF-8.
const QByteArray Latin1Name = "/docs/caf\xe9.pdf";

// NewYork has both flags set and every text field filled. NotValid has only the second flag set,
// with empty texts. Unparsed is default-built.
const PhoneFacts NewYork{true, true, PhoneType::FixedLineOrMobile, u"+12125550147"_s, u"US"_s, u"New York, NY"_s};
const PhoneFacts NotValid{false, true, PhoneType::Unknown, QString(), QString(), QString()};
const PhoneFacts Unparsed;

// The counts of numbers as the command line counts them, one by one.
QByteArray counted(const QList<FoundNumber>& numbers, PhoneFactsLookup& facts, CountedBy by = CountedBy::Digits)
{
    // Facts are looked up for the whole list first, then each number is added with its own facts
    // in input order. text() gives the heading line followed by one line per counted number.
    NumberCounts counts(by);
    const QList<PhoneFacts> found = factsOf(numbers, facts);
    for (qsizetype i = 0; i < numbers.size(); ++i)
        counts.add(numbers.at(i), found.at(i));
    return counts.text();
}

} // namespace

class TestSourcedText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a number, its facts and the exact JSON line expected. Keys come in a fixed
    // order, with both file and path present and member as an empty array. Page and line are
    // numbers, missing facts are empty strings, and the line ends with one newline.
    void jsonLines_data()
    {
        QTest::addColumn<FoundNumber>("number");
        QTest::addColumn<PhoneFacts>("facts");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("plain")
            << found(u"2125550147"_s, u"/docs/a.pdf"_s, 3, 12, u"Call (212) 555-0147 today"_s) << NewYork
            << QByteArray("{\"number\":\"2125550147\",\"file\":\"/docs/a.pdf\",\"path\":\"/docs/"
                          "a.pdf\",\"member\":[],\"page\":3,\"part\":\"\",\"line\":12,"
                          "\"text\":\"Call (212) 555-0147 today\",\"e164\":\"+12125550147\",\"valid\":true,"
                          "\"type\":\"fixed_line_or_mobile\",\"region\":\"US\",\"location\":\"New York, NY\"}"
                          "\n");
        QTest::newRow("in a named part")
            << found(u"2125550147"_s, u"/docs/book.xlsx"_s, 2, 12, u"Acme\t2125550147"_s, u"sheet \"Q3\" Invoices"_s)
            << NewYork
            << QByteArray(
                   "{\"number\":\"2125550147\",\"file\":\"/docs/book.xlsx\",\"path\":\"/docs/"
                   "book.xlsx\",\"member\":[],\"page\":2,"
                   "\"part\":\"sheet \\\"Q3\\\" Invoices\",\"line\":12,\"text\":\"Acme\\t2125550147\","
                   "\"e164\":\"+12125550147\",\"valid\":true,\"type\":\"fixed_line_or_mobile\",\"region\":\"US\","
                   "\"location\":\"New York, NY\"}\n");
        // In text, quotes and backslashes are escaped, the tab becomes \t and U+0001 becomes a
        // space. File and path differ here: file carries the name's backslash doubled before JSON
        // escaping, while path holds the name as given.
        QTest::newRow("quotes, backslashes and control characters escaped")
            << found(u"8552880"_s, u"/docs/\"odd\"\\\nname.txt"_s, 1, 2, u"say \"8552880\"\tnow\u0001"_s) << NotValid
            << QByteArray(
                   "{\"number\":\"8552880\",\"file\":\"/docs/"
                   "\\\"odd\\\"\\\\\\\\\\nname.txt\",\"path\":\"/docs/\\\"odd\\\"\\\\\\nname.txt\",\"member\":[],"
                   "\"page\":1,\"part\":\"\",\"line\":2,"
                   "\"text\":\"say \\\"8552880\\\"\\tnow \",\"e164\":\"\",\"valid\":false,"
                   "\"type\":\"\",\"region\":\"\",\"location\":\"\"}"
                   "\n");
        QTest::newRow("other scripts written as UTF-8")
            << found(u"5551234"_s, u"/Dokumente/Müller.pdf"_s, 2, 1, u"Téléphone 555 1234"_s)
            << PhoneFacts{true, true, PhoneType::FixedLine, u"+4930555123"_s, u"DE"_s, u"Köln"_s}
            << QByteArray("{\"number\":\"5551234\",\"file\":\"/Dokumente/"
                          "M\xc3\xbcller.pdf\",\"path\":\"/Dokumente/"
                          "M\xc3\xbcller.pdf\",\"member\":[],\"page\":2,\"part\":\"\",\"line\":1,"
                          "\"text\":\"T\xc3\xa9l\xc3\xa9phone 555 1234\",\"e164\":\"+4930555123\",\"valid\":true,"
                          "\"type\":\"fixed_line\",\"region\":\"DE\",\"location\":\"K\xc3\xb6ln\"}\n");
        // Default facts give the same empty fields and false as the facts of a number that is not
        // valid.
        QTest::newRow("digits that are no number at all")
            << found(u"5551234"_s, u"/a.pdf"_s, 1, 1, u"x"_s) << Unparsed
            << QByteArray("{\"number\":\"5551234\",\"file\":\"/a.pdf\",\"path\":\"/"
                          "a.pdf\",\"member\":[],\"page\":1,\"part\":\"\",\"line\":1,\"text\":\"x\","
                          "\"e164\":\"\",\"valid\":false,\"type\":\"\",\"region\":\"\",\"location\":\"\"}\n");
    }
    // jsonLine takes facts already looked up, so these rows need no lookup.
    void jsonLines()
    {
        QFETCH(FoundNumber, number);
        QFETCH(PhoneFacts, facts);
        QFETCH(QByteArray, line);
        QCOMPARE(jsonLine(number, facts), line);
    }

    void aNameThatIsNotUtf8IsWrittenWithTheReplacementCharacterAndItsBytes()
    {
        // The test goes on only if decoding and re-encoding the name gives back its exact original
        // bytes.
        const QString path = decodeFileName(Latin1Name);
        if (encodeFileName(path) != Latin1Name)
            QSKIP("file names that are not valid UTF-8 cannot be carried yet");
        const FoundNumber number = found(u"8552880"_s, path, 1, 1, u"8552880"_s);
        // The readable fields show U+FFFD, the bytes EF BF BD, in place of the stray byte.
        // file_bytes and path_bytes are added to carry the name's original bytes.
        QCOMPARE(jsonLine(number, NotValid),
                 QByteArray("{\"number\":\"8552880\",\"file\":\"/docs/caf\xef\xbf\xbd.pdf\","
                            "\"file_bytes\":\"L2RvY3MvY2Fm6S5wZGY=\",\"path\":\"/docs/caf\xef\xbf\xbd.pdf\","
                            "\"path_bytes\":\"L2RvY3MvY2Fm6S5wZGY=\",\"member\":[],\"page\":1,\"part\":\"\",\"line\":1,"
                            "\"text\":\"8552880\","
                            "\"e164\":\"\",\"valid\":false,\"type\":\"\",\"region\":\"\",\"location\":\"\"}\n"));
        // The tab-separated form has no bytes column; it shows only the replacement character.
        QCOMPARE(
            tabSeparatedLine(number, NotValid),
            QByteArray(
                "8552880\t/docs/caf\xef\xbf\xbd.pdf\t/docs/caf\xef\xbf\xbd.pdf\t\t1\t\t1\t8552880\t\tfalse\t\t\t\n"));
        PhoneFactsLookup facts(u"US"_s);
        // The counts form likewise shows the replacement character in first_file.
        QCOMPARE(counted({number}, facts),
                 QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                            "8552880\t1\t1\t/docs/caf\xef\xbf\xbd.pdf\t1\t\t\n"));
    }

    void hostileTextIsMadeHarmless_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("forPrograms"); // the text as tsv, counts and jsonl carry it
        QTest::addColumn<QString>("cellFile"); // the file and the text as the spreadsheet forms carry them
        QTest::addColumn<QString>("cellText");

        const QString a = u"/docs/a.pdf"_s;
        const QString link = u"=HYPERLINK(\"http://x\",\"call 5551234567\")"_s;
        // A cell starting with =, +, - or @ gets a leading apostrophe in the spreadsheet forms, so
        // it shows as text, while the forms for programs keep it unchanged. The mark applies only
        // at the very start of a cell.
        QTest::newRow("formula") << a << link << link << a << u"'"_s + link;
        QTest::newRow("plus") << a << u"+1 555 1234567"_s << u"+1 555 1234567"_s << a << u"'+1 555 1234567"_s;
        QTest::newRow("minus") << a << u"-2+3 5551234567"_s << u"-2+3 5551234567"_s << a << u"'-2+3 5551234567"_s;
        QTest::newRow("at") << a << u"@SUM(1) 5551234567"_s << u"@SUM(1) 5551234567"_s << a << u"'@SUM(1) 5551234567"_s;
        QTest::newRow("formula as the file name")
            << u"=1+2 5551234567.pdf"_s << u"x"_s << u"x"_s << u"'=1+2 5551234567.pdf"_s << u"x"_s;
        QTest::newRow("a formula inside is no formula")
            << a << u"Call 5551234567 =1+2"_s << u"Call 5551234567 =1+2"_s << a << u"Call 5551234567 =1+2"_s;
        // Each control character in text becomes one space, while the printable rest of an escape
        // sequence, such as "[2J", stays as plain text.
        QTest::newRow("terminal escapes")
            << a << u"\x1b]0;owned\u0007Call 5551234567\x1b[2J"_s << u" ]0;owned Call 5551234567 [2J"_s << a
            << u" ]0;owned Call 5551234567 [2J"_s;
        // The length 18 passed to fromUtf8 keeps the embedded NUL and everything after it, which a
        // read that stops at NUL would cut off.
        QTest::newRow("NUL, VT, FS, GS, RS") << a
                                             << QString::fromUtf8("a\0b\vc\x1c\x1d\x1e"
                                                                  "5551234567",
                                                                  18)
                                             << u"a b c   5551234567"_s << a << u"a b c   5551234567"_s;
        // NEL, DEL and CSI from the C1 range and U+2028 and U+2029 are treated like the ASCII
        // controls, each one becoming a space.
        QTest::newRow("NEL, DEL, CSI, line and paragraph separators")
            << a << u"a\u0085b\u007fc\u009b2J\u2028d\u20295551234567"_s << u"a b c 2J d 5551234567"_s << a
            << u"a b c 2J d 5551234567"_s;
        // In the spreadsheet forms the name's ESC and U+2028 become spaces; the checks below
        // expect the forms for programs to write ESC as \x1b instead.
        QTest::newRow("controls in the file name")
            << u"/docs/\x1b[31mred\u2028.pdf"_s << u"x"_s << u"x"_s << u"/docs/ [31mred .pdf"_s << u"x"_s;
    }
    void hostileTextIsMadeHarmless()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, forPrograms);
        QFETCH(QString, cellFile);
        QFETCH(QString, cellText);
        const FoundNumber number = found(u"5551234567"_s, file, 1, 2, text);

        // Nothing a terminal or a line-splitting tool would take for more than text, in any form.
        PhoneFactsLookup facts(u"US"_s);
        const QByteArray json = jsonLine(number, NotValid);
        const QByteArray tsv = tabSeparatedLine(number, NotValid);
        const QByteArray counts = counted({number}, facts);
        for (const QByteArray& out : {json, tsv, counts}) {
            // Each form must hold exactly its own line ends: one for a JSON or tab-separated line,
            // and two for counts, the heading plus one row. Any other newline would split a
            // record.
            QCOMPARE(out.count('\n'), out == counts ? 2 : 1);
            // No byte below 0x20 may appear except tab and newline. After decoding there may be no
            // DEL, C1 control or line or paragraph separator either.
            for (const char c : out)
                QVERIFY2(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n', out.constData());
            QVERIFY(!QString::fromUtf8(out).contains(QRegularExpression(u"[\\x{7f}-\\x{9f}\\x{2028}\\x{2029}]"_s)));
        }
        // The forms for programs keep the data as it is, but for the controls.
        QVERIFY(json.contains("\"text\":\"" + forPrograms.toUtf8().replace("\"", "\\\"") + "\","));
        QVERIFY(tsv.contains("\t1\t\t2\t" + forPrograms.toUtf8() + '\t'));
        // A file's name keeps its controls there, escaped as on a terminal.
        QString programFile = cellFile.mid(cellFile.startsWith(u'\'') ? 1 : 0);
        if (file.contains(u'\x1b'))
            programFile = u"/docs/\\x1b[31mred .pdf"_s;
        QVERIFY(counts.contains('\t' + programFile.toUtf8() + '\t'));
        QVERIFY(tsv.contains('\t' + programFile.toUtf8() + '\t'));

        // The forms for spreadsheets show every cell as the text it is.
        ResultRows rows;
        rows.append({number});
        // The line after the clipboard heading is split on tabs; its first six cells are number,
        // file, page, part, line and text.
        QCOMPARE(sourcesClipboardText(rows, facts).split(u"\r\n"_s).at(1).split(u'\t').mid(0, 6),
                 QStringList({number.number, cellFile, u"1"_s, QString(), u"2"_s, cellText}));
        // A comma-delimited cell holding a quote or comma is wrapped in quotes with its inner
        // quotes doubled. The check ends at the text cell and its trailing comma, because the fact
        // columns follow.
        const auto quoted = [](QString cell) {
            return cell.contains(u'"') || cell.contains(u',') ? u'"' + cell.replace(u"\""_s, u"\"\""_s) + u'"' : cell;
        };
        const QString row = QString::fromUtf8(sourcesCommaDelimitedText(rows, facts)).split(u"\r\n"_s).at(1);
        const QString expected =
            QStringList({number.number, quoted(cellFile), u"1"_s, QString(), u"2"_s, quoted(cellText)}).join(u',');
        QVERIFY2(row.startsWith(expected + u','), qPrintable(row));
    }

    void tabSeparatedFieldsStayOnOneLine()
    {
        QCOMPARE(
            tabSeparatedHeading(),
            QByteArray("number\tfile\tpath\tmember\tpage\tpart\tline\ttext\te164\tvalid\ttype\tregion\tlocation\n"));
        // In the text the tab becomes a space, CR LF becomes a single space and a lone CR a space,
        // giving "Call (212) 555 0147". In the file name, tab and newline are written as the
        // two-character escapes \t and \n.
        QCOMPARE(tabSeparatedLine(found(u"2125550147"_s, u"/docs/a\tb\nc.pdf"_s, 3, 12, u"Call\t(212)\r\n555\r0147"_s),
                                  NewYork),
                 QByteArray("2125550147\t/docs/a\\tb\\nc.pdf\t/docs/a\\tb\\nc.pdf\t\t3\t\t12\tCall (212) 555 "
                            "0147\t+12125550147\ttrue\t"
                            "fixed_line_or_mobile\tUS\tNew York, NY\n"));
        // A tab in the part becomes a space, as in the text.
        QCOMPARE(tabSeparatedLine(
                     found(u"2125550147"_s, u"/docs/deck.pptx"_s, 3, 5, u"Call 2125550147"_s, u"notes of\tslide 3"_s),
                     NewYork),
                 QByteArray("2125550147\t/docs/deck.pptx\t/docs/deck.pptx\t\t3\tnotes of slide 3\t5\tCall "
                            "2125550147\t+12125550147\ttrue\t"
                            "fixed_line_or_mobile\tUS\tNew York, NY\n"));
    }

    // 0556505551 can never be valid in the US, where no area code begins with 0; 8002345678 is toll free there.
    void countsGiveEachNumberOnceInOrderOfFirstAppearance()
    {
        // 8552880 occurs at b.pdf page 4, a.pdf page 2 and b.pdf page 9, giving 3 occurrences in 2
        // files, first at b.pdf page 4. 0556505551 occurs twice, both in a.pdf, first on page 1.
        // Neither is valid in the US, so region and type stay empty.
        const QList<FoundNumber> numbers{
            found(u"8552880"_s, u"/b.pdf"_s, 4, 1, u"x"_s),    found(u"0556505551"_s, u"/a.pdf"_s, 1, 1, u"x"_s),
            found(u"8552880"_s, u"/a.pdf"_s, 2, 1, u"x"_s),    found(u"8552880"_s, u"/b.pdf"_s, 9, 1, u"x"_s),
            found(u"0556505551"_s, u"/a.pdf"_s, 3, 1, u"x"_s),
        };
        PhoneFactsLookup facts(u"US"_s);
        QCOMPARE(counted(numbers, facts),
                 QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                            "8552880\t3\t2\t/b.pdf\t4\t\t\n"
                            "0556505551\t2\t1\t/a.pdf\t1\t\t\n"));
        // With no numbers the output is the heading alone.
        QCOMPARE(counted({}, facts), QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"));
        // A file that comes back after an older one is still one file.
        const QList<FoundNumber> returning{
            found(u"0556505551"_s, u"/a.pdf"_s, 1, 1, u"x"_s),
            found(u"8552880"_s, u"/b.pdf"_s, 2, 1, u"x"_s),
            found(u"8552880"_s, u"/a.pdf"_s, 3, 1, u"x"_s),
            found(u"8552880"_s, u"/b.pdf"_s, 4, 1, u"x"_s),
        };
        // 8552880 is found in b.pdf, then a.pdf, then b.pdf again. A file is counted once against
        // every earlier file, not only the last one, so the count is 2 files.
        QCOMPARE(counted(returning, facts),
                 QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n"
                            "0556505551\t1\t1\t/a.pdf\t1\t\t\n"
                            "8552880\t3\t2\t/b.pdf\t2\t\t\n"));
    }

    void countsByE164JoinTheFormsOfOneNumber()
    {
        // Counted by E.164, 8002345678 and 18002345678 both become +18002345678 and count as one
        // entry with 2 occurrences in 2 files, first at a.pdf. 8552880 has no E.164, so it stays
        // keyed by its digits. Counted by digits, all three stay apart.
        const QList<FoundNumber> numbers{
            found(u"8002345678"_s, u"/a.pdf"_s, 1, 1, u"x"_s),
            found(u"8552880"_s, u"/a.pdf"_s, 1, 2, u"x"_s),
            found(u"18002345678"_s, u"/b.pdf"_s, 2, 1, u"x"_s),
        };
        PhoneFactsLookup facts(u"US"_s);
        const QByteArray heading = "number\toccurrences\tfiles\tfirst_file\tfirst_page\tregion\ttype\n";
        QCOMPARE(counted(numbers, facts, CountedBy::E164),
                 heading +
                     "+18002345678\t2\t2\t/a.pdf\t1\tUS\ttoll_free\n"
                     "8552880\t1\t1\t/a.pdf\t1\t\t\n");
        QCOMPARE(counted(numbers, facts, CountedBy::Digits),
                 heading +
                     "8002345678\t1\t1\t/a.pdf\t1\tUS\ttoll_free\n"
                     "8552880\t1\t1\t/a.pdf\t1\t\t\n"
                     "18002345678\t1\t1\t/b.pdf\t2\tUS\ttoll_free\n");
    }

    void toolTipsSayWhereAndHowOften_data()
    {
        QTest::addColumn<RowSource>("source");
        QTest::addColumn<QString>("tip");
        const NumberSource first{u"/docs/a.pdf"_s, 3, {}, 12, u"Call (212) 555-0147 today"_s};
        const QString where = u"Found in /docs/a.pdf, page 3, line 12:\nCall (212) 555-0147 today"_s;
        // The tip gives the file, page and line, then the line's text. With repeats it adds the
        // occurrences minus one and the file count, using the singular form for 1.
        QTest::newRow("found once") << RowSource{first, 1, 1} << where;
        QTest::newRow("repeats in the same file")
            << RowSource{first, 2, 1} << where + u"\nAlso found 1 more time, in 1 file in all."_s;
        QTest::newRow("repeats in other files")
            << RowSource{first, 5, 3} << where + u"\nAlso found 4 more times, in 3 files in all."_s;
        // A default RowSource gives an empty tip.
        QTest::newRow("a row no run produced") << RowSource{} << QString();
        // A named part takes the place of the page in the tip.
        QTest::newRow("in a named part, which says more than its page")
            << RowSource{{u"/docs/book.xlsx"_s, 2, u"sheet Invoices"_s, 12, u"Acme\t2125550147"_s}, 1, 1}
            << u"Found in /docs/book.xlsx, sheet Invoices, line 12:\nAcme\t2125550147"_s;
    }
    void toolTipsSayWhereAndHowOften()
    {
        QFETCH(RowSource, source);
        QFETCH(QString, tip);
        QCOMPARE(sourceToolTip(source), tip);
    }

    void windowFormsWithSources()
    {
        ResultRows rows;
        rows.append({{u"2122345678"_s, {u"/docs/a, b.pdf"_s, 3, {}, 12, u"Call \"Sam\", (212) 234-5678"_s}},
                     {u"8552880"_s, {u"/docs/Müller.xlsx"_s, 1, u"sheet Staff, 2026"_s, 2, u"Tel.\t855-2880"_s}},
                     {u"8552880"_s, {u"/docs/x.pdf"_s, 1, {}, 1, u"855-2880"_s}},
                     {u"442079460958"_s, {u"/docs/x.pdf"_s, 1, {}, 2, u"London +44 20 7946 0958"_s}}});
        // Removing the third row checks that the output follows the list after removal, with each
        // source staying with its row.
        rows.removeAt(2);
        // Without its line, nothing shows the number was written internationally.
        rows.appendTexts({u"442079460958"_s});
        PhoneFactsLookup facts(u"US"_s);
        // The clipboard form is tab-separated with CR LF line ends and unquoted cells. The tab in
        // the part's text becomes a space, Valid reads Yes or No, and the type is written in
        // words.
        QCOMPARE(sourcesClipboardText(rows, facts),
                 u"Number\tFile\tPage\tPart\tLine\tText\tE.164\tValid\tType\tRegion\tLocation\r\n"
                 "2122345678\t/docs/a, b.pdf\t3\t\t12\tCall \"Sam\", (212) 234-5678\t+12122345678\tYes\t"
                 "fixed line or mobile\tUS\tNew York, NY\r\n"
                 "8552880\t/docs/Müller.xlsx\t1\tsheet Staff, 2026\t2\tTel. 855-2880\t\tNo\t\t\t\r\n"
                 "442079460958\t/docs/x.pdf\t1\t\t2\tLondon +44 20 7946 0958\t+442079460958\tYes\tfixed line\tGB\t"
                 "London\r\n"
                 "442079460958\t\t\t\t\t\t\tNo\t\t\t\r\n"_s);
        // The comma form is UTF-8 bytes, and a cell with a comma or quote is quoted with its
        // quotes doubled. The tab in "Tel.\t855-2880" stays as it is, since it needs no quoting.
        QCOMPARE(sourcesCommaDelimitedText(rows, facts),
                 QByteArray(
                     "Number,File,Page,Part,Line,Text,E.164,Valid,Type,Region,Location\r\n"
                     "2122345678,\"/docs/a, b.pdf\",3,,12,\"Call \"\"Sam\"\", (212) 234-5678\",+12122345678,Yes,"
                     "fixed line or mobile,US,\"New York, NY\"\r\n"
                     "8552880,/docs/M\xc3\xbcller.xlsx,1,\"sheet Staff, 2026\",2,Tel.\t855-2880,,No,,,\r\n"
                     "442079460958,/docs/x.pdf,1,,2,London +44 20 7946 0958,+442079460958,Yes,fixed line,GB,London\r\n"
                     "442079460958,,,,,,,No,,,\r\n"));
        // An empty list gives only the heading in both forms.
        QCOMPARE(sourcesClipboardText(ResultRows(), facts),
                 u"Number\tFile\tPage\tPart\tLine\tText\tE.164\tValid\tType\tRegion\tLocation\r\n"_s);
        QCOMPARE(sourcesCommaDelimitedText(ResultRows(), facts),
                 QByteArray("Number,File,Page,Part,Line,Text,E.164,Valid,Type,Region,Location\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestSourcedText)
#include "tst_sourcedtext.moc"
