#pragma once
// The panel XML file: one panel per file, in the panel library and for
// import and export.

#include "panels/model/Panel.h"

#include <string>

// Writes the panel; false when the file could not be written.
bool SavePanelXml(const ClPanel &panel, const std::string &path);

// Fills the panel from the file; true when it was read to its end. On false the
// panel may hold what was read before the failure.
bool LoadPanelXml(ClPanel &panel, const std::string &path);

// The text SavePanelXml writes.
std::string PanelXmlText(const ClPanel &panel);
