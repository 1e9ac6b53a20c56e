// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QIODevice;

// The counter of files done that the command line shows on standard error while a run goes, for a terminal only.
// It steps aside while numbers are printed, as standard output may be the same terminal.
class ProgressLine final
{
    Q_DISABLE_COPY_MOVE(ProgressLine)

public:
    explicit ProgressLine(QIODevice& err);

    void setEnabled(bool enabled) { m_enabled = enabled; }

    void show(int done, int total);
    void erase();
    // Runs write with the counter out of the way, then shows it again if it was shown.
    void stepAside(const std::function<void()>& write);

private:
    QIODevice& m_err;
    bool m_enabled = false;
    qsizetype m_width = 0; // of the counter now shown, 0 when none is
    int m_done = 0;
    int m_total = 0;
};
