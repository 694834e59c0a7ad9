#pragma once
// Test support: a fresh temporary folder made the program folder for the
// lifetime of the object, with the program base name "Plexotrace". The folder
// and everything in it is removed afterwards and the overrides are cleared.

#include "TempFolder.h"

#include <filesystem>
#include <string>

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    const std::filesystem::path &Path() const { return m_folder.Path(); }
    std::string File(const std::string &name) const { return m_folder.File(name); }

    // The file's whole text; empty when it cannot be read.
    std::string ReadText(const std::string &name) const;
    void WriteText(const std::string &name, const std::string &text) const;

private:
    TempFolder m_folder;
};
