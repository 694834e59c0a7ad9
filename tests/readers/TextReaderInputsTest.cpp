// The readers of the pedigree, sample-map, group and Luminex files refuse
// what is no plain readable file at once, each with its reason, and keep what
// they held: a folder, a FIFO, devices, a link to one, a file above the
// reader's bound, a file whose read fails and a file that grows past the bound
// while it is read.

#include "common/GrowingFile.h"
#include "common/SpecialFiles.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "modules/instability/groups/SampleGroupFile.h"
#include "modules/pedigree/core/PedManager.h"
#include "modules/pedigree/core/SMPFile.h"
#include "modules/tracecompare/mlpa/Luminex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A regular file of size 0 whose read fails with EIO: reading the process's
// memory at offset 0, which is never mapped.
constexpr const char *ReadErrorFile = "/proc/self/mem";
constexpr const char *ReadErrorReason = "cannot read the file: Input/output error";

struct St_BadInput {
    std::string path;
    std::string why;
    std::string reason; // as OpenRegularFile or the read gives it
    bool readFails = false; // opened, then the read fails
};

std::string LargerThan(std::uintmax_t bound) { return "larger than " + std::to_string(bound >> 20) + " MiB"; }

// The inputs named with the extension the reader looks for.
std::vector<St_BadInput> BadInputs(const TempFolder &folder, std::uintmax_t bound, const std::string &ext)
{
    std::vector<St_BadInput> inputs;
    for (const St_SpecialFile &special : MakeSpecialFiles(folder.Path(), bound, "big" + ext))
        inputs.push_back({special.path, special.why,
                          special.kind ? std::string("not a regular file: ") + special.kind : LargerThan(bound)});
    const std::string zeroLink = folder.File("zero" + ext), memLink = folder.File("mem" + ext);
    fs::create_symlink("/dev/zero", zeroLink);
    fs::create_symlink(ReadErrorFile, memLink);
    inputs.push_back({zeroLink, "a link to /dev/zero", "not a regular file: a character device"});
    inputs.push_back({ReadErrorFile, "a read error", ReadErrorReason, true});
    inputs.push_back({memLink, "a link to a file whose read fails", ReadErrorReason, true});
    return inputs;
}

// One reader: loads its good file, then the bad one; returns the message of
// the failed read and checks that what was held before is kept.
struct St_Reader {
    const char *name;
    std::uintmax_t bound;
    const char *ext;
    std::function<std::string(const St_BadInput &input)> readBad;
    // The message it should give; null: the path, ": " and the reason.
    std::function<std::string(const St_BadInput &input)> message;
};

// Whether a check of the running test failed after its first parts results.
bool FailedSince(int parts)
{
    const ::testing::TestResult &result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = parts; i < result.total_part_count(); ++i)
        if (result.GetTestPartResult(i).failed())
            return true;
    return false;
}

const char *const Pedigree = "F1 A 0 0 1 1\nF1 B 0 0 2 1\nF1 C A B 1 2\nF2 D 0 0 1 0\n";
const char *const SampleMap = "F1\tA\ta.fsa\r\nF1\tC\tc.fsa\r\n";

TEST(TextReaderInputs, AreRefusedWithTheirReasonAndKeepWhatWasRead)
{
    TempFolder folder;
    const std::string goodPed = folder.File("good.ped"), goodMap = folder.File("good.smp"),
                      goodGroups = folder.File("good.txt");
    WriteFileText(goodPed, Pedigree);
    WriteFileText(goodMap, SampleMap);
    WriteFileText(goodGroups, ">title\nref\ts1\ts2\n");
    const std::string goodLuminex = std::string(PLEXO_TEST_DATA_DIR) + "/luminex/luminex_xPONENT_example02.csv";

    const St_Reader readers[] = {
        {"pedigree file", MaxPedigreeFileBytes, ".ped",
         [&](const St_BadInput &input) {
             ClPedManager manager;
             // A file without the extension is read in the custom layout, as chosen.
             manager.file.formatChooser = [](St_PedigreeFileFormat &, std::istream &) { return true; };
             EXPECT_EQ(manager.LoadPedigreeFiles(goodPed, goodMap), 2);
             EXPECT_EQ(manager.LoadPedigreeFiles(input.path, ""), -1);
             EXPECT_EQ(manager.GetFamilyCount(), 2);
             EXPECT_EQ(manager.file.rows.GetCount(), 4);
             EXPECT_EQ(manager.file.fileName, goodPed);
             EXPECT_EQ(manager.file.rows.GetItem(0)->sampleName, "a.fsa");
             return manager.file.readError;
         },
         nullptr},
        {"sample map of a pedigree load", MaxSampleMapFileBytes, ".smp",
         [&](const St_BadInput &input) {
             ClPedManager manager;
             EXPECT_EQ(manager.LoadPedigreeFiles(goodPed, goodMap), 2);
             EXPECT_EQ(manager.LoadPedigreeFiles(goodPed, input.path), -1);
             EXPECT_EQ(manager.file.sampleMapName, goodMap);
             EXPECT_EQ(manager.file.rows.GetItem(2)->sampleName, "c.fsa");
             return manager.file.readError;
         },
         nullptr},
        {"sample map", MaxSampleMapFileBytes, ".smp",
         [&](const St_BadInput &input) {
             ClSMPFile map;
             EXPECT_TRUE(map.ReadFile(goodMap));
             std::string error;
             EXPECT_FALSE(map.ReadFile(input.path, &error));
             EXPECT_EQ(map.GetRowCount(), 2);
             const std::string *sample = map.FindSample("F1", "C");
             EXPECT_EQ(sample ? *sample : "(none)", "c.fsa");
             return input.path + ": " + error;
         },
         nullptr},
        {"group file", MaxSampleGroupFileBytes, ".txt",
         [&](const St_BadInput &input) {
             TSampleGroupRows rows;
             EXPECT_EQ(ReadSampleGroupFile(goodGroups, rows), 1);
             std::string error;
             EXPECT_EQ(ReadSampleGroupFile(input.path, rows, &error), -1);
             EXPECT_EQ(rows, TSampleGroupRows({{"ref", "s1", "s2"}}));
             return input.path + ": " + error;
         },
         nullptr},
        {"Luminex export", MaxLuminexFileBytes, ".csv",
         [&](const St_BadInput &input) {
             // A failed load leaves the object empty, as the dialog expects.
             ClLuminex luminex;
             EXPECT_TRUE(luminex.LoadFile(goodLuminex));
             EXPECT_FALSE(luminex.LoadFile(input.path));
             EXPECT_EQ(luminex.Samples.GetCount(), 0);
             EXPECT_TRUE(luminex.Probes.empty());
             return luminex.GetLoadError();
         },
         [](const St_BadInput &input) {
             return (input.readFails ? "Cannot read file " : "Cannot open file ") + input.path + ": " + input.reason;
         }},
    };
    for (const St_Reader &reader : readers) {
        TempFolder inputs;
        for (const St_BadInput &input : BadInputs(inputs, reader.bound, reader.ext)) {
            SCOPED_TRACE(std::string(reader.name) + ", " + input.why);
            std::string message;
            EXPECT_NO_THROW(message = reader.readBad(input));
            EXPECT_EQ(message, reader.message ? reader.message(input) : input.path + ": " + input.reason);
        }
        // Within the bound when opened and first read, then one byte past it:
        // the read fails as the open would have.
        const St_BadInput grows{inputs.File("grows" + std::string(reader.ext)),
                                "a file that grows past the bound while it is read", LargerThan(reader.bound), true};
        SCOPED_TRACE(std::string(reader.name) + ", " + grows.why);
        WriteFileText(grows.path, "F9\tZ\tz.fsa\n");
        const St_GrowingFileRead read = ReadWhileFileGrows(grows.path, reader.bound + 1, [&] {
            const int parts = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            const std::string message = reader.readBad(grows);
            return FailedSince(parts) ? "(a check failed in the read)" : message;
        });
        EXPECT_TRUE(read.grown);
        ASSERT_TRUE(read.finished);
        EXPECT_EQ(read.result, reader.message ? reader.message(grows) : grows.path + ": " + grows.reason);
    }
}

} // namespace
