// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagesink.h"

#include <algorithm>

using namespace ReaderProtocol;

PageSink::PageSink(Writer writer, std::uint32_t firstPage, std::uint32_t lastPage)
    : m_writer(std::move(writer))
    , m_firstPage(std::max<std::uint32_t>(1, firstPage))
    , m_lastPage(lastPage)
{ }

bool PageSink::send()
{
    if (m_gone)
        return false;
    if (!m_due.empty() && !m_writer(m_due))
        m_gone = true;
    m_due.clear();
    return !m_gone;
}

bool PageSink::open(std::uint32_t pageCount)
{
    if (m_open)
        return !m_gone;
    m_open = true;
    std::uint32_t inRange = 0;
    if (pageCount >= m_firstPage) {
        const std::uint32_t last = m_lastPage == 0 ? pageCount : std::min(pageCount, m_lastPage);
        inRange = last - m_firstPage + 1;
    }
    m_pageCount = inRange;
    // Frames go out together up to the start of each page's work, which is when the program must know of them:
    // half the writes and half the wake-ups of the program, in the same order at the same moments.
    m_due = stateFrame({DocumentState::Readable, 0, m_pageCount, m_kind});
    return !m_gone;
}

bool PageSink::beginPage()
{
    if (m_gone)
        return false;
    if (m_selecting && !m_inSelected) {
        m_skipping = true;
        return true;
    }
    ++m_documentPage;
    if (m_lastPage != 0 && m_documentPage > m_lastPage)
        return false;
    m_skipping = m_documentPage < m_firstPage;
    if (m_skipping)
        return true;
    ++m_sentPage;
    m_due += progressFrame({m_sentPage, std::max(m_pageCount, m_sentPage)});
    return send();
}

bool PageSink::recognising()
{
    if (m_skipping)
        return !m_gone;
    m_due += recogniseFrame({m_sentPage, std::max(m_pageCount, m_sentPage)});
    return send();
}

bool PageSink::endPage(PageAnswer page)
{
    // A text file's last page may end without a form feed; inside a container the next document's first page
    // must not run on from it.
    if (m_inContainer && (page.text.empty() || page.text.back() != '\f'))
        page.text.push_back('\f');
    if (!m_skipping)
        m_due += pageFrame(page);
    m_skipping = false;
    return !m_gone;
}

bool PageSink::beginPart(const std::string& name, DocumentKind kind)
{
    m_inContainer = true;
    if (m_selecting) {
        // Once past the part asked for, nothing more is wanted: the readers stop.
        if (m_selectedSeen) {
            m_inSelected = false;
            return false;
        }
        m_inSelected = name == m_selected;
        m_selectedSeen = m_inSelected;
    } else {
        m_due += partFrame({{DocumentState::Readable, 0, 0, kind}, name});
    }
    return !m_gone;
}

bool PageSink::partUnreadable(const std::string& name, StateAnswer state)
{
    if (!m_selecting) {
        m_due += partFrame({state, name});
        return !m_gone;
    }
    if (name != m_selected)
        return !m_gone;
    m_selectedState = state;
    m_selectedSeen = true;
    m_inSelected = false;
    return false;
}

void PageSink::selectPart(std::string name)
{
    m_selecting = !name.empty();
    m_selected = std::move(name);
    m_selectedState = {};
}

bool PageSink::finish(DocumentState state, int error)
{
    if (m_gone)
        return false;
    if (m_selecting && state == DocumentState::Readable) {
        if (m_selectedState.state != DocumentState::Readable) {
            state = m_selectedState.state;
            error = m_selectedState.error;
            m_kind = m_selectedState.kind;
        } else if (!m_selectedSeen) {
            state = DocumentState::NotFound;
        }
    }
    if (state == DocumentState::Readable) {
        if (!m_open)
            open(0);
        m_due += frame(FrameType::End, {});
    } else {
        // Whatever was held back belongs to a document that cannot be read after all.
        m_due = stateFrame({state, error, 0, m_kind});
    }
    return send();
}
