// SPDX-License-Identifier: GPL-3.0-or-later
#include "guidance.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// TestGuidance checks the help text, help link and page addresses built from a GuidancePages
// value, first with a web site and then with only local help folders.
class TestGuidance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpTextSeparatesItsPiecesExactly()
    {
        // The paragraphs are separated by bare carriage returns, and only the final paragraph
        // follows a carriage-return and line-feed pair, so QCOMPARE fails on any change to a
        // separator as well as to the wording.
        const QString expected = u"If your PDF file contains for example:\r\rsample data 855-2880 sample data\r"
                                 u"sample data 355.650.5551 sample data\r\rand you check 7 and 10, then\r\r8552880\r"
                                 u"3556505551\r\rwill be successfully extracted.\r\rIn my opinion, the American "
                                 u"default lengths are 10 and 11.\r\rPhone numbers should be separated by spaces in "
                                 u"order for this software to work. Open your files first to make sure this is true "
                                 u"before using this software.\r\n\r\nIf you need to format the results with a "
                                 u"specific appearance (i.e. xxx-xxx-xxxx) please go to "
                                 u"https://maker.example/formatphone/"_s;
        // Help folders are left empty here, so the site alone decides where the closing sentence
        // points.
        QCOMPARE(helpText({.website = u"https://maker.example"_s, .helpFolders = {}}), expected);
    }

    // The two rows differ only by a trailing slash; both must give the same addresses, so no
    // doubled separator may appear when a page name is joined to the site.
    void addressesLieBelowTheSite_data()
    {
        QTest::addColumn<QString>("website");
        QTest::newRow("plain") << u"https://maker.example"_s;
        QTest::newRow("trailing separator") << u"https://maker.example/"_s;
    }
    void addressesLieBelowTheSite()
    {
        QFETCH(QString, website);
        // A help folder is given as well, yet every expected address is on the site, so a site
        // takes precedence over local folders.
        const GuidancePages pages{.website = website, .helpFolders = {u"/usr/share/dialgleaner/help"_s}};
        // The format page and the help link lead to different pages: excelphone here, formatphone
        // in the text and link below.
        QCOMPARE(formatPageUrl(pages), QUrl(u"https://maker.example/excelphone/"_s));
        QCOMPARE(homePageUrl(pages), QUrl(u"https://maker.example/"_s));
        QVERIFY(helpText(pages).endsWith(u"go to https://maker.example/formatphone/"_s));
        QCOMPARE(helpLink(pages).text, u"https://maker.example/formatphone/"_s);
        QCOMPARE(helpLink(pages).url, QUrl(u"https://maker.example/formatphone/"_s));
    }

    // Beside the build first, then where the program is installed; a page found nowhere is looked for where an
    // installed program keeps it.
    void withoutASiteTheShippedPagesOpen_data()
    {
        QTest::addColumn<QStringList>("holding");
        QTest::addColumn<QString>("opened");
        QTest::newRow("beside the build") << QStringList{u"build"_s, u"installed"_s} << u"build"_s;
        QTest::newRow("installed only") << QStringList{u"installed"_s} << u"installed"_s;
        QTest::newRow("nowhere") << QStringList{} << u"installed"_s;
    }
    void withoutASiteTheShippedPagesOpen()
    {
        QFETCH(QStringList, holding);
        QFETCH(QString, opened);
        // Each row gets its own empty directory, so pages written for one row never show up in
        // another.
        QTemporaryDir root;
        for (const QString& folder : std::as_const(holding)) {
            // Each holding folder gets both pages, since the format page and the help link are
            // looked up separately.
            QVERIFY(writeFile(root.filePath(folder + u"/excelphone.html"_s), "<!DOCTYPE html>"));
            QVERIFY(writeFile(root.filePath(folder + u"/formatphone.html"_s), "<!DOCTYPE html>"));
        }
        // With no site, the folders are searched in list order, build before installed.
        const GuidancePages pages{.website = {},
                                  .helpFolders = {root.filePath(u"build"_s), root.filePath(u"installed"_s)}};
        // For the "nowhere" row no file exists, yet the expected address is still the installed
        // folder's path.
        QCOMPARE(formatPageUrl(pages), QUrl::fromLocalFile(root.filePath(opened + u"/excelphone.html"_s)));
        // The text shows only the bare file name, while the link's URL below carries the full
        // local path.
        QVERIFY(helpText(pages).endsWith(u"please go to formatphone.html"_s));
        QCOMPARE(helpLink(pages).text, u"formatphone.html"_s);
        QCOMPARE(helpLink(pages).url, QUrl::fromLocalFile(root.filePath(opened + u"/formatphone.html"_s)));
        // Without a site there is no home page.
        QVERIFY(homePageUrl(pages).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGuidance)
#include "tst_guidance.moc"
