// SPDX-License-Identifier: GPL-3.0-or-later
#include "filenames.h"

#include "controlcharacter.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A byte that is not valid UTF-8 is carried in a QString as a lone low surrogate, 0xDC00 plus the
// byte; bytes 0x80 to 0xFF land in 0xDC80 to 0xDCFF, the range isEscape accepts.
constexpr char16_t EscapeBase = 0xDC00;

bool isEscape(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Returns the length of the valid UTF-8 sequence at bytes[i], or 0 when the byte there does not start one. Overlong
// forms, encoded surrogates and code points beyond U+10FFFF are not valid.
qsizetype validSequenceLength(const QByteArray& bytes, qsizetype i, char32_t& codePoint)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    qsizetype length = 0;
    char32_t minimum = 0;
    // Lead bytes 0xC0, 0xC1 and 0xF5 and above are refused at once; the minimum check below
    // catches the other overlong forms, such as E0 80 80 for U+0000.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of bytes is not valid, and each byte after the lead must have
    // the form 10xxxxxx.
    if (i + length > bytes.size())
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        const unsigned char next = at(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

int openByNameBytes(QFile& file, const QString& path, int flags)
{
    // flags are added to read-only opening; the result is 0, the errno of a failed open, or EIO
    // when QFile does not take the descriptor.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
    if (fd < 0)
        return errno;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return EIO;
    }
    return 0;
}

QByteArray encodeFileName(const QString& path)
{
    // A path without lone surrogates holds no escapes and is plain UTF-8.
    if (!hasUndecodableBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        // A low surrogate right after a high one is half of a real character, not an escape. Each
        // lone escape ends a run, which is written as UTF-8 before the escape's own byte: "a",
        // U+DCFF, "b" gives the bytes 61 FF 62.
        const bool pairedLow = i > 0 && path.at(i - 1).isHighSurrogate();
        if (!isEscape(unit) || pairedLow)
            continue;
        bytes.append(QStringView(path).sliced(runStart, i - runStart).toUtf8());
        bytes.append(static_cast<char>(unit - EscapeBase));
        runStart = i + 1;
    }
    bytes.append(QStringView(path).sliced(runStart).toUtf8());
    return bytes;
}

QString decodeFileName(const QByteArray& bytes)
{
    // Bytes that are all ASCII need no checking and read the same as Latin-1.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString path;
    path.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            path.append(QChar(static_cast<char16_t>(byte)));
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const qsizetype length = validSequenceLength(bytes, i, codePoint);
        // A byte that starts no valid sequence becomes its escape and decoding goes on at the next
        // byte, so encodeFileName gives the same bytes back.
        if (length == 0) {
            path.append(QChar(static_cast<char16_t>(EscapeBase + byte)));
            ++i;
            continue;
        }
        path.append(QChar::fromUcs4(codePoint));
        i += length;
    }
    return path;
}

QString displayFileName(const QString& path)
{
    if (!hasUndecodableBytes(path))
        return path;
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Lone surrogates, the escapes of undecodable bytes among them, show as U+FFFD; real
        // surrogate pairs are kept whole.
        const bool paired = (shown.at(i).isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate());
        if (paired) {
            ++i;
            continue;
        }
        if (shown.at(i).isSurrogate())
            shown[i] = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

// Any surrogate that is not a high half followed by a low half counts, a lone high surrogate too.
bool hasUndecodableBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// Newline, tab and carriage return get their backslash letters; every other control gets \x and at
// least two hex digits, such as \x1b for code 27 or \x85 for a C1 control.
QString escapeControlCharacters(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isControlCharacter(c.unicode()); }))
        return text;
    QString line;
    line.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!isControlCharacter(code)) {
            line.append(c);
        } else if (code == u'\n') {
            line.append(u"\\n");
        } else if (code == u'\t') {
            line.append(u"\\t");
        } else if (code == u'\r') {
            line.append(u"\\r");
        } else {
            line.append(u"\\x");
            line.append(QString::number(code, 16).rightJustified(2, u'0'));
        }
    }
    return line;
}
