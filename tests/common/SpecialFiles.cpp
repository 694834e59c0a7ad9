/*
 * Creates the folder, the FIFO and the sparse file on disk and lists them with two system devices.
 */
#include "SpecialFiles.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

std::vector<St_SpecialFile> MakeSpecialFiles(const std::filesystem::path &folder, std::uintmax_t bound,
                                             const std::string &sparseName)
{
    namespace fs = std::filesystem;
    // The extension is carried over, so "a.fsa" gives "folder.fsa" and "fifo.fsa", which a check
    // by extension alone cannot refuse.
    const std::string dir = (folder / ("folder" + fs::path(sparseName).extension().string())).string();
    const std::string fifo = (folder / ("fifo" + fs::path(sparseName).extension().string())).string();
    const std::string sparse = (folder / sparseName).string();
    fs::create_directory(dir);
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO");
    if (std::FILE *file = std::fopen(sparse.c_str(), "wb"))
        std::fclose(file);
    // Resizing needs an existing file, so an empty one is made first; this throws if that failed.
    fs::resize_file(sparse, bound + 1);
    return {
        {dir, "a folder", "a directory"},
        {fifo, "a FIFO", "a FIFO"},
        {"/dev/zero", "/dev/zero", "a character device"},
        {"/dev/urandom", "/dev/urandom", "a character device"},
        {sparse, "a sparse file above the bound", nullptr},
    };
}
