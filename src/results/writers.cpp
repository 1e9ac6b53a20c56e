// SPDX-License-Identifier: GPL-3.0-or-later
#include "writers.h"

#include "asciitext.h"
#include "errorreport.h"

#include <QSaveFile>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

void appendPadded(QString& line, const QString& field, qsizetype width)
{
    line += field;
    // A field already as wide as width or wider gets no blanks at all.
    line += QString(std::max<qsizetype>(width - field.size(), 0), u' ');
    line += u'\t';
}

} // namespace

QByteArray properlySpacedText(const QString& heading, const QStringList& rows)
{
    // The width is the longest of the heading and all rows. With heading "Number" (6) and rows
    // "12345678" (8) and "99", width is 8 and "99" gets six blanks.
    qsizetype width = heading.size();
    for (const QString& row : rows)
        width = std::max(width, row.size());

    QString text;
    // Each line takes width characters plus a tab and CR LF, hence width + 3, for every row plus
    // the heading.
    text.reserve((width + 3) * (rows.size() + 1));
    appendPadded(text, heading, width);
    text += u"\r\n"_s;
    for (const QString& row : rows) {
        appendPadded(text, row, width);
        text += u"\r\n"_s;
    }
    return asciiBytes(text);
}

QByteArray commaDelimitedText(const QStringList& rows)
{
    QString text;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        text += rows.at(i);
        // Only the last row has no comma before its CR LF.
        if (i + 1 < rows.size())
            text += u',';
        text += u"\r\n"_s;
    }
    return asciiBytes(text);
}

QString writeFailureText(const QFileDevice& file, int error)
{
    return error != 0 ? systemErrorText(error) : file.errorString();
}

SaveResult saveBytesAtomically(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    // errno is cleared before each step so that a value left over from an earlier call is not
    // reported as this failure's reason.
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const QString reason = writeFailureText(file, errno);
        // This discards the temporary file, so the file already at path stays as it was.
        file.cancelWriting();
        return {false, reason};
    }
    errno = 0;
    // Only commit() puts the new content in place of the old file; until then the old file is
    // untouched.
    if (!file.commit())
        return {false, writeFailureText(file, errno)};
    return {true, {}};
}

SaveResult SaveListviewProperlySpaced(const QString& heading, const QStringList& rows, const QString& path)
{
    return saveBytesAtomically(properlySpacedText(heading, rows), path);
}

SaveResult SaveListviewAsCommaDelimToFile(const QStringList& rows, const QString& path)
{
    return saveBytesAtomically(commaDelimitedText(rows), path);
}
