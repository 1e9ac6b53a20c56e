// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxmlpackage.h"

#include "xmlstream.h"

using ReaderProtocol::DocumentState;

// Turns relationship targets into zip entry names and reads an Office Open XML package's parts
// through its ZipEntries. relationships() reads the .rels file in the _rels folder beside a part,
// skips external targets and resolves each target against that part. mainPart() looks in the
// package's own relationships (name "") for the officeDocument part. failure() maps the zip's
// recorded problem to a reading state.
std::string resolvePartName(const std::string& from, const std::string& target)
{
    std::vector<std::string> segments;
    std::string path = target;
    if (!target.empty() && target.front() == '/') {
        path = target.substr(1);
    } else {
        const std::size_t slash = from.rfind('/');
        path = (slash == std::string::npos ? std::string() : from.substr(0, slash + 1)) + target;
    }
    std::size_t start = 0;
    // The <= also takes the segment after the last slash. Example: from "word/document.xml" with
    // target "../media/a.png" gives "word/../media/a.png", which becomes "media/a.png"; a ".." at
    // the root is dropped, so no name climbs above the package.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments)
        resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

OoxmlPackage::OoxmlPackage(Source& source)
    : m_entries(source)
{ }

std::optional<std::string> OoxmlPackage::read(const std::string& name)
{
    return m_entries.read(name);
}

std::vector<OoxmlPackage::Relationship> OoxmlPackage::relationships(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    // For example, "xl/workbook.xml" reads "xl/_rels/workbook.xml.rels", and "" reads
    // "_rels/.rels".
    const std::optional<std::string> xml = read(folder + "_rels/" + file + ".rels");
    std::vector<Relationship> found;
    if (!xml)
        return found;
    XmlStream stream(*xml);
    // Malformed XML ends the loop but keeps the relationships found before it.
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done && node != XmlStream::Node::Broken;
         node = stream.next()) {
        if (node != XmlStream::Node::Start || stream.localName() != "Relationship" ||
            stream.attribute("TargetMode") == "External")
            continue;
        const std::string type = stream.attribute("Type");
        // When Type has no slash, rfind gives npos and npos + 1 wraps to 0, so the whole Type is
        // kept.
        found.push_back({stream.attribute("Id"), type.substr(type.rfind('/') + 1),
                         resolvePartName(name, stream.attribute("Target"))});
    }
    return found;
}

ReadOutcome OoxmlPackage::failure() const
{
    switch (m_entries.problem()) {
        case ZipEntries::Problem::Encrypted:
            return {DocumentState::Locked};
        case ZipEntries::Problem::TooLarge:
            return {DocumentState::UnpackRefused, m_entries.refusedLimit()};
        case ZipEntries::Problem::Damaged:
        // With no zip problem recorded, the part itself was missing or malformed.
        case ZipEntries::Problem::None:
            break;
    }
    return {DocumentState::Damaged};
}

std::string OoxmlPackage::mainPart()
{
    std::string main;
    for (const Relationship& relationship : relationships(""))
        main = relationship.type == "officeDocument" ? relationship.part : main;
    return main;
}
