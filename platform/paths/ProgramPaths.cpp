/*
 * Derives the program folder and base name from the target of the executable link, unless an
 * override is set. Nothing is cached, so a changed override or link takes effect at the next call.
 * An unreadable link becomes an empty text that passes through ProgramFolder to ProgramFile, and
 * ProgramFolderError repeats the read to obtain the reason.
 */
#include "platform/paths/ProgramPaths.h"

#include <filesystem>
#include <system_error>

namespace {

std::string g_folderOverride;
std::string g_baseOverride;
std::string g_executableLink = "/proc/self/exe";

// The executable's path, or empty with the reason in error when it cannot be read.
std::filesystem::path ExecutablePath(std::string *error = nullptr)
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink(g_executableLink, ec);
    // A relative target is refused too, because its folder would depend on the current folder.
    if (!ec && exe.is_absolute())
        return exe;
    if (error)
        *error = "The program's own path cannot be read (" + g_executableLink +
                 (ec ? ": " + ec.message() : std::string(": not an absolute path")) + ").";
    return {};
}

} // namespace

std::string ProgramFolder()
{
    if (!g_folderOverride.empty())
        return g_folderOverride;
    return ExecutablePath().parent_path().string();
}

std::string ProgramFolderError()
{
    std::string error;
    if (g_folderOverride.empty())
        ExecutablePath(&error);
    return error;
}

void SetProgramFolder(const std::string &folder)
{
    g_folderOverride = folder;
    // "/tmp/x//" becomes "/tmp/x", while "/" keeps its only character and does not turn into the
    // empty text that means no override.
    while (g_folderOverride.size() > 1 && g_folderOverride.back() == '/')
        g_folderOverride.pop_back();
}

void SetExecutableLink(const std::string &link) { g_executableLink = link.empty() ? "/proc/self/exe" : link; }

std::string ProgramBaseName()
{
    if (!g_baseOverride.empty())
        return g_baseOverride;
    return ExecutablePath().stem().string();
}

void SetProgramBaseName(const std::string &name) { g_baseOverride = name; }

std::string ProgramFile(const std::string &name)
{
    const std::string folder = ProgramFolder();
    // Joining an empty folder would give "/name", a file in the root folder.
    return folder.empty() ? std::string() : folder + "/" + name;
}
