#include "RunioTestUtil.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <sys/wait.h>

TempFolder::TempFolder()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("plexo_runio_" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

ByteImage &ByteImage::U8(uint8_t v)
{
    bytes.push_back(v);
    return *this;
}

ByteImage &ByteImage::U16(uint16_t v)
{
    bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
    return *this;
}

ByteImage &ByteImage::U32(uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(v >> shift));
    return *this;
}

ByteImage &ByteImage::Text(const std::string &text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

ByteImage &ByteImage::Zeros(size_t count)
{
    bytes.insert(bytes.end(), count, 0);
    return *this;
}

void ByteImage::PutU32(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = uint8_t(v >> (24 - 8 * i));
}

bool HaveProgram(const std::string &name)
{
    int status = 0;
    RunCommand("command -v " + ShellQuote(name) + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string RunCommand(const std::string &command, int *status)
{
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int rc = pclose(pipe);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

std::string ShellQuote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::vector<std::vector<long>> ScfDumpTraces(const std::string &path)
{
    int status = 0;
    const std::string text = RunCommand("scf_dump " + ShellQuote(path), &status);
    if (status != 0)
        throw std::runtime_error("scf_dump failed on " + path);
    std::vector<std::vector<long>> traces(4);
    const std::string names[] = {"[A_Trace]", "[C_Trace]", "[G_Trace]", "[T_Trace]"};
    int current = -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            current = -1;
            for (int i = 0; i < 4; ++i)
                if (line.rfind(names[i], 0) == 0)
                    current = i;
        } else if (current >= 0 && !line.empty()) {
            traces[current].push_back(std::stol(line));
        }
    }
    return traces;
}
