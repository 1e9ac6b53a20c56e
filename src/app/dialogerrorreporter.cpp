// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogerrorreporter.h"

#include "dialogs.h"

DialogErrorReporter::DialogErrorReporter(QWidget* parent)
    : m_parent(parent)
{ }

// m_parent is a QPointer, so a deleted window gives a null parent, not a dangling one.
void DialogErrorReporter::showErrorReport(const QString& text)
{
    Dialogs::warning(m_parent, errorReportTitle(), text);
}
