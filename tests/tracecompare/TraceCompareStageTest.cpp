/*
 * Runs small projects through their stages with the trace-compare module registered and checks
 * what the module adds: settings in the ini file, a compare set tied to the sample list, a plus-A
 * step for fragment runs and a normalisation for MLPA runs. The path is loading the sample files,
 * setting standard, options and analysis type, then RunStages(from, to), which gives 1 on success
 * and 0 on failure. Stage 1 is allele calling and stage 2 the comparison. Module registration,
 * ProgressDlg and MLPAConfig() are shared by the process, so the tests depend on resetting them.
 */
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/plusa/PlusAStatistics.h"
#include "panels/model/SizeStandard.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "tests/project/RealPlate.h"
#include "tests/sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Two states of a project are compared through their serialised form, so a difference counts only
// if WriteToStream writes it.
std::string SampleListBytes(const ClProject &project)
{
    std::ostringstream out;
    project.Samples.WriteToStream(out);
    return out.str();
}

std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    for (const St_LogLine &line : ProgressDlg->Lines())
        lines.push_back(line.Text);
    return lines;
}

bool HasLine(const std::vector<std::string> &lines, const std::string &text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

using TPeakDigest = std::vector<std::tuple<int, int, std::string, std::string>>;

// Flattens the peaks of every sample, disabled ones included, in list and array order, so the same
// peaks in another order compare as different. Only these four fields are compared.
TPeakDigest PeaksOf(const ClProject &project)
{
    TPeakDigest digest;
    for (const ClSample *sample : project.Samples.GetVector())
        for (const St_AllelePeak *p : sample->AlleleData.AllelePeaks.GetVector())
            digest.emplace_back(p->Dye, p->Position, p->AlleleName, p->Comment);
    return digest;
}

// GS600 LIZ v2 in the fifth dye, the fragments from 60 bp on (those in the runs).
ClSizeStandard CopyNumberStandard()
{
    ClSizeStandard standard;
    standard.Name = "GS600 LIZ v2";
    standard.DyeIndex = 4;
    standard.Sizes = {20,  40,  60,  80,  100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300,
                      314, 320, 340, 360, 380, 400, 414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600};
    // Gives 20 and 40 the flag 0 and the other 34 sizes the flag 1.
    for (const float size : standard.Sizes)
        standard.SIZESTDFLAG.push_back(size >= 60 ? 1 : 0);
    // These vectors run parallel to Sizes, so each gets the same 36 entries.
    standard.SizeComments.assign(standard.Sizes.size(), "");
    standard.Heights.assign(standard.Sizes.size(), 0);
    standard.Widths.assign(standard.Sizes.size(), 0);
    return standard;
}

// Registers the module for each test and takes it out afterwards. The members are constructed
// before SetUp and destroyed after TearDown, so the folder and the message recorder exist for as
// long as the module is registered.
class TraceCompareStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgressDlg->Close();
        RegisterModule(RegisterTraceCompareModule);
    }
    void TearDown() override { UnregisterModule("Trace Compare"); }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
};

// The module keeps the "MLPA" section of the settings file.
TEST_F(TraceCompareStage, TheMLPASettingsGoThroughTheSettingsFile)
{
    // MLPAConfig() returns one shared object by reference; this copy puts it back at the end for
    // the tests that follow.
    const St_MLPAConfig saved = MLPAConfig();
    MLPAConfig().MinDosageRatio = 0.5f;
    MLPAConfig().RegressBoxHeight = 0; // written fixed
    ClFragConfig config;
    ASSERT_TRUE(config.SaveConfig());
    // The read defaults of 0 differ from both expected values, so a key absent from the file fails
    // the checks.
    const ClIniFile ini(ClFragConfig::GetIniFileName());
    EXPECT_FLOAT_EQ(static_cast<float>(ini.ReadFloat("MLPA", "MinDosageRatio", 0)), 0.5f);
    EXPECT_EQ(ini.ReadInteger("MLPA", "RegressBoxHeight", 0), 50);
    // Overwrites the value in memory with the default, so that the one checked below is what
    // LoadConfig read.
    MLPAConfig() = St_MLPAConfig();
    config.LoadConfig();
    EXPECT_FLOAT_EQ(MLPAConfig().MinDosageRatio, 0.5f);
    MLPAConfig() = saved;
}

TEST_F(TraceCompareStage, TheIdentifilerRunsReachTheCompareStage)
{
    ClProject project;
    ASSERT_TRUE(LoadAndRunIdentifiler(project, IdentifilerPlatePaths(1)));
    ASSERT_EQ(project.RunStages(0, 2), 1);
    EXPECT_EQ(project.GetStage(), 2);
    EXPECT_TRUE(messages.shown.empty());
    const ClTraceCompareSet *set = FindTraceCompareSet(project.Samples);
    ASSERT_NE(set, nullptr);
    std::vector<ClSample *> enabled;
    project.Samples.GetEnabledSamples(enabled);
    EXPECT_EQ(set->GetUnitCount(), static_cast<int>(enabled.size()));
    EXPECT_NE(set->GetReferenceSample(), nullptr);
    EXPECT_GT(set->Reference.Sites.GetCount(), 0) << "sites from the panel's bins";

    // From the allele stage the same comparison is made again.
    const ClSample *reference = set->GetReferenceSample();
    ASSERT_EQ(project.RunStages(1, 2), 1);
    EXPECT_EQ(project.GetStage(), 2);
    EXPECT_EQ(set->GetReferenceSample(), reference);

    // A run empties the set and keeps its compare type.
    GetTraceCompareSet(project.Samples).SetCompareType(ctGenoType);
    project.Samples.ResetForRun(true);
    EXPECT_EQ(set->GetUnitCount(), 0);
    EXPECT_EQ(set->GetReferenceSample(), nullptr);
    EXPECT_EQ(set->Option.CompareType, ctGenoType);
}

TEST_F(TraceCompareStage, AddedRunsAreComparedWithTheRest)
{
    ClProject project;
    // The last run is held back and added only after the others have been compared.
    std::vector<std::string> paths = IdentifilerPlatePaths(1);
    const std::string last = paths.back();
    paths.pop_back();
    ASSERT_TRUE(LoadAndRunIdentifiler(project, paths));
    ASSERT_EQ(project.RunStages(1, 2), 1);
    std::vector<int16_t> flags;
    ASSERT_EQ(project.AddSampleFiles({last}, flags), 1);
    EXPECT_EQ(project.GetStage(), 2);
    std::vector<ClSample *> enabled;
    project.Samples.GetEnabledSamples(enabled);
    // The stage number alone would also be 2 if the old comparison had been kept; the unit count
    // shows that the new run is in it.
    EXPECT_EQ(FindTraceCompareSet(project.Samples)->GetUnitCount(), static_cast<int>(enabled.size()));
    EXPECT_EQ(project.Samples.GetCount(), 4);
}

TEST_F(TraceCompareStage, WithoutAReferenceTheProjectStaysAtAlleleCalling)
{
    ClProject project;
    std::vector<int16_t> flags;
    ASSERT_EQ(project.LoadSampleFiles({TestDataPath("runs/prt-cnv/no_peaks.fsa")}, flags), 1);
    const ClSizeStandard standard = CopyNumberStandard();
    project.SetSizeStandard(&standard);
    project.Options = IdentifilerOptions();
    // Stops at allele calling first, which gives the failing runs below a finished stage to stay
    // at.
    ASSERT_EQ(project.RunStages(0, 1), 1);
    // The flat run sizes on its noise here, so the user takes it out of the comparison.
    project.Samples.GetItem(0)->Disable("Excluded", 0);
    const std::string before = SampleListBytes(project);
    messages.shown.clear();

    // Both a whole run and a run from the allele stage.
    for (const int from : {0, 1}) {
        SCOPED_TRACE(from);
        messages.shown.clear();
        EXPECT_EQ(project.RunStages(from, 2), 0);
        EXPECT_EQ(project.GetStage(), 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "No sample can be set as reference.");
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_EQ(SampleListBytes(project), before);
        EXPECT_EQ(FindTraceCompareSet(project.Samples)->GetUnitCount(), 0);
    }
}

// The stage falls back from 2 to 1 on reading while the sample list comes back byte for byte; the
// comparison has to be run again after opening.
TEST_F(TraceCompareStage, AProjectSavedAtTheCompareStageOpensAtAlleleCalling)
{
    ClProject project;
    ASSERT_TRUE(LoadAndRunIdentifiler(project, IdentifilerPlatePaths(1)));
    ASSERT_EQ(project.RunStages(1, 2), 1);
    const std::string path = folder.File("compared.BXF");
    ASSERT_TRUE(project.WriteProjectFile(path));
    ClProject opened;
    ASSERT_TRUE(ReadProjectFile(opened, path));
    EXPECT_EQ(opened.GetStage(), 1);
    EXPECT_EQ(SampleListBytes(opened), SampleListBytes(project));
}

// The plus-A step of a fragment run, both after processing and after calling,
// gives what the step gives on the samples afterwards.
TEST_F(TraceCompareStage, FragmentRunsTakeThePlusAStep)
{
    ClProject hooked;
    std::vector<int16_t> flags;
    ASSERT_EQ(hooked.LoadSampleFiles(IdentifilerPlatePaths(1), flags), 1);
    ASSERT_TRUE(RunIdentifiler(hooked));
    // Type 0 is the fragment run. It is set after RunIdentifiler, so the stages are run again from
    // 0 for the module's step to apply.
    hooked.AnalysisType = 0;
    ASSERT_EQ(hooked.RunStages(0, 1), 1);

    // The plain project has to be processed without the module; otherwise the step would already
    // have been applied before the explicit call.
    UnregisterModule("Trace Compare");
    ClProject plain;
    ASSERT_EQ(plain.LoadSampleFiles(IdentifilerPlatePaths(1), flags), 1);
    ASSERT_TRUE(RunIdentifiler(plain));
    plain.AnalysisType = 0;
    ASSERT_EQ(plain.RunStages(0, 1), 1);
    ComputePlusAStatistics(plain.Samples.GetVector(), plain.Options);
    EXPECT_EQ(PeaksOf(hooked), PeaksOf(plain));

    // Calls again while the module is still unregistered, then registers it for the hooked project
    // only. Swapping these steps would give plain the step from the module as well.
    ASSERT_EQ(plain.Samples.CallAlleles(plain.Options, 0, nullptr, nullptr, nullptr), 1);
    ComputePlusAStatistics(plain.Samples.GetVector(), plain.Options);
    RegisterModule(RegisterTraceCompareModule);
    ASSERT_EQ(hooked.Samples.CallAlleles(hooked.Options, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(PeaksOf(hooked), PeaksOf(plain));
}

// An MLPA run normalises the compare units and calls the alleles again.
TEST_F(TraceCompareStage, MLPARunsAreNormalised)
{
    ClProject project;
    std::vector<std::string> paths;
    // The letter is 'A' + k - 1, so K1 ends in A04 and K7 in G04.
    for (int k = 1; k <= 7; ++k)
        paths.push_back(TestDataPath("runs/prt-cnv/Multi_K" + std::to_string(k) + "__230907PRT1-4test_" +
                                     std::string(1, char('A' + k - 1)) + "04_Dx.fsa"));
    std::vector<int16_t> flags;
    ASSERT_EQ(project.LoadSampleFiles(paths, flags), 1);
    const ClSizeStandard standard = CopyNumberStandard();
    project.SetSizeStandard(&standard);
    project.AnalysisType = 3;
    // 0xEE is 238, well above the limit of 1 checked below, so a dye flag the run did not write
    // shows up.
    for (ClSample *sample : project.Samples.GetVector())
        std::fill(std::begin(sample->Status.DyeFlags), std::end(sample->Status.DyeFlags), uint8_t(0xEE));
    ASSERT_EQ(project.RunStages(0, 1), 1);
    // Taken before the second run at the end, which is expected to leave a log without the
    // normalisation line.
    const std::vector<std::string> lines = LogLines();
    EXPECT_TRUE(HasLine(lines, "MLPA Analysis -- Normalization...")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "Recalling Allele...."));
    std::vector<ClSample *> enabled;
    project.Samples.GetEnabledSamples(enabled);
    EXPECT_EQ(enabled.size(), paths.size()) << "every run sized";
    for (const ClSample *sample : enabled)
        for (int d = 0; d < project.Samples.DyeCount && d < 5; ++d)
            if (d != project.Samples.StandardDye) {
                EXPECT_LE(sample->Status.DyeFlags[d], 1) << sample->GetDisplayName(false) << " dye " << d;
            }
    // Filled although the run went only to stage 1: the normalisation belongs to the allele stage.
    const ClMLPACompareSet &set = GetMLPACompareSet(project.Samples);
    EXPECT_EQ(set.GetUnitCount(), static_cast<int>(enabled.size()));
    EXPECT_NE(set.GetReferenceSample(), nullptr);
    // Its synthetic control, a reference candidate, is built with the project's standard and options.
    EXPECT_EQ(set.SyntheticSample.Project.StandardDye, project.Samples.StandardDye);
    EXPECT_EQ(set.SyntheticSample.Project.SizeStandard, project.CurrentSizeStandard);
    // Compares addresses, so the synthetic sample must point at the project's own options; an
    // equal copy would fail.
    EXPECT_EQ(set.SyntheticSample.Project.Options, &project.Options);

    // Not for a fragment run.
    project.AnalysisType = 0;
    ASSERT_EQ(project.RunStages(0, 1), 1);
    EXPECT_FALSE(HasLine(LogLines(), "MLPA Analysis -- Normalization..."));
}

} // namespace
