// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "readers.h"

using namespace ReaderProtocol;

ReadOutcome readDocument(Source& source, const Request& request, PageSink& sink)
{
    if (source.depth() > Source::MaximumDepth)
        return {DocumentState::NestedTooDeep};
    const DocumentKind kind = detectKind(source);
    if (!sink.isOpen())
        sink.setKind(kind);
    switch (kind) {
        case DocumentKind::Pdf:
            return readPdf(source, request, sink);
        case DocumentKind::Text:
            return readText(source, request, sink);
        case DocumentKind::EncryptedOffice:
            return {DocumentState::Locked};
        case DocumentKind::Html:
        case DocumentKind::WordDocument:
        case DocumentKind::Workbook:
        case DocumentKind::Presentation:
        case DocumentKind::OpenDocumentText:
        case DocumentKind::OpenDocumentSpreadsheet:
        case DocumentKind::OpenDocumentPresentation:
        case DocumentKind::Image:
        case DocumentKind::Zip:
        case DocumentKind::Archive:
        case DocumentKind::Mail:
        case DocumentKind::Unknown:
        case DocumentKind::Other:
            break;
    }
    return {DocumentState::OtherKind};
}
