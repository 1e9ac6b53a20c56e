// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clioptions.h"
#include "containerparts.h"
#include "numbersource.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class Converter;
struct CommandLineInputs;
class DocumentReader;
class ErrorReporter;
class ExtractionRun;
class OutputSink;
class PhoneLengths;
class ProgressLine;
class RunReport;
class QIODevice;
class QTemporaryDir;
struct RunSummary;

// What dialgleaner-cli does, apart from the process around it: reads the command line, gathers the files, runs the
// extraction and writes the numbers to `out` and the unreadable files to `err`. Tests drive it in process.
class CommandLineTool final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandLineTool)

public:
    enum ExitStatus {
        AllRead = 0,
        SomeUnreadable = 1,
        UsageError = 2, // also an output file that is one of the inputs
        QuietUnreadable = 2, // with --quiet: no number was found, and some file could not be read (as grep -q)
        CannotRun = 3, // no converter, an unreadable password file, an output file that cannot be written
        // A signal N ends the tool with 128 + N.
    };

    CommandLineTool(QIODevice& out, QIODevice& err, QObject* parent = nullptr);
    ~CommandLineTool() override;

    // Shows a counter of files done on err while a run goes, erased at its end. For a terminal only.
    void setShowProgress(bool show);
    // A flag that, once true, ends a folder walk early; set from a signal handler.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }
    // How long a password file that is a pipe or a device may take to give its first line.
    void setPasswordWaitLimit(std::chrono::milliseconds limit) { m_passwordWaitLimit = limit; }

    // Starts what arguments (the program name first) ask for. Returns the exit status when the work is already
    // over (help, version, a usage error, a failure before the run); otherwise finished() follows.
    std::optional<int> start(const QStringList& arguments);

    // Stops a run: its converters are killed and their files removed. finished() then reports 128 + signalNumber
    // and nothing more is written to out.
    void interrupt(int signalNumber);

Q_SIGNALS:
    void finished(int exitStatus);

private:
    // Help, version or a usage error: the work is over at once.
    int answerWithoutRun();
    // Says what is wrong with the command line, in one line and where to read more.
    int usageError(const QString& error);
    int refuseInputs(const CommandLineInputs& inputs);
    // --list-files: prints the files gathered, one a line or each ended by NUL.
    int listFiles(const CommandLineInputs& inputs);
    // Each of these returns the exit status when the work cannot go on.
    // resumed: the run leaves out files that an earlier run read.
    std::optional<int> makeSink(bool resumed);
    std::optional<int> prepareReading(); // the password, the converter, the recognition languages, the work folder
    std::optional<int> startRun(const QStringList& files);
    void takeNumbers(const QList<FoundNumber>& found);
    // --report: what the run says of the file at index, kept until it is done.
    void noteUnreadable(int index, const UnreadablePart& part, bool counted);
    void notePages(int index, int pageCount);
    void reportFileDone(int index);
    void finishRun(const RunSummary& summary);
    // Returns the name path is shown by: "(standard input)" in place of the copy of standard input.
    QString shownName(const QString& path) const;
    void writeError(const QString& line);

    QIODevice& m_out;
    QIODevice& m_err;
    const std::atomic_bool* m_cancel = nullptr;
    std::chrono::milliseconds m_passwordWaitLimit = DefaultPasswordWaitLimit;
    QSet<QString> m_walkedFiles; // the files that folders named on the command line stood for
    CliOptions m_options;
    std::unique_ptr<ErrorReporter> m_reporter;
    std::unique_ptr<ProgressLine> m_progress;
    std::unique_ptr<OutputSink> m_sink;
    std::unique_ptr<QTemporaryDir> m_workFolder;
    std::unique_ptr<Converter> m_converter;
    DocumentReader* m_reader = nullptr;
    std::unique_ptr<PhoneLengths> m_lengths;
    std::optional<QString> m_password; // the --password-file's, for every protected file
    ExtractionRun* m_run = nullptr;
    int m_interruptedBy = 0;
    bool m_foundAny = false; // with --quiet: a number was found, and the run stopped
    QString m_standardInputCopy; // where the document read from standard input was put; "" for none
    std::unique_ptr<RunReport> m_report;
    QStringList m_rows; // the files of the run, as it was given them
    int m_filesDone = 0; // the index of the file whose numbers come next
    struct ReportedFile
    {
        qsizetype numbers = 0;
        ReaderProtocol::DocumentKind kind = ReaderProtocol::DocumentKind::Unknown;
        QList<std::pair<UnreadablePart, bool>> unreadable; // with whether each is counted
    };
    ReportedFile m_reportedFile; // of the file the run reports next
    QHash<int, int> m_pageCounts; // of the files being read, by index
    QString m_reportFailure; // why the report could not be written; the run stopped
};
