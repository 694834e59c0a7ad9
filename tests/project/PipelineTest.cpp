/*
 * Drives the sample list's processing runs with scripted steps in place of the real analysis, so
 * that order of calls, log text, failure counts and cancelling can be checked exactly. A test
 * fills the list, sets the script of a sample by its name, starts a run, then compares the log
 * lines and the call counters kept by the steps. The log in ProgressDlg and the settings in
 * FragConfig are shared between tests, so the log is closed before each one. The later tests scale
 * trace heights and read the factor straight from the traces.
 */
#include "settings/DataProcOption.h"
#include "settings/FragConfig.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "common/TempProgramFolder.h"
#include "model/sample/OldCalibrationQuestion.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "ScriptedSampleSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override { ProgressDlg->Close(); }

    // Samples s0, s1, ... with 5 dyes of 10 scans.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            ClSample *s = list.AddNewSample();
            // The last part of the path, such as s0, is both the name in the log and the key into
            // steps.Scripts.
            s->Path = std::string("/runs/s").append(std::to_string(i));
            s->RawData.Traces.GetMatrix().Resize(5, 10, 1.0f);
            // All values are 1, so after a scaling a trace value equals the factor that was
            // applied to it.
            s->AlleleData.Traces.GetMatrix().Resize(5, 10, 1.0f);
        }
        list.DyeCount = 5;
        list.StandardDye = 4;
        // State 0 stands for a list that was never run; a completed run leaves 3.
        list.ProcessState = 0;
    }
    // Returns copies, so the texts stay valid when a later run changes the log.
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const St_LogLine &line : ProgressDlg->Lines())
            lines.push_back(line.Shown());
        return lines;
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClScriptedSampleSteps steps;
    ClSampleArray list;
    St_DataProcOption options;
};

TEST_F(PipelineTest, FourSamplesLogAtTheirShareOfTheBar)
{
    Fill(4);
    ASSERT_EQ(list.ProcessSamples(options, -1, 0), 1);
    EXPECT_EQ(list.ProcessState, 3);
    const std::vector<St_LogLine> &lines = ProgressDlg->Lines();
    // Asserted rather than expected, because the lines are indexed up to 7 below.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0].Text, "Processing Samples...");
    // The samples share the first 90 percent of the bar: 90 * 1 / 4 = 22.5 is cut to 22, and 90 *
    // 3 / 4 = 67.5 to 67.
    const int percents[] = {22, 45, 67, 90};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[k + 1].Percent, percents[k]);
        EXPECT_EQ(lines[k + 1].Shown(), std::string("s").append(std::to_string(k)).append("...Completed."));
    }
    EXPECT_EQ(lines[5].Text, "Checking Calibration...");
    EXPECT_EQ(lines[6].Shown(), "4 samples processed. ");
    // The time differs from run to run, so only the start of the line is compared; rfind from
    // position 0 finds the text there or not at all.
    EXPECT_EQ(lines[7].Text.rfind("Analysis Time: ", 0), 0u);
    EXPECT_EQ(ProgressDlg->ButtonCaption(), "&Ok"); // the log was shown
}

TEST_F(PipelineTest, SummaryCountsFailedAndUserDisabledSamples)
{
    Fill(10);
    list.GetItem(3)->Disable("by hand", 0);
    steps.Scripts["s6"].Sizes = false;
    ASSERT_EQ(list.ProcessSamples(options, -1, 0), 1);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[4], "s3...User Disabled.");
    EXPECT_EQ(lines[7], "s6...Failed.");
    // The analysis time is the last line, which puts the summary one before it.
    EXPECT_EQ(lines[lines.size() - 2], "10 samples processed.  1 failed, 1 skipped");
    EXPECT_EQ(steps.ProcessCalls, 10); // a user-disabled sample is processed too
    EXPECT_TRUE(list.GetItem(6)->Status.Disabled);
    // This flag marks a disabling done by the run itself, and the next test relies on such a
    // disabling being undone.
    EXPECT_TRUE(list.GetItem(6)->Status.DisabledAutomatically);
    EXPECT_EQ(list.GetItem(6)->DisableReason, "Size Call Failed");
}

TEST_F(PipelineTest, ASampleThatSizesAgainIsEnabledAgain)
{
    Fill(2);
    steps.Scripts["s1"].Sizes = false;
    list.ProcessSamples(options, -1, 0);
    // Without this the final check would also pass for a sample that had never been disabled.
    ASSERT_TRUE(list.GetItem(1)->Status.Disabled);
    steps.Scripts["s1"].Sizes = true;
    list.ProcessSamples(options, -1, 0);
    EXPECT_FALSE(list.GetItem(1)->Status.Disabled);
}

TEST_F(PipelineTest, ExceptionsOfAStepCountAsErrorsAndTheRunGoesOn)
{
    Fill(3);
    steps.Scripts["s0"].SizeThrows = true;
    steps.Scripts["s1"].CallThrows = true;
    ASSERT_EQ(list.ProcessSamples(options, -1, 0), 1);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[1], "s0...Error occured");
    EXPECT_EQ(lines[2], "s1...Error occured");
    EXPECT_EQ(lines[3], "s2...Completed.");
    // Two samples log an error, yet the summary reports one failure: an error line and a failed
    // sample are not the same count.
    EXPECT_EQ(lines[5], "3 samples processed.  1 failed");
}

TEST_F(PipelineTest, CancelResetsEveryAnalysis)
{
    Fill(5);
    steps.Scripts["s1"].CancelAfterCall = true;
    // Every sample gets a score beforehand, so the -1 checked below proves that the reset also
    // reaches s2 to s4, which the cancelled run never came to.
    for (int i = 0; i < 5; ++i)
        list.GetItem(i)->Status.SizeCallScore = 50;
    ASSERT_EQ(list.ProcessSamples(options, -1, 0), 0);
    EXPECT_EQ(list.ProcessState, 0);
    EXPECT_EQ(steps.ProcessCalls, 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetItem(i)->Status.SizeCallScore, -1);
        EXPECT_FALSE(list.GetItem(i)->AlleleData.HasData());
    }
    EXPECT_EQ(Lines().back(), "s1...Completed....\nUser canceled");
}

TEST_F(PipelineTest, CalibratedSamplesAreAskedInListOrderAndAKeptForeignCalibrationIsLogged)
{
    ClSizeStandard standard;
    standard.Name = "Std";
    standard.Sizes = {35, 50, 75};
    struct Case {
        // An answer given for all is asked once, so shown has one entry. An answer for the current
        // sample is asked for s1 and again for s3, and the second question starts from the
        // previous answer, as {0, 1} shows. The samples s0 and s2 carry no calibration and always
        // get false in keepAnswers.
        const char *name;
        uint8_t answerKeep, applyToAll;
        std::vector<uint8_t> shown;      // keep flag each question starts from
        std::vector<bool> keepAnswers;   // handed to the size calls of s0..s3
        bool logged;
    } cases[] = {
        {"time-out: call size again, for all", 0, 1, {0}, {false, false, false, false}, false},
        {"keep, for all", 1, 1, {0}, {false, true, false, true}, true},
        {"keep, for the current sample", 1, 0, {0, 1}, {false, true, false, true}, true},
        {"call size again, for the current sample", 0, 0, {0, 0}, {false, false, false, false}, false},
    };
    for (const Case &c : cases) {
        list.Clear();
        Fill(4);
        steps.KeepAnswers.clear();
        FragConfig.KeepOldCalibration = false; // as at program start
        for (int k : {1, 3}) {
            ClSample &sample = *list.GetItem(k);
            sample.SizeStandard = &standard;
            // Matched sizes are in tenths: 350 is the standard's 35 bp, while 501 is 50.1 bp and
            // not among its sizes. That makes the calibration foreign and puts 50.1 into the note.
            sample.MatchedPoints = {{100, 350}, {200, 501}};
            sample.Status.SizeCallScore = 80;
        }
        std::vector<uint8_t> shown;
        // The question passes its flag by reference: the incoming value is the starting choice,
        // the value written back is the answer, and the return value tells whether it applies to
        // all samples.
        const TUseOldCalibrationAsker previous = SetUseOldCalibrationAsker([&](uint8_t &keep) {
            shown.push_back(keep);
            keep = c.answerKeep;
            return c.applyToAll;
        });
        ASSERT_EQ(list.ProcessSamples(options, -1, 0), 1) << c.name;
        SetUseOldCalibrationAsker(previous);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(steps.KeepAnswers, c.keepAnswers) << c.name;
        EXPECT_EQ(FragConfig.KeepOldCalibration, c.answerKeep == 1) << c.name;
        const std::vector<std::string> lines = Lines();
        const std::string note = "Kept calibration: sizes 50.1 bp are not in the size standard Std";
        if (c.logged) {
            ASSERT_GE(lines.size(), 7u) << c.name;
            EXPECT_EQ(lines[2], "s1...Completed.") << c.name;
            EXPECT_EQ(lines[3], note) << c.name;
            EXPECT_EQ(lines[5], "s3...Completed.") << c.name;
            EXPECT_EQ(lines[6], note) << c.name;
        } else {
            // When the size is called again the old calibration is dropped, so there is nothing to
            // note.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 0) << c.name;
        }
    }
    // The settings outlive this test, so the flags changed by the runs are cleared for the tests
    // that follow.
    FragConfig.KeepOldCalibration = false;
    FragConfig.OldCalibrationAnswered = false;
}

TEST_F(PipelineTest, TheLadderIsProcessedFirstAndAgainWithTheOthers)
{
    Fill(3);
    ASSERT_EQ(list.ProcessSamples(options, 0, 0), 1);
    EXPECT_EQ(Lines()[0], "Processing Ladder: s0");
    EXPECT_EQ(steps.LadderMatches, 1);
    // One call for the ladder on its own, then one for each of the three samples, the ladder among
    // them.
    EXPECT_EQ(steps.ProcessCalls, 4);

    steps.Scripts["s0"].Sizes = false;
    // A ladder that cannot be matched does not stop the run, so the result is still 1.
    ASSERT_EQ(list.ProcessSamples(options, 0, 0), 1);
    EXPECT_EQ(Lines()[1], "...Failed to match ladder!");
}

TEST_F(PipelineTest, EveryUnmatchedLocusOfTheLadderIsLoggedAndTheRunGoesOn)
{
    Fill(3);
    steps.Scripts["s0"].UnmatchedLoci = {"D7S820", "TPOX"};
    ASSERT_EQ(list.ProcessSamples(options, 0, 0), 1);
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Locus D7S820 not matched to the ladder...Failed.");
    EXPECT_EQ(lines[2], "Locus TPOX not matched to the ladder...Failed.");
    EXPECT_EQ(lines[3], "...Failed to match ladder!");
    EXPECT_EQ(lines[4], "Processing Samples...");
    // All three samples still have their alleles called after the ladder failed.
    EXPECT_EQ(steps.AlleleCalls, 3);
}

TEST_F(PipelineTest, NewSamplesOfANeverRunListWaitForTheNextRun)
{
    Fill(2);
    // The call succeeds without doing anything: no sample is processed and the list still counts
    // as never run.
    EXPECT_EQ(list.ProcessNewSamples(options, 0, {list.GetItem(1)}), 1);
    EXPECT_EQ(steps.ProcessCalls, 0);
    EXPECT_EQ(list.ProcessState, 0);
}

TEST_F(PipelineTest, NewSamplesOfARunListAreProcessedAlone)
{
    Fill(3);
    // Poses as a list with a completed run, without which the new samples would be left waiting.
    list.ProcessState = 3;
    steps.Scripts["s2"].Sizes = false;
    EXPECT_EQ(list.ProcessNewSamples(options, 0, {list.GetItem(1), list.GetItem(2)}), 1);
    EXPECT_EQ(steps.ProcessCalls, 2);
    EXPECT_EQ(Lines()[0], "Processing new samples...");
    EXPECT_EQ(Lines()[Lines().size() - 2], "2 samples processed.  1 failed");
    EXPECT_TRUE(list.GetItem(2)->Status.Disabled);
    EXPECT_TRUE(FragConfig.OldCalibrationAnswered);
    EXPECT_EQ(list.ProcessState, 3);
}

TEST_F(PipelineTest, CalibrationCheckRecallsTheSamplesWhoseMatchChanged)
{
    Fill(3);
    ClSizeStandard standard;
    standard.Sizes = {100.0f, 200.0f};
    standard.SIZESTDFLAG = {1, 1};
    for (int i = 0; i < 3; ++i) {
        list.GetItem(i)->SizeStandard = &standard;
        // The sizes 1000 and 2000 are the standard's 100 and 200 bp in tenths, so all samples
        // start with a complete match.
        list.GetItem(i)->MatchedPoints = {{2, 1000}, {5, 2000}};
    }
    steps.Scripts["s2"].Refines = true;
    ASSERT_EQ(list.ProcessSamples(options, -1, 0), 1);
    // Called once in the main run and once more after the check changed its match; s1 keeps its
    // match and is called once.
    EXPECT_EQ(steps.AlleleCallsBySample["s2"], 2);
    EXPECT_EQ(steps.AlleleCallsBySample["s1"], 1);
    EXPECT_EQ(Lines()[5], "s2...Completed.");

    standard.SIZESTDFLAG = {0, 0}; // nothing enabled: nothing to check
    std::vector<bool> flags;
    EXPECT_EQ(list.CheckCalibration(options, flags, 0, nullptr), 0);
}

TEST_F(PipelineTest, AlleleCallingLogsEachSampleAndShowsTheLogOnlyAfterAProblem)
{
    Fill(2);
    ASSERT_EQ(list.CallAlleles(options, 1, nullptr, nullptr, nullptr), 1);
    // This run writes no heading, so sample k logs on line k.
    EXPECT_EQ(Lines()[0], "Processing:  s0...Completed.");
    EXPECT_EQ(Lines()[2], "2 samples processed. ");
    // The caption stays at Cancel after a run without problems and turns to Ok once an error makes
    // the log stay for reading.
    EXPECT_EQ(ProgressDlg->ButtonCaption(), "&Cancel");
    steps.Scripts["s1"].CallThrows = true;
    list.CallAlleles(options, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(Lines()[1], "Processing:  s1...Error Occured!");
    EXPECT_EQ(ProgressDlg->ButtonCaption(), "&Ok");
    EXPECT_EQ(list.ProcessState, 3);
}

TEST_F(PipelineTest, AflpNormalisationChoosesTheFirstDyeBesideTheStandard)
{
    Fill(1);
    options.DoDataNormalize = 1;
    list.StandardDye = 0;
    list.ProcessSamples(options, -1, 2);
    // Dye 0 is the standard here, so the choice falls on dye 1.
    EXPECT_EQ(steps.NormalizedDyes, std::vector<int>{1});

    // The steps collect dyes over all runs, so the first run's entry has to go before the second
    // is compared.
    steps.NormalizedDyes.clear();
    list.StandardDye = 4;
    FragConfig.WriteBool("AFLPDyeSelect", "Yellow", true);
    list.ProcessSamples(options, -1, 2);
    // Dye 0 is free again and comes first; the setting written above adds dye 2.
    EXPECT_EQ(steps.NormalizedDyes, (std::vector<int>{0, 2}));
}

class TraceHeightTest : public PipelineTest {
protected:
    // Reads the first scan alone, which is enough because Fill gives all scans the same value.
    float Trace(int sample, int dye) const { return list.GetItem(sample)->AlleleData.Traces.GetMatrix().GetRow(dye)[0]; }
};

TEST_F(TraceHeightTest, EverySampleIsScaledToTheBestFittingOne)
{
    Fill(3);
    steps.Scripts["s0"] = {.Normalizes = true, .FitError = 2.0f, .Level = 100.0f};
    steps.Scripts["s1"] = {.Normalizes = true, .FitError = 1.0f, .Level = 50.0f};
    steps.Scripts["s2"] = {.Normalizes = false};
    list.NormalizeTraceHeights({false, true, false, false, false});
    // s1 has the smallest fit error, so its level of 50 is the target: s0 is scaled by 50 / 100
    // and s1 by 1. s2 does not normalise and keeps its heights, as does dye 0, whose flag is off.
    EXPECT_FLOAT_EQ(Trace(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(Trace(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(Trace(2, 1), 1.0f);
    EXPECT_FLOAT_EQ(Trace(0, 0), 1.0f);
    EXPECT_EQ(steps.Remeasured, 2);
}

TEST_F(TraceHeightTest, EqualErrorsTakeTheEarlierSample)
{
    Fill(2);
    steps.Scripts["s0"] = {.Normalizes = true, .FitError = 1.0f, .Level = 10.0f};
    steps.Scripts["s1"] = {.Normalizes = true, .FitError = 1.0f, .Level = 40.0f};
    // The flags may be fewer than the dyes; here just dye 0 is named. The tie goes to s0 with
    // level 10, so s1 is scaled by 10 / 40 = 0.25.
    list.NormalizeTraceHeights({true});
    EXPECT_FLOAT_EQ(Trace(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(Trace(1, 0), 0.25f);
}

TEST_F(TraceHeightTest, ADyeWithoutAFiniteFitIsLeftAlone)
{
    Fill(2);
    // Both values are needed: infinity can be ordered against other errors, but every ordered
    // comparison with NaN is false, so a plain search for the smallest error treats them
    // differently.
    const float bad[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float error : bad) {
        steps.Scripts["s0"] = {.Normalizes = true, .FitError = error, .Level = 10.0f};
        steps.Scripts["s1"] = {.Normalizes = true, .FitError = error, .Level = 40.0f};
        list.NormalizeTraceHeights({true});
        EXPECT_FLOAT_EQ(Trace(0, 0), 1.0f);
        EXPECT_FLOAT_EQ(Trace(1, 0), 1.0f);
        EXPECT_EQ(steps.Remeasured, 0);
    }
}

TEST_F(TraceHeightTest, NoFlagChangesNothing)
{
    Fill(2);
    steps.Scripts["s0"] = {.Normalizes = true, .FitError = 1.0f, .Level = 10.0f};
    list.NormalizeTraceHeights({false, false, false, false, false});
    // With all flags off the normalising step is not even called, which checking the traces alone
    // would not show.
    EXPECT_TRUE(steps.NormalizedDyes.empty());
}

} // namespace
