/*
 * Builds synthetic run files in memory, moves raw bytes to and from disk and runs outside programs
 * for the tests. The entry functions encode one value or list as big-endian data with its type,
 * element size and count; BuildContainer arranges such entries into a complete container, and its
 * overrides allow entries that contradict their data. ByteImage does the encoding underneath. File
 * and pipe errors are thrown as exceptions, so a broken test setup is not mistaken for a result.
 */
#include "RunioTestUtil.h"

#include <array>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/wait.h>

std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    // Stream-buffer iterators deliver each byte as it is; formatted reading would skip whitespace.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // One check covers both a failed open and a failed write, as either leaves the stream in an
    // error state.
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
    // High byte first: 0x1234 is appended as 12 34.
    bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
    return *this;
}

ByteImage &ByteImage::U32(uint32_t v)
{
    // Runs through the shifts 24, 16, 8 and 0, so 128 becomes 00 00 00 80.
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

// Overwrites four bytes that already exist and never extends the image; at() throws when the range
// passes the end.
void ByteImage::PutU32(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = uint8_t(v >> (24 - 8 * i));
}

bool HaveProgram(const std::string &name)
{
    int status = 0;
    // The shell's own lookup sets the exit status, and its output is discarded because only the
    // status matters.
    RunCommand("command -v " + ShellQuote(name) + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string RunCommand(const std::string &command, int *status)
{
    std::string output;
    // The command goes through the shell, so file names in it must pass ShellQuote first. Only
    // standard output is captured.
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buffer;
    size_t n;
    // Appends by length, so zero bytes in the output survive.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int rc = pclose(pipe);
    // -1 stands for a shell that did not exit normally, for example one ended by a signal.
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return output;
}

std::string ShellQuote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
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
    // -1 means outside the four trace sections; lines met in that state are ignored.
    int current = -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Any line starting with a bracket ends the current section, so numbers under an unknown
        // heading are not added to a trace.
        if (!line.empty() && line[0] == '[') {
            current = -1;
            for (int i = 0; i < 4; ++i)
                if (line.rfind(names[i], 0) == 0)
                    current = i;
        } else if (current >= 0 && !line.empty()) {
            // Expects one number per line; a line that does not start with one makes stol throw.
            traces[current].push_back(std::stol(line));
        }
    }
    return traces;
}

// A length byte precedes the text and is part of the count: "A01" becomes 03 41 30 31 with count
// 4. The single length byte limits the text to 255 characters.
St_TestEntry PasEntry(const std::string &name, uint32_t number, const std::string &text)
{
    St_TestEntry e{name, number, 18, 1, uint32_t(text.size() + 1), {}};
    e.data.push_back(uint8_t(text.size()));
    e.data.insert(e.data.end(), text.begin(), text.end());
    return e;
}

St_TestEntry CStringEntry(const std::string &name, const std::string &text)
{
    St_TestEntry e{name, 1, 19, 1, uint32_t(text.size() + 1), {}};
    e.data.assign(text.begin(), text.end());
    e.data.push_back(0);
    return e;
}

St_TestEntry Int16Entry(const std::string &name, uint32_t number, int16_t value)
{
    return {name, number, 4, 2, 1, {uint8_t(uint16_t(value) >> 8), uint8_t(value)}};
}

St_TestEntry Int32Entry(const std::string &name, uint32_t number, int32_t value)
{
    ByteImage b;
    b.U32(uint32_t(value));
    return {name, number, 5, 4, 1, b.bytes};
}

St_TestEntry CharEntry(const std::string &name, uint32_t number, char value)
{
    return {name, number, 2, 1, 1, {uint8_t(value)}};
}

// The count is in samples, not bytes: three samples give count 3 and 6 bytes of data.
St_TestEntry ChannelEntry(const std::string &name, uint32_t number, const std::vector<int16_t> &samples)
{
    ByteImage b;
    for (int16_t v : samples)
        b.U16(uint16_t(v));
    return {name, number, 4, 2, uint32_t(samples.size()), b.bytes};
}

// Year in two bytes, then month and day: 3 January 2005 is 07 D5 01 03, one element of four bytes.
St_TestEntry DateEntry(uint32_t number, uint16_t year, uint8_t month, uint8_t day)
{
    ByteImage b;
    b.U16(year).U8(month).U8(day);
    return {"RUND", number, 10, 4, 1, b.bytes};
}

St_TestEntry TimeEntry(uint32_t number, uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths)
{
    return {"RUNT", number, 11, 4, 1, {hour, minute, second, hundredths}};
}

St_TestEntry FloatsEntry(const std::string &name, const std::vector<float> &values)
{
    ByteImage b;
    for (float v : values) {
        uint32_t bits;
        // Copies the bit pattern, so 1.0 is stored as 3F 80 00 00 instead of being converted to an
        // integer.
        std::memcpy(&bits, &v, 4);
        b.U32(bits);
    }
    return {name, 1, 7, 4, uint32_t(values.size()), b.bytes};
}

St_TestEntry Int16sEntry(const std::string &name, const std::vector<int16_t> &values)
{
    St_TestEntry e = ChannelEntry(name, 1, values);
    return e;
}

std::vector<uint8_t> BuildContainer(const std::vector<St_TestEntry> &entries, const std::string &magic, size_t prefix)
{
    ByteImage body; // everything from the magic on
    body.Zeros(128);
    std::vector<uint32_t> positions;
    for (const St_TestEntry &e : entries) {
        // Noted before the data is appended, so it is the start of the block. An entry of 1 value
        // followed by a channel of 3 samples puts the channel at 128 and the directory at 134.
        positions.push_back(uint32_t(body.Size()));
        // Small data goes into the directory entry instead, and an entry with an overridden
        // position gets no block at all.
        if (e.data.size() > 4 && e.positionOverride < 0)
            body.bytes.insert(body.bytes.end(), e.data.begin(), e.data.end());
    }
    const uint32_t directory = uint32_t(body.Size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const St_TestEntry &e = entries[i];
        // The override changes only the size stated in the entry; the bytes written stay the same.
        const uint32_t dataSize = e.dataSizeOverride >= 0 ? uint32_t(e.dataSizeOverride) : uint32_t(e.data.size());
        // Longer names are cut to four characters. Shorter ones are not padded and would shift the
        // following fields, so callers pass at least four.
        body.Text(e.name.substr(0, 4)).U32(e.number).U16(e.type).U16(e.elementSize).U32(e.count).U32(dataSize);
        if (e.data.size() <= 4 && e.positionOverride < 0) {
            std::vector<uint8_t> field = e.data;
            // Padded to four bytes, because the entry must stay 28 bytes long.
            field.resize(4, 0);
            body.bytes.insert(body.bytes.end(), field.begin(), field.end());
        } else {
            body.U32(e.positionOverride >= 0 ? uint32_t(e.positionOverride) : positions[i]);
        }
        body.U32(0);
    }
    ByteImage header;
    header.Text(magic.substr(0, 4)).U16(101);
    header.Text("tdir").U32(1).U16(1023).U16(28).U32(uint32_t(entries.size())).U32(uint32_t(entries.size() * 28));
    header.U32(directory).U32(0);
    // The header overwrites the start of the 128 zero bytes reserved above; it can only be
    // completed once the directory's position is known.
    std::copy(header.bytes.begin(), header.bytes.end(), body.bytes.begin());
    // Positions are not adjusted for the prefix, as they count from the magic.
    std::vector<uint8_t> file(prefix, 0);
    file.insert(file.end(), body.bytes.begin(), body.bytes.end());
    return file;
}
