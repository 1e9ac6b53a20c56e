// SPDX-License-Identifier: GPL-3.0-or-later
#include "readerprotocol.h"

#include <QTest>

#include <cerrno>

using namespace ReaderProtocol;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ReaderProtocol::PageAnswer)

namespace {

// The size is passed along with the data so bytes after an embedded NUL, as in the password row,
// are kept; building from the pointer alone would stop at the first NUL.
std::string bytes(const QByteArray& data)
{
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// Returns the one frame that buffer holds whole, and checks that nothing is left and nothing was refused.
Frame onlyFrame(std::string buffer)
{
    // A missing frame, any refusal text or bytes left over all abort, so each round trip also
    // proves the encoder wrote exactly one whole frame.
    std::string error;
    const std::optional<Frame> taken = takeFrame(buffer, error);
    if (!taken || !error.empty() || !buffer.empty())
        qFatal("not one whole frame: %s", error.c_str());
    return *taken;
}

} // namespace

class TestReaderProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helloRoundTrips()
    {
        const Frame hello = onlyFrame(helloFrame());
        QCOMPARE(hello.type, FrameType::Hello);
        // parseHello yields the version the frame carries, which must equal this side's Version
        // constant.
        const Decoded<std::uint32_t> version = parseHello(hello.payload);
        QVERIFY(version);
        QCOMPARE(*version, Version);
    }

    void requestRoundTrips_data()
    {
        // Every byte field must come back unchanged: a path that is not UTF-8, a password holding
        // a NUL and a line break, empty fields, and a part name with UTF-8 and " > " separators.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("languages");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("part");
        QTest::newRow("no password") << QByteArray("/home/me/a.pdf") << QByteArray("eng") << QByteArray()
                                     << QByteArray();
        QTest::newRow("name not UTF-8, password with a NUL and a line break")
            << QByteArray("/tmp/caf\xe9.pdf") << QByteArray("eng+deu") << QByteArray("pa\0ss\nword", 11)
            << QByteArray();
        QTest::newRow("empty path, no languages") << QByteArray() << QByteArray() << QByteArray("x") << QByteArray();
        QTest::newRow("a part inside a container")
            << QByteArray("/home/me/mail.mbox") << QByteArray() << QByteArray("pw")
            << QByteArray("message 3 (R\xc3\xbc"
                          "ckruf) > inner.tar.gz > records/doc.pdf");
    }
    void requestRoundTrips()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, languages);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, part);
        // The order of this aggregate is matched by the checks below: flags, first and last page,
        // the four strings, then the two counts of seconds.
        const Request sent{RecogniseImagePages | CountPagesOnly,
                           3,
                           100,
                           bytes(path),
                           bytes(languages),
                           bytes(password),
                           bytes(part),
                           60,
                           180};
        const Frame taken = onlyFrame(requestFrame(sent));
        QCOMPARE(taken.type, FrameType::Request);
        const Decoded<Request> request = parseRequest(taken.payload);
        QVERIFY(request);
        QCOMPARE(request->flags, sent.flags);
        QCOMPARE(request->firstPage, 3u);
        QCOMPARE(request->lastPage, 100u);
        QCOMPARE(request->path, sent.path);
        QCOMPARE(request->languages, sent.languages);
        QCOMPARE(request->password, sent.password);
        QCOMPARE(request->part, sent.part);
        QCOMPARE(request->pageSeconds, 60u);
        QCOMPARE(request->recognitionSeconds, 180u);
    }

    void partsOfAContainerRoundTrip_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("a document inside begins")
            << int(DocumentState::Readable) << int(DocumentKind::Pdf) << QByteArray("inner.tar.gz > records/doc.pdf");
        QTest::newRow("an encrypted member")
            << int(DocumentState::Locked) << int(DocumentKind::Unknown) << QByteArray("secret \xc3\xa9.pdf");
        QTest::newRow("the container itself, refused")
            << int(DocumentState::UnpackRefused) << int(DocumentKind::Archive) << QByteArray();
    }
    void partsOfAContainerRoundTrip()
    {
        QFETCH(int, state);
        QFETCH(int, kind);
        QFETCH(QByteArray, name);
        // The inner braces are a StateAnswer of state, error 0, page count 0 and kind, followed by
        // the part's name; error and page count are not checked here.
        const Frame taken = onlyFrame(
            partFrame({{static_cast<DocumentState>(state), 0, 0, static_cast<DocumentKind>(kind)}, bytes(name)}));
        QCOMPARE(taken.type, FrameType::Part);
        const Decoded<PartAnswer> part = parsePart(taken.payload);
        QVERIFY2(part, part.error().c_str());
        QCOMPARE(int(part->state.state), state);
        QCOMPARE(int(part->state.kind), kind);
        QCOMPARE(part->name, bytes(name));
    }

    void stateRoundTrips_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("error");
        QTest::addColumn<uint>("pageCount");
        QTest::addColumn<int>("kind");
        QTest::newRow("readable") << int(DocumentState::Readable) << 0 << 120u << int(DocumentKind::Pdf);
        // The error field carries an errno value, and the next row shows it is signed: -1 must
        // come back as -1.
        QTest::newRow("cannot open, with errno")
            << int(DocumentState::CannotOpen) << EACCES << 0u << int(DocumentKind::Unknown);
        QTest::newRow("negative error number, a damaged workbook")
            << int(DocumentState::Damaged) << -1 << 0u << int(DocumentKind::Workbook);
        QTest::newRow("a Rich Text document") << int(DocumentState::Readable) << 0 << 1u << int(DocumentKind::RichText);
        QTest::newRow("a Word 97-2003 document locked with a password")
            << int(DocumentState::Locked) << 0 << 0u << int(DocumentKind::Word97Document);
        QTest::newRow("an EPUB book") << int(DocumentState::Readable) << 0 << 0u << int(DocumentKind::Epub);
        QTest::newRow("an Excel 97-2003 workbook")
            << int(DocumentState::Readable) << 0 << 3u << int(DocumentKind::Excel97Workbook);
        // 0xffffffff checks that the page count keeps all 32 bits.
        QTest::newRow("the last state, the last kind")
            << int(DocumentState::NestedTooDeep) << 0 << 0xffffffffu << int(DocumentKind::Other);
    }
    void stateRoundTrips()
    {
        QFETCH(int, state);
        QFETCH(int, error);
        QFETCH(uint, pageCount);
        QFETCH(int, kind);
        const Frame taken = onlyFrame(
            stateFrame({static_cast<DocumentState>(state), error, pageCount, static_cast<DocumentKind>(kind)}));
        QCOMPARE(taken.type, FrameType::State);
        const Decoded<StateAnswer> answer = parseState(taken.payload);
        QVERIFY2(answer, answer.error().c_str());
        QCOMPARE(int(answer->state), state);
        QCOMPARE(answer->error, error);
        QCOMPARE(answer->pageCount, pageCount);
        QCOMPARE(int(answer->kind), kind);
    }

    // Every kind a worker may find must reach the program, whatever its place in the enum: one row for each.
    void everyKindCrossesTheProtocol_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("Unknown") << int(DocumentKind::Unknown);
        QTest::newRow("Pdf") << int(DocumentKind::Pdf);
        QTest::newRow("Text") << int(DocumentKind::Text);
        QTest::newRow("Html") << int(DocumentKind::Html);
        QTest::newRow("WordDocument") << int(DocumentKind::WordDocument);
        QTest::newRow("Workbook") << int(DocumentKind::Workbook);
        QTest::newRow("Presentation") << int(DocumentKind::Presentation);
        QTest::newRow("OpenDocumentText") << int(DocumentKind::OpenDocumentText);
        QTest::newRow("OpenDocumentSpreadsheet") << int(DocumentKind::OpenDocumentSpreadsheet);
        QTest::newRow("OpenDocumentPresentation") << int(DocumentKind::OpenDocumentPresentation);
        QTest::newRow("Image") << int(DocumentKind::Image);
        QTest::newRow("EncryptedOffice") << int(DocumentKind::EncryptedOffice);
        QTest::newRow("Zip") << int(DocumentKind::Zip);
        QTest::newRow("Archive") << int(DocumentKind::Archive);
        QTest::newRow("Mail") << int(DocumentKind::Mail);
        QTest::newRow("RichText") << int(DocumentKind::RichText);
        QTest::newRow("Word97Document") << int(DocumentKind::Word97Document);
        QTest::newRow("Excel97Workbook") << int(DocumentKind::Excel97Workbook);
        QTest::newRow("Epub") << int(DocumentKind::Epub);
        QTest::newRow("Other") << int(DocumentKind::Other);
    }
    void everyKindCrossesTheProtocol()
    {
        QFETCH(int, kind);
        const StateAnswer sent{DocumentState::Readable, 0, 1, static_cast<DocumentKind>(kind)};
        // Each kind goes through both frames that carry one, State and Part, since each has its
        // own decoder that must accept the kind.
        const Decoded<StateAnswer> answer = parseState(onlyFrame(stateFrame(sent)).payload);
        QVERIFY2(answer, answer.error().c_str());
        QCOMPARE(int(answer->kind), kind);
        const Decoded<PartAnswer> part = parsePart(onlyFrame(partFrame({sent, bytes("a.pdf")})).payload);
        QVERIFY2(part, part.error().c_str());
        QCOMPARE(int(part->state.kind), kind);
    }

    void pageFramesRoundTrip()
    {
        // Progress and Recognise frames share one payload, both read with parseProgress; only the
        // frame type tells them apart.
        const Frame progress = onlyFrame(progressFrame({2, 5}));
        QCOMPARE(progress.type, FrameType::Progress);
        QCOMPARE(parseProgress(progress.payload)->page, 2u);
        QCOMPARE(parseProgress(progress.payload)->pageCount, 5u);

        const Frame recognise = onlyFrame(recogniseFrame({4, 9}));
        QCOMPARE(recognise.type, FrameType::Recognise);
        QCOMPARE(parseProgress(recognise.payload)->page, 4u);
        QCOMPARE(parseProgress(recognise.payload)->pageCount, 9u);

        // An End frame has an empty payload; parseEnd refuses any byte in it, as the last
        // bad-payload row shows.
        const Frame end = onlyFrame(frame(FrameType::End, {}));
        QCOMPARE(end.type, FrameType::End);
        QVERIFY(parseEnd(end.payload));
    }

    void pagesCarryTheirTextAndPartsThroughTheCodec_data()
    {
        QTest::addColumn<PageAnswer>("page");
        // The length 17 keeps the embedded NUL in the string: page text is carried as opaque
        // bytes.
        QTest::newRow("no parts, any bytes") << PageAnswer{{}, std::string("Tel 555 0147\n\0 x\f", 17)};
        QTest::newRow("a sheet") << PageAnswer{{{1, "sheet Invoices"}}, "Acme\t2125550147\n\f"};
        QTest::newRow("a slide and its notes")
            << PageAnswer{{{1, "slide 3"}, {4, "notes of slide 3"}}, "Title\n\nBody\nCall 855-2880\n\f"};
        QTest::newRow("a label in another script, an empty text") << PageAnswer{{{2,
                                                                                  "Blatt \xc3\x9c"
                                                                                  "bersicht"}},
                                                                                std::string()};
    }
    void pagesCarryTheirTextAndPartsThroughTheCodec()
    {
        QFETCH(PageAnswer, page);
        const Frame taken = onlyFrame(pageFrame(page));
        QCOMPARE(taken.type, FrameType::Page);
        const Decoded<PageAnswer> parsed = parsePage(taken.payload);
        QVERIFY2(parsed, parsed.error().c_str());
        // Parts are compared as whole vectors, so every part's line, label and place in order must
        // match.
        QVERIFY(parsed->parts == page.parts);
        QCOMPARE(parsed->text, page.text);
    }

    void framesArriveInPiecesAndInRows()
    {
        // The state frame's kind is left to its default; the four whole frames are joined into one
        // byte string.
        const std::string stream = stateFrame({DocumentState::Readable, 0, 1}) + progressFrame({1, 1}) +
            pageFrame({{}, "a\f"}) + frame(FrameType::End, {});
        std::string buffer;
        std::string error;
        QList<FrameType> types;
        // One byte at a time: a frame comes out only once it is whole, and never a refusal on the way.
        for (const char byte : stream) {
            buffer.push_back(byte);
            // The inner loop drains every frame this byte completed; while a frame is still
            // partial takeFrame yields nothing and must leave error empty, which is checked after
            // every byte.
            while (const std::optional<Frame> taken = takeFrame(buffer, error))
                types.append(taken->type);
            QCOMPARE(error, std::string());
        }
        QCOMPARE(types, (QList<FrameType>{FrameType::State, FrameType::Progress, FrameType::Page, FrameType::End}));
        // takeFrame removes each frame it returns from the buffer, so nothing may remain once the
        // last byte is in.
        QVERIFY(buffer.empty());
    }

    void brokenStreamsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("error");
        // The type byte is judged as soon as it arrives, before any length: the second row is a
        // single byte. Unknown types are named by their byte value in hex.
        QTest::newRow("unknown type") << QByteArray("X\0\0\0\0", 5) << u"a frame of unknown type 0x58"_s;
        QTest::newRow("unknown type before its length has come")
            << QByteArray("\x01") << u"a frame of unknown type 0x01"_s;
        // The expected message reports a length one over the 536870912-byte limit; the frame is
        // refused from its header alone, before any payload has come.
        QTest::newRow("oversized") << QByteArray("T\x01\x00\x00\x20", 5)
                                   << u"a frame of 536870913 bytes, over the limit of 536870912"_s;
    }
    void brokenStreamsAreRefused()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, error);
        std::string buffer = bytes(stream);
        std::string refusal;
        // Refusal means takeFrame returns nothing and sets refusal; only the text is compared, not
        // what remains in the buffer.
        QVERIFY(!takeFrame(buffer, refusal));
        QCOMPARE(QString::fromStdString(refusal), error);
    }

    void badPayloadsAreRefused_data()
    {
        QTest::addColumn<char>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        // A ten-byte State payload, the exact size the messages name; rows cut or lengthen it, or
        // alter its first byte for an unknown state or its last byte for an unknown kind.
        const QByteArray state("\0\0\0\0\0\1\0\0\0\1", 10);
        // Fixed-size payloads use one message form for both short and long payloads, naming the
        // bytes given and the bytes that belong.
        QTest::newRow("truncated hello") << 'H' << QByteArray("\1\0\0", 3)
                                         << u"a Hello frame truncated: 3 bytes where 4 belong"_s;
        QTest::newRow("hello with a trailing byte")
            << 'H' << QByteArray("\1\0\0\0\0", 5) << u"a Hello frame with trailing bytes: 5 bytes where 4 belong"_s;
        // A Request has only a minimum size, 16 bytes in this message, and is refused outright
        // below it.
        QTest::newRow("truncated request")
            << 'R' << QByteArray(10, '\0') << u"a Request frame truncated: 10 bytes where at least 16 belong"_s;
        // The following request rows keep a 12-byte zero start and extend the payload step by
        // step, so each message names the first field that runs short, or the field after which
        // the payload ends.
        QTest::newRow("request path past its end") << 'R' << QByteArray(12, '\0') + QByteArray("\x09\0\0\0abc", 7)
                                                   << u"a Request frame whose path of 9 bytes runs past its end"_s;
        QTest::newRow("request ending after its path") << 'R' << QByteArray(12, '\0') + QByteArray("\x03\0\0\0abc", 7)
                                                       << u"a Request frame truncated after its path"_s;
        QTest::newRow("request languages past their end")
            << 'R' << QByteArray(12, '\0') + QByteArray("\x03\0\0\0abc\x08\0\0\0eng", 14)
            << u"a Request frame whose languages of 8 bytes run past its end"_s;
        QTest::newRow("truncated state") << 'S' << state.left(5)
                                         << u"a State frame truncated: 5 bytes where 10 belong"_s;
        QTest::newRow("state with a trailing byte")
            << 'S' << state + 'x' << u"a State frame with trailing bytes: 11 bytes where 10 belong"_s;
        QTest::newRow("unknown state") << 'S' << '\x10' + state.mid(1) << u"a State frame of unknown state 0x10"_s;
        QTest::newRow("unknown kind") << 'S' << state.left(9) + '\xff' << u"a State frame of unknown kind 0xff"_s;
        QTest::newRow("request part past its end")
            << 'R' << QByteArray(12, '\0') + QByteArray("\0\0\0\0\0\0\0\0\x05\0\0\0ab", 14)
            << u"a Request frame whose part name runs past its end"_s;
        QTest::newRow("request ending after its part name")
            << 'R' << QByteArray(12, '\0') + QByteArray("\0\0\0\0\0\0\0\0\0\0\0\0\x3c\0\0", 15)
            << u"a Request frame truncated after its part name"_s;
        // Part payloads are checked like State ones, with the name after the ten bytes: too few
        // bytes or an unknown state are refused.
        QTest::newRow("truncated part") << 'D' << state.left(5) << u"a Part frame truncated: 5 bytes where 10 belong"_s;
        QTest::newRow("part of an unknown state")
            << 'D' << '\x10' + state.mid(1) + "a.pdf" << u"a Part frame of unknown state 0x10"_s;
        QTest::newRow("truncated page") << 'T' << QByteArray("\1\0", 2)
                                        << u"a Page frame truncated: 2 bytes where 4 belong"_s;
        // The part count is weighed against the payload's size before any part is read, so 5 parts
        // claimed in 8 bytes are refused at once.
        QTest::newRow("more parts than the page holds")
            << 'T' << QByteArray("\x05\0\0\0\x01\0\0\0", 8) << u"a Page frame of 5 parts in 8 bytes"_s;
        // Parts are numbered from 1 in the message.
        QTest::newRow("a part's label past the end") << 'T' << QByteArray("\x01\0\0\0\x01\0\0\0\x40\0\0\0sheet", 17)
                                                     << u"a Page frame whose part 1 runs past its end"_s;
        QTest::newRow("truncated progress")
            << 'P' << QByteArray(7, '\0') << u"a Progress frame truncated: 7 bytes where 8 belong"_s;
        // A Recognise frame is parsed as a Progress payload, so its message names Progress.
        QTest::newRow("recognise with a trailing byte")
            << 'O' << QByteArray(9, '\0') << u"a Progress frame with trailing bytes: 9 bytes where 8 belong"_s;
        QTest::newRow("end with a payload")
            << 'E' << QByteArray("x") << u"an End frame with trailing bytes: 1 bytes where 0 belong"_s;
    }
    void badPayloadsAreRefused()
    {
        QFETCH(char, type);
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        // The frame itself is whole and well formed: it is its payload that does not fit its type.
        const Frame taken = onlyFrame(frame(static_cast<FrameType>(type), bytes(payload)));
        std::string refusal;
        // The parser is chosen by the frame type, with Progress and Recognise sharing
        // parseProgress; a type with no case leaves refusal empty, which then fails the
        // comparison.
        switch (taken.type) {
            case FrameType::Hello:
                refusal = parseHello(taken.payload).error();
                break;
            case FrameType::Request:
                refusal = parseRequest(taken.payload).error();
                break;
            case FrameType::State:
                refusal = parseState(taken.payload).error();
                break;
            case FrameType::Progress:
            case FrameType::Recognise:
                refusal = parseProgress(taken.payload).error();
                break;
            case FrameType::End:
                refusal = parseEnd(taken.payload).error();
                break;
            case FrameType::Page:
                refusal = parsePage(taken.payload).error();
                break;
            case FrameType::Part:
                refusal = parsePart(taken.payload).error();
                break;
        }
        QCOMPARE(QString::fromStdString(refusal), error);
    }
};

QTEST_GUILESS_MAIN(TestReaderProtocol)
#include "tst_readerprotocol.moc"
