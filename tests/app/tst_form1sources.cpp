// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "form1.h"
#include "phonefactslookup.h"
#include "resultsmodel.h"
#include "settings.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textlistmodel.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A two-page document whose name needs quoting in a comma-delimited file, and a text file whose form feed starts
// its second page. 212-555-0147 occurs three times in two files.
const QString PdfName = u"Offices, \"east\".pdf"_s;
const QList<QStringList> PdfPages{
    {u"Head office"_s, u"Call 212-555-0147 today"_s},
    {u"Branches"_s, u"Chicago and New York"_s, u"Sales 312-555-0199 or 212-555-0147"_s},
};
const QString TextName = u"notes.txt"_s;
const QByteArray TextBytes = "  Fax 212-555-0147  \n\fpage two line one\nand 415-555-0123\n";

// The offscreen platform cannot raise a window or grab the keyboard, and says so whenever a tooltip or a menu
// shows; those two complaints are let through while every other warning still fails the test.
class OffscreenPopupNoise final
{
public:
    // Keeps the handler it replaces, to forward messages to and to put back on destruction.
    OffscreenPopupNoise() { s_previous = qInstallMessageHandler(&filter); }
    ~OffscreenPopupNoise() { qInstallMessageHandler(s_previous); }
    // Copying is deleted; a copy's destructor would reinstall the previous handler a second time.
    OffscreenPopupNoise(const OffscreenPopupNoise&) = delete;
    OffscreenPopupNoise& operator=(const OffscreenPopupNoise&) = delete;

private:
    // Only these two exact warning texts are swallowed. Every other message of any type goes on to
    // the previous handler.
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg &&
            (message == u"This plugin does not support raise()"_s ||
             message == u"This plugin does not support grabbing the keyboard"_s))
            return;
        s_previous(type, context, message);
    }

    // Static because a message handler is a plain function with no object. Two instances must not
    // overlap, or the second would record filter itself as the previous handler.
    static inline QtMessageHandler s_previous = nullptr;
};

// Results of a run over both documents, in order: PDF page 1, PDF page 2 (two numbers), then the
// text file's two numbers. Separators are stripped, and repeats stay.
const QStringList Numbers{u"2125550147"_s, u"3125550199"_s, u"2125550147"_s, u"2125550147"_s, u"4155550123"_s};

// The facts columns of a number in the window's forms with sources, as the installed libphonenumber's metadata has
// them for the region of a first start in the tests' locale, which names no country.
QString factsColumns(const QString& number, QChar separator)
{
    // Starts with an empty field, so the join puts a separator first and the columns can be
    // appended straight after the Text column. With ',' a location containing a comma is quoted;
    // for example, "New York, NY" becomes "\"New York, NY\"".
    const PhoneFacts facts = PhoneFactsLookup(u"US"_s).facts(number, number);
    const QString location =
        separator == u',' && facts.location.contains(u',') ? u'"' + facts.location + u'"' : facts.location;
    return QStringList{QString(),    facts.e164, facts.valid ? u"Yes"_s : u"No"_s, phoneTypeWords(facts.type),
                       facts.region, location}
        .join(separator);
}

// The tooltip line of a number, from the same metadata.
QString factsLine(const QString& number)
{
    // The leading newline puts the facts on their own line below the found line and text.
    return u"\n"_s + PhoneFactsLookup(u"US"_s).describe(number, number);
}

// One line of each kind of number, with facts that numbering plans fix: New York's 212, London's 20 (a GB number, not
// a US one) and an area code that cannot begin with 0.
const QByteArray KindsText = "Call (212) 234-5678\nLondon 020 7946 0958\nRef 012 234 5678\n";

} // namespace

// Where each result was found, as the window tells it: the row tooltips and the results list's context menu, on the
// real window after a real run.
class TestForm1Sources : public QObject
{
    Q_OBJECT

private:
    Form1& window() { return m_window->form(); }
    // The results list and actions are looked up by object name on the window.
    QAbstractItemView* resultsList() { return m_window->control<QAbstractItemView>(u"ListView2"_s); }
    QAction* action(const QString& name) { return m_window->control<QAction>(name); }

    QString pdfPath() const { return m_window->dataFile(PdfName); }
    QString textPath() const { return m_window->dataFile(TextName); }

    // Runs over both documents with the lengths ticked at a first start (10 and 11), and forgets the closing message.
    void runOverBothDocuments()
    {
        QVERIFY(writeTextPdf(pdfPath(), PdfPages));
        QVERIFY(writeFile(textPath(), TextBytes));
        m_window->fileList().setRows({pdfPath(), textPath()});
        // PushButton7 starts the run. Waiting for both no extraction and a message matters because
        // the closing message arrives once the run is done.
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting() && !requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).constLast().text, u"Done."_s);
        QCOMPARE(m_window->results().numbers(), Numbers);
        // Cleared so each test's dialog counts start at zero after the run.
        Dialogs::reset();
    }

    // Returns the tooltip shown when the pointer rests at point of the results list's viewport.
    QString toolTipAt(const QPoint& point)
    {
        QWidget* viewport = resultsList()->viewport();
        // A ToolTip help event sent straight to the viewport, as resting the pointer would. The
        // result is empty when no tooltip appears.
        QHelpEvent event(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QCoreApplication::sendEvent(viewport, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    QString toolTipOfRow(int row)
    {
        const QModelIndex index = resultsList()->model()->index(row, 0);
        // Scrolled into view first so the row's rectangle lies inside the viewport.
        resultsList()->scrollTo(index);
        return toolTipAt(resultsList()->visualRect(index).center());
    }

    // Opens the context menu over row and returns it, shown.
    QMenu* openMenuOver(int row)
    {
        QWidget* viewport = resultsList()->viewport();
        const QModelIndex index = resultsList()->model()->index(row, 0);
        resultsList()->scrollTo(index);
        const QPoint point = resultsList()->visualRect(index).center();
        // The window's menu is found by name afterwards. Null is returned unless it is visible, so
        // a test can assert that it opened.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QCoreApplication::sendEvent(viewport, &event);
        auto* menu = m_window->control<QMenu>(u"resultsMenu"_s);
        return menu && menu->isVisible() ? menu : nullptr;
    }

    std::optional<WindowFixture> m_window;
    // An optional so tests can remove and reinstall the filter around a window restart.
    std::optional<OffscreenPopupNoise> m_noise;

private Q_SLOTS:
    void initTestCase() { WindowFixture::prepareApplication(); }

    void init()
    {
        m_window.emplace();
        m_window->start();
        // The filter goes in after start, and cleanup takes it out before the window goes, in
        // reverse order.
        m_noise.emplace();
    }

    void cleanup()
    {
        // Hidden so a tooltip left visible by one test is not read by the next one's toolTipAt.
        QToolTip::hideText();
        m_noise.reset();
        m_window.reset();
    }

    void rowToolTipsSayWhereAndHowOften()
    {
        runOverBothDocuments();
        // The same facts line follows every row of the 212 number.
        const QString nyc = factsLine(u"2125550147"_s);
        // Row 2 is the 212 number's second hit, on the same PDF line as the 312 number.
        QCOMPARE(toolTipOfRow(0), u"Found in %1, page 1, line 2:\nCall 212-555-0147 today"_s.arg(pdfPath()) + nyc);
        QCOMPARE(toolTipOfRow(2),
                 u"Found in %1, page 2, line 3:\nSales 312-555-0199 or 212-555-0147"_s.arg(pdfPath()) + nyc);
        QCOMPARE(toolTipOfRow(3), u"Found in %1, page 1, line 1:\nFax 212-555-0147"_s.arg(textPath()) + nyc);

        // PushButton12 keeps the first of each repeated number. Its tooltip then counts the other
        // hits: three in all, across the PDF and the text file, so 2 more in 2 files.
        m_window->click(u"PushButton12"_s);
        QCOMPARE(m_window->results().numbers(), (QStringList{u"2125550147"_s, u"3125550199"_s, u"4155550123"_s}));
        QCOMPARE(toolTipOfRow(0),
                 u"Found in %1, page 1, line 2:\nCall 212-555-0147 today\n"
                 "Also found 2 more times, in 2 files in all."_s.arg(pdfPath()) +
                     nyc);
        // After the repeats go, row 2 is the 415 number from the text file's second page.
        QCOMPARE(toolTipOfRow(2),
                 u"Found in %1, page 2, line 2:\nand 415-555-0123"_s.arg(textPath()) + factsLine(u"4155550123"_s));

        // A row typed in by no run, and the blank below the rows, keep the list's own tooltip.
        m_window->results().appendRows({u"5550000000"_s});
        const QString listTip = resultsList()->toolTip();
        QVERIFY(!listTip.isEmpty());
        QCOMPARE(toolTipOfRow(3), listTip);
        // A point 5 pixels in and 2 above the viewport's bottom, below the three number rows and
        // the typed one.
        QCOMPARE(toolTipAt(QPoint(5, resultsList()->viewport()->height() - 2)), listTip);
    }

    // The same three numbers read differently per region. Changing the region rewrites the
    // tooltips without another run, and the choice survives a restart.
    void toolTipsSayWhatEachNumberIsForTheChosenRegion()
    {
        QVERIFY(writeFile(textPath(), KindsText));
        m_window->fileList().setRows({textPath()});
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting() && !requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        // Found by the ticked lengths, so the 11-digit London number and the one starting with 0
        // are kept too.
        QCOMPARE(m_window->results().numbers(), (QStringList{u"2122345678"_s, u"02079460958"_s, u"0122345678"_s}));

        const QString where = u"Found in %1, page 1, line %2:\n%3\n"_s;
        QCOMPARE(toolTipOfRow(0),
                 where.arg(textPath()).arg(1).arg(u"Call (212) 234-5678"_s) +
                     u"Valid US number, fixed line or mobile: +1 212-234-5678 (New York, NY)"_s);
        QCOMPARE(toolTipOfRow(1),
                 where.arg(textPath()).arg(2).arg(u"London 020 7946 0958"_s) + u"Not a valid number in the US"_s);
        QCOMPARE(toolTipOfRow(2),
                 where.arg(textPath()).arg(3).arg(u"Ref 012 234 5678"_s) + u"Not a valid number in the US"_s);

        // Chosen as a user does, by typing the code into the chooser.
        auto* chooser = m_window->control<QComboBox>(u"regionComboBox"_s);
        QCOMPARE(chooser->currentData().toString(), u"US"_s);
        // Typing the code selects the entry whose data is that code. The choice is saved under
        // "Region" at once, and row 1's tooltip follows it.
        QTest::keyClicks(chooser, u"GB"_s);
        QCOMPARE(chooser->currentData().toString(), u"GB"_s);
        QCOMPARE(chooser->currentText(), u"GB - United Kingdom"_s);
        QCOMPARE(Settings().value(u"Region"_s), u"GB"_s);
        QCOMPARE(toolTipOfRow(1),
                 where.arg(textPath()).arg(2).arg(u"London 020 7946 0958"_s) +
                     u"Valid GB number, fixed line: +44 20 7946 0958 (London)"_s);

        // Restarted with the filter off and back on. The region comes back from settings.
        m_noise.reset();
        m_window->start();
        m_noise.emplace();
        QCOMPARE(m_window->control<QComboBox>(u"regionComboBox"_s)->currentData().toString(), u"GB"_s);
    }

    // The chooser's list of some 250 regions opens about 20 rows high, and a name typed into it jumps there.
    void regionListIsTwentyRowsHighAndFindsARegionByName()
    {
        auto* chooser = m_window->control<QComboBox>(u"regionComboBox"_s);
        QVERIFY(chooser->count() > 200);
        chooser->showPopup();
        QAbstractItemView* list = chooser->view();
        QTRY_VERIFY(list->isVisible());
        // Rows shown is the viewport height divided by the first row's height. Between 18 and 20
        // passes, and the popup window must stay under 25 rows high.
        const int rowsShown = list->viewport()->height() / list->sizeHintForRow(0);
        QVERIFY2(rowsShown >= 18 && rowsShown <= 20, qPrintable(QString::number(rowsShown)));
        QVERIFY(list->window()->height() < 25 * list->sizeHintForRow(0));

        // Typing in the open list searches region names; "germ" lands on the entry with data DE.
        QTest::keyClicks(list, u"germ"_s);
        QCOMPARE(list->currentIndex().data(Qt::UserRole).toString(), u"DE"_s);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(chooser->currentData().toString(), u"DE"_s);
        QCOMPARE(Settings().region(), u"DE"_s);

        // On the closed chooser too, and a word within a name is found; a key that leads nowhere after those typed
        // before starts a search of its own.
        QTest::keyClicks(chooser, u"kingdom"_s);
        QCOMPARE(chooser->currentData().toString(), u"GB"_s);
    }

    void unknownStoredRegionGivesTheSystemsRegion()
    {
        // XX is stored, but the chooser shows US. The stored value is left as it is and not
        // overwritten by the fallback.
        Settings().setRegion(u"XX"_s);
        m_noise.reset();
        m_window->start();
        m_noise.emplace();
        // The tests' locale names no country.
        QCOMPARE(m_window->control<QComboBox>(u"regionComboBox"_s)->currentData().toString(), u"US"_s);
        QCOMPARE(Settings().region(), u"XX"_s);
    }

    // With keep-only-valid on, invalid numbers are dropped during the run. The setting is stored
    // as "1" or "0" and restored on restart.
    void keepOnlyValidDropsTheOthersAsTheyArrive()
    {
        auto* box = m_window->control<QCheckBox>(u"keepValidCheckBox"_s);
        QVERIFY(!box->isChecked());
        box->click();
        QCOMPARE(Settings().value(u"KeepOnlyValid"_s), u"1"_s);

        QVERIFY(writeFile(textPath(), KindsText + "New York again: 212.234.5678\n"));
        m_window->fileList().setRows({textPath()});
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting() && !requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).constLast().text, u"Done."_s);
        QCOMPARE(m_window->results().numbers(), (QStringList{u"2122345678"_s, u"2122345678"_s}));
        QCOMPARE(m_window->results().rowSource(1).first.line, 4);

        m_noise.reset();
        m_window->start();
        m_noise.emplace();
        box = m_window->control<QCheckBox>(u"keepValidCheckBox"_s);
        QVERIFY(box->isChecked());
        box->click();
        QCOMPARE(Settings().value(u"KeepOnlyValid"_s), u"0"_s);
        m_window->fileList().setRows({textPath()});
        // Cleared so the wait below sees this run's closing message, not the previous one's.
        Dialogs::reset();
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting() && !requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        // With the box off, all four numbers from the lengths run come back.
        QCOMPARE(m_window->results().count(), 4);
    }

    // Phone numbers for the region: the lengths and the valid-numbers box are off, each saying why, the choice is
    // kept, numbers come in their E.164 form with how each was written, and repeats are found by that form.
    void findingPhoneNumbersForTheRegion()
    {
        auto* find = m_window->control<QComboBox>(u"findComboBox"_s);
        QCOMPARE(find->currentText(), u"Numbers of the ticked lengths"_s);
        // Key_Down moves to the second entry. The choice is stored as "phone".
        QTest::keyClick(find, Qt::Key_Down);
        QCOMPARE(find->currentText(), u"Phone numbers for the region"_s);
        QCOMPARE(Settings().value(u"FindBy"_s), u"phone"_s);
        auto* keepValid = m_window->control<QCheckBox>(u"keepValidCheckBox"_s);
        // In phone mode the length boxes and the valid-only box are disabled, each with a tooltip
        // naming the reason.
        for (QCheckBox* box : {m_window->control<QCheckBox>(u"Check1_5"_s), keepValid}) {
            QVERIFY(!box->isEnabled());
            QVERIFY2(box->toolTip().contains(u"Phone numbers"_s), qPrintable(box->toolTip()));
        }

        // The 11-digit account number is not taken as a phone number. Both spellings of one
        // number, one with an extension, become the same E.164 form.
        QVERIFY(writeFile(textPath(), "Call (212) 234-5678, account 12345678901\nOr +1 212 234 5678 ext. 9\n"));
        m_window->fileList().setRows({textPath()});
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting() && !requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).constLast().text, u"Done."_s);
        QCOMPARE(m_window->results().numbers(), (QStringList{u"+12122345678"_s, u"+12122345678"_s}));
        QVERIFY2(toolTipOfRow(1).contains(u"\nWritten +1 212 234 5678 ext. 9, extension 9.\n"_s),
                 qPrintable(toolTipOfRow(1)));
        m_window->click(u"PushButton12"_s);
        // Waits for the results work started by the button before reading the list.
        m_window->waitForResultsWork();
        QCOMPARE(m_window->results().numbers(), QStringList{u"+12122345678"_s});

        m_noise.reset();
        m_window->start();
        m_noise.emplace();
        find = m_window->control<QComboBox>(u"findComboBox"_s);
        QCOMPARE(find->currentText(), u"Phone numbers for the region"_s);
        QVERIFY(!m_window->control<QCheckBox>(u"Check1_0"_s)->isEnabled());
        // Key_Up goes back to lengths, which is stored as "lengths" and enables the boxes again.
        QTest::keyClick(find, Qt::Key_Up);
        QCOMPARE(Settings().value(u"FindBy"_s), u"lengths"_s);
        QVERIFY(m_window->control<QCheckBox>(u"Check1_0"_s)->isEnabled());
        QVERIFY(m_window->control<QCheckBox>(u"keepValidCheckBox"_s)->isEnabled());
    }

    void copyWithSourcesPutsEveryRowOnTheClipboard()
    {
        runOverBothDocuments();
        // Seeded so the test proves the copy replaces what was there.
        QGuiApplication::clipboard()->setText(u"what the user copied before"_s);
        action(u"copyWithSourcesAction"_s)->trigger();
        m_window->waitForResultsWork();

        const QString pdf = pdfPath();
        const QString text = textPath();
        const QString nyc = factsColumns(u"2125550147"_s, u'\t');
        // Tab-separated with a header, CR LF after every row including the last, an empty Part for
        // plain files, and the same page, line and trimmed text as the tooltips.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"Number\tFile\tPage\tPart\tLine\tText\tE.164\tValid\tType\tRegion\tLocation\r\n"_s +
                     u"2125550147\t"_s + pdf + u"\t1\t\t2\tCall 212-555-0147 today"_s + nyc + u"\r\n"_s +
                     u"3125550199\t"_s + pdf + u"\t2\t\t3\tSales 312-555-0199 or 212-555-0147"_s +
                     factsColumns(u"3125550199"_s, u'\t') + u"\r\n"_s + u"2125550147\t"_s + pdf +
                     u"\t2\t\t3\tSales 312-555-0199 or 212-555-0147"_s + nyc + u"\r\n"_s + u"2125550147\t"_s + text +
                     u"\t1\t\t1\tFax 212-555-0147"_s + nyc + u"\r\n"_s + u"4155550123\t"_s + text +
                     u"\t2\t\t2\tand 415-555-0123"_s + factsColumns(u"4155550123"_s, u'\t') + u"\r\n"_s);
        const QList<Dialogs::Request> said = Dialogs::requests();
        // Exactly one dialog, a message confirming the copy.
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0].kind, Dialogs::Kind::Message);
        QVERIFY2(said[0].text.startsWith(u"Results and where they were found have been copied to the clipboard."_s),
                 qPrintable(said[0].text));
    }

    void saveWithSourcesWritesQuotedUtf8AndAsksBeforeReplacing_data()
    {
        // Columns: the file's bytes before saving (empty optional means none), the answer to the
        // overwrite question, and whether the file must end up with the new contents.
        QTest::addColumn<std::optional<QByteArray>>("existing");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("replaced");

        QTest::newRow("new file") << std::optional<QByteArray>() << false << true;
        QTest::newRow("existing file, No") << std::optional<QByteArray>("keep me\n") << false << false;
        QTest::newRow("existing file, Yes") << std::optional<QByteArray>("keep me\n") << true << true;
    }
    void saveWithSourcesWritesQuotedUtf8AndAsksBeforeReplacing()
    {
        QFETCH(std::optional<QByteArray>, existing);
        QFETCH(bool, yes);
        QFETCH(bool, replaced);

        runOverBothDocuments();
        const QString saved = m_window->dataFile(u"sources, café.csv"_s);
        if (existing)
            QVERIFY(writeFile(saved, *existing));
        // Queues the path the save dialog returns, then the Yes/No answer. The question is asked
        // only when the file exists.
        Dialogs::queuePathsAnswer({saved});
        Dialogs::queueQuestionAnswer(yes);
        action(u"saveWithSourcesAction"_s)->trigger();
        m_window->waitForResultsWork();

        QCOMPARE(requestsOf(Dialogs::Kind::SaveFile).size(), 1);
        QCOMPARE(requestsOf(Dialogs::Kind::Question).size(), existing ? 1 : 0);
        if (existing)
            QCOMPARE(requestsOf(Dialogs::Kind::Question)[0].text,
                     u"Are you sure you wish to overwrite "_s + saved + u" ?"_s);
        // The name holds a comma and double quotes: quoted, its quotes doubled.
        const QByteArray pdf = "\"" + pdfPath().toUtf8().replace("\"", "\"\"") + "\"";
        // The text file's path holds no comma or quote, so it stays unquoted.
        const QByteArray text = textPath().toUtf8();
        const QByteArray nyc = factsColumns(u"2125550147"_s, u',').toUtf8();
        const QByteArray expected = "Number,File,Page,Part,Line,Text,E.164,Valid,Type,Region,Location\r\n"
                                    "2125550147," +
            pdf + ",1,,2,Call 212-555-0147 today" + nyc + "\r\n" + "3125550199," + pdf +
            ",2,,3,Sales 312-555-0199 or 212-555-0147" + factsColumns(u"3125550199"_s, u',').toUtf8() + "\r\n" +
            "2125550147," + pdf + ",2,,3,Sales 312-555-0199 or 212-555-0147" + nyc + "\r\n" + "2125550147," + text +
            ",1,,1,Fax 212-555-0147" + nyc + "\r\n" + "4155550123," + text + ",2,,2,and 415-555-0123" +
            factsColumns(u"4155550123"_s, u',').toUtf8() + "\r\n";
        // Answering No leaves the earlier bytes exactly as they were.
        QCOMPARE(readFile(saved), replaced ? expected : *existing);
        QVERIFY(warningTexts().isEmpty());
        QVERIFY(!m_window->isBusy());
    }

    void saveWithSourcesThatFailsSaysSoAndWritesNothing()
    {
        runOverBothDocuments();
        // The folder does not exist, so the write fails.
        const QString saved = m_window->dataFile(u"no such folder/sources.csv"_s);
        Dialogs::queuePathsAnswer({saved});
        action(u"saveWithSourcesAction"_s)->trigger();
        m_window->waitForResultsWork();

        const QStringList warnings = warningTexts();
        QCOMPARE(warnings.size(), 1);
        // The warning starts with a fixed sentence, the path and ": ", followed by the error.
        QVERIFY2(warnings[0].startsWith(u"The results could not be saved. "_s + saved + u": "_s),
                 qPrintable(warnings[0]));
        QCOMPARE(requestsOf(Dialogs::Kind::Warning)[0].title, u"Save With Sources"_s);
        // No file is left behind after the failure.
        QVERIFY(!QFileInfo::exists(saved));
        QVERIFY(!m_window->isBusy());
    }

    void showWhereFoundSelectsTheFileAndTheLine_data()
    {
        // Columns: result row, the file's row in the file list, the page's lines as the preview
        // shows them, and the zero-based preview row that must be selected.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("fileRow");
        QTest::addColumn<QStringList>("pageLines");
        QTest::addColumn<int>("selectedLine");

        // The text of a PDF page ends with an empty line, which counts as one.
        QTest::newRow("pdf, page 1") << 0 << 0 << (PdfPages[0] + QStringList{QString()}) << 1;
        QTest::newRow("pdf, page 2") << 2 << 0 << (PdfPages[1] + QStringList{QString()}) << 2;
        QTest::newRow("text file, first line") << 3 << 1 << QStringList{u"  Fax 212-555-0147  "_s} << 0;
        // Row 4 is the 415 number, second line after the form feed, so index 1.
        QTest::newRow("text file, after its form feed")
            << 4 << 1 << QStringList{u"page two line one"_s, u"and 415-555-0123"_s} << 1;
    }
    void showWhereFoundSelectsTheFileAndTheLine()
    {
        QFETCH(int, row);
        QFETCH(int, fileRow);
        QFETCH(QStringList, pageLines);
        QFETCH(int, selectedLine);

        runOverBothDocuments();
        QMenu* menu = openMenuOver(row);
        QVERIFY(menu);
        QVERIFY(action(u"showWhereFoundAction"_s)->isEnabled());
        // The menu is hidden by hand after triggering; the action does not close it.
        action(u"showWhereFoundAction"_s)->trigger();
        menu->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(), 30000);

        QCOMPARE(m_window->preview().rows(), pageLines);
        auto* preview = m_window->control<QTreeView>(u"ListView3"_s);
        QCOMPARE(preview->currentIndex().row(), selectedLine);
        QCOMPARE(preview->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(preview->selectionModel()->selectedRows().first().row(), selectedLine);
        // The selected line must lie within the preview's visible area.
        QVERIFY(preview->viewport()->rect().intersects(preview->visualRect(preview->currentIndex())));
        auto* files = m_window->control<QTreeView>(u"ListView1"_s);
        QCOMPARE(files->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(files->selectionModel()->selectedRows().first().row(), fileRow);
        QVERIFY(Dialogs::requests().isEmpty());
    }

    void showWhereFoundReadsAPageInsideAContainer()
    {
        // A zip of a text file and the two-page document: the numbers carry the zip's name and the member's.
        QVERIFY(writeTextPdf(pdfPath(), PdfPages));
        QVERIFY(writeFile(textPath(), TextBytes));
        const QString zip = m_window->dataFile(u"papers.zip"_s);
        QProcess python;
        python.start(u"python3"_s,
                     {u"-c"_s,
                      u"import sys, zipfile\n"
                      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                      "    z.write(sys.argv[2], 'notes.txt')\n"
                      "    z.write(sys.argv[3], 'docs/offices.pdf')\n"_s,
                      zip, textPath(), pdfPath()});
        // Needs python3 on the path. The members are written in order: notes.txt, then
        // docs/offices.pdf.
        QVERIFY(python.waitForFinished(60000) && python.exitCode() == 0);
        m_window->fileList().setRows({pdfPath(), zip});
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting() && !requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).constLast().text, u"Done."_s);
        // The outer PDF's three numbers, then the zip's text member's two, then its PDF member's
        // three. Row 6 is the 312 number inside the zip.
        QCOMPARE(m_window->results().numbers(), Numbers + Numbers.mid(0, 3));
        Dialogs::reset();
        QVERIFY(toolTipOfRow(6).contains(zip + u" > docs/offices.pdf"_s));

        // 312-555-0199 on the second page of the document inside the zip.
        QMenu* menu = openMenuOver(6);
        QVERIFY(menu);
        action(u"showWhereFoundAction"_s)->trigger();
        menu->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(), 30000);
        // The second page of the PDF inside the zip, with the number's line at index 2.
        QCOMPARE(m_window->preview().rows(), PdfPages[1] + QStringList{QString()});
        auto* preview = m_window->control<QTreeView>(u"ListView3"_s);
        QCOMPARE(preview->currentIndex().row(), 2);
        auto* files = m_window->control<QTreeView>(u"ListView1"_s);
        QCOMPARE(files->selectionModel()->selectedRows().size(), 1);
        // The file list selects the zip, row 1, not the outer PDF.
        QCOMPARE(files->selectionModel()->selectedRows().first().row(), 1);
    }

    void menuDoesNothingWhileBusyOrWithoutASource()
    {
        runOverBothDocuments();
        m_window->results().appendRows({u"5550000000"_s});
        QGuiApplication::clipboard()->setText(u"what the user copied before"_s);
        const QString copied = QGuiApplication::clipboard()->text();
        const QStringList actions{u"showWhereFoundAction"_s, u"copyWithSourcesAction"_s, u"saveWithSourcesAction"_s};

        // While busy, all three actions are disabled, and triggering them changes no clipboard,
        // preview or dialogs.
        m_window->busy().begin();
        QMenu* menu = openMenuOver(0);
        QVERIFY(menu);
        for (const QString& name : actions) {
            QVERIFY2(!action(name)->isEnabled(), qPrintable(name));
            action(name)->trigger();
        }
        menu->hide();
        m_window->busy().end();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QCOMPARE(m_window->preview().rows(), QStringList());
        QVERIFY(Dialogs::requests().isEmpty());

        // Over a row no run produced there is no place to show, but the whole list can still be handed on.
        menu = openMenuOver(5);
        QVERIFY(menu);
        QVERIFY(!action(u"showWhereFoundAction"_s)->isEnabled());
        QVERIFY(action(u"copyWithSourcesAction"_s)->isEnabled());
        QVERIFY(action(u"saveWithSourcesAction"_s)->isEnabled());
        menu->hide();
        // Over a run's row, show-where-found is enabled again.
        menu = openMenuOver(1);
        QVERIFY(menu);
        QVERIFY(action(u"showWhereFoundAction"_s)->isEnabled());
        menu->hide();
    }
};

// Creates the application and runs initTestCase once, with init and cleanup around each test
// function.
QTEST_MAIN(TestForm1Sources)
#include "tst_form1sources.moc"
