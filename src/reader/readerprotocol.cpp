#include "readerprotocol.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReaderProtocol {

namespace {

// A frame larger than this is a broken stream, not a page.
constexpr std::uint32_t MaximumPayload = 512u * 1024u * 1024u;

void putNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

// Reads numbers from the front of a payload, failing once it runs short.
class Reader
{
public:
    explicit Reader(std::string_view data)
        : m_data(data)
    { }

    std::optional<std::uint32_t> number()
    {
        if (m_data.size() < 4)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_data[static_cast<size_t>(i)])) << (8 * i);
        m_data.remove_prefix(4);
        return value;
    }

    std::optional<std::string_view> bytes(std::size_t count)
    {
        if (m_data.size() < count)
            return std::nullopt;
        const std::string_view taken = m_data.substr(0, count);
        m_data.remove_prefix(count);
        return taken;
    }

    std::string_view rest() const { return m_data; }

private:
    std::string_view m_data;
};

} // namespace

std::string frame(FrameType type, std::string_view payload)
{
    std::string out;
    out.reserve(payload.size() + 5);
    out.push_back(static_cast<char>(type));
    putNumber(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

std::string helloFrame()
{
    std::string payload;
    putNumber(payload, Version);
    return frame(FrameType::Hello, payload);
}

std::string requestFrame(const Request& request)
{
    std::string payload;
    putNumber(payload, request.flags);
    putNumber(payload, request.firstPage);
    putNumber(payload, request.lastPage);
    putNumber(payload, static_cast<std::uint32_t>(request.path.size()));
    payload += request.path;
    payload += request.password;
    return frame(FrameType::Request, payload);
}

std::string stateFrame(const StateAnswer& answer)
{
    std::string payload;
    payload.push_back(static_cast<char>(answer.state));
    putNumber(payload, static_cast<std::uint32_t>(answer.error));
    putNumber(payload, answer.pageCount);
    return frame(FrameType::State, payload);
}

namespace {

std::string pageFrame(FrameType type, const ProgressAnswer& answer)
{
    std::string payload;
    putNumber(payload, answer.page);
    putNumber(payload, answer.pageCount);
    return frame(type, payload);
}

} // namespace

std::string progressFrame(const ProgressAnswer& answer)
{
    return pageFrame(FrameType::Progress, answer);
}

std::string recogniseFrame(const ProgressAnswer& answer)
{
    return pageFrame(FrameType::Recognise, answer);
}

std::optional<Frame> takeFrame(std::string& buffer, bool& broken)
{
    broken = false;
    Reader header(buffer);
    if (!header.bytes(1))
        return std::nullopt;
    const std::optional<std::uint32_t> length = header.number();
    if (!length)
        return std::nullopt;
    if (*length > MaximumPayload) {
        broken = true;
        return std::nullopt;
    }
    if (buffer.size() < 5 + static_cast<std::size_t>(*length))
        return std::nullopt;
    Frame taken{static_cast<FrameType>(buffer[0]), buffer.substr(5, *length)};
    buffer.erase(0, 5 + static_cast<std::size_t>(*length));
    return taken;
}

std::optional<std::uint32_t> parseHello(std::string_view payload)
{
    Reader reader(payload);
    return reader.number();
}

std::optional<Request> parseRequest(std::string_view payload)
{
    Reader reader(payload);
    Request request;
    const auto flags = reader.number();
    const auto first = reader.number();
    const auto last = reader.number();
    const auto pathLength = reader.number();
    if (!flags || !first || !last || !pathLength)
        return std::nullopt;
    const auto path = reader.bytes(*pathLength);
    if (!path)
        return std::nullopt;
    request.flags = *flags;
    request.firstPage = *first;
    request.lastPage = *last;
    request.path = std::string(*path);
    request.password = std::string(reader.rest());
    return request;
}

std::optional<StateAnswer> parseState(std::string_view payload)
{
    Reader reader(payload);
    const auto state = reader.bytes(1);
    const auto error = reader.number();
    const auto pageCount = reader.number();
    if (!state || !error || !pageCount || static_cast<std::uint8_t>((*state)[0]) > 7)
        return std::nullopt;
    return StateAnswer{static_cast<DocumentState>((*state)[0]), static_cast<std::int32_t>(*error), *pageCount};
}

std::optional<ProgressAnswer> parseProgress(std::string_view payload)
{
    Reader reader(payload);
    const auto page = reader.number();
    const auto pageCount = reader.number();
    if (!page || !pageCount)
        return std::nullopt;
    return ProgressAnswer{*page, *pageCount};
}

FileCheck checkFile(const std::string& path, bool keepOpen)
{
    FileCheck check;
    struct stat info
    { };
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        const int error = path.empty() ? ENOENT : errno;
        if (error == ENOENT || error == ENOTDIR) {
            check.state = DocumentState::NotFound;
        } else {
            check.state = DocumentState::CannotOpen;
            check.error = error;
        }
        return check;
    }
    if (!S_ISREG(info.st_mode)) {
        check.state = DocumentState::NotAFile;
        return check;
    }
    // Non-blocking, so a name swapped for a pipe since the look above cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        check.state = DocumentState::CannotOpen;
        check.error = errno;
        return check;
    }
    struct stat opened
    { };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        check.state = DocumentState::NotAFile;
        return check;
    }
    char head[5] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    check.startsAsPdf = got == 5 && std::string_view(head, 5) == "%PDF-";
    if (got < 0) {
        check.state = DocumentState::CannotOpen;
        check.error = errno;
        ::close(fd);
        return check;
    }
    if (keepOpen)
        check.fd = fd;
    else
        ::close(fd);
    return check;
}

} // namespace ReaderProtocol
