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

// The words that end the "Help" message box and the page they link to: the formatting page's address on the web
// site, or, where the build names none, the name of the page shipped with the program, as a link to its file.
struct HelpLink
{
    QString text;
    QUrl url;
};

// Returns the text of the "Help" message box; it ends with helpLink(pages).text.
QString helpText(const GuidancePages& pages);

// Returns the link that ends the "Help" message box.
HelpLink helpLink(const GuidancePages& pages);

// Returns the page that "Format Phone Number Results" opens.
QUrl formatPageUrl(const GuidancePages& pages);

// Returns the maker's home page; empty when the build names no web site.
QUrl homePageUrl(const GuidancePages& pages);
