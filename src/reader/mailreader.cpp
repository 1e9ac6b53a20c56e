// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailreader.h"

#include <gmime/gmime.h>

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

struct GObjectUnref
{
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree
{
    void operator()(void* memory) const { g_free(memory); }
};
using GString = std::unique_ptr<char, GFree>;

void initialiseOnce()
{
    static const bool initialised = [] {
        g_mime_init();
        return true;
    }();
    (void)initialised;
}

// Returns the text with every control character (a folded header's line break among them) turned into a blank.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return text;
}

std::string bytesOf(GMimeStream* stream)
{
    const GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return array ? std::string(reinterpret_cast<const char*>(array->data), array->len) : std::string();
}

// An attachment's bytes, or why there are none.
struct Content
{
    std::string bytes;
    std::optional<MemberState> problem;
};

// Reads stream to its end, a piece at a time, up to MostAttachmentBytes: a huge attachment is never allocated whole.
Content readBounded(GMimeStream* stream)
{
    Content content;
    std::array<char, 64 * 1024> piece;
    for (;;) {
        const ssize_t got = g_mime_stream_read(stream, piece.data(), piece.size());
        if (got == 0 || (got < 0 && g_mime_stream_eos(stream)))
            return content;
        if (got < 0) {
            content.problem = MemberState::Damaged;
            return content;
        }
        if (content.bytes.size() + static_cast<std::uint64_t>(got) > MostAttachmentBytes) {
            content.bytes.clear();
            content.bytes.shrink_to_fit();
            content.problem = MemberState::TooLarge;
            return content;
        }
        content.bytes.append(piece.data(), static_cast<std::size_t>(got));
    }
}

// Returns a part's content with its transfer encoding (base64, quoted-printable, uuencode) undone, decoded as it is
// read from where the parser left it.
Content decodedContent(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* raw = content ? g_mime_data_wrapper_get_stream(content) : nullptr;
    if (!raw)
        return {};
    if (g_mime_stream_reset(raw) != 0)
        return {{}, MemberState::Damaged};
    const GObjectPtr<GMimeStream> decoded(g_mime_stream_filter_new(raw));
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);
    if (encoding == GMIME_CONTENT_ENCODING_BASE64 || encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
        encoding == GMIME_CONTENT_ENCODING_UUENCODE) {
        const GObjectPtr<GMimeFilter> filter(g_mime_filter_basic_new(encoding, FALSE));
        g_mime_stream_filter_add(GMIME_STREAM_FILTER(decoded.get()), filter.get());
    }
    try {
        const RecoverableAllocations recoverable;
        return readBounded(decoded.get());
    } catch (const std::bad_alloc&) {
        return {{}, MemberState::OutOfMemory};
    }
}

// Returns an attachment's bytes: a part's decoded content, or an attached message as it was written.
Content contentOf(GMimeObject* object)
{
    if (GMIME_IS_PART(object))
        return decodedContent(GMIME_PART(object));
    GMimeMessage* message =
        GMIME_IS_MESSAGE_PART(object) ? g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)) : nullptr;
    if (!message)
        return {{}, MemberState::Damaged};
    const GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new());
    if (g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, stream.get()) < 0)
        return {{}, MemberState::Damaged};
    return {bytesOf(stream.get()), std::nullopt};
}

std::string mimeTypeOf(GMimeObject* object)
{
    const GString type(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object)));
    return type ? std::string(type.get()) : std::string();
}

bool isType(GMimeObject* object, const char* type, const char* subtype)
{
    return g_mime_content_type_is_type(g_mime_object_get_content_type(object), type, subtype);
}

std::string subjectOf(GMimeMessage* message)
{
    const char* subject = g_mime_message_get_subject(message);
    return subject ? oneLine(subject) : std::string();
}

struct ParserOptionsFree
{
    void operator()(GMimeParserOptions* options) const { g_mime_parser_options_free(options); }
};

// The parser's options for one message, which note whether the parser left parts out for their nesting: GMime
// stops following parts past its own limit and says so only to this warning.
class NestingWatch final
{
public:
    NestingWatch()
        : m_options(g_mime_parser_options_new())
    {
        g_mime_parser_options_set_warning_callback(m_options.get(), &NestingWatch::warned, this);
    }

    GMimeParserOptions* options() const { return m_options.get(); }
    // Returns whether parts were left out since the last call.
    bool takeOverflow() { return std::exchange(m_overflow, false); }

private:
    static void warned(gint64, GMimeParserWarning warning, const gchar*, gpointer watch)
    {
        if (warning == GMIME_CRIT_NESTING_OVERFLOW)
            static_cast<NestingWatch*>(watch)->m_overflow = true;
    }

    std::unique_ptr<GMimeParserOptions, ParserOptionsFree> m_options;
    bool m_overflow = false;
};

// Walks one message: gathers its text and notes its attachments, then hands both to the sink, text first.
class MessageWalk final
{
public:
    MessageWalk(ContainerSink& sink, std::vector<std::string> path)
        : m_sink(sink)
        , m_path(std::move(path))
    { }

    // Returns false when the sink asked to stop. partsLeftOut: the parser left parts of it out for their nesting.
    bool walk(GMimeMessage* message, bool partsLeftOut)
    {
        addHeader("From", g_mime_message_get_from(message));
        addHeader("To", g_mime_message_get_to(message));
        addHeader("Cc", g_mime_message_get_cc(message));
        addHeader("Reply-To", g_mime_message_get_reply_to(message));
        if (const std::string subject = subjectOf(message); !subject.empty())
            m_text += "Subject: " + subject + '\n';
        if (GMimeObject* body = g_mime_message_get_mime_part(message))
            walkObject(body);
        m_text += '\f';
        if (!m_sink.text(m_path, std::move(m_text)))
            return false;
        if (partsLeftOut && !m_sink.unreadable(m_path, MemberState::PartsNestedTooDeep))
            return false;
        // Decoded one at a time as they are handed on, so a message costs the memory of its largest attachment.
        for (Attachment& attachment : m_attachments) {
            Content content = contentOf(attachment.object);
            const bool handedOn = !content.problem
                ? m_sink.member(
                      {std::move(attachment.path), std::move(content.bytes), mimeTypeOf(attachment.object), nullptr})
                : m_sink.unreadable(attachment.path, *content.problem);
            if (!handedOn)
                return false;
        }
        return true;
    }

private:
    void addHeader(const char* name, InternetAddressList* addresses)
    {
        if (!addresses || internet_address_list_length(addresses) == 0)
            return;
        const GString text(internet_address_list_to_string(addresses, nullptr, false));
        if (text && *text.get())
            m_text += std::string(name) + ": " + oneLine(text.get()) + '\n';
    }

    void addBody(std::string body)
    {
        // The blank line that parts a mailbox's messages is no part of the last body.
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.pop_back();
        if (body.empty())
            return;
        m_text += '\n' + body + '\n';
    }

    std::vector<std::string> partPath(std::string name) const
    {
        std::vector<std::string> path = m_path;
        path.push_back(oneLine(std::move(name)));
        return path;
    }

    void attach(GMimeObject* object, std::string name)
    {
        ++m_attachmentCount;
        if (name.empty())
            name = "attachment " + std::to_string(m_attachmentCount);
        m_attachments.push_back({object, partPath(std::move(name))});
    }

    void walkObject(GMimeObject* object)
    {
        if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (!inner)
                return;
            const char* fileName = g_mime_object_get_content_disposition_parameter(object, "filename");
            const std::string subject = subjectOf(inner);
            attach(object,
                   fileName ? std::string(fileName)
                            : (subject.empty() ? std::string("message") : "message (" + subject + ")"));
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            if (isType(object, "multipart", "alternative")) {
                // The same words twice would give every number twice: one alternative is read, plain text first.
                GMimeObject* chosen = nullptr;
                for (int i = 0; i < count && !chosen; ++i) {
                    GMimeObject* child = g_mime_multipart_get_part(multipart, i);
                    if (isType(child, "text", "plain"))
                        chosen = child;
                }
                if (!chosen && count > 0)
                    chosen = g_mime_multipart_get_part(multipart, count - 1);
                if (chosen)
                    walkObject(chosen);
                return;
            }
            for (int i = 0; i < count; ++i)
                walkObject(g_mime_multipart_get_part(multipart, i));
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        GMimePart* part = GMIME_PART(object);
        const char* fileName = g_mime_part_get_filename(part);
        const bool attachment = g_mime_part_is_attachment(part) || fileName;
        // A bounce report's copy of the headers of the message that bounced (text/rfc822-headers) is plain text too.
        if (!attachment && GMIME_IS_TEXT_PART(object) &&
            (isType(object, "text", "plain") || isType(object, "text", "html") ||
             isType(object, "text", "rfc822-headers"))) {
            const GString text(g_mime_text_part_get_text(GMIME_TEXT_PART(object)));
            const std::string body = text ? std::string(text.get()) : std::string();
            addBody(isType(object, "text", "html") ? m_sink.htmlText(body) : body);
            return;
        }
        attach(object, fileName ? std::string(fileName) : std::string());
    }

    ContainerSink& m_sink;
    std::vector<std::string> m_path;
    std::string m_text;
    struct Attachment
    {
        GMimeObject* object; // the message's own, alive as long as the walk
        std::vector<std::string> path;
    };

    std::vector<Attachment> m_attachments;
    int m_attachmentCount = 0;
};

GObjectPtr<GMimeStream> streamOf(const ContainerInput& input)
{
    if (input.fd >= 0) {
        // The message starts where the file does, wherever the descriptor was left.
        if (::lseek(input.fd, 0, SEEK_SET) != 0)
            return nullptr;
        const int own = ::dup(input.fd);
        return GObjectPtr<GMimeStream>(own >= 0 ? g_mime_stream_fs_new(own) : nullptr);
    }
    return GObjectPtr<GMimeStream>(g_mime_stream_mem_new_with_buffer(input.bytes.data(), input.bytes.size()));
}

// Returns a parser of input in the format given (it keeps its own reference to the stream), or null.
GObjectPtr<GMimeParser> parserOf(const ContainerInput& input, GMimeFormat format)
{
    initialiseOnce();
    const GObjectPtr<GMimeStream> stream = streamOf(input);
    if (!stream)
        return nullptr;
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), format);
    return parser;
}

} // namespace

MailReader::Outcome MailReader::readMessage(const ContainerInput& input, ContainerSink& sink)
{
    const GObjectPtr<GMimeParser> parser = parserOf(input, GMIME_FORMAT_MESSAGE);
    if (!parser)
        return Outcome::Damaged;
    // Parts stay where they are, read when asked for: a huge attachment is never copied whole.
    g_mime_parser_set_persist_stream(parser.get(), true);
    NestingWatch nesting;
    const GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nesting.options()));
    if (!message)
        return Outcome::Damaged;
    return MessageWalk(sink, {}).walk(message.get(), nesting.takeOverflow()) ? Outcome::Read : Outcome::Stopped;
}

MailReader::Outcome MailReader::readMailbox(const ContainerInput& input, ContainerSink& sink)
{
    const GObjectPtr<GMimeParser> parser = parserOf(input, GMIME_FORMAT_MBOX);
    if (!parser)
        return Outcome::Damaged;
    // Parts stay in the file, read when asked for, so a message costs memory only while it is walked.
    g_mime_parser_set_persist_stream(parser.get(), true);
    int index = 0;
    NestingWatch nesting;
    while (!g_mime_parser_eos(parser.get())) {
        const GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nesting.options()));
        if (!message)
            return index > 0 && g_mime_parser_eos(parser.get()) ? Outcome::Read : Outcome::Damaged;
        ++index;
        const std::string subject = subjectOf(message.get());
        std::string name = "message " + std::to_string(index);
        if (!subject.empty())
            name += " (" + subject + ")";
        if (!MessageWalk(sink, {std::move(name)}).walk(message.get(), nesting.takeOverflow()))
            return Outcome::Stopped;
    }
    return index > 0 ? Outcome::Read : Outcome::Damaged;
}
