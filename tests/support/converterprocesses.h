#pragma once

#include <QStringList>

// Returns the pdftotext processes whose parent is this test, started and not yet reaped, each as "pid (pdftotext)".
QStringList convertersOfThisProcess();
