// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errorreport.h"

#include <QPointer>
#include <QWidget>

// Shows each error report as the "Application Error" warning box over the window.
class DialogErrorReporter final : public ErrorReporter
{
public:
    explicit DialogErrorReporter(QWidget* parent = nullptr);
    void showErrorReport(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
};
