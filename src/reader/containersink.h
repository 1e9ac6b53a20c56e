// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class UnpackBudget;

// A container to be read: an open file or bytes in memory.
struct ContainerInput
{
    int fd = -1; // read from here when not -1 (the reader does not close it)
    std::string_view bytes; // otherwise these
    std::uint64_t size = 0; // the container's size in bytes
    std::string name; // its last name (a file's name, or a member's), for what a lone compressed file holds
    UnpackBudget* budget = nullptr; // of the archive around this one; null at the outside
};

// Why a part of a container could not be read.
enum class MemberState : std::uint8_t {
    Protected, // encrypted
    Damaged, // its bytes cannot be unpacked or decoded
    TooLarge, // its bytes would pass the most a message's attachment may decode to (MostAttachmentBytes)
    PartsNestedTooDeep, // a message whose parts nest deeper than GMime follows: those parts were left out
    OutOfMemory, // its bytes did not fit the reader's memory as they were unpacked
};

// While one lives on this thread, an allocation that fails under the worker's memory cap throws std::bad_alloc
// (the worker's new handler asks), where it would otherwise end the worker: a container's part being unpacked then
// costs only itself.
class RecoverableAllocations final
{
public:
    RecoverableAllocations() { ++s_depth; }
    ~RecoverableAllocations() { --s_depth; }
    RecoverableAllocations(const RecoverableAllocations&) = delete;
    RecoverableAllocations& operator=(const RecoverableAllocations&) = delete;

    static bool active() { return s_depth > 0; }

private:
    static inline thread_local int s_depth = 0;
};

// The most bytes one attachment of a message decodes to: it is held whole while it is read, and mail never carries
// one this large in earnest. A larger one costs only itself.
inline constexpr std::uint64_t MostAttachmentBytes = std::uint64_t{128} << 20;

// A part of a container for the reader of its own kind: a message's attachment, an archive's file.
struct ContainerMember
{
    std::vector<std::string> path; // names below the container, outermost first, as the container gives them
    std::string bytes;
    std::string mimeType; // what a message declares for it; empty when unknown
    UnpackBudget* budget = nullptr; // of the innermost archive it was unpacked from, for archives inside it
};

// Where a container's reader puts what it finds, in order. Every call returns false when reading must stop (the
// program has gone, a limit was reached); the reader then stops at once.
class ContainerSink
{
public:
    virtual ~ContainerSink() = default;

    // Text the container holds itself (a message's headers and body) at path (empty for the container itself),
    // one page ending in a form feed.
    virtual bool text(const std::vector<std::string>& path, std::string text) = 0;
    virtual bool member(ContainerMember member) = 0;
    virtual bool unreadable(const std::vector<std::string>& path, MemberState state) = 0;
    // A member packed by a compression method that cannot be unpacked; method: a zip's number for it, 0 when not
    // known.
    virtual bool unsupportedMethod(const std::vector<std::string>& path, int method)
    {
        (void)method;
        return unreadable(path, MemberState::Damaged);
    }
    // Returns the readable text of an HTML body.
    virtual std::string htmlText(std::string_view html) = 0;
};
