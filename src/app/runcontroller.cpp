// SPDX-License-Identifier: GPL-3.0-or-later
#include "runcontroller.h"

#include "busystate.h"
#include "controls.h"
#include "dialogs.h"
#include "disktextcache.h"
#include "elidedname.h"
#include "errorreport.h"
#include "extractionrun.h"
#include "filenames.h"
#include "locations.h"
#include "passwordprompt.h"
#include "pathutils.h"
#include "recognitiondata.h"
#include "resultsmodel.h"
#include "textlistmodel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {

// The status line of a file being read starts "Extracting 2 of 5: ", then the name as the user reads it.
QString extractingCount(int index, int total)
{
    // index counts from zero, so index 1 with total 5 reads as the second file.
    return u"Extracting %1 of %2: "_s.arg(index + 1).arg(total);
}

} // namespace

// The intake and the run are children of this controller, the progress widgets of the status bar;
// the destructor still deletes the run itself, ahead of the others.
RunController::RunController(QWidget* parent, QStatusBar* statusBar, const Converter& converter, DocumentReader& reader,
                             PhoneLengths& lengths, const TextListModel& files, ResultsModel& results,
                             const PasswordPrompt& password, BusyState& busy, ErrorReporter& reporter)
    : QObject(parent)
    , m_parent(parent)
    , m_converter(converter)
    , m_reader(reader)
    , m_statusBar(statusBar)
    , m_files(files)
    , m_results(results)
    , m_intake(new ResultsIntake(results, this))
    , m_busy(busy)
    , m_reporter(reporter)
    , m_run(new ExtractionRun(reader, lengths, this))
    , m_startButton(createButton(parent, u"PushButton7"_s, u"Start Extracting Phone Numbers"_s))
    , m_progressLabel(new QLabel(statusBar))
    , m_progressBar(new QProgressBar(statusBar))
    , m_stopButton(new QPushButton(u"Stop"_s, statusBar))
{
    m_run->setObjectName(u"extractionRun"_s);
    // The prompt is held by reference, so it has to outlive the run.
    m_run->setPasswordProvider([&password](const QString& path) { return password.ask(path); });
    m_run->setErrorReporter(&reporter);
    // The window's own cache is a member, handed over by address, and lives as long as the
    // controller.
    m_run->setTextCache(&m_textCache);
    // Beneath the window's own: what the command line or an earlier window read is not read again.
    m_run->setDiskCache(DiskTextCache::open(DiskTextCache::defaultFolder(),
                                            DiskTextCache::readerIdentity(reader.setup().workerProgram)));

    m_progressLabel->setObjectName(u"progressLabel"_s);
    // Its width is what the bar leaves it, never the width of its text, which showState() fits into it.
    m_progressLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_progressBar->setObjectName(u"progressBar"_s);
    m_progressBar->setMaximumWidth(px(2400));
    m_progressBar->setTextVisible(false);
    m_stopButton->setObjectName(u"stopButton"_s);
    m_stopButton->setToolTip(u"Stop the extraction (Esc)"_s);
    statusBar->setSizeGripEnabled(false);
    // The label takes the bar's spare width through its stretch; the bar and Stop button sit at
    // the right as permanent widgets.
    statusBar->addWidget(m_progressLabel, 1);
    statusBar->addPermanentWidget(m_progressBar);
    statusBar->addPermanentWidget(m_stopButton);
    // Keep the height the bar has while a run shows its widgets, so the window never changes size.
    statusBar->setFixedHeight(statusBar->sizeHint().height());
    // Hidden only after the height is fixed, as a layout leaves hidden widgets out of its size
    // hint.
    showProgress(false);

    connect(m_startButton, &QPushButton::clicked, this, &RunController::PushButton7_Click);
    connect(m_run, &ExtractionRun::fileStarted, this, &RunController::onFileStarted);
    connect(m_run, &ExtractionRun::pageRecognising, this, &RunController::onPageRecognising);
    connect(m_run, &ExtractionRun::pagesReading, this, &RunController::onPagesReading);
    connect(m_run, &ExtractionRun::numbersFoundWithSources, this, &RunController::onNumbersFound);
    connect(m_run, &ExtractionRun::fileDone, this, &RunController::onFileDone);
    connect(m_run, &ExtractionRun::finished, this, &RunController::onRunFinished);
    connect(m_stopButton, &QPushButton::clicked, this, &RunController::stopExtracting);
    // The shortcut belongs to the window, so Escape works anywhere in it; stopExtracting does
    // nothing when no run is going.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    connect(escape, &QShortcut::activated, this, &RunController::stopExtracting);
}

RunController::~RunController()
{
    // The run refers to the reader and the length set, which the window owns: end it while they still exist.
    m_quiet = true;
    // m_quiet is set just before, so if ending the run reaches closeRun, no summary dialog is
    // shown.
    delete m_run;
}

void RunController::stopExtracting()
{
    // Only a running run is stopped, so Escape or Stop pressed twice is harmless.
    if (m_run->isRunning())
        m_run->stop();
}

void RunController::stopQuietly()
{
    // Stops like the Stop button, but closeRun then only hides the progress and ends busy, without
    // the summary.
    m_quiet = true;
    stopExtracting();
}

QString RunController::missingConverterMessage(const Converter& converter)
{
    // An empty program path means the converter was not found; any other unavailability is put
    // down to the work folder.
    if (converter.program().isEmpty())
        return u"Dialgleaner cannot read documents: the program pdftotext was not found.\r\n\r\n"
               "Install the package poppler-utils and start Dialgleaner again."_s;
    return u"Dialgleaner cannot read documents: it could not create its private work folder in the temporary "
           "folder.\r\n\r\nCheck that the temporary folder can be written to and start Dialgleaner again."_s;
}

void RunController::PushButton7_Click()
{
    ErrorTrap trap(Location::PushButton7_Click, m_reporter);
    trap.at(100);
    // A click during a run is ignored rather than starting a second.
    if (m_run->isRunning())
        return;
    trap.at(104);
    if (m_files.count() == 0) {
        trap.step(210, [&] { Dialogs::message(m_parent, u"No files added."_s); });
        trap.at(212);
        return;
    }
    if (!m_reader.isAvailable()) {
        Dialogs::message(m_parent, missingConverterMessage(m_converter));
        return;
    }
    // Without the callback, scanned pages are not recognised.
    const bool recognise = m_recognitionWanted && m_recognitionWanted();
    if (recognise) {
        // Every scan would otherwise end up among the unreadable files for want of a package.
        const std::string problem =
            RecognitionData::languagesProblem(RecognitionData::findFolder(), m_recognitionLanguages.toStdString());
        // An empty problem string means the installed languages cover what was asked.
        if (!problem.empty()) {
            Dialogs::message(m_parent, u"Scanned pages cannot be read: %1."_s.arg(QString::fromStdString(problem)));
            return;
        }
    }
    trap.step(106, [&] {
        m_busy.begin();
        m_progressBar->setRange(0, m_files.count());
        m_progressBar->setValue(0);
        m_progressLabel->clear();
        showProgress(true);
        // The file list is copied for the run, so the indices the run reports keep naming the same
        // files if the list changes meanwhile.
        m_runFiles = m_files.rows();
        m_run->setRecogniseImagePages(recognise);
        m_run->setRecognitionLanguages(m_recognitionLanguages);
        // Absent callbacks give a null matcher and an empty set of walked files.
        m_run->setPhoneMatcher(m_phoneMatcher ? m_phoneMatcher() : nullptr);
        // When start refuses, the progress widgets and busy span begun above are undone here.
        if (!m_run->start(m_runFiles, m_walkedFiles ? m_walkedFiles() : QSet<QString>())) {
            showProgress(false);
            m_busy.end();
        }
    });
}

void RunController::onFileStarted(int index, int total, const QString& path)
{
    showState(extractingCount(index, total), displayFileName(FileNameOf(path)), QString());
}

void RunController::onPageRecognising(int index, int page, int pageCount)
{
    showFileState(index, u" (recognising page %1 of %2)"_s.arg(page).arg(pageCount));
}

void RunController::onPagesReading(int index, int first, int last, int pageCount)
{
    showFileState(index, u" (pages %1-%2 of %3)"_s.arg(first).arg(last).arg(pageCount));
}

void RunController::showFileState(int index, const QString& after)
{
    // Indices outside the copied list leave the line as it is.
    if (index < 0 || index >= m_runFiles.size())
        return;
    showState(extractingCount(index, static_cast<int>(m_runFiles.size())),
              displayFileName(FileNameOf(m_runFiles.at(index))), after);
}

void RunController::showState(const QString& before, const QString& fileName, const QString& after)
{
    // A long name gives way in its middle, so the count, the name's start and extension and the state stay readable.
    const QFontMetrics metrics(m_progressLabel->font());
    // room is the label's inner width less the count and state text; a 400-pixel label with 150
    // pixels of both leaves 250 for the name.
    const int room = m_progressLabel->contentsRect().width() - metrics.horizontalAdvance(before + after);
    m_progressLabel->setText(before + elidedFileName(fileName, metrics, room) + after);
    // The tooltip keeps the full name that the label may have shortened.
    m_statusBar->setToolTip(before + fileName + after);
}

void RunController::onNumbersFound(const QList<FoundNumber>& found)
{
    // A filter is asked for afresh for each batch; with no callback the empty filter keeps every
    // number.
    m_intake->add(found, m_filter ? m_filter() : ResultsIntake::NumberFilter());
}

void RunController::onFileDone(int done, int total)
{
    // The range is set again each time from the run's total.
    m_progressBar->setRange(0, total);
    m_progressBar->setValue(done);
}

void RunController::onRunFinished(const RunSummary& summary)
{
    // The summary waits for the intake, so it never appears while found numbers are still being
    // joined to the list.
    if (m_intake->isIdle()) {
        closeRun(summary);
        return;
    }
    // A single-shot connection, so it fires once for this run and a later run's idle reaches no
    // old summary.
    connect(
        m_intake, &ResultsIntake::idle, this, [this, summary] { closeRun(summary); }, Qt::SingleShotConnection);
}

void RunController::closeRun(const RunSummary& summary)
{
    m_results.squeeze();
    ErrorTrap trap(Location::PushButton7_Click, m_reporter);
    trap.step(202, [&] {
        showProgress(false);
        m_busy.end();
    });
    // The progress is hidden and busy ended even for a quiet stop; only the dialog is left out.
    if (m_quiet)
        return;
    trap.step(208, [&] { Dialogs::message(m_parent, summary.message); });
    trap.at(212);
}

void RunController::showProgress(bool visible)
{
    // Hiding also clears the status bar's tooltip, so it no longer names the last file.
    if (!visible)
        m_statusBar->setToolTip(QString());
    m_progressLabel->setVisible(visible);
    m_progressBar->setVisible(visible);
    m_stopButton->setVisible(visible);
}
