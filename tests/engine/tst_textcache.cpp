// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"
#include "textcache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

TextCache::Key key(const char* path, qint64 size = 1)
{
    return TextCache::Key{QString::fromUtf8(path), size, 1000, QByteArray("hash")};
}

// Returns the text kept for a key, or "none".
QByteArray textOf(const std::optional<TextCache::Text>& kept)
{
    return kept ? kept->text : QByteArray("none");
}

} // namespace

class TestTextCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLeastRecentlyUsedGoFirst()
    {
        TextCache cache(10);
        cache.insert(key("/a"), "aaaa");
        cache.insert(key("/b"), "bbbb");
        QCOMPARE(textOf(cache.find(key("/a"))), QByteArray("aaaa")); // now /b is the least recently used
        cache.insert(key("/c"), "cccc");

        QVERIFY(!cache.find(key("/b")));
        QCOMPARE(textOf(cache.find(key("/a"))), QByteArray("aaaa"));
        QCOMPARE(textOf(cache.find(key("/c"))), QByteArray("cccc"));
        // What went is no longer counted: the two left leave room for two bytes more.
        cache.insert(key("/d"), "dd");
        QCOMPARE(cache.count(), 3);

        // A text larger than the whole limit is never kept, and keeps nothing else from being kept.
        cache.insert(key("/big"), QByteArray(11, 'x'));
        QVERIFY(!cache.find(key("/big")));
        QCOMPARE(cache.count(), 3);
    }

    void theNamedPartsOfPagesAreKeptWithTheText()
    {
        TextCache cache;
        const PageParts parts{{1, 1, u"sheet Invoices"_s}, {2, 3, u"sheet Staff"_s}};
        cache.insert(key("/book.xlsx"), "a\fb\n\n2125550147\f", parts);
        const std::optional<TextCache::Text> kept = cache.find(key("/book.xlsx"));
        QVERIFY(kept);
        QCOMPARE(kept->text, QByteArray("a\fb\n\n2125550147\f"));
        QCOMPARE(kept->parts, parts);
    }

    void aChangedFileIsNotFoundAndReplacesItsOldText()
    {
        TextCache cache(10);
        cache.insert(key("/a", 4), "aaaa");
        QVERIFY(!cache.find(key("/a", 5)));
        TextCache::Key otherPassword = key("/a", 4);
        otherPassword.passwordHash = "other";
        QVERIFY(!cache.find(otherPassword));

        cache.insert(key("/a", 5), "aaaaa");
        QCOMPARE(cache.count(), 1);
        QVERIFY(!cache.find(key("/a", 4)));
        // The old text's bytes went with it: another five fit beside the new text.
        cache.insert(key("/b"), "bbbbb");
        QCOMPARE(textOf(cache.find(key("/a", 5))), QByteArray("aaaaa"));
        QCOMPARE(cache.count(), 2);
    }

    void keysFollowTheFileAndThePassword()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"a.txt"_s);
        QVERIFY(writeFile(path, "one"));
        const std::optional<TextCache::Key> first = TextCache::keyOf(path, u"pw"_s);
        QVERIFY(first);
        QCOMPARE(first->size, 3);
        QCOMPARE(TextCache::keyOf(path, u"pw"_s), first);
        QVERIFY(!first->passwordHash.contains("pw"));
        QVERIFY(TextCache::keyOf(path, u"other"_s) != first);

        // Same size, another modification time.
        const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        QVERIFY(TextCache::keyOf(path, u"pw"_s) != first);

        QVERIFY(!TextCache::keyOf(folder.path(), QString()));
        QVERIFY(!TextCache::keyOf(folder.filePath(u"missing.txt"_s), QString()));
    }
};

QTEST_GUILESS_MAIN(TestTextCache)
#include "tst_textcache.moc"
