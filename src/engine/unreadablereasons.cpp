// SPDX-License-Identifier: GPL-3.0-or-later
#include "unreadablereasons.h"

#include "filenames.h"
#include "pathutils.h"
#include "readerprotocol.h"
#include "readlimits.h"

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const QString TextUnreadableText = u"text unreadable. Please view the file yourself to see if it is really a scanned "
                                   "image of text and not proper PDF text."_s;

QString sentenceEnd(const QString& message)
{
    return message.endsWith(u'.') ? message : message + u'.';
}

// Returns the memory a reader worker gets: it asks for MemoryLimitBytes, but cannot raise the hard limit it inherits
// (`ulimit -v`), and then keeps the limit it was started with.
std::uint64_t readerMemoryLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_max == RLIM_INFINITY ||
        limit.rlim_max >= ReaderProtocol::MemoryLimitBytes)
        return ReaderProtocol::MemoryLimitBytes;
    return std::min<std::uint64_t>(limit.rlim_cur, ReaderProtocol::MemoryLimitBytes);
}

// Returns the name of a zip's compression method number, as the zip format names it.
QString zipMethodName(int method)
{
    switch (method) {
        case 0:
            return u"a method it does not name"_s;
        case 1:
            return u"Shrink (zip method 1)"_s;
        case 2:
        case 3:
        case 4:
        case 5:
            return u"Reduce (zip method %1)"_s.arg(method);
        case 6:
            return u"Implode (zip method 6)"_s;
        case 9:
            return u"Deflate64 (zip method 9)"_s;
        case 10:
            return u"PKWARE DCL Implode (zip method 10)"_s;
        default:
            return u"zip method %1"_s.arg(method);
    }
}

} // namespace

QString damagedKindWords(ReaderProtocol::DocumentKind kind)
{
    using ReaderProtocol::DocumentKind;
    switch (kind) {
        case DocumentKind::Text:
            return u"a text file"_s;
        case DocumentKind::Html:
            return u"a web page"_s;
        case DocumentKind::WordDocument:
        case DocumentKind::Word97Document:
            return u"a Word document"_s;
        case DocumentKind::Workbook:
        case DocumentKind::Excel97Workbook:
            return u"an Excel workbook"_s;
        case DocumentKind::RichText:
            return u"a Rich Text document"_s;
        case DocumentKind::Epub:
            return u"an EPUB book"_s;
        case DocumentKind::Presentation:
            return u"a PowerPoint presentation"_s;
        case DocumentKind::OpenDocumentText:
        case DocumentKind::OpenDocumentSpreadsheet:
        case DocumentKind::OpenDocumentPresentation:
            return u"an OpenDocument file"_s;
        case DocumentKind::Image:
            return u"an image"_s;
        case DocumentKind::Zip:
        case DocumentKind::Archive:
            return u"an archive"_s;
        case DocumentKind::Mail:
            return u"an e-mail"_s;
        case DocumentKind::Pdf:
        case DocumentKind::EncryptedOffice:
        case DocumentKind::Unknown:
        case DocumentKind::Other:
            break;
    }
    return {};
}

QString reasonText(UnreadableReason reason, const QString& detail)
{
    switch (reason) {
        case UnreadableReason::TextUnreadable:
            return u"  - "_s + TextUnreadableText;
        case UnreadableReason::NoText:
            return u"  - the document holds no text."_s;
        case UnreadableReason::NoTextRecognised:
            return u"  - no text was recognised in the image."_s;
        case UnreadableReason::Protected:
            return u"  - password protected or text is protected."_s;
        case UnreadableReason::InvalidPassword:
            return u"  - invalid password or no password protected."_s;
        case UnreadableReason::FileNotFound:
            return u"  - file not found."_s;
        case UnreadableReason::NotAFile:
            return u"  - not a file (a folder, device or pipe)."_s;
        case UnreadableReason::CannotOpen:
            return u"  - cannot be opened: "_s + sentenceEnd(detail);
        case UnreadableReason::Damaged:
            return detail.isEmpty() ? u"  - damaged or not a PDF file."_s : u"  - damaged or not %1."_s.arg(detail);
        case UnreadableReason::PackedBytesDamaged:
            return u"  - damaged: its bytes could not be unpacked from the file that holds it."_s;
        case UnreadableReason::NoPages:
            return u"  - the document has no pages."_s;
        case UnreadableReason::TimedOut:
            return u"  - reading stopped: no page was finished within %1 %2."_s.arg(
                detail, detail == u"1"_s ? u"second"_s : u"seconds"_s);
        case UnreadableReason::DocumentTimedOut:
            return u"  - reading stopped: the document was not finished within %1 minutes (%2 times the page time "
                   "limit)."_s.arg(detail.toInt() / 60)
                       .arg(DocumentTimeInPageLimits);
        case UnreadableReason::TooManyPages:
            return u"  - reading stopped after %1 pages, the most one document may have."_s.arg(
                QString::number(MaximumDocumentPages));
        case UnreadableReason::ConversionTimedOut:
            return u"  - reading stopped: pdftotext did not finish within %1 %2."_s.arg(
                detail, detail == u"1"_s ? u"second"_s : u"seconds"_s);
        case UnreadableReason::ConversionCut:
            return u"  - not read whole: pdftotext could not write all of its text into the work folder (is the disk "
                   "full?)."_s;
        case UnreadableReason::TooLarge: {
            const std::uint64_t limit = readerMemoryLimit();
            return u"  - too large: reading it needs more than the reader's memory limit (%1)."_s.arg(
                limit % (std::uint64_t{1} << 30) == 0 ? u"%1 GiB"_s.arg(limit >> 30) : u"%1 MiB"_s.arg(limit >> 20));
        }
        case UnreadableReason::ReaderCrashed:
            return u"  - reading stopped: the reader crashed on this file (it may be damaged)."_s;
        case UnreadableReason::ReaderNotStarted:
            return u"  - the reader could not be started: "_s + sentenceEnd(detail);
        case UnreadableReason::NameNotCarried:
            return u"  - the file name is not valid UTF-8; rename it to read it."_s;
        case UnreadableReason::OtherKind:
            return u"  - not a kind of document Dialgleaner reads."_s;
        case UnreadableReason::ImageNotRecognised:
            return u"  - an image: text recognition is turned off."_s;
        case UnreadableReason::UnpackRefused: {
            // The limit that applied, in MiB: MostTimesPacked times the archive's size, between the fewest and the
            // most bytes an archive may unpack to.
            using ReaderProtocol::MostUnpackedBytes;
            const int mebibytes = detail.toInt();
            if (mebibytes <= 0 || static_cast<std::uint64_t>(mebibytes) >= MostUnpackedBytes >> 20)
                return u"  - refused: it would unpack to more than %1 GiB."_s.arg(MostUnpackedBytes >> 30);
            if (static_cast<std::uint64_t>(mebibytes) <= ReaderProtocol::FewestUnpackedBytes >> 20)
                return u"  - refused: it would unpack to more than %1 MiB."_s.arg(mebibytes);
            return u"  - refused: it would unpack to more than %1 MiB, %2 times its own size."_s.arg(mebibytes).arg(
                ReaderProtocol::MostTimesPacked);
        }
        case UnreadableReason::PictureTooLarge:
            return u"  - refused: the picture is too large to read."_s;
        case UnreadableReason::TextRunTooLong:
            return u"  - refused: one run of its text is longer than 10 MB, more than the reader reads in one piece."_s;
        case UnreadableReason::MethodUnsupported:
            return u"  - not read: it is packed by %1, a compression method that is not supported."_s.arg(
                zipMethodName(detail.toInt()));
        case UnreadableReason::NestedTooDeep:
            if (!detail.isEmpty())
                return u"  - parts of it nested too deep to be followed were not read."_s;
            return u"  - not read: nested more than %1 deep."_s.arg(ReaderProtocol::MaximumNesting);
    }
    return {};
}

UnreadableReason noTextReason(ReaderProtocol::DocumentKind kind)
{
    using ReaderProtocol::DocumentKind;
    switch (kind) {
        case DocumentKind::Pdf:
        case DocumentKind::Unknown:
        case DocumentKind::Other:
        case DocumentKind::EncryptedOffice:
            return UnreadableReason::TextUnreadable;
        case DocumentKind::Image:
            return UnreadableReason::NoTextRecognised;
        default:
            return UnreadableReason::NoText;
    }
}

QString previewReasonRow(const UnreadableFile& file)
{
    const QString cannotBeRead = u"The file "_s + displayFileName(StripExtension(FileNameOf(file.path))) +
        u" can not be read by this software - "_s;
    switch (file.reason) {
        case UnreadableReason::TextUnreadable:
            return cannotBeRead + TextUnreadableText;
        case UnreadableReason::Protected:
        case UnreadableReason::InvalidPassword:
            return cannotBeRead + u"password protected."_s;
        default:
            // A missing file or a crashed reader called "password protected" would send the user the wrong way.
            return displayFileName(file.path) + reasonText(file.reason, file.detail);
    }
}

QString finalMessage(const QList<UnreadableFile>& unreadable, bool stopped, int filesDone, int filesTotal,
                     int otherKindsSkipped)
{
    QString message = u"Done."_s;
    if (!unreadable.isEmpty()) {
        message += u"\r\nThe following files could not be read:"_s;
        for (const UnreadableFile& file : unreadable)
            message += u"\r\n"_s + displayFileName(file.path) + reasonText(file.reason, file.detail);
    }
    if (stopped)
        message += u"\r\n"_s + stoppedLine(filesDone, filesTotal);
    if (otherKindsSkipped > 0)
        message += u"\r\n"_s + skippedLine(otherKindsSkipped);
    return message;
}

QString skippedLine(int otherKindsSkipped)
{
    if (otherKindsSkipped <= 0)
        return {};
    return otherKindsSkipped == 1 ? u"1 file of another kind was skipped."_s
                                  : u"%1 files of other kinds were skipped."_s.arg(otherKindsSkipped);
}

QString stoppedLine(int filesDone, int filesTotal)
{
    return u"Stopped after %1 of %2 %3."_s.arg(filesDone).arg(filesTotal).arg(filesTotal == 1 ? u"file"_s : u"files"_s);
}
