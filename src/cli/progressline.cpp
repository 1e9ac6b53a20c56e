// SPDX-License-Identifier: GPL-3.0-or-later
#include "progressline.h"

#include <QIODevice>

// The counter starts with a carriage return and is padded with spaces to the width of the text
// shown before it, so a shorter text hides every character of a longer one.
ProgressLine::ProgressLine(QIODevice& err)
    : m_err(err)
{ }

void ProgressLine::show(int done, int total)
{
    if (!m_enabled)
        return;
    m_done = done;
    m_total = total;
    const QByteArray text = QByteArray::number(done) + " of " + QByteArray::number(total) + " files";
    QByteArray line = '\r' + text;
    if (text.size() < m_width)
        line += QByteArray(m_width - text.size(), ' ');
    m_width = text.size();
    m_err.write(line);
}

void ProgressLine::erase()
{
    if (!m_enabled || m_width == 0)
        return;
    m_err.write('\r' + QByteArray(m_width, ' ') + '\r');
    m_width = 0;
}

void ProgressLine::stepAside(const std::function<void()>& write)
{
    // Read before erase(), which sets the width back to 0.
    const bool shown = m_width > 0;
    erase();
    write();
    if (shown)
        show(m_done, m_total);
}
