#pragma once
// The legacy text panel file: names, dyes and bins only. Marker names and
// labels take the rest of their line, so they may hold blanks.

#include "panels/model/Panel.h"

#include <string>

// False when the file cannot be opened, does not start with the word
// "Brindlecorex_Panel" (the panel is then unchanged) or a marker's dye and bin
// count cannot be read.
bool ReadLegacyPanel(ClPanel &panel, const std::string &path);
bool WriteLegacyPanel(const ClPanel &panel, const std::string &path);

// The text WriteLegacyPanel writes.
std::string LegacyPanelText(const ClPanel &panel);
