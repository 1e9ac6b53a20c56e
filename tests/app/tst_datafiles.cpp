// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks where data files are looked up: the default folders and a search that takes the first
// folder holding the file.
class TestDataFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildTreeFirstThenTheInstalledFolder()
    {
        const QString executableFolder = QCoreApplication::applicationDirPath();
        // The executable's own folder comes first, then ../share/dialgleaner beside it, cleaned
        // into a plain path.
        QCOMPARE(defaultDataFolders(),
                 (QStringList{executableFolder, QDir::cleanPath(executableFolder + u"/../share/dialgleaner"_s)}));
        // The build copies the samples beside the executables, so a build tree runs without installing.
        QCOMPARE(findDataFile(defaultDataFolders(), u"Samples/Sample phone list.pdf"_s),
                 executableFolder + u"/Samples/Sample phone list.pdf"_s);
    }

    void firstFolderHoldingTheFileWins()
    {
        // The file x/o.cjs exists only in the second folder, while Samples exists in both, so each
        // lookup below tells order apart from presence.
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(QDir(second.path()).mkpath(u"x"_s));
        QFile skin(second.filePath(u"x/o.cjs"_s));
        // An empty file is enough here, because only its presence is checked.
        QVERIFY(skin.open(QIODevice::WriteOnly));
        skin.close();
        QVERIFY(QDir(first.path()).mkdir(u"Samples"_s));
        QVERIFY(QDir(second.path()).mkdir(u"Samples"_s));

        const QStringList folders{first.path(), second.path()};
        // The first folder lacks the file, so the lookup falls through to the second.
        QCOMPARE(findDataFile(folders, u"x/o.cjs"_s), second.filePath(u"x/o.cjs"_s));
        QCOMPARE(findDataFile(folders, u"Samples"_s), first.filePath(u"Samples"_s));
        // A name found in no folder, or a lookup with no folders at all, gives an empty string.
        QCOMPARE(findDataFile(folders, u"HAND-M.CUR"_s), QString());
        QCOMPARE(findDataFile({}, u"Samples"_s), QString());
    }
};

// No GUI application is needed because the lookup only touches the file system.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
