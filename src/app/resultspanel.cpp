// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultspanel.h"

#include "busystate.h"
#include "clipboardtext.h"
#include "controls.h"
#include "dialogs.h"
#include "duplicates.h"
#include "errorreport.h"
#include "guidance.h"
#include "locations.h"
#include "pathutils.h"
#include "phonefactslookup.h"
#include "resultsmodel.h"
#include "sourcedtext.h"
#include "writers.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolTip>
#include <QUrl>
#include <QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

// The two plain saves share this title and text-file filter through askSaveName; the save with
// sources has its own pair, which lists comma-delimited files instead.
const QString SaveTitle = u"Save"_s;
const QString SaveFilter = u"Text Files (*.txt);;All Files (*)"_s;
const QString SourcesSaveTitle = u"Save With Sources"_s;
const QString SourcesSaveFilter = u"Comma Delimited Files (*.csv);;All Files (*)"_s;
// Status-bar notes for inBackground. Two jobs with the same note add two equal entries to m_notes,
// and each finish removes just one, so the note stays up until both are done.
const QString SavingNote = u"Saving the results..."_s;
const QString CopyingNote = u"Copying the results to the clipboard..."_s;
const QString ClipboardHint =
    u"\r\rClick a text area where you normally type and press Ctrl+V to paste the clipboard."_s;

QString overwriteQuestion(const QString& name)
{
    return u"Are you sure you wish to overwrite "_s + name + u" ?"_s;
}

// Puts the path first and the writer's error text after a colon, so on Windows a path typed with
// forward slashes shows with backslashes, followed by the reason.
QString saveFailure(const QString& name, const SaveResult& result)
{
    return QDir::toNativeSeparators(name) + u": "_s + result.errorString;
}

// The menu owns each action it adds; the object name lets the action be found by name, as the
// controls can be.
QAction* addAction(QMenu* menu, const QString& name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

} // namespace

ResultsPanel::ResultsPanel(QWidget* parent, QStatusBar* statusBar, ResultsModel& results, PhoneFactsLookup& facts,
                           BusyState& busy, ErrorReporter& reporter, GuidancePages guidance)
    : m_parent(parent)
    , m_statusBar(statusBar)
    , m_results(results)
    , m_facts(facts)
    , m_busy(busy)
    , m_reporter(reporter)
    , m_guidance(std::move(guidance))
{
    // The controls are children of parent, which deletes them; the text given here is the list's
    // own tooltip, which eventFilter leaves to show over rows with no source.
    m_ui.ListView2 = createLongList(
        parent, u"ListView2"_s,
        u"Double-click item to remove it. Move | line to right and out of window to reveal full names."_s);
    m_ui.PushButton6 = createButton(parent, u"PushButton6"_s, u"Save Results As Text File"_s);
    m_ui.PushButton2 = createButton(parent, u"PushButton2"_s, u"Save As Comma Delimited"_s);
    m_ui.PushButton8 = createButton(parent, u"PushButton8"_s, u"Copy Results To Clipboard"_s);
    m_ui.PushButton9 = createButton(parent, u"PushButton9"_s, u"Clear List"_s);
    m_ui.PushButton12 = createButton(parent, u"PushButton12"_s, u"Remove Duplicates From Results"_s);
    m_ui.PushButton10 = createButton(parent, u"PushButton10"_s, u"Format Phone Number Results"_s);

    connect(m_ui.PushButton6, &QPushButton::clicked, this, &ResultsPanel::PushButton6_Click);
    connect(m_ui.PushButton2, &QPushButton::clicked, this, &ResultsPanel::PushButton2_Click);
    connect(m_ui.PushButton8, &QPushButton::clicked, this, &ResultsPanel::PushButton8_Click);
    connect(m_ui.PushButton9, &QPushButton::clicked, this, &ResultsPanel::PushButton9_Click);
    connect(m_ui.PushButton12, &QPushButton::clicked, this, &ResultsPanel::PushButton12_Click);
    connect(m_ui.PushButton10, &QPushButton::clicked, this, &ResultsPanel::PushButton10_Click);
    connect(m_ui.ListView2, &QAbstractItemView::doubleClicked, this, &ResultsPanel::ListView2_DblClick);

    // Parented to the list, so it goes when the list does; its actions are enabled afresh each
    // time it opens.
    m_menu = new QMenu(m_ui.ListView2);
    m_menu->setObjectName(u"resultsMenu"_s);
    m_showWhereFound = addAction(m_menu, u"showWhereFoundAction"_s, u"Show Where Found"_s);
    m_copyWithSources = addAction(m_menu, u"copyWithSourcesAction"_s, u"Copy With Sources"_s);
    m_saveWithSources = addAction(m_menu, u"saveWithSourcesAction"_s, u"Save With Sources..."_s);
    connect(m_showWhereFound, &QAction::triggered, this, &ResultsPanel::showWhereFound);
    connect(m_copyWithSources, &QAction::triggered, this, &ResultsPanel::copyWithSources);
    connect(m_saveWithSources, &QAction::triggered, this, &ResultsPanel::saveWithSources);
    // With a custom policy the list shows no menu of its own and sends the request position in its
    // viewport's coordinates, which popUpMenu maps to the screen.
    m_ui.ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui.ListView2, &QWidget::customContextMenuRequested, this, &ResultsPanel::popUpMenu);
    // Row tooltips; over no row, or a row no run produced, the list's own tooltip shows.
    m_ui.ListView2->viewport()->installEventFilter(this);
}

// Each watcher inBackground makes is a child of the panel until its finished handler deletes it
// later, so this reaches all work still running, including the copies and saves that read the
// facts by reference.
ResultsPanel::~ResultsPanel()
{
    // The work reads the window's phone facts, which go with the window.
    for (QFutureWatcherBase* work : findChildren<QFutureWatcherBase*>())
        work->waitForFinished();
}

// Returns the name picked in the save dialog, or "" when it was cancelled. The dialog neither adds an extension nor
// asks about an existing file: the name is used as typed, and the caller asks.
QString ResultsPanel::askSaveName(ErrorTrap& trap)
{
    // Flags, title and filter (statements 100 to 104) are the dialog's arguments here.
    QString name;
    // A cancelled dialog gives an empty name, which each caller takes as the end of the click.
    trap.step(106, [&] { name = Dialogs::saveFileName(m_parent, SaveTitle, QString(), SaveFilter); });
    trap.at(108);
    return name;
}

// Order matters: the name first, the overwrite question only for an existing file, and only then
// the background save, so a No writes nothing.
void ResultsPanel::PushButton6_Click()
{
    ErrorTrap trap(Location::PushButton6_Click, m_reporter);
    const QString name = askSaveName(trap);
    trap.at(110);
    if (name.isEmpty())
        return;
    // Stays true when the file does not exist yet, so a new name is saved without asking.
    bool overwrite = true;
    if (trap.condition(112, [&] { return FileExists(name); }))
        trap.step(114, [&] { overwrite = Dialogs::question(m_parent, overwriteQuestion(name)); });
    trap.at(118);
    if (!overwrite)
        return;

    trap.at(120);
    trap.step(122, [&] {
        // The heading is copied here on this thread, so the worker reads no part of the model; the
        // rows come from the copy inBackground takes.
        inBackground<SaveResult>(
            SavingNote,
            [heading = m_results.heading(), name](const ResultRows& rows) {
                return SaveListviewProperlySpaced(heading, rows.numbers(), name);
            },
            [this, name](const SaveResult& saved) {
                ErrorTrap writerTrap(Location::SaveListviewProperlySpaced, m_reporter);
                writerTrap.at(156);
                // The new content replaces the old file only once all of it is on disk, so a failure leaves nothing
                // to clean up and nothing further to try.
                if (!saved.ok)
                    writerTrap.report(saveFailure(name, saved));
            });
    });
    trap.at(124);
}

// Unlike the text save, the overwrite question comes inside the busy span begun here, and the save
// itself runs under inBackground's own begin and end.
void ResultsPanel::PushButton2_Click()
{
    ErrorTrap trap(Location::PushButton2_Click, m_reporter);
    const QString name = askSaveName(trap);
    trap.at(110);
    if (name.isEmpty())
        return;

    trap.step(112, [&] { m_busy.begin(); });
    trap.step(114, [&] {
        ErrorTrap writerTrap(Location::SaveListviewAsCommaDelimToFile, m_reporter);
        bool overwrite = true;
        if (writerTrap.condition(100, [&] { return FileExists(name); }))
            writerTrap.step(102, [&] { overwrite = Dialogs::question(m_parent, overwriteQuestion(name)); });
        writerTrap.at(106);
        // This leaves only the lambda, so the busy span is still ended after a No.
        if (!overwrite)
            return;
        writerTrap.at(120);
        inBackground<SaveResult>(
            SavingNote, [name](const ResultRows& rows) { return SaveListviewAsCommaDelimToFile(rows.numbers(), name); },
            [this, name](const SaveResult& saved) {
                // A new trap, as done runs later on this thread, after the trap around the
                // question is gone.
                ErrorTrap doneTrap(Location::SaveListviewAsCommaDelimToFile, m_reporter);
                doneTrap.at(120);
                if (!saved.ok)
                    doneTrap.report(saveFailure(name, saved));
            });
    });
    trap.step(116, [&] { m_busy.end(); });
}

void ResultsPanel::PushButton8_Click()
{
    // Makes its own trap on each call, so it can run now for an empty list or later from
    // inBackground's finished handler.
    const auto copied = [this] {
        ErrorTrap trap(Location::PushButton8_Click, m_reporter);
        trap.step(102,
                  [&] { Dialogs::message(m_parent, u"Results have been copied to the clipboard."_s + ClipboardHint); });
    };
    // An empty list leaves whatever the user had on the clipboard.
    if (m_results.count() == 0) {
        copied();
        return;
    }
    ErrorTrap trap(Location::PushButton8_Click, m_reporter);
    trap.step(100, [&] {
        inBackground<QString>(
            CopyingNote, [](const ResultRows& rows) { return clipboardText(rows.numbers()); },
            [copied](const QString& text) {
                QGuiApplication::clipboard()->setText(text);
                copied();
            });
    });
}

void ResultsPanel::PushButton9_Click()
{
    ErrorTrap trap(Location::PushButton9_Click, m_reporter);
    // The list is cleared even while work is under way; that work reads its own copy of the rows.
    trap.step(100, [&] {
        m_results.clear();
        // The facts of the numbers gone are seldom asked again, and may take hundreds of megabytes.
        m_facts.forget();
    });
}

void ResultsPanel::PushButton10_Click()
{
    ErrorTrap trap(Location::PushButton10_Click, m_reporter);
    trap.step(100, [&] { Dialogs::openUrl(formatPageUrl(m_guidance)); });
}

void ResultsPanel::PushButton12_Click()
{
    ErrorTrap trap(Location::PushButton12_Click, m_reporter);
    if (trap.condition(100, [&] { return m_results.count() == 0; })) {
        trap.step(102, [&] { Dialogs::message(m_parent, u"You must have results first."_s); });
        return;
    }
    trap.at(104);
    // The count and the edit counter are taken together with the copy of the rows, so adoptMerged
    // gets what the list was when the merge began, whatever changes before the merge returns.
    trap.step(106, [&] {
        const qsizetype size = m_results.count();
        const quint64 edits = m_results.edits();
        inBackground<ResultRows>(
            u"Removing duplicates..."_s, [](const ResultRows& rows) { return rows.withRepeatsMerged(); },
            [this, size, edits](const ResultRows& merged) { m_results.adoptMerged(merged, size, edits); });
    });
    trap.at(108);
}

void ResultsPanel::ListView2_DblClick()
{
    removeSelectedRow(m_ui.ListView2, m_busy.isBusy(), [this](int row) { m_results.removeRowAt(row); });
}

bool ResultsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only tooltip events on the list's viewport are handled here; every other event goes on
    // unchanged.
    if (event->type() != QEvent::ToolTip || watched != m_ui.ListView2->viewport())
        return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_ui.ListView2->indexAt(help->pos());
    const RowSource source = index.isValid() ? m_results.rowSource(index.row()) : RowSource();
    QString tip = index.isValid() ? sourceToolTip(source) : QString();
    // Returning false lets the list show its own tooltip, which happens over no row and over a row
    // whose source gives no text.
    if (tip.isEmpty())
        return false;
    // The phone facts of the row's number follow the source on a new line; describe is given the
    // source's text as well.
    tip += u'\n' + m_facts.describe(m_results.rows().number(index.row()), source.first.text);
    // Passing the row's rect hides the tip once the pointer leaves that row.
    QToolTip::showText(help->globalPos(), tip, m_ui.ListView2->viewport(), m_ui.ListView2->visualRect(index));
    return true;
}

void ResultsPanel::popUpMenu(const QPoint& position)
{
    // The row under the pointer is the one the menu is about, also when the menu key opened it.
    const QModelIndex index = m_ui.ListView2->indexAt(position);
    // Over no row the selection is left as it was, so the menu is about the row already selected.
    if (index.isValid())
        selectRow(m_ui.ListView2, index.row());
    enableMenuActions();
    m_menu->popup(m_ui.ListView2->viewport()->mapToGlobal(position));
}

void ResultsPanel::enableMenuActions()
{
    const bool idle = !m_busy.isBusy();
    // Show Where Found needs a selected row with a known source; the other two need at least one
    // row.
    m_showWhereFound->setEnabled(idle && selectedSource().isKnown());
    m_copyWithSources->setEnabled(idle && m_results.count() > 0);
    m_saveWithSources->setEnabled(idle && m_results.count() > 0);
}

NumberSource ResultsPanel::selectedSource() const
{
    const QItemSelectionModel* selection = m_ui.ListView2->selectionModel();
    const QModelIndexList selected = selection ? selection->selectedRows() : QModelIndexList();
    // With several rows selected, the first in the selection's order is used; no selection model
    // or no selection gives an empty source.
    return selected.isEmpty() ? NumberSource() : m_results.rowSource(selected.first().row()).first;
}

void ResultsPanel::showWhereFound()
{
    const NumberSource source = selectedSource();
    // Checked again when triggered, as the window may have become busy since the menu was enabled.
    if (!m_busy.isBusy() && source.isKnown())
        Q_EMIT whereFoundAsked(source);
}

void ResultsPanel::copyWithSources()
{
    if (m_busy.isBusy() || m_results.count() == 0)
        return;
    // The facts are read by reference on the worker thread; the destructor's wait keeps them alive
    // until that work ends.
    inBackground<QString>(
        CopyingNote, [&facts = m_facts](const ResultRows& rows) { return sourcesClipboardText(rows, facts); },
        [this](const QString& text) {
            QGuiApplication::clipboard()->setText(text);
            Dialogs::message(m_parent,
                             u"Results and where they were found have been copied to the clipboard."_s + ClipboardHint);
        });
}

void ResultsPanel::saveWithSources()
{
    if (m_busy.isBusy() || m_results.count() == 0)
        return;
    // Picked and asked as the other saves are: the name as typed, and an existing file kept unless the answer is Yes.
    const QString name = Dialogs::saveFileName(m_parent, SourcesSaveTitle, QString(), SourcesSaveFilter);
    // The overwrite question is asked only when the file exists, and a No ends the save like a
    // cancelled dialog.
    if (name.isEmpty() || (FileExists(name) && !Dialogs::question(m_parent, overwriteQuestion(name))))
        return;
    inBackground<SaveResult>(
        SavingNote,
        [&facts = m_facts, name](const ResultRows& rows) {
            // Making the text, with the facts of every number, happens on the worker as well, not
            // only the writing.
            return saveBytesAtomically(sourcesCommaDelimitedText(rows, facts), name);
        },
        [this, name](const SaveResult& saved) {
            // A failure here goes to a warning box rather than the error reporter, and success
            // shows nothing.
            if (!saved.ok)
                Dialogs::warning(m_parent, SourcesSaveTitle,
                                 u"The results could not be saved. "_s + saveFailure(name, saved));
        });
}

template <typename Result>
void ResultsPanel::inBackground(const QString& note, std::function<Result(const ResultRows&)> work,
                                std::function<void(const Result&)> done)
{
    // Busy begins before the work starts and ends only after done has run, so done's dialogs come
    // while the window is still busy.
    m_busy.begin();
    m_notes.append(note);
    m_statusBar->showMessage(note);
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, note, done = std::move(done)] {
        // With notes A then B under way, B shows; if B ends first A shows again, and when the last
        // ends the bar is cleared.
        m_notes.removeOne(note);
        if (m_notes.isEmpty())
            m_statusBar->clearMessage();
        else
            m_statusBar->showMessage(m_notes.constLast());
        done(watcher->result());
        m_busy.end();
        watcher->deleteLater();
    });
    // The copy shares the rows' storage; the list may change meanwhile without touching what the copy reads.
    watcher->setFuture(QtConcurrent::run([rows = m_results.rows(), work = std::move(work)] { return work(rows); }));
}
