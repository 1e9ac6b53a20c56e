// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcedpermissions.h"
#include "errorreport.h"
#include "folderwalk.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Writes one byte so the file exists with content; returns false if either the open or the write
// fails.
bool makeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// mkpath also creates missing parents, so nested paths can be made in one call.
bool makeFolder(const QString& path)
{
    return QDir().mkpath(path);
}

// Every path relative to root, so that expectations read as the tree does.
QStringList relative(const QString& root, const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result.append(path.startsWith(root + u'/') ? path.mid(root.size() + 1) : u"<outside> "_s + path);
    return result;
}

} // namespace

class TestFolderWalk : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root; // a tree holding one of each kind of entry the walk must judge
    // Folder beside the tree, reached from inside it only through the "link" symlink.
    QString m_outside;

    // Joins raw bytes onto the encoded root, so a name that is not valid UTF-8 reaches the file
    // system unchanged.
    QByteArray latin1Name(const char* name) const { return QFile::encodeName(m_root) + '/' + name; }

    static bool makeRawFile(const QByteArray& path)
    {
        // O_EXCL makes the open fail if the name already exists; success needs both the open and
        // the close to succeed.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::close(fd) == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(u"tree"_s);
        m_outside = m_dir.filePath(u"outside"_s);
        // Among these are an empty folder, one under .git, one with a control character and one
        // with a question mark in its name; the walk expectations list no file from the last
        // three.
        for (const QString& folder :
             {u"asub/deep"_s, u"zsub"_s, u"empty"_s, u".git/objects"_s, u"bad\u0001name"_s, u"what?"_s})
            QVERIFY(makeFolder(m_root + u'/' + folder));
        QVERIFY(makeFolder(m_outside));
        for (const QString& file :
             {u"b.pdf"_s, u"A.PDF"_s, u"README"_s, u"notes.txt"_s, u"~lock.pdf"_s, u".hidden.pdf"_s, u"asub/a1.pdf"_s,
              u"asub/deep/d.pdf"_s, u"zsub/z1.pdf"_s, u".git/x.pdf"_s, u".git/objects/o.pdf"_s,
              u"bad\u0001name/c.pdf"_s, u"what?/w.pdf"_s})
            QVERIFY(makeFile(m_root + u'/' + file));
        QVERIFY(makeFile(m_outside + u"/o.pdf"_s));

        // A named pipe whose name matches *.pdf; it must never be opened or listed as a file.
        QVERIFY(::mkfifo(QFile::encodeName(m_root + u"/pipe.pdf"_s).constData(), 0644) == 0);
        // gone.pdf is never made, so this link dangles.
        QVERIFY(QFile::link(m_root + u"/gone.pdf"_s, m_root + u"/dangling.pdf"_s));
        // A link out of the tree; the walk expects link/o.pdf, so such a link is entered.
        QVERIFY(QFile::link(m_outside, m_root + u"/link"_s));
        // A second path to asub; no zalias path appears in the walk expectations.
        QVERIFY(QFile::link(m_root + u"/asub"_s, m_root + u"/zalias"_s));
        // Relative link from asub back up to the root; nothing under asub/up is expected either.
        QVERIFY(QFile::link(u".."_s, m_root + u"/asub/up"_s));
        // Names that are not valid UTF-8 (Latin-1 from an old archive) are listed and entered like any other.
        QVERIFY(::mkdir(latin1Name("caf\xe9").constData(), 0755) == 0);
        QVERIFY(makeRawFile(latin1Name("caf\xe9/in.pdf")));
        QVERIFY(makeRawFile(latin1Name("\xe9t\xe9.pdf")));
    }

    // QDir cannot remove names it cannot decode.
    void cleanupTestCase()
    {
        ::unlink(latin1Name("caf\xe9/in.pdf").constData());
        ::rmdir(latin1Name("caf\xe9").constData());
        ::unlink(latin1Name("\xe9t\xe9.pdf").constData());
    }

    // Matching ignores case but sorting does not: ".p", "B.PDF" and "README" come before "a.pdf"
    // by code point. "*.*" also matches names without a dot, and the folder folder.pdf is never
    // listed.
    void listFilesInFolderMatchesWildcardsIgnoringCase_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("every file, with or without a dot")
            << u"*.*"_s << QStringList{u".p"_s,      u"B.PDF"_s,  u"README"_s,   u"a.pdf"_s, u"ab.txt"_s,
                                       u"abc.txt"_s, u"c.pdfx"_s, u"e.tar.gz"_s, u"pdf"_s,   u"~a.pdf"_s};
        QTest::newRow("plain star") << u"*"_s
                                    << QStringList{u".p"_s,      u"B.PDF"_s,  u"README"_s,   u"a.pdf"_s, u"ab.txt"_s,
                                                   u"abc.txt"_s, u"c.pdfx"_s, u"e.tar.gz"_s, u"pdf"_s,   u"~a.pdf"_s};
        QTest::newRow("extension in any case") << u"*.pdf"_s << QStringList{u"B.PDF"_s, u"a.pdf"_s, u"~a.pdf"_s};
        QTest::newRow("upper-case pattern") << u"*.PDF"_s << QStringList{u"B.PDF"_s, u"a.pdf"_s, u"~a.pdf"_s};
        QTest::newRow("question mark is one character") << u"a?.txt"_s << QStringList{u"ab.txt"_s};
        QTest::newRow("last extension only") << u"*.gz"_s << QStringList{u"e.tar.gz"_s};
        // "*.p*" matches ".p", so the part before the dot may be empty.
        QTest::newRow("star inside extension")
            << u"*.p*"_s << QStringList{u".p"_s, u"B.PDF"_s, u"a.pdf"_s, u"c.pdfx"_s, u"~a.pdf"_s};
        // "readme.*" matches README, which has no extension at all.
        QTest::newRow("name with any extension or none") << u"readme.*"_s << QStringList{u"README"_s};
        QTest::newRow("nothing matches") << u"*.zip"_s << QStringList();
    }
    void listFilesInFolderMatchesWildcardsIgnoringCase()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        for (const QString& name : {u"README"_s, u"a.pdf"_s, u"B.PDF"_s, u"c.pdfx"_s, u"e.tar.gz"_s, u"pdf"_s,
                                    u"ab.txt"_s, u"abc.txt"_s, u".p"_s, u"~a.pdf"_s})
            QVERIFY(makeFile(dir.filePath(name)));
        QVERIFY(makeFolder(dir.filePath(u"folder.pdf"_s)));

        QCOMPARE(ListFilesInFolder(dir.path(), pattern), expected);
        // A trailing separator on the folder must not change the result, which holds bare names
        // with no folder part.
        QCOMPARE(ListFilesInFolder(dir.path() + u'/', pattern), expected);
    }

    void listFilesInFolderSortsByCodePoint()
    {
        QTemporaryDir dir;
        // UTF-16 order would put the character beyond U+FFFF before the full-width letter.
        const QStringList names{u"Z.pdf"_s, u"a.pdf"_s, u"\u00e9.pdf"_s, u"\uff21.pdf"_s, u"\U0001F600.pdf"_s};
        // Files are made in reverse order, so the listing cannot match creation order by chance.
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            QVERIFY(makeFile(dir.filePath(*it)));
        // Worked case: U+1F600 is stored as the pair D83D DE00, and D83D is below FF21, yet the
        // code point 1F600 is above FF21, so the emoji name must come last.
        QCOMPARE(ListFilesInFolder(dir.path(), u"*.*"_s), names);
    }

    void fileCanBeOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("regular file") << u"b.pdf"_s << true;
        QTest::newRow("folder") << u"asub"_s << false;
        QTest::newRow("named pipe") << u"pipe.pdf"_s << false;
        QTest::newRow("dangling link") << u"dangling.pdf"_s << false;
        QTest::newRow("missing") << u"gone.pdf"_s << false;
        QTest::newRow("empty path") << QString() << false;
    }
    void fileCanBeOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        // The empty path is passed as it is rather than joined to the root, which would name the
        // root folder instead.
        QCOMPARE(FileCanBeOpened(name.isEmpty() ? name : m_root + u'/' + name), expected);
    }

    void anUnreadableFileIsNotListed()
    {
        QTemporaryDir dir;
        const QString secret = dir.filePath(u"secret.pdf"_s);
        QVERIFY(makeFile(secret));
        QVERIFY(makeFile(dir.filePath(u"open.pdf"_s)));
        // Empty permissions take every read bit away from the owner.
        QVERIFY(QFile::setPermissions(secret, {}));

        EnforcedPermissions enforced;
        // When isActive() is false the test is skipped, because root's overrides would leave the
        // file readable.
        if (!enforced.isActive())
            QSKIP("root's permission overrides cannot be lifted here");
        QVERIFY(!FileCanBeOpened(secret));
        // The unreadable file is left out, so only open.pdf remains.
        QCOMPARE(ListFilesInFolder(dir.path(), u"*.pdf"_s), QStringList{u"open.pdf"_s});
    }

    void addFilesOfFolderSkipsLockAndHiddenFiles()
    {
        const QString e(QChar(0xDCE9));
        // Only the root's own files come back, as full paths: ~lock.pdf, .hidden.pdf, the pipe,
        // the dangling link and every subfolder's files are left out, and the Latin-1 name sorts
        // last.
        QCOMPARE(relative(m_root, AddFilesOfFolder(m_root, u"*.*"_s)),
                 (QStringList{u"A.PDF"_s, u"README"_s, u"b.pdf"_s, u"notes.txt"_s, e + u"t"_s + e + u".pdf"_s}));
        // A folder with no files gives an empty list.
        QCOMPARE(AddFilesOfFolder(m_root + u"/empty"_s, u"*.*"_s), QStringList());
    }

    // Tab, U+001F, DEL and U+009F are unsafe; U+00A0 just after the C1 range, a plain blank and an
    // empty name are not.
    void hasUnsafeCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << u"Invoices 2024"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("accented and beyond U+FFFF") << u"caf\u00e9 \U0001F600"_s << false;
        QTest::newRow("tab") << u"a\tb"_s << true;
        QTest::newRow("unit separator") << u"a\u001fb"_s << true;
        QTest::newRow("delete") << u"a\u007f"_s << true;
        QTest::newRow("C1 control") << u"\u009f"_s << true;
        QTest::newRow("no-break space after C1") << u"\u00a0"_s << false;
        QTest::newRow("blank") << u" "_s << false;
    }
    void hasUnsafeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(HasUnsafeCharacters(name), expected);
    }

    // Order traced: the root's own files come first, then the first-level folders' files sorted by
    // folder name (asub, caf, link, zsub), then asub/deep at the second level. Nothing comes from
    // empty, .git, the control-character folder, what?, zalias or asub/up, nor from the pipe, the
    // dangling link or the hidden and ~ files.
    void walkListsOwnFilesFirstThenLevelByLevel_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        // The byte 0xE9 (Latin-1 "é") is carried as U+DCE9, which sorts after every letter.
        const QString e(QChar(0xDCE9));
        const QString ete = e + u"t"_s + e + u".pdf"_s;
        const QString cafe = u"caf"_s + e + u"/in.pdf"_s;
        QTest::newRow("every file")
            << u"*.*"_s
            << QStringList{u"A.PDF"_s,       u"README"_s, u"b.pdf"_s,      u"notes.txt"_s,   ete,
                           u"asub/a1.pdf"_s, cafe,        u"link/o.pdf"_s, u"zsub/z1.pdf"_s, u"asub/deep/d.pdf"_s};
        QTest::newRow("one extension in any case")
            << u"*.pdf"_s
            << QStringList{u"A.PDF"_s,       u"b.pdf"_s,          ete, u"asub/a1.pdf"_s, cafe, u"link/o.pdf"_s,
                           u"zsub/z1.pdf"_s, u"asub/deep/d.pdf"_s};
        QTest::newRow("no file of that kind") << u"*.doc"_s << QStringList();
    }
    void walkListsOwnFilesFirstThenLevelByLevel()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        RecordingReporter reporter;
        QCOMPARE(relative(m_root, FilesOfFolderTree(m_root, pattern, reporter)), expected);
        // The entries that are passed over raise no report.
        QCOMPARE(reporter.reports, QStringList());
    }

    void folderSetIsExtendedBreadthFirstGroupedByParent()
    {
        QTemporaryDir dir;
        for (const QString& folder : {u"b/w"_s, u"a/y"_s, u"a/x/1"_s, u"c"_s})
            QVERIFY(makeFolder(dir.filePath(folder)));
        const QString r = dir.path();
        RecordingReporter reporter;

        // The input order b, a is kept; new folders are appended grouped by parent in that order
        // and sorted within a parent (x before y), and a/x/1 comes only after the whole first
        // level. c is never added because no listed folder holds it.
        QStringList folders{r + u"/b/"_s, r + u"/a/"_s};
        GetSubDirectories2016(folders, reporter);

        QCOMPARE(relative(r, folders), (QStringList{u"b/"_s, u"a/"_s, u"b/w/"_s, u"a/x/"_s, u"a/y/"_s, u"a/x/1/"_s}));
        QCOMPARE(reporter.reports, QStringList());
    }

    void aNamedFolderIsEnteredEvenWhenItsNameStartsWithADot()
    {
        QTemporaryDir dir;
        QVERIFY(makeFolder(dir.filePath(u".config/sub"_s)));
        QVERIFY(makeFolder(dir.filePath(u".config/.cache"_s)));
        QVERIFY(makeFile(dir.filePath(u".config/settings.txt"_s)));
        QVERIFY(makeFile(dir.filePath(u".config/sub/inner.txt"_s)));
        QVERIFY(makeFile(dir.filePath(u".config/.cache/cached.txt"_s)));
        const QString missing = dir.filePath(u"missing/"_s);
        RecordingReporter reporter;

        // The user chose these folders; only the dot-folders found below them are passed over.
        QStringList folders{dir.filePath(u".config/"_s), missing};
        GetSubDirectories2016(folders, reporter);
        // The missing folder stays in the set without a report, and .cache under .config is not
        // added.
        QCOMPARE(folders, (QStringList{dir.filePath(u".config/"_s), missing, dir.filePath(u".config/sub/"_s)}));
        QCOMPARE(relative(dir.path(), FilesOfFolderTree(dir.filePath(u".config"_s), u"*"_s, reporter)),
                 (QStringList{u".config/settings.txt"_s, u".config/sub/inner.txt"_s}));

        const QString home = QDir::currentPath();
        // The guard restores the working folder even when a comparison below fails and returns
        // early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(home); });
        QVERIFY(QDir::setCurrent(dir.filePath(u".config/sub"_s)));
        // A relative root keeps its spelling as a prefix: "." gives ./inner.txt, and ".." from sub
        // walks .config, giving ../settings.txt and ../sub/inner.txt.
        QCOMPARE(FilesOfFolderTree(u"."_s, u"*"_s, reporter), QStringList{u"./inner.txt"_s});
        QCOMPARE(FilesOfFolderTree(u".."_s, u"*"_s, reporter),
                 (QStringList{u"../settings.txt"_s, u"../sub/inner.txt"_s}));
        QCOMPARE(reporter.reports, QStringList());
    }

    void foldersThatDenyAccessAreDroppedSilently_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("no access at all") << 0;
        // Mode 0444 allows listing but not entering, and 0111 allows entering but not listing.
        QTest::newRow("listable but not enterable") << 0444;
        QTest::newRow("enterable but not listable") << 0111;
    }
    void foldersThatDenyAccessAreDroppedSilently()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString r = dir.path();
        for (const QString& folder : {u"closed1/inner"_s, u"closed2"_s, u"open/inner"_s})
            QVERIFY(makeFolder(dir.filePath(folder)));
        for (const QString& file : {u"top.pdf"_s, u"closed1/c1.pdf"_s, u"closed1/inner/i.pdf"_s, u"closed2/c2.pdf"_s,
                                    u"open/o.pdf"_s, u"open/inner/i.pdf"_s})
            QVERIFY(makeFile(dir.filePath(file)));
        // Only the two closed folders lose access; their subfolders and files stay as made.
        for (const QString& folder : {u"closed1"_s, u"closed2"_s})
            QVERIFY(::chmod(QFile::encodeName(dir.filePath(folder)).constData(), mode_t(mode)) == 0);

        QStringList files;
        QStringList folders{r + u"/"_s};
        RecordingReporter reporter;
        {
            // Both calls run while the enforcement object is alive, and the test is skipped when
            // it is not active.
            EnforcedPermissions enforced;
            if (!enforced.isActive())
                QSKIP("root's permission overrides cannot be lifted here");
            files = FilesOfFolderTree(r, u"*.pdf"_s, reporter);
            GetSubDirectories2016(folders, reporter);
        }
        // Access is given back before any comparison, since a failing QCOMPARE returns at once and
        // the temporary folder might then not be removable.
        for (const QString& folder : {u"closed1"_s, u"closed2"_s})
            QFile::setPermissions(dir.filePath(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Closed folders vanish with everything below them, including closed1/inner, which is
        // itself open.
        QCOMPARE(relative(r, files), (QStringList{u"top.pdf"_s, u"open/o.pdf"_s, u"open/inner/i.pdf"_s}));
        // The root entry maps to an empty string because it is the root plus its separator.
        QCOMPARE(relative(r, folders), (QStringList{u""_s, u"open/"_s, u"open/inner/"_s}));
        QCOMPARE(reporter.reports, QStringList());
    }

    void aRootThatDeniesAccessGivesNothing()
    {
        QTemporaryDir dir;
        const QString closed = dir.filePath(u"closed"_s);
        QVERIFY(makeFolder(closed));
        QVERIFY(makeFile(closed + u"/c.pdf"_s));
        QVERIFY(QFile::setPermissions(closed, {}));
        RecordingReporter reporter;
        // The placeholder makes the comparison fail if the walk's result is never assigned.
        QStringList files{u"<not walked>"_s};
        {
            EnforcedPermissions enforced;
            if (!enforced.isActive())
                QSKIP("root's permission overrides cannot be lifted here");
            files = FilesOfFolderTree(closed, u"*.*"_s, reporter);
        }
        // Access is restored before comparing, so the temporary folder can be removed even when a
        // comparison fails.
        QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(files, QStringList());
        QCOMPARE(reporter.reports, QStringList());
    }

    void aLinkBackUpTheTreeIsNotFollowed()
    {
        QTemporaryDir dir;
        QVERIFY(makeFolder(dir.filePath(u"a/b"_s)));
        QVERIFY(makeFile(dir.filePath(u"a/b/f.pdf"_s)));
        // a/b/again points to a and a/self points to a itself; each would loop, yet f.pdf must
        // appear exactly once.
        QVERIFY(QFile::link(dir.filePath(u"a"_s), dir.filePath(u"a/b/again"_s)));
        QVERIFY(QFile::link(u"."_s, dir.filePath(u"a/self"_s)));
        RecordingReporter reporter;

        QCOMPARE(relative(dir.path(), FilesOfFolderTree(dir.filePath(u"a"_s), u"*.*"_s, reporter)),
                 QStringList{u"a/b/f.pdf"_s});
    }

    void aTrailingSeparatorOnTheRootGivesSingleSeparators()
    {
        RecordingReporter reporter;
        const QStringList plain = FilesOfFolderTree(m_root, u"*.*"_s, reporter);
        // With or without a trailing separator the root gives the same paths, and none of them
        // holds a doubled separator.
        QCOMPARE(FilesOfFolderTree(m_root + u'/', u"*.*"_s, reporter), plain);
        for (const QString& path : plain)
            QVERIFY2(!path.contains(u"//"_s), qPrintable(path));
    }

    void anEmptyFolderGivesNothing()
    {
        QTemporaryDir dir;
        RecordingReporter reporter;
        // A folder with no entries at all gives an empty list and no report.
        QCOMPARE(FilesOfFolderTree(dir.path(), u"*.*"_s, reporter), QStringList());
        QCOMPARE(reporter.reports, QStringList());
    }

    void aCancelledWalkGivesNothingAndKeepsTheFolderSet()
    {
        // The flag is set before the call, so the walk must stop before listing anything.
        const std::atomic_bool cancel = true;
        RecordingReporter reporter;
        QCOMPARE(FilesOfFolderTree(m_root, u"*.*"_s, reporter, &cancel), QStringList());

        QStringList folders{m_root + u'/'};
        GetSubDirectories2016(folders, reporter, &cancel);
        // A cancelled extension leaves the folder set exactly as it was.
        QCOMPARE(folders, QStringList{m_root + u'/'});
    }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
