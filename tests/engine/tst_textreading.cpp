// SPDX-License-Identifier: GPL-3.0-or-later
#include "notextpdf.h"
#include "textreading.h"

#include "errorreport.h"
#include "locations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks line reading and the no-text judgement; every fixture file lives in one temporary folder
// that is kept for the whole run.
class TestTextReading : public QObject
{
    Q_OBJECT

private:
    // Each call makes a new numbered file, so rows never overwrite one another's fixture, and a
    // short write aborts the run rather than testing against a partial file.
    QString writeFile(const QByteArray& content)
    {
        const QString path = m_folder.filePath(u"text-%1.txt"_s.arg(++m_fileCount));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write a fixture");
        return path;
    }

    QTemporaryDir m_folder;
    int m_fileCount = 0;

private Q_SLOTS:
    // An empty file and a lone line break both give one empty line, and a final break adds none.
    // Only a CR directly before LF is dropped, and form feeds stay inside the line text.
    void readsLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("empty file is one empty line") << QByteArray() << QStringList{QString()};
        QTest::newRow("lone line break is one empty line") << QByteArray("\n") << QStringList{QString()};
        QTest::newRow("final break adds no line") << QByteArray("a\nb\n") << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("last line without a break is kept") << QByteArray("a\nb") << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty lines inside are kept")
            << QByteArray("a\n\n\nb\n") << QStringList{u"a"_s, QString(), QString(), u"b"_s};
        QTest::newRow("CR before LF is dropped")
            << QByteArray("a\r\n\r\nb\r\n") << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("lone CR is a character") << QByteArray("a\rb\n") << QStringList{u"a\rb"_s};
        QTest::newRow("UTF-8 letters") << QByteArray("Caf\xc3\xa9 M\xc3\xbcller \xe2\x82\xac 5\n\xc3\x9f")
                                       << QStringList{u"Café Müller € 5"_s, u"ß"_s};
        QTest::newRow("form feeds stay in their lines")
            << QByteArray("one\n\n\ftwo\n\n\f") << QStringList{u"one"_s, QString(), u"\ftwo"_s, QString(), u"\f"_s};
    }
    void readsLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        RecordingReporter reporter;
        // A readable file must produce no report at all.
        QCOMPARE(ReadFileToStringFSOLine(writeFile(content), reporter), lines);
        QCOMPARE(reporter.reports, QStringList());
    }

    void unreadablePathIsReportedOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << u"missing.txt"_s;
        QTest::newRow("folder") << u"folder.txt"_s;
    }
    void unreadablePathIsReportedOnce()
    {
        QFETCH(QString, name);
        // The folder is made for every row with its result unchecked, so the second row finds it
        // already there.
        QDir(m_folder.path()).mkdir(u"folder.txt"_s);
        const QString path = m_folder.filePath(name);

        RecordingReporter reporter;
        // An unreadable path still yields one empty line, as an empty file does, plus exactly one
        // report.
        QCOMPARE(ReadFileToStringFSOLine(path, reporter), QStringList{QString()});
        QCOMPARE(reporter.reports.size(), 1);
        // The report is split on CRLF; its first line must hold some text and its second must
        // begin with the reading location.
        const QStringList reportLines = reporter.reports.first().split(u"\r\n"_s);
        QVERIFY(!reportLines.first().isEmpty());
        // The report goes on after "\r\r" only when the build names a support address.
        QVERIFY2((reportLines.at(1) + u"\r\r"_s).startsWith(Location::ReadFileToStringFSOLine + u"at line 102\r\r"_s),
                 qPrintable(reporter.reports.first()));

        // The judgement reports the same single failure and calls the file readable.
        reporter.reports.clear();
        // NoTextPDF passes the same failure through once and answers false.
        QCOMPARE(NoTextPDF(path, reporter), false);
        QCOMPARE(reporter.reports.size(), 1);
        QVERIFY(reporter.reports.first().contains(Location::ReadFileToStringFSOLine + u"at line 102"_s));
    }

    // Taken together, the rows expect true only when fewer than six printable characters appear
    // across all lines and at least one non-printable character does; "abcde" alone has no
    // non-printable character, so it stays false.
    void judgesText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("noText");

        QTest::newRow("one empty line") << QStringList{QString()} << false;
        QTest::newRow("only empty lines") << QStringList{QString(), QString()} << false;
        QTest::newRow("form feeds of scanned pages") << QStringList{u"\f"_s, u"\f"_s, u"\f"_s} << true;
        QTest::newRow("five letters then a tab") << QStringList{u"abcde"_s, u"\t"_s} << true;
        QTest::newRow("five letters, nothing else") << QStringList{u"abcde"_s} << false;
        QTest::newRow("six letters settle it before a tab") << QStringList{u"abcdef\t"_s} << false;
        QTest::newRow("six letters after a form feed") << QStringList{u"\f"_s, u"abc"_s, u"def"_s} << false;
        // Line breaks between lines are not counted as characters: ab, cd and ef reach six
        // printable characters before the form feed.
        QTest::newRow("count runs across lines") << QStringList{u"ab"_s, u"cd"_s, u"ef\f"_s} << false;
        QTest::newRow("blanks are printable") << QStringList{u"\f      "_s} << false;
        QTest::newRow("Latin-1 letters are printable") << QStringList{u"\féàüöß\u00a0"_s} << false;
        QTest::newRow("DEL and C1 controls are not") << QStringList{u"ab\u007f\u0080\u0085\u009f\u0090cd"_s} << true;
        // Three characters beyond U+FFFF take six UTF-16 units but count as three printable ones,
        // which is below six.
        QTest::newRow("a letter beyond one code unit counts once")
            << QStringList{u"\U0001F4DE\U0001F4DE\U0001F4DE\f"_s} << true;
        QTest::newRow("letters of other scripts are printable") << QStringList{u"\fТелефон"_s} << false;
    }
    void judgesText()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, noText);
        QCOMPARE(NoTextInLines(lines), noText);
    }

    // "Tel\n\n\f" has three printable characters and a form feed, so it counts as no text, while
    // the longer line passes six.
    void judgesFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("noText");
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("converter output of a scanned document") << QByteArray("\f\f\f") << true;
        QTest::newRow("a little text and a page break") << QByteArray("Tel\n\n\f") << true;
        QTest::newRow("real text") << QByteArray("Tel: 0123 456789\n\n\f") << false;
    }
    void judgesFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, noText);
        RecordingReporter reporter;
        QCOMPARE(NoTextPDF(writeFile(content), reporter), noText);
        QCOMPARE(reporter.reports, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTextReading)
#include "tst_textreading.moc"
