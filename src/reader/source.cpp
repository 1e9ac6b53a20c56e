// SPDX-License-Identifier: GPL-3.0-or-later
#include "source.h"

#include "readerprotocol.h"

#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Holds a document's bytes either behind an open descriptor or as an in-memory string, together
// with its display name, nesting depth, whether it lies inside an archive, and a shared unpack
// budget. ofFile and ofBytes start a fresh budget sized to the source. ofMember appends " >
// member" to the container's name, goes one level deeper, and either shares the container's budget
// or points at an archive's budget without owning it. ofConversion keeps the original's name,
// depth and budget. head() and bytes() read from either kind of backing; bytes() maps a file on
// first use, and the destructor unmaps it and closes the descriptor.
Source Source::ofFile(int fd, std::string displayName)
{
    Source source;
    source.m_fd = fd;
    source.m_displayName = std::move(displayName);
    struct stat info
    { };
    // If fstat fails, m_size keeps its initial value, and the budget is sized from that.
    if (::fstat(fd, &info) == 0)
        source.m_size = static_cast<std::uint64_t>(info.st_size);
    source.m_budget = std::make_shared<UnpackBudget>(source.m_size);
    return source;
}

Source Source::ofMember(const Source& container, std::string memberName, std::string bytes, UnpackBudget* unpackedFrom)
{
    Source source;
    source.m_displayName = container.m_displayName + std::string(ReaderProtocol::PartSeparator) + memberName;
    source.m_depth = container.m_depth + 1;
    // The archive's budget lives while its members are read; the member does not own it.
    source.m_budget =
        unpackedFrom ? std::shared_ptr<UnpackBudget>(std::shared_ptr<void>(), unpackedFrom) : container.m_budget;
    // Once a source is inside an archive, every source nested below it counts as inside one too.
    source.m_insideArchive = unpackedFrom || container.m_insideArchive;
    source.m_size = bytes.size();
    source.m_memory = std::move(bytes);
    return source;
}

Source Source::ofBytes(std::string bytes, std::string displayName)
{
    Source source;
    source.m_displayName = std::move(displayName);
    source.m_size = bytes.size();
    source.m_memory = std::move(bytes);
    source.m_budget = std::make_shared<UnpackBudget>(source.m_size);
    return source;
}

Source Source::ofConversion(const Source& original, std::string bytes)
{
    Source source;
    source.m_displayName = original.m_displayName;
    source.m_depth = original.m_depth;
    source.m_budget = original.m_budget;
    source.m_insideArchive = original.m_insideArchive;
    source.m_size = bytes.size();
    source.m_memory = std::move(bytes);
    return source;
}

Source::Source(Source&& other) noexcept
    : m_displayName(std::move(other.m_displayName))
    , m_depth(other.m_depth)
    , m_budget(std::move(other.m_budget))
    , m_insideArchive(other.m_insideArchive)
    , m_fd(std::exchange(other.m_fd, -1))
    , m_size(other.m_size)
    , m_memory(std::move(other.m_memory))
    , m_mapped(std::exchange(other.m_mapped, nullptr))
{ }

Source& Source::operator=(Source&& other) noexcept
{
    if (this != &other) {
        // Moving into a local and swapping leaves the old descriptor and mapping in taken, whose
        // destructor releases them.
        Source taken(std::move(other));
        std::swap(m_displayName, taken.m_displayName);
        std::swap(m_depth, taken.m_depth);
        std::swap(m_budget, taken.m_budget);
        std::swap(m_insideArchive, taken.m_insideArchive);
        std::swap(m_fd, taken.m_fd);
        std::swap(m_size, taken.m_size);
        std::swap(m_memory, taken.m_memory);
        std::swap(m_mapped, taken.m_mapped);
    }
    return *this;
}

Source::~Source()
{
    if (m_mapped)
        ::munmap(m_mapped, m_size);
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string_view Source::fileName() const
{
    const std::string_view name(m_displayName);
    // "mail.mbox > message 3 (Hi) > dir/a.pdf" yields "dir/a.pdf" here, then "a.pdf" after the
    // slash below.
    const std::size_t member = name.rfind(ReaderProtocol::PartSeparator);
    std::string_view last =
        member == std::string_view::npos ? name : name.substr(member + ReaderProtocol::PartSeparator.size());
    const std::size_t slash = last.rfind('/');
    return slash == std::string_view::npos ? last : last.substr(slash + 1);
}

std::string Source::procPath() const
{
    // Empty for an in-memory source, which has no descriptor to name.
    return m_fd >= 0 ? "/proc/self/fd/" + std::to_string(m_fd) : std::string();
}

std::string Source::head(std::size_t count) const
{
    if (m_fd < 0)
        return m_memory.substr(0, count);
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        // Reads at offset got, so a file shorter than count returns only the bytes it has.
        const ssize_t n = ::pread(m_fd, bytes.data() + got, count - got, static_cast<off_t>(got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::optional<std::string_view> Source::bytes()
{
    if (m_fd < 0)
        return std::string_view(m_memory);
    // mmap refuses a length of 0, so an empty file gives an empty view without mapping.
    if (m_size == 0)
        return std::string_view();
    if (!m_mapped) {
        void* mapped = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (mapped == MAP_FAILED)
            return std::nullopt;
        m_mapped = mapped;
    }
    return std::string_view(static_cast<const char*>(m_mapped), m_size);
}
