// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprogram.h"
#include "readers.h"

using namespace ReaderProtocol;

// msgconvert turns the message into the e-mail it was, attachments and attached messages included (one attached as
// a message becomes a message/rfc822 part); the mail reader then reads it as any .eml, each attachment by its kind.
// The e-mail keeps the message's name, depth and budget: a message inside a message inside a message ... is bounded
// as attachments are, and its output as any program's is.
ReadOutcome readOutlookMessage(Source& source, const Request& request, PageSink& sink)
{
    ChildProgramOutput msgconvert = runOnDocument("/usr/bin/msgconvert", {"--outfile", "-", "/dev/stdin"}, source);
    if (msgconvert.state != DocumentState::Readable)
        return {msgconvert.state, msgconvert.error};
    Source message = Source::ofConversion(source, std::move(msgconvert.output));
    return readMail(message, request, sink);
}
