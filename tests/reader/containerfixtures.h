// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Makes the test containers (makecontainers.py) in folder; extraArguments go to the script as they are. Returns
// the script's complaint, or "" when every container was written.
QString makeContainers(const QString& folder, const QStringList& extraArguments = {});
