#include "textreading.h"

#include "errorreport.h"
#include "filenames.h"
#include "locations.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool isPrintable(char32_t codePoint)
{
    return codePoint >= 32 && !(codePoint >= 127 && codePoint <= 159);
}

} // namespace

QStringList ReadFileToStringFSOLine(const QString& path, ErrorReporter& reporter)
{
    ErrorTrap trap(Location::ReadFileToStringFSOLine, reporter);
    QFile file;
    trap.at(100);
    const bool opened = trap.step(102, [&] {
        // QFile would take the name as text; the bytes on disk are what must be opened.
        const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            throw Failure(systemErrorText(errno));
        // A folder opens for reading but holds no text.
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw Failure(systemErrorText(EISDIR));
        }
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw Failure(file.errorString());
        }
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
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

QStringList TextToLines(const QByteArray& content)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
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
    bool noText = false;
    int printable = 0;
    for (const QString& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            char32_t codePoint = line[i].unicode();
            if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                codePoint = QChar::surrogateToUcs4(line[i], line[i + 1]);
                ++i;
            }
            if (!isPrintable(codePoint)) {
                noText = true;
            } else if (++printable > 5) {
                // The sixth printable character settles it, whatever follows.
                return false;
            }
        }
    }
    return noText;
}

QStringList linesOfPage(const QStringList& lines, int page)
{
    QStringList pageLines;
    int current = 1;
    for (const QString& line : lines) {
        if (current > page)
            break;
        if (!line.contains(u'\f')) {
            if (current == page)
                pageLines.append(line);
            continue;
        }
        const QStringList parts = line.split(u'\f');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString& part = parts.at(i);
            current += i > 0 ? 1 : 0;
            // Nothing before the first form feed is no line; nothing after the last one leaves the next line first.
            const bool isLine = !part.isEmpty() || (i > 0 && i < parts.size() - 1);
            if (current == page && isLine)
                pageLines.append(part);
        }
    }
    return pageLines;
}
