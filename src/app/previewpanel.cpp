// SPDX-License-Identifier: GPL-3.0-or-later
#include "previewpanel.h"

#include "busystate.h"
#include "controls.h"
#include "errorreport.h"
#include "filepreview.h"
#include "locations.h"
#include "numbersource.h"
#include "passwordprompt.h"
#include "textlistmodel.h"

#include <QTreeView>

using namespace Qt::StringLiterals;

// The FilePreview is a child of this panel and goes with it.
PreviewPanel::PreviewPanel(QWidget* parent, TextListModel& rows, const QTreeView* fileListView,
                           const TextListModel& files, const ReaderSetup& readers, const PasswordPrompt& password,
                           BusyState& busy, ErrorReporter& reporter)
    : m_rows(rows)
    , m_fileListView(fileListView)
    , m_files(files)
    , m_password(password)
    , m_busy(busy)
    , m_reporter(reporter)
    , m_list(createList(parent, u"ListView3"_s, fileListTip()))
    , m_filePreview(new FilePreview(readers, reporter, this))
{
    // The finished path is ignored: only the rows of the newest preview reach showPreview.
    connect(m_filePreview, &FilePreview::finished, this,
            [this](const QString&, const QStringList& previewRows) { showPreview(previewRows); });
}

void PreviewPanel::setRecognitionLanguages(const QString& languages)
{
    m_filePreview->setRecognitionLanguages(languages);
}

void PreviewPanel::ListView1_Click()
{
    ErrorTrap trap(Location::ListView1_Click, m_reporter);
    trap.at(100);
    // Only the first selected row is previewed.
    const QModelIndexList selected = m_fileListView->selectionModel()->selectedRows();
    if (m_files.count() == 0 || selected.isEmpty())
        return;
    // A click while an older preview converts replaces it, and the busy state stays until the newest one is shown.
    trap.step(102, [&] {
        // Busy begins only when no preview is converting, so one showPreview call ends it once for
        // a whole series of clicks.
        if (!m_filePreview->isRunning())
            m_busy.begin();
    });
    trap.step(104, [&] { m_rows.clear(); });
    // A plain preview selects no line.
    m_lineToSelect = 0;
    QString path;
    trap.step(108, [&] { path = m_files.rowText(selected.first().row()); });
    const bool ticked = trap.condition(110, [&] { return m_password.isOn(); });
    QString password;
    if (ticked)
        trap.step(112, [&] { password = m_password.ask(path).value_or(QString()); });
    // The step number records which case held: 120 with the option off, 118 with a blank or
    // cancelled password, 116 with one typed.
    trap.step(!ticked                  ? 120
                  : password.isEmpty() ? 118
                                       : 116,
              [&] { m_filePreview->start(path, password, m_recognitionWanted && m_recognitionWanted()); });
}

void PreviewPanel::showWhereFound(const NumberSource& source, const QString& listedFile)
{
    // Busy as a click makes it: until the newest preview is shown.
    if (!m_filePreview->isRunning())
        m_busy.begin();
    m_rows.clear();
    m_lineToSelect = source.line;
    // A document inside a container is read again from the container, the file on disk.
    const bool inside = !listedFile.isEmpty() && source.file != listedFile;
    const QString file = inside ? listedFile : source.file;
    const QString part = inside ? source.file.mid(listedFile.size() + 3) : QString();
    // The password is asked for the file on disk, the container when the number lies inside one.
    const QString password = m_password.isOn() ? m_password.ask(file).value_or(QString()) : QString();
    m_filePreview->startPage(file, source.page, password, m_recognitionWanted && m_recognitionWanted(), part);
}

void PreviewPanel::setTextCache(TextCache* cache)
{
    m_filePreview->setTextCache(cache);
}

void PreviewPanel::showPreview(const QStringList& rows)
{
    ErrorTrap trap(Location::ListView1_Click, m_reporter);
    trap.step(136, [&] { m_rows.setRows(rows); });
    if (m_lineToSelect > 0 && m_lineToSelect <= rows.size())
        selectRow(m_list, m_lineToSelect - 1);
    m_lineToSelect = 0;
    // Ends the busy state that ListView1_Click or showWhereFound began.
    trap.step(146, [&] { m_busy.end(); });
}
