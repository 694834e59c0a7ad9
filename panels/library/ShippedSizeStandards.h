#pragma once
// The size standards the program ships: written into an empty size-standard
// folder when the program first starts, so that a new user finds the common
// standards in the library.

#include "panels/model/SizeStandard.h"

#include <string>
#include <vector>

// GS500 LIZ, GS500 ROX, GS500(-250) LIZ, GS600 LIZ v2, ILS 600 and CC5 ILS 500,
// each in its usual dye.
std::vector<ClSizeStandard> ShippedSizeStandards();

// Writes the shipped standards into folder/SizeStd when that folder is missing
// or holds no entry at all; a folder with any file in it is left as it is and
// no file is ever replaced. Returns the number of files written, -1 when the
// folder cannot be made.
int InstallShippedSizeStandards(const std::string &programFolder);
