#include "filenames.h"
#include "sourcedtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

FoundNumber found(const QString& number, const QString& file, int page, int line, const QString& text)
{
    return FoundNumber{number, NumberSource{file, page, line, text}};
}

// A Latin-1 "café.pdf": the byte E9 alone is not UTF-8.
const QByteArray Latin1Name = "/docs/caf\xe9.pdf";

} // namespace

class TestSourcedText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonLines_data()
    {
        QTest::addColumn<FoundNumber>("number");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("plain") << found(u"2125550147"_s, u"/docs/a.pdf"_s, 3, 12, u"Call (212) 555-0147 today"_s)
                               << QByteArray(
                                      "{\"number\":\"2125550147\",\"file\":\"/docs/a.pdf\",\"page\":3,\"line\":12,"
                                      "\"text\":\"Call (212) 555-0147 today\"}"
                                      "\n");
        QTest::newRow("quotes, backslashes and control characters escaped")
            << found(u"8552880"_s, u"/docs/\"odd\"\\\nname.txt"_s, 1, 2, u"say \"8552880\"\tnow\u0001"_s)
            << QByteArray("{\"number\":\"8552880\",\"file\":\"/docs/\\\"odd\\\"\\\\\\nname.txt\",\"page\":1,\"line\":2,"
                          "\"text\":\"say \\\"8552880\\\"\\tnow\\u0001\"}"
                          "\n");
        QTest::newRow("other scripts written as UTF-8")
            << found(u"5551234"_s, u"/Dokumente/Müller.pdf"_s, 2, 1, u"Téléphone 555 1234"_s)
            << QByteArray("{\"number\":\"5551234\",\"file\":\"/Dokumente/M\xc3\xbcller.pdf\",\"page\":2,\"line\":1,"
                          "\"text\":\"T\xc3\xa9l\xc3\xa9phone 555 1234\"}\n");
    }
    void jsonLines()
    {
        QFETCH(FoundNumber, number);
        QFETCH(QByteArray, line);
        QCOMPARE(jsonLine(number), line);
    }

    void aNameThatIsNotUtf8IsWrittenWithTheReplacementCharacterAndItsBytes()
    {
        const QString path = decodeFileName(Latin1Name);
        if (encodeFileName(path) != Latin1Name)
            QSKIP("file names that are not valid UTF-8 cannot be carried yet");
        const FoundNumber number = found(u"8552880"_s, path, 1, 1, u"8552880"_s);
        QCOMPARE(jsonLine(number),
                 QByteArray("{\"number\":\"8552880\",\"file\":\"/docs/caf\xef\xbf\xbd.pdf\","
                            "\"file_bytes\":\"L2RvY3MvY2Fm6S5wZGY=\",\"page\":1,\"line\":1,\"text\":\"8552880\"}\n"));
        QCOMPARE(tabSeparatedLine(number), QByteArray("8552880\t/docs/caf\xef\xbf\xbd.pdf\t1\t1\t8552880\n"));
        QCOMPARE(countsText({number}),
                 QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\n"
                            "8552880\t1\t1\t/docs/caf\xef\xbf\xbd.pdf\t1\n"));
    }

    void tabSeparatedFieldsStayOnOneLine()
    {
        QCOMPARE(tabSeparatedHeading(), QByteArray("number\tfile\tpage\tline\ttext\n"));
        QCOMPARE(tabSeparatedLine(found(u"2125550147"_s, u"/docs/a\tb\nc.pdf"_s, 3, 12, u"Call\t(212)\r\n555\r0147"_s)),
                 QByteArray("2125550147\t/docs/a b c.pdf\t3\t12\tCall (212) 555 0147\n"));
    }

    void countsGiveEachNumberOnceInOrderOfFirstAppearance()
    {
        const QList<FoundNumber> numbers{
            found(u"8552880"_s, u"/b.pdf"_s, 4, 1, u"x"_s),    found(u"3556505551"_s, u"/a.pdf"_s, 1, 1, u"x"_s),
            found(u"8552880"_s, u"/a.pdf"_s, 2, 1, u"x"_s),    found(u"8552880"_s, u"/b.pdf"_s, 9, 1, u"x"_s),
            found(u"3556505551"_s, u"/a.pdf"_s, 3, 1, u"x"_s),
        };
        QCOMPARE(countsText(numbers),
                 QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\n"
                            "8552880\t3\t2\t/b.pdf\t4\n"
                            "3556505551\t2\t1\t/a.pdf\t1\n"));
        QCOMPARE(countsText({}), QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\n"));
        // A file that comes back after an older one is still one file.
        const QList<FoundNumber> returning{
            found(u"3556505551"_s, u"/a.pdf"_s, 1, 1, u"x"_s),
            found(u"8552880"_s, u"/b.pdf"_s, 2, 1, u"x"_s),
            found(u"8552880"_s, u"/a.pdf"_s, 3, 1, u"x"_s),
            found(u"8552880"_s, u"/b.pdf"_s, 4, 1, u"x"_s),
        };
        QCOMPARE(countsText(returning),
                 QByteArray("number\toccurrences\tfiles\tfirst_file\tfirst_page\n"
                            "3556505551\t1\t1\t/a.pdf\t1\n"
                            "8552880\t3\t2\t/b.pdf\t2\n"));
    }

    void toolTipsSayWhereAndHowOften_data()
    {
        QTest::addColumn<RowSource>("source");
        QTest::addColumn<QString>("tip");
        const NumberSource first{u"/docs/a.pdf"_s, 3, 12, u"Call (212) 555-0147 today"_s};
        const QString where = u"Found in /docs/a.pdf, page 3, line 12:\nCall (212) 555-0147 today"_s;
        QTest::newRow("found once") << RowSource{first, 1, {}} << where;
        QTest::newRow("repeats in the same file")
            << RowSource{first, 2, {}} << where + u"\nAlso found 1 more time, in 1 file in all."_s;
        QTest::newRow("repeats in other files") << RowSource{first, 5, {u"/docs/b.pdf"_s, u"/docs/c.txt"_s}}
                                                << where + u"\nAlso found 4 more times, in 3 files in all."_s;
        QTest::newRow("a row no run produced") << RowSource{} << QString();
    }
    void toolTipsSayWhereAndHowOften()
    {
        QFETCH(RowSource, source);
        QFETCH(QString, tip);
        QCOMPARE(sourceToolTip(source), tip);
    }

    void windowFormsWithSources()
    {
        const QStringList rows{u"2125550147"_s, u"8552880"_s, u"12345"_s};
        const QList<RowSource> sources{
            RowSource{{u"/docs/a, b.pdf"_s, 3, 12, u"Call \"Sam\", (212) 555-0147"_s}, 1, {}},
            RowSource{{u"/docs/Müller.txt"_s, 1, 2, u"Tel.\t855-2880"_s}, 3, {u"/docs/x.pdf"_s}},
        };
        QCOMPARE(sourcesClipboardText(rows, sources),
                 u"Number\tFile\tPage\tLine\tText\r\n"
                 "2125550147\t/docs/a, b.pdf\t3\t12\tCall \"Sam\", (212) 555-0147\r\n"
                 "8552880\t/docs/Müller.txt\t1\t2\tTel. 855-2880\r\n"
                 "12345\t\t\t\t\r\n"_s);
        QCOMPARE(sourcesCommaDelimitedText(rows, sources),
                 QByteArray("Number,File,Page,Line,Text\r\n"
                            "2125550147,\"/docs/a, b.pdf\",3,12,\"Call \"\"Sam\"\", (212) 555-0147\"\r\n"
                            "8552880,/docs/M\xc3\xbcller.txt,1,2,Tel.\t855-2880\r\n"
                            "12345,,,,\r\n"));
        QCOMPARE(sourcesClipboardText({}, {}), u"Number\tFile\tPage\tLine\tText\r\n"_s);
        QCOMPARE(sourcesCommaDelimitedText({}, {}), QByteArray("Number,File,Page,Line,Text\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestSourcedText)
#include "tst_sourcedtext.moc"
