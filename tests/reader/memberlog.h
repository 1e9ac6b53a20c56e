// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containersink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A container sink for tests: writes down what a container reader hands it, one line each, with the path joined by
// " > ". Members whose names end in an archive's extension are opened in turn when asked, as the worker does.
class MemberLog final : public ContainerSink
{
public:
    QStringList lines; // "text PATH: TEXT", "member PATH (TYPE): BYTES", "unreadable PATH: protected|damaged|too
                       // large|parts nested too deep"
    QStringList htmlBodies; // what htmlText() was given
    qint64 bytesHanded = 0; // of every member, however deep
    bool openArchives = false;
    int stopAfter = -1; // stop when this many lines are written; -1: never

    bool text(const std::vector<std::string>& path, std::string text) override;
    bool member(ContainerMember member) override;
    bool unreadable(const std::vector<std::string>& path, MemberState state) override;
    std::string htmlText(std::string_view html) override;

    // Returns the whole bytes a member was handed with, or an empty array when none was.
    QByteArray memberBytes(const QString& path) const;

private:
    bool wrote();
    QString joined(const std::vector<std::string>& path) const;

    QStringList m_prefix;
    QList<QPair<QString, QByteArray>> m_members;
};
