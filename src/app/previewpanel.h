// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

class BusyState;
class ErrorReporter;
class FilePreview;
class PasswordPrompt;
struct ReaderSetup;
class QTreeView;
class QWidget;
class TextCache;
class TextListModel;
struct NumberSource;

// The preview list under the file list: a click on a listed file shows there how the file's text reads to the
// program. The conversion runs in the background; a newer click replaces an older one still converting.
class PreviewPanel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewPanel)

public:
    // Creates the preview list on parent. fileListView shows files; the clicked row of it is previewed.
    PreviewPanel(QWidget* parent, TextListModel& rows, const QTreeView* fileListView, const TextListModel& files,
                 const ReaderSetup& readers, const PasswordPrompt& password, BusyState& busy, ErrorReporter& reporter);

    QTreeView* ListView3() const { return m_list; }

    void ListView1_Click();

    // Shows every line of the page where source's number was found, with its line selected and scrolled into view.
    // listedFile: the file of the list that holds it, which source's file names or names a part of
    // ("listedFile > inner.pdf"); "" when no listed file does.
    void showWhereFound(const NumberSource& source, const QString& listedFile);
    // The texts of the window's runs: the page shown is then the one its numbers were found in, read once.
    void setTextCache(TextCache* cache);

    // Asked at each click: whether a scanned page shows its recognised text, as a run would read it.
    void setRecognitionChoice(std::function<bool()> wanted) { m_recognitionWanted = std::move(wanted); }
    // The languages a scanned page is recognised in, as the run reads it.
    void setRecognitionLanguages(const QString& languages);

private:
    void showPreview(const QStringList& rows);

    TextListModel& m_rows;
    const QTreeView* m_fileListView;
    const TextListModel& m_files;
    const PasswordPrompt& m_password;
    BusyState& m_busy;
    ErrorReporter& m_reporter;
    QTreeView* m_list;
    FilePreview* m_filePreview;
    std::function<bool()> m_recognitionWanted;
    int m_lineToSelect = 0; // the line of the page shown by showWhereFound, 0 for a plain preview
};
