/*
 * Reads and writes files in binary mode, so line ends stay as they are, and collects a command's
 * output through a pipe.
 */
#include "TestFiles.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string ReadFileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A stream that did not open equals the end iterator at once, which gives the empty text.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileText(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string CommandOutput(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}
