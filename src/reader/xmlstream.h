// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct _xmlTextReader;

// Notes, while it lives, whether libxml2 refused a part read on this thread for a text node past its limit
// (XML_MAX_TEXT_LENGTH, 10 MB, which holds as XML_PARSE_HUGE is never asked for): such a node is never held whole,
// and the document is refused for its size, not called damaged. The innermost one hears of it.
class XmlTextRunWatch final
{
public:
    XmlTextRunWatch();
    ~XmlTextRunWatch();
    XmlTextRunWatch(const XmlTextRunWatch&) = delete;
    XmlTextRunWatch& operator=(const XmlTextRunWatch&) = delete;

    bool refused() const { return m_refused; }
    // Tells the innermost watch of this thread, if any.
    static void noteRefusal();

private:
    XmlTextRunWatch* m_outer;
    bool m_refused = false;
};

// Reads one XML part of a document as a stream of nodes through libxml2's reader, so a part of any size is never
// held as a tree. Safe for hostile input: no network, no external entities or DTD loading, entities never
// expanded beyond the five built into XML, a document type declaration (which an office part never has) taken as
// damage, and nesting deeper than MaximumDepth refused.
class XmlStream final
{
public:
    static constexpr int MaximumDepth = 256;

    enum class Node {
        Start, // an element begins; isEmptyElement() tells whether it also ends here
        End,
        Text, // text or whitespace inside an element, entities decoded
        Done, // the end of the part
        Broken, // not well-formed XML, or refused (see above)
    };

    explicit XmlStream(std::string_view xml);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Moves to the next node that matters and says what it is. Once the part is Done or Broken, it stays so.
    Node next();
    // Passes over what lies inside the element that just started, its End too, so that next() goes on after it. A
    // part that ends or breaks inside it is Done or Broken at the next call of next().
    void skipElement();

    // The element's qualified name as the part spells it ("w:p"), for Start and End.
    std::string_view name() const;
    // The element's name without its prefix ("p"), for Start and End.
    std::string_view localName() const;
    bool isEmptyElement() const;
    // Returns the value of the current element's attribute called qualifiedName ("w:type"), "" when it has none.
    std::string attribute(const char* qualifiedName) const;
    // The text of a Text node.
    std::string_view text() const;
    int depth() const;

private:
    Node read();

    _xmlTextReader* m_reader = nullptr;
    std::optional<Node> m_end; // Done or Broken once the part has ended
};
