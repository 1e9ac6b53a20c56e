// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Where the pages that point a new user to help live: below the maker's web site when the build names one, else
// the copies shipped with the program ("formatphone.html", "excelphone.html"), in the first of helpFolders that
// holds them.
struct GuidancePages
{
    QString website; // "" when the build names none
    QStringList helpFolders; // in order; the last is where the program is installed
};

// Returns the text of the "Help" message box.
QString helpText(const GuidancePages& pages);

// Returns the page that "Format Phone Number Results" opens.
QUrl formatPageUrl(const GuidancePages& pages);

// Returns the maker's home page; empty when the build names no web site.
QUrl homePageUrl(const GuidancePages& pages);
