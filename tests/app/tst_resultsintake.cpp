// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultsintake.h"
#include "resultsmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

class TestResultsIntake : public QObject
{
    Q_OBJECT

    static QList<FoundNumber> batch(int first, int count, const QString& file)
    {
        QList<FoundNumber> found;
        for (int i = first; i < first + count; ++i)
            found.append({QString::number(5550000 + i),
                          NumberSource{file, 1, u"Sheet%1"_s.arg(i % 3), i + 1, u"line %1"_s.arg(i)}});
        return found;
    }

private Q_SLOTS:
    // Large batches are made elsewhere and small ones here, yet the list holds them in the order they came, each row
    // with its source, and says it is idle only once the last one is in.
    void batchesJoinTheListInTheOrderTheyCame()
    {
        ResultsModel model(u"Results"_s);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ResultsIntake intake(model);
        QSignalSpy idle(&intake, &ResultsIntake::idle);
        const QList<FoundNumber> small = batch(0, 3, u"/a.txt"_s);
        const QList<FoundNumber> large = batch(3, 30000, u"/b.txt"_s);
        const QList<FoundNumber> smallAgain = batch(30003, 2, u"/c.txt"_s);
        const QList<FoundNumber> largeAgain = batch(30005, 5000, u"/a.txt"_s);

        intake.add(small, {});
        QCOMPARE(model.count(), 3);
        QVERIFY(intake.isIdle());
        intake.add(large, {});
        intake.add(smallAgain, {});
        intake.add(largeAgain, {});
        QVERIFY(!intake.isIdle());
        QVERIFY(idle.wait(60000));
        QVERIFY(intake.isIdle());

        const QList<FoundNumber> all = small + large + smallAgain + largeAgain;
        QCOMPARE(model.count(), all.size());
        for (int row = 0; row < model.count(); ++row) {
            QCOMPARE(model.rows().number(row), all.at(row).number);
            QCOMPARE(model.rowSource(row).first, all.at(row).source);
        }
        QTest::qWait(20);
        QCOMPARE(idle.size(), 1);
    }

    // The filter leaves numbers out of a large batch, and is asked away from the thread the list lives on.
    void theFilterIsAskedOnAWorkerThread()
    {
        ResultsModel model(u"Results"_s);
        ResultsIntake intake(model);
        QSignalSpy idle(&intake, &ResultsIntake::idle);
        std::atomic<bool> askedHere = false;
        QThread* here = QThread::currentThread();
        intake.add(batch(0, 10000, u"/a.txt"_s), [&](const QList<FoundNumber>& found) {
            if (QThread::currentThread() == here)
                askedHere = true;
            QList<FoundNumber> kept;
            for (const FoundNumber& number : found) {
                if (number.number.endsWith(u'7'))
                    kept.append(number);
            }
            return kept;
        });
        QVERIFY(idle.wait(60000));
        QVERIFY(!askedHere);
        QCOMPARE(model.count(), 1000);
        QCOMPARE(model.rows().number(0), u"5550007"_s);
        QCOMPARE(model.rowSource(0).first.line, 8);
    }
};

QTEST_GUILESS_MAIN(TestResultsIntake)
#include "tst_resultsintake.moc"
