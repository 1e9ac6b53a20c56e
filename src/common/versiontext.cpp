// SPDX-License-Identifier: GPL-3.0-or-later
#include "versiontext.h"

#include "buildconfig.h"

using namespace Qt::StringLiterals;

QString versionText(const QString& program)
{
    // The adjacent literals and the version macro join at compile time into one UTF-16 literal; _s
    // then makes one QString of it.
    return program +
        u" " DIALGLEANER_VERSION "\n"
        u"Copyright (C) 2026 Marrowfen\n"
        u"License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
        u"This is free software: you are free to change and redistribute it.\n"
        u"There is NO WARRANTY, to the extent permitted by law.\n"_s;
}
