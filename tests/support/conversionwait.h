// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "converter.h"

// Converts with pdftotext and waits, keeping events running meanwhile.
ConversionResult convertAndWait(const Converter& converter, const ConversionRequest& request);
