// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Each test gives Settings its own file in a temporary folder, except the per-user store test, so
// stored values never leak between tests.
class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Absent keys read as defaults: "pdf" for the extension, the text "0" for loads, and empty for
    // the rest. A key stored as empty reads back empty rather than falling back to "pdf".
    void absentKeysGiveTheirDefaultsAndEmptyValuesStayEmpty()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"s.conf"_s));
        QCOMPARE(settings.extension(), u"pdf"_s);
        QCOMPARE(settings.lastFolder(), QString());
        QCOMPARE(settings.loads(), u"0"_s);
        QCOMPARE(settings.snapshot(), QString());

        settings.setExtension(QString());
        QCOMPARE(settings.extension(), QString());
    }

    // Each setter writes at once. A second Settings on the same file sees the values while the
    // first still exists. A phone length n is stored under the key "Length" followed by n, inside
    // the named section.
    void valuesAreWrittenAtOnceUnderTheSection()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"s.conf"_s);
        Settings settings(file);
        settings.setPhoneLength(5, 1);
        settings.setLastFolder(u"/home/user/docs"_s);

        Settings reread(file);
        QCOMPARE(reread.phoneLength(5), u"1"_s);
        QCOMPARE(reread.lastFolder(), u"/home/user/docs"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QVERIFY(content.contains("[Dialgleaner]"));
        QVERIFY(content.contains("Length5=1"));
    }

    // The no-argument constructor uses the per-user store. The expected path is built from
    // XDG_CONFIG_HOME, so this passes only when that variable is set.
    void perUserStoreLivesUnderMarrowfen()
    {
        Settings settings;
        settings.setExtension(u"txt"_s);
        const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Marrowfen/Dialgleaner.conf"_s;
        QVERIFY2(QFile::exists(file), qPrintable(file));
    }

    // On a file with nothing stored, firstStart is true when given 1 and false when given 4.
    // setValue with phoneLengthKey writes raw text, which lets the stored values 2 and 3 be tried.
    // boxes is indexed by length.
    void phoneLengthBoxesAreReadAsStored()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"s.conf"_s));
        QVERIFY(settings.phoneLengthStates(1).firstStart);
        QVERIFY(!settings.phoneLengthStates(4).firstStart);
        settings.setPhoneLength(2, 1);
        settings.setPhoneLength(6, 0);
        settings.setValue(Settings::phoneLengthKey(15), u"2"_s);
        settings.setValue(Settings::phoneLengthKey(3), u"3"_s);
        const Settings::PhoneLengthStates states = settings.phoneLengthStates(4);
        QCOMPARE(states.boxes[2], std::optional<int>(1));
        QCOMPARE(states.boxes[6], std::optional<int>(0));
        QCOMPARE(states.boxes[15], std::optional<int>(2));
        // A value no box can take is told apart, so the window can report it and store the default.
        QCOMPARE(states.boxes[3], std::optional<int>());
    }

    // "ReadScannedPages" is ticked until unticked, "KeepOnlyValid" unticked until ticked.
    void boxSettingsKeepTheirState_data()
    {
        // For each key there are four rows: nothing stored, "1", "0", and the unreadable "yes".
        // Nothing stored and "yes" both give that key's first-start state.
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("ticked");
        // addRow's "%s" needs a C string, so the key is converted to Latin-1 bytes that stay alive
        // for the loop body.
        for (const auto& [key, atFirst] : {std::pair{u"ReadScannedPages"_s, true}, {u"KeepOnlyValid"_s, false}}) {
            const QByteArray name = key.toLatin1();
            QTest::addRow("%s, first start", name.constData()) << key << std::optional<QString>() << atFirst;
            QTest::addRow("%s, ticked", name.constData()) << key << std::optional<QString>(u"1"_s) << true;
            QTest::addRow("%s, unticked", name.constData()) << key << std::optional<QString>(u"0"_s) << false;
            QTest::addRow("%s, edited by hand", name.constData()) << key << std::optional<QString>(u"yes"_s) << atFirst;
        }
    }
    // Whatever was stored before, toggling writes exactly "0" or "1", and reading then gives the
    // new state. So even a hand-edited "yes" is replaced by a clean value.
    void boxSettingsKeepTheirState()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, ticked);
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"s.conf"_s));
        const bool scanned = key == u"ReadScannedPages"_s;
        const auto read = [&] { return scanned ? settings.readScannedPages() : settings.keepOnlyValid(); };
        // An empty optional leaves the key absent, which gives the first-start row.
        if (stored)
            settings.setValue(key, *stored);
        QCOMPARE(read(), ticked);

        if (scanned)
            settings.setReadScannedPages(!ticked);
        else
            settings.setKeepOnlyValid(!ticked);
        QCOMPARE(settings.value(key), ticked ? u"0"_s : u"1"_s);
        QCOMPARE(read(), !ticked);
    }

    // The region is stored exactly as given under "Region", reads empty when unset, and is seen by
    // a fresh Settings on the same file.
    void regionIsStoredAsGiven()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"s.conf"_s));
        QCOMPARE(settings.region(), QString());
        settings.setRegion(u"GB"_s);
        QCOMPARE(settings.value(u"Region"_s), u"GB"_s);
        QCOMPARE(Settings(dir.filePath(u"s.conf"_s)).region(), u"GB"_s);
    }

    // lenientNumber reads a leading number and rounds it: "2abc" gives 2 and "0.6" gives 1.
    // Leading blanks are skipped. No range check applies, so "7" stays 7. Text with no number
    // gives 0, and so does a number too large for int.
    void lenientNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("one") << u"1"_s << 1;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("words") << u"yes"_s << 0;
        QTest::newRow("leading number") << u"2abc"_s << 2;
        QTest::newRow("rounded") << u"0.6"_s << 1;
        QTest::newRow("blank first") << u" 1"_s << 1;
        QTest::newRow("out of range stays") << u"7"_s << 7;
        QTest::newRow("huge") << u"99999999999999"_s << 0;
    }
    void lenientNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(Settings::lenientNumber(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
