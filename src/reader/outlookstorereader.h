// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "containersink.h"

// Reads an Outlook mail store (.pst, .ost) through libpff: its folders in order, and in each folder its messages one
// at a time, so that a store of any number of messages costs the memory of the one being read (beside what libpff
// keeps of the store's index). Of each message the sink gets its text at the path "Inbox", "message 12 (Subject)"
// (From, To, Cc and Subject, one line each, then the plain body, or the web page one; a body kept only as Rich Text
// is handed on as a document of its own, "body.rtf" below the message), then every attachment:
// a file's bytes whole, an attached message as a message of its own below it.
class OutlookStoreReader final
{
public:
    enum class Outcome {
        Read,
        Damaged, // not a store libpff can open
        Stopped, // the sink asked to stop
    };

    static Outcome read(const ContainerInput& input, ContainerSink& sink);
};
