#include "busystate.h"

#include <QWidget>

BusyState::BusyState(QWidget* window)
    : m_window(window)
{ }

void BusyState::begin()
{
    if (m_depth++ == 0)
        m_window->setCursor(Qt::WaitCursor);
}

void BusyState::end()
{
    if (m_depth > 0 && --m_depth == 0)
        m_window->unsetCursor();
}
