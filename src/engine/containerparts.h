// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pageparts.h" // pageOfWhole(), pageOfStretch() and placedAfter() re-base its pages
#include "readerprotocol.h"
#include "unreadablereasons.h"

#include <QList>
#include <QString>

// Where a document inside a container (a message's attachment, an archive's member) begins among the pages of the
// container's text: from this page (counted from 1 in the whole text) to the next one's. Its name is the path below
// the container ("inner.tar.gz > records/doc.pdf"); "" stands for the container's own text, such as a message's.
struct PartStart
{
    int page = 1;
    QString name;

    friend bool operator==(const PartStart&, const PartStart&) = default;
};

// A document inside a container that could not be read, named as PartStart names it.
struct UnreadablePart
{
    QString name;
    UnreadableReason reason = UnreadableReason::Damaged;
    QString detail; // see UnreadableReason

    friend bool operator==(const UnreadablePart&, const UnreadablePart&) = default;
};

// The documents a container's text is made of; both lists are empty for a document that is no container.
struct ContainerParts
{
    QList<PartStart> starts; // in page order
    QList<UnreadablePart> unreadable; // in the order they were met

    bool isEmpty() const { return starts.isEmpty() && unreadable.isEmpty(); }
    friend bool operator==(const ContainerParts&, const ContainerParts&) = default;
};

// Returns the reader's PartSeparator, " > ".
inline QLatin1StringView partSeparator()
{
    return QLatin1StringView(ReaderProtocol::PartSeparator.data(),
                             static_cast<qsizetype>(ReaderProtocol::PartSeparator.size()));
}

// Returns the name a part of the file at path goes by in results and reports: "path > name", or path for "".
inline QString partFileName(const QString& path, const QString& name)
{
    return name.isEmpty() ? path : path + partSeparator() + name;
}

// Returns true when name is that of a part of the file at path, however deep.
inline bool isPartOf(const QString& name, const QString& path)
{
    return name.startsWith(path) && QStringView(name).sliced(path.size()).startsWith(partSeparator());
}
