// SPDX-License-Identifier: GPL-3.0-or-later
#include "pointerfeedback.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QWidget>

PointerFeedback::PointerFeedback(QWidget* window, std::function<QCursor()> hand, std::function<bool()> isBusy)
    : QObject(window)
    , m_window(window)
    , m_hand(std::move(hand))
    , m_isBusy(std::move(isBusy))
{ }

void PointerFeedback::showHandOver(QWidget* widget)
{
    m_handWidgets.insert(widget);
    watch(widget);
}

void PointerFeedback::showArrowOver(QWidget* widget)
{
    watch(widget);
    // A list's rows lie on its viewport, which receives the movement over them.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        watch(area->viewport());
}

void PointerFeedback::watch(QWidget* widget)
{
    // Plain movement, without a button held, reaches only widgets that track the mouse.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool PointerFeedback::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Enter && event->type() != QEvent::MouseMove)
        return false;
    const bool hand = m_handWidgets.contains(watched);
    if (!m_isBusy()) {
        if (hand)
            m_window->setCursor(m_hand());
        else
            m_window->unsetCursor();
    }
    // A button ignores plain movement, which then travels on to the window's background and would set the arrow
    // again; movement with a button held still belongs to the button.
    if (hand && event->type() == QEvent::MouseMove)
        return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    return false;
}
