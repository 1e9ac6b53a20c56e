// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorreport.h"
#include "locations.h"
#include "pathexpansion.h"
#include "testfiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MissingPath)

class TestPathExpansion : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves every test function here: initTestCase fills it once, and it is
    // removed when the test object is destroyed.
    QTemporaryDir m_dir;

    // Joins a relative name, which may hold subfolders such as "folder/sub/c.pdf", onto the
    // temporary folder to give the absolute path that expansion is fed and must give back.
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private Q_SLOTS:
    // Builds the tree that the tests expand: a dot file beside a.pdf at the top, and a folder
    // holding a .txt, a .pdf and a nested subfolder, so recursion, hidden names and non-PDF files
    // are all exercised.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFile(path(u"a.pdf"_s), "a"));
        QVERIFY(writeFile(path(u".hidden.pdf"_s), "h"));
        QVERIFY(writeFile(path(u"folder/z.pdf"_s), "z"));
        QVERIFY(writeFile(path(u"folder/b.txt"_s), "b"));
        QVERIFY(writeFile(path(u"folder/sub/c.pdf"_s), "c"));
    }

    // Runs before each test function and turns any warning, whatever its text, into a failure, so
    // expansion must stay silent even for missing or cancelled paths.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // Both the drop and the command line give a file as named and a folder as its tree, in the given order, with
    // one "/" between the folder and each name however the folder was written.
    void filesAsGivenAndFoldersAsTheirTrees_data()
    {
        QTest::addColumn<MissingPath>("missing");
        QTest::newRow("drop") << MissingPath::Report;
        QTest::newRow("command line") << MissingPath::Keep;
    }

    // The expected rows fix the order inside a folder: its own files by name (b.txt before z.pdf),
    // then those of its subfolder; a hidden file given by name is kept, and "folder//" still
    // yields single slashes.
    void filesAsGivenAndFoldersAsTheirTrees()
    {
        QFETCH(MissingPath, missing);
        RecordingReporter reporter;
        const QStringList rows =
            FilesOfPaths({path(u".hidden.pdf"_s), path(u"folder//"_s), path(u"a.pdf"_s)}, missing, reporter);
        QCOMPARE(rows,
                 (QStringList{path(u".hidden.pdf"_s), path(u"folder/b.txt"_s), path(u"folder/z.pdf"_s),
                              path(u"folder/sub/c.pdf"_s), path(u"a.pdf"_s)}));
        // Every given path exists, so neither mode may report anything.
        QVERIFY(reporter.reports.isEmpty());
    }

    void missingPathIsReportedOrKept_data()
    {
        QTest::addColumn<MissingPath>("missing");
        QTest::addColumn<bool>("kept");
        QTest::newRow("drop reports it") << MissingPath::Report << false;
        QTest::newRow("command line keeps it") << MissingPath::Keep << true;
    }

    void missingPathIsReportedOrKept()
    {
        QFETCH(MissingPath, missing);
        QFETCH(bool, kept);
        const QString gone = path(u"gone.pdf"_s);
        RecordingReporter reporter;

        const QStringList rows = FilesOfPaths({gone, path(u"a.pdf"_s)}, missing, reporter);

        // Keep leaves the missing path in its place ahead of a.pdf; Report drops it, and only the
        // existing file is returned.
        QCOMPARE(rows, kept ? (QStringList{gone, path(u"a.pdf"_s)}) : (QStringList{path(u"a.pdf"_s)}));
        QCOMPARE(reporter.reports.size(), kept ? 0 : 1);
        if (!kept) {
            QVERIFY(reporter.reports.first().startsWith(u"File not found: "_s + gone + u"\r\n"_s +
                                                        Location::ListView1_OLEDragDrop + u"at line 100"_s));
        }
    }

    void cancelledWorkGivesNoRows()
    {
        RecordingReporter reporter;
        // The flag is already set before the call, so even a plain file given by name must not
        // come back.
        const std::atomic_bool cancel = true;
        QVERIFY(FilesOfPaths({path(u"a.pdf"_s), path(u"folder"_s)}, MissingPath::Keep, reporter, &cancel).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPathExpansion)
#include "tst_pathexpansion.moc"
