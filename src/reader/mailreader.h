// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containersink.h"

// Reads e-mail through GMime: one message (.eml) or a mailbox of many ("From " lines, .mbox), which it parses one
// message at a time, so a mailbox of any size costs the memory of its largest message. Of each message the sink
// gets its text (From, To, Cc, Reply-To and Subject, one line each, then the bodies, plain text preferred to HTML
// where both say the same) and then every attachment and attached message, in order, whole and decoded.
class MailReader final
{
public:
    enum class Outcome {
        Read,
        Damaged, // not a message GMime can read, or a mailbox that ends in one
        Stopped, // the sink asked to stop
    };

    // Returns how reading the message in input went; its text goes to the sink at the empty path.
    static Outcome readMessage(const ContainerInput& input, ContainerSink& sink);
    // Returns how reading the mailbox in input went; each message is a part of it named "message 17 (Subject)".
    static Outcome readMailbox(const ContainerInput& input, ContainerSink& sink);
};
