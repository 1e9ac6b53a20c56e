#pragma once

#include <QString>

// Texts and addresses that point a new user to help. website is the maker's site, as configured at build time.

// Returns the text of the "Help" message box.
QString helpText(const QString& website);

// Returns the page that "Format Phone Number Results" opens.
QString formatPageAddress(const QString& website);

// Returns the maker's home page.
QString homePageAddress(const QString& website);
