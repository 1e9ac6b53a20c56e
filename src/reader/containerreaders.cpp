// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivereader.h"
#include "documentkind.h"
#include "mailreader.h"
#include "readers.h"
#include "separatereader.h"
#include "unpackbudget.h"

using namespace ReaderProtocol;

namespace {

// A text inside a container up to this size is read in the worker itself (see MemberDispatch::member).
constexpr std::uint64_t ApartTextBytes = std::uint64_t{1} << 20;

std::string joined(const std::vector<std::string>& path)
{
    std::string name;
    for (const std::string& level : path)
        name += (name.empty() ? "" : std::string(PartSeparator)) + level;
    return name;
}

// Hands the parts of one container back to the dispatch, each as a Source of its own, and tells the program where
// each begins and which could not be read. Part names are the names below the requested file, as results carry
// them after the file's own name.
class MemberDispatch final : public ContainerSink
{
public:
    MemberDispatch(Source& container, const Request& request, PageSink& sink)
        : m_container(container)
        , m_request(request)
        , m_sink(sink)
    { }

    bool handedOn() const { return m_handedOn; }

    // Returns the name of what lies at path below the container, below the requested file.
    std::string partName(const std::vector<std::string>& path) const
    {
        const std::string& whole = m_container.displayName();
        const std::string outer = m_request.path + std::string(PartSeparator);
        std::string name = whole.starts_with(outer) ? whole.substr(outer.size()) : std::string();
        const std::string below = joined(path);
        if (!below.empty())
            name += (name.empty() ? "" : std::string(PartSeparator)) + below;
        return name;
    }

    bool text(const std::vector<std::string>& path, std::string text) override
    {
        m_handedOn = true;
        if (!m_sink.beginPart(partName(path), DocumentKind::Mail))
            return false;
        return m_sink.beginPage() && m_sink.endPage({{}, std::move(text)});
    }

    bool member(ContainerMember member) override
    {
        m_handedOn = true;
        const std::string name = partName(member.path);
        // An archive's member draws on that archive's budget; a message's attachment, which unpacked nothing on its
        // way here, on that of the archives around the message, if any.
        Source source = Source::ofMember(m_container, joined(member.path), std::move(member.bytes), member.budget);
        const DocumentKind kind = detectKind(source);
        if (!m_sink.beginPart(name, kind))
            return false;
        const bool container = kind == DocumentKind::Mail || kind == DocumentKind::Zip || kind == DocumentKind::Archive;
        // Only a container may hold the part asked for; another document's pages would all be passed over. Past
        // the last page asked for, nothing more is read.
        if (!container && !m_sink.partWanted())
            return true;
        if (m_sink.rangeDone())
            return false;
        // A document is read apart, so that one which hangs, runs out of memory or crashes costs only itself; a
        // container is read here, and each document in it apart. A small text is read here too: its reading takes
        // time and memory in proportion to its few bytes, and an archive of thousands of them would otherwise
        // cost thousands of processes.
        const bool smallText = kind == DocumentKind::Text && source.size() < ApartTextBytes;
        const bool apart = !container && !smallText && m_request.pageSeconds != 0;
        const ReadOutcome outcome =
            apart ? readSeparately(source, m_memberRequest, m_sink) : readDocument(source, m_memberRequest, m_sink);
        if (m_sink.isGone())
            return false;
        // Said at once: the program's time limit waits for a sign of progress.
        if (outcome.state != DocumentState::Readable &&
            !(m_sink.partUnreadable(name, {outcome.state, outcome.error, 0, kind}) && m_sink.flush()))
            return false;
        // Running out of budget inside an archive ran the archives around it out too: they stop. A message's
        // attachment that ran out of its own costs only itself.
        return !(source.insideArchive() && source.budget().exceeded());
    }

    bool unreadable(const std::vector<std::string>& path, MemberState state) override
    {
        m_handedOn = true;
        switch (state) {
            case MemberState::Protected:
                return m_sink.partUnreadable(partName(path), {DocumentState::Locked, 0, 0, DocumentKind::Unknown});
            case MemberState::TooLarge:
                return m_sink.partUnreadable(
                    partName(path),
                    {DocumentState::UnpackRefused, wholeMebibytes(MostAttachmentBytes), 0, DocumentKind::Unknown});
            case MemberState::PartsNestedTooDeep:
                // Said of the message itself, whose other parts were read: the error tells it from a container
                // nested too deep.
                return m_sink.partUnreadable(
                    partName(path), {DocumentState::NestedTooDeep, MimePartsNestedTooDeep, 0, DocumentKind::Mail});
            case MemberState::OutOfMemory:
                return m_sink.partUnreadable(partName(path), {DocumentState::OutOfMemory, 0, 0, DocumentKind::Unknown});
            case MemberState::Damaged:
                break;
        }
        return m_sink.partUnreadable(partName(path),
                                     {DocumentState::Damaged, PackedBytesDamaged, 0, DocumentKind::Unknown});
    }

    bool unsupportedMethod(const std::vector<std::string>& path, int method) override
    {
        m_handedOn = true;
        return m_sink.partUnreadable(partName(path),
                                     {DocumentState::MethodUnsupported, method, 0, DocumentKind::Unknown});
    }

    std::string htmlText(std::string_view html) override;

private:
    // The request for each member: all of it, whole, where the container's request counted its members.
    static Request memberRequest(Request request)
    {
        if ((request.flags & RangeOfMembers) != 0) {
            request.firstPage = 1;
            request.lastPage = 0;
        }
        request.flags &= ~(CountPagesOnly | RangeOfMembers);
        return request;
    }

    Source& m_container;
    const Request& m_request;
    Request m_memberRequest = memberRequest(m_request);
    PageSink& m_sink;
    bool m_handedOn = false;
};

std::string MemberDispatch::htmlText(std::string_view html)
{
    // Read by the web page reader into pages of its own, which become the message's body.
    std::string frames;
    PageSink capture(
        [&frames](const std::string& more) {
            frames += more;
            return true;
        },
        1, 0);
    Source page = Source::ofBytes(std::string(html), "body.html");
    if (readDocument(page, m_request, capture).state != DocumentState::Readable)
        return {};
    capture.finish(DocumentState::Readable, 0);
    std::string text;
    std::string error;
    while (const std::optional<Frame> frame = takeFrame(frames, error)) {
        if (frame->type != FrameType::Page)
            continue;
        if (const Decoded<PageAnswer> answer = parsePage(frame->payload))
            text += answer->text;
    }
    // The body is part of the message's one page.
    std::erase(text, '\f');
    return text;
}

ContainerInput inputOf(Source& source)
{
    ContainerInput input;
    input.fd = source.fd();
    if (input.fd < 0)
        input.bytes = source.bytes().value_or(std::string_view());
    input.size = source.size();
    input.name = std::string(source.fileName());
    // An archive's budget is its own; one unpacked from another draws on that one's too.
    input.budget = source.insideArchive() ? &source.budget() : nullptr;
    return input;
}

// Returns the outcome of a container whose reader stopped in state: the state itself when nothing was read, for
// the file as a whole; otherwise the pages so far stand and the container's own name says what stopped it.
ReadOutcome containerOutcome(DocumentState state, DocumentKind kind, const MemberDispatch& members, PageSink& sink,
                             int error = 0)
{
    if (state == DocumentState::Readable)
        return {};
    if (!members.handedOn())
        return {state, error};
    sink.partUnreadable(members.partName({}), {state, error, 0, kind});
    return {};
}

} // namespace

ReadOutcome readMail(Source& source, const Request& request, PageSink& sink)
{
    MemberDispatch members(source, request, sink);
    const ContainerInput input = inputOf(source);
    const bool mailbox = source.head(5) == "From ";
    if (!sink.open(0))
        return {};
    const MailReader::Outcome outcome =
        mailbox ? MailReader::readMailbox(input, members) : MailReader::readMessage(input, members);
    return containerOutcome(outcome == MailReader::Outcome::Damaged ? DocumentState::Damaged : DocumentState::Readable,
                            DocumentKind::Mail, members, sink);
}

ReadOutcome readArchive(Source& source, const Request& request, PageSink& sink, ArchiveMembers range)
{
    MemberDispatch members(source, request, sink);
    const ContainerInput input = inputOf(source);
    if (!sink.open(0))
        return {};
    switch (ArchiveReader::read(input, members, range)) {
        case ArchiveReader::Outcome::Read:
        case ArchiveReader::Outcome::Stopped:
            return {};
        case ArchiveReader::Outcome::Damaged:
            return containerOutcome(DocumentState::Damaged, DocumentKind::Archive, members, sink);
        case ArchiveReader::Outcome::Protected:
            return containerOutcome(DocumentState::Locked, DocumentKind::Archive, members, sink);
        case ArchiveReader::Outcome::Refused:
            return containerOutcome(DocumentState::UnpackRefused, DocumentKind::Archive, members, sink,
                                    wholeMebibytes(UnpackBudget::limitFor(input.size)));
    }
    return {};
}

ReadOutcome readZip(Source& source, const Request& request, PageSink& sink)
{
    // Only the zip that was asked for is read in ranges of its members; a member's pages are all its own.
    if ((request.flags & RangeOfMembers) == 0 || source.insideArchive() || !request.part.empty())
        return readArchive(source, request, sink);
    sink.readerKeepsRange();
    const ArchiveMembers range{request.firstPage, request.lastPage};
    if ((request.flags & CountPagesOnly) == 0)
        return readArchive(source, request, sink, range);
    // Worth ranges when its members would not unpack past its budget as a whole: that one is refused whole.
    const ContainerInput input = inputOf(source);
    const std::optional<ArchiveTally> tally = ArchiveReader::tally(input);
    const bool ranges = tally && tally->fitsBudgetOf(input.size);
    sink.open(ranges ? tally->members : 0);
    return {};
}
