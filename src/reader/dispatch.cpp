// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "readers.h"
#include "xmlstream.h"

using namespace ReaderProtocol;

namespace {

// Each kind detectKind finds goes to its reader. An encrypted office file is Locked without being
// read, and Unknown, Other and every kind without a case here end as OtherKind.
ReadOutcome readByKind(DocumentKind kind, Source& source, const Request& request, PageSink& sink)
{
    switch (kind) {
        case DocumentKind::Pdf:
            return readPdf(source, request, sink);
        case DocumentKind::Text:
            return readText(source, request, sink);
        case DocumentKind::EncryptedOffice:
            return {DocumentState::Locked};
        case DocumentKind::Mail:
            return readMail(source, request, sink);
        case DocumentKind::Zip:
            return readZip(source, request, sink);
        case DocumentKind::Archive:
            return readArchive(source, request, sink);
        case DocumentKind::WordDocument:
            return readWordDocument(source, request, sink);
        case DocumentKind::Workbook:
            return readWorkbook(source, request, sink);
        case DocumentKind::Presentation:
            return readPresentation(source, request, sink);
        case DocumentKind::OpenDocumentText:
        case DocumentKind::OpenDocumentSpreadsheet:
        case DocumentKind::OpenDocumentPresentation:
            return readOpenDocument(source, request, sink);
        case DocumentKind::Html:
            return readHtml(source, request, sink);
        case DocumentKind::Image:
            return readImage(source, request, sink);
        case DocumentKind::RichText:
            return readRichText(source, request, sink);
        case DocumentKind::Word97Document:
            return readWord97Document(source, request, sink);
        case DocumentKind::Excel97Workbook:
            return readExcel97Workbook(source, request, sink);
        case DocumentKind::Epub:
            return readEpub(source, request, sink);
        case DocumentKind::Unknown:
        case DocumentKind::Other:
            break;
    }
    return {DocumentState::OtherKind};
}

} // namespace

ReadOutcome readDocument(Source& source, const Request& request, PageSink& sink)
{
    // The depth is checked before any bytes are looked at, so a document nested too deep is never
    // detected or read.
    if (source.depth() > MaximumNesting)
        return {DocumentState::NestedTooDeep};
    const DocumentKind kind = detectKind(source);
    // Only the first document read names the sink's kind; members read after a container opened
    // the sink leave it as it is.
    if (!sink.isOpen())
        sink.setKind(kind);
    // The watch spans the whole reading. When the reader says Damaged and the watch saw a text run
    // refused, the more exact TextRunTooLong is returned instead.
    const XmlTextRunWatch textRuns;
    const ReadOutcome outcome = readByKind(kind, source, request, sink);
    if (outcome.state == DocumentState::Damaged && textRuns.refused())
        return {DocumentState::TextRunTooLong};
    return outcome;
}
