// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "containerparts.h"
#include "controls.h"
#include "cursorfile.h"
#include "datafiles.h"
#include "dialogs.h"
#include "filelistpanel.h"
#include "filenames.h"
#include "guidance.h"
#include "locations.h"
#include "passwordprompt.h"
#include "phonematcher.h"
#include "phoneregions.h"
#include "pointerfeedback.h"
#include "previewpanel.h"
#include "recognitiondata.h"
#include "regionchooser.h"
#include "resultsmodel.h"
#include "resultspanel.h"
#include "runcontroller.h"
#include "samplefiles.h"
#include "sourcedtext.h"
#include "textlistmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The one name used both as the window title and, after SetApplicationTitle's shortening, as the
// application's display name.
const QString ProductName = u"Dialgleaner"_s;
// Width given to column 0 of each of the three lists in Form_Load, passed through px like every
// other measure here.
constexpr int ColumnWidthTwips = 7000;
// The option frame holds three more rows under its first check box: the recognition box, the valid-numbers box
// with the region chooser beside it, then "Find:". The window grows by as much.
constexpr int OptionRow = 300;
// 3 × 300 = 900: added to the client's height (9915 + 900 = 10815), to the option frame's height
// (735 + 900 = 1635) and to the top of every control below that frame.
constexpr int OptionFrameGrowth = 3 * OptionRow;
// Form_Load draws a whole number from 1 to 100; only this draw opens the home page, so about one
// start in a hundred.
constexpr int HomePageDraw = 7;
// SetApplicationTitle shortens the display name until it has no more than this many characters.
constexpr int MaximumTitleLength = 40;

// Returns the region stored in the settings when libphonenumber knows it, else the system's.
QString chosenRegion(const Settings& settings)
{
    const QString stored = settings.region();
    return isSupportedPhoneRegion(stored) ? stored : systemPhoneRegion();
}

// Maps a box's state to the 0, 1 or 2 that the settings store and setBoxValue accepts back, so a
// state survives a restart unchanged.
int boxValue(const QCheckBox* box)
{
    switch (box->checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
    }
    // Reached only by a state outside the three enumerators.
    return 0;
}
} // namespace

// Members read one another while being built: the converter gets no program when the work folder
// is empty, the reader choice is taken from the settings once here, and the run's reader is built
// on m_readers. The constructor depends on those members being constructed before the ones that
// read them.
Form1::Form1(Setup setup, QWidget* parent)
    : QMainWindow(parent)
    , m_setup(std::move(setup))
    , m_reporter(this)
    , m_busy(this)
    , m_converter(m_setup.workFolder.isEmpty() ? QString() : m_setup.converterProgram, m_setup.workFolder)
    , m_readers{
          .workerProgram = m_setup.readerProgram,
          .converter = m_converter,
          .choice = m_settings.usePdftotext() ? ReaderChoice::Pdftotext : ReaderChoice::Workers,
          .pageTimeoutSeconds = DefaultPageTimeoutSeconds,
          .recognitionTimeoutSeconds = DefaultRecognitionTimeoutSeconds,
          .lowPriority = true,
      }
    , m_runReader(std::make_unique<DocumentReader>(m_readers))
    , m_phoneFacts(chosenRegion(m_settings))
    , m_fileList(new TextListModel(u"File(s)"_s, this))
    , m_results(new ResultsModel(u"Results"_s, this))
    , m_preview(new TextListModel(u"Click on file above - This is how your file appears to this software"_s, this))
{
    setObjectName(u"Form1"_s);
    m_fileList->setObjectName(u"fileListModel"_s);
    m_results->setObjectName(u"resultsModel"_s);
    m_preview->setObjectName(u"previewModel"_s);
    // No maximize button; with setFixedSize at the end, the window cannot be resized at all.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The order matters: controls must exist before they are placed, ordered or connected, and the
    // restore steps read and set controls that only now exist.
    createControls();
    placeControls();
    arrangeTabOrder();
    connectHandlers();
    connectPointerFeedback();
    restoreRecognitionChoice();
    restorePhoneFactsChoice();
    restoreFindChoice();
    // Taken last, once the fixed-size client and every control are in place, so the hint covers
    // them all.
    setFixedSize(sizeHint());
}

Form1::~Form1() = default;

void Form1::createControls()
{
    // Every control hangs off this one client widget; its fixed size sets the window's size
    // through sizeHint.
    auto* client = new QWidget(this);
    client->setObjectName(u"client"_s);
    client->setFixedSize(px(8040), px(9915 + OptionFrameGrowth));
    client->setFont(windowFont(9));
    setCentralWidget(client);

    // Created from the top of the window down, the order the controls are first met in.
    PushButton5 = createButton(client, u"PushButton5"_s, u"Help"_s);
    // Must be built before the preview panel, which is handed this panel's ListView1.
    m_fileListPanel =
        std::make_unique<FileListPanel>(client, *m_fileList, m_settings, m_busy, m_reporter, m_setup.dataFolders);

    Frame1 = new QGroupBox(u"Phone Number Length"_s, client);
    Frame1->setObjectName(u"Frame1"_s);
    // One box per length, starting at PhoneLengthRange::Shortest; its label is the length and its
    // object name is its index.
    for (int i = 0; i < PhoneLengthRange::Count; ++i) {
        Check1[i] = new QCheckBox(QString::number(PhoneLengthRange::Shortest + i), Frame1);
        Check1[i]->setObjectName(u"Check1_"_s + QString::number(i));
    }
    Frame2 = new QGroupBox(u"Option"_s, client);
    Frame2->setObjectName(u"Frame2"_s);
    Check3 = new QCheckBox(u"Prompt for password because PDF files are password protected"_s, Frame2);
    Check3->setObjectName(u"Check3"_s);
    // The prompt is tied to Check3 and is shared with the preview panel and the run controller
    // below.
    m_password = std::make_unique<PasswordPrompt>(Check3, this);
    recognitionCheckBox = new QCheckBox(u"Read scanned pages with text recognition (slower)"_s, Frame2);
    recognitionCheckBox->setObjectName(u"recognitionCheckBox"_s);
    // Reached only by right-clicking the recognition box, through Qt::ActionsContextMenu.
    recognitionLanguagesAction = new QAction(u"Recognition languages..."_s, recognitionCheckBox);
    recognitionLanguagesAction->setObjectName(u"recognitionLanguagesAction"_s);
    recognitionCheckBox->addAction(recognitionLanguagesAction);
    recognitionCheckBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    keepValidCheckBox = new QCheckBox(u"Keep only valid phone numbers"_s, Frame2);
    keepValidCheckBox->setObjectName(u"keepValidCheckBox"_s);
    regionComboBox = new QComboBox(Frame2);
    regionComboBox->setObjectName(u"regionComboBox"_s);
    findLabel = new QLabel(u"Find:"_s, Frame2);
    findLabel->setObjectName(u"findLabel"_s);
    findComboBox = new QComboBox(Frame2);
    findComboBox->setObjectName(u"findComboBox"_s);
    findLabel->setBuddy(findComboBox);

    // The preview, the run and the results panels share the same busy state and reporter; the run
    // and the results panels also write to the same status bar.
    m_previewPanel = std::make_unique<PreviewPanel>(client, *m_preview, m_fileListPanel->controls().ListView1,
                                                    *m_fileList, m_readers, *m_password, m_busy, m_reporter);
    m_runController = std::make_unique<RunController>(client, statusBar(), m_converter, *m_runReader, m_phoneLengths,
                                                      *m_fileList, *m_results, *m_password, m_busy, m_reporter);
    m_resultsPanel = std::make_unique<ResultsPanel>(client, statusBar(), *m_results, m_phoneFacts, m_busy, m_reporter,
                                                    m_setup.guidance);

    // Form_Load may replace the white background with the palette's button colour when the skin
    // file is found.
    setBackground(Qt::white);
}

void Form1::placeControls()
{
    const FileListPanel::Controls& files = m_fileListPanel->controls();
    const ResultsPanel::Controls& results = m_resultsPanel->controls();

    place(PushButton5, 120, 120, 7800, 405);
    place(files.ListView1, 120, 615, 7800, 1575);
    place(files.PushButton1, 120, 2280, 3840, 405);
    place(files.PushButton4, 4080, 2280, 3840, 405);
    place(files.PushButton3, 120, 2790, 3840, 405);
    place(files.PushButton11, 4080, 2790, 3840, 405);

    place(Frame1, 120, 3220, 7800, 1020);
    // Eight columns: boxes 0 to 7 sit on the row at 300 and the rest on the row at 650, so i % 8
    // picks the column. For example, i = 10 lands at left 1960, top 650.
    static constexpr std::array<int, 8> BoxLefts{240, 1100, 1960, 2820, 3680, 4540, 5400, 6260};
    for (int i = 0; i < PhoneLengthRange::Count; ++i)
        place(Check1[i], BoxLefts[i % 8], i < 8 ? 300 : 650, 550, 255);
    place(Frame2, 120, 4300, 7800, 735 + OptionFrameGrowth);
    place(Check3, 240, 300, 7335, 255);
    // The option rows stand 300 apart: 300, 600, 900 and 1200 inside the frame.
    place(recognitionCheckBox, 240, 300 + OptionRow, 7335, 255);
    place(keepValidCheckBox, 240, 300 + 2 * OptionRow, 3720, 255);
    // A combo box needs a little more height than a check box; it stands a little higher so the texts line up.
    place(regionComboBox, 4080, 255 + 2 * OptionRow, 3495, 345);
    place(findLabel, 240, 300 + 3 * OptionRow, 600, 255);
    place(findComboBox, 900, 255 + 3 * OptionRow, 3060, 345);

    // Everything below the option frame moves down by what the frame grew, and by nothing more.
    const int below = OptionFrameGrowth;

    // The lower half keeps its layout; only its tops move, by 900.
    place(m_previewPanel->ListView3(), 120, 5150 + below, 7800, 945);
    place(m_runController->PushButton7(), 120, 6195 + below, 7800, 405);
    place(results.ListView2, 120, 6720 + below, 7800, 1575);
    place(results.PushButton6, 120, 8390 + below, 3840, 405);
    place(results.PushButton2, 4080, 8390 + below, 3840, 405);
    place(results.PushButton8, 120, 8900 + below, 3840, 405);
    place(results.PushButton9, 4080, 8900 + below, 3840, 405);
    place(results.PushButton12, 120, 9410 + below, 3840, 405);
    place(results.PushButton10, 4080, 9410 + below, 3840, 405);
}

void Form1::arrangeTabOrder()
{
    const FileListPanel::Controls& files = m_fileListPanel->controls();
    const ResultsPanel::Controls& results = m_resultsPanel->controls();
    // Frames take no focus; everything else follows the window's tab indexes.
    QList<QWidget*> order{files.ListView1,     results.ListView2,   files.PushButton1,
                          files.PushButton4,   files.PushButton3,   m_runController->PushButton7(),
                          results.PushButton6, results.PushButton2, results.PushButton9};
    for (int i = 0; i <= 10; ++i)
        order.append(Check1[i]);
    order << PushButton5 << results.PushButton8;
    for (int i = 11; i < PhoneLengthRange::Count; ++i)
        order.append(Check1[i]);
    order << results.PushButton10 << files.PushButton11 << results.PushButton12 << Check3 << recognitionCheckBox
          << keepValidCheckBox << regionComboBox << findComboBox << m_previewPanel->ListView3()
          << m_runController->stopButton();
    // Each control is chained to the one before it, so Tab walks the list in order.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form1::connectHandlers()
{
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    for (int i = 0; i < PhoneLengthRange::Count; ++i)
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
    // A click on a file row goes straight to the preview panel, which shows that file's text.
    connect(m_fileListPanel->controls().ListView1, &QTreeView::clicked, m_previewPanel.get(),
            &PreviewPanel::ListView1_Click);
    connect(m_resultsPanel.get(), &ResultsPanel::whereFoundAsked, this, &Form1::showWhereFound);
    // The preview reads from the run's text cache, so a file already read by a run need not be
    // read again.
    m_previewPanel->setTextCache(&m_runController->textCache());
    // The lambda reads the panel's set each time it is called, so a run sees the files walked up
    // to that moment.
    m_runController->setWalkedFiles([panel = m_fileListPanel.get()] { return panel->walkedFiles(); });
}

void Form1::restoreRecognitionChoice()
{
    // Asked at each use rather than captured once: a disabled box means no recognition, whatever
    // its tick.
    const auto wanted = [this] { return recognitionCheckBox->isEnabled() && recognitionCheckBox->isChecked(); };
    m_runController->setRecognitionChoice(wanted);
    m_previewPanel->setRecognitionChoice(wanted);
    // Leaving early skips restoring the stored choice and connecting both handlers, so the stored
    // setting is never overwritten while the data is missing.
    if (RecognitionData::findFolder().empty()) {
        // Without the data every scanned page would stay unreadable: say what to install instead of pretending.
        recognitionCheckBox->setChecked(false);
        recognitionCheckBox->setEnabled(false);
        recognitionCheckBox->setToolTip(u"Text recognition needs its English data: install the package %1"_s.arg(
            QString::fromLatin1(RecognitionData::Package)));
        return;
    }
    // Restored before the languages are applied; the box's tooltip is then set by
    // useRecognitionLanguages.
    recognitionCheckBox->setChecked(m_settings.readScannedPages());
    useRecognitionLanguages(m_settings.recognitionLanguages());
    connect(recognitionCheckBox, &QCheckBox::clicked, this,
            [this](bool ticked) { m_settings.setReadScannedPages(ticked); });
    connect(recognitionLanguagesAction, &QAction::triggered, this, &Form1::chooseRecognitionLanguages);
}

void Form1::useRecognitionLanguages(const QString& languages)
{
    m_runController->setRecognitionLanguages(languages);
    m_previewPanel->setRecognitionLanguages(languages);
    recognitionCheckBox->setToolTip(u"Pages that are only pictures (scans, faxes) are read with text recognition: a "
                                    "few seconds a page.\nLanguages: %1 (right-click to choose)"_s.arg(languages));
}

void Form1::chooseRecognitionLanguages()
{
    QList<std::pair<QString, QString>> items;
    // Each installed language is offered as its code with a readable name; a code whose part
    // before '_' is no known language is shown bare.
    for (const std::string& installed : RecognitionData::installedLanguages(RecognitionData::findFolder())) {
        const QString code = QString::fromStdString(installed);
        const QLocale::Language language = QLocale::codeToLanguage(code.section(u'_', 0, 0));
        items.append(
            {code,
             language == QLocale::AnyLanguage ? code : u"%1 (%2)"_s.arg(QLocale::languageToString(language), code)});
    }
    const QStringList chosen = m_settings.recognitionLanguages().split(u'+');
    const std::optional<QStringList> ticked = Dialogs::chooseSeveral(
        this, u"Recognition languages"_s,
        u"Scanned pages are read in the languages ticked here; the first leads. Digits read the same in every "
        "language, but the right one reads the words, and so the layout, better. More languages come as Debian "
        "packages such as tesseract-ocr-deu (German) or tesseract-ocr-fra (French)."_s,
        items, chosen);
    // Cancelling, or ticking nothing, keeps the current languages, so an empty language list is
    // never stored.
    if (!ticked || ticked->isEmpty())
        return;
    // The languages kept stay in their order, so the one that leads still leads.
    QStringList languages;
    for (const QString& code : chosen) {
        if (ticked->contains(code))
            languages.append(code);
    }
    for (const QString& code : *ticked) {
        if (!languages.contains(code))
            languages.append(code);
    }
    // Stored, then handed to the run and the preview, and written into the tooltip.
    m_settings.setRecognitionLanguages(languages.join(u'+'));
    useRecognitionLanguages(languages.join(u'+'));
}

void Form1::restorePhoneFactsChoice()
{
    keepValidCheckBox->setChecked(m_settings.keepOnlyValid());
    connect(keepValidCheckBox, &QCheckBox::clicked, this, [this](bool ticked) { m_settings.setKeepOnlyValid(ticked); });
    // Asked for a filter at each use; an empty filter keeps every number. factsOf returns one
    // entry per found number, in the same order, so index i pairs each number with its facts.
    m_runController->setResultFilter([this]() -> ResultsIntake::NumberFilter {
        // Phone numbers found for the region are valid numbers already.
        if (!keepValidCheckBox->isChecked() || m_settings.findBy() == FindBy::Phone)
            return {};
        // m_phoneFacts is held by reference, so a region chosen later is the one the filter checks
        // against.
        return [&lookup = m_phoneFacts](const QList<FoundNumber>& found) {
            const QList<PhoneFacts> facts = factsOf(found, lookup);
            QList<FoundNumber> valid;
            for (qsizetype i = 0; i < found.size(); ++i) {
                if (facts.at(i).valid)
                    valid.append(found.at(i));
            }
            return valid;
        };
    });

    // Each item shows "code - name" and carries the bare code as its data, which is what findData
    // matches and what is stored.
    for (const QString& code : supportedPhoneRegions())
        regionComboBox->addItem(code + u" - "_s + phoneRegionName(code), code);
    makeRegionChooser(regionComboBox);
    regionComboBox->setCurrentIndex(regionComboBox->findData(m_phoneFacts.region()));
    regionComboBox->setToolTip(u"The region whose way of writing numbers is read; other numbers are read when "
                               "they carry their country code"_s);
    // activated is sent only on the user's choice, not on setCurrentIndex, so restoring the region
    // above writes nothing back to the settings.
    connect(regionComboBox, &QComboBox::activated, this, [this](int index) {
        const QString region = regionComboBox->itemData(index).toString();
        m_phoneFacts.setRegion(region);
        m_settings.setRegion(region);
    });
}

void Form1::restoreFindChoice()
{
    // The item data is the FindBy value as an int, which is how the stored choice is found again
    // and read back in the handler.
    findComboBox->addItem(u"Numbers of the ticked lengths"_s, static_cast<int>(FindBy::Lengths));
    findComboBox->addItem(u"Phone numbers for the region"_s, static_cast<int>(FindBy::Phone));
    findComboBox->setToolTip(u"Numbers of the ticked lengths: every run of digits with a ticked count. Phone numbers "
                             "for the region: the numbers libphonenumber finds valid, read for the region chosen "
                             "above, left out where the words before them name an invoice, order or account number, "
                             "each given in its international form (+442079460958)"_s);
    const FindBy stored = m_settings.findBy();
    findComboBox->setCurrentIndex(findComboBox->findData(static_cast<int>(stored)));
    // Applied once at start so the enabled state of the boxes matches the stored choice before any
    // click.
    showFindChoice(stored);
    connect(findComboBox, &QComboBox::activated, this, [this](int index) {
        const auto by = static_cast<FindBy>(findComboBox->itemData(index).toInt());
        m_settings.setFindBy(by);
        showFindChoice(by);
    });
    // Returns no matcher when finding by lengths. It is rebuilt only when none exists yet or the
    // region has changed; shared ownership keeps a matcher already handed out alive after it is
    // replaced.
    m_runController->setPhoneMatcherChoice([this]() -> std::shared_ptr<const PhoneMatcher> {
        if (m_settings.findBy() != FindBy::Phone)
            return nullptr;
        if (!m_phoneMatcher || m_phoneMatcher->region() != m_phoneFacts.region())
            m_phoneMatcher = std::make_shared<const PhoneMatcher>(m_phoneFacts.region());
        return m_phoneMatcher;
    });
}

void Form1::showFindChoice(FindBy by)
{
    // Finding phone numbers ignores lengths and gives only valid numbers, so the length boxes and
    // the keep-valid box are disabled and explain why in their tooltips.
    const bool lengths = by == FindBy::Lengths;
    const QString lengthsOff = u"Phone numbers are found whatever their length: choose \"Numbers of the ticked "
                               "lengths\" under Find to pick lengths"_s;
    for (QCheckBox* box : Check1) {
        box->setEnabled(lengths);
        box->setToolTip(lengths ? QString() : lengthsOff);
    }
    keepValidCheckBox->setEnabled(lengths);
    keepValidCheckBox->setToolTip(
        lengths ? u"Numbers that are not valid phone numbers in the region chosen beside (or, written with their "
                  "country code, in theirs) are left out of the results as they are found"_s
                : u"Phone numbers for the region are all valid phone numbers: only the numbers of the ticked "
                  "lengths are sifted so"_s);
}

// The hand lambda reads m_handCursor at each use, so the cursor that Form_Load loads later is
// still the one shown.
void Form1::connectPointerFeedback()
{
    const FileListPanel::Controls& files = m_fileListPanel->controls();
    const ResultsPanel::Controls& results = m_resultsPanel->controls();
    // Without its own hand image the window shows the system's pointing hand.
    auto* pointer = new PointerFeedback(
        this, [this] { return m_handCursor.value_or(QCursor(Qt::PointingHandCursor)); },
        [this] { return m_busy.isBusy(); });
    // Twelve buttons show the hand; the lists, frames, client and length boxes below show the
    // arrow.
    for (QPushButton* button : {files.PushButton1, results.PushButton2, files.PushButton3, files.PushButton4,
                                PushButton5, results.PushButton6, m_runController->PushButton7(), results.PushButton8,
                                results.PushButton9, results.PushButton10, files.PushButton11, results.PushButton12})
        pointer->showHandOver(button);
    for (QWidget* widget : std::initializer_list<QWidget*>{centralWidget(), Frame1, Frame2, files.ListView1,
                                                           results.ListView2, m_previewPanel->ListView3()})
        pointer->showArrowOver(widget);
    for (QCheckBox* box : Check1)
        pointer->showArrowOver(box);
}

void Form1::Form_Load()
{
    // Each step runs under the trap with its own number; a Failure thrown inside a step is handed
    // to the trap.
    ErrorTrap trap(Location::Form_Load, m_reporter);
    trap.step(100, [&] { ApplySkinIfPresent(); });
    const QString handFile = findDataFile(m_setup.dataFolders, u"HAND-M.CUR"_s);
    // The hand cursor is loaded only when its file is found; a file that does not load is reported
    // as "Invalid picture", and m_handCursor stays empty.
    if (trap.condition(104, [&] { return !handFile.isEmpty(); })) {
        trap.step(106, [&] {
            m_handCursor = loadCursorFile(handFile);
            if (!m_handCursor)
                throw Failure(u"Invalid picture"_s);
        });
    }
    trap.step(108, [&] { VisitHomePageByChance(); });
    // A sample snapshot is recorded only when none is stored yet.
    if (trap.condition(108, [&] { return m_settings.snapshot().isEmpty(); }))
        trap.step(108, [&] { RecordSampleSnapshot(m_settings, samplesFolder(m_setup.dataFolders)); });
    // For example, a stored "7" becomes "8"; a stored "abc" becomes "1" and is then reported.
    trap.step(114, [&] {
        // A counter that is no number is reported once and counts again from its default, so the next start is quiet.
        const std::optional<qint64> count = Settings::strictNumber(m_settings.loads());
        m_settings.setLoads(QString::number(count.value_or(0) + 1));
        if (!count)
            throw Failure(u"Type mismatch"_s);
    });
    trap.step(126, [&] {
        setWindowTitle(ProductName);
        setWindowIcon(QIcon(u":/icons/dialgleaner.png"_s));
        SetApplicationTitle();
    });
    const std::array<std::pair<QAbstractItemView*, QAbstractItemModel*>, 3> lists{
        {{m_fileListPanel->controls().ListView1, m_fileList},
         {m_resultsPanel->controls().ListView2, m_results},
         {m_previewPanel->ListView3(), m_preview}}};
    // Each list takes two step numbers, four apart from the next list: 128 and 130, 132 and 134,
    // 136 and 138.
    int line = 128;
    for (const auto& entry : lists) {
        QAbstractItemView* view = entry.first;
        trap.step(line, [&] { view->setModel(entry.second); });
        trap.step(line + 2, [&] { columnHeader(view)->resizeSection(0, px(ColumnWidthTwips)); });
        line += 4;
    }
    // Runs after the load counter is raised, so it reads the new count.
    LoadPhoneLengths(trap);
    trap.step(152, [&] { DeleteSampleTextFiles(m_settings, samplesFolder(m_setup.dataFolders)); });
    // A single-shot timer with no delay waits until the event loop runs, so the message appears
    // over a visible window.
    trap.step(154, [&] {
        if (!m_runReader->isAvailable()) {
            // Shown once the window is up, so the user sees which program is speaking.
            QTimer::singleShot(0, this,
                               [this] { Dialogs::message(this, RunController::missingConverterMessage(m_converter)); });
        }
    });
}

void Form1::openPaths(const QStringList& paths)
{
    // Paths handed in from outside are added as if dropped on the file list.
    m_fileListPanel->ListView1_OLEDragDrop(paths);
}

void Form1::ApplySkinIfPresent()
{
    // Only the file's presence is checked; its content is never read here.
    if (findDataFile(m_setup.dataFolders, u"x/o.cjs"_s).isEmpty())
        return;
    setBackground(QApplication::palette().color(QPalette::Button));
}

void Form1::setBackground(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    // Both the window and its client fill their backgrounds, so the colour shows behind every
    // control.
    setAutoFillBackground(true);
    centralWidget()->setAutoFillBackground(true);
}

void Form1::VisitHomePageByChance()
{
    // A drawPercent given in the setup replaces the random draw.
    const int draw = m_setup.drawPercent ? m_setup.drawPercent() : QRandomGenerator::global()->bounded(1, 101);
    const QUrl homePage = homePageUrl(m_setup.guidance);
    if (draw == HomePageDraw && !homePage.isEmpty())
        Dialogs::openUrl(homePage);
}

void Form1::SetApplicationTitle()
{
    QString title = ProductName;
    // Cut at the last space until the title fits, or straight to 40 characters when there is no
    // space left; "Dialgleaner", at 11 characters, passes unchanged.
    while (title.size() > MaximumTitleLength) {
        const qsizetype space = title.lastIndexOf(u' ');
        title.truncate(space < 0 ? MaximumTitleLength : space);
    }
    QGuiApplication::setApplicationDisplayName(title);
}

void Form1::LoadPhoneLengths(ErrorTrap& trap)
{
    Settings::PhoneLengthStates stored;
    // The count is read again, now raised; a count that is no number is reported as "Type
    // mismatch".
    const bool firstStart = trap.condition(140, [&] {
        const std::optional<qint64> count = Settings::strictNumber(m_settings.loads());
        if (!count)
            throw Failure(u"Type mismatch"_s);
        stored = m_settings.phoneLengthStates(*count);
        return stored.firstStart;
    });
    if (firstStart) {
        using PhoneLengthRange::FirstStartLengths;
        // A box's index is its length minus Shortest: the length Shortest + 3 ticks Check1[3].
        // setBoxValue also stores each box, so the next start finds them.
        trap.step(142, [&] { setBoxValue(FirstStartLengths[0] - PhoneLengthRange::Shortest, 1); });
        trap.step(144, [&] { setBoxValue(FirstStartLengths[1] - PhoneLengthRange::Shortest, 1); });
        return;
    }
    trap.at(146);
    // Each box is its own step, so one bad stored value is reported without stopping the remaining
    // boxes' steps from running.
    for (int i = 0; i < PhoneLengthRange::Count; ++i) {
        trap.step(148, [&] {
            const std::optional<int> state = stored.boxes[static_cast<size_t>(i)];
            if (state) {
                setBoxValue(i, *state);
                return;
            }
            // Reported once: the box's default (unticked) replaces the value, so the next start is quiet.
            m_settings.setPhoneLength(i, 0);
            throw Failure(u"Invalid property value"_s);
        });
    }
    trap.at(150);
}

void Form1::setBoxValue(int index, int value)
{
    static constexpr std::array<Qt::CheckState, 3> States{Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    // Only 0, 1 and 2 name a state; any other number is reported and changes nothing.
    if (value < 0 || value > 2)
        throw Failure(u"Invalid property value"_s);
    QCheckBox* box = Check1[index];
    // An unchanged state returns before Check1_Click, so nothing is stored again.
    if (box->checkState() == States[value])
        return;
    box->setCheckState(States[value]);
    // Setting a box from code sends no click, yet the new state is stored just as a click would store it.
    Check1_Click(index);
}

void Form1::Check1_Click(int index)
{
    QCheckBox* box = Check1[index];
    const int value = boxValue(box);
    // Only a stored "2" makes a box greyed; once it leaves that state, clicks toggle between ticked and unticked.
    if (value != 2)
        box->setTristate(false);
    // Only a ticked box adds its length to the search; a greyed box (2) searches like an unticked
    // one, yet its 2 is stored as it is.
    m_phoneLengths.setTicked(PhoneLengthRange::Shortest + index, value == 1);
    m_settings.setPhoneLength(index, value);
}

void Form1::PushButton5_Click()
{
    ErrorTrap trap(Location::PushButton5_Click, m_reporter);
    trap.step(100, [&] {
        const HelpLink link = helpLink(m_setup.guidance);
        Dialogs::messageWithLink(this, helpText(m_setup.guidance), link.text, link.url);
    });
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Stop converters still running; the run's closing message would only delay the exit.
    m_runController->stopQuietly();
    event->accept();
}

void Form1::showWhereFound(const NumberSource& source)
{
    // A number inside a container names the listed file first ("mail.mbox > message 3 (Hi) > a.pdf"); the longest
    // listed name that fits is the container's. A file removed from the list since its run is still shown; nothing
    // is selected for it.
    const QStringList& rows = m_fileList->rows();
    // An exact match is tried first; otherwise the first listed name the source is part of is
    // chosen.
    qsizetype row = rows.indexOf(source.file);
    for (qsizetype i = 0; row < 0 && i < rows.size(); ++i) {
        if (isPartOf(source.file, rows.at(i)))
            row = i;
    }
    // Later, longer names that also contain the source replace it. When nothing matches, row stays
    // -1 and the preview gets an empty name.
    for (qsizetype i = row + 1; row >= 0 && i < rows.size(); ++i) {
        if (rows.at(i).size() > rows.at(row).size() && isPartOf(source.file, rows.at(i)))
            row = i;
    }
    selectRow(m_fileListPanel->controls().ListView1, static_cast<int>(row));
    m_previewPanel->showWhereFound(source, row >= 0 ? rows.at(row) : QString());
}
