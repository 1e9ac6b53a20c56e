// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentreader.h"
#include "numbersource.h"
#include "phonelengths.h"
#include "textcache.h"
#include "unreadablereasons.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct RunSummary
{
    QList<UnreadableFile> unreadable; // in file order
    int filesDone = 0;
    int filesTotal = 0;
    qsizetype numbersFound = 0;
    bool stopped = false;
    int otherKindsSkipped = 0; // files of walked folders that are no kind of document the program reads
    QString message; // finalMessage() of the above
};

class DiskTextCache;
class ErrorReporter;
class PhoneMatcher;

// One extraction over a list of files: reads each, judges and scans its text, and reports the numbers whose
// digit count is in the chosen set. Numbers always arrive in file, line and token order, whatever the number of
// documents read at once. Never blocks the thread it lives in.
class ExtractionRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractionRun)

public:
    // Asked on this object's thread before a file is read, in file order; nullopt or "" means no password.
    using PasswordProvider = std::function<std::optional<QString>(const QString& path)>;

    // reader: where the documents are read; it and lengths must outlive the run.
    ExtractionRun(DocumentReader& reader, PhoneLengths& lengths, QObject* parent = nullptr);
    ~ExtractionRun() override;

    void setJobs(int jobs); // documents read at once; 0 means one per core
    void setPasswordProvider(PasswordProvider provider);
    // Pages without text of their own (scans) are read by text recognition; off unless set. Read at each file.
    void setRecogniseImagePages(bool recognise);
    // The languages recognition reads in: tesseract's codes joined by "+" ("eng+deu"); empty, as at first, is
    // English. Read at each file.
    void setRecognitionLanguages(const QString& languages);
    // Where failures to read a converted text go; standard error when none is set. Must outlive the run.
    void setErrorReporter(ErrorReporter* reporter);
    // Finds the phone numbers matcher finds, each in its E.164 form, in place of the numbers of the wanted lengths;
    // null, as at first, goes back to the lengths. Read at each file.
    void setPhoneMatcher(std::shared_ptr<const PhoneMatcher> matcher) { m_phoneMatcher = std::move(matcher); }
    // Where texts read are kept for later runs, and looked up before a file is read; none when null. Must outlive
    // the run.
    void setTextCache(TextCache* cache) { m_cache = cache; }
    // Where texts read are kept on disk for every later run, looked up (below the text cache) before a file is read;
    // none when null. A file read with a password is never kept there.
    void setDiskCache(std::shared_ptr<DiskTextCache> cache) { m_diskCache = std::move(cache); }

    bool isRunning() const { return m_running; }

    // Starts a run over files as they stand now. Returns false, and does nothing, when a run is going or when
    // documents cannot be read at all. walkedFiles: those of files that a folder walk found rather than the user
    // named; such a file of a kind the program does not read is counted in the summary instead of listed.
    bool start(const QStringList& files, const QSet<QString>& walkedFiles = {});

    // Stops the run: every reader and converter is ended at once, finished() reports what was done, with stopped
    // set.
    void stop();

Q_SIGNALS:
    void fileStarted(int index, int total, const QString& path);
    // A page of the file at index begins: page of pageCount, counted from 1.
    void pageStarted(int index, int page, int pageCount);
    // The page that began holds no text of its own and is being recognised.
    void pageRecognising(int index, int page, int pageCount);
    // The file at index is read in page ranges by several workers: its pages first to last are being read now.
    void pagesReading(int index, int first, int last, int pageCount);
    // Numbers of one file, in order, with where each was found; emitted in file order.
    void numbersFoundWithSources(const QList<FoundNumber>& found);
    // The file at index, or the document inside it that part names (an empty name: the file itself), could not be
    // read. counted: it is of no kind the program reads and is counted, not listed (in a walked folder, or inside a
    // container). Emitted in file order, before the file's fileDone().
    void unreadableFound(int index, const UnreadablePart& part, bool counted);
    // What the reader found the file at index to be (Unknown when it never said), just before its fileDone();
    // keptPages: how many pages its text has when a cache gave it (no page was started then), otherwise 0.
    void fileKindFound(int index, ReaderProtocol::DocumentKind kind, int keptPages);
    void fileDone(int done, int total);
    void finished(const RunSummary& summary);

private:
    struct Impl;
    DocumentReader& m_reader;
    PhoneLengths& m_lengths;
    bool m_running = false;
    int m_jobs = 0;
    bool m_recognise = false;
    QString m_languages;
    PasswordProvider m_passwordProvider;
    ErrorReporter* m_reporter = nullptr;
    TextCache* m_cache = nullptr;
    std::shared_ptr<DiskTextCache> m_diskCache;
    std::shared_ptr<const PhoneMatcher> m_phoneMatcher;
    std::shared_ptr<Impl> m_impl; // shared: a signal handler may start the next run while this one unwinds
};
