// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "busystate.h"
#include "converter.h"
#include "dialogerrorreporter.h"
#include "documentreader.h"
#include "extractionrun.h"
#include "guidance.h"
#include "phonefactslookup.h"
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
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class ResultsModel;
class ResultsPanel;
class RunController;
class TextListModel;

// Dialgleaner's main window. It lays out the controls, runs the start-up sequence, keeps the phone-length boxes and
// the window-wide pointer feedback, and owns what the panels share: the settings, the converter, the three list
// models and the busy state. The panels do the rest: the file list (FileListPanel), the preview (PreviewPanel), a
// run (RunController) and the results (ResultsPanel). Widgets carry the control names as object names, and the models,
// the busy state and the run carry names of their own, so tests and accessibility tools find them.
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
        GuidancePages guidance; // the pages "Help", "Format Phone Number Results" and the home page point to
    };

    explicit Form1(Setup setup, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence; runs once, before the window is first shown.
    void Form_Load();
    // Adds paths to the file list as a drop of them does: the files and folders named on the command line, which is
    // how a file manager's "Open With" hands them over.
    void openPaths(const QStringList& paths);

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
    // Sets the valid-numbers box and the region chooser from the settings, and lets them keep the user's choice.
    void restorePhoneFactsChoice();
    // Sets "Find:" from the settings, and lets it keep the user's choice.
    void restoreFindChoice();
    // Turns the controls that only the way chosen under "Find:" reads on, and the others off, saying why.
    void showFindChoice(FindBy by);
    // Hands the languages scanned pages are read in to the run and the preview.
    void useRecognitionLanguages(const QString& languages);
    // "Recognition languages...": asks which installed languages to read in, and keeps the answer.
    void chooseRecognitionLanguages();
    // Selects the number's file in the file list and shows its page in the preview.
    void showWhereFound(const NumberSource& source);

    void PushButton5_Click();
    // Stores a phone-length box's new state and applies it to the lengths a run looks for.
    void Check1_Click(int index);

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
    // What libphonenumber says of the results, for the region chosen; looked up by digits as rows need it.
    PhoneFactsLookup m_phoneFacts;
    // The matcher of the region chosen, made when a run in phone mode first needs it.
    std::shared_ptr<const PhoneMatcher> m_phoneMatcher;
    TextListModel* m_fileList = nullptr;
    ResultsModel* m_results = nullptr;
    TextListModel* m_preview = nullptr;
    std::optional<QCursor> m_handCursor;

    QPushButton* PushButton5 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QCheckBox*, PhoneLengthRange::Count> Check1{};
    QCheckBox* Check3 = nullptr;
    QCheckBox* recognitionCheckBox = nullptr; // "Read scanned pages with text recognition (slower)"
    QCheckBox* keepValidCheckBox = nullptr; // "Keep only valid phone numbers"
    QComboBox* regionComboBox = nullptr; // the region numbers are read for
    QLabel* findLabel = nullptr; // "Find:"
    QComboBox* findComboBox = nullptr; // the ticked lengths, or phone numbers for the region
    QAction* recognitionLanguagesAction = nullptr; // "Recognition languages..." in the box's context menu

    // Declared after what they refer to, so they go first: a run still going ends while the reader, the length set
    // and the models exist.
    std::unique_ptr<PasswordPrompt> m_password;
    std::unique_ptr<FileListPanel> m_fileListPanel;
    std::unique_ptr<PreviewPanel> m_previewPanel;
    std::unique_ptr<RunController> m_runController;
    std::unique_ptr<ResultsPanel> m_resultsPanel;
};
