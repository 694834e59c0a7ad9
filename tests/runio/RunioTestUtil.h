#pragma once
// Helpers of the run-file tests: a temporary folder, raw file bytes, big-endian
// images and the output of a peer program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::filesystem::path &Path() const { return m_path; }
    std::string File(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

std::vector<uint8_t> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// Appends big-endian values and raw text to a byte image.
struct ByteImage {
    std::vector<uint8_t> bytes;
    ByteImage &U8(uint8_t v);
    ByteImage &U16(uint16_t v);
    ByteImage &U32(uint32_t v);
    ByteImage &Text(const std::string &text); // without terminator
    ByteImage &Zeros(size_t count);
    size_t Size() const { return bytes.size(); }
    void PutU32(size_t at, uint32_t v);
};

// True when an executable of that name is on the search path.
bool HaveProgram(const std::string &name);

// Runs a shell command and returns its standard output; the exit status goes
// to *status when given.
std::string RunCommand(const std::string &command, int *status = nullptr);

// A file name quoted for the shell.
std::string ShellQuote(const std::string &text);

// The four traces (A, C, G, T) that the peer's scf_dump prints for a file.
std::vector<std::vector<long>> ScfDumpTraces(const std::string &path);
