// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conversation between the program and its reader workers (dialgleaner-reader). Plain C++ with no Qt, so the
// worker stays small; the program and the worker both build this file.
//
// The worker reads requests on its standard input and answers on its standard output; both are pipes that no
// other process inherits. The password travels only here, never in a command line, the environment or a file.
//
// Every message is one frame: a type byte, the payload's length as 4 bytes little-endian, then the payload.
// Numbers inside payloads are 4 bytes little-endian too.
//
//   worker, once at start   Hello     version
//   program                 Request   flags, first page, last page (0: to the end), path length, path bytes,
//                                     languages length, recognition languages ("eng+deu"; empty: English),
//                                     part length, part name bytes (see Request::part), the page time limit and
//                                     the recognition time limit in seconds (0: none), password bytes (the rest)
//   worker                  State     state byte, errno (for CannotOpen), page count (pages that follow; 0 when
//                                     the kind does not know before reading them), kind byte
//   worker, per page        Progress  page number within the request (from 1), page count   -- page begins
//                           Recognise page number, page count: the page holds no text and is being recognised
//                                     (only when the request's flags ask for it, so a program that never asks
//                                     never sees this frame; the page may take much longer)
//                           Page      part count, then per part its first line on the page (from 1), its label's
//                                     length and label; then the page's text as UTF-8, ending in a form feed
//                                                                                           -- page done
//   worker, in a container  Part      a State's payload, then the part's name below the file (the rest): a
//                                     document inside begins (Readable: the pages up to the next Part are its
//                                     own, counted from 1) or cannot be read (any other state; reading goes on)
//   worker                  End       (empty)
//
// A State other than Readable ends the answer, also one that follows pages: a document found damaged part way
// through is reported as such. A worker that runs out of memory under its cap ends with the exit status
// OutOfMemoryStatus instead of answering; a worker ended by a signal crashed. A request is answered in full before
// the next one is read; to abandon one, the program kills the worker.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ReaderProtocol {

// Raised whenever a frame's layout changes; a worker of another version is refused.
constexpr std::uint32_t Version = 8;

enum class FrameType : char {
    Hello = 'H',
    Request = 'R',
    State = 'S',
    Progress = 'P',
    Recognise = 'O',
    Page = 'T',
    Part = 'D',
    End = 'E',
};

// Request flags.
// A page whose own text holds no readable text (a scan) is drawn and read by text recognition.
constexpr std::uint32_t RecogniseImagePages = 1u << 0;
// For a PDF, answer only the State, whose page count is the number of pages the request covers; no page follows. A
// document of another kind is read as if the flag were not set.
constexpr std::uint32_t CountPagesOnly = 1u << 1;
// For a zip (not one inside another document), firstPage and lastPage count its members, the files it holds in the
// order it stores them, and only those are read; each is read whole. With CountPagesOnly, the State's page count
// is the number of its members, or 0 when it is better read whole. Other kinds ignore the flag.
constexpr std::uint32_t RangeOfMembers = 1u << 2;

// The address space a worker may use; a hostile document may ask for any amount, and past this it costs one report.
constexpr std::uint64_t MemoryLimitBytes = std::uint64_t{1} << 30;
// How deep containers may nest: a document inside more containers than this is not read (NestedTooDeep).
constexpr int MaximumNesting = 5;
// What one archive may unpack: MostTimesPacked times its own size, but at least FewestUnpackedBytes (a real export
// packs far tighter than a hundredfold) and at most MostUnpackedBytes (UnpackRefused, its error the limit that
// applied in whole MiB). A nested archive's bytes count against every archive around it too.
constexpr std::uint64_t MostUnpackedBytes = std::uint64_t{1} << 30;
constexpr std::uint64_t FewestUnpackedBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t MostTimesPacked = 100;
// What stands between a container's name and the name of a document inside it, in requests, answers and results:
// "mail.mbox > message 3 (Hi) > a.pdf".
constexpr std::string_view PartSeparator = " > ";
// The error of a Damaged part of a container that was never read: its bytes could not be taken out of it.
constexpr int PackedBytesDamaged = 1;
// The error of a NestedTooDeep that leaves out only the deepest parts of a message (see DocumentState).
constexpr int MimePartsNestedTooDeep = 1;
// The exit status of a worker whose allocation failed under MemoryLimitBytes.
constexpr int OutOfMemoryStatus = 3;
// The longest password a document can have: longer ones are cut to this, as every PDF reader does.
constexpr std::size_t MaximumPasswordBytes = 127;

enum class DocumentState : std::uint8_t {
    Readable = 0,
    NotFound,
    NotAFile, // a folder, a device or a pipe: never opened, as a pipe would block the reader
    CannotOpen, // the system refused; errno says why
    Damaged, // not a PDF file, one poppler cannot repair, or one none of whose pages can be found; error
             // PackedBytesDamaged: a part of a container whose own bytes cannot be unpacked or decoded
    NoPages,
    Locked, // a password is needed, or the one given is wrong
    OtherKind, // not a kind of document the reader reads
    ImageNotRecognised, // an image, and the request does not ask for text recognition
    UnpackRefused, // its parts, or an image's pixels, would unpack to more than the reader allows
    NestedTooDeep, // containers inside containers past the depth allowed; error MimePartsNestedTooDeep: parts of a
                   // message, whose other parts were read, nested past what the mail parser follows
    MethodUnsupported, // packed by a compression method the reader cannot unpack; error: a zip's number for it, or 0
    TextRunTooLong, // a run of text in its XML passes what libxml2 reads in one piece (10 MB)
    // Only for a document inside a container, which the worker reads apart so that it costs only itself:
    PageTimedOut, // no page was finished within the request's time limit; error: that limit in seconds
    OutOfMemory, // reading it ran out of memory under MemoryLimitBytes
    Crashed, // reading it crashed
};

// What the worker found a document to be, by its content; the name's extension only breaks ties.
enum class DocumentKind : std::uint8_t {
    Unknown = 0,
    Pdf,
    Text,
    Html,
    WordDocument, // docx, docm, dotx
    Workbook, // xlsx, xlsm
    Presentation, // pptx
    OpenDocumentText, // odt and flat fodt
    OpenDocumentSpreadsheet, // ods and flat fods
    OpenDocumentPresentation, // odp and flat fodp
    Image,
    EncryptedOffice, // an office document locked with a password, inside its compound file
    Zip, // a zip that is no office document
    Archive, // tar, gzip, bzip2, xz, 7z
    Mail,
    RichText, // rtf
    Word97Document, // doc and dot, Word's own format before docx
    Excel97Workbook, // xls, Excel's own format before xlsx
    Epub, // a book: a zip of web pages in the order its package names
    Other,
};

// Returns true when byte is the value of a DocumentKind. Every kind is listed here, in a switch that fails to build
// (-Wswitch) when a kind is missing: a new kind, wherever it goes in the enum, then crosses the protocol.
constexpr bool isDocumentKind(std::uint8_t byte)
{
    switch (static_cast<DocumentKind>(byte)) {
        case DocumentKind::Unknown:
        case DocumentKind::Pdf:
        case DocumentKind::Text:
        case DocumentKind::Html:
        case DocumentKind::WordDocument:
        case DocumentKind::Workbook:
        case DocumentKind::Presentation:
        case DocumentKind::OpenDocumentText:
        case DocumentKind::OpenDocumentSpreadsheet:
        case DocumentKind::OpenDocumentPresentation:
        case DocumentKind::Image:
        case DocumentKind::EncryptedOffice:
        case DocumentKind::Zip:
        case DocumentKind::Archive:
        case DocumentKind::Mail:
        case DocumentKind::RichText:
        case DocumentKind::Word97Document:
        case DocumentKind::Excel97Workbook:
        case DocumentKind::Epub:
        case DocumentKind::Other:
            return true;
    }
    return false;
}

struct Request
{
    std::uint32_t flags = 0;
    std::uint32_t firstPage = 1;
    std::uint32_t lastPage = 0;
    std::string path; // the name's bytes on disk
    std::string languages; // what recognition reads in, tesseract's codes joined by "+"; empty: English
    std::string password;
    // A part inside the file, by its name below it ("inner.tar.gz > records/doc.pdf"): only its pages are answered,
    // counted from its own first page, as if it were the file. Empty: the whole file.
    std::string part;
    // How long the worker lets a document inside a container take over one page, and over a page being recognised,
    // before it gives that document up and goes on with the next; 0: no limit of its own. The program's limits for
    // the whole answer are these and a little more.
    std::uint32_t pageSeconds = 0;
    std::uint32_t recognitionSeconds = 0;
};

struct StateAnswer
{
    DocumentState state = DocumentState::Readable;
    std::int32_t error = 0;
    std::uint32_t pageCount = 0;
    DocumentKind kind = DocumentKind::Unknown;
};

// Where a part of a page begins, and its name ("sheet Invoices", "notes of slide 3"); a page's lines before its
// first part, and every line of a page without parts, belong to no named part.
struct PartLabel
{
    std::uint32_t line = 1;
    std::string label;
    friend bool operator==(const PartLabel&, const PartLabel&) = default;
};

struct PageAnswer
{
    std::vector<PartLabel> parts; // in order of line
    std::string text; // UTF-8, ending in a form feed
};

struct ProgressAnswer
{
    std::uint32_t page = 0;
    std::uint32_t pageCount = 0;
};

// Returns one whole frame.
std::string frame(FrameType type, std::string_view payload);

std::string helloFrame();
std::string requestFrame(const Request& request);
std::string stateFrame(const StateAnswer& answer);
std::string progressFrame(const ProgressAnswer& answer);
std::string recogniseFrame(const ProgressAnswer& answer);
std::string pageFrame(const PageAnswer& answer);

// A part of a container: a document inside it begins (Readable; the pages that follow are its own) or cannot be
// read (any other state).
struct PartAnswer
{
    StateAnswer state;
    std::string name; // below the requested file, levels joined by " > "
};

std::string partFrame(const PartAnswer& answer);

// A decoded value, or in words why the bytes were refused. Reads like std::optional.
template <typename T>
class Decoded final
{
public:
    Decoded(T value)
        : m_value(std::move(value))
    { }
    static Decoded refused(std::string why)
    {
        Decoded decoded;
        decoded.m_error = std::move(why);
        return decoded;
    }

    explicit operator bool() const { return m_value.has_value(); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    // Returns why the bytes were refused; empty for a decoded value.
    const std::string& error() const { return m_error; }

private:
    Decoded() = default;

    std::optional<T> m_value;
    std::string m_error;
};

// A frame taken off the front of a buffer.
struct Frame
{
    FrameType type;
    std::string payload;
};

// Removes the first complete frame from buffer and returns it; nullopt while it is incomplete. error says why, for
// good, when the stream cannot be a conversation of ours: a type no frame has, or a payload over the limit.
std::optional<Frame> takeFrame(std::string& buffer, std::string& error);

// Each refuses a payload shorter than its layout, and (but for a request, whose password is the rest) one longer.
Decoded<std::uint32_t> parseHello(std::string_view payload);
Decoded<Request> parseRequest(std::string_view payload);
Decoded<StateAnswer> parseState(std::string_view payload);
Decoded<ProgressAnswer> parseProgress(std::string_view payload);
Decoded<PageAnswer> parsePage(std::string_view payload);
Decoded<PartAnswer> parsePart(std::string_view payload);
// An End frame carries nothing.
Decoded<bool> parseEnd(std::string_view payload);

} // namespace ReaderProtocol
