// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "converter.h"
#include "dialogs.h"
#include "form1.h"

#include <QCursor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class BusyState;
class ExtractionRun;
class ResultsModel;
class TextListModel;

// The real main window for one GUI test, started as the program starts it over data and work folders of the test's
// own, with every dialog answered from the test's queue. Make one in init() and drop it in cleanup(): each test
// begins with no settings, no recorded dialogs and empty folders, and any warning (a bad connect, model misuse, a
// control not found) fails it.
class WindowFixture final
{
public:
    // Call from initTestCase: dialogs answer from the queue, the application outlives its window, and the test
    // fails unless the real converter is installed.
    static void prepareApplication();

    WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // Closes the window started before, if any, and starts a new one with this converter and this draw of the
    // percentage that decides whether the home page opens. Settings and dialogs carry over, as between two runs of
    // the program.
    Form1& start(
        const QString& converter = Converter::locate(), std::function<int()> draw = [] { return 1; });
    Form1& form() { return *m_form; }
    // The maker's web site that windows started from now on name; "" (the default) for the shipped pages.
    void setWebsite(const QString& website) { m_website = website; }

    QString dataFolder() const { return m_data.path(); }
    QString dataFile(const QString& name) const { return m_data.filePath(name); }
    QString workFolder() const { return m_work.path(); }

    template <typename T>
    T* control(const QString& name)
    {
        T* found = m_form->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }

    // Clicks the button of that object name, and waits for the work on the results it may have started.
    void click(const QString& name);
    // Waits until no work on the results (a save, a copy, removing repeats) shows its note in the status bar.
    void waitForResultsWork();

    // What the window's object names lead to: its three lists' models, its busy state and its extraction run.
    TextListModel& fileList();
    ResultsModel& results();
    TextListModel& preview();
    BusyState& busy();
    ExtractionRun& run();
    bool isBusy();
    bool isExtracting();

    // Returns the window's pointer over "Help" when it is the hand read from "HAND-M.CUR"; nullopt when the system's
    // pointing hand shows there instead.
    std::optional<QCursor> handPointer();

private:
    QTemporaryDir m_data;
    QTemporaryDir m_work;
    QString m_website;
    std::unique_ptr<Form1> m_form; // after the folders, so the window closes before they go
};

// Returns the requests of one kind that the dialogs recorded, oldest first.
QList<Dialogs::Request> requestsOf(Dialogs::Kind kind);

// Returns the texts of the warnings that the dialogs recorded, oldest first.
QStringList warningTexts();
