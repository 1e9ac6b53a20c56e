// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// Returns the pdftotext processes whose parent is this test, started and not yet reaped, each as "pid (pdftotext)".
QStringList convertersOfThisProcess();

// Returns the reader workers (dialgleaner-reader) whose parent is this test, started and not yet reaped.
QStringList readerWorkersOfThisProcess();

// Returns the children of this test that are reader workers or pdftotext.
QStringList readersAndConvertersOfThisProcess();

// Returns the processes, anyone's, whose command line holds secret, each as "pid: command line".
QStringList commandLinesHolding(const QByteArray& secret);
