// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// State of the test mode: the switch, one answer queue per kind of request that returns something,
// the log of recorded requests and an optional hook. Messages, warnings and openUrl need no queue
// because they return nothing.
struct AutomaticAnswers
{
    bool on = false;
    QQueue<bool> questions;
    QQueue<std::optional<QString>> inputs;
    QQueue<QStringList> paths;
    QQueue<std::optional<QStringList>> choices;
    QList<Dialogs::Request> requests;
    std::function<void(const Dialogs::Request&)> hook;
};

// A function-local static, built on first use and shared by every Dialogs call in the process;
// reset() assigns a fresh value to it in place.
AutomaticAnswers& automatic()
{
    static AutomaticAnswers answers;
    return answers;
}

// Set by closeAllForExit() and never cleared: every later request returns its cancelled answer at
// once and, even in test mode, is not recorded.
bool exiting = false;

// Returns true when the request was recorded and must be answered from the queues instead of shown.
bool record(Dialogs::Kind kind, const QString& title, const QString& text, const QString& initial = {},
            QLineEdit::EchoMode echoMode = QLineEdit::Normal)
{
    // When off, the caller shows the real dialog. When on, the request is logged, the hook sees
    // it, and only then does the caller take an answer from a queue.
    AutomaticAnswers& answers = automatic();
    if (!answers.on)
        return false;
    const Dialogs::Request request{kind, title, text, initial, echoMode};
    answers.requests.append(request);
    if (answers.hook)
        answers.hook(request);
    return true;
}

QStringList nextPaths()
{
    QQueue<QStringList>& paths = automatic().paths;
    // An empty queue gives an empty list, which the single-path callers turn into "" through
    // value(0).
    return paths.isEmpty() ? QStringList() : paths.dequeue();
}

// Texts keep the Windows line breaks they are defined with; a label shows a lone carriage return as nothing.
QString forDisplay(QString text)
{
    // "\r\n" is replaced first, so a Windows break becomes one "\n", not two; any lone carriage
    // return left then becomes a break too. Example: "a\r\nb\rc" gives "a\nb\nc".
    return text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? Dialogs::applicationTitle() : title;
}

// "*.*" means every file to a Windows user, but a Linux dialog would hide the names without a dot. Such a filter is
// shown as written and matches "*": the dialog hides the last bracketed pattern list and filters by it.
QString everyFileFilter(const QString& filter)
{
    // Each ";;" entry is handled on its own. Example: "Documents (*.pdf);;All Files (*.*)" becomes
    // "Documents (*.pdf);;All Files (*.*) (*)".
    QStringList filters = filter.split(u";;"_s);
    for (QString& entry : filters) {
        if (entry.endsWith(u"(*.*)"_s))
            entry += u" (*)"_s;
    }
    return filters.join(u";;"_s);
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // The text is normalized only here, so record() logs it exactly as the caller passed it.
    QMessageBox box(icon, title, forDisplay(text), QMessageBox::Ok, parent);
    box.exec();
}
} // namespace

QString Dialogs::applicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

void Dialogs::message(QWidget* parent, const QString& text, const QString& title)
{
    if (exiting)
        return;
    if (record(Kind::Message, titleOr(title), text))
        return;
    showBox(parent, QMessageBox::NoIcon, titleOr(title), text);
}

void Dialogs::messageWithLink(QWidget* parent, const QString& text, const QString& linkText, const QUrl& url)
{
    if (exiting)
        return;
    // The address is recorded in initial, while text keeps the link text at its end.
    if (record(Kind::Message, titleOr({}), text, url.toString()))
        return;
    // With no address, or with text that does not end in linkText, the plain box is shown with no
    // link.
    if (url.isEmpty() || !text.endsWith(linkText)) {
        showBox(parent, QMessageBox::NoIcon, titleOr({}), text);
        return;
    }
    // The text before linkText is normalized, HTML-escaped and given <br> for its breaks, since
    // rich text ignores plain newlines. Example: "See\r\nmore at Site" with linkText "Site" gives
    // "See<br>more at ".
    const QString lead = forDisplay(text.chopped(linkText.size())).toHtmlEscaped().replace(u'\n', u"<br>"_s);
    QMessageBox box(QMessageBox::NoIcon, titleOr({}), QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::RichText);
    // The address goes in fully encoded and HTML-escaped, so a quote or ampersand in it stays
    // inside the href attribute.
    box.setText(
        lead +
        u"<a href=\"%1\">%2</a>"_s.arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), linkText.toHtmlEscaped()));
    // TextBrowserInteraction makes the link clickable and reachable from the keyboard.
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The box's label tells of a click on the link rather than opening it itself, so the address goes the way of
    // every other one.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        // Only the label holding the built anchor is rewired; the box's other labels are left
        // alone.
        if (label->text().contains(u"<a href"_s)) {
            label->setOpenExternalLinks(false);
            QObject::connect(label, &QLabel::linkActivated, label,
                             [](const QString& link) { Dialogs::openUrl(QUrl(link)); });
        }
    }
    box.exec();
}

void Dialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    if (exiting)
        return;
    if (record(Kind::Warning, title, text))
        return;
    showBox(parent, QMessageBox::Warning, title, text);
}

bool Dialogs::question(QWidget* parent, const QString& text, const QString& title)
{
    if (exiting)
        return false;
    if (record(Kind::Question, titleOr(title), text)) {
        QQueue<bool>& questions = automatic().questions;
        // A queued false and an empty queue both answer No.
        return !questions.isEmpty() && questions.dequeue();
    }
    QMessageBox box(QMessageBox::Question, titleOr(title), forDisplay(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> Dialogs::inputText(QWidget* parent, const QString& title, const QString& prompt,
                                          QLineEdit::EchoMode echoMode, const QString& initial)
{
    if (exiting)
        return std::nullopt;
    if (record(Kind::Input, titleOr(title), prompt, initial, echoMode)) {
        QQueue<std::optional<QString>>& inputs = automatic().inputs;
        // A queued nullopt stands for a cancelled box, just as an empty queue does.
        return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
    }
    QInputDialog box(parent);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(titleOr(title));
    box.setLabelText(forDisplay(prompt));
    box.setTextEchoMode(echoMode);
    box.setTextValue(initial);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QStringList Dialogs::openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter)
{
    if (exiting)
        return {};
    // For file dialogs the request holds the filter in text and the start folder in initial.
    if (record(Kind::OpenFiles, caption, filter, folder))
        return nextPaths();
    return QFileDialog::getOpenFileNames(parent, caption, folder, everyFileFilter(filter), nullptr,
                                         QFileDialog::HideNameFilterDetails);
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (exiting)
        return {};
    // Only the first queued path counts; an empty list gives "".
    if (record(Kind::SaveFile, caption, filter, folder))
        return nextPaths().value(0);
    // Unlike openFileNames, this passes the filter unchanged, without the "(*.*)" rewrite.
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString Dialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    if (exiting)
        return {};
    if (record(Kind::Folder, caption, {}, folder))
        return nextPaths().value(0);
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

std::optional<QStringList> Dialogs::chooseSeveral(QWidget* parent, const QString& title, const QString& prompt,
                                                  const QList<std::pair<QString, QString>>& items,
                                                  const QStringList& chosen)
{
    if (exiting)
        return std::nullopt;
    // The values ticked at first are recorded joined by "+", e.g. {"a", "b"} as "a+b"; the items
    // themselves are not recorded.
    if (record(Kind::Choice, titleOr(title), prompt, chosen.join(u'+'))) {
        QQueue<std::optional<QStringList>>& choices = automatic().choices;
        return choices.isEmpty() ? std::nullopt : choices.dequeue();
    }
    QDialog box(parent);
    box.setWindowTitle(titleOr(title));
    // Layout, label, list and buttons are given the box as parent, so they are deleted with the
    // stack-allocated box when the function returns.
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(forDisplay(prompt), &box);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&box);
    for (const auto& [value, text] : items) {
        auto* item = new QListWidgetItem(text, list);
        // The value is kept in UserRole beside the shown text, and ticked() reads it back from
        // there.
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(chosen.contains(value) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // Walks the rows top to bottom, so the result follows list order whatever order the ticks were
    // made in.
    const auto ticked = [list] {
        QStringList values;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->checkState() == Qt::Checked)
                values.append(list->item(row)->data(Qt::UserRole).toString());
        }
        return values;
    };
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // OK starts disabled when nothing is ticked at first and is updated on every item change, so
    // OK can only be pressed with at least one tick.
    ok->setEnabled(!ticked().isEmpty());
    QObject::connect(list, &QListWidget::itemChanged, ok, [ok, ticked] { ok->setEnabled(!ticked().isEmpty()); });
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return ticked();
}

void Dialogs::openUrl(const QUrl& url)
{
    if (exiting)
        return;
    // Recorded with the address as text and no title.
    if (record(Kind::OpenUrl, {}, url.toString()))
        return;
    QDesktopServices::openUrl(url);
}

void Dialogs::closeAllForExit()
{
    // Set before the loop, so any request made by code that runs once a rejected box's exec()
    // returns is already answered as cancelled.
    exiting = true;
    // A box's exec() returns once it is rejected, and the code after it then meets only cancelled answers.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Only top-level widgets that are visible QDialogs are rejected; other windows stay open.
    for (QWidget* window : windows) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
}

void Dialogs::setAnswerAutomatically(bool on)
{
    automatic().on = on;
}

bool Dialogs::answersAutomatically()
{
    return automatic().on;
}

void Dialogs::queueQuestionAnswer(bool yes)
{
    automatic().questions.enqueue(yes);
}

void Dialogs::queueInputAnswer(std::optional<QString> text)
{
    automatic().inputs.enqueue(text);
}

void Dialogs::queuePathsAnswer(const QStringList& paths)
{
    automatic().paths.enqueue(paths);
}

void Dialogs::queueChoiceAnswer(std::optional<QStringList> values)
{
    automatic().choices.enqueue(values);
}

void Dialogs::setRequestHook(std::function<void(const Request&)> hook)
{
    automatic().hook = std::move(hook);
}

const QList<Dialogs::Request>& Dialogs::requests()
{
    return automatic().requests;
}

// Keeps the on/off switch across the reset, so a test can clear its log, queues and hook without
// leaving automatic mode; exiting is not touched.
void Dialogs::reset()
{
    const bool on = automatic().on;
    automatic() = AutomaticAnswers();
    automatic().on = on;
}
