#include "guidance.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestGuidance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpTextSeparatesItsPiecesExactly()
    {
        const QString expected = u"If your PDF file contains for example:\r\rsample data 855-2880 sample data\r"
                                 u"sample data 355.650.5551 sample data\r\rand you check 7 and 10, then\r\r8552880\r"
                                 u"3556505551\r\rwill be successfully extracted.\r\rIn my opinion, the American "
                                 u"default lengths are 7 and 10.\r\rPhone numbers should be separated by spaces in "
                                 u"order for this software to work. Open your files first to make sure this is true "
                                 u"before using this software.\r\n\r\nIf you need to format the results with a "
                                 u"specific appearance (i.e. xxx-xxx-xxxx) please go to "
                                 u"https://maker.example/formatphone/"_s;
        QCOMPARE(helpText(u"https://maker.example"_s), expected);
    }

    void addressesLieBelowTheSite_data()
    {
        QTest::addColumn<QString>("website");
        QTest::newRow("plain") << u"https://maker.example"_s;
        QTest::newRow("trailing separator") << u"https://maker.example/"_s;
    }
    void addressesLieBelowTheSite()
    {
        QFETCH(QString, website);
        QCOMPARE(formatPageAddress(website), u"https://maker.example/excelphone/"_s);
        QCOMPARE(homePageAddress(website), u"https://maker.example/"_s);
        QVERIFY(helpText(website).endsWith(u"go to https://maker.example/formatphone/"_s));
    }
};

QTEST_GUILESS_MAIN(TestGuidance)
#include "tst_guidance.moc"
