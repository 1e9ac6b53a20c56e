// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readerprotocol.h"

#include <cstdint>
#include <functional>
#include <string>

// Where a reader of any kind puts its pages: it turns them into the frames of the answer, keeps to the request's
// page range and says when the program is gone. A reader calls open() once it knows the document is of its kind
// and can be read, then beginPage() and endPage() around each page; a container's members open inside it, so only
// the first open() counts.
class PageSink final
{
public:
    // Writes frames to the program; returns false once it cannot.
    using Writer = std::function<bool(const std::string& frames)>;

    PageSink(Writer writer, std::uint32_t firstPage, std::uint32_t lastPage);

    // The kind the dispatch found, told to the program with the state.
    void setKind(ReaderProtocol::DocumentKind kind) { m_kind = kind; }
    // The reader reads only the requested pages itself (a PDF goes straight to them): every page it gives is sent.
    void readerKeepsRange() { m_firstPage = 1, m_lastPage = 0; }

    // The document can be read; pageCount pages follow (0 when not known before they are read).
    bool open(std::uint32_t pageCount);
    // A page begins. Returns false when no further page is wanted or the program is gone: the reader stops.
    bool beginPage();
    // Returns false while the page begun lies before the requested range: a reader may skip its costly work.
    bool pageWanted() const { return !m_skipping; }
    // The page begun holds no text of its own and is being recognised, which the program allows more time for.
    bool recognising();
    // The page begun is done. Returns false when the program is gone.
    bool endPage(ReaderProtocol::PageAnswer page);

    // A document inside a container begins, named below the requested file ("" for the container's own text); the
    // pages that follow are its own. Returns false when the program is gone.
    bool beginPart(const std::string& name, ReaderProtocol::DocumentKind kind);
    // A document inside a container cannot be read; reading goes on with the next. Returns false when the program
    // is gone.
    bool partUnreadable(const std::string& name, ReaderProtocol::StateAnswer state);
    // Answers only the pages of the part of this name, counted from its own first page, as if it were the file;
    // its state, when it cannot be read or is not there, is the answer's.
    void selectPart(std::string name);

    // The sink of a document read apart from its container (separatereader.h): already open, and inside a container.
    void continueInside() { m_open = true, m_inContainer = true; }
    // False while a part other than the one selected is being read: its reader need not run at all.
    bool partWanted() const { return !m_selecting || m_inSelected; }
    // True once the last page of the requested range has begun: nothing after it is wanted.
    bool rangeDone() const { return m_lastPage != 0 && m_documentPage >= m_lastPage; }
    // Sends the frames held back now, which the program counts as signs of progress. Returns false when the
    // program is gone.
    bool flush() { return send(); }

    // Ends the answer: its End, or the state of a document that turned out unreadable.
    bool finish(ReaderProtocol::DocumentState state, int error);

    bool isOpen() const { return m_open; }
    bool isGone() const { return m_gone; }

private:
    bool send();

    Writer m_writer;
    std::uint32_t m_firstPage;
    std::uint32_t m_lastPage;
    ReaderProtocol::DocumentKind m_kind = ReaderProtocol::DocumentKind::Unknown;
    std::uint32_t m_pageCount = 0; // within the range, as the program sees it
    std::uint32_t m_documentPage = 0; // the page begun, counted in the document
    std::uint32_t m_sentPage = 0; // the page begun, counted in the answer
    std::string m_due; // frames held back until the next page begins
    bool m_open = false;
    bool m_skipping = false;
    bool m_inContainer = false; // pages belong to documents inside a container
    bool m_selecting = false; // only the pages of one part are answered
    std::string m_selected;
    bool m_inSelected = false; // the pages now coming are the selected part's
    bool m_selectedSeen = false;
    ReaderProtocol::StateAnswer m_selectedState;
    bool m_gone = false;
};
