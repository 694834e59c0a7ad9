// Every seed of the fuzz corpus goes through the readers in the sanitized
// test build: none may crash, throw or read outside its buffers.

#include "model/io/Abidata.h"
#include "model/io/ScfFile.h"
#include "model/sample/Sample.h"
#include "tests/common/AbifTestTraces.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Seeds cut from the shared real runs at test time (the shared files are never
// copied into the project): the whole ladder run, its first and last 4 KB, and
// the first 3 KB of a run whose traces lie outside its directory.
void WriteSeedsFromRealRuns(const TempFolder &folder)
{
    const auto bytesOf = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string ladder = bytesOf(TestDataPath("runs/identifiler/Identifiler LADDER.fsa"));
    const std::string hid = bytesOf(TestDataPath("runs/ppfusion/PPF_1_FTA_A06_01.hid"));
    ASSERT_GT(ladder.size(), 8192u);
    ASSERT_GT(hid.size(), 3000u);
    const std::pair<const char *, std::string> seeds[] = {
        {"real_ladder.fsa", ladder},
        {"real_head_4k.fsa", ladder.substr(0, 4096)},
        {"real_tail_4k.fsa", ladder.substr(ladder.size() - 4096)},
        {"hid_head_3k.hid", hid.substr(0, 3000)},
    };
    for (const auto &[name, bytes] : seeds)
        std::ofstream(folder.File(name), std::ios::binary) << bytes;
}

// The committed seeds of a fuzz target, then the seeds cut from the real runs.
std::vector<std::string> CorpusFiles(const std::string &target, const TempFolder &cuts)
{
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(PLEXO_SOURCE_DIR) / "tests/fuzz/corpus" / target;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (const auto &entry : std::filesystem::directory_iterator(cuts.Path()))
        files.push_back(entry.path().string());
    return files;
}

class FuzzCorpus : public ::testing::Test {
protected:
    void SetUp() override { WriteSeedsFromRealRuns(cuts); }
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
