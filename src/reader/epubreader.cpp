// SPDX-License-Identifier: GPL-3.0-or-later
#include "htmlpage.h"
#include "ooxmlpackage.h"
#include "readers.h"
#include "xmlstream.h"

#include <cerrno>
#include <map>

using namespace ReaderProtocol;

namespace {

// Returns the value of attribute of the first element called element in xml; "" when there is none, nullopt when
// the XML is not well-formed.
std::optional<std::string> firstAttribute(const std::string& xml, std::string_view element, const char* attribute)
{
    XmlStream stream(xml);
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            return std::nullopt;
        if (node == XmlStream::Node::Start && stream.localName() == element)
            return stream.attribute(attribute);
    }
    return std::string();
}

// The chapters of a book in reading order: the entries its package's spine names, through the manifest.
std::optional<std::vector<std::string>> spineOf(const std::string& packageName, const std::string& package)
{
    std::map<std::string, std::string> manifest; // id -> entry
    std::vector<std::string> order; // ids
    XmlStream stream(package);
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            return std::nullopt;
        if (node != XmlStream::Node::Start)
            continue;
        if (stream.localName() == "item")
            manifest[stream.attribute("id")] = resolvePartName(packageName, stream.attribute("href"));
        else if (stream.localName() == "itemref")
            order.push_back(stream.attribute("idref"));
    }
    std::vector<std::string> chapters;
    for (const std::string& id : order) {
        const auto item = manifest.find(id);
        if (item != manifest.end())
            chapters.push_back(item->second);
    }
    return chapters;
}

} // namespace

ReadOutcome readEpub(Source& source, const Request&, PageSink& sink)
{
    // An EPUB is a zip whose container file names the package, whose spine orders the chapters.
    OoxmlPackage book(source);
    const std::optional<std::string> container = book.read("META-INF/container.xml");
    if (!container)
        return book.failure();
    const std::optional<std::string> packageName = firstAttribute(*container, "rootfile", "full-path");
    if (!packageName || packageName->empty())
        return {DocumentState::Damaged};
    const std::optional<std::string> package = book.read(*packageName);
    if (!package)
        return book.failure();
    const std::optional<std::vector<std::string>> chapters = spineOf(*packageName, *package);
    if (!chapters)
        return {DocumentState::Damaged};

    if (!sink.open(static_cast<std::uint32_t>(chapters->size())))
        return {};
    for (const std::string& chapter : *chapters) {
        if (!sink.beginPage())
            return {};
        PageAnswer page;
        page.text = "\f";
        if (sink.pageWanted()) {
            const std::optional<std::string> xhtml = book.read(chapter);
            if (!xhtml)
                return book.failure();
            std::optional<PageAnswer> read = htmlPage(*xhtml);
            if (!read)
                return {DocumentState::CannotOpen, ENOMEM};
            page = std::move(*read);
        }
        if (!sink.endPage(std::move(page)))
            return {};
    }
    return {};
}
