// SPDX-License-Identifier: GPL-3.0-or-later
#include "xmlstream.h"

#include <climits>
#include <cstring>
#include <utility>

#include <libxml/xmlreader.h>

namespace {

thread_local XmlTextRunWatch* innermostWatch = nullptr;

// Errors are the reader's to judge; libxml2 would otherwise print them on standard error. Its refusal of a text
// node past its limit comes as a failed allocation in these words.
void takeError(void*, xmlErrorPtr error)
{
    if (error && error->code == XML_ERR_NO_MEMORY && error->message &&
        std::strstr(error->message, "huge text node") != nullptr)
        XmlTextRunWatch::noteRefusal();
}

std::string_view view(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

} // namespace

XmlTextRunWatch::XmlTextRunWatch()
    : m_outer(std::exchange(innermostWatch, this))
{ }

XmlTextRunWatch::~XmlTextRunWatch()
{
    innermostWatch = m_outer;
}

void XmlTextRunWatch::noteRefusal()
{
    if (innermostWatch)
        innermostWatch->m_refused = true;
}

XmlStream::XmlStream(std::string_view xml)
{
    // Without XML_PARSE_NOENT, XML_PARSE_DTDLOAD and XML_PARSE_HUGE: entities stay references, no outside file or
    // address is ever fetched, and libxml2's own caps on depth and sizes hold.
    if (xml.size() <= static_cast<std::size_t>(INT_MAX)) {
        m_reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    }
    if (m_reader)
        xmlTextReaderSetStructuredErrorHandler(m_reader, takeError, nullptr);
}

XmlStream::~XmlStream()
{
    if (m_reader)
        xmlFreeTextReader(m_reader);
}

XmlStream::Node XmlStream::next()
{
    if (m_end)
        return *m_end;
    const Node node = read();
    if (node == Node::Done || node == Node::Broken)
        m_end = node;
    return node;
}

void XmlStream::skipElement()
{
    if (!m_reader || isEmptyElement())
        return;
    const int element = depth();
    for (Node node = next(); node != Node::Done && node != Node::Broken; node = next()) {
        if (node == Node::End && depth() == element)
            return;
    }
}

XmlStream::Node XmlStream::read()
{
    if (!m_reader)
        return Node::Broken;
    for (;;) {
        const int status = xmlTextReaderRead(m_reader);
        if (status == 0)
            return Node::Done;
        if (status < 0)
            return Node::Broken;
        if (xmlTextReaderDepth(m_reader) > MaximumDepth)
            return Node::Broken;
        switch (xmlTextReaderNodeType(m_reader)) {
            case XML_READER_TYPE_ELEMENT:
                return Node::Start;
            case XML_READER_TYPE_END_ELEMENT:
                return Node::End;
            case XML_READER_TYPE_TEXT:
            case XML_READER_TYPE_CDATA:
            case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            case XML_READER_TYPE_WHITESPACE:
                return Node::Text;
            case XML_READER_TYPE_DOCUMENT_TYPE:
            case XML_READER_TYPE_ENTITY_REFERENCE:
                // An office part declares no entities; one that does is built to attack whatever reads it.
                return Node::Broken;
            default:
                break;
        }
    }
}

std::string_view XmlStream::name() const
{
    return view(xmlTextReaderConstName(m_reader));
}

std::string_view XmlStream::localName() const
{
    return view(xmlTextReaderConstLocalName(m_reader));
}

bool XmlStream::isEmptyElement() const
{
    return xmlTextReaderIsEmptyElement(m_reader) == 1;
}

std::string XmlStream::attribute(const char* qualifiedName) const
{
    xmlChar* value = xmlTextReaderGetAttribute(m_reader, reinterpret_cast<const xmlChar*>(qualifiedName));
    if (!value)
        return {};
    std::string copy(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return copy;
}

std::string_view XmlStream::text() const
{
    return view(xmlTextReaderConstValue(m_reader));
}

int XmlStream::depth() const
{
    return xmlTextReaderDepth(m_reader);
}
