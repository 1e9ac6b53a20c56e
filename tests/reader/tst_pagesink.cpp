// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagesink.h"
#include "readerprotocol.h"

#include <QTest>

using namespace ReaderProtocol;

namespace {

// Returns the frames of a stream, in order.
std::vector<Frame> framesOf(std::string stream)
{
    // takeFrame is called until it yields nothing; its refusal text is discarded, so a broken
    // stream just gives a shorter list, which the type checks that follow then catch.
    std::vector<Frame> frames;
    std::string error;
    while (std::optional<Frame> frame = takeFrame(stream, error))
        frames.push_back(std::move(*frame));
    return frames;
}

// Each frame's type value becomes one character, so a test can read a whole stream's order as a
// string such as "SPTPTE".
std::string typesOf(const std::vector<Frame>& frames)
{
    std::string types;
    for (const Frame& frame : frames)
        types.push_back(static_cast<char>(frame.type));
    return types;
}

} // namespace

class TestPageSink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSinkKeepsToTheRangeAndTellsTheKind()
    {
        std::string written;
        // The writer appends every chunk and reports success; the arguments 2 and 3 are the range
        // the checks below expect, slides 2 and 3.
        PageSink sink([&](const std::string& frames) { return written += frames, true; }, 2, 3);
        sink.setKind(DocumentKind::Presentation);
        QVERIFY(sink.open(0));
        int pagesBegun = 0;
        while (sink.beginPage()) {
            ++pagesBegun;
            // pageWanted is false on the first page begun and true on the second and third, so the
            // first page's endPage writes no frames.
            QCOMPARE(sink.pageWanted(), pagesBegun >= 2);
            QVERIFY(sink.endPage({{{1, "slide " + std::to_string(pagesBegun)}}, "text\f"}));
        }
        // The reader is stopped at the page after the range.
        QCOMPARE(pagesBegun, 3);
        QVERIFY(sink.finish(DocumentState::Readable, 0));
        const std::vector<Frame> frames = framesOf(written);
        // State, then progress and page for slides 2 and 3 only, then the end.
        QCOMPARE(typesOf(frames), std::string("SPTPTE"));
        QCOMPARE(parseState(frames[0].payload)->kind, DocumentKind::Presentation);
        // The first kept slide is reported as progress page 1 although it is slide 2.
        QCOMPARE(parseProgress(frames[1].payload)->page, 1u);
        QCOMPARE(parsePage(frames[2].payload)->parts.at(0).label, std::string("slide 2"));
        QCOMPARE(parsePage(frames[4].payload)->parts.at(0).label, std::string("slide 3"));
    }

    void aDocumentFoundUnreadableAfterItsPagesEndsWithThatState()
    {
        std::string written;
        PageSink sink([&](const std::string& frames) { return written += frames, true; }, 1, 0);
        QVERIFY(sink.open(0));
        QVERIFY(sink.beginPage());
        QVERIFY(sink.endPage({{}, "first page\f"}));
        // The second page is begun but never ended: its beginPage has already written a progress
        // frame, so the stream is State, Progress, Page, Progress, then the Damaged State in place
        // of an End frame.
        QVERIFY(sink.beginPage());
        QVERIFY(sink.finish(DocumentState::Damaged, 0));
        const std::vector<Frame> frames = framesOf(written);
        QCOMPARE(typesOf(frames), std::string("SPTPS"));
        QCOMPARE(parseState(frames.back().payload)->state, DocumentState::Damaged);
    }

    void aDocumentUnreadableFromTheStartGivesOneState()
    {
        std::string written;
        PageSink sink([&](const std::string& frames) { return written += frames, true; }, 1, 0);
        sink.setKind(DocumentKind::WordDocument);
        // With open never called, finish writes a single State frame, and the kind set earlier
        // still reaches it.
        QVERIFY(sink.finish(DocumentState::Damaged, 0));
        const std::vector<Frame> frames = framesOf(written);
        QCOMPARE(typesOf(frames), std::string("S"));
        QCOMPARE(parseState(frames[0].payload)->kind, DocumentKind::WordDocument);
    }

    void aProgramThatIsGoneStopsTheReader()
    {
        // A writer that refuses every chunk: open's result goes unchecked, but beginPage then
        // returns false, isGone turns true and finish reports failure.
        PageSink sink([](const std::string&) { return false; }, 1, 0);
        sink.open(1);
        QVERIFY(!sink.beginPage());
        QVERIFY(sink.isGone());
        QVERIFY(!sink.finish(DocumentState::Readable, 0));
    }
};

QTEST_GUILESS_MAIN(TestPageSink)
#include "tst_pagesink.moc"
