// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The regions libphonenumber knows, by their two-letter codes ("US", "GB").

// Returns every region code libphonenumber reads numbers for, sorted.
QStringList supportedPhoneRegions();

// Returns true when code is one of supportedPhoneRegions(); the case counts.
bool isSupportedPhoneRegion(const QString& code);

// Returns the region's English name ("United Kingdom"), or the code itself when ICU has none.
QString phoneRegionName(const QString& code);

// Returns the region of the system's locale when libphonenumber knows it, else "US".
QString systemPhoneRegion();
