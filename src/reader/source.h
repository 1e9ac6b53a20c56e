// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "unpackbudget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One document to read: an open file or bytes held in memory (a member of a container), with the name the user
// sees ("outer > inner" for a member), how many containers deep it may still go, and the budget it draws on.
class Source final
{
public:
    // Takes ownership of fd, an open regular file.
    static Source ofFile(int fd, std::string displayName);
    // A member of container: its name becomes "container > memberName", its depth one more, its budget the
    // container's.
    // unpackedFrom: the budget of the archive it was unpacked from, when that is not the container's own.
    static Source ofMember(const Source& container, std::string memberName, std::string bytes,
                           UnpackBudget* unpackedFrom = nullptr);
    // Bytes in memory that are a whole document of their own (tests, and documents handed over in one piece).
    static Source ofBytes(std::string bytes, std::string displayName);
    // The same document turned into another form by a program (an Outlook message made an e-mail): its name, its
    // depth and the budget it draws on stay the original's, so that what it holds is named and bounded as the
    // original's would be.
    static Source ofConversion(const Source& original, std::string bytes);

    Source(Source&& other) noexcept;
    Source& operator=(Source&& other) noexcept;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source();

    const std::string& displayName() const { return m_displayName; }
    // The last part of the display name, whose extension breaks ties between kinds.
    std::string_view fileName() const;
    int depth() const { return m_depth; }
    UnpackBudget& budget() const { return *m_budget; }
    // True when the source was unpacked from an archive (however deep), whose budget it then draws on.
    bool insideArchive() const { return m_insideArchive; }
    std::uint64_t size() const { return m_size; }

    // The open descriptor, or -1 for bytes in memory.
    int fd() const { return m_fd; }
    // A path a library that insists on one can open: /proc/self/fd/N; "" for bytes in memory.
    std::string procPath() const;

    // Returns up to count bytes from the start.
    std::string head(std::size_t count) const;
    // Returns every byte: mapped for a file (nullopt when it cannot be), the bytes themselves in memory. The view
    // lives as long as this source.
    std::optional<std::string_view> bytes();

private:
    Source() = default;

    std::string m_displayName;
    int m_depth = 0;
    std::shared_ptr<UnpackBudget> m_budget;
    bool m_insideArchive = false;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::string m_memory;
    void* m_mapped = nullptr;
};
