#pragma once

#include "busystate.h"
#include "converter.h"
#include "dialogerrorreporter.h"
#include "documentreader.h"
#include "extractionrun.h"
#include "phonelengthrange.h"
#include "settings.h"

#include <QCursor>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ErrorTrap;
struct NumberSource;
class FileListPanel;
class PasswordPrompt;
class PreviewPanel;
class QCheckBox;
class QGroupBox;
class QPushButton;
class ResultsPanel;
class RunController;
class TextListModel;

// Dialgleaner's main window. It lays out the controls, runs the start-up sequence, keeps the phone-length boxes and
// the window-wide pointer feedback, and owns what the panels share: the settings, the converter, the three list
// models and the busy state. The panels do the rest: the file list (FileListPanel), the preview (PreviewPanel), a
// run (RunController) and the results (ResultsPanel). Widgets carry the control names as object names, so tests and
// accessibility tools find them.
class Form1 final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form1)

public:
    struct Setup
    {
        QString converterProgram; // "" when none was found
        QString readerProgram; // the dialgleaner-reader worker; "" when none was found
        QString workFolder; // private folder (mode 0700) for converter output; "" when none could be made
        QStringList dataFolders; // where "Samples", "HAND-M.CUR" and "x/o.cjs" are looked for, in order
        std::function<int()> drawPercent; // returns 1 to 100; unset means a random draw
    };

    explicit Form1(Setup setup, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence; runs once, before the window is first shown.
    void Form_Load();

    // A long action is under way (shown as the wait pointer). Calls nest; list edits test isBusy() first.
    bool isBusy() const { return m_busy.isBusy(); }
    void beginBusy() { m_busy.begin(); }
    void endBusy() { m_busy.end(); }

    bool isExtracting() const;
    // Stops a run in progress; its closing message still comes.
    void stopExtracting();

    TextListModel& fileList() { return *m_fileList; }
    TextListModel& results() { return *m_results; }
    TextListModel& preview() { return *m_preview; }
    const PhoneLengths& phoneLengths() const { return m_phoneLengths; }
    ExtractionRun& extractionRun();
    Settings& settings() { return m_settings; }
    // The hand pointer read from "HAND-M.CUR" at start-up, when that file was there and readable.
    const std::optional<QCursor>& handCursor() const { return m_handCursor; }
    // The folder of the shipped sample documents (it may not exist).
    QString samplesFolder() const;

    // The handlers of the window's controls. Those of the lists and of the buttons below them are done by the
    // panel that holds the control.
    void PushButton1_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    void PushButton9_Click();
    void PushButton10_Click();
    void PushButton11_Click();
    void PushButton12_Click();
    void Check1_Click(int index);
    void ListView1_Click();
    void ListView1_DblClick();
    void ListView1_KeyDown(int key);
    void ListView1_OLEDragDrop(const QStringList& paths);
    void ListView2_DblClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void placeControls();
    void arrangeTabOrder();
    void connectHandlers();
    void connectPointerFeedback();
    // Sets the recognition box from the settings, or greys it out when the recognition data is missing.
    void restoreRecognitionChoice();
    // Selects the number's file in the file list and shows its page in the preview.
    void showWhereFound(const NumberSource& source);

    void ApplySkinIfPresent();
    void VisitHomePageByChance();
    void SetApplicationTitle();
    void LoadPhoneLengths(ErrorTrap& trap);
    void setBackground(const QColor& colour);
    void setBoxValue(int index, int value);

    Setup m_setup;
    Settings m_settings;
    DialogErrorReporter m_reporter;
    BusyState m_busy;
    Converter m_converter;
    ReaderSetup m_readers;
    // Its workers outlive a run, so a second run starts without starting them again.
    std::unique_ptr<DocumentReader> m_runReader;
    PhoneLengths m_phoneLengths;
    TextListModel* m_fileList = nullptr;
    TextListModel* m_results = nullptr;
    TextListModel* m_preview = nullptr;
    std::optional<QCursor> m_handCursor;

    QPushButton* PushButton5 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QCheckBox*, PhoneLengthRange::Count> Check1{};
    QCheckBox* Check3 = nullptr;
    QCheckBox* recognitionCheckBox = nullptr; // "Read scanned pages with text recognition (slower)"

    // Declared after what they refer to, so they go first: a run still going ends while the reader, the length set
    // and the models exist.
    std::unique_ptr<PasswordPrompt> m_password;
    std::unique_ptr<FileListPanel> m_fileListPanel;
    std::unique_ptr<PreviewPanel> m_previewPanel;
    std::unique_ptr<RunController> m_runController;
    std::unique_ptr<ResultsPanel> m_resultsPanel;
};
