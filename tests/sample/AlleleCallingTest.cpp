// Steps of allele calling on small hand-made peak tables and traces.

#include "model/sample/AlleleData.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "settings/DataProcOption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Runs single steps of allele calling on hand-made data and checks the peaks that remain, their
// quality class and reasons, and the changed traces. AddPeak fills a layer's peak table and
// AddLocus a panel's markers. The tests then call one step of ClAlleleData, or of ClSample for the
// intensity trend, and read the result back from the same layer. AddPeak sets Position to ten
// times the size, rounded, so 120.1 lies at scan 1201, and hand-made traces must keep to that
// scale. Where grouped peaks are used, GroupPeaksByLocus runs after the peaks are added and again
// after more are added.
St_AllelePeak *AddPeak(ClAlleleData &layer, int dye, float size, int height, int area, const char *marker,
                       const char *allele, uint8_t quality = qcPass, float score = 10.0f)
{
    St_AllelePeak *p = layer.AllelePeaks.New();
    p->Dye = dye;
    p->Size = size;
    p->Position = static_cast<int>(size * 10 + 0.5f);
    p->Height = height;
    p->Area = area;
    p->Score = score;
    p->QualityClass = quality;
    p->SetMarkerName(marker);
    p->SetAlleleName(allele);
    return p;
}

// A marker of dye 0 with bins at 100, 104, ... of the given count.
ClLocus *AddLocus(ClPanel &panel, const char *name, int bins, int dye = 0, float first = 100.0f)
{
    ClLocus *locus = panel.Loci.Add(new ClLocus(name, dye, true));
    for (int b = 0; b < bins; ++b) {
        St_Allele *bin = locus->New();
        bin->Size = first + 4.0f * b;
        // Neighbouring bins are 4 apart and reach 0.5 to each side, so their ranges never touch.
        bin->Left_Binning = bin->Right_Binning = 0.5f;
        // Labels count up from 10: the bin at 100 is "10" and the one at 108 is "12", which the
        // allele names given to AddPeak have to match.
        bin->SetLabel(std::to_string(b + 10));
    }
    return locus;
}

// The area ratio is looked at before the height. At 800 to 1000 the areas count as similar and the
// peak of height 500 goes; at 700 to 1000 the smaller area goes although its peak is the taller
// one, 600 against 500.
TEST(AlleleCallingTest, DuplicateAllelesOfOneMarker)
{
    struct Case {
        const char *name;
        int areaA, heightA, areaB, heightB;
        int expectedLeft;
        int survivingHeight;
    } cases[] = {
        {"similar areas: the lower height goes", 1000, 500, 800, 600, 1, 600},
        {"a much smaller area goes", 1000, 500, 700, 600, 1, 500},
        {"equal heights: neither goes, and the scan ends", 1000, 500, 900, 500, 2, 500},
    };
    for (const Case &c : cases) {
        ClAlleleData layer;
        AddPeak(layer, 0, 120.0f, c.heightA, c.areaA, "M", "12");
        AddPeak(layer, 0, 120.3f, c.heightB, c.areaB, "M", "12");
        // Two off-ladder peaks of one marker share the name "OL" without being the same allele, so
        // both must stay; they are the 2 added to expectedLeft.
        AddPeak(layer, 0, 130.0f, 300, 300, "M", "OL");
        AddPeak(layer, 0, 130.2f, 300, 300, "M", "OL");
        layer.ResolveDuplicateAlleles(4, nullptr, nullptr);
        ASSERT_EQ(layer.AllelePeaks.GetCount(), c.expectedLeft + 2) << c.name;
        // When the first peak is removed, the second moves up to index 0, so this reads the
        // survivor in either case.
        EXPECT_EQ(layer.AllelePeaks.GetItem(0)->Height, c.survivingHeight) << c.name;
    }
}

// "Small" has three called peaks for a ploidy of 2, so the one with the lowest height and score is
// flagged. "Large", with 12 bins, keeps all eleven of its peaks although they are far more than 2.
TEST(AlleleCallingTest, PloidyLimitFlagsTheWeakestCalledPeaks)
{
    ClPanel panel;
    AddLocus(panel, "Small", 4);
    AddLocus(panel, "Large", 12, 1);
    St_DataProcOption options;
    options.Ploidy = 2;
    // LimitPloidy also applies the off-ladder filter, so both percentages are zero here to leave
    // only the ploidy limit at work.
    options.OLFilter_MinHeightPercentage = 0;
    options.OLFilter_MinScorePercentage = 0;
    ClAlleleData layer;
    AddPeak(layer, 0, 100, 100, 0, "Small", "10", qcPass, 5);
    AddPeak(layer, 0, 104, 200, 0, "Small", "11", qcPass, 9);
    AddPeak(layer, 0, 108, 300, 0, "Small", "12", qcPass, 9);
    for (int k = 0; k < 11; ++k)
        AddPeak(layer, 1, 100.0f + 4 * k, 500, 0, "Large", "x");
    layer.LimitPloidy(&panel, options, nullptr, nullptr);
    const St_AllelePeak *weakest = layer.AllelePeaks.GetItem(0);
    EXPECT_EQ(weakest->QualityClass, qcUndetermined);
    EXPECT_EQ(weakest->QualityReasons, std::vector<uint16_t>{qrBeyondPloidy});
    EXPECT_EQ(layer.AllelePeaks.GetItem(1)->QualityClass, qcPass);
    EXPECT_EQ(layer.AllelePeaks.GetItem(2)->QualityClass, qcPass);
    // A peak beyond the ploidy is flagged and not deleted, so the indices stand and 3 to 13 are
    // the peaks of "Large".
    for (int k = 3; k < 14; ++k)
        EXPECT_EQ(layer.AllelePeaks.GetItem(k)->QualityClass, qcPass) << k;
}

// The limits are taken from the strongest peak of the marker, height 1000 and score 100, which
// gives 100 and 16. Failing one of them is enough: height 99 goes despite its score of 50, and
// score 15 goes despite its height of 500.
TEST(AlleleCallingTest, OffLadderFilterDeletesWeakFlaggedPeaks)
{
    ClPanel panel;
    AddLocus(panel, "M", 8);
    St_DataProcOption options;
    options.Ploidy = 2;
    options.OLFilter_MinHeightPercentage = 10;
    options.OLFilter_MinScorePercentage = 16;
    ClAlleleData layer;
    AddPeak(layer, 0, 100, 1000, 0, "M", "10", qcPass, 100);
    AddPeak(layer, 0, 104, 900, 0, "M", "11", qcPass, 90);
    AddPeak(layer, 0, 106, 99, 0, "M", "OL", qcUndetermined, 50);  // below 10 % of the height
    AddPeak(layer, 0, 110, 500, 0, "M", "OL", qcUndetermined, 15);  // below 16 % of the score
    AddPeak(layer, 0, 111, 500, 0, "M", "OL", qcUndetermined, 20);  // kept
    layer.LimitPloidy(&panel, options, nullptr, nullptr);
    ASSERT_EQ(layer.AllelePeaks.GetCount(), 3);
    // Peaks 106 and 110 are gone, so the kept off-ladder peak has moved from index 4 to index 2.
    EXPECT_FLOAT_EQ(layer.AllelePeaks.GetItem(2)->Size, 111.0f);
}

// The flat top covers scans 1195 to 1206 of dye 0. The peak of that dye at 1200 is marked as
// saturated, the one of dye 3 at 1201 as pull-up, and the one at 1210 lies outside. Dye 4 is
// passed as the standard dye, and its peak stays untouched even at 1200.
TEST(AlleleCallingTest, PeaksUnderSaturatedTopsAreTagged)
{
    for (uint8_t repaired : {uint8_t(0), uint8_t(1)}) {
        ClAlleleData layer;
        ST_SaturatePeak top;
        top.Keep = 1;
        top.Repair = repaired;
        top.Dye = 0;
        top.FlatStart = 1195;
        top.FlatEnd = 1206;
        layer.SaturatedPeaks = {top};
        // These pointers are used after further peaks are added, so the test relies on the table
        // not moving its peaks as it grows.
        St_AllelePeak *blue = AddPeak(layer, 0, 120.0f, 30000, 0, "M", "12");
        St_AllelePeak *red = AddPeak(layer, 3, 120.1f, 900, 0, "N", "7");
        St_AllelePeak *outside = AddPeak(layer, 3, 121.0f, 900, 0, "N", "8");
        St_AllelePeak *standard = AddPeak(layer, 4, 120.0f, 900, 0, "", "", qcUnknown);
        layer.MarkSaturatedPeaks(4, nullptr, nullptr);
        EXPECT_STREQ(blue->Comment, repaired ? "[<SAT (Repaired)>]" : "[<SAT>]");
        EXPECT_EQ(blue->QualityClass, qcCheck);
        // The reason code is the same whether or not the top was repaired; only the comment text
        // tells the two apart.
        EXPECT_EQ(blue->QualityReasons, std::vector<uint16_t>{qrSaturateRepaired});
        EXPECT_STREQ(red->Comment, "[<SAT (Pullup)>]");
        EXPECT_FLOAT_EQ(red->Score, 1.1f);
        EXPECT_EQ(red->QualityReasons, std::vector<uint16_t>{qrSaturatePullup});
        EXPECT_TRUE(outside->QualityReasons.empty());
        EXPECT_TRUE(standard->QualityReasons.empty());
    }
}

// The width is the distance between the first lower points on both sides. The plateau from 190 to
// 210 gives 211 - 189 = 22, and the flat places at 300 and 350 do not raise it. With nothing lower
// within 50 scans the result is 50 + 50 = 100. A plateau without a right edge gives 10, as an
// empty size list does.
TEST(AlleleCallingTest, PeakWidthOfTheStandardDye)
{
    std::vector<int> trace(400, 10), atEnd(400, 10);
    for (int s = 190; s <= 210; ++s)
        trace[size_t(s)] = 1000;
    for (int s = 360; s < 400; ++s)
        atEnd[size_t(s)] = 1000;
    struct Case {
        const char *name;
        std::vector<int> trace, sizes;
        int width;
    } cases[] = {
        {"empty trace", {}, {200}, -1},
        {"no sizes", trace, {}, 10},
        {"a 22-point peak", trace, {200, 300, 350}, 22},
        {"no lower point within 50 on either side", std::vector<int>(400, 10), {200}, 100},
        {"a peak running into the trace's end", atEnd, {390}, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClAlleleData::EstimatePeakWidth(c.trace, c.sizes), c.width) << c.name;
}

// The tops at scans 4, 44 and 84 match the bins at 0.4, 4.4 and 8.4, so a missing signal is not
// what ends the call. The first bin leaves too little room before it; the call then stops with no
// peaks but still returns true, while a null panel returns false.
TEST(AlleleCallingTest, LadderCallStopsAtABinTooCloseToTheTraceStart)
{
    ClPanel panel;
    ClLocus *locus = AddLocus(panel, "M", 3, 0, 0.4f);
    for (St_Allele *bin : locus->GetVector())
        bin->Control = 1;
    ClAlleleData layer;
    layer.Traces.GetMatrix().Resize(2, 2000, 0.0f);
    for (int s = 0; s < 2000; ++s)
        layer.Traces.At(0, s) = 500.0f + 400.0f * ((s % 40) == 4);
    EXPECT_TRUE(layer.CallWithLadder(&panel, {}, 1));
    EXPECT_EQ(layer.AllelePeaks.GetCount(), 0);
    EXPECT_FALSE(layer.CallWithLadder(nullptr, {}, 1));
}

// The traces are never given a size, so the call fails, and the peak already in the table must
// survive. A filled table is therefore no sign that the call succeeded; the return value is.
TEST(AlleleCallingTest, CallOnAnEmptyMatrixFailsAndKeepsThePeaks)
{
    ClAlleleData layer;
    AddPeak(layer, 0, 100, 100, 0, "M", "10");
    St_DataProcOption options;
    uint8_t flags[5] = {};
    EXPECT_FALSE(layer.CallDyeAlleles(nullptr, 4, {}, 0, options, flags, 6, nullptr, nullptr));
    EXPECT_EQ(layer.AllelePeaks.GetCount(), 1);
}

TEST(AlleleCallingTest, GroupingPassesPeaksAndPicksTheFirstTallestAsReference)
{
    ClPanel panel;
    AddLocus(panel, "M", 6);
    ClAlleleData layer;
    // GroupPeaksByLocus takes no arguments and finds its markers through the layer's panel.
    layer.Panel = &panel;
    St_AllelePeak *first = AddPeak(layer, 0, 104, 500, 0, "M", "11");
    St_AllelePeak *second = AddPeak(layer, 0, 108, 500, 0, "M", "12");
    St_AllelePeak *rejected = AddPeak(layer, 0, 112, 800, 0, "M", "OL", qcUndetermined, 0.5f);
    AddPeak(layer, 1, 104, 800, 0, "", "");
    layer.GroupPeaksByLocus();
    EXPECT_EQ(layer.PassingPeaks.size(), 4u); // without a project every peak passes
    EXPECT_EQ(first->ReferencePeak, rejected);

    // The limits source is shared by the whole process. It is reset right after the grouping and
    // before the first ASSERT, which could leave the test early and pass the limits on to later
    // tests.
    SetScoreLimitsSource([] { return std::optional<St_ScoreLimits>(St_ScoreLimits{1.0f, 7.0f}); });
    layer.GroupPeaksByLocus();
    SetScoreLimitsSource(nullptr);
    EXPECT_EQ(layer.PassingPeaks.size(), 3u);
    // The peak of dye 1 has no marker: it counts among the three passing peaks but enters no
    // marker group.
    ASSERT_EQ(layer.MarkerPeaks.size(), 1u);
    ASSERT_EQ(layer.MarkerPeaks[0].size(), 2u);
    // With the 800 peak shut out by its score of 0.5, two peaks of 500 tie and the earlier one
    // becomes the reference of both.
    EXPECT_EQ(first->ReferencePeak, first);
    EXPECT_EQ(second->ReferencePeak, first);
    second->Deleted = 1;
    layer.CollectActiveLocusPeaks();
    EXPECT_EQ(layer.ActiveMarkerPeaks[0], std::vector<St_AllelePeak *>{first});
}

// The third top, 700 high, is taller than the second but lies in the third bin, so it is not
// called. The earlier peak of dye 1 is gone from the table too.
TEST(AlleleCallingTest, SnplexCallTakesTheTallestTopInEachOfTheFirstTwoBins)
{
    ClPanel panel;
    AddLocus(panel, "SNP", 3); // bins at 100, 104 and 108 bp
    ClAlleleData layer;
    layer.Traces.GetMatrix().Resize(2, 2000, 0.0f);
    float *row = layer.Traces.GetRow(0);
    for (int s = 0; s < 2000; ++s)
        row[s] = float(800 * std::exp(-(s - 1002) * (s - 1002) / 8.0) + 500 * std::exp(-(s - 1041) * (s - 1041) / 8.0) +
                       700 * std::exp(-(s - 1080) * (s - 1080) / 8.0));
    AddPeak(layer, 1, 50, 100, 0, "", "");
    St_DataProcOption options;
    uint8_t flags[5] = {};
    ASSERT_TRUE(layer.CallDyeAlleles(&panel, 1, {}, 0, options, flags, 5, nullptr, nullptr));
    ASSERT_EQ(layer.AllelePeaks.GetCount(), 2);
    EXPECT_EQ(layer.AllelePeaks.GetItem(0)->Position, 1002);
    EXPECT_EQ(layer.AllelePeaks.GetItem(0)->Height, 800);
    EXPECT_EQ(layer.AllelePeaks.GetItem(1)->Position, 1041);
    EXPECT_EQ(layer.AllelePeaks.GetItem(1)->QualityClass, qcPass);
    // No size data is passed in, so scan 1041 becomes size 104.1, ten scans to one unit.
    EXPECT_FLOAT_EQ(layer.AllelePeaks.GetItem(1)->Size, 104.1f);
}

TEST(AlleleCallingTest, AreasAreRecomputedFromTheCurrentTrace)
{
    ClAlleleData layer;
    layer.Traces.GetMatrix().Resize(1, 200, 0.0f);
    // A triangle of 100 at scan 100, falling by 8 per scan to 20 at both ends. Its samples add up
    // to 1220, inside the bounds checked below.
    for (int s = 90; s <= 110; ++s)
        layer.Traces.At(0, s) = float(100 - 8 * std::abs(s - 100));
    St_AllelePeak *p = AddPeak(layer, 0, 10.0f, 100, 0, "", "");
    p->Start = 88;
    p->End = 112;
    layer.GroupPeaksByLocus();
    layer.RecomputeAreas(0);
    EXPECT_GT(p->Area, 700);
    EXPECT_LT(p->Area, 1300);
    const int32_t before = p->Area;
    for (int s = 0; s < 200; ++s)
        layer.Traces.At(0, s) *= 2;
    layer.RecomputeAreas(0);
    // Area is a whole number, so rounding before the doubling can shift the result: 1000.4 is kept
    // as 1000, while its double 2000.8 gives 2001.
    EXPECT_NEAR(p->Area, 2 * before, 2);
}

TEST(AlleleCallingTest, IntensityNormalisationNeedsThreePeaksOfTheDye)
{
    ClSample sample;
    sample.AlleleData.Traces.GetMatrix().Resize(2, 3000, 100.0f);
    sample.AlleleData.DataStart = 1000;
    sample.AlleleData.DataEnd = 2500;
    AddPeak(sample.AlleleData, 0, 120, 4000, 0, "", "");
    AddPeak(sample.AlleleData, 0, 200, 2000, 0, "", "");
    sample.AlleleData.GroupPeaksByLocus();
    float error = -1, sum = -1;
    EXPECT_FALSE(sample.NormalizeDyeIntensity(StageAllele, 0, error, sum));
    EXPECT_EQ(sample.AlleleData.Traces.At(0, 1500), 100.0f);

    AddPeak(sample.AlleleData, 0, 240, 1000, 0, "", "");
    // Heights now fall from 4000 over 2800 and 2000 to 1000 at scans 1200, 1600, 2000 and 2400.
    // This peak is added last, so the table is not in size order.
    AddPeak(sample.AlleleData, 0, 160, 2800, 0, "", "");
    sample.AlleleData.GroupPeaksByLocus();
    ASSERT_TRUE(sample.NormalizeDyeIntensity(StageAllele, 0, error, sum));
    EXPECT_GE(error, 0.0f);
    // The trend rises where the peaks weaken: later columns are lifted more.
    EXPECT_GT(sample.AlleleData.Traces.At(0, 2400), sample.AlleleData.Traces.At(0, 1200));
    // The trace was flat, so equal values mean equal factors: columns before DataStart take the
    // factor of its column, and those after DataEnd that of 2500.
    EXPECT_EQ(sample.AlleleData.Traces.At(0, 10), sample.AlleleData.Traces.At(0, 1000));
    EXPECT_EQ(sample.AlleleData.Traces.At(0, 2900), sample.AlleleData.Traces.At(0, 2500));
    EXPECT_EQ(sample.AlleleData.Traces.At(1, 1500), 100.0f);
    EXPECT_GT(sum, 0.0f);
}

} // namespace
