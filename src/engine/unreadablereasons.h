// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace ReaderProtocol {
enum class DocumentKind : std::uint8_t;
}

// Why a file's text could not be read. Every text that tells the user so lives in unreadablereasons.cpp, for the
// run's closing message, the command line's standard error and the preview alike.
enum class UnreadableReason {
    TextUnreadable, // the text holds no readable characters (a scanned image)
    NoText, // a document of another kind than PDF holds no text at all
    NoTextRecognised, // an image in which recognition found no text
    Protected, // a password is needed and none was given
    InvalidPassword, // the password given is wrong
    FileNotFound,
    NotAFile, // a folder, a device or a pipe
    CannotOpen, // the system refused; detail holds its message
    Damaged, // beyond repair; detail names the kind it was taken for ("a Word document"), empty for a PDF
    PackedBytesDamaged, // a part of a container whose bytes could not be unpacked or decoded from it
    NoPages,
    TimedOut, // detail holds the page time limit in seconds
    DocumentTimedOut, // not done within its limit in all; detail holds it in seconds
    TooManyPages, // more pages than a document may have
    ConversionTimedOut, // pdftotext passed its limit for the whole document; detail holds it in seconds
    ConversionCut, // pdftotext could not write its text whole into the work folder (a full disk)
    ReaderCrashed,
    TooLarge, // reading it needs more memory than a reader may have
    ReaderNotStarted, // detail holds the system's message
    NameNotCarried, // the name is not valid UTF-8 and could not be handed to the converter
    OtherKind, // not a kind of document the program reads
    ImageNotRecognised, // an image, read only by text recognition, which is turned off
    UnpackRefused, // its parts would unpack to more than the reader allows; detail: that limit in MiB, "" for 1 GiB
    PictureTooLarge, // an image that would not fit the reader's memory once decoded
    TextRunTooLong, // one run of its text is longer than the reader reads in one piece
    NestedTooDeep, // containers inside containers past the depth allowed; detail "parts": a message's deepest parts
    MethodUnsupported, // packed by a compression method that cannot be unpacked; detail: a zip's number for it
};

struct UnreadableFile
{
    QString path;
    UnreadableReason reason;
    QString detail; // see UnreadableReason; empty for the others
};

// Returns why a document of kind with no readable text is unreadable: a PDF is most likely a scan, an image showed
// no text to recognition, any other kind is simply empty.
UnreadableReason noTextReason(ReaderProtocol::DocumentKind kind);

// Returns the reason as it follows the path in the closing message, with its two leading blanks.
QString reasonText(UnreadableReason reason, const QString& detail = QString());

// Returns the words that name what a damaged document was taken for, the detail of Damaged ("a Word document");
// "" for a PDF, whose reason says so itself.
QString damagedKindWords(ReaderProtocol::DocumentKind kind);

// Returns the one row the preview shows for a file it cannot read.
QString previewReasonRow(const UnreadableFile& file);

// Returns the message a run ends with: "Done." and, when files were unreadable, the list of them. A stopped run
// adds a line saying how far it got, and files of other kinds skipped in walked folders a last line.
QString finalMessage(const QList<UnreadableFile>& unreadable, bool stopped = false, int filesDone = 0,
                     int filesTotal = 0, int otherKindsSkipped = 0);

// Returns the line that says how many files of walked folders were skipped as kinds the program does not read,
// without a line break; "" for none.
QString skippedLine(int otherKindsSkipped);

// Returns the line that says how far a stopped run got, without a line break.
QString stoppedLine(int filesDone, int filesTotal);
