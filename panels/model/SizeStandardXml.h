#pragma once
// The program's own size-standard XML file.

#include "panels/model/SizeStandard.h"

#include <string>

// 1 read, 0 not read, -1 not a file of this program or failed while reading.
// Shows its messages itself.
int32_t LoadSizeStandardXml(ClSizeStandard &standard, const std::string &path);

// Fills empty heights, widths and per-size comments in the standard first,
// then writes it; false when the file could not be written.
bool SaveSizeStandardXml(ClSizeStandard &standard, const std::string &path);

// The text SaveSizeStandardXml writes (after filling the empty lists).
std::string SizeStandardXmlText(ClSizeStandard &standard);
