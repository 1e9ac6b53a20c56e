// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivereader.h"

#include "readerprotocol.h"
#include "unpackbudget.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <new>

#include <unistd.h>

namespace {

struct ArchiveFree
{
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveFree>;

ArchiveHandle openArchive(const ContainerInput& input)
{
    ArchiveHandle handle(archive_read_new());
    if (!handle)
        return nullptr;
    archive* a = handle.get();
    // Named one by one: "all" would take in filters that run outside programs (lrzip, lzop, grzip).
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_format_zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_7zip(a);
    // Bids last, so it only takes what no archive format claims: a lone compressed file.
    archive_read_support_format_raw(a);
    // A member starts where its container does, wherever the descriptor was left.
    if (input.fd >= 0 && ::lseek(input.fd, 0, SEEK_SET) != 0)
        return nullptr;
    const int opened = input.fd >= 0 ? archive_read_open_fd(a, input.fd, 64 * 1024)
                                     : archive_read_open_memory(a, input.bytes.data(), input.bytes.size());
    return opened == ARCHIVE_OK ? std::move(handle) : nullptr;
}

// Returns the name of what a lone compressed file holds: its own name without the compression's extension.
std::string loneMemberName(const std::string& containerName)
{
    const std::string base = containerName.substr(containerName.find_last_of('/') + 1);
    for (const std::string_view extension : {".gz", ".bz2", ".xz", ".lzma", ".zst"}) {
        if (base.size() > extension.size() && base.ends_with(extension))
            return base.substr(0, base.size() - extension.size());
    }
    return base.empty() ? std::string("contents") : base;
}

// A member stored without a name (7-Zip's "-si" makes one) is named as 7-Zip would unpack it: after the archive,
// without its extension.
std::string unnamedMemberName(const std::string& containerName, std::uint32_t index)
{
    std::string base = containerName.substr(containerName.find_last_of('/') + 1);
    if (const std::size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0)
        base.resize(dot);
    return base.empty() ? "member " + std::to_string(index) : base;
}

std::string memberName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    if (const char* raw = archive_entry_pathname(entry))
        return raw;
    return {};
}

enum class Unpacked {
    Whole,
    Damaged,
    Broken, // the archive cannot go on
    OverBudget,
    UnsupportedMethod, // archive_error_string() names the method
    OutOfMemory, // the bytes did not fit the reader's memory
};

// Returns the zip method number of an "Unsupported ZIP compression method (N: name)" error, 0 for another method
// libarchive names unsupported, or nullopt when the failure is no unsupported method. libarchive tells the method
// only in its words.
std::optional<int> unsupportedMethodOf(archive* a)
{
    const char* said = archive_error_string(a);
    if (!said)
        return std::nullopt;
    const std::string_view text(said);
    if (text.find("Unsupported") == std::string_view::npos || text.find("compression") == std::string_view::npos)
        return std::nullopt;
    const std::size_t open = text.find('(');
    int method = 0;
    if (open != std::string_view::npos)
        std::from_chars(text.data() + open + 1, text.data() + text.size(), method);
    return method;
}

Unpacked unpackWhole(archive* a, archive_entry* entry, UnpackBudget& budget, std::string& bytes)
{
    if (archive_entry_size_is_set(entry)) {
        const auto declared = static_cast<std::uint64_t>(archive_entry_size(entry));
        if (declared > budget.remaining()) {
            budget.refuse(declared);
            return Unpacked::OverBudget;
        }
        bytes.reserve(declared);
    }
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const la_ssize_t n = archive_read_data(a, chunk.data(), chunk.size());
        if (n == 0)
            return Unpacked::Whole;
        if (n < 0 && unsupportedMethodOf(a))
            return Unpacked::UnsupportedMethod;
        if (n < 0)
            return n == ARCHIVE_FATAL ? Unpacked::Broken : Unpacked::Damaged;
        if (!budget.take(static_cast<std::uint64_t>(n)))
            return Unpacked::OverBudget;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

// Unpacks a member into bytes; one too large for the memory left costs only itself, not the archive.
Unpacked unpack(archive* a, archive_entry* entry, UnpackBudget& budget, std::string& bytes)
{
    try {
        const RecoverableAllocations recoverable;
        return unpackWhole(a, entry, budget, bytes);
    } catch (const std::bad_alloc&) {
        std::string().swap(bytes);
        return Unpacked::OutOfMemory;
    }
}

// A regular file of the archive, the only kind of member that is read and counted. What 7-Zip stores from standard
// input ("-si") has neither a name nor attributes, and libarchive calls it a pipe: it is the file's data all the same.
bool isMember(archive_entry* entry)
{
    const auto type = archive_entry_filetype(entry);
    const bool unnamedData = type == AE_IFIFO && !archive_entry_pathname(entry);
    return (type == AE_IFREG || unnamedData) && !archive_entry_hardlink(entry);
}

} // namespace

bool ArchiveTally::fitsBudgetOf(std::uint64_t packedSize) const
{
    return declaredBytes <= UnpackBudget::limitFor(packedSize);
}

std::optional<ArchiveTally> ArchiveReader::tally(const ContainerInput& input, ArchiveMembers range)
{
    const ArchiveHandle handle = openArchive(input);
    if (!handle)
        return std::nullopt;
    archive* a = handle.get();
    ArchiveTally tally;
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(a, &entry);
        if (next == ARCHIVE_EOF)
            return tally;
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN)
            return std::nullopt;
        if (!isMember(entry))
            continue;
        // A size left out counts as the most it could be: such an archive is read whole.
        const std::uint64_t declared = archive_entry_size_is_set(entry)
            ? static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)))
            : ReaderProtocol::MostUnpackedBytes;
        ++tally.members;
        tally.declaredBytes += declared;
        if (range.holds(tally.members)) {
            ++tally.membersInRange;
            tally.declaredBytesInRange += declared;
        }
    }
}

ArchiveReader::Outcome ArchiveReader::read(const ContainerInput& input, ContainerSink& sink, ArchiveMembers range)
{
    std::optional<UnpackBudget> share;
    if (!range.all() && !input.budget) {
        const std::optional<ArchiveTally> members = tally(input, range);
        const std::uint64_t whole = UnpackBudget::limitFor(input.size);
        if (!members || !members->fitsBudgetOf(input.size))
            return Outcome::Damaged;
        share = UnpackBudget::ofBytes(members->declaredBytesInRange +
                                      (whole - members->declaredBytes) * members->membersInRange /
                                          std::max<std::uint32_t>(1, members->members));
    }
    UnpackBudget budget = share ? *share : UnpackBudget(input.size, input.budget);
    const Outcome outcome = readMembers(input, budget, sink, range);
    // Running out inside stops every archive around; the one whose own budget was too small says so, the others
    // only stop.
    if ((outcome == Outcome::Stopped || outcome == Outcome::Refused) && budget.exceeded())
        return budget.overdrawn() ? Outcome::Refused : Outcome::Stopped;
    return outcome;
}

ArchiveReader::Outcome ArchiveReader::readMembers(const ContainerInput& input, UnpackBudget& budget,
                                                  ContainerSink& sink, ArchiveMembers range)
{
    const ArchiveHandle handle = openArchive(input);
    if (!handle)
        return Outcome::Damaged;
    archive* a = handle.get();
    bool any = false;
    std::uint32_t index = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(a, &entry);
        if (next == ARCHIVE_EOF)
            return any ? Outcome::Read : Outcome::Damaged;
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN) {
            if (!any && archive_read_has_encrypted_entries(a) > 0)
                return Outcome::Protected;
            return Outcome::Damaged;
        }
        const bool lone = archive_format(a) == ARCHIVE_FORMAT_RAW;
        // Without a compression around it, "raw" is any file at all, not an archive.
        if (lone && archive_filter_count(a) < 2)
            return Outcome::Damaged;
        any = true;
        if (!isMember(entry))
            continue;
        // Members outside the range are passed over unread: libarchive skips their data, a seek in a zip.
        if (!range.holds(++index)) {
            if (range.last != 0 && index > range.last)
                return Outcome::Read;
            continue;
        }
        std::vector<std::string> path{lone ? loneMemberName(input.name) : memberName(entry)};
        if (path.front().empty())
            path.front() = unnamedMemberName(input.name, index);
        if (archive_entry_is_data_encrypted(entry)) {
            if (!sink.unreadable(path, MemberState::Protected))
                return Outcome::Stopped;
            continue;
        }
        ContainerMember member{std::move(path), {}, {}, &budget};
        switch (unpack(a, entry, budget, member.bytes)) {
            case Unpacked::Whole:
                if (!sink.member(std::move(member)))
                    return Outcome::Stopped;
                break;
            case Unpacked::Damaged:
                if (!sink.unreadable(member.path, MemberState::Damaged))
                    return Outcome::Stopped;
                break;
            case Unpacked::Broken:
                return sink.unreadable(member.path, MemberState::Damaged) ? Outcome::Damaged : Outcome::Stopped;
            case Unpacked::UnsupportedMethod:
                if (!sink.unsupportedMethod(member.path, unsupportedMethodOf(a).value_or(0)))
                    return Outcome::Stopped;
                break;
            case Unpacked::OutOfMemory:
                if (!sink.unreadable(member.path, MemberState::OutOfMemory))
                    return Outcome::Stopped;
                break;
            case Unpacked::OverBudget:
                return Outcome::Refused;
        }
    }
}
