// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "duplicates.h"
#include "numbersource.h"
#include "outputformat.h"
#include "sourcedtext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class PhoneFactsLookup;
class ProgressLine;
class QIODevice;
class QFile;
class QSaveFile;

// What the output asks of libphonenumber.
struct PhoneFactsRequest
{
    QString region; // the region numbers are read for, a code isSupportedPhoneRegion() accepts
    bool validOnly = false; // only the numbers that are valid phone numbers are written
    CountedBy countedBy = CountedBy::Digits; // how counts tell numbers apart
    FindBy findBy = FindBy::Lengths; // how the run finds numbers: phone numbers add how each was written
};

// Where the command line's numbers go, in the format asked for: standard output, or the file named with -o, which
// is replaced only once the whole output is written. Formats of one line per number go out as each file is done
// (into the file through a QSaveFile beside it); the others keep only what they need until the end of the run.
class OutputSink final
{
    Q_DISABLE_COPY_MOVE(OutputSink)

public:
    // outputFile: empty for out. unique: each number only the first time (counts always count every occurrence).
    // countOnly: only how many numbers were taken, in place of the format. phone: what numbers are read as and which
    // are written; facts are looked up only when the format shows them or phone.validOnly asks. progress steps aside
    // while numbers reach out. out and progress must outlive the sink.
    OutputSink(OutputFormat format, bool unique, bool countOnly, const PhoneFactsRequest& phone,
               const QString& outputFile, QIODevice& out, ProgressLine& progress);
    ~OutputSink();

    // Returns false, with failure() set, when the output file could not be written at the end of the run; found
    // now rather than after a long run.
    bool checkTarget();
    // Returns true when the output file may be replaced: it is empty, holds what an earlier run wrote in the same
    // format, names no file yet, or is a device or pipe that is written into rather than replaced.
    bool replacesOnlyEarlierOutput() const;
    // Makes the output file be written file by file, each file's lines at fileDone(), in place of being replaced at
    // the end: a run that may be resumed (--skip-done) is killed leaving the numbers of the files its report names,
    // and no others. continued: the lines go after those of the earlier run that the output file holds (its heading
    // not repeated, a line it was cut off in removed at open()); otherwise the file is started afresh. Returns "" when
    // that can be done, otherwise why not (a format or option that needs the whole run, an output file in another
    // form), in words that follow "cannot add to FILE: ". Without effect on a device or pipe.
    QString writeFileByFile(bool continued);
    // Gets ready for the run's numbers. Returns false, with failure() set, when the output file cannot be opened.
    bool open();
    // Takes the numbers of one file, the file at path on disk (as the run was given it): each number's file is path
    // itself or a document inside it. Returns false once writing has failed; the run should then stop.
    bool take(const QList<FoundNumber>& found, const QString& path);
    // Writes the lines of the file just done, when the output is written file by file. Returns false, with failure()
    // set, when that fails.
    bool fileDone();
    // Writes what is still due and, for an output file, replaces it. Returns false, with failure() set, when that
    // fails.
    bool finish();
    // Returns the line that says why writing failed, without the program's name; empty while nothing has.
    QString failure() const { return m_failure; }
    // Returns true when out is a pipe whose reader has gone (EPIPE): the run ends as the signal would end it.
    bool brokenPipe() const { return m_brokenPipe; }
    // Returns how many numbers were taken, when counting only.
    qsizetype count() const { return m_count; }

private:
    QByteArray linesOf(const QList<FoundNumber>& found, const QString& path);
    void keep(const QList<FoundNumber>& found, const QString& path);
    bool writeToSaveFile(const QByteArray& bytes);
    bool writeToOut(const QByteArray& bytes);
    bool writeWhole(const QByteArray& bytes);
    void fail(const QString& reason);

    const OutputFormatRow& m_format;
    const bool m_unique;
    const bool m_countOnly;
    qsizetype m_count = 0;
    bool m_brokenPipe = false;
    const bool m_validOnly;
    const FindBy m_findBy;
    // Made when the format shows facts or only valid numbers are wanted.
    std::unique_ptr<PhoneFactsLookup> m_facts;
    const QString m_outputFile;
    QIODevice& m_out;
    ProgressLine& m_progress;
    DuplicateFilter m_seen;
    DuplicateFilter m_e164Seen; // of the e164 format, which gives each number once
    bool m_streaming = false; // lines go to out as each file is done
    bool m_headingWritten = false;
    // The output file that a format of one line per number is written into as the run goes; null for the others.
    std::unique_ptr<QSaveFile> m_saveFile;
    // Set by writeFileByFile(): the output file itself, and the lines of the file being read.
    enum class FileByFile {
        No,
        Started,
        Continued,
    };
    FileByFile m_fileByFile = FileByFile::No;
    std::unique_ptr<QFile> m_directFile;
    QByteArray m_fileLines;
    // Kept until the end when not streaming, each only for the formats that need it: the output of a format of
    // one line per number bound for a device or pipe, the numbers of the comma-delimited and text formats, the
    // counts.
    QByteArray m_pendingLines;
    QStringList m_numbers;
    NumberCounts m_counts;
    QString m_failure;
};
