// SPDX-License-Identifier: GPL-3.0-or-later
#include "memberlog.h"

#include "archivereader.h"

using namespace Qt::StringLiterals;

bool MemberLog::wrote()
{
    // Checked after each line is appended: with stopAfter 1 the first line makes the size 1, which
    // is not below 1, so false asks the reader to stop; -1 never stops.
    return stopAfter < 0 || lines.size() < stopAfter;
}

QString MemberLog::joined(const std::vector<std::string>& path) const
{
    // Starts from the path of the archive member being opened, so a nested member reads
    // inner.tar.gz > records/doc.pdf.
    QStringList names = m_prefix;
    for (const std::string& name : path)
        names.append(QString::fromStdString(name));
    return names.join(u" > "_s);
}

bool MemberLog::text(const std::vector<std::string>& path, std::string text)
{
    lines.append(u"text "_s + joined(path) + u": "_s + QString::fromStdString(text));
    return wrote();
}

bool MemberLog::member(ContainerMember member)
{
    const QString path = joined(member.path);
    // Counted before the stop check, so the member that trips stopAfter still counts.
    bytesHanded += static_cast<qint64>(member.bytes.size());
    const QByteArray bytes(member.bytes.data(), static_cast<qsizetype>(member.bytes.size()));
    m_members.append({path, bytes});
    lines.append(u"member "_s + path + u" ("_s + QString::fromStdString(member.mimeType) + u"): "_s +
                 (bytes.size() <= 64 ? QString::fromUtf8(bytes) : u"%1 bytes"_s.arg(bytes.size())));
    if (!wrote())
        return false;
    static const QStringList archives{u".zip"_s, u".tar.gz"_s, u".tgz"_s, u".gz"_s};
    // Only with openArchives set and a path ending in one of these extensions is the member read
    // as an archive in turn.
    if (!openArchives || std::none_of(archives.cbegin(), archives.cend(), [&](const QString& extension) {
            return path.endsWith(extension);
        }))
        return true;
    const QStringList outer = m_prefix;
    // Saved and restored around the nested read, so later members of the outer container keep the
    // outer prefix.
    m_prefix = path.split(u" > "_s);
    const ArchiveReader::Outcome outcome =
        ArchiveReader::read({-1, member.bytes, member.bytes.size(), member.path.back(), member.budget}, *this);
    m_prefix = outer;
    if (outcome == ArchiveReader::Outcome::Refused)
        lines.append(u"refused "_s + path);
    // Stopped and Refused from the nested read end the outer read too; Damaged or Protected inner
    // archives let it go on.
    return outcome != ArchiveReader::Outcome::Stopped && outcome != ArchiveReader::Outcome::Refused;
}

bool MemberLog::unreadable(const std::vector<std::string>& path, MemberState state)
{
    const auto words = [state] {
        switch (state) {
            case MemberState::Protected:
                return u"protected"_s;
            case MemberState::Damaged:
                return u"damaged"_s;
            case MemberState::TooLarge:
                return u"too large"_s;
            case MemberState::PartsNestedTooDeep:
                return u"parts nested too deep"_s;
            case MemberState::OutOfMemory:
                return u"out of memory"_s;
        }
        return QString();
    };
    lines.append(u"unreadable "_s + joined(path) + u": "_s + words());
    return wrote();
}

std::string MemberLog::htmlText(std::string_view html)
{
    htmlBodies.append(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    // A reader puts this text where the HTML body was, and the mail tests expect it verbatim.
    return "[html body]";
}

QByteArray MemberLog::memberBytes(const QString& path) const
{
    // First match wins when two members share a path.
    for (const auto& [name, bytes] : m_members) {
        if (name == path)
            return bytes;
    }
    return {};
}
