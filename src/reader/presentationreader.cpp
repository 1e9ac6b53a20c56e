// SPDX-License-Identifier: GPL-3.0-or-later
#include "ooxmlpackage.h"
#include "pagebuilder.h"
#include "readers.h"
#include "textlayout.h"
#include "xmlstream.h"

using namespace ReaderProtocol;

namespace {

// Lays out the text of a slide or of its notes (DrawingML paragraphs, tables). fields: whether the text of fields
// (a slide number, a date) is read. Returns false when the part is not well-formed.
bool layOutSlide(const std::string& xml, TextLayout& layout, bool fields)
{
    XmlStream stream(xml);
    bool inText = false;
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            return false;
        if (node == XmlStream::Node::Text) {
            if (inText)
                layout.append(stream.text());
            continue;
        }
        const std::string_view name = stream.name();
        const bool start = node == XmlStream::Node::Start;
        const bool ends = node == XmlStream::Node::End || stream.isEmptyElement();
        // The whole subtree is skipped, so content that an mc:AlternateContent repeats in its
        // Fallback is not read a second time, and field text (a slide number, a date) is dropped
        // when fields is false.
        if (start && (name == "mc:Fallback" || (!fields && name == "a:fld"))) {
            stream.skipElement();
            continue;
        }
        // TextLayout sees each element first. When it takes one by returning true, nothing below
        // looks at that element, so only the elements it passes on reach the a:t and a:br checks.
        if (layout.follow(name, "a:", start, ends))
            continue;
        if (name == "a:t") {
            // Text nodes count only between a start and an end of a:t. An empty <a:t/> is both a
            // start and an end, so it opens no text, and text between other elements (such as
            // indentation) is dropped.
            inText = start && !ends;
        } else if (start && name == "a:br") {
            layout.lineBreak();
        }
    }
    return true;
}

} // namespace

// Reads the main part and lists its slides in the order of their sldId elements, resolved through
// the main part's relationships. For each page the sink wants, it lays out the slide's text and
// then the text of each related notesSlide part.
ReadOutcome readPresentation(Source& source, const Request&, PageSink& sink)
{
    OoxmlPackage package(source);
    const std::string presentationPart = package.mainPart();
    const std::optional<std::string> presentation =
        presentationPart.empty() ? std::nullopt : package.read(presentationPart);
    // An empty main part name and an unreadable part both leave the outcome to package.failure().
    if (!presentation)
        return package.failure();

    const std::vector<OoxmlPackage::Relationship> related = package.relationships(presentationPart);
    std::vector<std::string> slides;
    XmlStream stream(*presentation);
    for (XmlStream::Node node = stream.next(); node != XmlStream::Node::Done; node = stream.next()) {
        if (node == XmlStream::Node::Broken)
            return {DocumentState::Damaged};
        // Matching on the local name takes sldId whatever prefix the part gives it.
        if (node != XmlStream::Node::Start || stream.localName() != "sldId")
            continue;
        const std::string id = stream.attribute("r:id");
        // A sldId whose r:id matches no relationship adds no slide, so the page count counts only
        // resolved slides. Each matching relationship adds its part once.
        for (const OoxmlPackage::Relationship& relationship : related) {
            if (relationship.id == id)
                slides.push_back(relationship.part);
        }
    }

    if (!sink.open(static_cast<std::uint32_t>(slides.size())))
        return {};
    PageBuilder page;
    for (std::size_t index = 0; index < slides.size(); ++index) {
        if (!sink.beginPage())
            return {};
        const std::string number = std::to_string(index + 1);
        // A page the sink does not want is still begun and ended, with whatever page.take()
        // yields, but its parts are never read.
        if (sink.pageWanted()) {
            const std::optional<std::string> slide = package.read(slides[index]);
            if (!slide)
                return package.failure();
            page.startPart("slide " + number);
            TextLayout layout([&](std::string line) {
                page.append(line);
                page.endLine();
            });
            // Fields are read on the slide but not on its notes.
            if (!layOutSlide(*slide, layout, true))
                return {DocumentState::Damaged};
            for (const OoxmlPackage::Relationship& relationship : package.relationships(slides[index])) {
                if (relationship.type != "notesSlide")
                    continue;
                const std::optional<std::string> notes = package.read(relationship.part);
                if (!notes)
                    return package.failure();
                std::vector<std::string> lines;
                TextLayout notesLayout([&](std::string line) { lines.push_back(std::move(line)); });
                if (!layOutSlide(*notes, notesLayout, false))
                    return {DocumentState::Damaged};
                // Trailing lines of only spaces and tabs are dropped; for example {"Hi", "", " "}
                // becomes {"Hi"}. Notes with nothing else then add no "notes of slide" part at
                // all.
                while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
                    lines.pop_back();
                if (lines.empty())
                    continue;
                page.startPart("notes of slide " + number);
                for (const std::string& line : lines) {
                    page.append(line);
                    page.endLine();
                }
            }
        }
        // A false from the sink ends the read at once with the default outcome, as does a false
        // from open or beginPage.
        if (!sink.endPage(page.take()))
            return {};
    }
    return {};
}
