// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputsink.h"

#include "containerparts.h"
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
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

// Returns the size of the open file fd without the line that its end cuts off: a run killed while it wrote a line
// leaves it unfinished. Returns -1 when the file cannot be read.
qint64 sizeOfWholeLines(int fd)
{
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0)
        return -1;
    char buffer[64 * 1024];
    for (off_t end = size; end > 0;) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof buffer));
        const ssize_t got = ::pread(fd, buffer, static_cast<size_t>(end - start), start);
        if (got != end - start)
            return -1;
        for (ssize_t i = got; i > 0; --i) {
            if (buffer[i - 1] == '\n')
                return start + i;
        }
        end = start;
    }
    return 0;
}

// Returns the names of a JSON line's fields, those that only some lines hold left out.
QStringList fieldsOfJsonLine(const QByteArray& line)
{
    QStringList keys = QJsonDocument::fromJson(line).object().keys();
    keys.removeAll(u"file_bytes"_s);
    keys.removeAll(u"path_bytes"_s);
    return keys;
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

QString OutputSink::writeFileByFile(bool continued)
{
    if (m_outputFile.isEmpty() || namesDeviceOrPipe(m_outputFile))
        return {};
    if (m_countOnly)
        return u"-c writes its count only at the end of a run"_s;
    if (!m_format.isLinePerNumber())
        return u"the "_s + m_format.name + u" format is written whole at the end of a run"_s;
    // A resumed run does not know the numbers the runs before it wrote.
    if (m_unique)
        return u"with -u a number that an earlier run wrote would be written again"_s;
    if (m_format.format == OutputFormat::E164)
        return u"e164 gives each number once, and a number that an earlier run wrote would be written again"_s;
    m_fileByFile = continued ? FileByFile::Continued : FileByFile::Started;
    QFile file;
    if (!continued || openByNameBytes(file, m_outputFile, O_NONBLOCK) != 0)
        return {};
    QByteArray first = file.readLine(1 << 20);
    const bool whole = first.endsWith('\n');
    if (first.isEmpty())
        return {};
    // What this run's first line would be.
    QByteArray own = m_format.heading ? m_format.heading(m_findBy) : QByteArray();
    if (own.isEmpty()) {
        const FoundNumber sample{m_findBy == FindBy::Phone ? u"+1"_s : u"1"_s, NumberSource{}};
        m_format.appendLine(own, sample, PhoneFacts(), m_findBy, FileOnDisk{u"x"_s, {}});
    }
    bool sameForm = false;
    if (!whole) {
        // The earlier run was killed in its first line, which open() removes.
        sameForm = own.startsWith(first) || (m_format.format == OutputFormat::JsonLines && first.startsWith('{'));
    } else if (m_format.format == OutputFormat::JsonLines) {
        sameForm = fieldsOfJsonLine(first) == fieldsOfJsonLine(own);
    } else if (m_format.format == OutputFormat::Lines) {
        first.chop(1);
        const bool phone = m_findBy == FindBy::Phone;
        const QByteArrayView digits = QByteArrayView(first).sliced(phone && first.startsWith('+') ? 1 : 0);
        sameForm = first.startsWith('+') == phone && !digits.isEmpty() &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    } else {
        sameForm = first == own;
    }
    if (!sameForm) {
        m_fileByFile = FileByFile::No;
        return u"it holds output of another form than this run writes (its --format and --match)"_s;
    }
    return {};
}

bool OutputSink::open()
{
    if (m_countOnly)
        return true;
    if (m_fileByFile != FileByFile::No) {
        const bool continued = m_fileByFile == FileByFile::Continued;
        const int fd = ::open(encodeFileName(m_outputFile).constData(),
                              (continued ? O_RDWR : O_WRONLY | O_TRUNC) | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        qint64 kept = 0;
        if (fd >= 0 && continued) {
            kept = sizeOfWholeLines(fd);
            if (kept < 0 || ::ftruncate(fd, kept) != 0 || ::lseek(fd, kept, SEEK_SET) != kept)
                kept = -1;
        }
        m_directFile = std::make_unique<QFile>();
        if (fd < 0 || kept < 0 || !m_directFile->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            fail(systemErrorText(errno));
            if (fd >= 0)
                ::close(fd);
            m_directFile.reset();
            return false;
        }
        // What the earlier run wrote starts with the heading.
        m_headingWritten = kept > 0;
        return true;
    }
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

bool OutputSink::take(const QList<FoundNumber>& found, const QString& path)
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
        keep(kept, path);
        return m_failure.isEmpty();
    }
    const QByteArray lines = linesOf(kept, path);
    if (lines.isEmpty())
        return true;
    bool written = false;
    m_progress.stepAside([&] { written = writeToOut(lines); });
    return written;
}

void OutputSink::keep(const QList<FoundNumber>& found, const QString& path)
{
    if (m_format.isLinePerNumber()) {
        if (m_directFile)
            m_fileLines += linesOf(found, path);
        else if (!m_saveFile)
            m_pendingLines += linesOf(found, path);
        else
            writeToSaveFile(linesOf(found, path));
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
QByteArray OutputSink::linesOf(const QList<FoundNumber>& found, const QString& path)
{
    QByteArray lines;
    if (m_format.heading && !m_headingWritten) {
        m_headingWritten = true;
        lines = m_format.heading(m_findBy);
    }
    if (m_format.format == OutputFormat::Lines)
        lines.reserve(found.size() * 12);
    const QList<PhoneFacts> facts = m_facts && !found.isEmpty() ? factsOf(found, *m_facts) : QList<PhoneFacts>();
    // The numbers of one document come together: its place is worked out once for them.
    FileOnDisk onDisk{path, {}};
    const QString* placedFile = nullptr;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QString& file = found.at(i).source.file;
        if (!placedFile || *placedFile != file) {
            placedFile = &file;
            onDisk.member = isPartOf(file, path)
                ? QStringView(file).sliced(path.size() + partSeparator().size()).toString().split(partSeparator())
                : QStringList();
        }
        m_format.appendLine(lines, found.at(i), facts.isEmpty() ? PhoneFacts() : facts.at(i), m_findBy, onDisk);
    }
    return lines;
}

bool OutputSink::fileDone()
{
    if (!m_directFile || m_fileLines.isEmpty())
        return m_failure.isEmpty();
    const QByteArray lines = std::exchange(m_fileLines, {});
    errno = 0;
    // Flushed at once: the report's line for the file follows, and must never stand before the file's numbers.
    if (m_failure.isEmpty() && (m_directFile->write(lines) != lines.size() || !m_directFile->flush()))
        fail(writeFailureText(*m_directFile, errno));
    return m_failure.isEmpty();
}

bool OutputSink::finish()
{
    if (!m_failure.isEmpty())
        return false;
    if (m_directFile) {
        // Only a heading with no line under it is still due.
        m_fileLines += linesOf({}, {});
        if (!fileDone())
            return false;
        m_directFile->close();
        return true;
    }
    if (m_saveFile) {
        // Only a heading with no line under it is still due.
        if (!writeToSaveFile(linesOf({}, {})))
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
        bytes = m_pendingLines + linesOf({}, {});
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
