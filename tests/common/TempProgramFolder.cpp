#include "TempProgramFolder.h"

#include "platform/paths/ProgramPaths.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

TempProgramFolder::TempProgramFolder()
{
    SetProgramFolder(m_folder.Path().string());
    SetProgramBaseName("Plexotrace");
}

TempProgramFolder::~TempProgramFolder()
{
    SetProgramFolder("");
    SetProgramBaseName("");
}

std::string TempProgramFolder::ReadText(const std::string &name) const
{
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempProgramFolder::WriteText(const std::string &name, const std::string &text) const
{
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + File(name));
}
