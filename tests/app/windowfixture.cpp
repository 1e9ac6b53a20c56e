// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfixture.h"

#include "busystate.h"
#include "extractionrun.h"
#include "resultsmodel.h"
#include "textlistmodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

using namespace Qt::StringLiterals;

void WindowFixture::prepareApplication()
{
    // Every dialog takes its answer from the queue instead of waiting for a person.
    Dialogs::setAnswerAutomatically(true);
    // Without this, closing the window between tests could end the event loop that later tests
    // still need.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY2(!Converter::locate().isEmpty(), "pdftotext (poppler-utils) is needed");
}

WindowFixture::WindowFixture()
{
    // The pattern matches every message, so any warning printed while this fixture lives fails the
    // current test.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    Dialogs::reset();
    // Clearing the settings the window reads means no choice made by an earlier test carries over.
    QSettings(u"Marrowfen"_s, u"Dialgleaner"_s).clear();
}

Form1& WindowFixture::start(const QString& converter, std::function<int()> draw)
{
    // The old window is destroyed before the new one is built, so the two never exist at the same
    // time.
    m_form.reset();
    m_form = std::make_unique<Form1>(Form1::Setup{
        .converterProgram = converter,
        .readerProgram = DocumentReader::locateWorker(),
        .workFolder = m_work.path(),
        .dataFolders = {m_data.path()},
        .drawPercent = std::move(draw),
        .guidance = {.website = m_website, .helpFolders = {m_data.path()}},
    });
    m_form->Form_Load();
    m_form->show();
    m_form->activateWindow();
    // A window that never becomes active only warns, and that warning fails the test through
    // failOnWarning.
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("the window did not become active");
    return *m_form;
}

void WindowFixture::click(const QString& name)
{
    // A missing button warns inside control() and is not clicked, but the wait still runs.
    if (auto* button = control<QAbstractButton>(name))
        QTest::mouseClick(button, Qt::LeftButton);
    waitForResultsWork();
}

void WindowFixture::waitForResultsWork()
{
    // An empty status bar note means the work has ended. The wait lasts up to 60 seconds, and the
    // warning printed on timeout fails the test.
    if (!QTest::qWaitFor([this] { return m_form->statusBar()->currentMessage().isEmpty(); }, 60000))
        qWarning("the work on the results did not end");
}

namespace {

// A missing object ends the test at once: every later step would only dereference it.
template <typename T>
T& named(QObject* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no object %s", qPrintable(name));
    return *found;
}

} // namespace

TextListModel& WindowFixture::fileList()
{
    return named<TextListModel>(m_form.get(), u"fileListModel"_s);
}

ResultsModel& WindowFixture::results()
{
    return named<ResultsModel>(m_form.get(), u"resultsModel"_s);
}

TextListModel& WindowFixture::preview()
{
    return named<TextListModel>(m_form.get(), u"previewModel"_s);
}

BusyState& WindowFixture::busy()
{
    return named<BusyState>(m_form.get(), u"busyState"_s);
}

ExtractionRun& WindowFixture::run()
{
    return named<ExtractionRun>(m_form.get(), u"extractionRun"_s);
}

bool WindowFixture::isBusy()
{
    return busy().isBusy();
}

bool WindowFixture::isExtracting()
{
    return run().isRunning();
}

std::optional<QCursor> WindowFixture::handPointer()
{
    QWidget* help = control<QWidget>(u"PushButton5"_s);
    // Moving the mouse over Help makes the window show the pointer it sets there.
    QTest::mouseMove(help, help->rect().center());
    const QCursor shown = m_form->cursor();
    // Any shape other than a bitmap is a system shape, so it is reported as nullopt.
    if (shown.shape() != Qt::BitmapCursor)
        return std::nullopt;
    return shown;
}

QList<Dialogs::Request> requestsOf(Dialogs::Kind kind)
{
    QList<Dialogs::Request> found;
    // This keeps every recorded request of the given kind in the order it was recorded.
    for (const Dialogs::Request& request : Dialogs::requests()) {
        if (request.kind == kind)
            found.append(request);
    }
    return found;
}

QStringList warningTexts()
{
    QStringList texts;
    for (const Dialogs::Request& request : requestsOf(Dialogs::Kind::Warning))
        texts.append(request.text);
    return texts;
}
