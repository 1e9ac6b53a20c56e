// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathutils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the path string helpers against edge cases, and checks the file helpers against real
// entries in a temporary folder.
class TestPathUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // FileNameOf keeps what follows the last '/'. A name with no separator comes back whole, and a
    // path ending in '/' gives an empty name.
    void fileNameOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full path") << u"/docs/a.pdf"_s << u"a.pdf"_s;
        QTest::newRow("bare name") << u"a.pdf"_s << u"a.pdf"_s;
        QTest::newRow("trailing separator") << u"/docs/"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void fileNameOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(FileNameOf(path), expected);
    }

    // StripExtension cuts at the last dot only when that dot lies in the final component.
    // "/my.docs/a" stays whole, "a.b.pdf" loses only ".pdf", a trailing dot is removed, and ".pdf"
    // leaves nothing.
    void stripExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("extension") << u"/docs/a.pdf"_s << u"/docs/a"_s;
        QTest::newRow("dot only in folder name") << u"/my.docs/a"_s << u"/my.docs/a"_s;
        QTest::newRow("trailing dot") << u"/docs/a."_s << u"/docs/a"_s;
        QTest::newRow("dot file") << u".pdf"_s << QString();
        QTest::newRow("no dot kept whole") << u"/docs/a"_s << u"/docs/a"_s;
        QTest::newRow("last of several dots") << u"/docs/a.b.pdf"_s << u"/docs/a.b"_s;
    }
    void stripExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(StripExtension(path), expected);
    }

    // Every run of '/' becomes a single '/', including a leading run. For example, "/a////b" gives
    // "/a/b" and "///" gives "/".
    void collapseSeparators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("doubled inside") << u"/docs//a.pdf"_s << u"/docs/a.pdf"_s;
        QTest::newRow("leading run") << u"///docs/a.pdf"_s << u"/docs/a.pdf"_s;
        QTest::newRow("root folder joined") << u"//a.pdf"_s << u"/a.pdf"_s;
        QTest::newRow("four in a row") << u"/a////b"_s << u"/a/b"_s;
        QTest::newRow("three alone") << u"///"_s << u"/"_s;
        QTest::newRow("untouched") << u"/docs/a.pdf"_s << u"/docs/a.pdf"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void collapseSeparators()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(CollapseSeparators(path), expected);
    }

    // The QTemporaryDir and the file in it are removed when dir goes out of scope.
    void existenceAndFolderTests()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(u"a.pdf"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QVERIFY(FileExists(file));
        QVERIFY(!FileExists(dir.filePath(u"missing.pdf"_s)));
        // An empty path is neither an existing file nor a folder.
        QVERIFY(!FileExists(QString()));
        QVERIFY(IsFolder(dir.path()));
        QVERIFY(!IsFolder(file));
        QVERIFY(!IsFolder(QString()));
        QVERIFY(!IsFolder(dir.filePath(u"missing"_s)));
    }

    // The file is made read-only for its owner first. On POSIX, removing a file depends on the
    // folder's permissions, so DeleteFileQuietly still removes it.
    void deleteFileQuietlyRemovesFilesAndIgnoresTheMissing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"out.txt"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));

        DeleteFileQuietly(file);
        QVERIFY(!QFile::exists(file));
        // A second call on the now-missing file, and a call with an empty path, must return
        // without failing. Afterwards the file is still absent.
        DeleteFileQuietly(file);
        DeleteFileQuietly(QString());
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestPathUtils)
#include "tst_pathutils.moc"
