// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containerparts.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The --report of a run: one JSON object a line for each file as it finishes (and one for each document inside it
// that could not be read), written and flushed at once, so that a run killed part way leaves every finished file's
// line whole. Appended to, so that the reports of a run resumed with --skip-done follow those before it.
class RunReport final
{
public:
    // Opens path for appending, creating it. Returns false, with failure() set, when that fails.
    bool open(const QString& path);
    QString failure() const { return m_failure; }

    // Writes the line of one file: path as the run was given it, what the reader found it to be, pages 0 when not
    // known, the numbers it gave, and what stopped it being read (nullopt: it was read), counted for a file of
    // another kind that a walk skipped.
    bool writeFile(const QString& path, ReaderProtocol::DocumentKind kind, int pages, qsizetype numbers,
                   const std::optional<UnreadablePart>& problem, bool counted);
    // Writes the line of a document inside the file at path that could not be read.
    bool writePart(const QString& path, const UnreadablePart& part, bool counted);

    // Returns the files that the reports at paths say were read whole, by their path. A line that is not a whole
    // JSON object (the last of a killed run) is passed over, and a report that does not exist yet holds nothing.
    // Returns nullopt, with failure set, when a report cannot be read.
    static std::optional<QSet<QString>> filesReadIn(const QStringList& paths, QString& failure);

    // Returns the stable key of a document kind ("pdf", "docx", "zip", ...), "" for Unknown.
    static QString kindKey(ReaderProtocol::DocumentKind kind);
    // Returns the stable key of a reason ("password", "damaged", "too_large", "timed_out", "other_kind", ...).
    static QString reasonCode(UnreadableReason reason);

private:
    bool writeLine(const QByteArray& line);

    QFile m_file;
    QString m_failure;
};
