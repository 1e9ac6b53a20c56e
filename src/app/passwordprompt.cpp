// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordprompt.h"

#include "dialogs.h"
#include "filenames.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

// Neither pointer is owned; the box is read afresh at each call, so ticking or unticking it
// changes the next question asked.
PasswordPrompt::PasswordPrompt(const QCheckBox* option, QWidget* dialogParent)
    : m_option(option)
    , m_dialogParent(dialogParent)
{ }

bool PasswordPrompt::isOn() const
{
    // Only a fully checked box counts; a partially checked state reads as off.
    return m_option->checkState() == Qt::Checked;
}

std::optional<QString> PasswordPrompt::ask(const QString& path) const
{
    if (!isOn())
        return std::nullopt;
    // A box left blank gives an empty password rather than nullopt.
    return Dialogs::inputText(m_dialogParent, u"Input Password"_s,
                              u"Enter password for file ("_s + displayFileName(path) +
                                  u"): \r\nNote: Leave this box blank if file is not password protected"_s,
                              QLineEdit::Password);
}
