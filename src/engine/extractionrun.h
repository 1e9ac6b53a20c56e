#pragma once

#include "converter.h"
#include "numbersource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Why a file's text could not be read.
enum class UnreadableReason {
    TextUnreadable, // R1: the converter wrote text, but it holds no readable characters (a scanned image)
    Protected, // R2: no text, and no password was given
    InvalidPassword, // R3: no text although a password was given
};

struct UnreadableFile
{
    QString path;
    UnreadableReason reason;
};

// Returns the reason text as it follows the path in the final message, with its two leading blanks.
QString reasonText(UnreadableReason reason);

// Returns the message a run ends with: "Done." and, when files were unreadable, the list of them. A stopped run
// adds a last line saying how far it got.
// Returns the line that says how far a stopped run got, without a line break.
QString stoppedLine(int filesDone, int filesTotal);

QString finalMessage(const QList<UnreadableFile>& unreadable, bool stopped = false, int filesDone = 0,
                     int filesTotal = 0);

// The set of digit counts (5 to 20) a wanted number may have. Safe to change from one thread while another reads.
class PhoneLengths final
{
public:
    void set(const QList<int>& lengths);
    void setTicked(int length, bool ticked);
    bool contains(int length) const;
    QList<int> toList() const;

private:
    std::atomic<quint32> m_mask{0};
};

struct RunSummary
{
    QList<UnreadableFile> unreadable; // in file order
    int filesDone = 0;
    int filesTotal = 0;
    qsizetype numbersFound = 0;
    bool stopped = false;
    QString message; // finalMessage() of the above
};

// One extraction over a list of files: converts each, judges and scans its text, and reports the numbers whose
// digit count is in the chosen set. Numbers always arrive in file, line and token order, whatever the number of
// conversions running at once. Never blocks the thread it lives in.
class ErrorReporter;

class ExtractionRun final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractionRun)

public:
    // Asked on this object's thread before a file is converted, in file order; nullopt or "" means no password.
    using PasswordProvider = std::function<std::optional<QString>(const QString& path)>;

    ExtractionRun(const Converter& converter, PhoneLengths& lengths, QObject* parent = nullptr);
    ~ExtractionRun() override;

    void setJobs(int jobs); // conversions at once; 0 means one per core
    void setPasswordProvider(PasswordProvider provider);
    // Where failures to read a converted text go; standard error when none is set. Must outlive the run.
    void setErrorReporter(ErrorReporter* reporter);

    bool isRunning() const { return m_running; }

    // Starts a run over files as they stand now. Returns false, and does nothing, when a run is going or when no
    // converter is available.
    bool start(const QStringList& files);

    // Stops the run: running conversions are killed, finished() reports what was done, with stopped set.
    void stop();

Q_SIGNALS:
    void fileStarted(int index, int total, const QString& path);
    // Numbers of one file, in order; emitted in file order.
    void numbersFound(const QStringList& numbers);
    // The same numbers with where each was found; emitted right after numbersFound().
    void numbersFoundWithSources(const QList<FoundNumber>& found);
    void fileDone(int done, int total);
    void finished(const RunSummary& summary);

private:
    struct Impl;
    const Converter& m_converter;
    PhoneLengths& m_lengths;
    bool m_running = false;
    int m_jobs = 0;
    PasswordProvider m_passwordProvider;
    ErrorReporter* m_reporter = nullptr;
    std::shared_ptr<Impl> m_impl; // shared: a signal handler may start the next run while this one unwinds
};
