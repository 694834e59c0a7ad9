#pragma once
// Test support for the trisomy module's real runs: the seven paralogue-ratio
// dosage runs sized with the 60-600 bp part of their standard, and the
// trisomy analysis of a project's runs.

#include "app/project/Project.h"
#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "modules/trisomy/model/Trisomy.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "settings/FragConfig.h"
#include "tests/common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

// Few peak filters: close peaks stay apart.
constexpr int kCalledAsAflp = 2;

// "GS600 60-600": the GS600 standard without its 20 and 40 bp fragments.
std::unique_ptr<ClSizeStandard> MakeDosageStandard();

// The runs Multi_K1 .. Multi_K7 of the dosage folder, in that order.
std::vector<std::filesystem::path> DosageRunPaths();

// A loaded dosage run processed, sized and called without bins over the
// panel; returns the size call's result.
bool AnalyseDosageRun(ClSample &sample, ClPanel *panel, ClSizeStandard *standard);

// The dosage runs that load, analysed in a sample array of five dyes over one
// marker "prt1" (140-155 bp in the first dye).
struct St_DosageRuns {
    St_DosageRuns();
    std::unique_ptr<ClSizeStandard> Standard;
    std::unique_ptr<ClPanel> Panel;
    std::unique_ptr<ClSampleArray> Samples;
};

// The deleted flags of every sample's first-dye peaks, in sample order.
std::vector<uint8_t> DeletedPeakFlags(const ClSampleArray &samples);

// Tests over the dosage runs, loaded once a suite, with the security
// protection off in each test.
class ClDosageRunsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        runs = new St_DosageRuns;
        samples = runs->Samples.get();
    }
    static void TearDownTestSuite()
    {
        delete runs;
        runs = nullptr;
        samples = nullptr;
    }
    void SetUp() override
    {
        protect = FragConfig.DoSecurityProtect;
        FragConfig.DoSecurityProtect = false;
    }
    void TearDown() override { FragConfig.DoSecurityProtect = protect; }

    // The deleted flags of every sample's first-dye peaks.
    static std::vector<uint8_t> Flags() { return DeletedPeakFlags(*samples); }

    static inline St_DosageRuns *runs = nullptr;
    static inline ClSampleArray *samples = nullptr;
    bool protect = false;
};

// The trisomy analysis of the project's enabled samples, run.
std::unique_ptr<ClTrisomy> RunTrisomy(ClProject &project);

// Tests over the four Identifiler runs in a project run to allele calling
// (messages recorded, not shown) in a program folder of their own, loaded
// once a suite; ran is the stage run's result.
class ClIdentifilerProjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static inline TempProgramFolder *folder = nullptr;
    static inline ClProject *project = nullptr;
    static inline int ran = 0;
};
