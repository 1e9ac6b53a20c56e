// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelistpanel.h"

#include "busystate.h"
#include "controls.h"
#include "datafiles.h"
#include "dialogs.h"
#include "errorreport.h"
#include "filegatherer.h"
#include "filelistevents.h"
#include "filelistreorder.h"
#include "folderwalk.h"
#include "locations.h"
#include "pathexpansion.h"
#include "pathutils.h"
#include "samplefiles.h"
#include "settings.h"
#include "textlistmodel.h"

#include <QPushButton>
#include <QTreeView>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The extensions of the kinds the reader workers read; they tell kinds by content, so this only helps the user
// pick files.
const QString DocumentsFilter =
    u"Documents (*.pdf *.docx *.docm *.dotx *.doc *.dot *.xlsx *.xlsm *.xls *.pptx *.ppt *.pps *.odt *.ods *.odp "
    u"*.fodt *.fods "
    "*.fodp *.rtf *.epub *.html *.htm *.xhtml *.txt *.csv *.tsv *.vcf *.ics *.md *.log *.json *.xml *.png *.jpg *.jpeg "
    "*.tif "
    "*.tiff *.bmp *.gif *.webp *.eml *.mbox *.msg *.pst *.ost *.zip *.tar *.tgz *.gz *.bz2 *.xz *.7z);;All Files (*.*)"_s;

} // namespace

// Creates the list and the four buttons on parent and wires each to its handler below. It then
// attaches the key-and-drop filter and the reordering helper to the list. The gatherer is a child
// of this object, so it is destroyed with the panel.
FileListPanel::FileListPanel(QWidget* parent, TextListModel& rows, Settings& settings, BusyState& busy,
                             ErrorReporter& reporter, QStringList dataFolders)
    : m_parent(parent)
    , m_rows(rows)
    , m_settings(settings)
    , m_busy(busy)
    , m_reporter(reporter)
    , m_dataFolders(std::move(dataFolders))
    , m_gatherer(new FileGatherer(reporter, this))
{
    m_ui.ListView1 = createList(parent, u"ListView1"_s, fileListTip());
    m_ui.PushButton1 = createButton(parent, u"PushButton1"_s, u"Add File(s)"_s);
    m_ui.PushButton4 = createButton(parent, u"PushButton4"_s, u"Add All File(s) In Folder"_s);
    m_ui.PushButton3 = createButton(parent, u"PushButton3"_s, u"Clear List"_s);
    m_ui.PushButton11 = createButton(parent, u"PushButton11"_s, u"Load Sample/Example Files"_s);

    connect(m_ui.PushButton1, &QPushButton::clicked, this, &FileListPanel::PushButton1_Click);
    connect(m_ui.PushButton3, &QPushButton::clicked, this, &FileListPanel::PushButton3_Click);
    connect(m_ui.PushButton4, &QPushButton::clicked, this, &FileListPanel::PushButton4_Click);
    connect(m_ui.PushButton11, &QPushButton::clicked, this, &FileListPanel::PushButton11_Click);
    auto* events = new FileListEvents(m_ui.ListView1);
    connect(events, &FileListEvents::keyDown, this, &FileListPanel::ListView1_KeyDown);
    connect(events, &FileListEvents::filesDropped, this, &FileListPanel::ListView1_OLEDragDrop);
    connect(m_ui.ListView1, &QAbstractItemView::doubleClicked, this, &FileListPanel::ListView1_DblClick);
    // The reorder helper gets the drag pointer's path, which is "" when no data folder holds
    // drag.ico, and a callback reporting whether the panel is busy.
    new FileListReorder(m_ui.ListView1, &m_rows, findDataFile(m_dataFolders, u"drag.ico"_s),
                        [&busy] { return busy.isBusy(); });
}

void FileListPanel::PushButton1_Click()
{
    ErrorTrap trap(Location::PushButton1_Click, m_reporter);
    trap.at(100);
    QStringList chosen;
    trap.step(108, [&] {
        chosen = Dialogs::openFileNames(m_parent, u"Add File(s) - Hold Ctrl to select multiple files"_s, {},
                                        DocumentsFilter);
    });
    if (trap.condition(110, [&] { return chosen.isEmpty(); }))
        return;
    for (const QString& path : std::as_const(chosen)) {
        // A file picked by hand is dropped from m_walked under both the path as returned and its
        // CollapseSeparators form.
        m_walked.remove(path);
        m_walked.remove(CollapseSeparators(path));
    }
    // A single pick is appended as the dialog returned it; several picks are each passed through
    // CollapseSeparators first.
    if (trap.condition(114, [&] { return chosen.size() == 1; })) {
        trap.step(118, [&] { m_rows.appendRow(chosen.first()); });
        return;
    }
    trap.at(126);
    for (const QString& path : std::as_const(chosen))
        trap.step(132, [&] { m_rows.appendRow(CollapseSeparators(path)); });
}

void FileListPanel::PushButton3_Click()
{
    ErrorTrap trap(Location::PushButton3_Click, m_reporter);
    // While busy the click does nothing; the list is cleared only when idle.
    if (trap.condition(100, [&] { return !m_busy.isBusy(); }))
        trap.step(100, [&] { m_rows.clear(); });
}

// Asks for an extension, then a folder, then walks the tree on the gatherer's worker thread. busy
// is begun before the walk starts and ended in the done callback, after the rows are appended.
void FileListPanel::PushButton4_Click()
{
    ErrorTrap trap(Location::PushButton4_Click, m_reporter);
    QString answer;
    trap.step(100, [&] {
        // A cancelled box becomes "" through value_or, so cancelling and an empty entry both stop
        // at the next check.
        answer =
            Dialogs::inputText(m_parent, {},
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
              [&] { folder = Dialogs::existingFolder(m_parent, u"Please select folder:"_s, m_settings.lastFolder()); });
    if (trap.condition(108, [&] { return folder.isEmpty(); }))
        return;
    trap.step(334, [&] { m_settings.setLastFolder(folder); });
    trap.step(110, [&] { m_busy.begin(); });
    // Example: "txt" gives the pattern "*.txt"; "*" gives "*.*" and also sets everyFile.
    const QString pattern = u"*."_s + answer;
    const bool everyFile = answer == u"*"_s;
    m_gatherer->start(
        [folder, pattern](ErrorReporter& reporter, const std::atomic_bool& cancel) {
            ErrorTrap walkTrap(Location::PushButton4_Click, reporter);
            QStringList rows;
            walkTrap.step(114, [&] { rows = FilesOfFolderTree(folder, pattern, reporter, &cancel); });
            return rows;
        },
        [this, everyFile](const QStringList& rows) {
            ErrorTrap doneTrap(Location::PushButton4_Click, m_reporter);
            // Only a "*" walk adds its rows to m_walked.
            if (everyFile)
                m_walked.unite(QSet<QString>(rows.begin(), rows.end()));
            doneTrap.step(128, [&] { m_rows.appendRows(rows); });
            doneTrap.step(132, [&] { m_busy.end(); });
        });
}

void FileListPanel::PushButton11_Click()
{
    ErrorTrap trap(Location::PushButton11_Click, m_reporter);
    trap.step(100, [&] {
        // The samples are appended before the question, so they are listed whether or not the user
        // opens the folder.
        m_rows.appendRows(LoadSampleFiles(m_settings, m_rows));
        const bool open = Dialogs::question(
            m_parent,
            u"Would you like this software to open the folder where these sample files are stored (so that you can "
            "view them before working with them)?"_s);
        if (open)
            Dialogs::openUrl(QUrl::fromLocalFile(samplesFolder(m_dataFolders) + u'/'));
    });
}

void FileListPanel::ListView1_KeyDown(int key)
{
    // The Delete key and a double click remove the selected row through the same helper, which is
    // also given the busy state.
    if (key == Qt::Key_Delete)
        removeSelectedRow(m_ui.ListView1, m_busy.isBusy(), [this](int row) { m_rows.removeRowAt(row); });
}

void FileListPanel::ListView1_DblClick()
{
    removeSelectedRow(m_ui.ListView1, m_busy.isBusy(), [this](int row) { m_rows.removeRowAt(row); });
}

void FileListPanel::ListView1_OLEDragDrop(const QStringList& paths)
{
    // Filled on the walk's thread, read here once the walk has handed over its rows.
    const auto walked = std::make_shared<QSet<QString>>();
    // The shared pointer keeps the set alive for both lambdas until the done callback has read it,
    // after start() has returned.
    m_gatherer->start(
        [paths, walked](ErrorReporter& reporter, const std::atomic_bool& cancel) {
            return FilesOfDrop(paths, reporter, &cancel, walked.get());
        },
        [this, paths, walked](const QStringList& rows) {
            // The dropped paths are removed from m_walked first, then everything the walk put in
            // walked is added. A dropped path that the walk also recorded therefore stays in the
            // set.
            for (const QString& path : paths)
                m_walked.remove(path);
            m_walked.unite(*walked);
            m_rows.appendRows(rows);
        });
}
