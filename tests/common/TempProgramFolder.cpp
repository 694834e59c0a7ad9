/*
 * Points the program's global folder and base name at a temporary folder while the object lives.
 */
#include "TempProgramFolder.h"

#include "TestFiles.h"
#include "platform/paths/ProgramPaths.h"

TempProgramFolder::TempProgramFolder()
{
    SetProgramFolder(m_folder.Path().string());
    SetProgramBaseName("Plexotrace");
}

TempProgramFolder::~TempProgramFolder()
{
    // This runs before m_folder is destroyed, so the overrides never name a deleted folder.
    SetProgramFolder("");
    SetProgramBaseName("");
}

std::string TempProgramFolder::ReadText(const std::string &name) const { return ReadFileText(File(name)); }

void TempProgramFolder::WriteText(const std::string &name, const std::string &text) const
{
    WriteFileText(File(name), text);
}
