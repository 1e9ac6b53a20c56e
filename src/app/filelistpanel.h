// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

class BusyState;
class ErrorReporter;
class FileGatherer;
class QPushButton;
class QTreeView;
class QWidget;
class Settings;
class TextListModel;

// The file list and the four buttons below it: adding files from the open dialog, by folder scan, by drop or from
// the shipped samples; clearing the list, removing a row by Delete or double-click, and moving rows by dragging
// them. Folder scans and dropped folders are walked on worker threads, so the window stays responsive; their rows
// arrive on the window's thread.
class FileListPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListPanel)

public:
    // The panel's controls, named as the window's controls are; the window places them.
    struct Controls
    {
        QTreeView* ListView1 = nullptr;
        QPushButton* PushButton1 = nullptr; // "Add File(s)"
        QPushButton* PushButton4 = nullptr; // "Add All File(s) In Folder"
        QPushButton* PushButton3 = nullptr; // "Clear List"
        QPushButton* PushButton11 = nullptr; // "Load Sample/Example Files"
    };

    // Creates the controls on parent, which also owns the dialogs. dataFolders are where "drag.ico" and "Samples"
    // are looked for.
    FileListPanel(QWidget* parent, TextListModel& rows, Settings& settings, BusyState& busy, ErrorReporter& reporter,
                  QStringList dataFolders);

    const Controls& controls() const { return m_ui; }
    // Returns the rows that folder walks added ("Add All File(s) In Folder" with "*", a dropped folder) rather than
    // the user one by one; a file of a kind the program does not read is counted among them, not reported.
    const QSet<QString>& walkedFiles() const { return m_walked; }

    void PushButton1_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton11_Click();
    void ListView1_KeyDown(int key);
    void ListView1_DblClick();
    void ListView1_OLEDragDrop(const QStringList& paths);

private:
    QWidget* m_parent;
    TextListModel& m_rows;
    Settings& m_settings;
    BusyState& m_busy;
    ErrorReporter& m_reporter;
    QStringList m_dataFolders;
    Controls m_ui;
    FileGatherer* m_gatherer;
    QSet<QString> m_walked;
};
