#pragma once
// Test support: inputs that are not plain files of a sane size — a folder, a
// FIFO, endless devices and a sparse file one byte above a reader's bound —
// for checking that a reader refuses each at once, with a reason.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct St_SpecialFile {
    std::string path;
    const char *why;
    const char *kind; // as the readers name it; nullptr for the (regular) sparse file
};

// The special inputs, made in the folder; the sparse file takes the name given
// (its extension may matter to the reader).
std::vector<St_SpecialFile> MakeSpecialFiles(const std::filesystem::path &folder, std::uintmax_t bound,
                                             const std::string &sparseName);
