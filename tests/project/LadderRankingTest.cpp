/*
 * Tests how a sample list picks its best members: the typical sample for a size standard, and the
 * ladder whose peaks lie closest to a panel's bins. Scores and peaks lead to an index or a sample
 * pointer, with -1 or null when nothing qualifies. Scripted steps supply ladder peaks and
 * cancellation, while one test loads trace files. Peaks and distances are whole tenths of a base
 * pair, whereas bin sizes are floats in base pairs. ProgressDlg is shared between tests, so the
 * fixture closes it before each one.
 */
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "ScriptedSampleSteps.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(TypicalScore, PicksTheFirstOfTheBestThirdNearTheirMean)
{
    struct Case {
        const char *name;
        std::vector<int> scores;
        int expected;
    };
    // With six scores the best third is two. In the first case these are 100 and 98 with a mean of
    // 99, and the higher one wins at index 2 although 98 comes earlier in the list. In the last
    // case they are 100 and 41 with a mean of 70.5, which neither is near, so the answer is -1.
    const Case cases[] = {
        {"six samples", {60, 98, 100, 40, 97, 50}, 2},
        {"two samples take the best", {70, 90}, 1},
        {"one sample", {0}, 0},
        {"no sample", {}, -1},
        {"an outlier on top is passed over", {100, 40, 41, 10, 10, 10}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickTypicalScore(c.scores), c.expected) << c.name;
}

// Members are built in this order and destroyed in reverse, so folder, messages and steps exist
// for the whole life of list.
class LadderRankingTest : public ::testing::Test {
protected:
    void SetUp() override { ProgressDlg->Close(); }
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClScriptedSampleSteps steps;
    ClSampleArray list;
};

// Returned by value, so two calls give separate objects and a test can tell them apart by address.
ClSizeStandard Liz500() { return *MakeIdentifilerStandard(); }

TEST_F(LadderRankingTest, TheRealRunsMatchTheStandardAndKeepTheirOwn)
{
    std::vector<int16_t> flags;
    ASSERT_EQ(list.LoadFiles(IdentifilerRunPaths(), flags), 4);
    steps.CopyRawToSized = true;
    ClSizeStandard own = Liz500();
    for (ClSample *sample : list.GetVector())
        sample->SizeStandard = &own;
    const ClSizeStandard library = Liz500();
    ClSample *typical = list.FindTypicalStandardMatch(library, 4);
    ASSERT_NE(typical, nullptr);
    int best = 0;
    for (const ClSample *sample : list.GetVector()) {
        // Matching against the library standard must not leave the sample pointing at it.
        EXPECT_EQ(sample->SizeStandard, &own);
        best = std::max<int>(best, sample->Status.SizeCallScore);
    }
    EXPECT_GT(best, 0);
    EXPECT_EQ(typical->Status.SizeCallScore, best); // one sample in the best third
    EXPECT_FALSE(typical->MatchedPoints.empty());
    EXPECT_EQ(ProgressDlg->Lines()[4].Shown(), "Done.");

    const ClSample *quiet = list.FindTypicalStandardMatchQuiet(library, 4);
    EXPECT_EQ(quiet, typical);
}

TEST_F(LadderRankingTest, ACancelledMatchGivesNoSample)
{
    for (const char *name : {"a", "b", "c", "d", "e", "f"}) {
        ClSample *s = list.AddNewSample();
        s->Path = std::string("/runs/") + name;
    }
    // The cancel comes during the second of six samples, so two process calls are expected. The
    // result is null even though the first sample was already through.
    steps.Scripts["b"].CancelOnProcess = true;
    EXPECT_EQ(list.FindTypicalStandardMatch(Liz500(), 4), nullptr);
    EXPECT_EQ(steps.ProcessCalls, 2);
    EXPECT_EQ(ProgressDlg->Lines().back().Shown(), "b...Completed....\nUser canceled");
}

// One marker of dye 0 with bins at 100 and 110 bp (0.5 bp windows).
ClPanel TwoBinPanel()
{
    ClPanel panel;
    panel.PanelName = "P";
    ClLocus *locus = panel.Loci.Add(new ClLocus("M", 0, true));
    for (float size : {100.0f, 110.0f}) {
        St_Allele *bin = locus->New();
        bin->Size = size;
        bin->DefSize = size;
    }
    return panel;
}

TEST_F(LadderRankingTest, BinsMoveToTheMeanOfTheLadderPeaksInTheirWindow)
{
    list.DyeCount = 2;
    list.StandardDye = 1;
    ClPanel panel = TwoBinPanel();
    std::vector<std::vector<int>> distances;
    // A peak of -1 means none was found. Bin 0 moves to (1002 + 1005) / 2, cut to 1003, which is
    // 100.3 bp; bin 1 has just the peak at 1100 and stays at 110.0.
    EXPECT_EQ(list.AdjustPanelFromLadders(&panel, {{1002, 1100}, {1005, -1}}, distances), 2);
    EXPECT_FLOAT_EQ(panel.Loci.GetItem(0)->GetItem(0)->Size, 100.3f);
    EXPECT_FLOAT_EQ(panel.Loci.GetItem(0)->GetItem(1)->Size, 110.0f);
    // Distances are taken from the moved bins: 1002 and 1005 are 1 and 2 away from 1003. A missing
    // peak enters as its -1, giving 1101 from 1100.
    EXPECT_EQ(distances, (std::vector<std::vector<int>>{{1, 0}, {2, 1101}}));

    ClPanel untouched = TwoBinPanel();
    EXPECT_EQ(list.AdjustPanelFromLadders(&untouched, {{900, -1}}, distances), 2);
    EXPECT_FLOAT_EQ(untouched.Loci.GetItem(0)->GetItem(0)->Size, 100.0f); // no peak in the window
    EXPECT_EQ(distances, (std::vector<std::vector<int>>{{100, 1101}}));
}

TEST_F(LadderRankingTest, LaddersAreRankedByTheirOffsetsFromTheBins)
{
    for (const char *name : {"L1", "L2", "none", "L3"}) {
        ClSample *s = list.AddNewSample();
        s->Path = std::string("/runs/") + name;
    }
    list.DyeCount = 2;
    list.StandardDye = 1;
    // The second list of each entry holds the offsets from the bins. L2 with 0 and 0 leads, then
    // L1 with 3 and 3, then L3 with 1 and 10. The sample "none" has no entry and stays out of the
    // ranking.
    steps.LadderPeaks["L1"] = {{1003, 1103}, {3, 3}};
    steps.LadderPeaks["L2"] = {{1000, 1100}, {0, 0}};
    steps.LadderPeaks["L3"] = {{1001, -1}, {1, 10}};
    ClPanel panel = TwoBinPanel();
    EXPECT_EQ(list.FindBestLadder(&panel, {0, 1, 2, 3}, false, 100), 1);
    EXPECT_EQ(list.LadderRanking, (std::vector<int32_t>{1, 0, 3}));
    // A call without a panel must also empty the ranking left by the call before.
    EXPECT_EQ(list.FindBestLadder(nullptr, {0, 1}, false, 100), -1);
    EXPECT_TRUE(list.LadderRanking.empty());
    EXPECT_EQ(list.FindBestLadder(&panel, {2}, false, 100), -1);

    ProgressDlg->Start("Create virtual panel", true);
    EXPECT_EQ(list.FindBestLadder(&panel, {0, 1, 3}, true, 100), 1);
    EXPECT_EQ(ProgressDlg->Lines().back().Shown(), "Adjusting panel......Completed.");
    EXPECT_EQ(ProgressDlg->Lines().back().Percent, 90);
    // Bin 0 moved to (1003 + 1000 + 1001) / 3 tenths; bin 1 to the mean of 1103 and 1100.
    EXPECT_FLOAT_EQ(panel.Loci.GetItem(0)->GetItem(0)->Size, 100.1f);
    // The mean of 1101.5 is cut to 1101, hence 110.1. The missing peak of L3 is left out of the
    // mean.
    EXPECT_FLOAT_EQ(panel.Loci.GetItem(0)->GetItem(1)->Size, 110.1f);
}

} // namespace
