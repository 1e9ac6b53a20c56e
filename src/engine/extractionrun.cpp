// SPDX-License-Identifier: GPL-3.0-or-later
#include "extractionrun.h"

#include "disktextcache.h"
#include "errorreport.h"
#include "readabletext.h"
#include "textscan.h"

#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <deque>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A text up to this size (a few dozen pages) is scanned for tokens on the thread that received it: in well under a
// millisecond.
constexpr qsizetype InlineScanBytes = 256 * 1024;
// Pages scanned on the pool in one task when several of a document's page scans may run at once: a few pages of
// phone matching, long enough to outweigh the hand-over, short enough to keep every thread busy.
constexpr qsizetype PageScanCost = 2 * 1024 * 1024;
// The numbers of the file reported next go on in batches of this many as its pages are scanned, before all of them
// are read: a long document's numbers are out by the time its last page is, and the run holds fewer of them.
constexpr qsizetype EarlyReportNumbers = 4096;

// Adds found to the numbers of a file not yet reported. Most often there are none, as they go on early: the list is
// then taken as it is, where appending would copy hundreds of thousands of numbers into fresh memory on the GUI thread.
void takeNumbers(QList<FoundNumber>& numbers, QList<FoundNumber>&& found)
{
    if (numbers.isEmpty())
        numbers = std::move(found);
    else
        numbers.append(std::move(found));
}

// The most of one document's text kept for the cache: a longer one is read again when it is needed again.
constexpr qsizetype MaximumKeptBytes = 64LL * 1024 * 1024;

// What a file whose text arrives now is scanned for: the phone numbers of the run's matcher, or the wanted digit
// counts as they stand now.
ScanTarget targetOf(const PhoneLengths& lengths, const std::shared_ptr<const PhoneMatcher>& phones)
{
    return ScanTarget{lengths.table(), phones};
}

// Returns whether a text is scanned on the run's thread, where handing it to a pool thread and back would cost more.
// Phone matching never is: a page of it costs milliseconds.
bool scansOnRunThread(const ScanTarget& target, qsizetype bytes)
{
    return !target.phones && bytes <= InlineScanBytes;
}

// The answer of a read that a cache gives.
ReadResult resultOfKept(const TextCache::Text& kept)
{
    ReadResult result;
    result.status = ReadResult::Status::Text;
    result.text = kept.text;
    result.parts = kept.parts;
    result.containerParts = kept.containerParts;
    result.textOfItsOwn = kept.textOfItsOwn;
    result.kind = kept.kind;
    return result;
}

ErrorReporter& standardErrorReporter()
{
    static StderrErrorReporter reporter;
    return reporter;
}

} // namespace

// The bookkeeping of one run. Files are started in order, up to the job limit at once; each finished file waits in
// its entry until every file before it has been reported, so the signals always come in file order.
struct ExtractionRun::Impl : std::enable_shared_from_this<ExtractionRun::Impl>
{
    enum class State {
        Waiting,
        Reading,
        Scanning,
        Ready,
    };

    struct Entry
    {
        State state = State::Waiting;
        ReadJob* job = nullptr;
        // Held here, on the run's thread, while the file is scanned: pdftotext's file goes when this is reset.
        std::shared_ptr<ExtractedText> textFile;
        std::optional<TextCache::Key> cacheKey; // set while the text read is to be kept
        // Set while the text read is to be kept on disk: its key there, and the file as it was when its content was
        // hashed, which it must still be for the text to be kept.
        std::optional<QByteArray> diskKey;
        std::optional<TextCache::Key> hashedAs;
        QList<FoundNumber> found;
        // While a reader worker's pages arrive one by one: each is scanned at once and kept only while the
        // document's text fits its share of the cache.
        ScanTarget target;
        bool pagesBegun = false;
        int pagesScanned = 0; // form feeds seen, so the next page's numbers know their page
        QByteArray keptText;
        PageParts keptParts; // with the pages they stand on in the whole document
        bool textTooLong = false;
        QByteArray unjudged; // the text from the start until it holds readable text, which settles the judgement
        bool holdsText = false;
        bool textOfItsOwn = false; // see ReadResult
        // Pages waiting for a scan on a pool thread, kept in order: a long page is not scanned on the run's thread.
        struct PageScan
        {
            QByteArray text;
            PageParts parts; // with the pages they stand on in the whole document
            int pagesBefore = 0;
        };
        QList<PageScan> waitingPages;
        // Scans of pages on the pool, oldest first: their numbers are taken in this order, whichever ends first.
        std::deque<QFutureWatcher<QList<FoundNumber>>*> pageScans;
        bool readDone = false; // the worker has sent its last page; the entry is ready once its pages are scanned
        ReaderProtocol::DocumentKind kind = ReaderProtocol::DocumentKind::Unknown; // what the reader found it to be
        int keptPages = 0; // of a text a cache gave
        std::optional<UnreadableReason> reason;
        QString detail;
        QList<UnreadablePart> unreadableParts;
    };

    explicit Impl(ExtractionRun* run)
        : q(run)
    { }

    void startFiles();
    void startReading(int index, const ReadRequest& request);
    // The disk cache's answer for the file at index: its text, or the key to keep the text read under.
    void onDiskLookup(int index, const ReadRequest& request, std::optional<QByteArray> key,
                      std::optional<TextCache::Key> hashedAs, std::optional<TextCache::Text> kept);
    bool keepsText(const Entry& entry) const { return entry.cacheKey || entry.diskKey; }
    // Keeps a text read for later runs, in the caches entry has keys for.
    void keep(Entry& entry, const QString& path, const TextCache::Text& text);
    void onPage(int index, const QByteArray& text, const PageParts& parts);
    void scanWaitingPages(int index);
    // Takes the numbers of the oldest page scans that have ended.
    void onPagesScanned(int index);
    // The end of a document whose pages came one by one, once the last is scanned.
    void finishPages(int index);
    void onRead(int index, const ReadResult& result);
    void onScanned(int index, ScanOutcome outcome);
    void takeScan(int index, ScanOutcome outcome);
    void reportReadyFiles();
    void reportFrontEarly(int index);
    void finishIfDone();
    void stop();
    int total() const { return static_cast<int>(files.size()); }

    ExtractionRun* q;
    QStringList files;
    std::vector<Entry> entries;
    int jobLimit = 1;
    int nextToStart = 0;
    int nextToReport = 0;
    int reading = 0;
    int scanning = 0;
    bool active = true; // false once finished() has been emitted
    bool stopping = false;
    bool startingFiles = false; // a password prompt may run the event loop: keep startFiles() from nesting
    bool reporting = false;
    QSet<QString> walkedFiles;
    QList<UnreadableFile> unreadable;
    int otherKindsSkipped = 0;
    qsizetype numbersFound = 0;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

void ExtractionRun::Impl::startFiles()
{
    if (!active || startingFiles)
        return;
    startingFiles = true;
    while (!stopping && reading < jobLimit && nextToStart < total()) {
        const int index = nextToStart++;
        const QString& path = files.at(index);
        Q_EMIT q->fileStarted(index, total(), path);

        ReadRequest request;
        request.filePath = path;
        request.recogniseImagePages = q->m_recognise;
        request.recognitionLanguages = q->m_languages;
        request.streamPages = true;
        if (q->m_passwordProvider) {
            const std::optional<QString> answer = q->m_passwordProvider(path);
            request.password = answer.value_or(QString());
        }
        if (stopping)
            break;

        Entry& entry = entries[static_cast<size_t>(index)];
        entry.state = State::Reading;
        ++reading;
        if (q->m_cache) {
            entry.cacheKey = TextCache::keyOf(path, request.password);
            const std::optional<TextCache::Text> kept =
                entry.cacheKey ? q->m_cache->find(*entry.cacheKey) : std::nullopt;
            if (kept) {
                entry.cacheKey.reset();
                const ReadResult result = resultOfKept(*kept);
                entry.keptPages = static_cast<int>(kept->text.count('\f'));
                // Answered from the event loop, as a reader answers, so the order of signals stays the same.
                QMetaObject::invokeMethod(
                    q, [self = shared_from_this(), index, result] { self->onRead(index, result); },
                    Qt::QueuedConnection);
                continue;
            }
        }
        // A text read with a password stays in memory: on disk it would be the document without its lock.
        if (q->m_diskCache && request.password.isEmpty()) {
            // The file is read whole for its hash: on a pool thread, so that a large one holds nothing up.
            using Lookup =
                std::tuple<std::optional<QByteArray>, std::optional<TextCache::Key>, std::optional<TextCache::Text>>;
            auto* watcher = new QFutureWatcher<Lookup>(q);
            QObject::connect(
                watcher, &QFutureWatcherBase::finished, q, [self = shared_from_this(), watcher, index, request] {
                    watcher->deleteLater();
                    auto [key, hashedAs, kept] = watcher->future().takeResult();
                    self->onDiskLookup(index, request, std::move(key), std::move(hashedAs), std::move(kept));
                });
            const DiskTextCache::Choices choices{request.recogniseImagePages, request.recognitionLanguages,
                                                 q->m_reader.setup().choice == ReaderChoice::Pdftotext};
            watcher->setFuture(
                QtConcurrent::run([cache = q->m_diskCache, path, choices, cancelled = cancelled]() -> Lookup {
                    const std::optional<TextCache::Key> hashedAs = TextCache::keyOf(path, QString());
                    const std::optional<QByteArray> key = cache->keyOf(path, choices, cancelled.get());
                    if (!key || !hashedAs)
                        return {};
                    return {key, hashedAs, cache->find(*key)};
                }));
            continue;
        }
        startReading(index, request);
    }
    startingFiles = false;
    finishIfDone();
}

void ExtractionRun::Impl::onDiskLookup(int index, const ReadRequest& request, std::optional<QByteArray> key,
                                       std::optional<TextCache::Key> hashedAs, std::optional<TextCache::Text> kept)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    if (stopping) {
        ReadResult cancelledRead;
        cancelledRead.status = ReadResult::Status::Cancelled;
        onRead(index, cancelledRead);
        return;
    }
    if (kept) {
        if (entry.cacheKey)
            q->m_cache->insert(*entry.cacheKey, kept->text, kept->parts, kept->containerParts, kept->textOfItsOwn,
                               kept->kind);
        entry.cacheKey.reset();
        entry.keptPages = static_cast<int>(kept->text.count('\f'));
        onRead(index, resultOfKept(*kept));
        return;
    }
    entry.diskKey = std::move(key);
    entry.hashedAs = std::move(hashedAs);
    startReading(index, request);
}

void ExtractionRun::Impl::keep(Entry& entry, const QString& path, const TextCache::Text& text)
{
    if (entry.cacheKey)
        q->m_cache->insert(*entry.cacheKey, text.text, text.parts, text.containerParts, text.textOfItsOwn, text.kind);
    entry.cacheKey.reset();
    const std::optional<QByteArray> diskKey = std::exchange(entry.diskKey, std::nullopt);
    // A file changed while it was read may have given the text of its new content: its hash names the old.
    if (!diskKey || TextCache::keyOf(path, QString()) != entry.hashedAs)
        return;
    // Written on a pool thread: compressing and writing a long text takes a while.
    (void)QtConcurrent::run([cache = q->m_diskCache, key = *diskKey, text] { cache->insert(key, text); });
}

void ExtractionRun::Impl::startReading(int index, const ReadRequest& request)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    entry.job = q->m_reader.start(request, q);
    QObject::connect(entry.job, &ReadJob::pageStarted, q,
                     [run = q, index](int page, int pageCount) { Q_EMIT run->pageStarted(index, page, pageCount); });
    QObject::connect(entry.job, &ReadJob::pageRecognising, q, [run = q, index](int page, int pageCount) {
        Q_EMIT run->pageRecognising(index, page, pageCount);
    });
    QObject::connect(entry.job, &ReadJob::pagesReading, q, [run = q, index](int first, int last, int pageCount) {
        Q_EMIT run->pagesReading(index, first, last, pageCount);
    });
    QObject::connect(entry.job, &ReadJob::pageRead, q,
                     [self = shared_from_this(), index](const QByteArray& text, const PageParts& parts) {
                         self->onPage(index, text, parts);
                     });
    QObject::connect(entry.job, &ReadJob::finished, q,
                     [self = shared_from_this(), index](const ReadResult& result) { self->onRead(index, result); });
}

void ExtractionRun::Impl::onPage(int index, const QByteArray& text, const PageParts& parts)
{
    if (stopping)
        return;
    Entry& entry = entries[static_cast<size_t>(index)];
    if (!entry.pagesBegun) {
        entry.pagesBegun = true;
        entry.target = targetOf(q->m_lengths, q->m_phoneMatcher);
    }

    // The page's parts name lines of this page alone.
    const int pagesBefore = entry.pagesScanned;
    PageParts placed = placedAfter(parts, pagesBefore);
    entry.pagesScanned += static_cast<int>(text.count('\f'));
    if (entry.pageScans.empty() && scansOnRunThread(entry.target, text.size())) {
        takeNumbers(entry.found, numbersInPages(files.at(index), text, pagesBefore, placed, entry.target, *cancelled));
        reportFrontEarly(index);
    } else {
        entry.waitingPages.append(Entry::PageScan{text, placed, pagesBefore});
        scanWaitingPages(index);
    }

    if (!entry.holdsText) {
        entry.unjudged.append(text);
        if (!holdsNoReadableText(std::string_view(entry.unjudged.constData(), size_t(entry.unjudged.size())))) {
            // Every page ends in a form feed, which is no readable character: this settles it for good.
            entry.holdsText = true;
            entry.unjudged.clear();
        }
    }
    if (keepsText(entry) && !entry.textTooLong) {
        qsizetype share = MaximumKeptBytes;
        if (entry.cacheKey)
            share = qMin<qsizetype>(share, q->m_cache->limit() / 4);
        if (entry.diskKey)
            share = qMin<qsizetype>(share, q->m_diskCache->limit() / 4);
        if (entry.keptText.size() + text.size() <= share) {
            entry.keptText.append(text);
            entry.keptParts.append(std::move(placed));
        } else {
            entry.textTooLong = true;
            entry.keptText = QByteArray();
            entry.keptParts = PageParts();
        }
    }
}

void ExtractionRun::Impl::scanWaitingPages(int index)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    // The token scanner keeps up with a reader on one thread; phone matching needs every thread on a long document.
    const bool costly = entry.target.costPerByte() > 1;
    const size_t most = costly ? size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())) : 1;
    while (!entry.waitingPages.isEmpty() && entry.pageScans.size() < most) {
        // One at a time, every page that came meanwhile goes at once; several at a time, each task takes its share.
        qsizetype take = costly ? 0 : entry.waitingPages.size();
        for (qsizetype cost = 0; take < entry.waitingPages.size() && cost < PageScanCost; ++take)
            cost += entry.waitingPages.at(take).text.size() * entry.target.costPerByte();
        QList<Entry::PageScan> pages = entry.waitingPages.first(take);
        entry.waitingPages.remove(0, take);

        ++scanning;
        auto* watcher = new QFutureWatcher<QList<FoundNumber>>(q);
        QObject::connect(watcher, &QFutureWatcherBase::finished, q,
                         [self = shared_from_this(), index] { self->onPagesScanned(index); });
        watcher->setFuture(QtConcurrent::run(
            [file = files.at(index), pages = std::move(pages), target = entry.target, cancelled = cancelled] {
                QList<FoundNumber> found;
                for (const Entry::PageScan& page : pages)
                    found.append(numbersInPages(file, page.text, page.pagesBefore, page.parts, target, *cancelled));
                return found;
            }));
        entry.pageScans.push_back(watcher);
    }
}

void ExtractionRun::Impl::onPagesScanned(int index)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    while (!entry.pageScans.empty() && entry.pageScans.front()->isFinished()) {
        QFutureWatcher<QList<FoundNumber>>* watcher = entry.pageScans.front();
        entry.pageScans.pop_front();
        --scanning;
        if (!stopping)
            takeNumbers(entry.found, watcher->future().takeResult());
        watcher->deleteLater();
    }
    if (!stopping) {
        reportFrontEarly(index);
        scanWaitingPages(index);
        if (entry.pageScans.empty() && entry.readDone && entry.state == State::Scanning)
            finishPages(index);
    }
    reportReadyFiles();
    finishIfDone();
}

void ExtractionRun::Impl::finishPages(int index)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    entry.state = State::Ready;
    if (keepsText(entry) && !entry.textTooLong)
        keep(entry, files.at(index), {entry.keptText, entry.keptParts, {}, entry.textOfItsOwn, entry.kind});
    entry.cacheKey.reset();
    entry.diskKey.reset();
    if (!entry.holdsText && !entry.textOfItsOwn &&
        holdsNoReadableText(std::string_view(entry.unjudged.constData(), size_t(entry.unjudged.size()))))
        entry.reason = noTextReason(entry.kind);
    entry.keptText = QByteArray();
    entry.keptParts = PageParts();
    entry.unjudged = QByteArray();
}

void ExtractionRun::Impl::onRead(int index, const ReadResult& result)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    entry.job = nullptr;
    --reading;
    entry.textOfItsOwn = result.textOfItsOwn;

    entry.kind = result.kind;
    if (stopping || result.status == ReadResult::Status::Cancelled) {
        entry.state = State::Ready;
    } else if (result.status == ReadResult::Status::Text && result.streamed) {
        entry.readDone = true;
        if (!entry.pageScans.empty())
            entry.state = State::Scanning;
        else
            finishPages(index);
    } else if (result.status == ReadResult::Status::Text) {
        entry.state = State::Scanning;
        entry.textFile = result.file;
        if (keepsText(entry) && !result.file)
            keep(entry, files.at(index),
                 {result.text, result.parts, result.containerParts, result.textOfItsOwn, result.kind});
        const ScanTarget target = targetOf(q->m_lengths, q->m_phoneMatcher);
        if (!result.file && scansOnRunThread(target, result.text.size())) {
            // Handing a short text to a pool thread and back costs more than scanning it here. Its numbers are
            // reported before the next file is started, whose password question may hold everything up.
            takeScan(index, scanExtractedText(files.at(index), result, target, false, *cancelled));
        } else {
            ++scanning;
            auto* watcher = new QFutureWatcher<ScanOutcome>(q);
            QObject::connect(watcher, &QFutureWatcherBase::finished, q, [self = shared_from_this(), watcher, index] {
                watcher->deleteLater();
                // Taken, not copied, so that the numbers are freed by whoever holds them last, not by the watcher.
                self->onScanned(index, watcher->future().takeResult());
            });
            watcher->setFuture(scanExtractedTextOnPool(files.at(index), result, target, keepsText(entry), cancelled));
        }
    } else {
        entry.reason = result.reason;
        entry.detail = result.detail;
        entry.state = State::Ready;
    }

    reportReadyFiles();
    startFiles();
    finishIfDone();
}

void ExtractionRun::Impl::onScanned(int index, ScanOutcome outcome)
{
    --scanning;
    takeScan(index, std::move(outcome));
    reportReadyFiles();
    finishIfDone();
}

void ExtractionRun::Impl::takeScan(int index, ScanOutcome outcome)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    entry.state = State::Ready;
    entry.textFile.reset();
    if (!stopping) {
        ErrorReporter& reporter = q->m_reporter ? *q->m_reporter : standardErrorReporter();
        for (const QString& report : outcome.reports)
            reporter.showErrorReport(report);
        entry.found = std::move(outcome.found);
        entry.unreadableParts = std::move(outcome.unreadableParts);
        if (keepsText(entry) && !outcome.text.isEmpty())
            keep(entry, files.at(index), {outcome.text, {}, {}, entry.textOfItsOwn, entry.kind});
        entry.cacheKey.reset();
        entry.diskKey.reset();
        // A text file is never judged a scan: a few characters of its own are its text.
        if (outcome.noText && !entry.textOfItsOwn)
            entry.reason = noTextReason(entry.kind);
    }
}

void ExtractionRun::Impl::reportReadyFiles()
{
    if (reporting)
        return;
    reporting = true;
    while (!stopping && nextToReport < total() && entries[static_cast<size_t>(nextToReport)].state == State::Ready) {
        Entry& entry = entries[static_cast<size_t>(nextToReport)];
        const QString& path = files.at(nextToReport);
        const int index = nextToReport;
        ++nextToReport;
        // A file of a walked folder that is no document is counted, not listed: a folder holds many such files.
        if (entry.reason == UnreadableReason::OtherKind && walkedFiles.contains(path)) {
            ++otherKindsSkipped;
            Q_EMIT q->unreadableFound(index, {QString(), *entry.reason, entry.detail}, true);
        } else if (entry.reason) {
            unreadable.append({path, *entry.reason, entry.detail});
            Q_EMIT q->unreadableFound(index, {QString(), *entry.reason, entry.detail}, false);
        }
        // One unreadable document inside a container costs one line with its whole name; those of kinds not read
        // are counted, as a folder's are.
        for (const UnreadablePart& part : std::exchange(entry.unreadableParts, {})) {
            const bool counted = part.reason == UnreadableReason::OtherKind;
            if (counted)
                ++otherKindsSkipped;
            else
                unreadable.append({partFileName(path, part.name), part.reason, part.detail});
            Q_EMIT q->unreadableFound(index, part, counted);
        }
        const QList<FoundNumber> found = std::exchange(entry.found, {});
        numbersFound += found.size();
        if (!found.isEmpty())
            Q_EMIT q->numbersFoundWithSources(found);
        if (!stopping) {
            Q_EMIT q->fileKindFound(index, entry.kind, entry.keptPages);
            Q_EMIT q->fileDone(nextToReport, total());
        }
    }
    reporting = false;
}

void ExtractionRun::Impl::reportFrontEarly(int index)
{
    Entry& entry = entries[static_cast<size_t>(index)];
    if (index != nextToReport || reporting || stopping || entry.found.size() < EarlyReportNumbers)
        return;
    const QList<FoundNumber> found = std::exchange(entry.found, {});
    numbersFound += found.size();
    reporting = true;
    Q_EMIT q->numbersFoundWithSources(found);
    reporting = false;
}

void ExtractionRun::Impl::finishIfDone()
{
    if (!active || startingFiles || reporting || reading > 0 || scanning > 0)
        return;
    if (!stopping && nextToReport < total())
        return;

    RunSummary summary;
    summary.unreadable = unreadable;
    summary.filesDone = nextToReport;
    summary.filesTotal = total();
    summary.numbersFound = numbersFound;
    summary.stopped = stopping;
    summary.otherKindsSkipped = otherKindsSkipped;
    summary.message = finalMessage(unreadable, stopping, nextToReport, total(), otherKindsSkipped);
    active = false;
    q->m_running = false;
    Q_EMIT q->finished(summary);
}

void ExtractionRun::Impl::stop()
{
    if (!active || stopping)
        return;
    stopping = true;
    cancelled->store(true);
    // Every job reports Cancelled, with its worker or converter already ended; idle workers go too.
    q->m_reader.stopAll();
    finishIfDone();
}

ExtractionRun::ExtractionRun(DocumentReader& reader, PhoneLengths& lengths, QObject* parent)
    : QObject(parent)
    , m_reader(reader)
    , m_lengths(lengths)
{ }

ExtractionRun::~ExtractionRun()
{
    if (m_impl)
        m_impl->cancelled->store(true);
}

void ExtractionRun::setJobs(int jobs)
{
    m_jobs = qMax(0, jobs);
}

void ExtractionRun::setRecogniseImagePages(bool recognise)
{
    // Texts kept from runs with the other choice are not what this run would read from those files.
    if (m_cache && recognise != m_recognise)
        m_cache->clear();
    m_recognise = recognise;
}

void ExtractionRun::setRecognitionLanguages(const QString& languages)
{
    // A scan recognised in other languages may have read otherwise.
    if (m_cache && languages != m_languages)
        m_cache->clear();
    m_languages = languages;
}

void ExtractionRun::setPasswordProvider(PasswordProvider provider)
{
    m_passwordProvider = std::move(provider);
}

void ExtractionRun::setErrorReporter(ErrorReporter* reporter)
{
    m_reporter = reporter;
}

bool ExtractionRun::start(const QStringList& files, const QSet<QString>& walkedFiles)
{
    if (m_running || !m_reader.isAvailable())
        return false;
    m_impl = std::make_shared<Impl>(this);
    m_impl->files = files;
    m_impl->walkedFiles = walkedFiles;
    m_impl->entries.resize(static_cast<size_t>(files.size()));
    m_impl->jobLimit = m_jobs > 0 ? m_jobs : qMax(1, QThread::idealThreadCount());
    // The run's last long document gets the workers the others leave free.
    m_reader.setWorkerLimit(m_impl->jobLimit);
    m_running = true;
    // Starting from the event loop lets the caller connect and return before the first prompt or signal.
    QMetaObject::invokeMethod(
        this, [impl = m_impl] { impl->startFiles(); }, Qt::QueuedConnection);
    return true;
}

void ExtractionRun::stop()
{
    if (!m_running || !m_impl)
        return;
    const std::shared_ptr<Impl> impl = m_impl; // finished() may start another run, replacing m_impl
    impl->stop();
}
