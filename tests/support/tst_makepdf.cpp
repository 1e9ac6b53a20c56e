#include "conversionwait.h"
#include "converter.h"
#include "recordingreporter.h"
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
        file.write("Tel: 0123 456789\nStra\xc3\x9f"
                   "e (Nord)\n\fPage two\n");
        file.close();

        QCOMPARE(makePdf({u"text"_s, pdf, lines}), 0);
        QCOMPARE(convert(pdf), u"Tel: 0123 456789\nStraße (Nord)\n\n\fPage two\n\n\f"_s);
    }

    void imagePagesHoldNoText()
    {
        const QString pdf = m_folder.filePath(u"scan.pdf"_s);
        QCOMPARE(makePdf({u"image"_s, pdf, u"4"_s}), 0);
        QCOMPARE(convert(pdf), u"\f\f\f\f"_s);
    }

    void badArgumentsFailWithoutWriting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown kind") << QStringList{u"movie"_s, u"bad.pdf"_s, u"1"_s};
        QTest::newRow("page count not a number") << QStringList{u"image"_s, u"bad.pdf"_s, u"many"_s};
        QTest::newRow("missing lines file") << QStringList{u"text"_s, u"bad.pdf"_s, u"/nonexistent/lines"_s};
        QTest::newRow("too few arguments") << QStringList{u"image"_s, u"bad.pdf"_s};
    }
    void badArgumentsFailWithoutWriting()
    {
        QFETCH(QStringList, arguments);
        arguments[1] = m_folder.filePath(arguments[1]);
        QVERIFY(makePdf(arguments) > 0);
        QVERIFY(!QFile::exists(arguments[1]));
    }
};

QTEST_GUILESS_MAIN(TestMakePdf)
#include "tst_makepdf.moc"
