// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorreport.h"
#include "locations.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestErrorReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportTextJoinsItsPiecesExactly()
    {
        const QString text =
            errorReportText(u"File not found"_s, Location::PushButton7_Click, 162, u"help@maker.example"_s);
        QCOMPARE(text,
                 u"File not found\r\nin Quorvale2021/08/31.Form1.PushButton7_Click at line 162\r\r"
                 "Please email screenshot of this message to help@maker.example"_s);
    }

    // An empty address drops both the "\r\r" separator and the request, so the text ends right
    // after the line number.
    void reportWithoutAnAddressAsksForNoEmail()
    {
        QCOMPARE(errorReportText(u"File not found"_s, Location::PushButton7_Click, 162, QString()),
                 u"File not found\r\nin Quorvale2021/08/31.Form1.PushButton7_Click at line 162"_s);
    }

    void failureBeforeFirstStatementReportsLineZero()
    {
        RecordingReporter reporter;
        ErrorTrap trap(Location::Form_Load, reporter);
        trap.report(u"Early"_s);
        QCOMPARE(reporter.reports.size(), 1);
        // The report goes on after "\r\r" only when the build names a support address.
        QVERIFY((reporter.reports.first() + u"\r\r"_s).contains(u"Form_Load at line 0\r\r"_s));
    }

    // step(line, body) runs body and returns true when it completes. When body throws, step
    // returns false and files one report, and the trap stays usable so later steps still run. Both
    // the project's Failure and a std::exception are caught. For the latter, its what() text
    // becomes the first line of the report.
    void failedStepIsReportedAndTheHandlerGoesOn()
    {
        RecordingReporter reporter;
        ErrorTrap trap(Location::PushButton9_Click, reporter);
        QStringList ran;

        QVERIFY(trap.step(100, [&] { ran << u"100"_s; }));
        QVERIFY(!trap.step(102, [&] { throw Failure(u"Permission denied"_s); }));
        QVERIFY(!trap.step(104, [&] { throw std::runtime_error("Out of memory"); }));
        QVERIFY(trap.step(106, [&] { ran << u"106"_s; }));

        // Only the bodies that finished added to ran: 100 and 106. The throwing steps at 102 and
        // 104 left nothing behind.
        QCOMPARE(ran, (QStringList{u"100"_s, u"106"_s}));
        QCOMPARE(reporter.reports.size(), 2);
        // Each report carries the line of the step that threw, here 102. Adding "\r\r" lets the
        // same prefix match whether or not the build appends the email request.
        QVERIFY((reporter.reports[0] + u"\r\r"_s)
                    .startsWith(u"Permission denied\r\nin Quorvale2021/08/31.Form1.PushButton9_Click "
                                "at line 102\r\r"_s));
        QVERIFY(reporter.reports[1].startsWith(u"Out of memory\r\n"_s));
        QVERIFY((reporter.reports[1] + u"\r\r"_s).contains(u"at line 104\r\r"_s));
    }

    // condition(line, test) returns the test's own value. A test that throws is reported and
    // counts as true, so the handler enters the then-part, as the row at 140 shows. Plain false
    // and true pass through without any report, which leaves exactly one report.
    void failedConditionEntersTheThenPart()
    {
        RecordingReporter reporter;
        ErrorTrap trap(Location::Form_Load, reporter);

        QVERIFY(trap.condition(140, []() -> bool { throw Failure(u"Type mismatch"_s); }));
        QVERIFY(!trap.condition(142, [] { return false; }));
        QVERIFY(trap.condition(144, [] { return true; }));
        QCOMPARE(reporter.reports.size(), 1);
        QVERIFY(reporter.reports.first().contains(u"at line 140"_s));
    }

    // The set keeps only distinct strings, so a size of 19 for 19 entries proves no two procedures
    // share a location. Every location must start with "in " and end with a space to fit into the
    // report text. Exactly one, GetSubDirectories2016, lies under the second prefix. All the
    // others lie under the main form prefix.
    void everyReportingProcedureHasItsOwnLocation()
    {
        const QStringList locations{Location::ReadFileToStringFSOLine,
                                    Location::NoTextPDF,
                                    Location::ListView1_Click,
                                    Location::PushButton1_Click,
                                    Location::PushButton3_Click,
                                    Location::PushButton4_Click,
                                    Location::GetSubDirectories2016,
                                    Location::PushButton7_Click,
                                    Location::PushButton2_Click,
                                    Location::SaveListviewAsCommaDelimToFile,
                                    Location::PushButton6_Click,
                                    Location::SaveListviewProperlySpaced,
                                    Location::PushButton8_Click,
                                    Location::PushButton9_Click,
                                    Location::PushButton12_Click,
                                    Location::PushButton11_Click,
                                    Location::PushButton5_Click,
                                    Location::PushButton10_Click,
                                    Location::Form_Load};
        QCOMPARE(QSet<QString>(locations.begin(), locations.end()).size(), 19);
        for (const QString& location : locations) {
            QVERIFY2(location.endsWith(u' ') && location.startsWith(u"in "_s), qPrintable(location));
            const bool walk = location == Location::GetSubDirectories2016;
            QCOMPARE(location.startsWith(u"in Brintell2021/08/31.AddFolder."_s), walk);
            QCOMPARE(location.startsWith(u"in Quorvale2021/08/31."_s), !walk);
        }
    }
};

// The test runs with a console application only, since nothing here needs a window.
QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
