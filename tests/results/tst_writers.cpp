// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcedpermissions.h"
#include "testfiles.h"
#include "writers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Makes every write past `bytes` fail with EFBIG for as long as it lives; root is held to it too.
class FileSizeLimit final
{
public:
    // Ignoring SIGXFSZ turns the kernel's over-limit signal, whose default action ends the
    // process, into a plain EFBIG write error. Only the soft limit is lowered, so the old one can
    // be set back without privilege. If setrlimit refuses, isActive reports false.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is lifted before the handler comes back, so no write can raise SIGXFSZ while the
    // old handler is in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isActive() const { return m_active; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_active = false;
};

// Gives 2000 ten-digit numbers, 5550000000 to 5550001999. At about 13 bytes a row in either format
// that is some 26000 bytes, far past the 1024-byte limit used below.
QStringList manyNumbers()
{
    QStringList rows;
    for (int i = 0; i < 2000; ++i)
        rows.append(QString::number(5550000000LL + i));
    return rows;
}

} // namespace

class TestWriters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is padded with spaces to the longer of the heading and the longest number, then
    // ends in a tab and CRLF. Beside 3556505551 the 7-letter heading gets 3 spaces, while beside
    // 5- and 6-digit numbers the heading sets the width of 7.
    void properlySpacedText_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("padded to the longest number") << QStringList{u"8552880"_s, u"3556505551"_s}
                                                      << QByteArray("Results   \t\r\n8552880   \t\r\n3556505551\t\r\n");
        QTest::newRow("short numbers padded to the heading")
            << QStringList{u"55512"_s, u"123456"_s} << QByteArray("Results\t\r\n55512  \t\r\n123456 \t\r\n");
        QTest::newRow("empty list gives the heading line") << QStringList() << QByteArray("Results\t\r\n");
        QTest::newRow("single result") << QStringList{u"8552880"_s} << QByteArray("Results\t\r\n8552880\t\r\n");
        QTest::newRow("repeats kept") << QStringList{u"55555"_s, u"55555"_s}
                                      << QByteArray("Results\t\r\n55555  \t\r\n55555  \t\r\n");
    }
    void properlySpacedText()
    {
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, expected);
        QCOMPARE(::properlySpacedText(u"Results"_s, rows), expected);
    }

    // Every row ends in CRLF and all but the last carry a comma. An empty list yields no bytes at
    // all, not even a line break.
    void commaDelimitedText_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("comma after all but the last") << QStringList{u"8552880"_s, u"3556505551"_s, u"8552880"_s}
                                                      << QByteArray("8552880,\r\n3556505551,\r\n8552880\r\n");
        QTest::newRow("single result") << QStringList{u"3556505551"_s} << QByteArray("3556505551\r\n");
        QTest::newRow("empty list gives no bytes") << QStringList() << QByteArray();
    }
    void commaDelimitedText()
    {
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, expected);
        QCOMPARE(::commaDelimitedText(rows), expected);
    }

    // The 5000-byte old file is longer than the new text, so any tail left from it would show in
    // readFile. The listing, hidden files included, shows that neither name was altered and
    // nothing else was left in the folder.
    void savingUsesTheNameAsGivenAndReplacesAnOldFileWholly()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(u"results"_s);
        const QString dotted = dir.filePath(u"my results.2024.v1"_s);
        QVERIFY(writeFile(plain, QByteArray(5000, 'x')));

        const SaveResult spaced = SaveListviewProperlySpaced(u"Results"_s, {u"8552880"_s}, plain);
        QVERIFY2(spaced.ok, qPrintable(spaced.errorString));
        QCOMPARE(readFile(plain), QByteArray("Results\t\r\n8552880\t\r\n"));

        const SaveResult comma = SaveListviewAsCommaDelimToFile({u"1234567"_s, u"7654321"_s}, dotted);
        QVERIFY2(comma.ok, qPrintable(comma.errorString));
        QCOMPARE(readFile(dotted), QByteArray("1234567,\r\n7654321\r\n"));

        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{u"my results.2024.v1"_s, u"results"_s}));
    }

    // An empty list must truncate the old file to zero bytes rather than leave its rows in place.
    void emptyResultsEmptyAnOldCommaFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.csv"_s);
        QVERIFY(writeFile(path, "1,\r\n2\r\n"));
        QVERIFY(SaveListviewAsCommaDelimToFile({}, path).ok);
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    void aFolderThatCannotBeWrittenGivesAReason()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(u"plain-file"_s), "x"));
        const SaveResult result =
            SaveListviewProperlySpaced(u"Results"_s, {u"8552880"_s}, dir.filePath(u"plain-file/results.txt"_s));
        QVERIFY(!result.ok);
        QVERIFY(!result.errorString.isEmpty());
    }

    void aReadOnlyFolderLeavesTheOldFileAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"results.txt"_s);
        QVERIFY(writeFile(path, "old content\r\n"));
        // Without write permission on the folder nothing can be created, renamed or removed in it,
        // while results.txt keeps its own permissions and stays writable.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));

        SaveResult result;
        {
            // The capabilities are lowered only around the save. Without that, root would write
            // despite the folder's permissions and the test would check nothing.
            EnforcedPermissions enforced;
            if (!enforced.isActive())
                QSKIP("root's permission overrides cannot be lifted here");
            result = SaveListviewAsCommaDelimToFile({u"8552880"_s}, path);
        }

        // Write permission comes back before any check, because a failing QVERIFY returns at once
        // and QTemporaryDir must still be able to delete the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!result.ok);
        QVERIFY(!result.errorString.isEmpty());
        QCOMPARE(readFile(path), QByteArray("old content\r\n"));
    }

    // The disk filling up halfway through must not cost the user the previous results file.
    void aWriteFailingHalfwayLeavesTheOldFileAsItWas_data()
    {
        QTest::addColumn<bool>("spaced");
        QTest::newRow("text file") << true;
        QTest::newRow("comma-delimited file") << false;
    }
    void aWriteFailingHalfwayLeavesTheOldFileAsItWas()
    {
        QFETCH(bool, spaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"results.txt"_s);
        QVERIFY(writeFile(path, "old content\r\n"));

        SaveResult result;
        {
            FileSizeLimit limit(1024);
            // Lowering a soft limit needs no privilege, unlike lifting root's overrides, so a
            // failure here fails the test instead of skipping it.
            QVERIFY(limit.isActive());
            const QStringList rows = manyNumbers();
            result = spaced ? SaveListviewProperlySpaced(u"Results"_s, rows, path)
                            : SaveListviewAsCommaDelimToFile(rows, path);
        }

        QVERIFY(!result.ok);
        QVERIFY(!result.errorString.isEmpty());
        QCOMPARE(readFile(path), QByteArray("old content\r\n"));
        // Only results.txt may remain, so no partial or temporary file from the failed save is
        // left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"results.txt"_s});
    }
};

QTEST_GUILESS_MAIN(TestWriters)
#include "tst_writers.moc"
