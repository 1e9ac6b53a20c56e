// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long a reader worker may spend on one page before the document is given up, unless the user says otherwise.
inline constexpr int DefaultPageTimeoutSeconds = 60;
// The same for a page being recognised: recognition is slow.
inline constexpr int DefaultRecognitionTimeoutSeconds = 180;
