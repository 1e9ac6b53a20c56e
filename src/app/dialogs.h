// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

// Every message box, question, input box, file dialog and folder picker of the window, and every address handed to
// the desktop, goes through here. Tests switch on automatic answers: then nothing is shown or opened, each request is
// recorded, and the next queued answer of its kind is returned.
class Dialogs final
{
public:
    enum class Kind {
        Message, // OK only, no icon
        Warning, // OK only, exclamation icon
        Question, // Yes and No
        Input,
        OpenFiles,
        SaveFile,
        Folder,
        OpenUrl,
        Choice, // several of a list: text holds the prompt, initial the values ticked at first, joined by "+"
    };

    struct Request
    {
        Kind kind = Kind::Message;
        QString title;
        QString text; // message, question or prompt; the address for OpenUrl
        QString initial; // default answer, start folder or filter; the address of a message's link
        QLineEdit::EchoMode echoMode = QLineEdit::Normal;
    };

    Dialogs() = delete;

    // Returns the title of every box that names none of its own: the application's display name.
    static QString applicationTitle();

    static void message(QWidget* parent, const QString& text, const QString& title = {});
    // A message whose text ends in linkText, shown as a link that hands url to the desktop through openUrl(). While
    // answering automatically, the request holds url in initial.
    static void messageWithLink(QWidget* parent, const QString& text, const QString& linkText, const QUrl& url);
    static void warning(QWidget* parent, const QString& title, const QString& text);
    // Returns true for Yes.
    static bool question(QWidget* parent, const QString& text, const QString& title = {});
    // Returns the typed text, or nullopt when the box was cancelled.
    static std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& prompt,
                                            QLineEdit::EchoMode echoMode = QLineEdit::Normal,
                                            const QString& initial = {});
    static QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter);
    // The caller asks about overwriting itself, so the dialog does not.
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    static QString existingFolder(QWidget* parent, const QString& caption, const QString& folder);
    // A box with a list of items (value, shown text) to tick, those in chosen ticked at first; OK takes at least one.
    // Returns the values ticked, in list order, or nullopt when the box was cancelled.
    static std::optional<QStringList> chooseSeveral(QWidget* parent, const QString& title, const QString& prompt,
                                                    const QList<std::pair<QString, QString>>& items,
                                                    const QStringList& chosen);
    // Hands url to the desktop (browser, file manager) without waiting; failures are not reported.
    static void openUrl(const QUrl& url);

    // For a program that is ending: closes every dialog now open as cancelled, and from now on answers every
    // request as cancelled (No, nothing picked) without showing anything, so no box can hold the ending up.
    static void closeAllForExit();

    // Testing. While answering automatically, an empty queue answers No, cancels, or picks nothing.
    static void setAnswerAutomatically(bool on);
    static bool answersAutomatically();
    static void queueQuestionAnswer(bool yes);
    static void queueInputAnswer(std::optional<QString> text);
    static void queuePathsAnswer(const QStringList& paths); // file dialogs and the folder picker
    static void queueChoiceAnswer(std::optional<QStringList> values);
    // Called with each request as it is recorded, before it is answered.
    static void setRequestHook(std::function<void(const Request&)> hook);
    static const QList<Request>& requests();
    // Forgets the recorded requests, the queued answers and the hook.
    static void reset();
};
