// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"

#include "source.h"
#include "textdecoding.h"
#include "zipentries.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

using ReaderProtocol::DocumentKind;

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isOneOf(const std::string& extension, std::initializer_list<std::string_view> extensions)
{
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// Text kinds whose content may look like markup without being a web page.
bool namesPlainText(const std::string& extension)
{
    return isOneOf(extension, {"txt", "csv", "tsv", "vcf", "ics", "md", "log", "json", "xml"});
}

bool namesWebPage(const std::string& extension)
{
    return isOneOf(extension, {"html", "htm", "xhtml"});
}

DocumentKind imageKind(std::string_view head, const std::string& extension)
{
    if (startsWith(head, "\x89PNG\r\n\x1a\n") || startsWith(head, "\xff\xd8\xff") ||
        startsWith(head, std::string_view("II*\0", 4)) || startsWith(head, std::string_view("MM\0*", 4)) ||
        startsWith(head, "GIF87a") || startsWith(head, "GIF89a") ||
        (startsWith(head, "RIFF") && head.substr(8, 4) == "WEBP"))
        return DocumentKind::Image;
    // "BM" alone starts many a text; a bitmap's four reserved bytes after its size are zero.
    if (startsWith(head, "BM") && head.size() > 10 &&
        (head.substr(6, 4) == std::string_view("\0\0\0\0", 4) || extension == "bmp"))
        return DocumentKind::Image;
    return DocumentKind::Unknown;
}

DocumentKind archiveKind(std::string_view head)
{
    if (startsWith(head, "\x1f\x8b") || startsWith(head, "BZh") ||
        startsWith(head,
                   std::string_view("\xfd"
                                    "7zXZ\0",
                                    6)) ||
        startsWith(head, "7z\xbc\xaf\x27\x1c") || (head.size() > 262 && head.substr(257, 5) == "ustar"))
        return DocumentKind::Archive;
    return DocumentKind::Unknown;
}

// The markup that starts a web page or a flat OpenDocument file, after blanks, a byte order mark, an XML
// declaration and comments; "" for anything else.
std::string leadingMarkup(std::string_view head)
{
    const std::string lower = lowerCase(head.substr(0, 1024));
    std::size_t at = startsWith(lower, "\xef\xbb\xbf") ? 3 : 0;
    for (;;) {
        at = lower.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos || lower[at] != '<')
            return {};
        if (lower.compare(at, 5, "<?xml") == 0 || lower.compare(at, 4, "<!--") == 0) {
            const std::size_t end = lower.find(lower.compare(at, 4, "<!--") == 0 ? "-->" : "?>", at);
            if (end == std::string::npos)
                return {};
            at = end + 2;
            continue;
        }
        return lower.substr(at, 64);
    }
}

DocumentKind flatOpenDocumentKind(std::string_view head)
{
    const std::string lower = lowerCase(head.substr(0, 4096));
    if (lower.find("<office:document") == std::string::npos)
        return DocumentKind::Unknown;
    if (lower.find("application/vnd.oasis.opendocument.spreadsheet") != std::string::npos)
        return DocumentKind::OpenDocumentSpreadsheet;
    if (lower.find("application/vnd.oasis.opendocument.presentation") != std::string::npos)
        return DocumentKind::OpenDocumentPresentation;
    if (lower.find("application/vnd.oasis.opendocument.text") != std::string::npos)
        return DocumentKind::OpenDocumentText;
    return DocumentKind::Unknown;
}

// The name of a stream in a compound file's directory, as it stores it: UTF-16, little-endian.
std::string streamName(std::string_view name)
{
    std::string stored;
    for (const char c : name) {
        stored.push_back(c);
        stored.push_back('\0');
    }
    return stored;
}

// An OLE compound file, told by the streams its directory names: an old Word, Excel or PowerPoint file, a message
// Outlook saved, or a new office document locked with a password, whose encrypted package is such a stream. A directory
// that lies past the first bytes leaves the name's extension to decide.
DocumentKind compoundFileKind(std::string_view head, const std::string& extension)
{
    if (!startsWith(head, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"))
        return DocumentKind::Unknown;
    static const std::string encrypted = streamName("EncryptedPackage");
    static const std::string word = streamName("WordDocument");
    static const std::string workbook = streamName("Workbook");
    static const std::string excel5Book = streamName("Book");
    // Every property of a message is a stream named after it.
    static const std::string messageProperty = streamName("__substg1.0_");
    static const std::string presentation = streamName("PowerPoint Document");
    if (head.find(encrypted) != std::string_view::npos)
        return DocumentKind::EncryptedOffice;
    // A directory lists the entries of its top first: a message with a document attached as an object, or a letter
    // with a message embedded, is told by what comes first.
    const std::size_t office = std::min({head.find(word), head.find(workbook), head.find(excel5Book)});
    if (head.find(messageProperty) < office)
        return DocumentKind::OutlookMessage;
    if (head.find(presentation) < office)
        return DocumentKind::PowerPoint97Presentation;
    // Word first: a workbook embedded in a letter is a stream of the letter's.
    if (head.find(word) != std::string_view::npos)
        return DocumentKind::Word97Document;
    if (head.find(workbook) != std::string_view::npos || head.find(excel5Book) != std::string_view::npos)
        return DocumentKind::Excel97Workbook;
    if (isOneOf(extension, {"doc", "dot"}))
        return DocumentKind::Word97Document;
    if (isOneOf(extension, {"xls", "xlt"}))
        return DocumentKind::Excel97Workbook;
    if (extension == "msg")
        return DocumentKind::OutlookMessage;
    if (isOneOf(extension, {"ppt", "pps", "pot"}))
        return DocumentKind::PowerPoint97Presentation;
    return DocumentKind::Other;
}

// True when a line is a header of a message: a field name of printable characters without blanks, then a colon.
bool isHeaderLine(std::string_view line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                       [](char c) { return c > ' ' && c < 0x7f; });
}

// A message starts with its header block: header lines (a folded one goes on in a line that starts with a blank)
// up to an empty line, among them one that only mail has. A mailbox starts with the "From " line of its first
// message, then that message's headers.
bool looksLikeMail(std::string_view head)
{
    std::size_t at = 0;
    if (startsWith(head, "From ")) {
        at = head.find('\n');
        if (at == std::string_view::npos)
            return false;
        ++at;
    }
    int headers = 0;
    bool mailOnly = false;
    while (at < head.size() && headers < 200) {
        const std::size_t end = std::min(head.find('\n', at), head.size());
        std::string_view line = head.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end + 1;
        if (line.empty())
            break;
        if (line.front() == ' ' || line.front() == '\t') {
            if (headers == 0)
                return false;
            continue;
        }
        if (!isHeaderLine(line))
            return false;
        ++headers;
        const std::string name = lowerCase(line.substr(0, line.find(':')));
        mailOnly = mailOnly ||
            isOneOf(name, {"from", "received", "return-path", "message-id", "mime-version", "delivered-to"});
    }
    return headers >= 2 && mailOnly;
}

} // namespace

std::string extensionOf(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return lowerCase(fileName.substr(dot + 1));
}

DocumentKind detectKindOfHead(std::string_view head, std::string_view fileName)
{
    const std::string extension = extensionOf(fileName);
    // A zip first: one that stores a PDF uncompressed shows "%PDF-" in its first bytes too.
    if (startsWith(head, "PK\x03\x04"))
        return DocumentKind::Zip;
    if (head.substr(0, 1024).find("%PDF-") != std::string_view::npos)
        return DocumentKind::Pdf;
    if (const DocumentKind kind = imageKind(head, extension); kind != DocumentKind::Unknown)
        return kind;
    if (const DocumentKind kind = archiveKind(head); kind != DocumentKind::Unknown)
        return kind;
    if (const DocumentKind kind = compoundFileKind(head, extension); kind != DocumentKind::Unknown)
        return kind;
    // Outlook's mail stores, Unicode or ANSI, and its offline stores.
    if (startsWith(head, "!BDN"))
        return DocumentKind::OutlookStore;
    // Rich Text is text to look at, but its markup would give numbers of its own (sizes, colours, offsets).
    if (startsWith(head, "{\\rtf"))
        return DocumentKind::RichText;
    if (const DocumentKind kind = flatOpenDocumentKind(head); kind != DocumentKind::Unknown)
        return kind;

    const std::optional<TextEncoding> encoding = detectTextEncoding(head);
    if (!encoding)
        return DocumentKind::Other;
    if (looksLikeMail(head) || isOneOf(extension, {"eml", "mbox", "mbx"}))
        return DocumentKind::Mail;
    // Text is what is left when nothing else fits: a name that claims a PDF outweighs it, and the file is a damaged
    // PDF, as such a file always was.
    if (extension == "pdf")
        return DocumentKind::Pdf;
    // Markup is looked for in the bytes themselves, which holds for every encoding that keeps ASCII as it is.
    const bool keepsAscii = !startsWith(*encoding, "UTF-16") && !startsWith(*encoding, "UTF-32");
    const std::string markup = keepsAscii ? leadingMarkup(head) : std::string();
    const bool looksLikeWebPage = startsWith(markup, "<!doctype html") || startsWith(markup, "<html");
    if (namesWebPage(extension) || (looksLikeWebPage && !namesPlainText(extension)))
        return DocumentKind::Html;
    return DocumentKind::Text;
}

DocumentKind detectKind(Source& source)
{
    const std::string head = source.head(KindHeadBytes);
    const DocumentKind kind = detectKindOfHead(head, source.fileName());
    return kind == DocumentKind::Zip ? zipKind(source) : kind;
}
