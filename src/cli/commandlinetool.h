#pragma once

#include "clioptions.h"
#include "duplicates.h"
#include "numbersource.h"
#include "sourcedtext.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class Converter;
class DocumentReader;
class ErrorReporter;
class ExtractionRun;
class PhoneLengths;
class QIODevice;
class QSaveFile;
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
        CannotRun = 3, // no converter, an unreadable password file, an output file that cannot be written
        // A signal N ends the tool with 128 + N.
    };

    CommandLineTool(QIODevice& out, QIODevice& err, QObject* parent = nullptr);
    ~CommandLineTool() override;

    // Shows a counter of files done on err while a run goes, erased at its end. For a terminal only.
    void setShowProgress(bool show) { m_showProgress = show; }
    // A flag that, once true, ends a folder walk early; set from a signal handler.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    // Starts what arguments (the program name first) ask for. Returns the exit status when the work is already
    // over (help, version, a usage error, a failure before the run); otherwise finished() follows.
    std::optional<int> start(const QStringList& arguments);

    // Stops a run: its converters are killed and their files removed. finished() then reports 128 + signalNumber
    // and nothing more is written to out.
    void interrupt(int signalNumber);

Q_SIGNALS:
    void finished(int exitStatus);

private:
    void takeNumbers(const QList<FoundNumber>& found);
    void keep(const QList<FoundNumber>& found);
    bool writeToSaveFile(const QByteArray& bytes);
    QByteArray streamedLines(const QList<FoundNumber>& found);
    void showProgress(int done, int total);
    void eraseProgress();
    void finishRun(const RunSummary& summary);
    bool writeOutput();
    void writeError(const QString& line);
    void writeOutputFileError(const QString& reason);
    bool writeToOut(const QByteArray& bytes);

    QIODevice& m_out;
    QIODevice& m_err;
    bool m_showProgress = false;
    const std::atomic_bool* m_cancel = nullptr;
    CliOptions m_options;
    std::unique_ptr<ErrorReporter> m_reporter;
    std::unique_ptr<QTemporaryDir> m_workFolder;
    std::unique_ptr<Converter> m_converter;
    DocumentReader* m_reader = nullptr;
    std::unique_ptr<PhoneLengths> m_lengths;
    ExtractionRun* m_run = nullptr;
    bool m_streaming = false; // lines go to out as each file is done
    bool m_headingWritten = false; // of a streamed tab-separated output
    // The output file that a format of one line per number is written into as the run goes; null for the others.
    std::unique_ptr<QSaveFile> m_saveFile;
    QString m_saveFileError; // why writing to it failed
    // Kept until the end when not streaming, each only for the formats that need it: the output of a format of
    // one line per number bound for a device or pipe, the numbers of the comma-delimited and text formats, the
    // counts.
    QByteArray m_pendingLines;
    QStringList m_numbers;
    NumberCounts m_counts;
    DuplicateFilter m_unique;
    qsizetype m_progressWidth = 0; // of the counter now shown, 0 when none is
    int m_progressDone = 0;
    int m_progressTotal = 0;
    int m_interruptedBy = 0;
    bool m_outFailed = false;
    QString m_outError; // the system's reason when writing to out failed
};
