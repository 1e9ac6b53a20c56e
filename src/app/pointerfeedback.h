// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QObject>
#include <QSet>

#include <functional>

class QWidget;

// The window's hover feedback: the hand while the pointer is over a push button, the arrow when it moves on over the
// rest of the window. It sets the window's own pointer, and leaves it alone while the window is busy, so the wait
// pointer is never replaced.
class PointerFeedback final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PointerFeedback)

public:
    // hand is asked for the hand pointer each time it is shown.
    PointerFeedback(QWidget* window, std::function<QCursor()> hand, std::function<bool()> isBusy);

    // Movement over widget shows the hand.
    void showHandOver(QWidget* widget);
    // Movement over widget shows the arrow.
    void showArrowOver(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);

    QWidget* m_window;
    std::function<QCursor()> m_hand;
    std::function<bool()> m_isBusy;
    QSet<QObject*> m_handWidgets;
};
