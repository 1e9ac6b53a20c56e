// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The readers of the worker: one dispatch that tells a document's kind by its content, and one reader per kind,
// each in a file of its own, all of one shape. A reader reads a Source into a PageSink: it opens the sink once it
// knows the document can be read, gives its pages (text in pdftotext's shape, a form feed after each, with the
// names of its parts), and returns the document's state. A container hands each member back to readDocument() as
// a Source of its own (Source::ofMember).

#include "archivereader.h"
#include "pagesink.h"
#include "readerprotocol.h"
#include "source.h"

// How a read ended. Readable once every page was given; any other state is the document's, even after pages.
struct ReadOutcome
{
    ReaderProtocol::DocumentState state = ReaderProtocol::DocumentState::Readable;
    int error = 0; // errno for CannotOpen
};

// Reads source by its kind. A kind no reader takes is OtherKind; a source nested too deep is refused.
ReadOutcome readDocument(Source& source, const ReaderProtocol::Request& request, PageSink& sink);

ReadOutcome readPdf(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readText(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readWordDocument(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readWorkbook(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readPresentation(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readOpenDocument(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readHtml(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
// A book: its chapters in the order of its spine, a chapter a page, each read as a web page.
ReadOutcome readEpub(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readImage(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
// The kinds Debian reads with a program, run as the worker's child (childprogram.h), or with a library of their own.
ReadOutcome readRichText(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readWord97Document(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
ReadOutcome readExcel97Workbook(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
// Slides a page each, as for .pptx: "slide 3", then "notes of slide 3".
ReadOutcome readPowerPoint97Presentation(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
// A message or a mailbox: its own text, then each attachment by its kind.
ReadOutcome readMail(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
// A message Outlook saved: turned into the e-mail it was, then read as one.
ReadOutcome readOutlookMessage(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
// An Outlook mail store (.pst, .ost): each message of each folder, then its attachments, as parts.
ReadOutcome readOutlookStore(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
// A zip, tar or 7z archive, plain or compressed, or a lone compressed file: each member in range by its kind.
ReadOutcome readArchive(Source& source, const ReaderProtocol::Request& request, PageSink& sink,
                        ArchiveMembers range = {});
// A zip: as an archive, or, asked for a range of its members, those members (see RangeOfMembers).
ReadOutcome readZip(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
