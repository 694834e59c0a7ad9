#pragma once
// Helpers shared by the panel tests: temporary folders and small files.

#include "common/TempFolder.h"

#include <fstream>
#include <sstream>
#include <string>

inline void WriteFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
