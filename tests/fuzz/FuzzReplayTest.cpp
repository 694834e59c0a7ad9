// Replays the committed corpus of one fuzz target (PLEXO_FUZZ_TARGET, its name
// as an identifier) and the seeds FuzzSeeds.txt cuts for it from the shared
// runs, once each: a fault ends the program under its sanitizer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#define PLEXO_FUZZ_NAME_TEXT(name) #name
#define PLEXO_FUZZ_NAME(name) PLEXO_FUZZ_NAME_TEXT(name)

namespace {

constexpr const char *TargetName = PLEXO_FUZZ_NAME(PLEXO_FUZZ_TARGET);

namespace fs = std::filesystem;

std::string BytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct St_Seed {
    std::string Name;
    std::string Bytes;
};

// The target's lines of the seed list, cut from the shared files.
std::vector<St_Seed> SharedSeeds(const std::string &target)
{
    std::vector<St_Seed> seeds;
    std::ifstream list(std::string(PLEXO_SOURCE_DIR) + "/tests/fuzz/FuzzSeeds.txt");
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name, cut, file;
        if (!(fields >> name >> cut) || name != target)
            continue;
        std::getline(fields >> std::ws, file);
        const std::string bytes = BytesOf(fs::path(PLEXO_TEST_DATA_DIR) / file);
        EXPECT_FALSE(bytes.empty()) << file;
        St_Seed seed{cut + " of " + file, bytes};
        const size_t colon = cut.find(':');
        const size_t count = colon == std::string::npos ? bytes.size() : std::stoul(cut.substr(colon + 1));
        if (cut.rfind("head:", 0) == 0)
            seed.Bytes = bytes.substr(0, count);
        else if (cut.rfind("tail:", 0) == 0)
            seed.Bytes = bytes.substr(bytes.size() - std::min(count, bytes.size()));
        else
            EXPECT_EQ(cut, "whole") << line;
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

void Replay(const std::string &name, const std::string &bytes)
{
    // Printed first, so that a sanitizer's report follows the input's name.
    std::fprintf(stderr, "replay %s (%zu bytes)\n", name.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

} // namespace

TEST(FuzzReplay, PLEXO_FUZZ_TARGET)
{
    const fs::path folder = fs::path(PLEXO_SOURCE_DIR) / "tests/fuzz/corpus" / TargetName;
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << folder;
    for (const fs::path &file : files)
        Replay(file.filename().string(), BytesOf(file));
    for (const St_Seed &seed : SharedSeeds(TargetName))
        Replay(seed.Name, seed.Bytes);
}
