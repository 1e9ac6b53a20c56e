// SPDX-License-Identifier: GPL-3.0-or-later
#include "filenames.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the character decodeFileName uses to carry one undecodable byte: 0xDC00 plus the byte
// value, a lone low surrogate. For example, 0xE9 gives U+DCE9.
QString escaped(char byte)
{
    return QString(QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(byte))));
}

} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the raw name bytes and the QString they decode to. In that QString, valid
    // UTF-8 is decoded and each bad byte is escaped. The row also gives what displayFileName
    // shows, where each escape becomes U+FFFD.
    void namesCrossBothWays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("carried");
        QTest::addColumn<QString>("shown");

        const QString fffd{QChar(QChar::ReplacementCharacter)};
        QTest::newRow("ASCII") << QByteArray("/home/a/report 2.pdf") << u"/home/a/report 2.pdf"_s
                               << u"/home/a/report 2.pdf"_s;
        QTest::newRow("valid UTF-8") << QByteArray("/a/caf\xc3\xa9 \xe2\x82\xac.pdf") << u"/a/café €.pdf"_s
                                     << u"/a/café €.pdf"_s;
        QTest::newRow("beyond the first plane")
            << QByteArray("/a/\xf0\x9f\x93\x9e.pdf") << u"/a/📞.pdf"_s << u"/a/📞.pdf"_s;
        // 0xE9 starts a three-byte sequence, but '.' is no continuation byte, so only 0xE9 is
        // escaped and the rest decodes normally.
        QTest::newRow("Latin-1 letter") << QByteArray("/a/caf\xe9.pdf") << u"/a/caf"_s + escaped('\xe9') + u".pdf"_s
                                        << u"/a/caf"_s + fffd + u".pdf"_s;
        QTest::newRow("sequence cut short")
            << QByteArray("/a/\xe2\x82.pdf") << u"/a/"_s + escaped('\xe2') + escaped('\x82') + u".pdf"_s
            << u"/a/"_s + fffd + fffd + u".pdf"_s;
        QTest::newRow("overlong slash") << QByteArray("/a/\xc0\xaf") << u"/a/"_s + escaped('\xc0') + escaped('\xaf')
                                        << u"/a/"_s + fffd + fffd;
        // A UTF-8 encoded surrogate is refused byte by byte. Decoding it to U+DCE9 would make it
        // look like an escaped 0xE9, and encoding would then give back the single byte 0xE9
        // instead of the three input bytes.
        QTest::newRow("encoded surrogate")
            << QByteArray("\xed\xb3\xa9") << escaped('\xed') + escaped('\xb3') + escaped('\xa9') << fffd + fffd + fffd;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                         << escaped('\xf4') + escaped('\x90') + escaped('\x80') + escaped('\x80')
                                         << fffd + fffd + fffd + fffd;
        // Decoding picks up again right after a bad byte: 0xFF is escaped, and the following C3 A9
        // still decodes to é.
        QTest::newRow("valid after invalid") << QByteArray("\xff\xc3\xa9") << escaped('\xff') + u"é"_s << fffd + u"é"_s;
        QTest::newRow("control character kept")
            << QByteArray("/a/line\nbreak") << u"/a/line\nbreak"_s << u"/a/line\nbreak"_s;
        QTest::newRow("empty") << QByteArray() << QString() << QString();
    }

    // Four checks per row: decoding, encoding back to the exact bytes, display, and
    // hasUndecodableBytes. The last is true exactly when the shown form differs from the carried
    // form, that is, when some escape is present.
    void namesCrossBothWays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, carried);
        QFETCH(QString, shown);
        QCOMPARE(decodeFileName(bytes), carried);
        QCOMPARE(encodeFileName(carried), bytes);
        QCOMPARE(displayFileName(carried), shown);
        QCOMPARE(hasUndecodableBytes(carried), carried != shown);
    }

    // This covers 255 × 255 = 65025 names. The trailing 0xA9 is a continuation byte, so it
    // completes, extends or breaks whatever sequence the first two bytes began. Byte 0 is left
    // out, as both loops start at 1.
    void everyByteSurvivesTheRoundTrip()
    {
        // Every byte in every position a name can hold it: alone, after a lead byte, and inside a sequence.
        for (int first = 1; first < 256; ++first) {
            for (int second = 1; second < 256; ++second) {
                QByteArray bytes;
                bytes.append(static_cast<char>(first)).append(static_cast<char>(second)).append('\xa9');
                QCOMPARE(encodeFileName(decodeFileName(bytes)), bytes);
            }
        }
    }

    // For valid UTF-8, including two-, three- and four-byte sequences, decodeFileName agrees with
    // QString::fromUtf8 and adds no escapes.
    void validNamesDecodeAsUtf8()
    {
        const QByteArray bytes("Sample phone list \xd0\x96 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80.pdf");
        QCOMPARE(decodeFileName(bytes), QString::fromUtf8(bytes));
        QVERIFY(!hasUndecodableBytes(decodeFileName(bytes)));
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
