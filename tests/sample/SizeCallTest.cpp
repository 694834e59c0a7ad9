// Size calling: mapping onto the size axis, its failures, and the
// old-calibration question.

#include "SampleFixtures.h"

#include "analysis/core/Interpolation.h"
#include "analysis/core/SizeMatching.h"
#include "model/sample/OldCalibrationQuestion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Row 0 is a sawtooth equal to the scan modulo 100 and row 1 a constant, so an unmapped layer is
// recognised by a single value: scan 150 in row 0 holds 50.
ClSizeData SyntheticLayer()
{
    ClSizeData layer;
    layer.Traces.GetMatrix().Resize(2, 3000, 0.0f);
    for (int s = 0; s < 3000; ++s) {
        layer.Traces.At(0, s) = float(s % 100);
        layer.Traces.At(1, s) = 50.0f;
    }
    layer.DataStart = 0;
    layer.DataEnd = 3000;
    return layer;
}

// x is a scan and y a size in tenths of a base pair, so {200, 500} puts 50.0 bp at scan 200. Both
// rise strictly and every scan lies inside the 3000 columns, which the mapping needs.
const std::vector<St_Point> Points = {{200, 500}, {700, 1500}, {1300, 2800}, {2000, 4100}, {2800, 5600}};

TEST(SizeCallTest, MappingPutsOneColumnPerTenthAndMapsTheSaturatedTops)
{
    for (uint8_t method : {uint8_t(0), uint8_t(1)}) {
        ClSizeData layer = SyntheticLayer();
        ST_SaturatePeak r;
        r.Position = 1000;
        r.FlatStart = 998;
        r.FlatEnd = 1003;
        r.RepairStart = 995;
        layer.SaturatedPeaks = {r};
        ASSERT_TRUE(layer.MapScansToSizes(0, method, Points)) << int(method);
        const int columns = layer.Traces.GetColCount();
        EXPECT_GT(columns, 5600);
        EXPECT_EQ(layer.DataEnd, columns);
        EXPECT_EQ(layer.DataStart, 0);

        // The expected values come from calling the interpolation directly with the same points. q
        // holds Position, FlatStart and FlatEnd in that order, and out is read back in the same
        // order.
        std::vector<double> x, y, q = {1000, 998, 1003}, out(3);
        for (const St_Point &p : Points) {
            x.push_back(p.x);
            y.push_back(p.y);
        }
        if (method == 1)
            CubicSizeInterpolation(int(x.size()), x.data(), y.data(), 3, q.data(), out.data());
        else
            LocalSouthern(x, y, q, out);
        const ST_SaturatePeak &m = layer.SaturatedPeaks[0];
        // The record stores the size cut to a whole number, not rounded: 2150.9 would become 2150.
        EXPECT_EQ(m.Position, int(out[0])) << int(method);
        EXPECT_EQ(m.FlatStart, int(out[1])) << int(method);
        EXPECT_EQ(m.FlatEnd, int(out[2])) << int(method);
        EXPECT_EQ(m.RepairStart, 995); // the repair window stays in scans
    }
}

TEST(SizeCallTest, MappingThatCannotResampleFailsAndLeavesTheLayer)
{
    // Each list breaks one need of the mapping: some points, scans within the 3000 columns, sizes
    // that rise with the scan.
    const std::vector<std::vector<St_Point>> failing = {
        {},                                  // no points
        {{200, 500}, {5000, 1500}},          // a point beyond the trace
        {{200, 1500}, {700, 500}},           // a falling line
    };
    for (const auto &points : failing) {
        ClSizeData layer = SyntheticLayer();
        layer.SaturatedPeaks.resize(1);
        layer.SaturatedPeaks[0].Position = 1000;
        EXPECT_FALSE(layer.MapScansToSizes(0, 1, points)) << points.size();
        EXPECT_EQ(layer.Traces.GetColCount(), 3000);
        EXPECT_EQ(layer.Traces.At(0, 150), 50.0f);
        EXPECT_EQ(layer.DataEnd, 3000);
        EXPECT_EQ(layer.SaturatedPeaks[0].Position, 1000);
    }
}

TEST(SizeCallTest, MegaBaceCorrectionFindsThe425BasePairScanAndStretchesTheAxis)
{
    // 4250 is 425.0 bp in tenths. In the first case it lies halfway between 4000 and 4500, so the
    // scan is halfway between 1000 and 1100. A list that ends below it, or is empty, gives -1.
    struct Case {
        const char *name;
        std::vector<St_Point> points;
        int scan;
    } cases[] = {
        {"between two points", {{1000, 4000}, {1100, 4500}}, 1050},
        {"on a point", {{900, 3000}, {1000, 4250}, {1100, 4500}}, 1000},
        {"all below", {{900, 3000}, {1000, 4000}}, -1},
        {"no points", {}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindScanOfSize(c.points, 4250), c.scan) << c.name;

    // The expected numbers fit s + (s - d)^3 / (6 * d * d) + d / 6: scan 0 gives 0 - 100 + 100 = 0
    // and scan 600 gives 600 + 0 + 100 = 700. The cubic term is flat at d, which is why the slope
    // there is 1.
    const int d = 600;
    EXPECT_EQ(StretchedScan(0, d), 0);
    EXPECT_EQ(StretchedScan(d, d), 700);
    EXPECT_EQ(StretchedScan(d + 1, d) - StretchedScan(d, d), 1); // slope 1 at d
    ClSizeData source;
    source.Traces.GetMatrix().Resize(2, 1200, 0.0f);
    // Each scan holds its own number, so a value in the stretched trace tells which scan it came
    // from.
    for (int s = 0; s < 1200; ++s)
        source.Traces.At(0, s) = float(s);
    source.DataStart = 100;
    source.DataEnd = 1200;
    source.SaturatedPeaks.resize(1);
    ClSizeData stretched;
    StretchScanAxis(source, d, stretched);
    const int length = stretched.Traces.GetColCount();
    // The 600 multiplied three times is the number of scans after d: 1200 + 100 + 100 + 0.5 is cut
    // to 1400 columns.
    EXPECT_EQ(length, int(1200 + 600.0 * 600 * 600 / (6.0 * d * d) + d / 6.0 + 0.5));
    EXPECT_EQ(stretched.Traces.At(0, 700), 600.0f);
    EXPECT_EQ(stretched.Traces.At(0, StretchedScan(1199, d)), 1199.0f);
    EXPECT_EQ(stretched.Traces.At(0, length - 1), 1199.0f); // after the last reached column
    // Between two mapped scans the values run linearly.
    const int a = StretchedScan(100, d), b = StretchedScan(101, d);
    for (int l = a; l <= b; ++l)
        EXPECT_NEAR(stretched.Traces.At(0, l), 100.0f + float(l - a) / float(b - a), 1e-4) << l;
    EXPECT_EQ(stretched.DataStart, StretchedScan(100, d));
    EXPECT_EQ(stretched.DataEnd, StretchedScan(1200, d));
    EXPECT_EQ(stretched.SaturatedPeaks.size(), 1u);
}

// The asker is one shared hook, and the tests install lambdas that capture their locals by
// reference. Clearing it after each test, even one stopped by an ASSERT, keeps a later call from
// reaching variables that no longer exist.
class OldCalibrationTest : public ::testing::Test {
protected:
    void TearDown() override { SetUseOldCalibrationAsker(nullptr); }
};

TEST_F(OldCalibrationTest, WithoutAStandardTheCallSucceedsWithFullScore)
{
    // No SizeStandard is set, so there is nothing to match. That counts as success: the score is
    // full, the allele layer takes over the 100 unsized scans and the size layer ends up without
    // data.
    ClSample sample;
    sample.RawData.Traces.GetMatrix().Resize(5, 100, 1.0f);
    sample.Status.StandardDye = 4;
    St_DataProcOption options = IdentifilerOptions();
    sample.ProcessRawData(options, StageSized);
    EXPECT_TRUE(sample.CallSizes(options));
    EXPECT_EQ(sample.Status.SizeCallScore, 100);
    EXPECT_TRUE(sample.MatchedPoints.empty());
    EXPECT_FALSE(sample.SizeData.HasData());
    EXPECT_EQ(sample.AlleleData.Traces.GetColCount(), 100);
    EXPECT_EQ(sample.AlleleData.DataStart, 0);
    EXPECT_EQ(sample.AlleleData.DataEnd, 99);
}

TEST_F(OldCalibrationTest, KeptCalibrationThatCannotBeMappedFailsTheCall)
{
    auto standard = MakeIdentifilerStandard();
    ClSample sample;
    sample.SizeStandard = standard.get();
    sample.RawData.Traces.GetMatrix().Resize(5, 3000, 1.0f);
    sample.Status.StandardDye = 4;
    sample.Status.SizeCallScore = 60;
    // Both scans lie far beyond the 3000 columns, so the calibration exists but cannot be mapped.
    // The old score of 60 is there to be seen reset to 0.
    sample.MatchedPoints = {{99999, 1000}, {100000, 2000}};
    ASSERT_TRUE(sample.HasSizeCalibration());
    St_DataProcOption options = IdentifilerOptions();
    sample.ProcessRawData(options, StageSized);
    // The second argument asks to keep the old calibration. Failure discards its points, so the
    // sample is not left with a calibration that does not fit.
    EXPECT_FALSE(sample.CallSizes(options, true));
    EXPECT_EQ(sample.Status.SizeCallScore, 0);
    EXPECT_TRUE(sample.MatchedPoints.empty());
    // The allele layer still receives the (unmapped) traces.
    EXPECT_EQ(sample.AlleleData.Traces.GetColCount(), 3000);
}

TEST_F(OldCalibrationTest, AnAnswerForAllSamplesIsAskedOnceAndAnAnswerForOneEachTime)
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    auto sample = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel.get(), standard.get());
    const St_DataProcOption options = IdentifilerOptions();
    sample->ProcessRawData(options, StageSized);
    ASSERT_TRUE(sample->CallSizes(options)); // first sizing: nothing to keep, no question
    const std::vector<St_Point> first = sample->MatchedPoints;
    ASSERT_TRUE(sample->HasSizeCalibration());

    struct Case {
        const char *name;
        uint8_t applyToAll;
        uint8_t keep;
        int expectedQuestions;
    } cases[] = {
        {"call size again, for all", 1, 0, 1},
        {"keep, for all", 1, 1, 1},
        {"call size again, for this one", 0, 0, 3},
    };
    for (const Case &c : cases) {
        // Built anew for each case because it remembers an answer given for all samples; a shared
        // one would ask nothing after the first case.
        ClOldCalibrationAnswers answers(false, false); // a new processing run
        int asked = 0;
        // The asker returns whether the answer holds for all samples and writes the choice itself
        // through its reference argument.
        SetUseOldCalibrationAsker([&](uint8_t &keep) {
            ++asked;
            keep = c.keep;
            return c.applyToAll;
        });
        for (int run = 0; run < 3; ++run) {
            sample->ProcessRawData(options, StageSized);
            EXPECT_TRUE(sample->CallSizes(options, answers.Ask())) << c.name;
            EXPECT_EQ(sample->MatchedPoints, first) << c.name;
            EXPECT_GT(sample->AlleleData.Traces.GetColCount(), 5000) << c.name;
        }
        EXPECT_EQ(asked, c.expectedQuestions) << c.name;
        EXPECT_EQ(answers.KeepOld(), c.keep == 1) << c.name;
    }
}

TEST_F(OldCalibrationTest, TheRunsAnswersStartFromTheLastAnswerAndHoldForAllOnlyWhenSoAnswered)
{
    // Three samples ask for an answer: an answer for all is requested once, an answer for the
    // current one three times. keepBefore is the previous run's choice, offered as the starting
    // value.
    struct Case {
        const char *name;
        bool keepBefore;
        uint8_t answerKeep;
        uint8_t applyToAll;
        bool keepsAfter;
        int questions; // of three calibrated samples
    } cases[] = {
        {"time-out from the start: sizes called again for all", false, 0, 1, false, 1},
        {"box cleared, for all", false, 1, 1, true, 1},
        {"last run kept, the next run's prompt shows it", true, 1, 1, true, 1},
        {"for the current sample only", false, 1, 0, true, 3},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> shown;
        SetUseOldCalibrationAsker([&](uint8_t &keep) {
            // Noted before the reference is overwritten, so the list holds what each prompt was
            // offered.
            shown.push_back(keep);
            keep = c.answerKeep;
            return c.applyToAll;
        });
        ClOldCalibrationAnswers answers(c.keepBefore, false);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(answers.Ask(), c.keepsAfter) << c.name;
        ASSERT_EQ(static_cast<int>(shown.size()), c.questions) << c.name;
        EXPECT_EQ(shown.front(), c.keepBefore ? 1 : 0) << c.name;
        EXPECT_EQ(answers.AnsweredForAll(), c.applyToAll == 1) << c.name;
    }
    // A run that starts answered (new samples of a run) asks nothing.
    int asked = 0;
    // Would count and answer if called. The second constructor argument marks the run as answered,
    // so Ask returns the first argument, true, and the count stays 0.
    SetUseOldCalibrationAsker([&](uint8_t &) { return uint8_t(++asked); });
    EXPECT_TRUE(ClOldCalibrationAnswers(true, true).Ask());
    EXPECT_EQ(asked, 0);
}

TEST_F(OldCalibrationTest, ThePointsOfAKeptCalibrationThatTheStandardLacksAreNamed)
{
    auto standard = MakeIdentifilerStandard();
    // Sizes are compared exactly in tenths and printed in base pairs: 605 becomes 60.5, 200
    // becomes 20. In the second case 500 is left out of the list because the standard has 50 bp.
    // An empty list gives an empty line.
    struct Case {
        const char *name;
        std::vector<St_Point> points;
        std::vector<int32_t> off;
        std::string line;
    } cases[] = {
        {"every size in the standard", {{100, 350}, {200, 500}, {900, 5000}}, {}, ""},
        {"sizes of another standard", {{100, 200}, {200, 400}, {300, 500}, {400, 605}},
         {200, 400, 605}, "Kept calibration: sizes 20, 40, 60.5 bp are not in the size standard LIZ 35-500"},
        {"one tenth beside a size", {{100, 351}}, {351},
         "Kept calibration: sizes 35.1 bp are not in the size standard LIZ 35-500"},
    };
    for (const Case &c : cases) {
        const std::vector<int32_t> off = SizesOffStandard(c.points, *standard);
        EXPECT_EQ(off, c.off) << c.name;
        EXPECT_EQ(SizesOffStandardText(off, *standard), c.line) << c.name;
    }
}

TEST_F(OldCalibrationTest, CalibrationCheckNeedsStandardPeaksAndPoints)
{
    // The first call has neither peaks nor points. The second has peaks but still no matched
    // points, and is refused as well.
    ClSample sample;
    EXPECT_FALSE(sample.RefineSizeMatch(IdentifilerOptions(), {100, 200}, 1));
    sample.SizeData.StandardPeaks = {100, 200};
    EXPECT_FALSE(sample.RefineSizeMatch(IdentifilerOptions(), {100, 200}, 1));
}

TEST_F(OldCalibrationTest, CalibrationCheckOnAGoodRunChangesNothing)
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    auto sample = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel.get(), standard.get());
    const St_DataProcOption options = IdentifilerOptions();
    ASSERT_TRUE(AnalyseSample(*sample, options, IdentifilerAnalysisType));
    const std::vector<St_Point> points = sample->MatchedPoints;
    const int16_t score = sample->Status.SizeCallScore;
    // False here means that nothing was changed, so the points and the score must be as before.
    EXPECT_FALSE(sample->RefineSizeMatch(options, EnabledSizes(*standard), options.SizeAlignMethod));
    EXPECT_EQ(sample->MatchedPoints, points);
    EXPECT_EQ(sample->Status.SizeCallScore, score);
}

TEST_F(OldCalibrationTest, MegaBaceSizeCallStretchesTheScanAxisAtMostOnce)
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    const St_DataProcOption options = IdentifilerOptions();
    auto abi = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel.get(), standard.get());
    abi->ProcessRawData(options, StageSized);
    ASSERT_TRUE(abi->CallSizes(options));

    // Already corrected: only matching and mapping, as for any other run.
    auto corrected = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel.get(), standard.get());
    corrected->SetFileType(FileType_MegaBace);
    corrected->Status.MegaBaceCorrected = 1;
    corrected->ProcessRawData(options, StageSized);
    ASSERT_TRUE(corrected->CallSizes(options));
    EXPECT_EQ(corrected->MatchedPoints, abi->MatchedPoints);
    EXPECT_EQ(corrected->RawData.Traces.GetColCount(), abi->RawData.Traces.GetColCount());

    auto fresh = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel.get(), standard.get());
    fresh->SetFileType(FileType_MegaBace);
    const int scans = fresh->RawData.Traces.GetColCount();
    fresh->ProcessRawData(options, StageSized);
    ASSERT_TRUE(fresh->CallSizes(options));
    EXPECT_GE(fresh->Status.SizeCallScore, abi->Status.SizeCallScore);
    // The stretch scores as well as the first match here, so it is adopted: the
    // stretched traces replace the raw layer, and the next call does not stretch again.
    ASSERT_EQ(fresh->Status.MegaBaceCorrected, 1);
    const int stretched = fresh->RawData.Traces.GetColCount();
    EXPECT_GT(stretched, scans);
    fresh->ProcessRawData(options, StageSized);
    // False asks for a new match instead of the kept points, so the correction flag alone must
    // prevent a second stretch.
    ASSERT_TRUE(fresh->CallSizes(options, false));
    EXPECT_EQ(fresh->RawData.Traces.GetColCount(), stretched);
    EXPECT_EQ(fresh->MatchedPoints.size(), abi->MatchedPoints.size());
}

TEST(ProcessRawDataTest, WithEveryOptionOffOnlyOverRangeDataIsHalved)
{
    St_DataProcOption options = IdentifilerOptions();
    options.IsAutoStartEnd = options.DoBaselineSubtract = options.DoSaturateCorrect = 0;
    options.DoSpikeRemoval = options.DoSmooth = options.DoRefineMatrix = 0;
    ClSample sample;
    sample.RawData.Traces.GetMatrix().Resize(5, 200, 1000.0f);
    // One value of 40000 is enough to halve the whole layer: 1000 in row 0 becomes 500 and the
    // peak 20000.
    sample.RawData.Traces.At(2, 100) = 40000.0f;
    // With the automatic start switched off, the given start must pass unchanged into the size
    // layer.
    sample.RawData.DataStart = 150;
    sample.ProcessRawData(options, StageSized);
    EXPECT_EQ(sample.SizeData.Traces.At(0, 0), 500.0f);
    EXPECT_EQ(sample.SizeData.Traces.At(2, 100), 20000.0f);
    EXPECT_EQ(sample.SizeData.DataStart, 150);
    EXPECT_EQ(sample.RawData.Traces.At(0, 0), 1000.0f); // the raw traces stay as read
}

} // namespace
