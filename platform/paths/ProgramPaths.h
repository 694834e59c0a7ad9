#pragma once
// Where the program's own files live: settings, libraries of panels and size
// standards, the user database. They all lie in the program folder, the
// folder of the executable. Tests point it at a temporary folder.

#include <string>

// The program folder, without a trailing separator.
std::string ProgramFolder();

// Overrides the program folder (an empty text restores the executable's folder).
void SetProgramFolder(const std::string &folder);

// The executable's file name without folder and extension ("Plexotrace").
std::string ProgramBaseName();

// Overrides the base name (an empty text restores the executable's).
void SetProgramBaseName(const std::string &name);

// ProgramFolder() + "/" + name.
std::string ProgramFile(const std::string &name);
