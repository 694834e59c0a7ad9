/*
 * Loads an ABIF file whole into memory, picks the raw dye traces out of its directory, and builds
 * the paths of the shared test runs. LoadAbifTestRun takes the entry count and directory offset
 * from the root entry, walks the 28-byte entries and decodes the wanted ones through Be32 and
 * Be16, which read big-endian values and throw when an offset passes the end. An unreadable file,
 * a wrong signature or a run without wanted traces throws too.
 */
#include "AbifTestTraces.h"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#ifndef PLEXO_TEST_DATA_DIR
#error "PLEXO_TEST_DATA_DIR must be defined"
#endif

namespace {

uint32_t Be32(const std::vector<uint8_t> &b, size_t at)
{
    if (at + 4 > b.size())
        throw std::runtime_error("ABIF test reader: offset beyond the file");
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

uint16_t Be16(const std::vector<uint8_t> &b, size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("ABIF test reader: offset beyond the file");
    return uint16_t((b[at] << 8) | b[at + 1]);
}

} // namespace

St_AbifTestRun LoadAbifTestRun(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 128 || b[0] != 'A' || b[1] != 'B' || b[2] != 'I' || b[3] != 'F')
        throw std::runtime_error("not an ABIF file: " + path);
    // Root entry at offset 6: element size at +10, count at +12, data offset at +20.
    const uint32_t count = Be32(b, 6 + 12);
    const uint32_t dirOffset = Be32(b, 6 + 20);
    std::map<uint32_t, std::vector<int16_t>> data;
    for (uint32_t i = 0; i < count; ++i) {
        // Widened to size_t before the sum, so a large offset from the file does not wrap in 32
        // bits ahead of the bounds check. With the directory at 1000, entry 2 starts at 1056.
        const size_t e = size_t(dirOffset) + size_t(i) * 28;
        if (e + 28 > b.size())
            throw std::runtime_error("ABIF test reader: directory beyond the file");
        if (b[e] != 'D' || b[e + 1] != 'A' || b[e + 2] != 'T' || b[e + 3] != 'A')
            continue;
        const uint32_t number = Be32(b, e + 4);
        if (!((number >= 1 && number <= 4) || number == 105))
            continue;
        const uint32_t n = Be32(b, e + 12);
        const uint32_t size = Be32(b, e + 16);
        // Up to four bytes of data sit in the entry's own offset field: two samples take 4 bytes
        // at e + 20, while three take 6 and are found through the offset stored there.
        const uint32_t offset = size <= 4 ? uint32_t(e + 20) : Be32(b, e + 20);
        if (size != n * 2 || size_t(offset) + size > b.size())
            throw std::runtime_error("ABIF test reader: bad DATA entry");
        std::vector<int16_t> trace(n);
        for (uint32_t k = 0; k < n; ++k)
            trace[k] = int16_t(Be16(b, offset + size_t(k) * 2));
        // A repeated number replaces the earlier trace.
        data[number] = std::move(trace);
    }
    St_AbifTestRun run;
    // The map iterates by number, so the order of the directory does not matter. An absent number
    // leaves no gap: with 1, 2 and 4 present, index 2 holds DATA 4.
    for (auto &[number, trace] : data)
        run.channels.push_back(std::move(trace));
    if (run.channels.empty())
        throw std::runtime_error("ABIF test reader: no raw channels in " + path);
    return run;
}

std::string TestDataPath(const std::string &relative) { return std::string(PLEXO_TEST_DATA_DIR) + "/" + relative; }

std::vector<std::string> IdentifilerRunPaths()
{
    return {TestDataPath("runs/identifiler/Identifiler LADDER.fsa"),
            TestDataPath("runs/identifiler/Positive Control.fsa"),
            TestDataPath("runs/identifiler/Negative Control.fsa"),
            TestDataPath("runs/identifiler/MIX05case2_victim.fsa")};
}

std::vector<std::string> CopyNumberRunPaths()
{
    std::vector<std::string> paths;
    for (const char *run : {"Multi_K1__230907PRT1-4test_A04_Dx.fsa", "Multi_K2__230907PRT1-4test_B04_Dx.fsa",
                            "Multi_K3__230907PRT1-4test_C04_Dx.fsa", "Multi_K4__230907PRT1-4test_D04_Dx.fsa",
                            "Multi_K5__230907PRT1-4test_E04_Dx.fsa", "Multi_K6__230907PRT1-4test_F04_Dx.fsa",
                            "Multi_K7__230907PRT1-4test_G04_Dx.fsa"})
        paths.push_back(TestDataPath(std::string("runs/prt-cnv/") + run));
    return paths;
}
