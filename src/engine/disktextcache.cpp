// SPDX-License-Identifier: GPL-3.0-or-later
#include "disktextcache.h"

#include "buildconfig.h"
#include "filenames.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The first bytes of every entry; a new layout of entries takes a new one, and the old entries are then passed over.
constexpr QByteArrayView Magic = "DLGTEXT1";
// An entry is these eight bytes, then the 32-byte SHA-256 of the compressed payload, then the
// payload as qCompress made it.
constexpr qsizetype HashSize = 32; // SHA-256
// A file QSaveFile was writing when its process died is left behind under a name of its own; past this age it is
// nobody's any more.
constexpr qint64 StaleWriteSeconds = 3600;

// Returns the raw 32 bytes; keyOf turns them into 64 hexadecimal digits.
QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The fields go out in exactly the order decoded reads them back. The stream version is pinned, so
// the bytes do not change with Qt's default. Each list is preceded by its count as a qint64.
QByteArray encoded(const TextCache::Text& text)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << text.text << text.textOfItsOwn << static_cast<quint8>(text.kind);
    out << static_cast<qint64>(text.parts.size());
    for (const PagePart& part : text.parts)
        out << qint32(part.page) << qint32(part.line) << part.label;
    out << static_cast<qint64>(text.containerParts.starts.size());
    for (const PartStart& start : text.containerParts.starts)
        out << qint32(start.page) << start.name;
    out << static_cast<qint64>(text.containerParts.unreadable.size());
    for (const UnreadablePart& part : text.containerParts.unreadable)
        out << part.name << qint32(part.reason) << part.detail;
    return payload;
}

// A count read from an entry, refused when it could not be one: the hash guards against damage, this against
// an entry that some other program put there.
bool isCount(qint64 count, const QDataStream& in)
{
    // Every item of a list takes at least one byte, so a count larger than the bytes still left
    // cannot be honest. It is refused before the loop starts.
    return count >= 0 && count <= in.device()->bytesAvailable();
}

std::optional<TextCache::Text> decoded(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_4);
    TextCache::Text text;
    quint8 kind = 0;
    in >> text.text >> text.textOfItsOwn >> kind;
    // The kind byte is checked before the cast, so a value from elsewhere never becomes a
    // DocumentKind.
    if (!ReaderProtocol::isDocumentKind(kind))
        return std::nullopt;
    text.kind = static_cast<ReaderProtocol::DocumentKind>(kind);
    qint64 count = 0;
    in >> count;
    if (!isCount(count, in))
        return std::nullopt;
    // Each loop stops as soon as the stream runs short; the status check after the last list then
    // refuses the whole entry.
    for (qint64 i = 0; in.status() == QDataStream::Ok && i < count; ++i) {
        PagePart part;
        qint32 page = 0;
        qint32 line = 0;
        in >> page >> line >> part.label;
        part.page = page;
        part.line = line;
        text.parts.append(part);
    }
    in >> count;
    if (!isCount(count, in))
        return std::nullopt;
    for (qint64 i = 0; in.status() == QDataStream::Ok && i < count; ++i) {
        PartStart start;
        qint32 page = 0;
        in >> page >> start.name;
        start.page = page;
        text.containerParts.starts.append(start);
    }
    in >> count;
    if (!isCount(count, in))
        return std::nullopt;
    for (qint64 i = 0; in.status() == QDataStream::Ok && i < count; ++i) {
        UnreadablePart part;
        qint32 reason = 0;
        in >> part.name >> reason >> part.detail;
        // Any reason outside 0 to MethodUnsupported is refused before it is cast.
        if (reason < 0 || reason > qint32(UnreadableReason::MethodUnsupported))
            return std::nullopt;
        part.reason = static_cast<UnreadableReason>(reason);
        text.containerParts.unreadable.append(part);
    }
    // Bytes left over after the last list mean some other layout, so the entry is refused rather
    // than read in part.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return text;
}

// The size and modification time of the file at path, "-" when there is none.
QByteArray fileStamp(const QString& path)
{
    struct stat st
    { };
    // stat follows links. A missing file gives "-", so a worker without its recognition module
    // still has an identity that stays the same from run to run.
    if (::stat(encodeFileName(path).constData(), &st) != 0)
        return "-";
    return QByteArray::number(static_cast<qint64>(st.st_size)) + ' ' +
        QByteArray::number(static_cast<qint64>(st.st_mtim.tv_sec)) + '.' +
        QByteArray::number(static_cast<qint64>(st.st_mtim.tv_nsec));
}

} // namespace

DiskTextCache::DiskTextCache(QString folder, QByteArray readerIdentity, qint64 limitBytes)
    : m_folder(std::move(folder))
    , m_identity(std::move(readerIdentity))
    , m_limit(limitBytes)
{ }

std::shared_ptr<DiskTextCache> DiskTextCache::open(const QString& folder, const QByteArray& readerIdentity,
                                                   qint64 limitBytes)
{
    // Private: the texts of a user's documents are for that user alone.
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        return nullptr;
    if (made)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return std::make_shared<DiskTextCache>(folder, readerIdentity, limitBytes);
}

QString DiskTextCache::defaultFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + u"/.cache"_s;
    return base + u"/dialgleaner"_s;
}

QByteArray DiskTextCache::readerIdentity(const QString& workerProgram)
{
    // A new version or a rebuilt worker or module changes every key. Old entries are then never
    // found again and leave only through trim.
    return QByteArrayLiteral(DIALGLEANER_VERSION) + '\n' + fileStamp(workerProgram) + '\n' +
        fileStamp(QFileInfo(workerProgram).path() + u"/dialgleaner-ocr.so"_s);
}

std::optional<QByteArray> DiskTextCache::keyOf(const QString& path, const Choices& choices,
                                               const std::atomic<bool>* cancel) const
{
    QFile file;
    // O_NONBLOCK keeps the open from hanging on a pipe; the fstat below then refuses anything but
    // a regular file.
    if (openByNameBytes(file, path, O_RDONLY | O_NONBLOCK) != 0)
        return std::nullopt;
    struct stat st
    { };
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    QCryptographicHash content(QCryptographicHash::Sha256);
    // The file is read in 1 MiB pieces, and cancel is checked before each piece.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (cancel && cancel->load())
            return std::nullopt;
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        content.addData(QByteArrayView(buffer.constData(), got));
    }
    // The name and the path are not part of the key, so the same content under two names shares
    // one entry. With recognition on and languages "eng", the line reads "recognition on eng".
    const QByteArray made = "dialgleaner text\n" + m_identity + "\nrecognition " +
        (choices.recognise ? "on " : "off ") + choices.languages.toUtf8() + "\nconverter " +
        (choices.pdftotext ? "pdftotext" : "reader") + '\n' + content.result();
    return sha256(made).toHex();
}

// The first two hexadecimal digits of the key name the subfolder and the remaining 62 name the
// file. This gives at most 256 subfolders.
QString DiskTextCache::entryPath(const QByteArray& key) const
{
    // Spread over folders, so that no folder holds more than a few thousand entries.
    return m_folder + u'/' + QString::fromLatin1(key.left(2)) + u'/' + QString::fromLatin1(key.mid(2));
}

std::optional<TextCache::Text> DiskTextCache::find(const QByteArray& key)
{
    const QString path = entryPath(key);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    std::optional<TextCache::Text> text;
    // The size check comes first, so the two slices below never reach past the end of a short
    // file.
    if (bytes.startsWith(Magic) && bytes.size() >= Magic.size() + HashSize) {
        const QByteArrayView packed = QByteArrayView(bytes).sliced(Magic.size() + HashSize);
        // The hash covers the compressed bytes and is compared before qUncompress, so a file that
        // was cut short never reaches decompression.
        if (sha256(packed) == QByteArrayView(bytes).sliced(Magic.size(), HashSize)) {
            const QByteArray payload = qUncompress(packed.toByteArray());
            // qUncompress gives an empty array when it fails, and encoded never makes an empty
            // payload.
            if (!payload.isEmpty())
                text = decoded(payload);
        }
    }
    if (!text) {
        // Damaged, or of another build that wrote another layout: read again, and written anew.
        QFile::remove(path);
        return std::nullopt;
    }
    // Used now: the last to go.
    ::utimensat(AT_FDCWD, encodeFileName(path).constData(), nullptr, 0);
    return text;
}

bool DiskTextCache::insert(const QByteArray& key, const TextCache::Text& text)
{
    const QByteArray packed = qCompress(encoded(text));
    const qint64 size = Magic.size() + HashSize + packed.size();
    // One entry may take at most a quarter of the limit: 256 MiB under the default 1 GiB.
    if (size > m_limit / 4)
        return false;
    const QString path = entryPath(key);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile writes under another name in the same folder and renames only on commit. That
    // other name is not 62 characters long, which is how trim knows a leftover write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Magic.data(), Magic.size()) != Magic.size() ||
        file.write(sha256(packed)) != HashSize || file.write(packed) != packed.size() || !file.commit())
        return false;
    // Writing is done before the lock is taken, so threads write side by side and share only the
    // count.
    const QMutexLocker lock(&m_mutex);
    if (m_bytes >= 0)
        m_bytes += size;
    // m_bytes is -1 until this process has counted, so its first insert always trims and counts.
    // After that, the count only grows by this process's own entries.
    if (m_bytes < 0 || m_bytes > m_limit)
        trim();
    return true;
}

void DiskTextCache::trim()
{
    struct Entry
    {
        QString path;
        qint64 size;
        qint64 usedNs;
    };
    std::vector<Entry> entries;
    qint64 bytes = 0;
    // Seconds are enough to judge a stale write; entries are ordered by the nanosecond time below.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QDirIterator it(m_folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st
        { };
        // lstat is used so that links and anything else that is not a regular file are neither
        // followed nor counted.
        if (::lstat(encodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const qint64 used = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        // An entry's name is the rest of its key: 62 hexadecimal digits. Anything else is a write left behind.
        if (it.fileName().size() != 62) {
            // A write younger than an hour may still be in progress in another thread or process,
            // so it is kept.
            if (now - st.st_mtim.tv_sec > StaleWriteSeconds)
                QFile::remove(path);
            continue;
        }
        entries.push_back({path, static_cast<qint64>(st.st_size), used});
        bytes += st.st_size;
    }
    if (bytes > m_limit) {
        // Oldest use first, since find stamps an entry's modification time whenever it is read.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.usedNs < b.usedNs; });
        for (const Entry& entry : entries) {
            // Trimming goes down to nine tenths, so the next inserts do not each trim again. With
            // 1 GiB that is 107374182 × 9 = 966367638 bytes.
            if (bytes <= m_limit / 10 * 9)
                break;
            // A remove that fails, for example because another process removed the entry first, is
            // not counted as freed.
            if (QFile::remove(entry.path))
                bytes -= entry.size;
        }
    }
    // The count is replaced with this walk's total, which includes entries written by other
    // processes since the last count.
    m_bytes = bytes;
}
