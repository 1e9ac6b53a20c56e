// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containerparts.h"
#include "converter.h"
#include "finishonce.h"
#include "pageparts.h"
#include "rangedread.h"
#include "readerprotocol.h"
#include "readlimits.h"
#include "unreadablereasons.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class ErrorReporter;
namespace ReaderProtocol {
struct FileCheck;
}
class ReaderWorker;
struct WorkerAnswer;

// Which program turns documents into text.
enum class ReaderChoice {
    Workers, // the program's own reader workers
    Pdftotext, // pdftotext for every PDF, except one opened with a password (never put on its command line)
};

// Everything a DocumentReader needs to know.
struct ReaderSetup
{
    QString workerProgram; // the dialgleaner-reader to start; "" when none was found
    Converter converter;
    ReaderChoice choice = ReaderChoice::Workers;
    int pageTimeoutSeconds = DefaultPageTimeoutSeconds;
    int recognitionTimeoutSeconds = DefaultRecognitionTimeoutSeconds; // for a page being recognised
    // The workers run at a lower priority than the program, so a window keeps answering at once while they use
    // every core; where nothing else runs they are as fast.
    bool lowPriority = false;
};

struct ReadRequest
{
    QString filePath;
    QString password; // empty when none was given
    PageRange pages = PageRange::WholeDocument;
    bool recogniseImagePages = false; // pages without text of their own go to text recognition (workers only)
    QString recognitionLanguages = {}; // tesseract's codes joined by "+" ("eng+deu"); empty: English
    // A reader worker's pages go one by one through ReadJob::pageRead() and are not gathered into the result, so a
    // long document never sits whole in memory; pdftotext's and a plain-text input's text still come whole.
    bool streamPages = false;
    // A document inside the file (an attachment, an archive's member), by its name below the file: only its pages
    // are read, counted from its own first page. Empty: the whole file.
    QString part = {};
};

// One document's text, or why there is none.
struct ReadResult
{
    enum class Status {
        Text,
        Unreadable,
        Cancelled,
    };

    Status status = Status::Unreadable;
    // The text is in exactly one of these: a file (pdftotext's output, or a plain-text input read as it is) or
    // the bytes a reader worker sent. Either way it is UTF-8 and every page ends in a form feed.
    std::shared_ptr<ExtractedText> file;
    QByteArray text;
    bool streamed = false; // for Text: the pages went through ReadJob::pageRead(), and text is empty
    PageParts parts; // the named parts of the pages, for text a reader worker sent
    ContainerParts containerParts; // for a container: the documents inside, where they begin, which were unreadable
    ReaderProtocol::DocumentKind kind = ReaderProtocol::DocumentKind::Unknown; // what the reader found, when it said
    UnreadableReason reason = UnreadableReason::Protected; // for Unreadable
    QString detail; // see UnreadableReason
    // For Text: the document is itself text (a text file), read as it is. Its few printable characters are all it
    // holds, never the sign of a scanned page, so it is not judged by whether it holds readable text.
    bool textOfItsOwn = false;

    // Returns the text's lines without line breaks. A text file that cannot be read is reported through reporter.
    QStringList lines(ErrorReporter& reporter) const;
};

class ReadJob;

// Reads documents through a pool of reader workers (or pdftotext, as chosen), one document per job. Workers are
// started when a job needs one and kept for the next; stopAll() and the destructor end every one of them at once.
class DocumentReader final : public QObject, private WorkerLender
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentReader)

public:
    // Returns the reader worker beside the executable, else the installed one, else "".
    static QString locateWorker();

    explicit DocumentReader(ReaderSetup setup, QObject* parent = nullptr);
    ~DocumentReader() override;

    const ReaderSetup& setup() const { return m_setup; }
    // True when documents can be read at all: pdftotext is there when it was chosen.
    bool isAvailable() const { return m_setup.choice != ReaderChoice::Pdftotext || m_setup.converter.isAvailable(); }

    // Starts reading one document; the job reports through finished() and deletes itself afterwards unless the
    // caller deletes it first.
    ReadJob* start(const ReadRequest& request, QObject* parent = nullptr);

    // Cancels every job and ends every worker.
    void stopAll();

    // How many workers may read at once (1 unless set). Below it, a long PDF is read in page ranges by several
    // workers side by side, so one document alone uses every core the caller allows.
    void setWorkerLimit(int workers) { m_workerLimit = qMax(1, workers); }

private:
    friend class ReadJob;
    ReaderWorker* takeWorker() override;
    // Starts idle workers until count of them are ready, within the worker limit.
    void prepareWorkers(int count);
    void giveBack(ReaderWorker* worker) override;
    void discard(ReaderWorker* worker) override;
    int freeWorkers() const override { return m_workerLimit - busyWorkers(); }
    int liveWorkers() const;
    int busyWorkers() const { return liveWorkers() - static_cast<int>(m_idle.size()); }
    void serveWaiting();

    ReaderSetup m_setup;
    QList<ReaderWorker*> m_idle;
    // Jobs whose worker could not be started (the system's process limit) while others run: each takes the next
    // worker that is free.
    QList<QPointer<ReadJob>> m_waiting;
    QList<QPointer<ReadJob>> m_jobs;
    int m_workerLimit = 1;
};

// One document being read.
class ReadJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadJob)

public:
    ~ReadJob() override;

    // Stops reading at once (its worker is ended); finished() then reports Cancelled.
    void cancel();

Q_SIGNALS:
    // A page begins, page of pageCount, counted from 1; only while a reader worker reads.
    void pageStarted(int page, int pageCount);
    // The page that began holds no text of its own and is being recognised.
    void pageRecognising(int page, int pageCount);
    // A document read in page ranges: the pages from first to last (of pageCount) are being read now.
    void pagesReading(int first, int last, int pageCount);
    // A page's text, in order, once each, when the request streams its pages.
    void pageRead(const QByteArray& text, const PageParts& parts);
    // Emitted exactly once, from the event loop (never from inside start()).
    void finished(const ReadResult& result);

private:
    friend class DocumentReader;
    ReadJob(DocumentReader& reader, ReadRequest request, QObject* parent);

    void begin();
    bool worthRanges(const ReaderProtocol::FileCheck& check) const;
    ReaderProtocol::Request workerRequest() const;
    void readWithWorker(bool countPagesOnly = false);
    void readWithConverter(int pageCount);
    void workerAnswered(const WorkerAnswer& answer);
    // counted: the answer is to a request that only counted pages, and holds the text when it read another kind.
    void finishWith(const WorkerAnswer& answer, bool counted = false);
    // Adds a container's readable answer, whose first page is the one after pagesBefore, to result.
    void addContainerAnswer(ReadResult& result, const WorkerAnswer& answer, int pagesBefore) const;
    // members: the ranges are of a zip's members, each range's answer whole, put together at the end.
    void readInRanges(int count, bool members);
    void rangesFinished(const QList<WorkerAnswer>& memberAnswers);
    // Lets go of the ranged read (from inside its own signal, so later).
    void endRanges();
    void converterFinished(const ConversionResult& conversion, int timeoutSeconds);
    // kind: what the worker found the document to be, when it answered.
    void failed(UnreadableReason reason, const QString& detail = QString(),
                ReaderProtocol::DocumentKind kind = ReaderProtocol::DocumentKind::Unknown);
    void complete(ReadResult result);

    DocumentReader& m_reader;
    ReadRequest m_request;
    QByteArray m_pathBytes;
    ReaderWorker* m_worker = nullptr;
    QPointer<ConversionJob> m_conversion;
    bool m_countingPages = false; // the worker counts the pages that pdftotext's time limit is made of
    bool m_planningRanges = false; // the worker counts the pages (or a zip's members) to split into ranges
    RangedRead* m_ranged = nullptr; // while the document is read in ranges
    bool m_triedAgain = false; // after a worker died of a signal nobody sent it
    int m_pagesDelivered = 0; // pages handed on through pageRead(); a second try skips them
    int m_pagesOfThisTry = 0;
    bool m_cancelled = false;
    FinishOnce<ReadResult> m_finish;
};
