// SPDX-License-Identifier: GPL-3.0-or-later
#include "zipentries.h"

#include "documentkind.h"
#include "source.h"
#include "unpackbudget.h"

#include <algorithm>
#include <memory>

#include <archive.h>
#include <archive_entry.h>

using ReaderProtocol::DocumentKind;

namespace {

// Deleter for the unique_ptr below: each archive opened here is released by archive_read_free when
// its pointer goes out of scope, early returns included.
struct ArchiveFree
{
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePointer = std::unique_ptr<archive, ArchiveFree>;

// Opens the zip in source for reading through its central directory. Null when it cannot be opened.
ArchivePointer openZip(Source& source)
{
    // The whole zip must be in memory; a source that cannot give its bytes yields null, which both
    // callers record as damage.
    const std::optional<std::string_view> bytes = source.bytes();
    if (!bytes)
        return nullptr;
    ArchivePointer zip(archive_read_new());
    // Only the seekable zip format is enabled, so anything that is not a zip fails here.
    if (!zip || archive_read_support_format_zip_seekable(zip.get()) != ARCHIVE_OK ||
        archive_read_open_memory(zip.get(), bytes->data(), bytes->size()) != ARCHIVE_OK)
        return nullptr;
    return zip;
}

} // namespace

DocumentKind zipKind(Source& source)
{
    ZipEntries entries(source);
    if (!entries.isReadable()) {
        // A zip cut short has lost the list of its entries: its name says what it was meant to be, and its reader
        // then calls it damaged.
        const std::string extension = extensionOf(source.fileName());
        if (extension == "docx" || extension == "docm" || extension == "dotx")
            return DocumentKind::WordDocument;
        if (extension == "xlsx" || extension == "xlsm")
            return DocumentKind::Workbook;
        if (extension == "pptx")
            return DocumentKind::Presentation;
        if (extension == "odt")
            return DocumentKind::OpenDocumentText;
        if (extension == "ods")
            return DocumentKind::OpenDocumentSpreadsheet;
        if (extension == "odp")
            return DocumentKind::OpenDocumentPresentation;
        return DocumentKind::Zip;
    }
    // The first folder found among word/, xl/ and ppt/, in that order, decides the kind, so a
    // package holding both word/ and xl/ entries counts as a word document.
    if (entries.contains("[Content_Types].xml")) {
        // Prefix test: rfind from position 0 can only match at the start, so "xl/workbook.xml" is
        // in "xl/" but "docs/xl/a" is not.
        const auto holds = [&](const std::string& folder) {
            return std::any_of(entries.names().begin(), entries.names().end(),
                               [&](const std::string& name) { return name.rfind(folder, 0) == 0; });
        };
        if (holds("word/"))
            return DocumentKind::WordDocument;
        if (holds("xl/"))
            return DocumentKind::Workbook;
        if (holds("ppt/"))
            return DocumentKind::Presentation;
    }
    if (entries.contains("mimetype")) {
        // A missing or unreadable mimetype entry reads as empty and matches none of the prefixes
        // below; at most 100 bytes are compared.
        const std::string type = entries.read("mimetype").value_or(std::string()).substr(0, 100);
        const std::string prefix = "application/vnd.oasis.opendocument.";
        if (type.rfind(prefix + "text", 0) == 0)
            return DocumentKind::OpenDocumentText;
        if (type.rfind(prefix + "spreadsheet", 0) == 0)
            return DocumentKind::OpenDocumentSpreadsheet;
        if (type.rfind(prefix + "presentation", 0) == 0)
            return DocumentKind::OpenDocumentPresentation;
        if (type.rfind("application/epub+zip", 0) == 0)
            return DocumentKind::Epub;
    }
    return DocumentKind::Zip;
}

// Lists every entry name once, here; entries are unpacked later by read(), and each call to it
// opens the archive again.
ZipEntries::ZipEntries(Source& source)
    : m_source(source)
{
    ArchivePointer zip = openZip(source);
    if (!zip) {
        m_problem = Problem::Damaged;
        return;
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // Warnings do not end the listing. The loop stops at the end of the archive or at an error,
    // and anything but ARCHIVE_EOF marks the zip damaged while keeping the names already read.
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        if (const char* name = archive_entry_pathname(entry))
            m_names.emplace_back(name);
    }
    if (status != ARCHIVE_EOF)
        m_problem = Problem::Damaged;
}

bool ZipEntries::contains(const std::string& name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

// Scans the headers from the start for the first entry with exactly this name. Any failure also
// sets m_problem, so isReadable() turns false after a failed read.
std::optional<std::string> ZipEntries::read(const std::string& name)
{
    ArchivePointer zip = openZip(m_source);
    if (!zip) {
        m_problem = Problem::Damaged;
        return std::nullopt;
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        const char* entryName = archive_entry_pathname(entry);
        if (!entryName || name != entryName)
            continue;
        // An encrypted entry is refused before any of its data is read.
        if (archive_entry_is_encrypted(entry)) {
            m_problem = Problem::Encrypted;
            return std::nullopt;
        }
        // A size declared over the budget is refused before a byte is inflated.
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > m_source.budget().remaining()) {
            m_source.budget().refuse(static_cast<std::uint64_t>(archive_entry_size(entry)));
            m_problem = Problem::TooLarge;
            return std::nullopt;
        }
        std::string bytes;
        // Data comes out in pieces of at most 64 KiB, and each piece is charged to the budget
        // before it is kept.
        char buffer[65536];
        for (;;) {
            const la_ssize_t got = archive_read_data(zip.get(), buffer, sizeof buffer);
            // Zero means the entry's data has ended, so an empty entry returns an empty string,
            // not nullopt.
            if (got == 0)
                return bytes;
            if (got < 0) {
                m_problem = Problem::Damaged;
                return std::nullopt;
            }
            // Counted as it unpacks, so a bomb stops at the budget, not at its own end.
            if (!m_source.budget().take(static_cast<std::uint64_t>(got))) {
                m_problem = Problem::TooLarge;
                return std::nullopt;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // When no entry has that name, the result is nullopt and m_problem is left as it was, unless
    // the scan itself ended on an error.
    if (status != ARCHIVE_EOF)
        m_problem = Problem::Damaged;
    return std::nullopt;
}

int ZipEntries::refusedLimit() const
{
    return wholeMebibytes(m_source.budget().refusingLimit());
}
