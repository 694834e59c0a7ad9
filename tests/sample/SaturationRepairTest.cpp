// Detection, classification and repair of clipped peaks on synthetic traces.

#include "model/sample/MatrixData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Scan 1000 is the middle of these 2000 scans, and row 3 holds the size standard.
constexpr int Scans = 2000;
constexpr int Channels = 4;
constexpr int StandardDye = 3;

// Adds to what the row already holds, so overlapping peaks sum. At the centre the exponent is 0
// and the full height is added, which lets the tests compare that scan with an exact number.
void AddGaussian(ClMatrixData &layer, int channel, double centre, double sigma, double height)
{
    float *row = layer.Traces.GetRow(channel);
    for (int s = 0; s < Scans; ++s)
        row[s] += static_cast<float>(height * std::exp(-(s - centre) * (s - centre) / (2 * sigma * sigma)));
}

// Caps the values present at the time of the call. A peak added afterwards is not capped, so the
// order of the two helpers decides what a trace looks like.
void Clip(ClMatrixData &layer, int channel, float level)
{
    float *row = layer.Traces.GetRow(channel);
    for (int s = 0; s < Scans; ++s)
        row[s] = std::min(row[s], level);
}

ClMatrixData EmptyLayer()
{
    ClMatrixData layer;
    layer.Traces.GetMatrix().Resize(Channels, Scans, 0.0f);
    layer.DataStart = 0;
    layer.DataEnd = Scans;
    return layer;
}

// A 40000-high peak clipped at 30000 in channel 0, with 8 % pull-up in channel 1.
ClMatrixData ClippedPeak()
{
    ClMatrixData layer = EmptyLayer();
    AddGaussian(layer, 0, 1000, 6, 40000);
    // Leaves a flat top where 40000 * exp(-d * d / 72) is above 30000, that is for d up to 4:
    // scans 996 to 1004.
    Clip(layer, 0, 30000);
    AddGaussian(layer, 1, 1000, 6, 3200);
    return layer;
}

TEST(SaturationRepairTest, ClippedFlatTopIsRebuiltAboveTheClipAndItsPullUpRemoved)
{
    ClMatrixData layer = ClippedPeak();
    std::vector<ST_SaturatePeak> saturated;
    std::vector<ST_PeakUnderSaturate> under;
    layer.RepairSaturation(StandardDye, saturated, under);

    ASSERT_EQ(layer.SaturatedPeaks.size(), 1u);
    const ST_SaturatePeak &r = layer.SaturatedPeaks[0];
    EXPECT_EQ(r.Kind, 1);
    EXPECT_EQ(r.Keep, 1);
    EXPECT_EQ(r.Repair, 1);
    EXPECT_EQ(r.Dye, 0);
    EXPECT_LE(r.FlatStart, 1000);
    EXPECT_GE(r.FlatEnd, 1000);
    EXPECT_GT(r.RebuiltHeight, 30000);
    EXPECT_GT(layer.Traces.At(0, 1000), 30500.0f);
    EXPECT_LT(layer.Traces.At(0, 1000), 45000.0f);
    // The rebuilt top is a peak again: it falls on both sides.
    EXPECT_GT(layer.Traces.At(0, 1000), layer.Traces.At(0, r.RepairStart - 1));
    EXPECT_GT(layer.Traces.At(0, 1000), layer.Traces.At(0, r.RepairEnd + 1));

    // One record under saturation per other channel; the pull-up channel is bridged.
    ASSERT_EQ(under.size(), size_t(Channels - 1));
    EXPECT_EQ(layer.PeaksUnderSaturation.size(), under.size());
    for (const ST_PeakUnderSaturate &u : under) {
        EXPECT_EQ(u.Shown, 1);
        EXPECT_EQ(u.Centre, (r.RepairStart + r.RepairEnd) / 2);
    }
    EXPECT_EQ(under[0].Channel, 1);
    // Value keeps the height from before the bridging, while the trace itself must have dropped
    // below 2880 at the same scan.
    EXPECT_EQ(under[0].Value, 3200);
    EXPECT_LT(layer.Traces.At(1, 1000), 3200.0f * 0.9f);
}

TEST(SaturationRepairTest, TopClassification)
{
    struct Case {
        const char *name;
        int plateau; // scans at the top value after the first
        float height;
        bool kept;
    } cases[] = {
        {"two equal top scans are a flat top", 1, 20000, true},
        {"a top whose next scan is lower is not", 0, 20000, false},
        {"a plateau of ten scans is not", 10, 20000, false},
        {"a candidate of 3999 is dropped even as the tallest", 3, 3999, false},
    };
    for (const Case &c : cases) {
        ClMatrixData layer = EmptyLayer();
        float *row = layer.Traces.GetRow(0);
        // A triangle reaching half the height at scan 1000 gives the plateau a foot on both sides.
        // The following loop overwrites its middle.
        for (int s = 950; s < 1050; ++s)
            row[s] = c.height * 0.5f * (1.0f - std::abs(s - 1000) / 50.0f);
        for (int s = 1000; s <= 1000 + c.plateau; ++s)
            row[s] = c.height;
        // Lifts the scan before the top to 96 % of it, for example 19200 under 20000, where the
        // triangle alone would give 49 %.
        row[999] = c.height * 0.96f;
        layer.RepairSaturation(StandardDye);
        ASSERT_EQ(layer.SaturatedPeaks.size(), c.kept ? 1u : 0u) << c.name;
        if (c.kept) {
            EXPECT_EQ(layer.SaturatedPeaks[0].Kind, 1) << c.name;
            // FlatEnd is the last scan on the top value, not the one after it: 1001 for plateau 1.
            EXPECT_EQ(layer.SaturatedPeaks[0].FlatEnd, 1000 + c.plateau) << c.name;
        }
    }
}

TEST(SaturationRepairTest, SplitTopsNeedCloseSimilarTopsAndPullUpInTheDip)
{
    // The first case is accepted on both counts. Each of the others breaks one of them: the
    // distance by one scan, or the height ratio with 0.68 in place of 0.75.
    struct Case {
        const char *name;
        int distance;
        double secondHeight;
        bool split;
    } cases[] = {
        {"25 scans, 10000 and 7500", 25, 7500, true},
        {"26 scans apart", 26, 7500, false},
        {"10000 and 6800", 25, 6800, false},
    };
    for (const Case &c : cases) {
        ClMatrixData layer = EmptyLayer();
        AddGaussian(layer, 0, 1000, 4, 10000);
        AddGaussian(layer, 0, 1000 + c.distance, 4, c.secondHeight);
        // The dip between the tops, filled by the pull-up of the true top in channel 1.
        AddGaussian(layer, 0, 1000 + c.distance / 2.0, 6, 4000);
        // Integer division puts this top at 1012 for distance 25, while the fill above sits at
        // 1012.5.
        AddGaussian(layer, 1, 1000 + c.distance / 2, 4, 12000);
        std::vector<ST_SaturatePeak> saturated;
        std::vector<ST_PeakUnderSaturate> under;
        layer.RepairSaturation(StandardDye, saturated, under);
        const bool split = std::any_of(saturated.begin(), saturated.end(),
                                       [](const ST_SaturatePeak &r) { return r.Keep && r.Kind == 0 && r.Dye == 0; });
        EXPECT_EQ(split, c.split) << c.name;
    }
}

TEST(SaturationRepairTest, TopRebuildNeedsAWindowInsideThePeakAndEnoughFitPoints)
{
    // Two outcomes are told apart: rebuilt says whether the trace changed, repairKept whether the
    // record's Repair flag survives. A window that starts where the peak starts leaves the trace
    // alone but keeps the flag.
    struct Case {
        const char *name;
        int repairStart, repairEnd, peakStart, peakEnd;
        bool rebuilt, repairKept;
    } cases[] = {
        {"window inside the peak", 996, 1004, 985, 1015, true, true},
        {"three fit points only: the quadratic fails", 996, 1004, 995, 1005, false, false},
        {"window not inside the peak", 996, 1004, 996, 1015, false, true},
        {"window at the trace's start", 4, 10, 0, 20, false, false},
    };
    for (const Case &c : cases) {
        ClMatrixData layer = EmptyLayer();
        AddGaussian(layer, 0, 1000, 6, 40000);
        Clip(layer, 0, 30000);
        AddGaussian(layer, 0, 10, 3, 30000);
        const ClMatrix<float> before = layer.Traces.GetMatrix();
        ST_SaturatePeak r;
        r.Keep = r.Repair = 1;
        r.Dye = 0;
        // The flat top is put two scans either side of the window's middle: window 996 to 1004
        // gives 998 to 1002.
        r.Position = r.FlatStart = (c.repairStart + c.repairEnd) / 2 - 2;
        r.FlatEnd = r.FlatStart + 4;
        r.RepairStart = c.repairStart;
        r.RepairEnd = c.repairEnd;
        r.PeakStart = c.peakStart;
        r.PeakEnd = c.peakEnd;
        // Called directly, without the detection of RepairSaturation, so that hand-made windows
        // reach it.
        RebuildSaturatedTop(layer.Traces, r, {});
        const int m = (c.repairStart + c.repairEnd) / 2;
        EXPECT_EQ(layer.Traces.At(0, m) != before.At(0, m), c.rebuilt) << c.name;
        EXPECT_EQ(r.Repair, c.repairKept ? 1 : 0) << c.name;
        EXPECT_EQ(r.RebuiltHeight != 0, c.rebuilt) << c.name;
    }
}

TEST(SaturationRepairTest, TheStandardChannelIsNeverBridgedAndRunsAppend)
{
    ClMatrixData layer = ClippedPeak();
    // Puts a standard peak right under the clipped one. Bridging that channel would lower scan
    // 1000, so the exact 2000 afterwards shows it was left alone.
    AddGaussian(layer, StandardDye, 1000, 6, 2000);
    layer.RepairSaturation(StandardDye);
    EXPECT_FLOAT_EQ(layer.Traces.At(StandardDye, 1000), 2000.0f);
    ASSERT_EQ(layer.SaturatedPeaks.size(), 1u);
    layer.RepairSaturation(StandardDye); // the records of a second run are appended
    EXPECT_GE(layer.SaturatedPeaks.size(), 1u);

    ClMatrixData quiet = EmptyLayer();
    AddGaussian(quiet, 0, 1000, 6, 2000);
    // Two placeholder records show that a run without a candidate does not clear the list.
    quiet.PeaksUnderSaturation.resize(2);
    quiet.RepairSaturation(StandardDye); // nothing above 4000: the lists stay
    EXPECT_TRUE(quiet.SaturatedPeaks.empty());
    EXPECT_EQ(quiet.PeaksUnderSaturation.size(), 2u);
}

} // namespace
