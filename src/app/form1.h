#pragma once

#include "converter.h"
#include "dialogerrorreporter.h"
#include "documentreader.h"
#include "extractionrun.h"
#include "settings.h"

#include <QCursor>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class FilePreview;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class FileGatherer;
class TextListModel;

// Dialgleaner's main window: the file list, the phone-length boxes, the start button and the results, with the
// handlers behind every control. Widgets carry the control names as object names, so tests and accessibility tools
// find them.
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
    bool isBusy() const { return m_busyDepth > 0; }
    void beginBusy();
    void endBusy();

    bool isExtracting() const;
    // Stops a run in progress; its closing message still comes.
    void stopExtracting();

    TextListModel& fileList() { return *m_fileList; }
    TextListModel& results() { return *m_results; }
    TextListModel& preview() { return *m_preview; }
    const PhoneLengths& phoneLengths() const { return m_phoneLengths; }
    ExtractionRun& extractionRun() { return *m_run; }
    ErrorReporter& errorReporter() { return m_reporter; }
    Settings& settings() { return m_settings; }
    // The hand pointer read from "HAND-M.CUR" at start-up, when that file was there and readable.
    const std::optional<QCursor>& handCursor() const { return m_handCursor; }
    // The folder of the shipped sample documents (it may not exist).
    QString samplesFolder() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createStatusBar();
    void arrangeTabOrder();
    void connectHandlers();

    void ApplySkinIfPresent();
    void VisitHomePageByChance();
    void SetApplicationTitle();
    void LoadPhoneLengths(ErrorTrap& trap);
    void setBackground(const QColor& colour);
    void setBoxValue(int index, int value);
    std::optional<QString> askPassword(const QString& path);

    void PushButton7_Click();
    void PushButton9_Click();
    void PushButton11_Click();
    void PushButton12_Click();

    // Filling and editing the file list.
    void connectFileListEditing();
    void PushButton1_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void ListView1_KeyDown(int key);
    void ListView1_DblClick();
    void ListView2_DblClick();
    void ListView1_OLEDragDrop(const QStringList& paths);
    void removeSelectedRow(QTreeView* list, TextListModel* rows);

    void Check1_Click(int index);
    void ListView1_Click();
    void showPreview(const QStringList& rows);
    void PushButton2_Click();
    void PushButton5_Click();
    void PushButton6_Click();
    void PushButton8_Click();
    void PushButton10_Click();

    void onFileStarted(int index, int total, const QString& path);
    void onPageRecognising(int index, int page, int pageCount);
    void restoreRecognitionChoice();
    bool recognitionWanted() const;
    void onFileDone(int done, int total);
    void onRunFinished(const RunSummary& summary);
    void showProgress(bool visible);

    Setup m_setup;
    Settings m_settings;
    DialogErrorReporter m_reporter;
    Converter m_converter;
    DocumentReader* m_runReader = nullptr;
    QStringList m_runFiles; // the files of the run going on, for its status line
    PhoneLengths m_phoneLengths;
    ExtractionRun* m_run = nullptr;
    FilePreview* m_filePreview = nullptr;
    TextListModel* m_fileList = nullptr;
    TextListModel* m_results = nullptr;
    TextListModel* m_preview = nullptr;
    std::optional<QCursor> m_handCursor;
    int m_busyDepth = 0;
    FileGatherer* m_gatherer = nullptr;
    bool m_closing = false;

    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton6 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QPushButton* PushButton10 = nullptr;
    QPushButton* PushButton11 = nullptr;
    QPushButton* PushButton12 = nullptr;
    QTreeView* ListView1 = nullptr;
    QTreeView* ListView2 = nullptr;
    QTreeView* ListView3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QCheckBox*, Settings::PhoneLengthCount> Check1{};
    QCheckBox* Check3 = nullptr;
    QCheckBox* recognitionCheckBox = nullptr; // "Read scanned pages with text recognition (slower)"

    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* stopButton = nullptr;
};
