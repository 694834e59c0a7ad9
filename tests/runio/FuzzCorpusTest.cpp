// Every seed of the fuzz corpus goes through the readers in the sanitized
// test build: none may crash, throw or read outside its buffers.

#include "model/io/ScfFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::vector<std::string> CorpusFiles(const std::string &target)
{
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(PLEXO_SOURCE_DIR) / "tests/fuzz/corpus" / target;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(FuzzCorpus, ScfSeedsReadWithoutFault)
{
    const auto files = CorpusFiles("fuzz_scf");
    ASSERT_FALSE(files.empty());
    for (const std::string &path : files) {
        ClScfFile scf;
        bool read = false;
        EXPECT_NO_THROW(read = scf.ReadScf(path)) << path;
        if (!read) {
            EXPECT_FALSE(scf.GetErrorText().empty()) << path;
        }
    }
}
