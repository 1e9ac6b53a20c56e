// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real window (offscreen) through a run that finds ROWS numbers in four text files and then through every
// action on the results list, while a 10 ms timer on the GUI thread records how late each of its ticks comes. Prints,
// per action, the longest time the GUI thread did not answer and, of that kind of wait, the longest in which it was
// at work itself (processor time of the thread): on a machine busy with other work the first also counts the time
// the thread waited for a processor. Then the heap in use per results row after the run, before and after duplicate
// removal and after clearing the list.
//
//   dlg_bench_stall [ROWS] [FOLDER]      ROWS defaults to 1000000; FOLDER (for the text files and the saves) to a
//                                       temporary folder
#include "busystate.h"
#include "converter.h"
#include "dialogs.h"
#include "documentreader.h"
#include "extractionrun.h"
#include "form1.h"
#include "textlistmodel.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The GUI thread's pulse: a tick every 10 ms, each one's time kept.
class Pulse final
{
public:
    Pulse()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_ticks.push_back(m_clock.nsecsElapsed());
            m_work.push_back(threadCpuNs());
        });
        m_timer.start();
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }

    // Returns the longest wait, in ms, between two ticks that lie in [from, to], counting the wait from the last tick
    // before from and to the first tick after to.
    double longestGapMs(qint64 from, qint64 to) const { return longest(m_ticks, from, to); }
    // The same over the thread's processor time between two ticks.
    double longestWorkMs(qint64 from, qint64 to) const { return longest(m_work, from, to); }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    double longest(const std::vector<qint64>& times, qint64 from, qint64 to) const
    {
        qint64 longest = 0;
        for (size_t i = 1; i < m_ticks.size(); ++i) {
            if (m_ticks[i] < from || m_ticks[i - 1] > to)
                continue;
            longest = std::max(longest, times[i] - times[i - 1]);
        }
        return static_cast<double>(longest) / 1e6;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    std::vector<qint64> m_ticks;
    std::vector<qint64> m_work; // the GUI thread's processor time at each tick
};

qint64 heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

qint64 residentBytes()
{
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// Lets events run until done() holds, then a little longer so the last tick after the action is seen; waits for
// each event (the pulse brings one every 10 ms) rather than spinning, so the thread is at work only when it works.
void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 60)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Four text files of rows / 4 lines each, one ten-digit number a line, drawn from a pool a third the size of the
// list so that most numbers repeat.
QStringList writeFiles(const QString& folder, qsizetype rows)
{
    QRandomGenerator random(20261213);
    const qsizetype distinct = std::max<qsizetype>(1, rows / 3);
    std::vector<qint64> pool(static_cast<size_t>(distinct));
    for (qint64& number : pool)
        number = 2'000'000'000LL + static_cast<qint64>(random.bounded(7'999'999'999ULL));
    QStringList files;
    for (int f = 0; f < 4; ++f) {
        const QString path = folder + u"/part%1.txt"_s.arg(f + 1);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        QByteArray text;
        for (qsizetype i = 0; i < rows / 4; ++i) {
            const qint64 n = pool[static_cast<size_t>(random.bounded(static_cast<quint64>(distinct)))];
            text += QString::asprintf("Orders and returns: call (%03lld) %03lld-%04lld ref %lld\n",
                                      static_cast<long long>(n / 10'000'000), static_cast<long long>(n / 10'000 % 1000),
                                      static_cast<long long>(n % 10'000), static_cast<long long>(i))
                        .toLatin1();
        }
        file.write(text);
        files.append(path);
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype rows = arguments.size() > 1 ? arguments.at(1).toLongLong() : 1'000'000;
    QTemporaryDir scratch;
    const QString folder = arguments.size() > 2 ? arguments.at(2) : scratch.path();
    QTemporaryDir work;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Dialogs::setAnswerAutomatically(true);

    const QStringList files = writeFiles(folder, rows);
    Form1 form(Form1::Setup{
        .converterProgram = Converter::locate(),
        .readerProgram = DocumentReader::locateWorker(),
        .workFolder = work.path(),
        .dataFolders = {},
        .drawPercent = [] { return 1; },
        .guidance = {},
    });
    form.Form_Load();
    form.show();
    auto* fileList = form.findChild<TextListModel*>(u"fileListModel"_s);
    auto* results = form.findChild<QAbstractItemModel*>(u"resultsModel"_s);
    auto* busy = form.findChild<BusyState*>(u"busyState"_s);
    auto* run = form.findChild<ExtractionRun*>(u"extractionRun"_s);
    auto* view = form.findChild<QAbstractItemView*>(u"ListView2"_s);
    if (!fileList || !results || !busy || !run || !view)
        qFatal("the window's objects were not found");
    fileList->appendRows(files);

    Pulse pulse;
    waitFor([] { return true; });
    const qint64 heapBefore = heapInUse();
    const qint64 residentBefore = residentBytes();
    std::printf("rows %lld (four text files, one number a line)\n", static_cast<long long>(rows));
    std::printf("%-36s %12s %12s %10s\n", "action", "longest ms", "at work ms", "took ms");

    const auto report = [&](const char* action, qint64 from, qint64 to) {
        std::printf("%-36s %12.1f %12.1f %10.0f\n", action, pulse.longestGapMs(from, to), pulse.longestWorkMs(from, to),
                    static_cast<double>(to - from) / 1e6);
    };
    const auto idle = [busy] { return !busy->isBusy(); };
    const auto act = [&](const char* action, const std::function<void()>& start) {
        // Ticks first, so that the wait counted from the tick before the action holds none of the probe's own
        // work since (the heap is measured between actions).
        waitFor([] { return true; });
        const qint64 from = pulse.now();
        start();
        waitFor(idle);
        report(action, from, pulse.now());
    };
    const auto click = [&form](const char* name) { form.findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
    const auto trigger = [&form](const char* name) { form.findChild<QAction*>(QString::fromLatin1(name))->trigger(); };
    const auto saveAs = [&folder](const char* name) {
        const QString path = folder + u'/' + QString::fromLatin1(name);
        QFile::remove(path);
        Dialogs::queuePathsAnswer({path});
    };

    qint64 lastFileDone = 0;
    qint64 finishedAt = 0;
    QObject::connect(run, &ExtractionRun::fileDone, [&] { lastFileDone = pulse.now(); });
    QObject::connect(run, &ExtractionRun::finished, [&] { finishedAt = pulse.now(); });
    const qint64 runFrom = pulse.now();
    click("PushButton7");
    waitFor([&] { return finishedAt != 0 && !busy->isBusy(); });
    report("run (to its closing message)", runFrom, finishedAt);
    report("end of the run", lastFileDone, pulse.now());
    const qint64 found = results->rowCount();
    const qint64 heapAfterRun = heapInUse();
    const qint64 residentAfterRun = residentBytes();

    act("Save Results As Text File", [&] {
        saveAs("results.txt");
        click("PushButton6");
    });
    act("Save As Comma Delimited", [&] {
        saveAs("results.csv");
        click("PushButton2");
    });
    act("Save With Sources...", [&] {
        saveAs("sources.csv");
        trigger("saveWithSourcesAction");
    });
    act("Copy Results To Clipboard", [&] { click("PushButton8"); });
    act("Copy With Sources", [&] { trigger("copyWithSourcesAction"); });
    act("scrolling (end, pages, start)", [&] {
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        for (int i = 0; i < 20; ++i) {
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            QCoreApplication::processEvents();
        }
        bar->setValue(bar->minimum());
    });
    const qint64 heapBeforeDedup = heapInUse();
    act("Remove Duplicates From Results", [&] { click("PushButton12"); });
    const qint64 kept = results->rowCount();
    const qint64 heapAfterDedup = heapInUse();
    const qint64 residentAfterDedup = residentBytes();
    act("Clear List", [&] { click("PushButton9"); });
    // The rows cleared are freed on a pool thread.
    QThreadPool::globalInstance()->waitForDone();
    const qint64 heapAfterClear = heapInUse();
    const qint64 residentAfterClear = residentBytes();
    // The clipboard keeps what "Copy With Sources" put there, a few hundred megabytes, until something else is
    // copied: the list's own memory is what is left once it too is emptied.
    QGuiApplication::clipboard()->clear();
    const qint64 heapAfterClipboard = heapInUse();
    const qint64 residentAfterClipboard = residentBytes();

    const auto mb = [](qint64 bytes) { return static_cast<double>(bytes) / 1e6; };
    std::printf("rows found %lld, kept by duplicate removal %lld\n", static_cast<long long>(found),
                static_cast<long long>(kept));
    std::printf(
        "heap in use: before %.0f MB, after the run %.0f MB (%.0f bytes a row), just before duplicate removal %.0f MB"
        " (the saves and copies with sources have looked every number up), after it %.0f MB, after Clear List"
        " %.0f MB, with the clipboard emptied too %.0f MB\n",
        mb(heapBefore), mb(heapAfterRun),
        static_cast<double>(heapAfterRun - heapBefore) / static_cast<double>(std::max<qint64>(found, 1)),
        mb(heapBeforeDedup), mb(heapAfterDedup), mb(heapAfterClear), mb(heapAfterClipboard));
    std::printf("resident: before %.0f MB, after the run %.0f MB (%.0f bytes a row), after duplicate removal %.0f MB,"
                " after Clear List %.0f MB, with the clipboard emptied too %.0f MB\n",
                mb(residentBefore), mb(residentAfterRun),
                static_cast<double>(residentAfterRun - residentBefore) /
                    static_cast<double>(std::max<qint64>(found, 1)),
                mb(residentAfterDedup), mb(residentAfterClear), mb(residentAfterClipboard));
    return found == rows ? 0 : 1;
}
