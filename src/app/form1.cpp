#include "form1.h"

#include "buildconfig.h"
#include "cursorfile.h"
#include "datafiles.h"
#include "dialogs.h"
#include "dropfiles.h"
#include "duplicates.h"
#include "filegatherer.h"
#include "filelistevents.h"
#include "filelistreorder.h"
#include "filepreview.h"
#include "folderwalk.h"
#include "guidance.h"
#include "locations.h"
#include "pathutils.h"
#include "pointerfeedback.h"
#include "recognitiondata.h"
#include "resultsout.h"
#include "samplefiles.h"
#include "textlistmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString ProductName = u"Dialgleaner"_s;
const QString FileListTip =
    u"Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal "
    "full names."_s;
const QString ResultsTip =
    u"Double-click item to remove it. Move | line to right and out of window to reveal full names."_s;
constexpr int ColumnWidthTwips = 7000;
// The option frame holds a second check box, one row of boxes lower than the first; the window grows by as much.
constexpr int OptionFrameGrowth = 300;
constexpr int HomePageDraw = 7;
constexpr int MaximumTitleLength = 40;

// Positions are kept in twips, as the window was drawn; 15 twips make a pixel at 96 dpi and Qt scales pixels
// with the desktop.
int px(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

QFont windowFont(qreal pointSize)
{
    // fontconfig maps Arial onto the metric-compatible Liberation Sans; without either the desktop's sans is used.
    QFont font(u"Arial"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

// Returns the number text holds, as the start counter is read: anything but a number is a failure.
qint64 strictNumber(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::abs(number) > 1e15)
        throw Failure(u"Type mismatch"_s);
    return std::llround(number);
}

QString passwordPrompt(const QString& path)
{
    return u"Enter password for file ("_s + path +
        u"): \r\nNote: Leave this box blank if file is not password protected"_s;
}

QString missingConverterMessage(const Converter& converter)
{
    if (converter.program().isEmpty())
        return u"Dialgleaner cannot read documents: the program pdftotext was not found.\r\n\r\n"
               "Install the package poppler-utils and start Dialgleaner again."_s;
    return u"Dialgleaner cannot read documents: it could not create its private work folder in the temporary "
           "folder.\r\n\r\nCheck that the temporary folder can be written to and start Dialgleaner again."_s;
}

// Returns the state of a box as the settings store it: 0 unticked, 1 ticked, 2 greyed.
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
    return 0;
}
} // namespace

Form1::Form1(Setup setup, QWidget* parent)
    : QMainWindow(parent)
    , m_setup(std::move(setup))
    , m_reporter(this)
    , m_converter(m_setup.workFolder.isEmpty() ? QString() : m_setup.converterProgram, m_setup.workFolder)
    , m_fileList(new TextListModel(u"File(s)"_s, this))
    , m_results(new TextListModel(u"Results"_s, this))
    , m_preview(new TextListModel(u"Click on file above - This is how your file appears to this software"_s, this))
{
    setObjectName(u"Form1"_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    const ReaderSetup readers{
        .workerProgram = m_setup.readerProgram,
        .converter = m_converter,
        .choice = m_settings.usePdftotext() ? ReaderChoice::Pdftotext : ReaderChoice::Workers,
        .pageTimeoutSeconds = 60,
        .recognitionTimeoutSeconds = DefaultRecognitionTimeoutSeconds,
    };
    m_runReader = new DocumentReader(readers, this);
    m_run = new ExtractionRun(*m_runReader, m_phoneLengths, this);
    m_run->setPasswordProvider([this](const QString& path) { return askPassword(path); });
    m_run->setErrorReporter(&m_reporter);
    m_filePreview = new FilePreview(readers, m_reporter, this);

    createControls();
    createStatusBar();
    arrangeTabOrder();
    connectHandlers();
    restoreRecognitionChoice();
    connectFileListEditing();
    setFixedSize(sizeHint());
}

Form1::~Form1()
{
    // The run refers to its reader and the length set: end it while they still exist.
    m_closing = true;
    delete m_run;
    delete m_filePreview;
    delete m_runReader;
}

void Form1::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(u"client"_s);
    client->setFixedSize(px(8040), px(9915 + OptionFrameGrowth));
    client->setFont(windowFont(9));
    setCentralWidget(client);

    const QFont buttonFont = windowFont(11.25);
    auto button = [&](QPushButton*& member, const QString& name, const QString& caption, int left, int top, int width) {
        member = new QPushButton(caption, client);
        member->setObjectName(name);
        member->setFont(buttonFont);
        place(member, left, top, width, 405);
    };
    auto list = [&](QTreeView*& member, const QString& name, const QString& tip, int top, int height) {
        member = new QTreeView(client);
        member->setObjectName(name);
        member->setToolTip(tip);
        member->setRootIsDecorated(false);
        member->setItemsExpandable(false);
        member->setUniformRowHeights(true);
        member->setEditTriggers(QAbstractItemView::NoEditTriggers);
        member->setSelectionMode(QAbstractItemView::SingleSelection);
        member->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        member->header()->setStretchLastSection(false);
        member->header()->setSectionsMovable(false);
        place(member, 120, top, 7800, height);
    };

    button(PushButton5, u"PushButton5"_s, u"Help"_s, 120, 120, 7800);
    list(ListView1, u"ListView1"_s, FileListTip, 615, 1575);
    button(PushButton1, u"PushButton1"_s, u"Add File(s)"_s, 120, 2280, 3840);
    button(PushButton4, u"PushButton4"_s, u"Add All File(s) In Folder"_s, 4080, 2280, 3840);
    button(PushButton3, u"PushButton3"_s, u"Clear List"_s, 120, 2790, 3840);
    button(PushButton11, u"PushButton11"_s, u"Load Sample/Example Files"_s, 4080, 2790, 3840);

    Frame1 = new QGroupBox(u"Phone Number Length"_s, client);
    Frame1->setObjectName(u"Frame1"_s);
    place(Frame1, 120, 3220, 7800, 1020);
    static constexpr std::array<int, 8> BoxLefts{240, 1100, 1960, 2820, 3680, 4540, 5400, 6260};
    for (int i = 0; i < Settings::PhoneLengthCount; ++i) {
        QCheckBox* box = new QCheckBox(QString::number(Settings::ShortestPhoneLength + i), Frame1);
        box->setObjectName(u"Check1_"_s + QString::number(i));
        place(box, BoxLefts[i % 8], i < 8 ? 300 : 650, 550, 255);
        Check1[i] = box;
    }

    Frame2 = new QGroupBox(u"Option"_s, client);
    Frame2->setObjectName(u"Frame2"_s);
    place(Frame2, 120, 4300, 7800, 735 + OptionFrameGrowth);
    Check3 = new QCheckBox(u"Prompt for password because PDF files are password protected"_s, Frame2);
    Check3->setObjectName(u"Check3"_s);
    place(Check3, 240, 300, 7335, 255);
    recognitionCheckBox = new QCheckBox(u"Read scanned pages with text recognition (slower)"_s, Frame2);
    recognitionCheckBox->setObjectName(u"recognitionCheckBox"_s);
    place(recognitionCheckBox, 240, 300 + OptionFrameGrowth, 7335, 255);

    // Everything below the option frame moves down by what the frame grew, and by nothing more.
    const int below = OptionFrameGrowth;

    list(ListView3, u"ListView3"_s, FileListTip, 5150 + below, 945);
    button(PushButton7, u"PushButton7"_s, u"Start Extracting Phone Numbers"_s, 120, 6195 + below, 7800);
    list(ListView2, u"ListView2"_s, ResultsTip, 6720 + below, 1575);
    button(PushButton6, u"PushButton6"_s, u"Save Results As Text File"_s, 120, 8390 + below, 3840);
    button(PushButton2, u"PushButton2"_s, u"Save As Comma Delimited"_s, 4080, 8390 + below, 3840);
    button(PushButton8, u"PushButton8"_s, u"Copy Results To Clipboard"_s, 120, 8900 + below, 3840);
    button(PushButton9, u"PushButton9"_s, u"Clear List"_s, 4080, 8900 + below, 3840);
    button(PushButton12, u"PushButton12"_s, u"Remove Duplicates From Results"_s, 120, 9410 + below, 3840);
    button(PushButton10, u"PushButton10"_s, u"Format Phone Number Results"_s, 4080, 9410 + below, 3840);

    setBackground(Qt::white);
}

void Form1::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    progressLabel = new QLabel(bar);
    progressLabel->setObjectName(u"progressLabel"_s);
    progressBar = new QProgressBar(bar);
    progressBar->setObjectName(u"progressBar"_s);
    progressBar->setMaximumWidth(px(2400));
    progressBar->setTextVisible(false);
    stopButton = new QPushButton(u"Stop"_s, bar);
    stopButton->setObjectName(u"stopButton"_s);
    stopButton->setToolTip(u"Stop the extraction (Esc)"_s);
    bar->addWidget(progressLabel, 1);
    bar->addPermanentWidget(progressBar);
    bar->addPermanentWidget(stopButton);
    // Keep the height the bar has while a run shows its widgets, so the window never changes size.
    bar->setFixedHeight(bar->sizeHint().height());
    showProgress(false);
}

void Form1::arrangeTabOrder()
{
    // Frames take no focus; everything else follows the window's tab indexes.
    QList<QWidget*> order{ListView1,   ListView2,   PushButton1, PushButton4, PushButton3,
                          PushButton7, PushButton6, PushButton2, PushButton9};
    for (int i = 0; i <= 10; ++i)
        order.append(Check1[i]);
    order << PushButton5 << PushButton8;
    for (int i = 11; i < Settings::PhoneLengthCount; ++i)
        order.append(Check1[i]);
    order << PushButton10 << PushButton11 << PushButton12 << Check3 << recognitionCheckBox << ListView3 << stopButton;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Form1::connectHandlers()
{
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(PushButton9, &QPushButton::clicked, this, &Form1::PushButton9_Click);
    connect(PushButton11, &QPushButton::clicked, this, &Form1::PushButton11_Click);
    connect(PushButton12, &QPushButton::clicked, this, &Form1::PushButton12_Click);
    connect(PushButton2, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(PushButton5, &QPushButton::clicked, this, &Form1::PushButton5_Click);
    connect(PushButton6, &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(PushButton8, &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(PushButton10, &QPushButton::clicked, this, &Form1::PushButton10_Click);
    connect(ListView1, &QTreeView::clicked, this, &Form1::ListView1_Click);
    connect(m_filePreview, &FilePreview::finished, this,
            [this](const QString&, const QStringList& rows) { showPreview(rows); });
    for (int i = 0; i < Settings::PhoneLengthCount; ++i)
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });

    connect(m_run, &ExtractionRun::fileStarted, this, &Form1::onFileStarted);
    connect(m_run, &ExtractionRun::pageRecognising, this, &Form1::onPageRecognising);
    connect(m_run, &ExtractionRun::numbersFound, m_results, &TextListModel::appendRows);
    connect(m_run, &ExtractionRun::fileDone, this, &Form1::onFileDone);
    connect(m_run, &ExtractionRun::finished, this, &Form1::onRunFinished);
    connect(stopButton, &QPushButton::clicked, this, &Form1::stopExtracting);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &Form1::stopExtracting);
}

void Form1::Form_Load()
{
    ErrorTrap trap(Location::Form_Load, m_reporter);
    trap.step(100, [&] { ApplySkinIfPresent(); });
    const QString handFile = findDataFile(m_setup.dataFolders, u"HAND-M.CUR"_s);
    if (trap.condition(104, [&] { return !handFile.isEmpty(); })) {
        trap.step(106, [&] {
            m_handCursor = loadCursorFile(handFile);
            if (!m_handCursor)
                throw Failure(u"Invalid picture"_s);
        });
    }
    trap.step(108, [&] { VisitHomePageByChance(); });
    if (trap.condition(108, [&] { return m_settings.snapshot().isEmpty(); }))
        trap.step(108, [&] { RecordSampleSnapshot(m_settings, samplesFolder()); });
    trap.step(114, [&] { m_settings.setLoads(QString::number(strictNumber(m_settings.loads()) + 1)); });
    trap.step(126, [&] {
        setWindowTitle(ProductName);
        setWindowIcon(QIcon(u":/icons/dialgleaner.png"_s));
        SetApplicationTitle();
    });
    const std::array<std::pair<QTreeView*, TextListModel*>, 3> lists{
        {{ListView1, m_fileList}, {ListView2, m_results}, {ListView3, m_preview}}};
    int line = 128;
    for (const auto& entry : lists) {
        QTreeView* view = entry.first;
        trap.step(line, [&] { view->setModel(entry.second); });
        trap.step(line + 2, [&] { view->header()->resizeSection(0, px(ColumnWidthTwips)); });
        line += 4;
    }
    LoadPhoneLengths(trap);
    trap.step(152, [&] { DeleteSampleTextFiles(samplesFolder()); });
    trap.step(154, [&] {
        if (!m_converter.isAvailable()) {
            // Shown once the window is up, so the user sees which program is speaking.
            QTimer::singleShot(0, this, [this] { Dialogs::message(this, missingConverterMessage(m_converter)); });
        }
    });
}

void Form1::ApplySkinIfPresent()
{
    if (findDataFile(m_setup.dataFolders, u"x/o.cjs"_s).isEmpty())
        return;
    setBackground(QApplication::palette().color(QPalette::Button));
}

void Form1::setBackground(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
    centralWidget()->setAutoFillBackground(true);
}

void Form1::VisitHomePageByChance()
{
    const int draw = m_setup.drawPercent ? m_setup.drawPercent() : QRandomGenerator::global()->bounded(1, 101);
    if (draw == HomePageDraw)
        Dialogs::openUrl(QUrl(homePageAddress(QStringLiteral(DIALGLEANER_WEBSITE))));
}

void Form1::SetApplicationTitle()
{
    QString title = ProductName;
    while (title.size() > MaximumTitleLength) {
        const qsizetype space = title.lastIndexOf(u' ');
        title.truncate(space < 0 ? MaximumTitleLength : space);
    }
    QGuiApplication::setApplicationDisplayName(title);
}

void Form1::LoadPhoneLengths(ErrorTrap& trap)
{
    const bool firstStart = trap.condition(140, [&] { return strictNumber(m_settings.loads()) == 1; });
    if (firstStart) {
        trap.step(142, [&] { setBoxValue(5, 1); });
        trap.step(144, [&] { setBoxValue(6, 1); });
        return;
    }
    trap.at(146);
    for (int i = 0; i < Settings::PhoneLengthCount; ++i)
        trap.step(148, [&] { setBoxValue(i, Settings::lenientNumber(m_settings.phoneLength(i))); });
    trap.at(150);
}

void Form1::setBoxValue(int index, int value)
{
    static constexpr std::array<Qt::CheckState, 3> States{Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    if (value < 0 || value > 2)
        throw Failure(u"Invalid property value"_s);
    QCheckBox* box = Check1[index];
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
    m_phoneLengths.setTicked(Settings::ShortestPhoneLength + index, value == 1);
    m_settings.setPhoneLength(index, value);
}

QString Form1::samplesFolder() const
{
    const QString found = findDataFile(m_setup.dataFolders, u"Samples"_s);
    if (!found.isEmpty() || m_setup.dataFolders.isEmpty())
        return found;
    return m_setup.dataFolders.first() + u"/Samples"_s;
}

void Form1::beginBusy()
{
    if (m_busyDepth++ == 0)
        setCursor(Qt::WaitCursor);
}

void Form1::endBusy()
{
    if (m_busyDepth > 0 && --m_busyDepth == 0)
        unsetCursor();
}

bool Form1::isExtracting() const
{
    return m_run->isRunning();
}

void Form1::stopExtracting()
{
    if (m_run->isRunning())
        m_run->stop();
}

std::optional<QString> Form1::askPassword(const QString& path)
{
    if (Check3->checkState() != Qt::Checked)
        return std::nullopt;
    return Dialogs::inputText(this, u"Input Password"_s, passwordPrompt(path), QLineEdit::Password);
}

void Form1::PushButton7_Click()
{
    ErrorTrap trap(Location::PushButton7_Click, m_reporter);
    trap.at(100);
    if (m_run->isRunning())
        return;
    trap.at(104);
    if (m_fileList->count() == 0) {
        trap.step(210, [&] { Dialogs::message(this, u"No files added."_s); });
        trap.at(212);
        return;
    }
    if (!m_converter.isAvailable()) {
        Dialogs::message(this, missingConverterMessage(m_converter));
        return;
    }
    trap.step(106, [&] {
        beginBusy();
        progressBar->setRange(0, m_fileList->count());
        progressBar->setValue(0);
        progressLabel->clear();
        showProgress(true);
        m_runFiles = m_fileList->rows();
        m_run->setRecogniseImagePages(recognitionWanted());
        if (!m_run->start(m_runFiles)) {
            showProgress(false);
            endBusy();
        }
    });
}

void Form1::onFileStarted(int index, int total, const QString& path)
{
    progressLabel->setText(u"Extracting %1 of %2: %3"_s.arg(index + 1).arg(total).arg(FileNameOf(path)));
}

void Form1::onPageRecognising(int index, int page, int pageCount)
{
    if (index < 0 || index >= m_runFiles.size())
        return;
    progressLabel->setText(u"Extracting %1 of %2: %3 (recognising page %4 of %5)"_s.arg(index + 1)
                               .arg(m_runFiles.size())
                               .arg(FileNameOf(m_runFiles.at(index)))
                               .arg(page)
                               .arg(pageCount));
}

void Form1::restoreRecognitionChoice()
{
    if (RecognitionData::findFolder().empty()) {
        // Without the data every scanned page would stay unreadable: say what to install instead of pretending.
        recognitionCheckBox->setChecked(false);
        recognitionCheckBox->setEnabled(false);
        recognitionCheckBox->setToolTip(u"Text recognition needs its English data: install the package %1"_s.arg(
            QString::fromLatin1(RecognitionData::Package)));
        return;
    }
    recognitionCheckBox->setChecked(m_settings.readScannedPages());
    recognitionCheckBox->setToolTip(
        u"Pages that are only pictures (scans, faxes) are read with text recognition: a few seconds a page"_s);
    connect(recognitionCheckBox, &QCheckBox::clicked, this,
            [this](bool ticked) { m_settings.setReadScannedPages(ticked); });
}

bool Form1::recognitionWanted() const
{
    return recognitionCheckBox->isEnabled() && recognitionCheckBox->isChecked();
}

void Form1::onFileDone(int done, int total)
{
    progressBar->setRange(0, total);
    progressBar->setValue(done);
}

void Form1::onRunFinished(const RunSummary& summary)
{
    ErrorTrap trap(Location::PushButton7_Click, m_reporter);
    trap.step(202, [&] {
        showProgress(false);
        endBusy();
    });
    if (m_closing)
        return;
    trap.step(208, [&] { Dialogs::message(this, summary.message); });
    trap.at(212);
}

void Form1::showProgress(bool visible)
{
    progressLabel->setVisible(visible);
    progressBar->setVisible(visible);
    stopButton->setVisible(visible);
}

void Form1::PushButton9_Click()
{
    ErrorTrap trap(Location::PushButton9_Click, m_reporter);
    trap.step(100, [&] { m_results->clear(); });
}

void Form1::PushButton11_Click()
{
    ErrorTrap trap(Location::PushButton11_Click, m_reporter);
    trap.step(100, [&] {
        m_fileList->appendRows(LoadSampleFiles(m_settings, *m_fileList));
        const bool open = Dialogs::question(
            this,
            u"Would you like this software to open the folder where these sample files are stored (so that you can "
            "view them before working with them)?"_s);
        if (open)
            Dialogs::openUrl(QUrl::fromLocalFile(samplesFolder() + u'/'));
    });
}

void Form1::PushButton12_Click()
{
    ErrorTrap trap(Location::PushButton12_Click, m_reporter);
    if (trap.condition(100, [&] { return m_results->count() == 0; })) {
        trap.step(102, [&] { Dialogs::message(this, u"You must have results first."_s); });
        return;
    }
    trap.step(104, [&] { beginBusy(); });
    trap.step(106, [&] { RemoveDuplicateItems(*m_results); });
    trap.step(108, [&] { endBusy(); });
}

void Form1::ListView1_Click()
{
    ErrorTrap trap(Location::ListView1_Click, m_reporter);
    trap.at(100);
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    if (m_fileList->count() == 0 || selected.isEmpty())
        return;
    // A click while an older preview converts replaces it, and the busy state stays until the newest one is shown.
    trap.step(102, [&] {
        if (!m_filePreview->isRunning())
            beginBusy();
    });
    trap.step(104, [&] { m_preview->clear(); });
    QString path;
    trap.step(108, [&] { path = m_fileList->rowText(selected.first().row()); });
    const bool ticked = trap.condition(110, [&] { return Check3->checkState() == Qt::Checked; });
    QString password;
    if (ticked)
        trap.step(112, [&] { password = askPassword(path).value_or(QString()); });
    trap.step(!ticked                  ? 120
                  : password.isEmpty() ? 118
                                       : 116,
              [&] { m_filePreview->start(path, password, recognitionWanted()); });
}

void Form1::showPreview(const QStringList& rows)
{
    ErrorTrap trap(Location::ListView1_Click, m_reporter);
    trap.step(136, [&] { m_preview->setRows(rows); });
    trap.step(146, [&] { endBusy(); });
}

void Form1::PushButton2_Click()
{
    ResultsOut::saveAsCommaDelimited(*this);
}

void Form1::PushButton5_Click()
{
    ResultsOut::showHelp(*this);
}

void Form1::PushButton6_Click()
{
    ResultsOut::saveAsText(*this);
}

void Form1::PushButton8_Click()
{
    ResultsOut::copyToClipboard(*this);
}

void Form1::PushButton10_Click()
{
    ResultsOut::openFormatPage(*this);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Stop converters still running; the run's closing message would only delay the exit.
    m_closing = true;
    stopExtracting();
    event->accept();
}

void Form1::connectFileListEditing()
{
    m_gatherer = new FileGatherer(m_reporter, this);
    connect(PushButton1, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(PushButton3, &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(PushButton4, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    auto* events = new FileListEvents(ListView1);
    connect(events, &FileListEvents::keyDown, this, &Form1::ListView1_KeyDown);
    connect(events, &FileListEvents::filesDropped, this, &Form1::ListView1_OLEDragDrop);
    connect(ListView1, &QAbstractItemView::doubleClicked, this, &Form1::ListView1_DblClick);
    connect(ListView2, &QAbstractItemView::doubleClicked, this, &Form1::ListView2_DblClick);

    const auto busy = [this] { return isBusy(); };
    new FileListReorder(ListView1, m_fileList, findDataFile(m_setup.dataFolders, u"drag.ico"_s), busy);
    // Without its own hand image the window shows the system's pointing hand.
    auto* pointer = new PointerFeedback(
        this, [this] { return m_handCursor.value_or(QCursor(Qt::PointingHandCursor)); }, busy);
    for (QPushButton* button : {PushButton1, PushButton2, PushButton3, PushButton4, PushButton5, PushButton6,
                                PushButton7, PushButton8, PushButton9, PushButton10, PushButton11, PushButton12})
        pointer->showHandOver(button);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{centralWidget(), Frame1, Frame2, ListView1, ListView2, ListView3})
        pointer->showArrowOver(widget);
    for (QCheckBox* box : Check1)
        pointer->showArrowOver(box);
}

void Form1::PushButton1_Click()
{
    ErrorTrap trap(Location::PushButton1_Click, m_reporter);
    trap.at(100);
    QStringList chosen;
    trap.step(108, [&] {
        chosen = Dialogs::openFileNames(this, u"Add File(s) - Hold Ctrl to select multiple files"_s, {},
                                        u"All Files (*.*)"_s);
    });
    if (trap.condition(110, [&] { return chosen.isEmpty(); }))
        return;
    if (trap.condition(114, [&] { return chosen.size() == 1; })) {
        trap.step(118, [&] { m_fileList->appendRow(chosen.first()); });
        return;
    }
    trap.at(126);
    for (const QString& path : std::as_const(chosen))
        trap.step(132, [&] { m_fileList->appendRow(CollapseSeparators(path)); });
}

void Form1::PushButton3_Click()
{
    ErrorTrap trap(Location::PushButton3_Click, m_reporter);
    if (trap.condition(100, [&] { return !isBusy(); }))
        trap.step(100, [&] { m_fileList->clear(); });
}

void Form1::PushButton4_Click()
{
    ErrorTrap trap(Location::PushButton4_Click, m_reporter);
    QString answer;
    trap.step(100, [&] {
        answer =
            Dialogs::inputText(this, {},
                               u"Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for "
                               "all doc files, etc.)"_s,
                               QLineEdit::Normal, m_settings.extension())
                .value_or(QString());
        if (!answer.isEmpty())
            m_settings.setExtension(answer);
    });
    if (trap.condition(102, [&] { return answer.isEmpty(); }))
        return;
    trap.step(104, [&] { m_settings.setExtension(answer); });
    QString folder;
    trap.step(106,
              [&] { folder = Dialogs::existingFolder(this, u"Please select folder:"_s, m_settings.lastFolder()); });
    if (trap.condition(108, [&] { return folder.isEmpty(); }))
        return;
    trap.step(334, [&] { m_settings.setLastFolder(folder); });
    trap.step(110, [&] { beginBusy(); });
    const QString pattern = u"*."_s + answer;
    m_gatherer->start(
        [folder, pattern](ErrorReporter& reporter, const std::atomic_bool& cancel) {
            ErrorTrap walkTrap(Location::PushButton4_Click, reporter);
            QStringList rows;
            walkTrap.step(114, [&] { rows = FilesOfFolderTree(folder, pattern, reporter, &cancel); });
            return rows;
        },
        [this](const QStringList& rows) {
            ErrorTrap doneTrap(Location::PushButton4_Click, m_reporter);
            doneTrap.step(128, [&] { m_fileList->appendRows(rows); });
            doneTrap.step(132, [&] { endBusy(); });
        });
}

void Form1::ListView1_KeyDown(int key)
{
    if (key == Qt::Key_Delete)
        removeSelectedRow(ListView1, m_fileList);
}

void Form1::ListView1_DblClick()
{
    removeSelectedRow(ListView1, m_fileList);
}

void Form1::ListView2_DblClick()
{
    removeSelectedRow(ListView2, m_results);
}

void Form1::removeSelectedRow(QTreeView* list, TextListModel* rows)
{
    if (isBusy() || rows->count() == 0 || !list->selectionModel())
        return;
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        rows->removeRowAt(selected.first().row());
}

void Form1::ListView1_OLEDragDrop(const QStringList& paths)
{
    m_gatherer->start([paths](ErrorReporter& reporter,
                              const std::atomic_bool& cancel) { return FilesOfDrop(paths, reporter, &cancel); },
                      [this](const QStringList& rows) { m_fileList->appendRows(rows); });
}
