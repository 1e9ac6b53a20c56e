// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QProcess;

// Returns the system's words for why process could not be started ("No such file or directory").
QString startFailureMessage(const QProcess& process);
