#include "resultsout.h"

#include "buildconfig.h"
#include "clipboardtext.h"
#include "dialogs.h"
#include "errorreport.h"
#include "form1.h"
#include "guidance.h"
#include "locations.h"
#include "pathutils.h"
#include "textlistmodel.h"
#include "writers.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString SaveTitle = u"Save"_s;
const QString SaveFilter = u"Text Files (*.txt);;All Files (*)"_s;

QString overwriteQuestion(const QString& name)
{
    return u"Are you sure you wish to overwrite "_s + name + u" ?"_s;
}

// Returns the name picked in the save dialog, or "" when it was cancelled. The dialog neither adds an extension nor
// asks about an existing file: the name is used as typed, and the caller asks.
QString askSaveName(Form1& window, ErrorTrap& trap)
{
    // Flags, title and filter (statements 100 to 104) are the dialog's arguments here.
    QString name;
    trap.step(106, [&] { name = Dialogs::saveFileName(&window, SaveTitle, QString(), SaveFilter); });
    trap.at(108);
    return name;
}

QString saveFailure(const QString& name, const SaveResult& result)
{
    return QDir::toNativeSeparators(name) + u": "_s + result.errorString;
}

} // namespace

namespace ResultsOut {

void saveAsText(Form1& window)
{
    ErrorTrap trap(Location::PushButton6_Click, window.errorReporter());
    const QString name = askSaveName(window, trap);
    trap.at(110);
    if (name.isEmpty())
        return;
    bool overwrite = true;
    if (trap.condition(112, [&] { return FileExists(name); }))
        trap.step(114, [&] { overwrite = Dialogs::question(&window, overwriteQuestion(name)); });
    trap.at(118);
    if (!overwrite)
        return;

    trap.step(120, [&] { window.beginBusy(); });
    trap.step(122, [&] {
        ErrorTrap writerTrap(Location::SaveListviewProperlySpaced, window.errorReporter());
        writerTrap.at(156);
        const TextListModel& results = window.results();
        const SaveResult saved = SaveListviewProperlySpaced(results.heading(), results.rows(), name);
        // The new content replaces the old file only once all of it is on disk, so a failure leaves nothing to
        // clean up and nothing further to try.
        if (!saved.ok)
            writerTrap.report(saveFailure(name, saved));
    });
    trap.step(124, [&] { window.endBusy(); });
}

void saveAsCommaDelimited(Form1& window)
{
    ErrorTrap trap(Location::PushButton2_Click, window.errorReporter());
    const QString name = askSaveName(window, trap);
    trap.at(110);
    if (name.isEmpty())
        return;

    trap.step(112, [&] { window.beginBusy(); });
    trap.step(114, [&] {
        ErrorTrap writerTrap(Location::SaveListviewAsCommaDelimToFile, window.errorReporter());
        bool overwrite = true;
        if (writerTrap.condition(100, [&] { return FileExists(name); }))
            writerTrap.step(102, [&] { overwrite = Dialogs::question(&window, overwriteQuestion(name)); });
        writerTrap.at(106);
        if (!overwrite)
            return;
        writerTrap.at(120);
        const SaveResult saved = SaveListviewAsCommaDelimToFile(window.results().rows(), name);
        if (!saved.ok)
            writerTrap.report(saveFailure(name, saved));
    });
    trap.step(116, [&] { window.endBusy(); });
}

void copyToClipboard(Form1& window)
{
    ErrorTrap trap(Location::PushButton8_Click, window.errorReporter());
    trap.step(100, [&] {
        const QStringList& rows = window.results().rows();
        // An empty list leaves whatever the user had on the clipboard.
        if (!rows.isEmpty())
            QGuiApplication::clipboard()->setText(clipboardText(rows));
    });
    trap.step(102, [&] {
        Dialogs::message(&window,
                         u"Results have been copied to the clipboard.\r\rClick a text area where you normally "
                         "type and press Ctrl+V to paste the clipboard."_s);
    });
}

void showHelp(Form1& window)
{
    ErrorTrap trap(Location::PushButton5_Click, window.errorReporter());
    trap.step(100, [&] { Dialogs::message(&window, helpText(QStringLiteral(DIALGLEANER_WEBSITE))); });
}

void openFormatPage(Form1& window)
{
    ErrorTrap trap(Location::PushButton10_Click, window.errorReporter());
    trap.step(100, [&] { Dialogs::openUrl(QUrl(formatPageAddress(QStringLiteral(DIALGLEANER_WEBSITE)))); });
}

} // namespace ResultsOut
