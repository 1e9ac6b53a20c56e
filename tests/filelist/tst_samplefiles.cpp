// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplefiles.h"
#include "settings.h"
#include "textlistmodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Creates or truncates path and writes a single byte; true only when both the open and the
// one-byte write succeed.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}
} // namespace

class TestSampleFiles : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init can swap in a fresh folder for every test function; replacing
    // the pointer deletes the previous folder and everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the "Samples" folder inside the current temporary folder, created anew by init
    // before each test.
    QString m_samples;

    QString sample(const QString& name) const { return m_samples + u'/' + name; }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_samples = m_dir->filePath(u"Samples"_s);
        QVERIFY(QDir().mkdir(m_samples));
    }

    void scrambleShiftsByTheRepeatingKey()
    {
        // 'a' (97) + 'q' (113) = 210 and '~' (126) + 'u' (117) = 243. "é" is C3 A9 in UTF-8: 195 + 113 and
        // 169 + 117 pass 255 and wrap to 53 and 31.
        QCOMPARE(ScrambleText(u"a~"_s, u"quillmot"_s), QString::fromLatin1("\xD2\xF3"));
        QCOMPARE(ScrambleText(u"é"_s, u"qu"_s), QString::fromLatin1("5\x1F"));
        // Nine letters against an eight-letter key: positions 0 and 8 fall on the same key letter
        // and must match, while positions 0 and 1 use 'q' and 'u' and must differ.
        const QString scrambled = ScrambleText(u"aaaaaaaaa"_s, u"quillmot"_s);
        QCOMPARE(scrambled.at(0), scrambled.at(8));
        QVERIFY(scrambled.at(0) != scrambled.at(1));
    }

    void scrambleRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("paths") << u"/opt/dialgleaner/Samples/a b.pdf|/opt/dialgleaner/Samples/Ünïcode.pdf"_s;
        QTest::newRow("beyond Latin-1") << u"/home/用户/Samples/Пример.pdf"_s;
        QTest::newRow("every byte wraps") << QString::fromLatin1("\x01\x7F\xFF\xFE");
    }

    // Every scrambled character lies in 1..255, so none is NUL and each fits in one byte;
    // unscrambling with the same key must restore the text, including empty and non-Latin-1 input.
    void scrambleRoundTrips()
    {
        QFETCH(QString, text);
        const QString key = QString::fromUtf16(SnapshotScrambleKey);
        const QString scrambled = ScrambleText(text, key);
        QVERIFY(!scrambled.contains(QChar(0)));
        for (QChar c : scrambled)
            QVERIFY(c.unicode() >= 1 && c.unicode() <= 255);
        QCOMPARE(UnscrambleText(scrambled, key), text);
    }

    void snapshotRecordsTheFolderOnceAndLoadsWhatStillExists()
    {
        for (const QString& name : {u"b.pdf"_s, u"a.pdf"_s, u"no dot"_s, u"c.PDF"_s})
            QVERIFY(touch(sample(name)));
        Settings settings(m_dir->filePath(u"settings.conf"_s));
        RecordSampleSnapshot(settings, m_samples);
        QVERIFY(!settings.snapshot().isEmpty());
        // The stored value is scrambled, so no plain file name shows in it.
        QVERIFY(!settings.snapshot().contains(u"a.pdf"_s));

        // The value survives the file: a copy is read from disk, not from the store's cache of the original.
        QVERIFY(QFile::copy(m_dir->filePath(u"settings.conf"_s), m_dir->filePath(u"copy.conf"_s)));
        Settings reread(m_dir->filePath(u"copy.conf"_s));
        TextListModel list(u"File(s)"_s);
        // Loading returns every recorded file in name order, whatever its extension or lack of
        // one, as full paths in the Samples folder.
        QCOMPARE(LoadSampleFiles(reread, list),
                 (QStringList{sample(u"a.pdf"_s), sample(u"b.pdf"_s), sample(u"c.PDF"_s), sample(u"no dot"_s)}));

        QVERIFY(QFile::remove(sample(u"b.pdf"_s)));
        list.appendRows({sample(u"a.pdf"_s), sample(u"C.pdf"_s)});
        // b.pdf is gone and a.pdf is already listed, so both are skipped; the listed "C.pdf"
        // differs from c.PDF only in case and does not hide it.
        QCOMPARE(LoadSampleFiles(reread, list), (QStringList{sample(u"c.PDF"_s), sample(u"no dot"_s)}));
    }

    void emptyFolderRecordsNothingAndLoadsNothing()
    {
        Settings settings(m_dir->filePath(u"settings.conf"_s));
        RecordSampleSnapshot(settings, m_samples);
        // An empty folder still writes the Snapshot key, but with an empty value, and loading from
        // it gives nothing.
        QVERIFY(settings.contains(u"Snapshot"_s));
        QCOMPARE(settings.snapshot(), QString());
        QCOMPARE(LoadSampleFiles(settings, TextListModel(u"File(s)"_s)), QStringList());

        // A folder that does not exist also leaves the snapshot empty rather than failing.
        RecordSampleSnapshot(settings, m_dir->filePath(u"missing"_s));
        QCOMPARE(settings.snapshot(), QString());
    }

    void onlyTextFilesLeftBesideSamplesAreDeleted()
    {
        for (const QString& name : {u"a.pdf"_s, u"b.PDF"_s, u"shipped.txt"_s, u"notes.txt.pdf"_s, u"d.pdf"_s})
            QVERIFY(touch(sample(name)));
        Settings settings(m_dir->filePath(u"settings.conf"_s));
        RecordSampleSnapshot(settings, m_samples);
        // Left by converting a sample beside itself, and files of the user's own.
        for (const QString& name :
             {u"a.txt"_s, u"b.txt"_s, u"notes.txt.txt"_s, u"notes.txt"_s, u"B.TXT"_s, u"A.txt"_s, u"mine.txt"_s})
            QVERIFY(touch(sample(name)));
        QVERIFY(QDir().mkdir(sample(u"d.txt"_s)));

        // Only a.txt, b.txt and notes.txt.txt go: each is a recorded sample's name with its last
        // extension replaced by ".txt". A.txt and B.TXT differ in case, notes.txt lacks the .pdf
        // step, shipped.txt and mine.txt match no such name, and the folder d.txt is not a file.
        DeleteSampleTextFiles(settings, m_samples);
        // Both lists are sorted so the comparison ignores the order in which the folder returns
        // its entries.
        QStringList left = QDir(m_samples).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.sort();
        QStringList kept{u"a.pdf"_s, u"A.txt"_s,    u"b.PDF"_s,     u"B.TXT"_s,         u"d.pdf"_s,
                         u"d.txt"_s, u"mine.txt"_s, u"notes.txt"_s, u"notes.txt.pdf"_s, u"shipped.txt"_s};
        kept.sort();
        QCOMPARE(left, kept);
    }

    // Matching is exact: a different case or a trailing blank is no match, and an empty list holds
    // not even the empty string.
    void listContainsTextComparesExactly()
    {
        TextListModel list(u"File(s)"_s);
        QVERIFY(!ListContainsText(list, QString()));
        list.appendRows({u"/a/One.pdf"_s, u"/a/two.pdf"_s});
        QVERIFY(ListContainsText(list, u"/a/two.pdf"_s));
        QVERIFY(!ListContainsText(list, u"/a/one.pdf"_s));
        QVERIFY(!ListContainsText(list, u"/a/two.pdf "_s));
    }
};

QTEST_GUILESS_MAIN(TestSampleFiles)
#include "tst_samplefiles.moc"
