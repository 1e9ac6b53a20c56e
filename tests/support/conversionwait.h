#pragma once

#include "converter.h"

// Converts with pdftotext and waits, keeping events running meanwhile.
ConversionResult convertAndWait(const Converter& converter, const ConversionRequest& request);
