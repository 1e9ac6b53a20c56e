// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagesink.h"
#include "readerprotocol.h"
#include "readers.h"
#include "source.h"

#include <QFile>
#include <QTest>

using namespace ReaderProtocol;

Q_DECLARE_METATYPE(ReaderProtocol::DocumentKind)

namespace {

// Returns the bytes of a document in tests/data/readers (make.sh there says how each was written).
std::string shipped(const std::string& name)
{
    QFile file(QStringLiteral(DLG_READERDATA "/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name.c_str());
    return file.readAll().toStdString();
}

struct Answer
{
    StateAnswer state; // the first state frame's
    QByteArray pages; // each page's parts ("[line label]") and text
    std::optional<DocumentState> end; // a state after the pages, or nullopt for an End frame
};

// Reads a document as the worker does, and returns its answer.
Answer answerOf(const std::string& bytes, const std::string& name)
{
    std::string written;
    PageSink sink([&](const std::string& frames) { return written += frames, true; }, 1, 0);
    Source source = Source::ofBytes(bytes, name);
    const ReadOutcome outcome = readDocument(source, Request{}, sink);
    sink.finish(outcome.state, outcome.error);

    Answer answer;
    std::string error;
    bool stated = false;
    while (std::optional<Frame> frame = takeFrame(written, error)) {
        if (frame->type == FrameType::State) {
            const StateAnswer state = *parseState(frame->payload);
            if (stated)
                answer.end = state.state;
            else
                answer.state = state;
            stated = true;
        } else if (frame->type == FrameType::Page) {
            const PageAnswer page = *parsePage(frame->payload);
            for (const PartLabel& part : page.parts)
                answer.pages += '[' + QByteArray::number(part.line) + ' ' + QByteArray::fromStdString(part.label) + ']';
            answer.pages += QByteArray::fromStdString(page.text);
        }
    }
    return answer;
}

} // namespace

class TestOfficeReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each page as the program takes it: its parts ("[line label]"), its lines, a form feed at its end.
    void officeDocumentsGiveTheirPagesAndParts_data()
    {
        QTest::addColumn<std::string>("document");
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<std::uint32_t>("pageCount"); // told before the pages, 0 when not known
        QTest::addColumn<std::string>("pages");

        // The paragraph holding the page break begins the second page; footnotes follow the body.
        QTest::newRow("Word") << std::string("letter.docx") << DocumentKind::WordDocument << 0u
                              << std::string("Offices\nCall the desk on (212) 555-0147 today, or see the list.\n"
                                             "City\tPhone\nBoston\t617-555-0123\n\f"
                                             "[3 footnotes] \nSecond page: fax 415.555.0199\n"
                                             " Night line 303 555 0111\n\f");
        // A number typed as a number keeps its digits; a blank row is still a line.
        QTest::newRow("Excel") << std::string("book.xlsx") << DocumentKind::Workbook << 2u
                               << std::string("[1 sheet Invoices]Customer\tPhone\nAcme\t2125550147\n\n"
                                              "Globex\t(415) 555-0123\n\f"
                                              "[1 sheet Staff]Desk 303-555-0111\n\n13035550112\n\f");
        QTest::newRow("PowerPoint") << std::string("deck.pptx") << DocumentKind::Presentation << 2u
                                    << std::string("[1 slide 1][3 notes of slide 1]First slide\nSales 212-555-0147\n"
                                                   "Remember 415 555 0123\n\f"
                                                   "[1 slide 2]Second slide\nSupport 303.555.0111\n\f");
        QTest::newRow("OpenDocument text")
            << std::string("memo.odt") << DocumentKind::OpenDocumentText << 0u
            << std::string("Memo\nReception: 212 555 0147\nRoom\tPhone\nLab\t415-555-0123\n\f");
    }
    void officeDocumentsGiveTheirPagesAndParts()
    {
        QFETCH(std::string, document);
        QFETCH(DocumentKind, kind);
        QFETCH(std::uint32_t, pageCount);
        QFETCH(std::string, pages);
        const Answer answer = answerOf(shipped(document), document);
        QCOMPARE(answer.state.state, DocumentState::Readable);
        QCOMPARE(answer.state.kind, kind);
        QCOMPARE(answer.state.pageCount, pageCount);
        QCOMPARE(answer.pages, QByteArray::fromStdString(pages));
        QCOMPARE(answer.end, std::nullopt);
    }

    void aDamagedOfficeDocumentSaysSo_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("name");
        QTest::addColumn<DocumentKind>("kind");

        const std::string letter = shipped("letter.docx");
        const std::string book = shipped("book.xlsx");
        const std::string deck = shipped("deck.pptx");
        QTest::newRow("Word cut short") << letter.substr(0, letter.size() / 2) << std::string("letter.docx")
                                        << DocumentKind::WordDocument;
        QTest::newRow("Excel cut short") << book.substr(0, book.size() - 100) << std::string("book.xlsx")
                                         << DocumentKind::Workbook;
        QTest::newRow("PowerPoint cut short")
            << deck.substr(0, deck.size() - 100) << std::string("deck.pptx") << DocumentKind::Presentation;
        QTest::newRow("Word whose body is not well-formed")
            << shipped("broken.docx") << std::string("broken.docx") << DocumentKind::WordDocument;
    }
    void aDamagedOfficeDocumentSaysSo()
    {
        QFETCH(std::string, bytes);
        QFETCH(std::string, name);
        QFETCH(DocumentKind, kind);
        const Answer answer = answerOf(bytes, name);
        QCOMPARE(answer.state.kind, kind);
        // Either at once, or after the pages read before the damage.
        QCOMPARE(answer.end.value_or(answer.state.state), DocumentState::Damaged);
        // Nothing of a page that breaks before its end.
        QCOMPARE(answer.pages, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestOfficeReaders)
#include "tst_officereaders.moc"
