// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <QStringView>

// Cuts one line of text into candidate phone numbers: runs of "1234567890.-(){}" after every blank (code 32) is
// removed, with the punctuation stripped. Tokens come back in order and may be empty (punctuation alone).
QStringList ScanPhoneTokens(QStringView text);

// A token of ScanPhoneTokens with where it stands in the scanned text: from its first character to one past its
// last (blanks inside it included).
struct PhoneToken
{
    QString digits;
    qsizetype start = 0;
    qsizetype end = 0;
};
Q_DECLARE_TYPEINFO(PhoneToken, Q_RELOCATABLE_TYPE);

// Returns the tokens ScanPhoneTokens returns, in the same order, each with its place in text.
QList<PhoneToken> scanPhoneTokensAt(QStringView text);
