#pragma once
// Where the program's own files live: settings, libraries of panels and size
// standards, the user database. They all lie in the program folder, the
// folder of the executable. Tests point it at a temporary folder.

#include <string>

// The program folder, without a trailing separator; empty when the
// executable's path cannot be read (never the current folder).
std::string ProgramFolder();

// Why ProgramFolder() is empty ("The program's own path cannot be read
// (...)."), else empty.
std::string ProgramFolderError();

// Overrides the program folder (an empty text restores the executable's folder).
void SetProgramFolder(const std::string &folder);

// The executable's file name without folder and extension ("Plexotrace").
std::string ProgramBaseName();

// Overrides the base name (an empty text restores the executable's).
void SetProgramBaseName(const std::string &name);

// The link the executable's path is read from ("/proc/self/exe"; an empty
// text restores it). Tests point it at a missing link.
void SetExecutableLink(const std::string &link);

// ProgramFolder() + "/" + name; empty when the program folder is unknown.
std::string ProgramFile(const std::string &name);
