/*
 * Turns item names into file names and creates, lists, checks and deletes the files of one library
 * folder. SafeFileNamePart makes a name fit for LibraryFilePath, and IsInsideFolder is the test
 * that both NewLibraryFileProblem and DeleteLibraryFile apply to a path. The functions share no
 * state, and file system errors come back as false, a shorter list or a problem text, not as
 * exceptions.
 */
#include "panels/library/LibraryFiles.h"

#include "analysis/text/TextCase.h"
#include "platform/files/AtomicWrite.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;


void SwapStrings(std::string &a, std::string &b) { a.swap(b); }

void SortStrings(std::string *strings, int count, bool ascending)
{
    if (!strings || count < 2)
        return;
    std::sort(strings, strings + count);
    if (!ascending)
        std::reverse(strings, strings + count);
}

std::string SafeFileNamePart(const std::string &name)
{
    std::string part;
    part.reserve(name.size());
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool forbidden = u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' ||
                               c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        part += forbidden ? '_' : c;
    }
    // The search resumes at the replaced spot, so longer runs of dots are broken up too: "a...b"
    // becomes "a__.b".
    for (size_t at = part.find(".."); at != std::string::npos; at = part.find("..", at))
        part.replace(at, 2, "__");
    return part;
}

std::string LibraryFilePath(const std::string &folder, const std::string &prefix, const std::string &name)
{
    return folder + "/" + prefix + SafeFileNamePart(name) + ".xml";
}

bool IsInsideFolder(const std::string &path, const std::string &folder)
{
    std::error_code ec;
    const fs::path canonicalFolder = fs::weakly_canonical(fs::path(folder), ec);
    if (ec)
        return false;
    const fs::path canonicalPath = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        return false;
    // Comparing the parent admits direct entries only, not files in subfolders. weakly_canonical
    // accepts a last part that does not exist yet, so a file still to be created passes.
    return canonicalPath.has_filename() && canonicalPath.parent_path() == canonicalFolder;
}

std::string NewLibraryFileProblem(const std::string &path, const std::string &folder)
{
    if (path.empty())
        return "every numbered file name is taken";
    std::error_code ec;
    // Saving writes a temporary file beside it first, with a longer name.
    const std::string temporary = path + std::string(TemporaryNameExtraBytes, 'x');
    // Only the too-long error counts here; a file that is simply missing is the normal case.
    if (!fs::exists(fs::status(fs::path(temporary), ec)) && ec == std::errc::filename_too_long)
        return "its file name would be " + std::to_string(fs::path(path).filename().string().size()) +
               " bytes long, too long for the file system";
    if (!IsInsideFolder(path, folder))
        return "its file would lie outside the folder " + folder;
    return std::string();
}

bool EnsureFolder(const std::string &folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::create_directory(folder, ec);
    // Asked again instead of reading ec: a plain file of that name gives false, a folder another
    // process has just made gives true.
    return fs::is_directory(folder, ec);
}

std::vector<std::string> ListLibraryFiles(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    std::error_code ec;
    const std::string upperPrefix = AsciiUpper(prefix);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string upper = AsciiUpper(name);
        // The four extra bytes keep prefix and extension from overlapping: with "BXPanel_" a name
        // needs at least 12 bytes.
        if (upper.size() >= upperPrefix.size() + 4 && upper.compare(0, upperPrefix.size(), upperPrefix) == 0 &&
            upper.compare(upper.size() - 4, 4, ".XML") == 0)
            names.push_back(name);
    }
    SortStrings(names.data(), static_cast<int>(names.size()), true);
    return names;
}

bool DeleteLibraryFile(const std::string &path, const std::string &folder)
{
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // present.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return true;
    if (!IsInsideFolder(path, folder))
        return false;
    // Windows refuses to delete a read-only file. A failure here does not decide the result,
    // because remove sets ec anew.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove(path, ec);
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}
