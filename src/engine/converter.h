// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finishonce.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// How much of a document to convert.
enum class PageRange {
    WholeDocument,
    FirstHundredPages,
};

// The pages PageRange::FirstHundredPages takes, counted from the first.
inline constexpr int FirstHundredPagesCount = 100;

struct ConversionRequest
{
    QString filePath;
    QString password; // empty when none was given
    PageRange pages = PageRange::WholeDocument;
    bool forceDocument = false; // convert even a name ending in ".txt" (its content says it is a PDF)
    int timeoutSeconds = 0; // how long the whole conversion may take; 0 for no limit
};

enum class ConversionOutcome {
    TextWritten, // text() holds the document's text file
    NoTextWritten, // the converter ran and wrote nothing: damaged, or not a document
    Protected, // the converter said the password is missing or wrong
    NotARegularFile, // missing, a folder, a pipe or a device: never handed to the converter
    NameNotCarried, // the name is not valid UTF-8 and could not be handed to the converter
    FailedToStart, // the converter program could not be started
    Crashed, // the converter died of a signal; whatever it wrote is discarded
    TimedOut, // the converter passed the request's time limit and was killed
    TextCut, // the converter said it was done, but its text stops inside a page: a write of it failed (a full disk)
    Cancelled,
};

// The text file the converter made of one document. The converter's file has no name in the private work folder, so
// nothing of it is left behind even when the program is killed outright; it is reached through its descriptor,
// which closes when the last reference goes. A plain-text input is its own text and is never touched.
class ExtractedText final
{
public:
    // The user's own file at path.
    explicit ExtractedText(QString path);
    // The unnamed file open as descriptor, which is taken over.
    explicit ExtractedText(int descriptor);
    ~ExtractedText();
    ExtractedText(const ExtractedText&) = delete;
    ExtractedText& operator=(const ExtractedText&) = delete;

    // A path this process can open the text by.
    const QString& path() const { return m_path; }
    bool ownsFile() const { return m_descriptor >= 0; }

private:
    QString m_path;
    int m_descriptor = -1;
};

struct ConversionResult
{
    ConversionOutcome outcome = ConversionOutcome::NoTextWritten;
    std::shared_ptr<ExtractedText> text; // set only for TextWritten
    // The system's words for why FailedToStart, empty otherwise; the reason the user reads comes from
    // unreadablereasons.
    QString message;
};

class ConversionJob;

// Turns documents into text with the external pdftotext program. Output goes into a private work folder, never
// beside the user's document; inputs whose names end in ".txt" (any case) are read as their own text.
class Converter final
{
public:
    // Returns the converter to use: $DIALGLEANER_PDFTOTEXT when set, else pdftotext from PATH, else "".
    static QString locate();
    // Returns true for a name ending in ".txt" (any case): such a file is its own text, read as it is.
    static bool isPlainText(const QString& path);

    // program: the converter's path ("" when none was found); workFolder: an existing private folder (mode 0700)
    // that outlives the converter.
    Converter(QString program, QString workFolder);

    bool isAvailable() const { return !m_program.isEmpty(); }
    const QString& program() const { return m_program; }
    const QString& workFolder() const { return m_workFolder; }

    // Returns the converter's arguments for request, writing to outputPath.
    static QStringList arguments(const ConversionRequest& request, const QString& outputPath);

    // Starts one conversion; the job reports through its finished() signal and deletes itself afterwards unless
    // the caller deletes it first.
    ConversionJob* start(const ConversionRequest& request, QObject* parent = nullptr) const;

private:
    // Returns a descriptor of a new file without a name in the work folder, or -1 with errno set.
    int newOutputFile() const;

    QString m_program;
    QString m_workFolder;
};

// One running conversion.
class ConversionJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConversionJob)

public:
    ~ConversionJob() override;

    // Stops the conversion; finished() then reports Cancelled.
    void cancel();

Q_SIGNALS:
    // Emitted exactly once, from the event loop (never from inside start()).
    void finished(const ConversionResult& result);

private:
    friend class Converter;
    ConversionJob(QObject* parent);

    void processEnded(int exitCode, bool crashed);
    void takeErrorOutput();
    void complete(ConversionResult result);
    void removeOutput();
    void removeLink();

    QProcess* m_process = nullptr;
    int m_outputFile = -1; // while set, the job owns the unnamed file the converter writes
    QString m_outputPath; // where the converter writes it
    QString m_linkPath; // while set, the job owns the link to the input there
    QByteArray m_errorOutput; // the start of what the converter said on standard error
    bool m_cancelled = false;
    bool m_timedOut = false;
    FinishOnce<ConversionResult> m_finish;
};
