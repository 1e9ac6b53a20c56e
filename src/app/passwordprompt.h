// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QCheckBox;
class QWidget;

// The option "Prompt for password because PDF files are password protected" and the question it leads to. A run
// asks it before converting each file, the preview before converting the clicked one.
class PasswordPrompt final
{
public:
    PasswordPrompt(const QCheckBox* option, QWidget* dialogParent);
    PasswordPrompt(const PasswordPrompt&) = delete;
    PasswordPrompt& operator=(const PasswordPrompt&) = delete;

    bool isOn() const;
    // Returns the password typed for the file at path, or nullopt when the option is off or the box was cancelled.
    std::optional<QString> ask(const QString& path) const;

private:
    const QCheckBox* m_option;
    QWidget* m_dialogParent;
};
