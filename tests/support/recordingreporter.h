#pragma once

#include "errorreport.h"

#include <QStringList>

// Keeps every error report instead of showing it.
class RecordingReporter final : public ErrorReporter
{
public:
    void showErrorReport(const QString& text) override { reports.append(text); }
    QStringList reports;
};
