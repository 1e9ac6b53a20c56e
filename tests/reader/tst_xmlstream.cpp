// SPDX-License-Identifier: GPL-3.0-or-later
#include "xmlstream.h"

#include <QTest>

namespace {

// Returns what the stream says node by node, as "<name>" for a start ("<name/>" when it also ends there),
// "</name>", "'text'", and "done" or "broken" for the end.
std::string traceOf(XmlStream& stream)
{
    // Each node is written out with a space before it, so a part gives for example "<a> 'b' </a>
    // done".
    std::string trace;
    for (;;) {
        const XmlStream::Node node = stream.next();
        if (!trace.empty())
            trace += ' ';
        switch (node) {
            case XmlStream::Node::Start:
                // An element written as <br/> yields only this Start node; the traces show no End
                // node for it.
                trace += '<' + std::string(stream.name()) + (stream.isEmptyElement() ? "/>" : ">");
                break;
            case XmlStream::Node::End:
                trace += "</" + std::string(stream.name()) + '>';
                break;
            case XmlStream::Node::Text:
                trace += '\'' + std::string(stream.text()) + '\'';
                break;
            case XmlStream::Node::Done:
                return trace + "done";
            case XmlStream::Node::Broken:
                return trace + "broken";
        }
    }
}

// Returns elements nested depth deep, the innermost empty.
std::string nested(int depth)
{
    // For example, nested(2) gives "<e><e></e></e>".
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<e>";
    for (int i = 0; i < depth; ++i)
        xml += "</e>";
    return xml;
}

} // namespace

class TestXmlStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a part and the trace traceOf is expected to return for it.
    void theStreamGivesTheNodesThatMatter_data()
    {
        QTest::addColumn<std::string>("xml");
        QTest::addColumn<std::string>("trace");

        // Attributes leave no trace, and the namespace prefix stays in the name.
        QTest::newRow("elements, attributes, text, an empty element")
            << std::string("<w:p w:rsid=\"00A1\"><w:t>Call</w:t><w:br/></w:p>")
            << std::string("<w:p> <w:t> 'Call' </w:t> <w:br/> </w:p> done");
        // &#x2B; decodes to '+', and &#160; decodes to the two UTF-8 bytes C2 A0.
        QTest::newRow("the five entities of XML and character references, decoded")
            << std::string("<t>&lt;&amp;&gt;&quot;&apos; &#x2B;1&#160;212</t>")
            << std::string("<t> '<&>\"' +1\xc2\xa0"
                           "212' </t> done");
        QTest::newRow("CDATA is text") << std::string("<t><![CDATA[1 < 2 & 3]]></t>")
                                       << std::string("<t> '1 < 2 & 3' </t> done");
        // None of the declaration, the comment or the processing instruction shows up as a node,
        // so only the text "b" remains.
        QTest::newRow("declaration, comment and processing instruction pass unseen")
            << std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><!-- 212 555 0147 --><?pi x?>b</a>")
            << std::string("<a> 'b' </a> done");
        // Whitespace-only text between elements is reported as Text like any other text.
        QTest::newRow("whitespace between elements is text")
            << std::string("<a>\n <b/>\n</a>") << std::string("<a> '\n ' <b/> '\n' </a> done");
        // The Latin-1 byte FC comes out as the UTF-8 pair C3 BC.
        QTest::newRow("a declared character set is decoded to UTF-8")
            << std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>M\xfcller</a>")
            << std::string("<a> 'M\xc3\xbcller' </a> done");

        // Refused as built to attack whatever reads it: no office part has them.
        QTest::newRow("an internal entity")
            << std::string("<!DOCTYPE a [<!ENTITY e \"212 555 0147\">]><a>&e;</a>") << std::string("broken");
        // In these rows the expected trace is just "broken", with no node given before the
        // failure, not even the root start.
        QTest::newRow("an external entity")
            << std::string("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>")
            << std::string("broken");
        QTest::newRow("a document type loaded from outside")
            << std::string("<!DOCTYPE a SYSTEM \"http://example.com/a.dtd\"><a/>") << std::string("broken");
        QTest::newRow("an entity declared nowhere") << std::string("<a>&e;</a>") << std::string("broken");

        // Here too the failure is reported before any node, unlike a part cut short, which first
        // yields the nodes read so far.
        QTest::newRow("tags that do not match") << std::string("<a><b>x</a>") << std::string("broken");
        QTest::newRow("cut short inside an element") << std::string("<a><b>212 555") << std::string("<a> <b> broken");
        QTest::newRow("two root elements") << std::string("<a/><b/>") << std::string("broken");
        QTest::newRow("no XML at all") << std::string("PK\x03\x04 not a part") << std::string("broken");
        // An empty input is Broken, not Done.
        QTest::newRow("nothing") << std::string() << std::string("broken");
    }
    void theStreamGivesTheNodesThatMatter()
    {
        QFETCH(std::string, xml);
        QFETCH(std::string, trace);
        XmlStream stream(xml);
        // Traces are compared as QByteArray so that QCOMPARE can print both sides when they
        // differ.
        QCOMPARE(QByteArray::fromStdString(traceOf(stream)), QByteArray::fromStdString(trace));
        // Once ended, it stays so.
        const XmlStream::Node end = trace.ends_with("done") ? XmlStream::Node::Done : XmlStream::Node::Broken;
        // Whether the stream ended Done or Broken, later calls to next keep returning that same
        // node.
        QCOMPARE(stream.next(), end);
        QCOMPARE(stream.next(), end);
    }

    void nestingDeeperThanTheLimitIsRefused_data()
    {
        QTest::addColumn<std::string>("xml");
        QTest::addColumn<bool>("read");

        // The root element lies at depth 0.
        QTest::newRow("at the limit") << nested(XmlStream::MaximumDepth + 1) << true;
        // The root element sits at depth 0, so nested(MaximumDepth + 2) puts its innermost element
        // at MaximumDepth + 1.
        QTest::newRow("one deeper") << nested(XmlStream::MaximumDepth + 2) << false;
        // Each "<e>" is three characters long, so inserting at MaximumDepth * 3 places the "x"
        // right after the last opening tag. For a depth of 2 this gives "<e><e>x</e></e>". Wrapped
        // in <a>, that text lies one level below the deepest allowed element.
        QTest::newRow("text one deeper") << "<a>" +
                nested(XmlStream::MaximumDepth).insert(XmlStream::MaximumDepth * 3, "x") +
                "</a>" << false;
        QTest::newRow("far deeper") << nested(100000) << false;
    }
    // The test tracks the deepest depth reported over every node. It checks that depth never
    // passes MaximumDepth, even in parts that break, and that a part read to the end reaches the
    // limit exactly.
    void nestingDeeperThanTheLimitIsRefused()
    {
        QFETCH(std::string, xml);
        QFETCH(bool, read);
        XmlStream stream(xml);
        int deepest = 0;
        XmlStream::Node node = stream.next();
        for (; node != XmlStream::Node::Done && node != XmlStream::Node::Broken; node = stream.next())
            deepest = std::max(deepest, stream.depth());
        QCOMPARE(node, read ? XmlStream::Node::Done : XmlStream::Node::Broken);
        QVERIFY(deepest <= XmlStream::MaximumDepth);
        if (read)
            QCOMPARE(deepest, XmlStream::MaximumDepth);
    }

    // Each row gives a part, the name of the element to skip, and the trace expected after
    // skipping it.
    void skippingAnElementGoesOnAfterIt_data()
    {
        QTest::addColumn<std::string>("xml");
        QTest::addColumn<std::string>("skipped");
        QTest::addColumn<std::string>("after");

        // As a reader skips Word's copy for older readers, whose elements may bear the name of what holds them.
        QTest::newRow("an element with one of its own name inside")
            << std::string("<r><x><y>1</y><x>2<x/></x></x><b>3</b></r>") << std::string("x")
            << std::string("<b> '3' </b> </r> done");
        // Skipping an empty element goes straight on to the element that follows it.
        QTest::newRow("an empty element")
            << std::string("<r><x/><b/></r>") << std::string("x") << std::string("<b/> </r> done");
        // Skipping the root leaves only the end of the part.
        QTest::newRow("the root element") << std::string("<r><x>1</x></r>") << std::string("r") << std::string("done");
        // A failure inside the skipped element shows up as Broken on the next call.
        QTest::newRow("a part that breaks inside it")
            << std::string("<r><x><y>1</y>") << std::string("x") << std::string("broken");
    }
    void skippingAnElementGoesOnAfterIt()
    {
        QFETCH(std::string, xml);
        QFETCH(std::string, skipped);
        QFETCH(std::string, after);
        XmlStream stream(xml);
        XmlStream::Node node = stream.next();
        // The loop also stops on any End node, so the element to skip must start before the first
        // end tag. Otherwise the check on the next line fails.
        while (node == XmlStream::Node::Text || (node == XmlStream::Node::Start && stream.name() != skipped))
            node = stream.next();
        QCOMPARE(node, XmlStream::Node::Start);
        stream.skipElement();
        // The trace begins with the first node after the skipped element's end.
        QCOMPARE(QByteArray::fromStdString(traceOf(stream)), QByteArray::fromStdString(after));
    }

    void namesAndAttributes()
    {
        // The first next() gives the root; the second gives w:br, a child of the root.
        XmlStream stream("<w:document xmlns:w=\"urn:w\"><w:br w:type=\"page\" w:clear=\"&amp;\"/></w:document>");
        QCOMPARE(stream.next(), XmlStream::Node::Start);
        QCOMPARE(stream.next(), XmlStream::Node::Start);
        QCOMPARE(stream.name(), std::string_view("w:br"));
        QCOMPARE(stream.localName(), std::string_view("br"));
        QCOMPARE(stream.depth(), 1);
        // Attributes are looked up by their full prefixed name, and their values come back with
        // entities decoded.
        QCOMPARE(stream.attribute("w:type"), std::string("page"));
        QCOMPARE(stream.attribute("w:clear"), std::string("&"));
        // Both a bare name and a missing attribute give an empty string, so an absent attribute
        // cannot be told apart from an empty value.
        QCOMPARE(stream.attribute("type"), std::string());
        QCOMPARE(stream.attribute("w:missing"), std::string());
    }
};

QTEST_GUILESS_MAIN(TestXmlStream)
#include "tst_xmlstream.moc"
