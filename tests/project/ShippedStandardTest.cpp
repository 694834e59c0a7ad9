// The four real Identifiler runs sized with the library's shipped GS500 LIZ,
// as a new user does without typing a standard in.
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "panels/library/ShippedSizeStandards.h"
#include "panels/library/SizeManager.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Gathers the names of the marker's called peaks, leaving out those whose class is qcUndetermined.
// The set folds repeats and sorts as text, so a homozygote yields one name and "9.3" is compared
// as a string.
std::set<std::string> AllelesOf(const ClSample &sample, const std::string &marker)
{
    std::set<std::string> alleles;
    for (const St_AllelePeak *p : sample.AlleleData.AllelePeaks.GetVector())
        if (p->MarkerName == marker && p->QualityClass != qcUndetermined)
            alleles.insert(p->AlleleName);
    return alleles;
}

} // namespace

TEST(ShippedStandardRun, TheSharedRunsAreSizedWithTheShippedGS500Liz)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ProgressDlg->Close();
    // Install and load must be given the same folder: the first puts the standards there and the
    // second reads them back, so a count of 0 from either ends the test.
    ASSERT_GT(InstallShippedSizeStandards(ProgramFolder()), 0);
    // Declared before the project and so destroyed after it, which keeps the library alive while
    // the project uses the standard found in it.
    ClSizeManager library;
    ASSERT_GT(library.LoadAllSizeStandards(ProgramFolder()), 0);
    ClSizeStandard *standard = library.FindSizeStandard("GS500 LIZ");
    ASSERT_NE(standard, nullptr);

    ClProject project;
    std::vector<int16_t> flags;
    // The 1 is a success value and not a sample count; four samples are loaded, as checked after
    // the run.
    ASSERT_EQ(project.LoadSampleFiles(IdentifilerRunPaths(), flags), 1);
    project.Options = IdentifilerOptions();
    project.AnalysisType = IdentifilerAnalysisType;
    const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    project.ChangePanel(panel.get());
    project.SetSizeStandard(standard);
    project.SetReferenceSample(0);
    ASSERT_EQ(project.RunStages(0, 1), 1);
    ASSERT_EQ(project.Samples.GetCount(), 4);
    for (const ClSample *sample : project.Samples.GetVector()) {
        EXPECT_TRUE(sample->IsSized()) << sample->Path;
        EXPECT_GT(sample->Status.SizeCallScore, 0) << sample->Path;
        // Dyes count from 0, so 4 is the fifth dye, the LIZ channel that carries the standard.
        EXPECT_EQ(sample->Status.StandardDye, 4) << sample->Path;
    }
    // The order of the samples is that of the path list, so the name is asserted before the
    // alleles of item 1 are trusted to be the positive control's.
    const ClSample *positive = project.Samples.GetItem(1);
    ASSERT_EQ(positive->GetDisplayName(false), "Positive Control.fsa");
    EXPECT_EQ(AllelesOf(*positive, "TH01"), (std::set<std::string>{"8", "9.3"}));
    EXPECT_EQ(AllelesOf(*positive, "FGA"), (std::set<std::string>{"23", "24"}));
}
