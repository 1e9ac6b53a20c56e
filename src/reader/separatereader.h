// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readers.h"

// Reads a document inside a container in a child process of the worker, and hands its pages on through sink as if
// it had been read here. A document that passes the request's page time limit, runs out of memory or crashes
// costs only itself: its state says which (PageTimedOut, OutOfMemory, Crashed), the child is gone, and the worker
// goes on with the container's next document. The sink's limits (the program gone, the last page wanted) stop the
// child too; the outcome is then Readable and the sink says why.
ReadOutcome readSeparately(Source& source, const ReaderProtocol::Request& request, PageSink& sink);
