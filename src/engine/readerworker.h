// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containerparts.h"
#include "pageparts.h"
#include "readerprotocol.h"
#include "readlimits.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

#include <string>

class QTimer;

// What a reader worker made of one request.
// A document inside a container that the worker could not read, and why.
struct WorkerPart
{
    QString name; // below the requested file
    ReaderProtocol::StateAnswer state;
};

struct WorkerAnswer
{
    enum class Kind {
        Answered, // state says what the worker found; text holds the pages when it is Readable
        TimedOut, // no page finished within the limit; the worker was killed
        DocumentTimedOut, // the document was not done within its limit in all (timeoutSeconds); the worker was killed
        TooManyPages, // the document went on past MaximumDocumentPages; the worker was killed
        Crashed, // the worker died, or spoke out of turn, while reading
        OutOfMemory, // the worker's allocation failed under its memory cap
        NotStarted, // message holds the system's words
    };

    Kind kind = Kind::Answered;
    ReaderProtocol::DocumentState state = ReaderProtocol::DocumentState::Readable;
    int error = 0; // errno for CannotOpen
    int pageCount = 0; // the pages the request covers, for Readable
    ReaderProtocol::DocumentKind documentKind = ReaderProtocol::DocumentKind::Unknown; // what the worker found
    QByteArray text; // the pages' texts, each ending in a form feed
    PageParts parts; // the named parts of those pages
    QList<PartStart> partStarts; // for a container: where each document inside begins
    QList<WorkerPart> unreadableParts; // for a container: the documents inside that could not be read
    bool cameWhole = false; // the pages are in text, also when they were to go one by one through pageRead()
    int timeoutSeconds = 0; // for TimedOut: the limit in force for the page that never finished
    bool killedBySignal = false; // for Crashed: a signal ended the worker, not its own nonsense
    QString message;
};

// One dialgleaner-reader process, kept for many documents. It reads one request at a time; a worker that timed
// out, crashed or could not start is spent and must be replaced.
class ReaderWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderWorker)

public:
    // lowPriority: the process runs at a lower priority (nice 10) than the program.
    ReaderWorker(const QString& program, QObject* parent = nullptr, bool lowPriority = false);
    ~ReaderWorker() override; // kills the process

    bool isBusy() const { return m_busy; }
    // Starts the process ahead of its first request, so that it is ready when one comes.
    void prepare();
    // Tells the process to end at once, without waiting for it: kill() or the destructor then reaps it.
    void startEnding();
    bool isSpent() const { return m_spent; }

    // Sends request; answered() follows from the event loop. pageTimeoutSeconds: how long one page may take;
    // recognitionTimeoutSeconds: how long a page being recognised may take.
    // keepText: gather the pages' texts into the answer; otherwise each goes only through pageRead().
    void read(const ReaderProtocol::Request& request, int pageTimeoutSeconds, int recognitionTimeoutSeconds,
              bool keepText = true);

    // Ends the process at once; nothing more is answered.
    void kill();

Q_SIGNALS:
    // A page begins: page of pageCount, counted from 1 within the request.
    void pageStarted(int page, int pageCount);
    // The page that began holds no text of its own and is being recognised.
    void pageRecognising(int page, int pageCount);
    // A page is done: its text, UTF-8 ending in a form feed.
    void pageRead(const QByteArray& text, const PageParts& parts);
    void answered(const WorkerAnswer& answer);

private:
    void startProcess();
    void readOutput();
    bool takeFrame(const ReaderProtocol::Frame& frame);
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void startPageTimer(int seconds);
    void pageTimedOut();
    void documentTimedOut();
    void finish(WorkerAnswer answer);

    QString m_program;
    bool m_lowPriority = false;
    QProcess* m_process = nullptr;
    QTimer* m_pageTimer = nullptr;
    QTimer* m_documentTimer = nullptr;
    int m_pageTimeout = DefaultPageTimeoutSeconds;
    int m_recognitionTimeout = DefaultRecognitionTimeoutSeconds;
    int m_limitInForce = DefaultPageTimeoutSeconds;
    std::string m_buffer;
    WorkerAnswer m_answer;
    bool m_keepText = true;
    bool m_greeted = false;
    bool m_busy = false;
    bool m_spent = false;
    bool m_stateSeen = false;
    int m_pagesSeen = 0;
    bool m_timedOut = false;
    bool m_documentTimedOut = false;
};
