// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "guidance.h"
#include "numbersource.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class BusyState;
class ErrorReporter;
class ErrorTrap;
class PhoneFactsLookup;
class QAction;
class QMenu;
class QPoint;
class QPushButton;
class QStatusBar;
class QTableView;
class QWidget;
class ResultRows;
class ResultsModel;

// The results list and the six buttons under it: saving the results as a padded text file or comma-delimited,
// copying them to the clipboard, clearing them, removing repeated numbers, and the page on formatting them; a
// double-click removes one row. A row's tooltip says where its number was found and what kind of number it is, and
// the list's context menu shows that place or hands the results on with their sources and phone facts. A save is
// made and written, a copy's text made, and repeats removed, on a worker thread over a copy of the rows, with the
// window busy and a note in the status bar, so a million rows never stall the window; a failure is shown and the
// clipboard set back on this thread.
class ResultsPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsPanel)

public:
    // The panel's controls, named as the window's controls are; the window places them.
    struct Controls
    {
        QTableView* ListView2 = nullptr;
        QPushButton* PushButton6 = nullptr; // "Save Results As Text File"
        QPushButton* PushButton2 = nullptr; // "Save As Comma Delimited"
        QPushButton* PushButton8 = nullptr; // "Copy Results To Clipboard"
        QPushButton* PushButton9 = nullptr; // "Clear List"
        QPushButton* PushButton12 = nullptr; // "Remove Duplicates From Results"
        QPushButton* PushButton10 = nullptr; // "Format Phone Number Results"
    };

    // Creates the controls on parent, which also owns the dialogs; notes of work under way go to statusBar.
    ResultsPanel(QWidget* parent, QStatusBar* statusBar, ResultsModel& results, PhoneFactsLookup& facts,
                 BusyState& busy, ErrorReporter& reporter, GuidancePages guidance);
    // Waits for work on the results still under way.
    ~ResultsPanel() override;

    const Controls& controls() const { return m_ui; }

    void PushButton2_Click();
    void PushButton6_Click();
    void PushButton8_Click();
    void PushButton9_Click();
    void PushButton10_Click();
    void PushButton12_Click();
    void ListView2_DblClick();

    // The context menu's actions; none of them works while the window is busy.
    void showWhereFound();
    void copyWithSources();
    void saveWithSources();

Q_SIGNALS:
    // "Show Where Found" was chosen on a row that a run produced.
    void whereFoundAsked(const NumberSource& source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString askSaveName(ErrorTrap& trap);
    void popUpMenu(const QPoint& position);
    void enableMenuActions();
    NumberSource selectedSource() const;
    // Runs work over a copy of the rows on a worker thread with the window busy and note in the status bar, then
    // done with its result on this thread.
    template <typename Result>
    void inBackground(const QString& note, std::function<Result(const ResultRows&)> work,
                      std::function<void(const Result&)> done);

    QWidget* m_parent;
    QStatusBar* m_statusBar;
    ResultsModel& m_results;
    PhoneFactsLookup& m_facts;
    BusyState& m_busy;
    ErrorReporter& m_reporter;
    GuidancePages m_guidance;
    Controls m_ui;
    QMenu* m_menu;
    QAction* m_showWhereFound;
    QAction* m_copyWithSources;
    QAction* m_saveWithSources;
    QStringList m_notes; // of the work under way, oldest first
};
