#pragma once
// Helpers of the run-file tests: raw file bytes, big-endian images and the
// output of a peer program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// One entry of a synthetic ABIF-style container.
struct St_TestEntry {
    std::string name;
    uint32_t number = 1;
    uint16_t type = 4;
    uint16_t elementSize = 2;
    uint32_t count = 0;
    std::vector<uint8_t> data; // stored inside the entry when 4 bytes or fewer
    int64_t dataSizeOverride = -1;
    int64_t positionOverride = -1; // relative to the magic
};

St_TestEntry PasEntry(const std::string &name, uint32_t number, const std::string &text);
St_TestEntry CStringEntry(const std::string &name, const std::string &text); // with its terminating zero
St_TestEntry Int16Entry(const std::string &name, uint32_t number, int16_t value);
St_TestEntry Int32Entry(const std::string &name, uint32_t number, int32_t value);
St_TestEntry CharEntry(const std::string &name, uint32_t number, char value);
St_TestEntry ChannelEntry(const std::string &name, uint32_t number, const std::vector<int16_t> &samples);
St_TestEntry DateEntry(uint32_t number, uint16_t year, uint8_t month, uint8_t day);
St_TestEntry TimeEntry(uint32_t number, uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);
St_TestEntry FloatsEntry(const std::string &name, const std::vector<float> &values);
St_TestEntry Int16sEntry(const std::string &name, const std::vector<int16_t> &values);

// Header at `prefix` bytes, then the data blocks, then the directory; all
// positions relative to the magic.
std::vector<uint8_t> BuildContainer(const std::vector<St_TestEntry> &entries, const std::string &magic = "ABIF",
                                    size_t prefix = 0);
