// SPDX-License-Identifier: GPL-3.0-or-later
#include "disktextcache.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A container's text with everything an entry holds.
TextCache::Text containerText()
{
    TextCache::Text text;
    text.text = "Call 855-2880\f\fsheet 2125550147\f";
    text.parts = {PagePart{3, 1, u"sheet Invoices"_s}};
    text.containerParts.starts = {PartStart{1, u"a.pdf"_s}, PartStart{3, u"inner.zip > b.xlsx"_s}};
    text.containerParts.unreadable = {UnreadablePart{u"c.pdf"_s, UnreadableReason::Protected, QString()}};
    text.kind = ReaderProtocol::DocumentKind::Zip;
    return text;
}

// Returns the entry files below folder.
QStringList entriesIn(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

bool sameText(const TextCache::Text& a, const TextCache::Text& b)
{
    return a.text == b.text && a.parts == b.parts && a.containerParts == b.containerParts &&
        a.textOfItsOwn == b.textOfItsOwn && a.kind == b.kind;
}

} // namespace

class TestDiskTextCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A text is found by the document's content, whatever its name, and only for the same reader and choices.
    void aTextIsFoundByContentReaderAndChoices()
    {
        QTemporaryDir folder;
        QVERIFY(writeFile(folder.filePath(u"a.zip"_s), "the same bytes"));
        QVERIFY(writeFile(folder.filePath(u"copy of a.zip"_s), "the same bytes"));
        QVERIFY(writeFile(folder.filePath(u"b.zip"_s), "other bytes"));
        const std::shared_ptr<DiskTextCache> cache = DiskTextCache::open(folder.filePath(u"cache"_s), "reader 1");
        QVERIFY(cache);
        const DiskTextCache::Choices choices{true, u"eng"_s, false};
        const std::optional<QByteArray> key = cache->keyOf(folder.filePath(u"a.zip"_s), choices);
        QVERIFY(key);
        QVERIFY(cache->insert(*key, containerText()));

        const std::optional<TextCache::Text> found =
            cache->find(*cache->keyOf(folder.filePath(u"copy of a.zip"_s), choices));
        QVERIFY(found && sameText(*found, containerText()));
        // A process of its own finds it too.
        const DiskTextCache again(cache->folder(), "reader 1");
        QVERIFY(again.keyOf(folder.filePath(u"a.zip"_s), choices) == key);

        const QString a = folder.filePath(u"a.zip"_s);
        for (const std::optional<QByteArray>& other :
             {cache->keyOf(folder.filePath(u"b.zip"_s), choices), cache->keyOf(a, {false, u"eng"_s, false}),
              cache->keyOf(a, {true, u"eng+deu"_s, false}), cache->keyOf(a, {true, u"eng"_s, true}),
              DiskTextCache(cache->folder(), "reader 2").keyOf(a, choices)}) {
            QVERIFY(other && other != key);
            QVERIFY(!cache->find(*other));
        }
        QVERIFY(!cache->keyOf(folder.filePath(u"missing.zip"_s), choices));
    }

    void aDamagedEntryIsNeverTaken_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("a byte changed") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("empty") << 2;
        QTest::newRow("something else in its place") << 3;
    }

    // An entry that a full disk, a crash or another program spoiled is removed, and the text read again.
    void aDamagedEntryIsNeverTaken()
    {
        QFETCH(int, damage);
        QTemporaryDir folder;
        const std::shared_ptr<DiskTextCache> cache = DiskTextCache::open(folder.path(), "reader");
        QVERIFY(cache);
        const QByteArray key = QCryptographicHash::hash("document", QCryptographicHash::Sha256).toHex();
        QVERIFY(cache->insert(key, containerText()));
        const QStringList entries = entriesIn(folder.path());
        QCOMPARE(entries.size(), 1);
        QByteArray bytes = readFile(entries.first());
        switch (damage) {
            case 0:
                bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                break;
            case 1:
                bytes.chop(bytes.size() / 3);
                break;
            case 2:
                bytes.clear();
                break;
            default:
                bytes = "Call 555-0100\f";
        }
        QVERIFY(writeFile(entries.first(), bytes));

        QVERIFY(!cache->find(key));
        QCOMPARE(entriesIn(folder.path()), QStringList());
        QVERIFY(cache->insert(key, containerText()));
        QVERIFY(cache->find(key));
    }

    // Past its limit, the entries used longest ago go first, until the rest take at most nine tenths of it.
    void theLeastRecentlyUsedGoFirst()
    {
        QTemporaryDir folder;
        // Bytes that do not compress, so that each entry takes a little over 10 KB.
        const auto text = [](int seed) {
            TextCache::Text made;
            QRandomGenerator random(static_cast<quint32>(seed));
            made.text.resize(10000);
            random.fillRange(reinterpret_cast<quint32*>(made.text.data()), 10000 / 4);
            return made;
        };
        const auto keyOf = [](int n) {
            return QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Sha256).toHex();
        };
        const std::shared_ptr<DiskTextCache> roomy = DiskTextCache::open(folder.path(), "reader");
        QVERIFY(roomy);
        for (int n = 0; n < 4; ++n) {
            QVERIFY(roomy->insert(keyOf(n), text(n)));
            // The file system's clock may be coarse: each entry is used a second after the one before.
            const QString entry = folder.filePath(QString::fromLatin1(keyOf(n).left(2) + '/' + keyOf(n).mid(2)));
            const timespec times[2] = {{1000 + n, 0}, {1000 + n, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), times, 0), 0);
        }
        // Four entries fit; a fifth takes the cache past its limit.
        const std::shared_ptr<DiskTextCache> cache = DiskTextCache::open(folder.path(), "reader", 42000);
        QVERIFY(cache->find(keyOf(0))); // used now: the newest

        QVERIFY(cache->insert(keyOf(4), text(4)));
        QVERIFY(cache->find(keyOf(0)));
        QVERIFY(!cache->find(keyOf(1)));
        QVERIFY(!cache->find(keyOf(2)));
        QVERIFY(cache->find(keyOf(3)));
        QVERIFY(cache->find(keyOf(4)));
        qint64 total = 0;
        for (const QString& entry : entriesIn(folder.path()))
            total += QFileInfo(entry).size();
        QVERIFY2(total <= 42000 / 10 * 9, qPrintable(QString::number(total)));
    }
};

QTEST_GUILESS_MAIN(TestDiskTextCache)
#include "tst_disktextcache.moc"
