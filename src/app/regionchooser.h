// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QComboBox;

// Makes box a chooser among the hundreds of regions its items stand for (shown "DE - Germany", the code as the
// item's data): its list opens below it, about 20 rows high, rather than over the whole screen height, and typing a
// region's code or the start of its name, there or on the closed box, jumps to that region.
void makeRegionChooser(QComboBox* box);
