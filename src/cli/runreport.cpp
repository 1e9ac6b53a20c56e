// SPDX-License-Identifier: GPL-3.0-or-later
#include "runreport.h"

#include "filenames.h"
#include "sourcedtext.h"
#include "unreadablereasons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the fields every line shares: the name unambiguousFileName gives, the path as given and
// the member names inside it. A line without a problem has status read; otherwise it is skipped
// when counted and unreadable when not, with the reason's words and its stable code.
QJsonObject lineOf(const QString& path, const QStringList& members, const std::optional<UnreadablePart>& problem,
                   bool counted)
{
    const QString file = unambiguousFileName({path, members});
    QJsonObject line{{u"file"_s, file}, {u"path"_s, path}, {u"member"_s, QJsonArray::fromStringList(members)}};
    if (!problem) {
        line.insert(u"status"_s, u"read"_s);
        return line;
    }
    line.insert(u"status"_s, counted ? u"skipped"_s : u"unreadable"_s);
    QString reason = reasonText(problem->reason, problem->detail).trimmed();
    // The reason's words may begin with a list dash, which is removed so that the field holds only
    // the words.
    if (reason.startsWith(u"- "_s))
        reason.remove(0, 2);
    line.insert(u"reason"_s, reason);
    line.insert(u"reason_code"_s, RunReport::reasonCode(problem->reason));
    return line;
}

} // namespace

bool RunReport::open(const QString& path)
{
    // A report that a killed run left with half a line goes on on a line of its own, so that the half line stays
    // one line a reader passes over rather than spoiling the next.
    bool endsInHalfLine = false;
    // Only the last byte of an existing, non-empty report is looked at; a report that cannot be
    // opened or is empty counts as ending on a whole line.
    if (QFile existing; openByNameBytes(existing, path, O_RDONLY) == 0 && existing.size() > 0)
        endsInHalfLine = existing.seek(existing.size() - 1) && existing.read(1) != "\n";
    // O_APPEND sends every write to the end of the file, and O_NOCTTY keeps a terminal named as
    // the report from becoming the controlling terminal; encodeFileName gives back the name's
    // bytes as they were on disk.
    const int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 || !m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        m_failure = u"Cannot write the report "_s + path + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
        // Closed here only because QFile did not take the descriptor; once it has, AutoCloseHandle
        // makes m_file close it.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // An empty line writes just a newline after the half line, so the first line of this run
    // starts on a line of its own.
    return !endsInHalfLine || writeLine(QByteArray());
}

// kind is null for Unknown and pages is null when 0 or less, so a reader tells "not known" apart
// from a real value.
bool RunReport::writeFile(const QString& path, ReaderProtocol::DocumentKind kind, int pages, qsizetype numbers,
                          const std::optional<UnreadablePart>& problem, bool counted)
{
    QJsonObject line = lineOf(path, {}, problem, counted);
    const QString key = kindKey(kind);
    line.insert(u"kind"_s, key.isEmpty() ? QJsonValue() : QJsonValue(key));
    line.insert(u"pages"_s, pages > 0 ? QJsonValue(pages) : QJsonValue());
    line.insert(u"numbers"_s, numbers);
    return writeLine(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

bool RunReport::writePart(const QString& path, const UnreadablePart& part, bool counted)
{
    // The part's name holds the member names joined by partSeparator(); split, they become the
    // member array, which filesReadIn uses to tell a part's line from a whole file's.
    QJsonObject line = lineOf(path, part.name.split(partSeparator()), part, counted);
    // The reader names no kind for a document inside a container that it could not read.
    line.insert(u"kind"_s, QJsonValue());
    line.insert(u"pages"_s, QJsonValue());
    line.insert(u"numbers"_s, 0);
    return writeLine(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

// A write shorter than the line and its newline counts as a failure, as does a failed flush;
// either sets failure() with the file's error string.
bool RunReport::writeLine(const QByteArray& line)
{
    // One write a line, flushed at once: a kill between lines leaves whole lines only.
    if (m_file.write(line + '\n') != line.size() + 1 || !m_file.flush()) {
        m_failure = u"Cannot write the report: "_s + m_file.errorString();
        return false;
    }
    return true;
}

// Gathers across every report in paths, so a file read whole in any one of them counts as done;
// the first report that exists but cannot be opened stops the whole call.
std::optional<QSet<QString>> RunReport::filesReadIn(const QStringList& paths, QString& failure)
{
    QSet<QString> done;
    for (const QString& path : paths) {
        QFile file;
        const int error = openByNameBytes(file, path, O_RDONLY);
        // A shard's first run has no report yet: nothing of it is done.
        if (error == ENOENT)
            continue;
        if (error != 0) {
            failure = u"Cannot read the report "_s + path + u": "_s + QString::fromLocal8Bit(std::strerror(error));
            return std::nullopt;
        }
        // readLine returns the newline with the line, so a line without one can only be the file's
        // last, the one a run was writing when killed.
        while (!file.atEnd()) {
            const QByteArray bytes = file.readLine();
            if (!bytes.endsWith('\n'))
                break; // the line a killed run was writing
            // A line that is not a whole object (a half line that a resumed run ended) reads as an empty object.
            const QJsonObject line = QJsonDocument::fromJson(bytes).object();
            // Only whole files count: a line such as {"status":"read","member":[],"path":"a.pdf"}
            // adds a.pdf, while a skipped status or a member array such as ["x.docx"] adds
            // nothing, as does a line without a string path.
            if (line.value(u"status"_s).toString() == u"read"_s && line.value(u"member"_s).toArray().isEmpty() &&
                line.value(u"path"_s).isString())
                done.insert(line.value(u"path"_s).toString());
        }
    }
    return done;
}

// Each kind maps to a fixed lowercase key for the report's kind field; Unknown gives "", which
// writeFile turns into null. The return after the switch covers a value outside the enumerators.
QString RunReport::kindKey(ReaderProtocol::DocumentKind kind)
{
    using Kind = ReaderProtocol::DocumentKind;
    switch (kind) {
        case Kind::Unknown:
            return {};
        case Kind::Pdf:
            return u"pdf"_s;
        case Kind::Text:
            return u"text"_s;
        case Kind::Html:
            return u"html"_s;
        case Kind::WordDocument:
            return u"docx"_s;
        case Kind::Workbook:
            return u"xlsx"_s;
        case Kind::Presentation:
            return u"pptx"_s;
        case Kind::OpenDocumentText:
            return u"odt"_s;
        case Kind::OpenDocumentSpreadsheet:
            return u"ods"_s;
        case Kind::OpenDocumentPresentation:
            return u"odp"_s;
        case Kind::Image:
            return u"image"_s;
        case Kind::EncryptedOffice:
            return u"encrypted_office"_s;
        case Kind::Zip:
            return u"zip"_s;
        case Kind::Archive:
            return u"archive"_s;
        case Kind::Mail:
            return u"mail"_s;
        case Kind::RichText:
            return u"rtf"_s;
        case Kind::Word97Document:
            return u"doc"_s;
        case Kind::Excel97Workbook:
            return u"xls"_s;
        case Kind::Epub:
            return u"epub"_s;
        case Kind::Other:
            return u"other"_s;
    }
    return {};
}

// Several reasons share one code: three reasons give no_text, three give timed_out and four give
// too_large, so a reader of the report groups them without knowing each reason. A value outside
// the enumerators gives other.
QString RunReport::reasonCode(UnreadableReason reason)
{
    switch (reason) {
        case UnreadableReason::TextUnreadable:
        case UnreadableReason::NoText:
        case UnreadableReason::NoTextRecognised:
            return u"no_text"_s;
        case UnreadableReason::Protected:
            return u"password"_s;
        case UnreadableReason::InvalidPassword:
            return u"wrong_password"_s;
        case UnreadableReason::FileNotFound:
            return u"not_found"_s;
        case UnreadableReason::NotAFile:
            return u"not_a_file"_s;
        case UnreadableReason::CannotOpen:
            return u"cannot_open"_s;
        case UnreadableReason::Damaged:
        case UnreadableReason::PackedBytesDamaged:
            return u"damaged"_s;
        case UnreadableReason::NoPages:
            return u"no_pages"_s;
        case UnreadableReason::TimedOut:
        case UnreadableReason::DocumentTimedOut:
        case UnreadableReason::ConversionTimedOut:
            return u"timed_out"_s;
        case UnreadableReason::TooManyPages:
            return u"too_many_pages"_s;
        case UnreadableReason::ConversionCut:
            return u"work_folder_full"_s;
        case UnreadableReason::ReaderCrashed:
            return u"reader_crashed"_s;
        case UnreadableReason::TooLarge:
        case UnreadableReason::PictureTooLarge:
        case UnreadableReason::TextRunTooLong:
        case UnreadableReason::UnpackRefused:
            return u"too_large"_s;
        case UnreadableReason::ReaderNotStarted:
            return u"reader_not_started"_s;
        case UnreadableReason::NameNotCarried:
            return u"name_not_carried"_s;
        case UnreadableReason::OtherKind:
            return u"other_kind"_s;
        case UnreadableReason::ImageNotRecognised:
            return u"recognition_off"_s;
        case UnreadableReason::NestedTooDeep:
            return u"nested_too_deep"_s;
        case UnreadableReason::MethodUnsupported:
            return u"method_unsupported"_s;
    }
    return u"other"_s;
}
