// SPDX-License-Identifier: GPL-3.0-or-later
#include "outlookstorereader.h"

#include "readerprotocol.h"

#include <libpff.h>

#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A store's own folders nest far less deep than this in earnest. (Attached messages inside attached messages are
// bounded as containers inside containers are.)
constexpr int MostFolderDepth = 64;
// Passed to messageValue as an entry type, as libpff's own LIBPFF_ENTRY_TYPE constants are; its
// value is what textOf prints after "Cc".
constexpr std::uint32_t DisplayCc = 0x0e03;

// An item of libpff's, freed when it goes out of scope.
class Item final
{
public:
    // Copying is deleted, so each libpff item has one owner and is freed once, when that owner
    // goes out of scope.
    Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    ~Item() { libpff_item_free(&m_item, nullptr); }

    libpff_item_t* get() const { return m_item; }
    // Hands libpff the slot to fill. Each Item here is filled by exactly one get call right after
    // it is declared.
    libpff_item_t** out() { return &m_item; }

private:
    libpff_item_t* m_item = nullptr;
};

// Returns a UTF-8 value of item read by the pair of libpff's functions that give its size and then its bytes; ""
// when it has none.
template <typename Size, typename Value>
std::string utf8Of(Size size, Value value)
{
    // libpff's functions return 1 on success, so any other result, or a size of 0, gives "" rather
    // than an error.
    std::size_t bytes = 0;
    if (size(&bytes) != 1 || bytes == 0)
        return {};
    std::string text(bytes, '\0');
    if (value(reinterpret_cast<std::uint8_t*>(text.data()), bytes) != 1)
        return {};
    // The value is cut at its first NUL. For example, a reported size of 6 filled with "Hello" and
    // a NUL leaves the 5 characters "Hello".
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

std::string messageValue(libpff_item_t* message, std::uint32_t type)
{
    return utf8Of(
        [&](std::size_t* size) {
            return libpff_message_get_entry_value_utf8_string_size(message, type, size, nullptr);
        },
        [&](std::uint8_t* text, std::size_t size) {
            return libpff_message_get_entry_value_utf8_string(message, type, text, size, nullptr);
        });
}

// Makes a value safe as a header line or a path element: "a\r\nb" becomes "a  b", with one space
// per replaced character.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    return text;
}

// Walks the store depth first and hands each message, its body and its attachments to the sink.
// Every method returns false once the sink asks to stop, and each caller passes that straight up
// so the whole walk ends.
class StoreWalk final
{
public:
    explicit StoreWalk(ContainerSink& sink)
        : m_sink(sink)
    { }

    // Returns false when the sink asked to stop.
    bool folder(libpff_item_t* folder, std::vector<std::string> path, int depth)
    {
        // Reads a folder's own messages before its subfolders, so a folder's members reach the
        // sink ahead of those of the folders below it.
        int messages = 0;
        if (libpff_folder_get_number_of_sub_messages(folder, &messages, nullptr) == 1) {
            for (int i = 0; i < messages; ++i) {
                Item message;
                // Each member gets its own copy of the path, so a name pushed for one message
                // never leaks into the next.
                std::vector<std::string> at = path;
                if (libpff_folder_get_sub_message(folder, i, message.out(), nullptr) != 1) {
                    // A message libpff cannot give back is still reported, under its 1-based
                    // number, so the sink learns of every message the folder counts.
                    at.push_back("message " + std::to_string(i + 1));
                    if (!m_sink.unreadable(at, MemberState::Damaged))
                        return false;
                    continue;
                }
                at.push_back(messageName(message.get(), i + 1));
                if (!this->message(message.get(), std::move(at), 0))
                    return false;
            }
        }
        int folders = 0;
        // At depth 64 the folder's messages are still read, but its subfolders are dropped without
        // telling the sink. A folder whose subfolders cannot be counted ends here too.
        if (depth >= MostFolderDepth || libpff_folder_get_number_of_sub_folders(folder, &folders, nullptr) != 1)
            return true;
        for (int i = 0; i < folders; ++i) {
            Item sub;
            // A subfolder libpff cannot give back is skipped without a report, unlike a message.
            if (libpff_folder_get_sub_folder(folder, i, sub.out(), nullptr) != 1)
                continue;
            std::vector<std::string> at = path;
            std::string name = oneLine(
                utf8Of([&](std::size_t* size) { return libpff_folder_get_utf8_name_size(sub.get(), size, nullptr); },
                       [&](std::uint8_t* text, std::size_t size) {
                           return libpff_folder_get_utf8_name(sub.get(), text, size, nullptr);
                       }));
            // A folder without a name is called by its 1-based place, for example "folder 3".
            at.push_back(name.empty() ? "folder " + std::to_string(i + 1) : std::move(name));
            if (!this->folder(sub.get(), std::move(at), depth + 1))
                return false;
        }
        return true;
    }

private:
    // Gives "message 12 (Subject)", or just "message 12" when the subject is empty.
    static std::string messageName(libpff_item_t* message, int number)
    {
        const std::string subject = oneLine(messageValue(message, LIBPFF_ENTRY_TYPE_MESSAGE_SUBJECT));
        std::string name = "message " + std::to_string(number);
        if (!subject.empty())
            name += " (" + subject + ")";
        return name;
    }

    // The message's own text; rich is set to its body when Outlook kept it only as Rich Text, which is then read
    // as a document of its own.
    std::string textOf(libpff_item_t* message, std::string& rich)
    {
        std::string text;
        const auto add = [&text](const char* field, const std::string& value) {
            if (!value.empty())
                text += std::string(field) + ": " + oneLine(value) + '\n';
        };
        std::string from = messageValue(message, LIBPFF_ENTRY_TYPE_MESSAGE_SENDER_NAME);
        const std::string address = messageValue(message, LIBPFF_ENTRY_TYPE_MESSAGE_SENDER_EMAIL_ADDRESS);
        // With the name "Ann" and the address "a@x" this gives "Ann <a@x>". Without a name it
        // gives the address alone. An address equal to the name is not repeated.
        if (!address.empty() && address != from)
            from += from.empty() ? address : " <" + address + ">";
        add("From", from);
        add("To", messageValue(message, LIBPFF_ENTRY_TYPE_MESSAGE_DISPLAY_TO));
        add("Cc", messageValue(message, DisplayCc));
        add("Subject", messageValue(message, LIBPFF_ENTRY_TYPE_MESSAGE_SUBJECT));
        const std::string plain =
            utf8Of([&](std::size_t* size) { return libpff_message_get_plain_text_body_size(message, size, nullptr); },
                   [&](std::uint8_t* body, std::size_t size) {
                       return libpff_message_get_plain_text_body(message, body, size, nullptr);
                   });
        // Only one body is used, in this order: plain text, then HTML turned to text by the sink,
        // then RTF. So rich is set only when the other two are empty.
        if (!plain.empty()) {
            text += '\n' + plain + '\n';
        } else {
            const std::string html =
                utf8Of([&](std::size_t* size) { return libpff_message_get_html_body_size(message, size, nullptr); },
                       [&](std::uint8_t* body, std::size_t size) {
                           return libpff_message_get_html_body(message, body, size, nullptr);
                       });
            if (!html.empty()) {
                text += '\n' + m_sink.htmlText(html) + '\n';
            } else {
                rich =
                    utf8Of([&](std::size_t* size) { return libpff_message_get_rtf_body_size(message, size, nullptr); },
                           [&](std::uint8_t* body, std::size_t size) {
                               return libpff_message_get_rtf_body(message, body, size, nullptr);
                           });
            }
        }
        // The form feed ends the message's text as one page. A message with no headers and no body
        // gives just "\f".
        return text + '\f';
    }

    bool message(libpff_item_t* message, std::vector<std::string> path, int depth)
    {
        std::string rich;
        // The message's own text goes first, then its RTF body, then its attachments, all at paths
        // below the message's own.
        if (!m_sink.text(path, textOf(message, rich)))
            return false;
        if (!rich.empty()) {
            std::vector<std::string> at = path;
            at.push_back("body.rtf");
            if (!m_sink.member({std::move(at), std::move(rich), "application/rtf", nullptr}))
                return false;
        }
        int attachments = 0;
        // When libpff cannot count the attachments, the message ends here and the walk goes on.
        if (libpff_message_get_number_of_attachments(message, &attachments, nullptr) != 1)
            return true;
        for (int i = 0; i < attachments; ++i) {
            Item attachment;
            std::vector<std::string> at = path;
            if (libpff_message_get_attachment(message, i, attachment.out(), nullptr) != 1) {
                at.push_back("attachment " + std::to_string(i + 1));
                if (!m_sink.unreadable(at, MemberState::Damaged))
                    return false;
                continue;
            }
            // An attachment's values are read as a message's are: the same record set of the same item kind.
            std::string name = oneLine(messageValue(attachment.get(), LIBPFF_ENTRY_TYPE_ATTACHMENT_FILENAME_LONG));
            // Named by the attachment's long file name, or else by its place, for example
            // "attachment 2". The depth passes on unchanged, because only attached messages deepen
            // it.
            at.push_back(name.empty() ? "attachment " + std::to_string(i + 1) : std::move(name));
            if (!this->attachment(attachment.get(), std::move(at), depth))
                return false;
        }
        return true;
    }

    bool attachment(libpff_item_t* attachment, std::vector<std::string> path, int depth)
    {
        int type = LIBPFF_ATTACHMENT_TYPE_UNDEFINED;
        // An attachment of unknown type is reported as damaged and is not read.
        if (libpff_attachment_get_type(attachment, &type, nullptr) != 1)
            return m_sink.unreadable(path, MemberState::Damaged);
        if (type == LIBPFF_ATTACHMENT_TYPE_ITEM) {
            // The depth counts messages attached inside messages. The deepest one allowed is read,
            // and the one below it is reported as NestedTooDeep.
            if (depth >= ReaderProtocol::MaximumNesting)
                return m_sink.unreadable(path, MemberState::NestedTooDeep);
            Item attached;
            if (libpff_attachment_get_item(attachment, attached.out(), nullptr) != 1)
                return m_sink.unreadable(path, MemberState::Damaged);
            return message(attached.get(), std::move(path), depth + 1);
        }
        if (type != LIBPFF_ATTACHMENT_TYPE_DATA)
            return true; // a reference to a file elsewhere holds nothing to read here
        size64_t size = 0;
        if (libpff_attachment_get_data_size(attachment, &size, nullptr) != 1)
            return m_sink.unreadable(path, MemberState::Damaged);
        // The stored size is checked before the buffer is allocated, so an oversized entry is
        // reported instead of taking memory.
        if (size > MostAttachmentBytes)
            return m_sink.unreadable(path, MemberState::TooLarge);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::size_t got = 0;
        // Short reads go on from where they stopped. A read that returns 0 or less before the
        // buffer is full reports the attachment as damaged.
        while (got < bytes.size()) {
            const ssize_t n = libpff_attachment_data_read_buffer(
                attachment, reinterpret_cast<std::uint8_t*>(bytes.data() + got), bytes.size() - got, nullptr);
            if (n <= 0)
                return m_sink.unreadable(path, MemberState::Damaged);
            got += static_cast<std::size_t>(n);
        }
        // Unlike body.rtf, no type is given with the bytes.
        return m_sink.member({std::move(path), std::move(bytes), {}, nullptr});
    }

    ContainerSink& m_sink;
};

// libpff opens a store by its path: the file's own, through /proc, or a file in memory for a store held there.
int descriptorOf(const ContainerInput& input)
{
    // Duplicates the descriptor, so that the close at the end of read leaves the input's own
    // descriptor open.
    if (input.fd >= 0)
        return ::dup(input.fd);
    const int memory = ::memfd_create("store", MFD_CLOEXEC);
    if (memory < 0)
        return -1;
    std::string_view bytes = input.bytes;
    while (!bytes.empty()) {
        // Writes until every byte is in. A failed or empty write closes the memory file and
        // returns -1, which read turns into Damaged.
        const ssize_t n = ::write(memory, bytes.data(), bytes.size());
        if (n <= 0) {
            ::close(memory);
            return -1;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return memory;
}

} // namespace

OutlookStoreReader::Outcome OutlookStoreReader::read(const ContainerInput& input, ContainerSink& sink)
{
    const int fd = descriptorOf(input);
    if (fd < 0)
        return Outcome::Damaged;
    // libpff opens by path, so it reaches the same open file through /proc.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    libpff_file_t* file = nullptr;
    // The outcome stays Damaged unless the store opens and its root folder can be got. Stopped
    // means the sink asked to stop somewhere in the walk.
    Outcome outcome = Outcome::Damaged;
    if (libpff_file_initialize(&file, nullptr) == 1) {
        if (libpff_file_open(file, path.c_str(), LIBPFF_OPEN_READ, nullptr) == 1) {
            Item root;
            if (libpff_file_get_root_folder(file, root.out(), nullptr) == 1)
                outcome = StoreWalk(sink).folder(root.get(), {}, 0) ? Outcome::Read : Outcome::Stopped;
            libpff_file_close(file, nullptr);
        }
        libpff_file_free(&file, nullptr);
    }
    ::close(fd);
    return outcome;
}
