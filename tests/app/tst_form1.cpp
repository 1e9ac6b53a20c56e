// SPDX-License-Identifier: GPL-3.0-or-later
#include "converterprocesses.h"
#include "dialogs.h"
#include "foldersnapshot.h"
#include "form1.h"
#include "resultsmodel.h"
#include "scannedpages.h"
#include "settings.h"
#include "testfiles.h"
#include "testpdfs.h"
#include "textlistmodel.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Sample names must match the files of the samples folder, since init() copies each of them by
// this name.
const QString SampleList = u"Sample phone list.pdf"_s;
const QString SampleReport = u"Multi-page report.pdf"_s;
const QString SampleScan = u"Scanned page (image only).pdf"_s;
const QString SampleProtected = u"Password protected (password 1234).pdf"_s;
const QString SampleBlank = u"Blank scanned page (unreadable).pdf"_s;
const QString SampleWord = u"Office contacts.docx"_s;
const QString SampleBook = u"Branch phone book.xlsx"_s;
const QString SamplePhoto = u"Photo of a notice.png"_s;
// Covers all eight samples; where the order of loaded rows matters, tests sort or look rows up by
// path rather than rely on this order.
const QStringList AllSamples{SampleList,  SampleReport, SampleScan, SampleProtected,
                             SampleBlank, SampleWord,   SampleBook, SamplePhoto};
// Reasons follow the file's path directly in the closing message, so each begins with two spaces
// and a dash to give "path  - reason".
const QString R1 = u"  - text unreadable. Please view the file yourself to see if it is really a scanned image of text "
                   "and not proper PDF text."_s;
const QString R2 = u"  - password protected or text is protected."_s;
const QString R3 = u"  - invalid password or no password protected."_s;

// The numbers of ten and eleven digits in each sample, in the order they stand in it.
QStringList numbersOf(const QString& sample)
{
    // Each list is in the order the numbers stand in the file, so the results of a run are checked
    // as these lists joined in file-list order; the blank scan falls through to an empty list.
    if (sample == SampleList)
        return {u"3556505551"_s, u"4155550132"_s, u"4155550199"_s, u"6045550110"_s, u"12125550147"_s, u"02079460958"_s};
    if (sample == SampleReport)
        return {u"3035550186"_s, u"9715550163"_s, u"5125550174"_s, u"6175550191"_s, u"18005550199"_s};
    if (sample == SampleProtected)
        return {u"6465550123"_s};
    if (sample == SampleScan)
        return {u"5035550178"_s, u"5035550179"_s, u"18885550105"_s};
    if (sample == SampleWord)
        return {u"2125550162"_s, u"6465550137"_s, u"17185550149"_s};
    if (sample == SampleBook)
        return {u"3035550127"_s, u"5125550183"_s, u"4155550116"_s};
    if (sample == SamplePhoto)
        return {u"9715550142"_s};
    return {};
}

// Converts twips at 15 to a pixel, rounded to the nearest: 7800 gives 520, 405 gives 27 and 255
// gives 17.
int px(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

QString passwordPrompt(const QString& path)
{
    // The text must match the window's prompt exactly, including the CR LF pair before the note.
    return u"Enter password for file ("_s + path +
        u"): \r\nNote: Leave this box blank if file is not password protected"_s;
}

// A Windows cursor file: the icon format with type 2 and the hot spot where an icon keeps planes and bit count.
QByteArray cursorFileBytes(QPoint hotSpot)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // Without an "ico" image writer the write fails and an empty array comes back, which the
    // caller checks before using it.
    if (!writer.write(image))
        return {};
    QByteArray bytes = buffer.data();
    // In the ICO header the word at offset 2 is the resource type, 1 for an icon and 2 for a
    // cursor; its high byte is left at 0.
    bytes[2] = 2;
    // The entry's 16-bit words are little-endian and their high bytes are set to 0, so the hot
    // spot coordinates must each be below 256.
    bytes[10] = static_cast<char>(hotSpot.x());
    bytes[11] = 0;
    bytes[12] = static_cast<char>(hotSpot.y());
    bytes[13] = 0;
    return bytes;
}
} // namespace

// Drives the whole main window through WindowFixture: layout, stored settings, runs over the
// samples, passwords, stopping and the results buttons. The dialogs are never shown; they are read
// back as requests.
class TestForm1 : public QObject
{
    Q_OBJECT

private:
    QString samplePath(const QString& name) const { return m_window->dataFile(u"Samples/"_s + name); }

    // Clicks the start button and waits for the run's closing message.
    QString runAndWait()
    {
        // Counting messages before the click lets the wait notice only a new message, not one an
        // earlier run left.
        const qsizetype before = requestsOf(Dialogs::Kind::Message).size();
        m_window->click(u"PushButton7"_s);
        // After a minute with no new message, the returned text makes the caller's comparison fail
        // and show why.
        if (!QTest::qWaitFor([&] { return requestsOf(Dialogs::Kind::Message).size() > before; }, 60000))
            return u"(no closing message)"_s;
        return requestsOf(Dialogs::Kind::Message).constLast().text;
    }

    // Returns the digit counts a run of the window keeps, as its results show them: it reads a text that holds a
    // number of each count, 5 to 20, and leaves the file list and the results as they were.
    QList<int> lengthsARunKeeps()
    {
        // Each line of the text holds a single run of sevens, 5 to 20 long, so the lengths of the
        // kept numbers name the ticked boxes; with boxes 5 and 6 ticked the run keeps 7777777777
        // and 77777777777, which gives {10, 11}.
        QTemporaryDir folder;
        const QString text = folder.filePath(u"every length.txt"_s);
        QByteArray lines;
        for (int length = 5; length <= 20; ++length)
            lines += QByteArray(length, '7') + '\n';
        // {-1} matches no expected list, so a file that cannot be written fails the caller's
        // comparison.
        if (!writeFile(text, lines))
            return {-1};
        const QStringList rows = m_window->fileList().rows();
        // Only the numbers this run appended are counted, so results already in the list do not
        // mix in.
        const qsizetype numbersBefore = m_window->results().numbers().size();
        m_window->fileList().setRows({text});
        runAndWait();
        QList<int> lengths;
        const QStringList numbers = m_window->results().numbers();
        for (const QString& number : numbers.mid(numbersBefore))
            lengths.append(static_cast<int>(number.size()));
        m_window->fileList().setRows(rows);
        // Rows are removed from the last one back, so each index still points at the row it named
        // when the loop began.
        for (qsizetype row = numbers.size() - 1; row >= numbersBefore; --row)
            m_window->results().removeRowAt(static_cast<int>(row));
        return lengths;
    }

    std::optional<WindowFixture> m_window;

private Q_SLOTS:
    void initTestCase() { WindowFixture::prepareApplication(); }

    void init()
    {
        // A new window per test gives a new data folder, into which the samples are copied under
        // Samples.
        m_window.emplace();
        QVERIFY(QDir(m_window->dataFolder()).mkdir(u"Samples"_s));
        for (const QString& name : AllSamples)
            QVERIFY(QFile::copy(QStringLiteral(DIALGLEANER_SAMPLES_DIR) + u'/' + name, samplePath(name)));
    }

    void cleanup() { m_window.reset(); }

    void controlsFollowTheLayoutTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");

        auto row = [](const QString& name, const QString& caption, int left, int top, int width, int height) {
            QTest::newRow(qPrintable(name)) << name << caption << QRect(left, top, width, height);
        };
        row(u"PushButton5"_s, u"Help"_s, 120, 120, 7800, 405);
        // Twips are given relative to the control's parent, as widget geometry is.
        row(u"ListView1"_s, u"File(s)"_s, 120, 615, 7800, 1575);
        row(u"PushButton1"_s, u"Add File(s)"_s, 120, 2280, 3840, 405);
        row(u"PushButton4"_s, u"Add All File(s) In Folder"_s, 4080, 2280, 3840, 405);
        row(u"PushButton3"_s, u"Clear List"_s, 120, 2790, 3840, 405);
        row(u"PushButton11"_s, u"Load Sample/Example Files"_s, 4080, 2790, 3840, 405);
        row(u"Frame1"_s, u"Phone Number Length"_s, 120, 3220, 7800, 1020);
        // Sixteen length boxes sit in Frame1 in two rows of eight; box i is captioned i + 5, so
        // Check1_9 stands at left 1100, top 650, with caption "14".
        const int lefts[] = {240, 1100, 1960, 2820, 3680, 4540, 5400, 6260};
        for (int i = 0; i < 16; ++i)
            row(u"Check1_"_s + QString::number(i), QString::number(i + 5), lefts[i % 8], i < 8 ? 300 : 650, 550, 255);
        // The option frame grows by three rows: the recognition box, the valid-numbers box with the region chooser
        // beside it, then "Find:". What stands below the frame moves down as much.
        const int grown = 900;
        row(u"Frame2"_s, u"Option"_s, 120, 4300, 7800, 735 + grown);
        // The tops below are within Frame2, so the boxes move down with the frame and not by the
        // growth added to the controls under it.
        row(u"Check3"_s, u"Prompt for password because PDF files are password protected"_s, 240, 300, 7335, 255);
        row(u"recognitionCheckBox"_s, u"Read scanned pages with text recognition (slower)"_s, 240, 600, 7335, 255);
        row(u"keepValidCheckBox"_s, u"Keep only valid phone numbers"_s, 240, 900, 3720, 255);
        row(u"regionComboBox"_s, u"US - United States"_s, 4080, 855, 3495, 345);
        row(u"findLabel"_s, u"Find:"_s, 240, 1200, 600, 255);
        row(u"findComboBox"_s, u"Numbers of the ticked lengths"_s, 900, 1155, 3060, 345);
        row(u"ListView3"_s, u"Click on file above - This is how your file appears to this software"_s, 120,
            5150 + grown, 7800, 945);
        row(u"PushButton7"_s, u"Start Extracting Phone Numbers"_s, 120, 6195 + grown, 7800, 405);
        row(u"ListView2"_s, u"Results"_s, 120, 6720 + grown, 7800, 1575);
        row(u"PushButton6"_s, u"Save Results As Text File"_s, 120, 8390 + grown, 3840, 405);
        row(u"PushButton2"_s, u"Save As Comma Delimited"_s, 4080, 8390 + grown, 3840, 405);
        row(u"PushButton8"_s, u"Copy Results To Clipboard"_s, 120, 8900 + grown, 3840, 405);
        row(u"PushButton9"_s, u"Clear List"_s, 4080, 8900 + grown, 3840, 405);
        row(u"PushButton12"_s, u"Remove Duplicates From Results"_s, 120, 9410 + grown, 3840, 405);
        row(u"PushButton10"_s, u"Format Phone Number Results"_s, 4080, 9410 + grown, 3840, 405);
    }

    void controlsFollowTheLayoutTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        m_window->start();

        QWidget* widget = m_window->control<QWidget>(name);
        QVERIFY(widget);
        // Compares against the twips converted one by one, so the rounding of each part has to
        // match, not only the rounded total.
        QCOMPARE(widget->geometry(), QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height())));
        QVERIFY(widget->isVisible());
        QVERIFY(widget->font().bold());
        // Buttons use 11.25 points and return here; every other control is checked at 9 points and
        // then by its kind.
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->font().pointSizeF(), 11.25);
            return;
        }
        QCOMPARE(widget->font().pointSizeF(), 9.0);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            QCOMPARE(box->text(), caption);
            // Length boxes belong to Frame1 and every other check box to Frame2.
            QCOMPARE(box->parentWidget()->objectName(), name.startsWith(u"Check1_"_s) ? u"Frame1"_s : u"Frame2"_s);
        } else if (auto* chooser = qobject_cast<QComboBox*>(widget)) {
            QCOMPARE(chooser->currentText(), caption);
            QCOMPARE(chooser->parentWidget()->objectName(), u"Frame2"_s);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->parentWidget()->objectName(), u"Frame2"_s);
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            QCOMPARE(frame->title(), caption);
        } else if (auto* table = qobject_cast<QTableView*>(widget)) {
            // The results list looks as the others do, as a table that holds millions of rows.
            QCOMPARE(table->model()->columnCount(), 1);
            QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), caption);
            QVERIFY(!table->horizontalHeader()->isHidden());
            QVERIFY(table->verticalHeader()->isHidden());
            // The column reaches the right edge, wider than it was first drawn.
            QCOMPARE(table->horizontalHeader()->sectionSize(0), table->viewport()->width());
            QVERIFY(table->horizontalHeader()->sectionSize(0) > px(7000));
            QVERIFY(!table->showGrid());
            QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        } else {
            // Whatever is neither button, box, chooser, label, frame nor table must be a tree
            // view, or QVERIFY fails on the null cast.
            auto* list = qobject_cast<QTreeView*>(widget);
            QVERIFY(list);
            QCOMPARE(list->model()->columnCount(), 1);
            QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), caption);
            QVERIFY(!list->isHeaderHidden());
            // As with the results table, the single column spans the whole viewport, so it is
            // wider than the 7000 twips of the first drawing.
            QCOMPARE(list->header()->sectionSize(0), list->viewport()->width());
            QVERIFY(list->header()->sectionSize(0) > px(7000));
            QVERIFY(!list->rootIsDecorated());
            QVERIFY(list->uniformRowHeights());
            QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        }
    }

    void windowIsFixedWithTitleIconAndTooltips()
    {
        Form1& form = m_window->start();
        // 9915 twips and the 900 the option frame grew by.
        QCOMPARE(form.centralWidget()->size(), QSize(536, 721));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // The status bar sits below the central widget and adds its own height to the window.
        QCOMPARE(form.height(), 721 + form.statusBar()->height());
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(form.windowTitle(), u"Dialgleaner"_s);
        QCOMPARE(QGuiApplication::applicationDisplayName(), u"Dialgleaner"_s);
        QVERIFY(!form.windowIcon().isNull());

        const QString dropTip = u"Drag and drop files here. Double-click item to remove it. Move | line to right and "
                                "out of window to reveal full names."_s;
        QCOMPARE(m_window->control<QWidget>(u"ListView1"_s)->toolTip(), dropTip);
        QCOMPARE(m_window->control<QWidget>(u"ListView3"_s)->toolTip(), dropTip);
        QCOMPARE(m_window->control<QWidget>(u"ListView2"_s)->toolTip(),
                 u"Double-click item to remove it. Move | line to right and out of window to reveal full names."_s);
        // The stop button stays hidden until a run begins.
        QVERIFY(!m_window->control<QWidget>(u"stopButton"_s)->isVisible());
        QVERIFY(Dialogs::requests().isEmpty());
    }

    void tabOrderFollowsTheTabIndexes()
    {
        Form1& form = m_window->start();
        QStringList expected{u"ListView1"_s,   u"ListView2"_s,   u"PushButton1"_s, u"PushButton4"_s, u"PushButton3"_s,
                             u"PushButton7"_s, u"PushButton6"_s, u"PushButton2"_s, u"PushButton9"_s};
        for (int i = 0; i <= 10; ++i)
            expected << u"Check1_"_s + QString::number(i);
        expected << u"PushButton5"_s << u"PushButton8"_s;
        for (int i = 11; i <= 15; ++i)
            expected << u"Check1_"_s + QString::number(i);
        expected << u"PushButton10"_s << u"PushButton11"_s << u"PushButton12"_s << u"Check3"_s
                 << u"recognitionCheckBox"_s << u"keepValidCheckBox"_s << u"regionComboBox"_s << u"findComboBox"_s
                 << u"ListView3"_s;

        // Focus must start on the file list when the window opens.
        QWidget* first = m_window->control<QWidget>(u"ListView1"_s);
        QCOMPARE(form.focusWidget(), first);
        QStringList chain;
        QWidget* widget = first;
        // Walks the focus chain from the first control and keeps only the visible controls that
        // tab reaches.
        do {
            if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus))
                chain.append(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != first && chain.size() <= expected.size());
        QCOMPARE(chain, expected);
    }

    void firstStartTicksTenAndElevenAndStoresThem()
    {
        m_window->start();
        Settings settings;
        // Box i stands for length i + 5, so boxes 5 and 6 are lengths 10 and 11; only the ticked
        // boxes are stored, as "1".
        for (int i = 0; i < 16; ++i) {
            const bool ticked = i == 5 || i == 6;
            QCOMPARE(m_window->control<QCheckBox>(u"Check1_"_s + QString::number(i))->checkState(),
                     ticked ? Qt::Checked : Qt::Unchecked);
            QCOMPARE(settings.contains(Settings::phoneLengthKey(i)), ticked);
        }
        QCOMPARE(settings.phoneLength(5), u"1"_s);
        QCOMPARE(settings.phoneLength(6), u"1"_s);
        QCOMPARE(settings.loads(), u"1"_s);
        QCOMPARE(lengthsARunKeeps(), (QList<int>{10, 11}));
    }

    void laterStartsRestoreTheBoxesAsLeft()
    {
        m_window->start();
        // Each click is stored at once, with "0" for an unticked box, as the next lines read back.
        m_window->click(u"Check1_6"_s);
        m_window->click(u"Check1_2"_s);
        Settings settings;
        QCOMPARE(settings.phoneLength(6), u"0"_s);
        QCOMPARE(settings.phoneLength(2), u"1"_s);

        m_window->start();
        QCOMPARE(settings.loads(), u"2"_s);
        // Box 2 is length 7 and box 5 is length 10, both restored from the stored values.
        QCOMPARE(lengthsARunKeeps(), (QList<int>{7, 10}));
        QCOMPARE(m_window->control<QCheckBox>(u"Check1_2"_s)->checkState(), Qt::Checked);
        QCOMPARE(m_window->control<QCheckBox>(u"Check1_5"_s)->checkState(), Qt::Checked);
        QCOMPARE(m_window->control<QCheckBox>(u"Check1_6"_s)->checkState(), Qt::Unchecked);

        m_window->click(u"Check1_2"_s);
        m_window->click(u"Check1_5"_s);
        m_window->start();
        // With every box unticked a run keeps no number at all.
        QCOMPARE(lengthsARunKeeps(), QList<int>());
        QVERIFY(warningTexts().isEmpty());
    }

    void storedBoxValuesAreReadLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Qt::CheckState>("state");
        QTest::addColumn<bool>("reported");

        QTest::newRow("ticked") << u"1"_s << Qt::Checked << false;
        // Stored values map onto check states: 1 ticks a box, 2 greys it, and a text read as a
        // number is rounded, so "0.6" ticks it.
        QTest::newRow("greyed") << u"2"_s << Qt::PartiallyChecked << false;
        QTest::newRow("empty") << QString() << Qt::Unchecked << false;
        QTest::newRow("leading number") << u"1 yes"_s << Qt::Checked << false;
        QTest::newRow("rounded") << u"0.6"_s << Qt::Checked << false;
        QTest::newRow("words") << u"ticked"_s << Qt::Unchecked << false;
        // A number that is no check state is reported and the box is unticked.
        QTest::newRow("not a state") << u"7"_s << Qt::Unchecked << true;
        QTest::newRow("negative") << u"-1"_s << Qt::Unchecked << true;
    }

    void storedBoxValuesAreReadLeniently()
    {
        QFETCH(QString, stored);
        QFETCH(Qt::CheckState, state);
        QFETCH(bool, reported);
        Settings settings;
        // A start count above zero makes this a later start, so the stored box value is used
        // instead of the first-start lengths.
        settings.setLoads(u"4"_s);
        settings.setValue(Settings::phoneLengthKey(3), stored);

        m_window->start();
        QCOMPARE(m_window->control<QCheckBox>(u"Check1_3"_s)->checkState(), state);
        // Box 3 is length 8, which a run keeps only when the box is ticked; a greyed box does not
        // count.
        QCOMPARE(lengthsARunKeeps().contains(8), state == Qt::Checked);
        const QStringList warnings = warningTexts();
        QCOMPARE(warnings.size(), reported ? 1 : 0);
        if (reported) {
            // The report goes on after "\r\r" only when the build names a support address.
            QVERIFY((warnings[0] + u"\r\r"_s)
                        .startsWith(u"Invalid property value\r\nin Quorvale2021/08/31.Form1.Form_Load at line "
                                    "148\r\r"_s));
            // The rejected value is stored back as "0".
            QCOMPARE(settings.phoneLength(3), u"0"_s);
        }
    }

    void greyedBoxTurnsIntoAnOrdinaryBoxWhenClicked()
    {
        Settings settings;
        settings.setLoads(u"4"_s);
        settings.setValue(Settings::phoneLengthKey(0), u"2"_s);
        m_window->start();
        QCheckBox* box = m_window->control<QCheckBox>(u"Check1_0"_s);
        // A stored 2 greys the box, and a greyed box keeps no numbers of its length.
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        QVERIFY(!lengthsARunKeeps().contains(5));

        QList<Qt::CheckState> states;
        for (int i = 0; i < 3; ++i) {
            m_window->click(u"Check1_0"_s);
            states.append(box->checkState());
        }
        // Clicking never brings the grey state back: the box goes to ticked, unticked, ticked,
        // like an ordinary two-state box.
        QCOMPARE(states, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::Checked}));
        QCOMPARE(settings.phoneLength(0), u"1"_s);
        QVERIFY(lengthsARunKeeps().contains(5));
    }

    void startCounterCountsEveryStart()
    {
        Settings settings;
        for (int i = 1; i <= 3; ++i) {
            m_window->start();
            QCOMPARE(settings.loads(), QString::number(i));
        }
        QVERIFY(warningTexts().isEmpty());
    }

    void garbledStartCounterIsReportedAndTakenForAFirstStart()
    {
        Settings settings;
        // The counter is no number and box 0 is stored ticked; the start is then taken as a first
        // start, which ignores the stored box.
        settings.setLoads(u"many"_s);
        settings.setPhoneLength(0, 1);
        m_window->start();

        const QStringList warnings = warningTexts();
        QCOMPARE(warnings.size(), 1);
        QVERIFY((warnings[0] + u"\r\r"_s)
                    .startsWith(u"Type mismatch\r\nin Quorvale2021/08/31.Form1.Form_Load at line 114\r\r"_s));
        // The counter is rewritten as "1", as for a first start.
        QCOMPARE(settings.loads(), u"1"_s);
        QCOMPARE(lengthsARunKeeps(), (QList<int>{10, 11}));
    }

    void badSettingIsReportedOnceAndRepaired_data()
    {
        QTest::addColumn<QString>("loads");
        QTest::addColumn<QString>("box3");
        QTest::addColumn<QString>("repairedLoads");
        QTest::addColumn<QString>("repairedBox3");
        QTest::addColumn<int>("line");
        // A bad counter is repaired to "1" and the box value kept; a bad box value is stored back
        // as "0" while the counter of 4 counts on to "5". The last column is the line the report
        // names.
        QTest::newRow("start counter not a number") << u"abc"_s << u"1"_s << u"1"_s << u"1"_s << 114;
        QTest::newRow("box state 3") << u"4"_s << u"3"_s << u"5"_s << u"0"_s << 148;
        QTest::newRow("box state -1") << u"4"_s << u"-1"_s << u"5"_s << u"0"_s << 148;
    }

    void badSettingIsReportedOnceAndRepaired()
    {
        QFETCH(QString, loads);
        QFETCH(QString, box3);
        QFETCH(QString, repairedLoads);
        QFETCH(QString, repairedBox3);
        QFETCH(int, line);
        Settings settings;
        settings.setLoads(loads);
        settings.setValue(Settings::phoneLengthKey(3), box3);

        m_window->start();
        const QStringList warnings = warningTexts();
        QCOMPARE(warnings.size(), 1);
        QVERIFY((warnings[0] + u"\r\r"_s).contains(u"Form_Load at line %1\r\r"_s.arg(line)));
        QCOMPARE(settings.loads(), repairedLoads);
        QCOMPARE(settings.phoneLength(3), repairedBox3);

        // After the repair a second start leaves the count of warning texts at one.
        m_window->start();
        QCOMPARE(warningTexts().size(), 1);
    }

    // A first start ticks the first-start lengths; a later one the boxes stored ticked (1), not those greyed (2)
    // nor those whose stored value is no state a box can take.
    void windowTicksTheStoredLengths_data()
    {
        QTest::addColumn<QString>("loads"); // null: absent
        QTest::addColumn<QStringList>("boxes"); // stored values of the boxes 0, 1, 2, ...
        QTest::addColumn<QList<int>>("lengths");
        // A missing counter and a counter of 0 both mean a first start, which ticks lengths 10 and
        // 11 whatever the boxes hold.
        QTest::newRow("never started") << QString() << QStringList{u"1"_s} << QList<int>{10, 11};
        QTest::newRow("counter 0") << u"0"_s << QStringList{u"1"_s, u"0"_s, u"1"_s} << QList<int>{10, 11};
        QTest::newRow("counter not a number") << u"abc"_s << QStringList{u"0"_s, u"1"_s} << QList<int>{10, 11};
        // Box 0 ("1") gives 5 and box 2 ("1.2", rounded to 1) gives 7; box 1 is greyed, "3" and
        // "-1" are no states, and "x" reads as unticked.
        QTest::newRow("started before") << u"7"_s << QStringList{u"1"_s, u"2"_s, u"1.2"_s, u"3"_s, u"-1"_s, u"x"_s}
                                        << QList<int>{5, 7};
        // A negative counter is not taken for a first start, so the stored box 1 alone gives
        // length 6.
        QTest::newRow("negative counter") << u"-3"_s << QStringList{u"0"_s, u"1"_s} << QList<int>{6};
    }

    void windowTicksTheStoredLengths()
    {
        QFETCH(QString, loads);
        QFETCH(QStringList, boxes);
        QFETCH(QList<int>, lengths);
        Settings settings;
        if (!loads.isNull())
            settings.setLoads(loads);
        for (qsizetype i = 0; i < boxes.size(); ++i)
            settings.setValue(Settings::phoneLengthKey(static_cast<int>(i)), boxes[i]);

        m_window->start();
        QCOMPARE(lengthsARunKeeps(), lengths);
    }

    void backgroundFollowsTheSkinFile_data()
    {
        QTest::addColumn<bool>("skinFile");
        QTest::newRow("no skin file") << false;
        QTest::newRow("skin file") << true;
    }

    void backgroundFollowsTheSkinFile()
    {
        QFETCH(bool, skinFile);
        // A file at x/o.cjs in the data folder switches the background from white to the palette's
        // button colour.
        if (skinFile)
            QVERIFY(writeFile(m_window->dataFolder() + u"/x/o.cjs"_s, "skin"));
        Form1& form = m_window->start();
        const QColor expected = skinFile ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
        // The window, both frames and one box from each frame all share the chosen colour.
        for (QWidget* widget : {static_cast<QWidget*>(&form), m_window->control<QWidget>(u"Frame1"_s),
                                m_window->control<QWidget>(u"Frame2"_s), m_window->control<QWidget>(u"Check1_9"_s),
                                m_window->control<QWidget>(u"Check3"_s)})
            QCOMPARE(widget->palette().color(QPalette::Window), expected);
    }

    void handPointerComesFromItsFile()
    {
        m_window->start();
        // With no HAND-M.CUR in the data folder there is no hand pointer and no warning.
        QCOMPARE(m_window->handPointer().has_value(), false);

        const QString file = m_window->dataFolder() + u"/HAND-M.CUR"_s;
        QVERIFY(writeFile(file, "not a cursor"));
        m_window->start();
        QCOMPARE(m_window->handPointer().has_value(), false);
        QCOMPARE(warningTexts().size(), 1);
        QVERIFY(
            warningTexts()[0].startsWith(u"Invalid picture\r\nin Quorvale2021/08/31.Form1.Form_Load at line 106"_s));

        // A valid cursor whose hot spot is (6, 1), so the pointer's hot spot comes from the file
        // and not from a default.
        const QByteArray cursor = cursorFileBytes({6, 1});
        QVERIFY(!cursor.isEmpty());
        QVERIFY(writeFile(file, cursor));
        m_window->start();
        const std::optional<QCursor> hand = m_window->handPointer();
        QVERIFY(hand.has_value());
        QCOMPARE(hand->hotSpot(), QPoint(6, 1));
        QCOMPARE(hand->pixmap().size(), QSize(32, 32));
    }

    void homePageIsVisitedOnlyOnTheDrawOfSeven_data()
    {
        QTest::addColumn<int>("draw");
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("visited");
        // The draw is passed to start() as a function, so the test fixes the value that decides
        // whether the home page opens.
        QTest::newRow("1") << 1 << u"https://maker.example"_s << false;
        QTest::newRow("6") << 6 << u"https://maker.example"_s << false;
        QTest::newRow("7") << 7 << u"https://maker.example"_s << true;
        QTest::newRow("100") << 100 << u"https://maker.example"_s << false;
        // Even on a draw of 7, no web site means nothing is opened.
        QTest::newRow("7, no web site named") << 7 << QString() << false;
    }

    void homePageIsVisitedOnlyOnTheDrawOfSeven()
    {
        QFETCH(int, draw);
        QFETCH(QString, website);
        QFETCH(bool, visited);
        m_window->setWebsite(website);
        m_window->start(Converter::locate(), [draw] { return draw; });
        const QList<Dialogs::Request> opened = requestsOf(Dialogs::Kind::OpenUrl);
        QCOMPARE(opened.size(), visited ? 1 : 0);
        if (visited)
            QCOMPARE(QUrl(opened[0].text), QUrl(u"https://maker.example/"_s));
    }

    void missingConverterMattersOnlyWhenChosen_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("pdftotext chosen") << u"pdftotext"_s;
        QTest::newRow("own readers") << QString();
    }

    void missingConverterMattersOnlyWhenChosen()
    {
        QFETCH(QString, choice);
        if (!choice.isEmpty())
            Settings().setValue(u"Converter"_s, choice);
        // An empty converter path stands for a converter that was not found on the machine.
        m_window->start(QString());
        m_window->fileList().appendRow(samplePath(SampleList));
        if (choice.isEmpty()) {
            // The reader workers need no converter: a run reads the document.
            QCoreApplication::processEvents();
            QCOMPARE(requestsOf(Dialogs::Kind::Message).size(), 0);
            m_window->click(u"PushButton7"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting(), 60000);
            QCOMPARE(requestsOf(Dialogs::Kind::Message).constLast().text, u"Done."_s);
            QVERIFY(m_window->results().count() > 0);
            return;
        }
        // With pdftotext chosen and missing, the window says so once after start, naming the
        // program and its package.
        QTRY_COMPARE(requestsOf(Dialogs::Kind::Message).size(), 1);
        const Dialogs::Request said = requestsOf(Dialogs::Kind::Message)[0];
        QVERIFY(said.text.contains(u"pdftotext"_s));
        QVERIFY(said.text.contains(u"poppler-utils"_s));
        QCOMPARE(said.title, u"Dialgleaner"_s);

        m_window->click(u"PushButton7"_s);
        // Pressing start repeats the same message and starts no run, leaving the results empty.
        QCOMPARE(requestsOf(Dialogs::Kind::Message).size(), 2);
        QCOMPARE(requestsOf(Dialogs::Kind::Message)[1].text, said.text);
        QVERIFY(!m_window->isExtracting());
        QVERIFY(!m_window->isBusy());
        QCOMPARE(m_window->results().count(), 0);
    }

    void emptyFileListSaysNoFilesAdded()
    {
        m_window->start();
        // A result already in the list must survive the refused run.
        m_window->results().appendRows({u"8552880"_s});
        m_window->click(u"PushButton7"_s);

        const QList<Dialogs::Request> said = requestsOf(Dialogs::Kind::Message);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0].text, u"No files added."_s);
        QCOMPARE(said[0].title, u"Dialgleaner"_s);
        QCOMPARE(m_window->results().numbers(), QStringList{u"8552880"_s});
        QVERIFY(!m_window->isExtracting());
        QVERIFY(!m_window->isBusy());
    }

    void runOverTheSamplesEndsWithTheClosingMessage()
    {
        Form1& form = m_window->start();
        m_window->click(u"PushButton11"_s);
        const QStringList files = m_window->fileList().rows();
        const auto count = AllSamples.size();
        QCOMPARE(files.size(), count);
        const FolderSnapshot before = FolderSnapshot::take(m_window->dataFolder());
        // This row stands first, so the expected numbers begin with it: a run appends to the
        // results.
        m_window->results().appendRows({u"12345"_s});

        QSignalSpy started(&m_window->run(), &ExtractionRun::fileStarted);
        QStringList recognisingLines; // the whole line, in the status bar's tooltip
        QStringList shownLines;
        // Records the status bar's tooltip and the progress label at the moment each page is
        // recognised, since both change again afterwards.
        connect(&m_window->run(), &ExtractionRun::pageRecognising, this, [&] {
            recognisingLines << form.statusBar()->toolTip();
            shownLines << m_window->control<QLabel>(u"progressLabel"_s)->text();
        });
        m_window->click(u"PushButton7"_s);
        QVERIFY(m_window->isExtracting());
        QVERIFY(m_window->isBusy());
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        QVERIFY(m_window->control<QWidget>(u"stopButton"_s)->isVisible());
        QVERIFY(started.wait());
        // The signal's first argument is the file's index in the list, which the line shows as
        // index + 1 of count.
        const int index = started.constLast().at(0).toInt();
        // The whole line: the label shows as much of the name as the font leaves room for.
        QCOMPARE(form.statusBar()->toolTip(),
                 u"Extracting %1 of %2: %3"_s.arg(index + 1).arg(count).arg(QFileInfo(files[index]).fileName()));

        QTRY_VERIFY_WITH_TIMEOUT(!requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        const Dialogs::Request closing = requestsOf(Dialogs::Kind::Message).constLast();
        QString expected = u"Done.\r\nThe following files could not be read:"_s;
        QStringList numbers{u"12345"_s};
        // Builds the expected closing message and results in file-list order: unreadable files add
        // a line with their reason, the rest add their numbers.
        for (const QString& file : files) {
            const QString name = QFileInfo(file).fileName();
            if (name == SampleProtected)
                expected += u"\r\n"_s + file + R2;
            else if (name == SampleBlank)
                expected += u"\r\n"_s + file + R1;
            else
                numbers += numbersOf(name);
        }
        QCOMPARE(closing.text, expected);
        QCOMPARE(closing.title, u"Dialgleaner"_s);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).size(), 1);
        // The scanned samples and the photo were recognised, and the status bar said so while it happened.
        QCOMPARE(recognisingLines.size(), 3);
        for (const QString& name : {SampleScan, SampleBlank, SamplePhoto}) {
            const qsizetype position = files.indexOf(samplePath(name));
            const QString line =
                u"Extracting %1 of %2: %3 (recognising page 1 of 1)"_s.arg(position + 1).arg(count).arg(name);
            QVERIFY(recognisingLines.contains(line));
            // The file's name gives way in the middle, never its start, its extension or the state at the end.
            const QString shown = shownLines.at(recognisingLines.indexOf(line));
            QVERIFY2(shown.startsWith(u"Extracting %1 of %2: "_s.arg(position + 1).arg(count) + name.left(10)),
                     qPrintable(shown));
            // name.right(4) is the ".pdf" or ".png" extension.
            QVERIFY2(shown.endsWith(name.right(4) + u" (recognising page 1 of 1)"_s), qPrintable(shown));
        }
        QCOMPARE(m_window->results().numbers(), numbers);
        QVERIFY(!m_window->isExtracting());
        QVERIFY(!m_window->isBusy());
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!m_window->control<QWidget>(u"stopButton"_s)->isVisible());
        // The bar counts finished files, so at the end it equals the number of files.
        QCOMPARE(m_window->control<QProgressBar>(u"progressBar"_s)->value(), count);
        // A run may not leave files behind in, or take any away from, the data folder.
        QVERIFY2(FolderSnapshot::take(m_window->dataFolder()) == before,
                 qPrintable(FolderSnapshot::take(m_window->dataFolder()).differencesFrom(before)));
        QVERIFY(warningTexts().isEmpty());
    }

    void aLongDocumentAloneIsReadOnEveryCoreAndSaysWhichPages()
    {
        // With one core only one worker reads, so the page ranges this test looks for cannot
        // arise.
        if (QThread::idealThreadCount() < 2)
            QSKIP("one core: a document is read by one worker");
        Form1& form = m_window->start();
        QTemporaryDir folder;
        const QString ledger = folder.filePath(u"ledger.pdf"_s);
        QVERIFY(writeWideLedger(ledger));
        m_window->fileList().setRows({ledger});

        QStringList lines; // the whole line, in the status bar's tooltip
        connect(&m_window->run(), &ExtractionRun::pagesReading, this, [&] { lines << form.statusBar()->toolTip(); });
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!requestsOf(Dialogs::Kind::Message).isEmpty(), 60000);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).constLast().text, u"Done."_s);
        QVERIFY(!lines.isEmpty());
        // Each status line names a page range of the 200-page ledger.
        const QRegularExpression shape(u"^Extracting 1 of 1: ledger\\.pdf \\(pages (\\d+)-(\\d+) of 200\\)$"_s);
        for (const QString& line : std::as_const(lines)) {
            const QRegularExpressionMatch match = shape.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // Several ranges at once: the span is longer than one range.
            QVERIFY2(match.captured(2).toInt() - match.captured(1).toInt() >= 1, qPrintable(line));
        }
    }

    void recognitionBoxIsTickedAtFirstAndRemembered()
    {
        m_window->start();
        auto* box = m_window->control<QCheckBox>(u"recognitionCheckBox"_s);
        QVERIFY(box->isEnabled());
        QVERIFY(box->isChecked());

        // Unticking is stored at once as "0", and the next run reports the scan unreadable with no
        // numbers.
        box->click();
        QCOMPARE(Settings().value(u"ReadScannedPages"_s), u"0"_s);
        m_window->fileList().appendRow(samplePath(SampleScan));
        QCOMPARE(runAndWait(), u"Done.\r\nThe following files could not be read:\r\n"_s + samplePath(SampleScan) + R1);
        QCOMPARE(m_window->results().count(), 0);

        // A later start restores the box unticked, and ticking it stores "1".
        m_window->start();
        box = m_window->control<QCheckBox>(u"recognitionCheckBox"_s);
        QVERIFY(!box->isChecked());
        box->click();
        QCOMPARE(Settings().value(u"ReadScannedPages"_s), u"1"_s);
    }

    void recognitionLanguagesAreChosenAndRemembered()
    {
        m_window->start();
        auto* action = m_window->control<QAction>(u"recognitionLanguagesAction"_s);
        QCOMPARE(action->text(), u"Recognition languages..."_s);
        // The action belongs to the recognition box, so it is reached from that box.
        QVERIFY(m_window->control<QCheckBox>(u"recognitionCheckBox"_s)->actions().contains(action));

        // Cancelled: nothing changes.
        action->trigger();
        // No answer is queued, so the choice counts as cancelled; it offers "eng" as the first
        // selection.
        QCOMPARE(requestsOf(Dialogs::Kind::Choice).size(), 1);
        QCOMPARE(requestsOf(Dialogs::Kind::Choice).constFirst().initial, u"eng"_s);
        QVERIFY(!Settings().contains(u"RecognitionLanguages"_s));

        // The language that led keeps leading.
        Dialogs::queueChoiceAnswer(QStringList{u"deu"_s, u"eng"_s});
        action->trigger();
        // Chosen as German then English, but stored with English first because English led before.
        QCOMPARE(Settings().value(u"RecognitionLanguages"_s), u"eng+deu"_s);

        // Read in German, "Herr Voß 030 5550 1791" gives its number; in English only, "Vof8 ..." would not.
        const QString path = QDir(m_window->workFolder()).filePath(u"Rechnung.pdf"_s);
        ScanLook look;
        look.pointSize = 11;
        // A one-page PDF whose only content is a scanned image of these two lines, so the numbers
        // can come only from recognition.
        QVERIFY(writePdf(path, {{{}, drawScan({u"Herr Voß 030 5550 1791"_s, u"Frau Weiß 0641 555 0195"_s}, look)}}));
        m_window->fileList().appendRow(path); // 10 and 11 digits are ticked at first
        QCOMPARE(runAndWait(), u"Done."_s);
        // Both numbers are eleven digits once spaces are dropped, which the first-start lengths
        // keep.
        QCOMPARE(m_window->results().numbers(), (QStringList{u"03055501791"_s, u"06415550195"_s}));

        // Kept for the next start, and offered as chosen.
        m_window->start();
        m_window->control<QAction>(u"recognitionLanguagesAction"_s)->trigger();
        QCOMPARE(requestsOf(Dialogs::Kind::Choice).constLast().initial, u"eng+deu"_s);
    }

    void runRefusesALanguageThatIsNotInstalled()
    {
        // "xyz" is a language with no recognition data installed.
        Settings().setRecognitionLanguages(u"eng+xyz"_s);
        m_window->start();
        m_window->fileList().appendRow(samplePath(SampleScan));
        m_window->click(u"PushButton7"_s);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).constLast().text,
                 u"Scanned pages cannot be read: the recognition language xyz is not installed (install the package "
                 "tesseract-ocr-xyz)."_s);
        // The run is refused before it begins, so the window is not busy and has no results.
        QVERIFY(!m_window->isBusy());
        QCOMPARE(m_window->results().count(), 0);
    }

    void recognitionBoxIsDisabledWithoutItsData()
    {
        QTemporaryDir empty;
        // Points the recognition data at an empty folder for the start only, and unsets it right
        // after so later tests see the machine's data.
        qputenv("TESSDATA_PREFIX", QFile::encodeName(empty.path()));
        m_window->start();
        qunsetenv("TESSDATA_PREFIX");
        auto* box = m_window->control<QCheckBox>(u"recognitionCheckBox"_s);
        QVERIFY(!box->isEnabled());
        QVERIFY(!box->isChecked());
        QVERIFY2(box->toolTip().contains(u"tesseract-ocr-eng"_s), qPrintable(box->toolTip()));
        // The stored choice is kept for when the data is installed.
        QVERIFY(!Settings().contains(u"ReadScannedPages"_s));
    }

    void previewShowsRecognisedTextWhenTicked_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }
    void previewShowsRecognisedTextWhenTicked()
    {
        QFETCH(bool, ticked);
        m_window->start();
        m_window->control<QCheckBox>(u"recognitionCheckBox"_s)->setChecked(ticked);
        m_window->fileList().appendRow(samplePath(SampleScan));
        auto* view = m_window->control<QTreeView>(u"ListView1"_s);
        // Clicking a row of the file list reads that file into the preview.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        // Recognising a page can be slow, hence the two-minute wait.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isBusy(), 120000);
        if (ticked)
            QVERIFY2(
                m_window->preview().rows().join(u'\n').contains(u"Orders: (503) 555-0178\nFax back to 503.555.0179"_s),
                qPrintable(m_window->preview().rows().join(u'|')));
        else
            QCOMPARE(m_window->preview().rows(),
                     QStringList{u"The file Scanned page (image only) can not be read by this "
                                 "software - text unreadable. Please view the file yourself to "
                                 "see if it is really a scanned image of text and not proper "
                                 "PDF text."_s});
    }

    void passwordIsAskedForEveryFile_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("right password") << std::optional<QString>(u"1234"_s) << QString();
        QTest::newRow("wrong password") << std::optional<QString>(u"4321"_s) << R3;
        // A blank answer and a cancel both give the protected-file reason; only a wrong password
        // gives the invalid-password reason.
        QTest::newRow("blank answer") << std::optional<QString>(QString()) << R2;
        QTest::newRow("cancelled") << std::optional<QString>() << R2;
    }

    void passwordIsAskedForEveryFile()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, reason);
        m_window->start();
        m_window->click(u"Check3"_s);
        const QStringList files{samplePath(SampleProtected), samplePath(SampleList)};
        m_window->fileList().appendRows(files);
        Dialogs::queueInputAnswer(answer);
        // The second, unprotected file is asked about too; cancelling its prompt still lets it be
        // read.
        Dialogs::queueInputAnswer(std::nullopt);

        const QString closing = runAndWait();
        const QList<Dialogs::Request> asked = requestsOf(Dialogs::Kind::Input);
        // One prompt per file, in list order, as a password field with no preset text.
        QCOMPARE(asked.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(asked[i].title, u"Input Password"_s);
            QCOMPARE(asked[i].text, passwordPrompt(files[i]));
            QCOMPARE(asked[i].echoMode, QLineEdit::Password);
            QCOMPARE(asked[i].initial, QString());
        }
        if (reason.isEmpty()) {
            QCOMPARE(closing, u"Done."_s);
            QCOMPARE(m_window->results().numbers(), numbersOf(SampleProtected) + numbersOf(SampleList));
        } else {
            QCOMPARE(closing, u"Done.\r\nThe following files could not be read:\r\n"_s + files[0] + reason);
            QCOMPARE(m_window->results().numbers(), numbersOf(SampleList));
        }
    }

    void noPasswordIsAskedWhenTheOptionIsOff()
    {
        m_window->start();
        m_window->fileList().appendRow(samplePath(SampleList));
        QCOMPARE(runAndWait(), u"Done."_s);
        QVERIFY(requestsOf(Dialogs::Kind::Input).isEmpty());
        QCOMPARE(m_window->results().numbers(), numbersOf(SampleList));
    }

    void secondPressDuringARunIsIgnoredAndRunsAccumulate()
    {
        m_window->start();
        m_window->fileList().appendRows({samplePath(SampleList), samplePath(SampleReport), samplePath(SampleList)});
        m_window->click(u"PushButton7"_s);
        QVERIFY(m_window->isExtracting());
        // The second press comes while the run is going and starts nothing, so only one closing
        // message follows.
        m_window->click(u"PushButton7"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting(), 60000);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).size(), 1);
        const QStringList once = numbersOf(SampleList) + numbersOf(SampleReport) + numbersOf(SampleList);
        QCOMPARE(m_window->results().numbers(), once);

        QCOMPARE(runAndWait(), u"Done."_s);
        // A second run appends to the results, so each number now appears twice in the same order.
        QCOMPARE(m_window->results().numbers(), once + once);
    }

    // Files of many numbers each reach the list in batches made on worker threads, over more rows than the list keeps
    // in one piece of its storage: every row is there, in file and line order, with its own source, also after a
    // second run appends to the list the first one left.
    void largeRunsKeepEveryRowInOrder()
    {
        m_window->start();
        QStringList files;
        QStringList expected;
        for (int file = 0; file < 3; ++file) {
            QByteArray text;
            for (int line = 1; line <= 12000; ++line) {
                const QString number = QString::number(2'000'000'000LL + file * 100'000 + line);
                text += "Order " + QByteArray::number(line) + ": call " + number.toLatin1() + '\n';
                expected.append(number);
            }
            files.append(m_window->dataFile(u"orders %1.txt"_s.arg(file)));
            QVERIFY(writeFile(files.constLast(), text));
        }
        m_window->fileList().appendRows(files);

        QCOMPARE(runAndWait(), u"Done."_s);
        QCOMPARE(m_window->results().numbers(), expected);
        QCOMPARE(runAndWait(), u"Done."_s);
        QCOMPARE(m_window->results().numbers(), expected + expected);
        // The last row's source still names the last file, its line and the whole text of that
        // line after the second run.
        const RowSource last = m_window->results().rowSource(m_window->results().count() - 1);
        QCOMPARE(last.first.file, files.constLast());
        QCOMPARE(last.first.line, 12000);
        QCOMPARE(last.first.text, u"Order 12000: call 2000212000"_s);
    }

    void lengthBoxClickedDuringARunCountsForTheFilesStillToScan()
    {
        m_window->start();
        // One worker reads the files one after another, so the second file's prompt comes once the
        // first file is done.
        m_window->run().setJobs(1);
        m_window->click(u"Check3"_s);
        m_window->fileList().appendRows({samplePath(SampleList), samplePath(SampleList)});
        // At the second password prompt the hook ticks box 2 (length 7), while the first file's
        // numbers are already kept.
        Dialogs::setRequestHook([this](const Dialogs::Request& request) {
            if (request.kind == Dialogs::Kind::Input && requestsOf(Dialogs::Kind::Input).size() == 2)
                m_window->click(u"Check1_2"_s);
        });

        QCOMPARE(runAndWait(), u"Done."_s);
        // The 7-digit number appears in the second file's results only, so the box counted only
        // for the file scanned after the click.
        QCOMPARE(m_window->results().numbers(),
                 numbersOf(SampleList) + QStringList{u"8552880"_s} + numbersOf(SampleList));
        QCOMPARE(Settings().phoneLength(2), u"1"_s);
    }

    void stopEndsARunEarly_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("stop button") << false;
        QTest::newRow("escape key") << true;
    }

    void stopEndsARunEarly()
    {
        QFETCH(bool, escape);
        Form1& form = m_window->start();
        // One worker and forty copies of the report make the run long enough to stop partway.
        m_window->run().setJobs(1);
        QStringList files;
        for (int i = 0; i < 40; ++i)
            files << samplePath(SampleReport);
        m_window->fileList().appendRows(files);

        QSignalSpy done(&m_window->run(), &ExtractionRun::fileDone);
        m_window->click(u"PushButton7"_s);
        // Waits for the first finished file, so the stop comes during the run and not before it.
        QVERIFY(done.wait());
        if (escape)
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            m_window->click(u"stopButton"_s);

        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isExtracting(), 60000);
        const QList<Dialogs::Request> said = requestsOf(Dialogs::Kind::Message);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].text.startsWith(u"Done.\r\nStopped after "_s), qPrintable(said[0].text));
        QVERIFY(said[0].text.endsWith(u" of 40 files."_s));
        // Stopped early, the run keeps fewer numbers than the forty files hold.
        QVERIFY(m_window->results().count() < 40 * numbersOf(SampleReport).size());
        QVERIFY(!m_window->isBusy());
        // No reader or converter process of this program may be left running.
        QCOMPARE(readersAndConvertersOfThisProcess(), QStringList());
    }

    void aTypedPasswordNeverReachesACommandLine()
    {
        QTemporaryDir docs;
        const QByteArray secret = "Heron-Lantern-5820";
        // The last one's pages show less than they hold, which would otherwise send it to pdftotext.
        const QStringList files = writeLockedLedgers(docs.path(), QString::fromLatin1(secret), 6, 20);
        // writeLockedLedgers returns seven files here, and every file takes the same password.
        QCOMPARE(files.size(), 7);

        m_window->start();
        m_window->click(u"Check3"_s);
        // Ticks box 2 (length 7), so the seven-digit numbers these files hold are kept.
        m_window->click(u"Check1_2"_s);
        QCOMPARE(m_window->control<QCheckBox>(u"Check1_2"_s)->checkState(), Qt::Checked);
        m_window->fileList().appendRows(files);
        // One answer is queued for each file's password prompt.
        for (int i = 0; i < files.size(); ++i)
            Dialogs::queueInputAnswer(QString::fromLatin1(secret));
        QStringList leaks;
        int polls = 0;
        QTimer poll;
        // Every millisecond the timer gathers any process command line holding the password.
        connect(&poll, &QTimer::timeout, this, [&] {
            leaks << commandLinesHolding(secret);
            ++polls;
        });
        poll.start(1);
        const QString closing = runAndWait();
        poll.stop();

        QCOMPARE(leaks, QStringList());
        // More than one poll shows the timer really ran during the run.
        QVERIFY(polls > 1);
        QCOMPARE(closing, u"Done."_s);
        QCOMPARE(m_window->results().numbers().count(u"8552880"_s), 6 * 20 * 40);
        QCOMPARE(m_window->results().numbers().constLast(), u"8552881"_s);
    }

    void removeDuplicatesKeepsTheFirstOfEach()
    {
        m_window->start();
        m_window->click(u"PushButton12"_s);
        QCOMPARE(requestsOf(Dialogs::Kind::Message).size(), 1);
        // With no results the button only says so.
        QCOMPARE(requestsOf(Dialogs::Kind::Message)[0].text, u"You must have results first."_s);
        QCOMPARE(requestsOf(Dialogs::Kind::Message)[0].title, u"Dialgleaner"_s);

        m_window->results().appendRows(
            {u"3556505551"_s, u"8552880"_s, u"3556505551"_s, u"18552880"_s, u"8552880"_s, u"08552880"_s});
        m_window->click(u"PushButton12"_s);
        // Duplicates are matched on their whole text and the first of each is kept in place, so
        // 8552880, 18552880 and 08552880 all stay.
        QCOMPARE(m_window->results().numbers(),
                 (QStringList{u"3556505551"_s, u"8552880"_s, u"18552880"_s, u"08552880"_s}));
        // A successful removal adds no message.
        QCOMPARE(requestsOf(Dialogs::Kind::Message).size(), 1);
        QVERIFY(!m_window->isBusy());
    }

    void resultsClearListEmptiesOnlyTheResults()
    {
        m_window->start();
        m_window->fileList().appendRow(samplePath(SampleList));
        m_window->results().appendRows({u"8552880"_s, u"3556505551"_s});
        // The second click on an already empty list works the same and asks nothing.
        m_window->click(u"PushButton9"_s);
        QCOMPARE(m_window->results().count(), 0);
        QCOMPARE(m_window->fileList().count(), 1);
        m_window->click(u"PushButton9"_s);
        QCOMPARE(m_window->results().count(), 0);
        QVERIFY(Dialogs::requests().isEmpty());
    }

    void samplesAreLoadedOnceAndTheQuestionAskedEveryTime()
    {
        m_window->start();
        const QString question = u"Would you like this software to open the folder where these sample files are "
                                 "stored (so that you can view them before working with them)?"_s;
        // The first load asks the question too; with no queued answer nothing is opened.
        m_window->click(u"PushButton11"_s);
        QStringList loaded = m_window->fileList().rows();
        QStringList expected;
        for (const QString& name : AllSamples)
            expected << samplePath(name);
        // Both lists are sorted, so only the set of loaded files is compared, not their order.
        std::sort(loaded.begin(), loaded.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(loaded, expected);

        Dialogs::queueQuestionAnswer(true);
        m_window->click(u"PushButton11"_s);
        // A second load adds no row, since the samples are already listed.
        QCOMPARE(m_window->fileList().count(), AllSamples.size());
        const QList<Dialogs::Request> asked = requestsOf(Dialogs::Kind::Question);
        QCOMPARE(asked.size(), 2);
        for (const Dialogs::Request& request : asked) {
            QCOMPARE(request.text, question);
            QCOMPARE(request.title, u"Dialgleaner"_s);
        }
        const QList<Dialogs::Request> opened = requestsOf(Dialogs::Kind::OpenUrl);
        QCOMPARE(opened.size(), 1);
        // The "yes" answer opens the samples folder, with a trailing slash.
        QCOMPARE(QUrl(opened[0].text).toLocalFile(), m_window->dataFolder() + u"/Samples/"_s);
    }

    void samplesAreThoseRecordedAtTheFirstStart()
    {
        m_window->start();
        QVERIFY(QFile::remove(samplePath(SampleScan)));
        QVERIFY(writeFile(samplePath(u"Added later.pdf"_s), "%PDF-1.4"));
        QVERIFY(writeFile(samplePath(u"Sample phone list.txt"_s), "left over by an older converter"));
        QVERIFY(writeFile(samplePath(u"notes.txt"_s), "the user's own"));

        m_window->start();
        // The second start removes a text file named after a sample but leaves the user's own
        // notes alone.
        QVERIFY(!QFile::exists(samplePath(u"Sample phone list.txt"_s)));
        QCOMPARE(readFile(samplePath(u"notes.txt"_s)), "the user's own");
        m_window->fileList().appendRow(samplePath(SampleList));
        m_window->click(u"PushButton11"_s);
        const QStringList rows = m_window->fileList().rows();
        // The sample removed after the first start stays out and the one added later is not
        // loaded, so the list holds one sample fewer.
        QCOMPARE(rows.size(), AllSamples.size() - 1);
        // The sample already listed is not added a second time.
        QCOMPARE(rows.count(samplePath(SampleList)), 1);
        QVERIFY(rows.contains(samplePath(SampleReport)));
        QVERIFY(rows.contains(samplePath(SampleProtected)));
        QVERIFY(rows.contains(samplePath(SampleBlank)));
    }

    void closingStopsARunWithoutAMessage()
    {
        Form1& form = m_window->start();
        m_window->fileList().appendRows(QStringList(20, samplePath(SampleReport)));
        QSignalSpy finished(&m_window->run(), &ExtractionRun::finished);
        m_window->click(u"PushButton7"_s);
        QVERIFY(m_window->isExtracting());
        // Closing during a run must be accepted.
        QVERIFY(form.close());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        // The run still ends and reports it was stopped, yet posts no closing message.
        QVERIFY(finished[0][0].value<RunSummary>().stopped);
        QVERIFY(requestsOf(Dialogs::Kind::Message).isEmpty());
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
