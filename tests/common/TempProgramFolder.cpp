#include "TempProgramFolder.h"

#include "platform/paths/ProgramPaths.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

TempProgramFolder::TempProgramFolder()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        auto candidate = base / ("plexo_program_" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate))
            m_path = candidate;
    }
    if (m_path.empty())
        throw std::runtime_error("cannot create a temporary program folder");
    SetProgramFolder(m_path.string());
    SetProgramBaseName("Plexotrace");
}

TempProgramFolder::~TempProgramFolder()
{
    SetProgramFolder("");
    SetProgramBaseName("");
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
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
