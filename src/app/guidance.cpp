// SPDX-License-Identifier: GPL-3.0-or-later
#include "guidance.h"

#include "datafiles.h"
#include "phonelengthrange.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A site configured with a trailing "/" must not give "//" before the page's path.
QString pageAddress(const QString& website, const QString& page)
{
    // Every trailing slash is removed before the page's path is joined, so a site given as
    // "site//" with "/formatphone/" gives "site/formatphone/".
    QString site = website;
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + page;
}

// Returns the shipped page: in the first folder that holds it, else where an installed program keeps it.
QString localPage(const QStringList& folders, const QString& name)
{
    // Falls back only when no folder holds the page; with no folders at all the empty result is
    // returned as it stands.
    const QString found = findDataFile(folders, name);
    if (!found.isEmpty() || folders.isEmpty())
        return found;
    // The fallback path is built in the last folder, the installed location, whether or not the
    // file is there.
    return folders.last() + u'/' + name;
}

} // namespace

QString helpText(const GuidancePages& pages)
{
    // Lines break with "\r", and the two lengths come from the first two entries of
    // PhoneLengthRange::FirstStartLengths; the text ends with the link's text so the box can show
    // that closing part as the link.
    return u"If your PDF file contains for example:\r\r"
           u"sample data 855-2880 sample data\r"
           u"sample data 355.650.5551 sample data\r\r"
           u"and you check 7 and 10, then\r\r"
           u"8552880\r"
           u"3556505551\r\r"
           u"will be successfully extracted.\r\r"
           u"In my opinion, the American default lengths are %1 and %2.\r\r"
           u"Phone numbers should be separated by spaces in order for this software to work. Open your files first "
           u"to make sure this is true before using this software.\r\n\r\n"
           u"If you need to format the results with a specific appearance (i.e. xxx-xxx-xxxx) please go to "_s
               .arg(PhoneLengthRange::FirstStartLengths[0])
               .arg(PhoneLengthRange::FirstStartLengths[1]) +
        helpLink(pages).text;
}

HelpLink helpLink(const GuidancePages& pages)
{
    if (pages.website.isEmpty()) {
        const QString page = localPage(pages.helpFolders, u"formatphone.html"_s);
        // Only reached when helpFolders is empty: the bare page name is shown with no URL to open.
        if (page.isEmpty())
            return {u"formatphone.html"_s, QUrl()};
        // Only the file name is shown, while the URL points at the full path found.
        return {QFileInfo(page).fileName(), QUrl::fromLocalFile(page)};
    }
    const QString address = pageAddress(pages.website, u"/formatphone/"_s);
    return {address, QUrl(address)};
}

QUrl formatPageUrl(const GuidancePages& pages)
{
    if (pages.website.isEmpty())
        return QUrl::fromLocalFile(localPage(pages.helpFolders, u"excelphone.html"_s));
    return QUrl(pageAddress(pages.website, u"/excelphone/"_s));
}

QUrl homePageUrl(const GuidancePages& pages)
{
    // An empty URL tells the caller there is no home page.
    if (pages.website.isEmpty())
        return {};
    return QUrl(pageAddress(pages.website, u"/"_s));
}
