// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "resultsintake.h"
#include "textcache.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BusyState;
class Converter;
class DocumentReader;
class ErrorReporter;
class ExtractionRun;
class PasswordPrompt;
class PhoneLengths;
class PhoneMatcher;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;
class ResultsModel;
class TextListModel;
struct FoundNumber;
struct RunSummary;

// The start button and what a run shows while it goes: the progress in the status bar, Stop (and Escape), the
// password question before each file when the option asks for it, and the closing message. It owns the run, which
// reads the file list as it stands at the start and appends the numbers found to the results. The run is a child
// named "extractionRun".
class RunController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunController)

public:
    // Creates the start button on parent (which also owns the dialogs and is this object's parent) and the progress
    // widgets in statusBar.
    RunController(QWidget* parent, QStatusBar* statusBar, const Converter& converter, DocumentReader& reader,
                  PhoneLengths& lengths, const TextListModel& files, ResultsModel& results,
                  const PasswordPrompt& password, BusyState& busy, ErrorReporter& reporter);
    // Ends a run still going without its closing message.
    ~RunController() override;

    QPushButton* PushButton7() const { return m_startButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    TextCache& textCache() { return m_textCache; }

    // Stops a run in progress; its closing message still comes.
    void stopExtracting();
    // Stops a run in progress without its closing message: the window is closing.
    void stopQuietly();

    // Returns the message that says why documents cannot be read, when the converter is not available.
    static QString missingConverterMessage(const Converter& converter);

    void PushButton7_Click();

    // Asked as each run starts: whether pages without text of their own are read by text recognition.
    void setRecognitionChoice(std::function<bool()> wanted) { m_recognitionWanted = std::move(wanted); }
    // Asked as each file's numbers arrive: which of them go into the results (see ResultsIntake). Unset, every
    // number does.
    void setResultFilter(std::function<ResultsIntake::NumberFilter()> filterNow) { m_filter = std::move(filterNow); }
    // Asked as each run starts: the phone matcher the run finds numbers with, or null to find the numbers of the
    // ticked lengths.
    void setPhoneMatcherChoice(std::function<std::shared_ptr<const PhoneMatcher>()> matcher)
    {
        m_phoneMatcher = std::move(matcher);
    }
    // The languages scanned pages are read in, tesseract's codes joined by "+"; a run does not start while one of
    // them is not installed, and says which package to install.
    void setRecognitionLanguages(const QString& languages) { m_recognitionLanguages = languages; }
    // Where a run learns which of its files folder walks found (see FileListPanel::walkedFiles).
    void setWalkedFiles(std::function<QSet<QString>()> walked) { m_walkedFiles = std::move(walked); }

private:
    void onFileStarted(int index, int total, const QString& path);
    void onPageRecognising(int index, int page, int pageCount);
    void onPagesReading(int index, int first, int last, int pageCount);
    void onNumbersFound(const QList<FoundNumber>& found);
    void onFileDone(int done, int total);
    void onRunFinished(const RunSummary& summary);
    // The end of a run, once its last numbers are in the results.
    void closeRun(const RunSummary& summary);
    void showProgress(bool visible);
    // Shows before, fileName and after in the status line, the name shortened to fit; the whole in its tooltip.
    void showState(const QString& before, const QString& fileName, const QString& after);
    // Shows the state of the run's file at index: "Extracting 2 of 5: name", then after.
    void showFileState(int index, const QString& after);

    QWidget* m_parent;
    std::function<bool()> m_recognitionWanted;
    std::function<ResultsIntake::NumberFilter()> m_filter;
    std::function<std::shared_ptr<const PhoneMatcher>()> m_phoneMatcher;
    QString m_recognitionLanguages;
    std::function<QSet<QString>()> m_walkedFiles;
    QStringList m_runFiles; // the files of the run going on, for its status line
    const Converter& m_converter;
    const DocumentReader& m_reader;
    QStatusBar* m_statusBar;
    const TextListModel& m_files;
    ResultsModel& m_results;
    ResultsIntake* m_intake;
    BusyState& m_busy;
    ErrorReporter& m_reporter;
    // Texts of this window's runs, so a second run over unchanged files reads none of them again.
    TextCache m_textCache;
    ExtractionRun* m_run;
    bool m_quiet = false;

    QPushButton* m_startButton;
    QLabel* m_progressLabel;
    QProgressBar* m_progressBar;
    QPushButton* m_stopButton;
};
