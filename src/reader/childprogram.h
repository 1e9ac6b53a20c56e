// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "readerprotocol.h"

#include <string>
#include <string_view>
#include <vector>

class Source;

// What a program that turns a document into text left: its output, or the state of the document when it gave none.
struct ChildProgramOutput
{
    ReaderProtocol::DocumentState state = ReaderProtocol::DocumentState::Readable;
    int error = 0; // errno for CannotOpen: the program could not be started
    std::string output; // its standard output, for Readable
    std::string complaint; // the start of its standard error, whatever its state
};

// Writes all of bytes to fd, as many writes as it takes; false when one fails (the reader has gone).
bool writeAll(int fd, std::string_view bytes);

// Returns a new descriptor of source for a program or a library that insists on a file: its own file opened anew
// (so that reading it moves no offset of the worker's), or a file in memory holding its bytes, never one on disk;
// -1 when neither can be had.
int documentDescriptor(Source& source);

// Runs program (an absolute path) as the worker's child on source, for the kinds Debian reads only with a program:
// fixed arguments and no shell; the document is its standard input (a file in memory for a document that is
// itself in memory), whose path /dev/stdin an argument may name; its output comes through a pipe, and nothing is
// written to disk. The child has the worker's memory cap and dies with the worker, so the page time limit that ends
// the worker ends it too. Output that would overdraw the source's unpack budget ends it (UnpackRefused); a status
// other than 0 or a signal is Damaged.
ChildProgramOutput runOnDocument(const char* program, const std::vector<std::string>& arguments, Source& source);
