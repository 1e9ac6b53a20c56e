// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "htmlpage.h"
#include "pagebuilder.h"
#include "readers.h"
#include "textdecoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

using namespace ReaderProtocol;

namespace {

// Elements whose start and end end a line of text.
constexpr std::array BlockElements{
    "address", "article", "aside",  "blockquote", "body",     "caption",    "center",  "dd",     "details", "dialog",
    "dir",     "div",     "dl",     "dt",         "fieldset", "figcaption", "figure",  "footer", "form",    "h1",
    "h2",      "h3",      "h4",     "h5",         "h6",       "header",     "hr",      "li",     "main",    "menu",
    "nav",     "ol",      "option", "p",          "pre",      "section",    "summary", "table",  "tbody",   "tfoot",
    "thead",   "title",   "tr",     "ul",         "legend",   "html",       "head",
};

bool isOneOf(const char* name, const auto& names)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return std::strcmp(n, name) == 0; });
}

const char* text(const xmlChar* value)
{
    return reinterpret_cast<const char*>(value);
}

// What the parser's callbacks build: the page, line by line, blanks collapsed as a browser collapses them.
struct HtmlText
{
    PageBuilder page;
    std::string line;
    int skipDepth = 0; // inside script, style or template: code, never text
    int preDepth = 0;
    int cellsInRow = 0;

    void endLine()
    {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            page.append(line.substr(first, line.find_last_not_of(' ') - first + 1));
            page.endLine();
        }
        line.clear();
    }

    void characters(const char* bytes, int length)
    {
        if (skipDepth > 0)
            return;
        const std::string_view chunk(bytes, static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            char c = chunk[i];
            // A no-break space separates digits as a blank does.
            if (c == '\xc2' && i + 1 < chunk.size() && chunk[i + 1] == '\xa0') {
                c = ' ';
                ++i;
            }
            if (preDepth > 0 && c == '\n') {
                endLine();
                continue;
            }
            if (c == '\n' || c == '\r' || c == '\t' || c == '\f')
                c = ' ';
            if (c == ' ' && preDepth == 0 && (line.empty() || line.back() == ' '))
                continue;
            line.push_back(c);
        }
    }
};

// True when a page says what its character set is: a byte order mark, or a declaration ("charset=" of a meta
// element, "encoding=" of an XML declaration) near its start, which libxml2 heeds.
bool namesItsCharacterSet(std::string_view bytes)
{
    if (bytes.starts_with("\xef\xbb\xbf") || bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff"))
        return true;
    std::string head(bytes.substr(0, 4096));
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return head.find("charset") != std::string::npos || head.find("encoding=") != std::string::npos;
}

HtmlText& state(void* context)
{
    auto* parser = static_cast<htmlParserCtxtPtr>(context);
    return *static_cast<HtmlText*>(parser->_private);
}

void startElement(void* context, const xmlChar* name, const xmlChar** attributes)
{
    HtmlText& html = state(context);
    const char* element = text(name);
    if (isOneOf(element, std::array{"script", "style", "template", "noembed", "noframes"})) {
        ++html.skipDepth;
        return;
    }
    if (std::strcmp(element, "pre") == 0)
        ++html.preDepth;
    if (std::strcmp(element, "br") == 0 || isOneOf(element, BlockElements))
        html.endLine();
    if (std::strcmp(element, "tr") == 0)
        html.cellsInRow = 0;
    if (std::strcmp(element, "td") == 0 || std::strcmp(element, "th") == 0) {
        if (html.cellsInRow++ > 0) {
            // The blank that ended the cell before (a line break between the cells' tags) is no part of it.
            while (!html.line.empty() && html.line.back() == ' ')
                html.line.pop_back();
            html.line += '\t';
        }
    }
    if (std::strcmp(element, "a") != 0 || !attributes)
        return;
    for (const xmlChar** attribute = attributes; attribute[0]; attribute += 2) {
        const char* value = text(attribute[1]);
        if (std::strcmp(text(attribute[0]), "href") != 0 || !value || strncasecmp(value, "tel:", 4) != 0)
            continue;
        // The number a link dials is read as a line of its own, whatever the link's text says.
        char* target = xmlURIUnescapeString(value + 4, 0, nullptr);
        const std::string saved = std::exchange(html.line, target ? std::string(target) : std::string());
        xmlFree(target);
        html.endLine();
        html.line = saved;
    }
}

void endElement(void* context, const xmlChar* name)
{
    HtmlText& html = state(context);
    const char* element = text(name);
    if (isOneOf(element, std::array{"script", "style", "template", "noembed", "noframes"})) {
        html.skipDepth = std::max(0, html.skipDepth - 1);
        return;
    }
    if (std::strcmp(element, "pre") == 0)
        html.preDepth = std::max(0, html.preDepth - 1);
    if (isOneOf(element, BlockElements))
        html.endLine();
}

void characters(void* context, const xmlChar* bytes, int length)
{
    state(context).characters(text(bytes), length);
}

// Script and style content comes here; anything else is text.
void cdataBlock(void* context, const xmlChar* bytes, int length)
{
    state(context).characters(text(bytes), length);
}

} // namespace

std::optional<PageAnswer> htmlPage(std::string_view bytes)
{
    // libxml2 reads a page that names no character set as UTF-8, and as Latin-1 once that fails: one written in
    // another (Windows-1251, Shift-JIS, ...) is decoded by the character set the text detector tells instead.
    std::string decoded;
    xmlCharEncoding encoding = XML_CHAR_ENCODING_NONE;
    if (!namesItsCharacterSet(bytes)) {
        const std::optional<TextEncoding> detected = detectTextEncoding(bytes.substr(0, KindHeadBytes));
        if (detected && *detected != "UTF-8") {
            decoded = decodeText(bytes, *detected);
            bytes = decoded;
            encoding = XML_CHAR_ENCODING_UTF8;
        }
    }
    htmlSAXHandler handler{};
    handler.startElement = startElement;
    handler.endElement = endElement;
    handler.characters = characters;
    handler.ignorableWhitespace = characters;
    handler.cdataBlock = cdataBlock;
    HtmlText html;
    // Fed in pieces, so a page of any size is parsed as a stream and never held as a tree.
    htmlParserCtxtPtr parser = htmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr, encoding);
    if (!parser)
        return std::nullopt;
    parser->_private = &html;
    htmlCtxtUseOptions(parser, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    constexpr std::size_t Piece = 256 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        const std::size_t size = std::min(Piece, bytes.size() - at);
        htmlParseChunk(parser, bytes.data() + at, static_cast<int>(size), 0);
    }
    htmlParseChunk(parser, nullptr, 0, 1);
    htmlFreeParserCtxt(parser);
    html.endLine();
    return html.page.take();
}

ReadOutcome readHtml(Source& source, const Request&, PageSink& sink)
{
    const std::optional<std::string_view> bytes = source.bytes();
    if (!bytes)
        return {DocumentState::CannotOpen, ENOMEM};
    std::optional<PageAnswer> page = htmlPage(*bytes);
    if (!page)
        return {DocumentState::CannotOpen, ENOMEM};
    if (!sink.open(1) || !sink.beginPage())
        return {};
    sink.endPage(std::move(*page));
    return {};
}
