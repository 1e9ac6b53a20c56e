// SPDX-License-Identifier: GPL-3.0-or-later
#include "textreading.h"

#include "errorreport.h"
#include "filenames.h"
#include "locations.h"
#include "readabletext.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

QStringList ReadFileToStringFSOLine(const QString& path, ErrorReporter& reporter)
{
    ErrorTrap trap(Location::ReadFileToStringFSOLine, reporter);
    QFile file;
    trap.at(100);
    // step() returns false when the lambda throws. The trap has then reported the Failure's
    // message.
    const bool opened = trap.step(102, [&] {
        if (const int error = openByNameBytes(file, path))
            throw Failure(systemErrorText(error));
        // A folder opens for reading but holds no text.
        struct stat st;
        // Checks the handle already opened rather than the path again, so the answer is about the
        // file actually opened.
        if (::fstat(file.handle(), &st) == 0 && S_ISDIR(st.st_mode))
            throw Failure(systemErrorText(EISDIR));
    });
    // The failed open is the one report: every later step would only fail again for the same reason.
    if (!opened)
        return {QString()};

    QByteArray content;
    trap.step(112, [&] {
        content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Failure(file.errorString());
    });
    QStringList lines;
    trap.step(116, [&] { lines = TextToLines(content); });
    trap.step(120, [&] { file.close(); });
    // lines is empty only when the TextToLines step failed. That case also gives one empty line.
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

QStringList TextToLines(const QByteArray& content)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        // next starts after the '\n'. A last line without one runs to the end, and a text ending
        // in '\n' gets no extra empty line: "a\n" gives just "a".
        const qsizetype next = end < 0 ? content.size() : end + 1;
        if (end < 0)
            end = content.size();
        else if (end > start && content[end - 1] == '\r')
            --end;
        lines.append(QString::fromUtf8(content.constData() + start, end - start));
        start = next;
    }
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

bool NoTextInLines(const QStringList& lines)
{
    qsizetype next = 0;
    // Hands out the list's lines in order, then reports the end by returning false.
    return NoTextInLines([&](QString& line) {
        if (next >= lines.size())
            return false;
        line = lines.at(next++);
        return true;
    });
}

bool NoTextInLines(const std::function<bool(QString&)>& nextLine)
{
    QString text;
    qsizetype i = 0;
    return holdsNoReadableText([&](char32_t& codePoint) {
        // A loop, not an if: empty lines hold no code point, so they are skipped until a line with
        // text comes or nextLine() says there are no more.
        while (i >= text.size()) {
            if (!nextLine(text))
                return false;
            i = 0;
        }
        codePoint = text[i].unicode();
        // A surrogate pair is joined into one code point and both halves are consumed. A lone
        // surrogate is passed on as it is.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        ++i;
        return true;
    });
}
