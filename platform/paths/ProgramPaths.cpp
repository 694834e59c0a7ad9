#include "platform/paths/ProgramPaths.h"

#include <filesystem>
#include <system_error>

namespace {

std::string g_folderOverride;
std::string g_baseOverride;

std::filesystem::path ExecutablePath()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec) / "Plexotrace";
    return exe;
}

} // namespace

std::string ProgramFolder()
{
    if (!g_folderOverride.empty())
        return g_folderOverride;
    return ExecutablePath().parent_path().string();
}

void SetProgramFolder(const std::string &folder)
{
    g_folderOverride = folder;
    while (g_folderOverride.size() > 1 && g_folderOverride.back() == '/')
        g_folderOverride.pop_back();
}

std::string ProgramBaseName()
{
    if (!g_baseOverride.empty())
        return g_baseOverride;
    return ExecutablePath().stem().string();
}

void SetProgramBaseName(const std::string &name) { g_baseOverride = name; }

std::string ProgramFile(const std::string &name) { return ProgramFolder() + "/" + name; }
