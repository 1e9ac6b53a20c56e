// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// The window's busy state: a long action is under way, shown as the wait pointer over the whole window. Calls nest,
// so two long actions overlapping keep the pointer until the last one ends. List edits test isBusy() first, and the
// hover feedback leaves the wait pointer alone. It is a child of the window named "busyState".
class BusyState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyState)

public:
    explicit BusyState(QWidget* window);

    bool isBusy() const { return m_depth > 0; }
    void begin();
    // Ends one begin(); more ends than begins are ignored.
    void end();

private:
    QWidget* m_window;
    int m_depth = 0;
};
