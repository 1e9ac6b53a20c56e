#pragma once

#include "converter.h"
#include "dialogs.h"
#include "form1.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

#include <memory>

// The real main window for a test: started as the program starts it, over a data folder the test chooses, with
// every dialog answered from the test's queue.
class TestWindow final
{
public:
    // Call from initTestCase.
    static void prepareApplication()
    {
        Dialogs::setAnswerAutomatically(true);
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Forgets the dialogs and settings of earlier tests and shows a fresh window.
    TestWindow(const QString& dataFolder, const QString& workFolder)
    {
        Dialogs::reset();
        QSettings(QStringLiteral("Marrowfen"), QStringLiteral("Dialgleaner")).clear();
        m_form = std::make_unique<Form1>(Form1::Setup{
            .converterProgram = Converter::locate(),
            .workFolder = workFolder,
            .dataFolders = {dataFolder},
            .drawPercent = [] { return 1; },
        });
        m_form->Form_Load();
        m_form->show();
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form.get()))
            qWarning("the window did not become active");
    }

    Form1& form() { return *m_form; }

    template <typename T>
    T* control(const QString& name)
    {
        T* found = m_form->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }

    // Returns the requests of one kind that the dialogs recorded, oldest first.
    static QList<Dialogs::Request> requestsOf(Dialogs::Kind kind)
    {
        QList<Dialogs::Request> found;
        for (const Dialogs::Request& request : Dialogs::requests()) {
            if (request.kind == kind)
                found.append(request);
        }
        return found;
    }

private:
    std::unique_ptr<Form1> m_form;
};
