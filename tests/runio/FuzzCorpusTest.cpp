// Every seed of the fuzz corpus goes through the readers in the sanitized
// test build: none may crash, throw or read outside its buffers.

#include "model/io/Abidata.h"
#include "model/io/ScfFile.h"
#include "model/sample/Sample.h"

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

TEST(FuzzCorpus, AbifSeedsReadWithoutFault)
{
    const auto files = CorpusFiles("fuzz_abif");
    ASSERT_FALSE(files.empty());
    int read = 0;
    for (const std::string &path : files) {
        for (const uint8_t bx1 : {0, 1}) {
            abidata::St_ABIInfo info;
            ClMatrix<float> raw;
            AbifReadTargets targets;
            targets.Info = &info;
            targets.Raw = &raw;
            AbifReadOptions options;
            options.Bx1Flavour = bx1;
            options.ReadInfo = options.ReadRaw = 1;
            std::string error;
            bool ok = false;
            EXPECT_NO_THROW(ok = ReadAbifFile(path, targets, options, &error)) << path;
            EXPECT_TRUE(ok || !error.empty()) << path;
            read += ok;
        }
        ClMatrix<float> matrix;
        EXPECT_NO_THROW(ReadMatrixFile(path, matrix)) << path;
    }
    EXPECT_GE(read, 3) << "the compact real runs and the BX1 seed read";
}

TEST(FuzzCorpus, EverySeedLoadsAsASampleOrFailsWithAReason)
{
    for (const char *target : {"fuzz_abif", "fuzz_scf"}) {
        for (const std::string &path : CorpusFiles(target)) {
            ClSample sample;
            bool ok = false;
            EXPECT_NO_THROW(ok = sample.LoadSampleFile(path)) << path;
            if (!ok) {
                EXPECT_FALSE(sample.GetLoadError().empty()) << path;
            }
        }
    }
}
