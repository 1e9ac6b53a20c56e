// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversionwait.h"
#include "converter.h"
#include "errorreport.h"
#include "textreading.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMakePdf : public QObject
{
    Q_OBJECT

private:
    // Returns the tool's exit code, or -1 when it runs past 30 seconds, cannot start or does not
    // exit normally, as on a crash.
    static int makePdf(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral(DLG_MAKEPDF), arguments);
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
            return -1;
        return tool.exitCode();
    }

    // Returns the converted text of pdf as one string, lines joined by "\n".
    QString convert(const QString& pdf)
    {
        // Converts the whole document, with a working folder that lives as long as the test
        // object.
        const Converter converter(Converter::locate(), m_work.path());
        const ConversionResult result = convertAndWait(converter, {pdf, QString(), PageRange::WholeDocument});
        if (!result.text)
            return u"<no text>"_s;
        RecordingReporter reporter;
        return ReadFileToStringFSOLine(result.text->path(), reporter).join(u'\n');
    }

    QTemporaryDir m_work;
    QTemporaryDir m_folder;

private Q_SLOTS:
    void formFeedStartsANewPage()
    {
        const QString lines = m_folder.filePath(u"lines.txt"_s);
        const QString pdf = m_folder.filePath(u"out.pdf"_s);
        QFile file(lines);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes \xc3\x9f are UTF-8 for ß, and the form feed opens the third line, so page two
        // begins there.
        file.write("Tel: 0123 456789\nStra\xc3\x9f"
                   "e (Nord)\n\fPage two\n");
        file.close();

        QCOMPARE(makePdf({u"text"_s, pdf, lines}), 0);
        // Each page's text ends in an empty line and a form feed; two form feeds show the form
        // feed split the lines into exactly two pages.
        QCOMPARE(convert(pdf), u"Tel: 0123 456789\nStraße (Nord)\n\n\fPage two\n\n\f"_s);
    }

    void imagePagesHoldNoText()
    {
        const QString pdf = m_folder.filePath(u"scan.pdf"_s);
        QCOMPARE(makePdf({u"image"_s, pdf, u"4"_s}), 0);
        // Four picture-only pages give four page breaks and not one character of text.
        QCOMPARE(convert(pdf), u"\f\f\f\f"_s);
    }

    void scanPagesHoldOnlyPictures()
    {
        const QString lines = m_folder.filePath(u"scan.txt"_s);
        const QString pdf = m_folder.filePath(u"scanned.pdf"_s);
        QFile file(lines);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Tel: 0123 456789\n\fPage two\n");
        file.close();

        // However the pictures are drawn, with noise, skew and low resolution, the converter finds
        // no text in them, leaving only the two page breaks.
        QCOMPARE(makePdf({u"scan"_s, pdf, lines, u"--dpi"_s, u"100"_s, u"--noise"_s, u"0.01"_s, u"--skew"_s, u"1"_s}),
                 0);
        QCOMPARE(convert(pdf), u"\f\f"_s);
    }

    void badArgumentsFailWithoutWriting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown kind") << QStringList{u"movie"_s, u"bad.pdf"_s, u"1"_s};
        QTest::newRow("page count not a number") << QStringList{u"image"_s, u"bad.pdf"_s, u"many"_s};
        QTest::newRow("missing lines file") << QStringList{u"text"_s, u"bad.pdf"_s, u"/nonexistent/lines"_s};
        QTest::newRow("too few arguments") << QStringList{u"image"_s, u"bad.pdf"_s};
        QTest::newRow("unknown scan option")
            << QStringList{u"scan"_s, u"bad.pdf"_s, u"/dev/null"_s, u"--colour"_s, u"1"_s};
        QTest::newRow("scan option without value") << QStringList{u"scan"_s, u"bad.pdf"_s, u"/dev/null"_s, u"--dpi"_s};
        QTest::newRow("resolution out of range")
            << QStringList{u"scan"_s, u"bad.pdf"_s, u"/dev/null"_s, u"--dpi"_s, u"5000"_s};
        QTest::newRow("text takes no options")
            << QStringList{u"text"_s, u"bad.pdf"_s, u"/dev/null"_s, u"--dpi"_s, u"300"_s};
    }
    void badArgumentsFailWithoutWriting()
    {
        QFETCH(QStringList, arguments);
        // The output name becomes a path in the temporary folder, so the file check below looks
        // where the tool would have written.
        arguments[1] = m_folder.filePath(arguments[1]);
        // Greater than zero means the tool itself refused; a crash or timeout gives -1 and success
        // gives 0, and both fail here.
        QVERIFY(makePdf(arguments) > 0);
        QVERIFY(!QFile::exists(arguments[1]));
    }
};

QTEST_GUILESS_MAIN(TestMakePdf)
#include "tst_makepdf.moc"
