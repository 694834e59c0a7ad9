// Every seed of the fuzz corpus goes through the readers in the sanitized
// test build: none may crash, throw or read outside its buffers.

#include "model/io/Abidata.h"
#include "model/io/ScfFile.h"
#include "model/sample/Sample.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The replay inputs of a fuzz target (its committed corpus, then the seeds
// cut from the shared runs) as files with the extension of their source.
std::vector<std::string> CorpusFiles(const std::string &target, const TempFolder &folder)
{
    std::vector<std::string> files;
    for (const St_FuzzInput &input : FuzzTargetInputs(target)) {
        files.push_back(folder.File(target + "_" + std::to_string(files.size()) + input.Extension));
        std::ofstream(files.back(), std::ios::binary) << input.Bytes;
    }
    return files;
}

class FuzzCorpus : public ::testing::Test {
protected:
    TempFolder cuts;
};

} // namespace

TEST_F(FuzzCorpus, ScfSeedsReadWithoutFault)
{
    const auto files = CorpusFiles("fuzz_scf", cuts);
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

TEST_F(FuzzCorpus, AbifSeedsReadWithoutFault)
{
    const auto files = CorpusFiles("fuzz_abif", cuts);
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
    EXPECT_GE(read, 3) << "the real ladder run (both readings) and the BX1 seed read";
}

TEST_F(FuzzCorpus, EverySeedLoadsAsASampleOrFailsWithAReason)
{
    for (const char *target : {"fuzz_abif", "fuzz_scf"}) {
        for (const std::string &path : CorpusFiles(target, cuts)) {
            ClSample sample;
            bool ok = false;
            EXPECT_NO_THROW(ok = sample.LoadSampleFile(path)) << path;
            if (!ok) {
                EXPECT_FALSE(sample.GetLoadError().empty()) << path;
            }
        }
    }
}
