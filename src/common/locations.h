// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Location strings that error reports name, one per trapped handler. The date part is fixed text.
namespace Location {
using namespace Qt::StringLiterals;

// Each value starts with "in " and ends with one space, so a report can put its own detail
// straight after it; inline const keeps one shared instance across every file that includes this
// header.
inline const QString ReadFileToStringFSOLine = u"in Quorvale2021/08/31.Main.ReadFileToStringFSOLine "_s;
inline const QString NoTextPDF = u"in Quorvale2021/08/31.Main.NoTextPDF "_s;
inline const QString ListView1_Click = u"in Quorvale2021/08/31.Form1.ListView1_Click "_s;
inline const QString PushButton1_Click = u"in Quorvale2021/08/31.Form1.PushButton1_Click "_s;
inline const QString PushButton3_Click = u"in Quorvale2021/08/31.Form1.PushButton3_Click "_s;
inline const QString PushButton4_Click = u"in Quorvale2021/08/31.Form1.PushButton4_Click "_s;
// This is the only entry whose text names AddFolder and the other module rather than Form1, Main,
// SaveComma or SaveList.
inline const QString GetSubDirectories2016 = u"in Brintell2021/08/31.AddFolder.GetSubDirectories2016 "_s;
inline const QString PushButton7_Click = u"in Quorvale2021/08/31.Form1.PushButton7_Click "_s;
inline const QString PushButton2_Click = u"in Quorvale2021/08/31.Form1.PushButton2_Click "_s;
// The value is split over two lines only for width; it has the same "in ... " form as the others.
inline const QString SaveListviewAsCommaDelimToFile =
    u"in Quorvale2021/08/31.SaveComma.SaveListviewAsCommaDelimToFile "_s;
inline const QString PushButton6_Click = u"in Quorvale2021/08/31.Form1.PushButton6_Click "_s;
inline const QString SaveListviewProperlySpaced = u"in Quorvale2021/08/31.SaveList.SaveListviewProperlySpaced "_s;
inline const QString PushButton8_Click = u"in Quorvale2021/08/31.Form1.PushButton8_Click "_s;
inline const QString PushButton9_Click = u"in Quorvale2021/08/31.Form1.PushButton9_Click "_s;
inline const QString PushButton12_Click = u"in Quorvale2021/08/31.Form1.PushButton12_Click "_s;
inline const QString PushButton11_Click = u"in Quorvale2021/08/31.Form1.PushButton11_Click "_s;
inline const QString PushButton5_Click = u"in Quorvale2021/08/31.Form1.PushButton5_Click "_s;
inline const QString PushButton10_Click = u"in Quorvale2021/08/31.Form1.PushButton10_Click "_s;
// The window's start-up handler reports under this one.
inline const QString Form_Load = u"in Quorvale2021/08/31.Form1.Form_Load "_s;
// The drop handler defines no trap of its own; a path it cannot examine is reported under its name.
inline const QString ListView1_OLEDragDrop = u"in Quorvale2021/08/31.Form1.ListView1_OLEDragDrop "_s;
} // namespace Location
