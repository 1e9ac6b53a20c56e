// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recognitionmodule.h"

// Returns the recognition module's entry for pages, loaded at the first call from this program's own folder only;
// null when it cannot be loaded.
RecognitionModule::RecognisePage recognisePageEntry();
// The same for pictures of image files.
RecognitionModule::RecognisePicture recognisePictureEntry();
