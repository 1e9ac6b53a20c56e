#pragma once

#include <QStringList>
#include <QStringView>

// Cuts one line of text into candidate phone numbers: runs of "1234567890.-(){}" after every blank (code 32) is
// removed, with the punctuation stripped. Tokens come back in order and may be empty (punctuation alone).
QStringList ScanPhoneTokens(QStringView text);
