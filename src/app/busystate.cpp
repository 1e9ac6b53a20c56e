// SPDX-License-Identifier: GPL-3.0-or-later
#include "busystate.h"

#include <QWidget>

BusyState::BusyState(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("busyState"));
}

void BusyState::begin()
{
    // Only the outermost begin() sets the wait pointer; nested calls just raise the depth.
    if (m_depth++ == 0)
        m_window->setCursor(Qt::WaitCursor);
}

void BusyState::end()
{
    // Restores the window's own pointer only when the depth falls from one to zero.
    if (m_depth > 0 && --m_depth == 0)
        m_window->unsetCursor();
}
