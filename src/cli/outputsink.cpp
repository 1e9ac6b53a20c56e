// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputsink.h"

#include "errorreport.h"
#include "filenames.h"
#include "pathutils.h"
#include "phonefactslookup.h"
#include "progressline.h"
#include "sourcedtext.h"
#include "writers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the errno that writing the output would meet at the end of the run, or 0 when it can be written.
int outputError(const QString& output)
{
    const QByteArray bytes = encodeFileName(output);
    struct stat st;
    if (::stat(bytes.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode))
            return ::access(bytes.constData(), W_OK) == 0 ? 0 : errno;
    }
    // The saved file is made beside the target and renamed over it, so its folder must take new files.
    const QByteArray folder = encodeFileName(QFileInfo(absoluteCleanPath(output)).path());
    return ::access(folder.constData(), W_OK | X_OK) == 0 ? 0 : errno;
}

// Returns true when path names an existing device or pipe, which is written as a shell redirection would; only a
// file (or a name not yet taken) is replaced.
bool namesDeviceOrPipe(const QString& path)
{
    struct stat st;
    return ::stat(encodeFileName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Writes bytes to an existing device or pipe. Returns 0, or the errno of the failure.
int writeDirectly(const QByteArray& bytes, const QString& path)
{
    const int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            return error;
        }
        done += written;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace

OutputSink::OutputSink(OutputFormat format, bool unique, bool countOnly, const PhoneFactsRequest& phone,
                       const QString& outputFile, QIODevice& out, ProgressLine& progress)
    : m_format(outputFormatRow(format))
    , m_unique(unique && (countOnly || format != OutputFormat::Counts))
    , m_countOnly(countOnly)
    , m_validOnly(phone.validOnly || format == OutputFormat::E164)
    , m_findBy(phone.findBy)
    , m_outputFile(outputFile)
    , m_out(out)
    , m_progress(progress)
    , m_counts(phone.countedBy)
{
    if (m_format.showsFacts || m_validOnly)
        m_facts = std::make_unique<PhoneFactsLookup>(phone.region);
}

OutputSink::~OutputSink() = default;

bool OutputSink::checkTarget()
{
    if (const int error = outputError(m_outputFile); error != 0) {
        fail(systemErrorText(error));
        return false;
    }
    return true;
}

bool OutputSink::replacesOnlyEarlierOutput() const
{
    struct stat st;
    if (::stat(encodeFileName(m_outputFile).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return true;
    // Enough for a heading, a first JSON line, or many lines of numbers; a document differs long before.
    constexpr qint64 HeadSize = 1 << 20;
    QFile file;
    if (openByNameBytes(file, m_outputFile, O_NONBLOCK) != 0)
        return false;
    const QByteArray head = file.read(HeadSize);
    return isEarlierOutput(m_format.format, m_countOnly, head, head.size() < HeadSize);
}

bool OutputSink::open()
{
    if (m_countOnly)
        return true;
    m_streaming = m_outputFile.isEmpty() && m_format.isLinePerNumber();
    // Into a file they go as they come too, to a file beside it that replaces it only when the run is over: the
    // output of a large run never sits whole in memory, and a failed or stopped run leaves the old file as it was.
    if (m_format.isLinePerNumber() && !m_outputFile.isEmpty() && !namesDeviceOrPipe(m_outputFile)) {
        m_saveFile = std::make_unique<QSaveFile>(m_outputFile);
        if (!m_saveFile->open(QIODevice::WriteOnly)) {
            fail(m_saveFile->errorString());
            return false;
        }
    }
    return true;
}

bool OutputSink::take(const QList<FoundNumber>& found)
{
    QList<FoundNumber> kept;
    if (m_unique || m_validOnly) {
        const bool byE164 = m_format.format == OutputFormat::E164;
        const QList<PhoneFacts> facts = m_validOnly ? factsOf(found, *m_facts) : QList<PhoneFacts>();
        for (qsizetype i = 0; i < found.size(); ++i) {
            const FoundNumber& number = found.at(i);
            if (m_validOnly && (!facts.at(i).valid || (byE164 && !m_e164Seen.isNew(facts.at(i).e164))))
                continue;
            if (!m_unique || m_seen.isNew(number.number))
                kept.append(number);
        }
    } else {
        kept = found;
    }
    if (m_countOnly) {
        m_count += kept.size();
        return true;
    }
    if (!m_streaming) {
        keep(kept);
        return m_failure.isEmpty();
    }
    const QByteArray lines = linesOf(kept);
    if (lines.isEmpty())
        return true;
    bool written = false;
    m_progress.stepAside([&] { written = writeToOut(lines); });
    return written;
}

void OutputSink::keep(const QList<FoundNumber>& found)
{
    if (m_format.isLinePerNumber()) {
        if (!m_saveFile)
            m_pendingLines += linesOf(found);
        else
            writeToSaveFile(linesOf(found));
        return;
    }
    if (m_format.format == OutputFormat::Counts) {
        const QList<PhoneFacts> facts = factsOf(found, *m_facts);
        for (qsizetype i = 0; i < found.size(); ++i)
            m_counts.add(found.at(i), facts.at(i));
    } else {
        for (const FoundNumber& number : found)
            m_numbers.append(number.number);
    }
}

// Returns false once writing to the output file has failed; the reason is kept for the end of the run.
bool OutputSink::writeToSaveFile(const QByteArray& bytes)
{
    errno = 0;
    if (m_failure.isEmpty() && m_saveFile->write(bytes) != bytes.size())
        fail(writeFailureText(*m_saveFile, errno));
    return m_failure.isEmpty();
}

// Returns the lines of found in a format of one line per number, led by the heading the first time one is due.
QByteArray OutputSink::linesOf(const QList<FoundNumber>& found)
{
    QByteArray lines;
    if (m_format.heading && !m_headingWritten) {
        m_headingWritten = true;
        lines = m_format.heading(m_findBy);
    }
    if (m_format.format == OutputFormat::Lines)
        lines.reserve(found.size() * 12);
    const QList<PhoneFacts> facts = m_facts && !found.isEmpty() ? factsOf(found, *m_facts) : QList<PhoneFacts>();
    for (qsizetype i = 0; i < found.size(); ++i)
        m_format.appendLine(lines, found.at(i), facts.isEmpty() ? PhoneFacts() : facts.at(i), m_findBy);
    return lines;
}

bool OutputSink::finish()
{
    if (!m_failure.isEmpty())
        return false;
    if (m_saveFile) {
        // Only a heading with no line under it is still due.
        if (!writeToSaveFile(linesOf({})))
            return false;
        errno = 0;
        if (!m_saveFile->commit()) {
            fail(writeFailureText(*m_saveFile, errno));
            return false;
        }
        return true;
    }

    QByteArray bytes;
    if (m_countOnly) {
        bytes = QByteArray::number(m_count) + '\n';
    } else if (m_format.isLinePerNumber()) {
        // With the heading, when no number came to put it before.
        bytes = m_pendingLines + linesOf({});
    } else if (m_format.format == OutputFormat::CommaDelimited) {
        bytes = commaDelimitedText(m_numbers);
    } else if (m_format.format == OutputFormat::Text) {
        bytes = properlySpacedText(u"Results"_s, m_numbers);
    } else {
        bytes = m_counts.text();
    }
    return m_outputFile.isEmpty() ? writeToOut(bytes) : writeWhole(bytes);
}

// Writes bytes to the output file at the end of the run. Returns false, with failure() set, when that fails.
bool OutputSink::writeWhole(const QByteArray& bytes)
{
    if (namesDeviceOrPipe(m_outputFile)) {
        const int error = writeDirectly(bytes, m_outputFile);
        if (error != 0)
            fail(systemErrorText(error));
        return error == 0;
    }
    const SaveResult saved = saveBytesAtomically(bytes, m_outputFile);
    if (!saved.ok)
        fail(saved.errorString);
    return saved.ok;
}

bool OutputSink::writeToOut(const QByteArray& bytes)
{
    if (!m_failure.isEmpty())
        return false;
    errno = 0;
    if (m_out.write(bytes) == bytes.size())
        return true;
    // The device's own text can be "Unknown error"; the system's reason is the one the user can act on.
    const int error = errno;
    m_brokenPipe = error == EPIPE;
    fail(error != 0 ? systemErrorText(error) : m_out.errorString());
    return false;
}

void OutputSink::fail(const QString& reason)
{
    if (!m_failure.isEmpty())
        return;
    const QString target = m_outputFile.isEmpty() ? u"to standard output"_s : m_outputFile;
    m_failure = u"Cannot write "_s + target + u": "_s + reason;
}
