// SPDX-License-Identifier: GPL-3.0-or-later
// Times the window's "Save With Sources..." and "Copy With Sources" texts over a results list of distinct numbers,
// which look every number's phone facts up, on every core of Qt's pool and then on one alone, and measures the heap
// before, after and once "Clear List" has freed the list and the remembered facts.
//
//   dlg_bench_sources [ROWS]      ROWS defaults to 1000000
#include "phonefactslookup.h"
#include "resultrows.h"
#include "sourcedtext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThreadPool>

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <set>

using namespace Qt::StringLiterals;

namespace {

qint64 heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

double mb(qint64 bytes)
{
    return static_cast<double>(bytes) / 1e6;
}

// rows distinct ten-digit numbers (one in ten written internationally, as a London number) on lines of a few files,
// the way a run over a large archive lists them.
ResultRows distinctRows(qsizetype rows)
{
    QRandomGenerator random(20261213);
    std::set<qint64> seen;
    QList<FoundNumber> found;
    found.reserve(rows);
    while (found.size() < rows) {
        const qint64 n = 2'000'000'000LL + static_cast<qint64>(random.bounded(7'999'999'999ULL));
        if (!seen.insert(n).second)
            continue;
        const auto i = found.size();
        const QString digits = QString::number(n);
        const QString line = i % 10 == 9 ? u"London office +44 20 %1 %2"_s.arg(n % 10'000).arg(n / 10'000 % 10'000)
                                         : u"Orders and returns: call (%1) %2-%3 ref %4"_s.arg(n / 10'000'000)
                                               .arg(n / 10'000 % 1000)
                                               .arg(n % 10'000)
                                               .arg(i);
        const QString number =
            i % 10 == 9 ? u"4420"_s + QString::number(n % 10'000) + QString::number(n / 10'000 % 10'000) : digits;
        found.append(FoundNumber{
            number,
            NumberSource{u"/archive/part%1.txt"_s.arg(i / 100'000), int(i % 50 + 1), {}, int(i % 60 + 1), line}});
    }
    ResultRows list;
    list.append(found);
    list.squeeze();
    return list;
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The wall time and the processor time (every thread's) of one piece of work.
struct Took
{
    double wall = 0;
    double processor = 0;
};

template <typename Make>
Took timed(Make make)
{
    QElapsedTimer timer;
    timer.start();
    const double processorBefore = processorSeconds();
    make();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e9, processorSeconds() - processorBefore};
}

QByteArray loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? file.readLine() : QByteArray("?\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype rowCount = arguments.size() > 1 ? arguments.at(1).toLongLong() : 1'000'000;
    const int threads = QThreadPool::globalInstance()->maxThreadCount();

    // The window's lookup lives as long as the window and has libphonenumber's tables loaded from its first number.
    PhoneFactsLookup facts(u"US"_s);
    facts.facts(u"2122345678"_s, u"(212) 234-5678"_s);
    const qint64 heapBefore = heapInUse();
    qint64 heapWithFacts = 0;
    Took save;
    Took copy;
    Took saveOneThread;
    {
        ResultRows rows = distinctRows(rowCount);
        const qint64 heapWithRows = heapInUse();
        save = timed([&] { sourcesCommaDelimitedText(rows, facts); });
        copy = timed([&] { sourcesClipboardText(rows, facts); });
        heapWithFacts = heapInUse();
        std::printf("rows %lld, all distinct; heap: before %.0f MB, with the rows %.0f MB, with the facts remembered"
                    " %.0f MB (%lld numbers)\n",
                    static_cast<long long>(rowCount), mb(heapBefore), mb(heapWithRows), mb(heapWithFacts),
                    static_cast<long long>(facts.rememberedCount()));
        // What "Clear List" does.
        facts.forget();
        PhoneFactsLookup alone(u"US"_s);
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        saveOneThread = timed([&] { sourcesCommaDelimitedText(rows, alone); });
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    const qint64 heapAfterClear = heapInUse();

    // On a machine busy with other work the wall time also counts the waits for a processor.
    std::printf("load average %s", qPrintable(QString::fromLatin1(loadAverage())));
    std::printf("%-44s %10s %12s %14s\n", "text with sources", "wall s", "vs goal 15 s", "processor s");
    const auto row = [](const QString& what, const Took& took) {
        std::printf("%-44s %10.2f %12.2f %14.2f\n", qPrintable(what), took.wall, took.wall / 15.0, took.processor);
    };
    row(u"Save With Sources... (%1 threads)"_s.arg(threads), save);
    row(u"Copy With Sources (%1 threads, facts kept)"_s.arg(threads), copy);
    row(u"Save With Sources... (1 thread)"_s, saveOneThread);
    std::printf("one thread takes %.2fx the wall time of %d\n", saveOneThread.wall / save.wall, threads);
    // The window's heap before a run is some 200 MB (the bench's is a few): what stays after Clear List is counted
    // against the goal of 10% of that.
    std::printf("heap after Clear List %.0f MB, %+.0f MB against the heap before (goal: within 20 MB, 10%% of the"
                " window's 200 MB)\n",
                mb(heapAfterClear), mb(heapAfterClear - heapBefore));
    return 0;
}
