// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long a reader worker may spend on one page before the document is given up, unless the user says otherwise.
inline constexpr int DefaultPageTimeoutSeconds = 60;
// The same for a page being recognised: recognition is slow.
inline constexpr int DefaultRecognitionTimeoutSeconds = 180;
// A document is read no further than this many pages: a page list that leads back on itself, or a file made to
// look endless, would otherwise hold the run for ever, each page done within its own limit.
inline constexpr int MaximumDocumentPages = 100000;
// How many page time limits reading one document (or one range of its pages) may take in all.
inline constexpr int DocumentTimeInPageLimits = 100;
