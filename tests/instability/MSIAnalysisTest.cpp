// The MSI rules: peaks picked in the bin windows of drawn traces, the outcome
// of a bin, the exclusions and the stutter window on constructed records, the
// marker status and texts, the groups and the settings section.

#include "tracecompare/EngineTestSamples.h"

#include "modules/instability/msi/MSISettings.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/instability/msi/MSIAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A Gaussian of sigma 3 points centred on the point, added to the allele-layer trace.
void DrawPeak(ClSample &s, int dye, int point, float height)
{
    // Peaks are added to whatever the row already holds, so two close peaks sum: a 300 peak at
    // point 995 raises the 600 peak at 1006 by about 0.36.
    DynMatrix &t = s.AlleleData.Traces;
    // Twenty points are more than six sigma, where the curve has dropped to about 2e-10 of its
    // height, so the cut leaves no step. The clamping keeps peaks at point 1 or 2998 from writing
    // outside the row.
    for (int x = std::max(0, point - 20); x <= std::min(t.GetColCount() - 1, point + 20); ++x) {
        const float g = float(x - point) / 3.0f;
        t.GetRow(dye)[x] += height * std::exp(-0.5f * g * g);
    }
}

// The options of a test: settings section untouched, stutter filter off.
void SetTestOptions(St_MSIOptions &o)
{
    // The expected values in the tests follow from these numbers. With a local maximum of 1000,
    // MinLocalPercent puts the floor at 150, and the ratio limits are log2 bounds on the score, so
    // a quotient between about 0.71 and 1.41 counts as unchanged.
    o.MinIntensity = 100;
    o.MinLocalPercent = 0.15f;
    o.LeftStutterPercent = 0.8f;
    o.RightStutterPercent = 0.4f;
    o.DoFilterStutter = false;
    o.QuantifyByMethod = 0;
    o.LowerRatio = -0.5f;
    o.UpperRatio = 0.5f;
    o.ShowLoss = true;
}

// Keeps the tests independent of each other. A ClMSISet loads its options from the global settings
// and stores them back when it goes away, so without the restore one test's options would reach
// the next.
class MSITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are copies by value. Holding references instead would make the restore assign the
        // changed settings to themselves.
        saved = MSIConfig();
        savedMLPA = MLPAConfig();
    }
    void TearDown() override
    {
        MSIConfig() = saved;
        MLPAConfig() = savedMLPA;
    }
    St_MSIConfig saved;
    St_MLPAConfig savedMLPA;
};

using MSIPeakPicking = MSITest;

TEST_F(MSIPeakPicking, OnePeakPerBinWindowAtTheHighestQualifyingPoint)
{
    // Size and margins are in base pairs, and the test samples have ten points per base pair:
    // 100.0 with 0.5 on both sides covers points 995 to 1004, as the end point 1005 is left out.
    struct Bin {
        float size, left, right;
    };
    struct Peak {
        int point;
        float height;
    };
    struct Case {
        const char *what;
        std::vector<Bin> bins;
        std::vector<Peak> peaks;
        // The order is by size, not the order in which the bins were added. An empty list means
        // that no peak is picked.
        std::vector<int> points; // picked, by size
        // Sizes run up to 299.9 with 3000 points, so a bin at 299.8 with a margin of 0.5 asks for
        // points beyond the row.
        int columns = 3000;
    };
    // Each limit is tried from both sides: heights 99 and 100 around the minimum intensity, points
    // 995 and 1005 at the window's ends, and points 2996 and 2998 around the last position that
    // can still be a peak.
    const Case cases[] = {
        {"one peak in its bin", {{100.0f, 0.5f, 0.5f}}, {{1002, 500}}, {1002}},
        {"the higher of two", {{100.0f, 1.0f, 1.0f}}, {{995, 300}, {1006, 600}}, {1006}},
        {"below the minimum intensity", {{100.0f, 0.5f, 0.5f}}, {{1000, 99}}, {}},
        {"at the minimum intensity", {{100.0f, 0.5f, 0.5f}}, {{1000, 100}}, {1000}},
        {"window end excluded", {{100.0f, 0.5f, 0.5f}}, {{1005, 500}}, {}},
        {"window start included", {{100.0f, 0.5f, 0.5f}}, {{995, 500}}, {995}},
        {"outside every window", {{100.0f, 0.5f, 0.5f}}, {{1100, 500}}, {}},
        {"overlapping bins take the same point", {{100.0f, 1.0f, 1.0f}, {100.5f, 1.0f, 1.0f}}, {{1002, 500}},
         {1002, 1002}},
        {"a window past the trace end", {{299.8f, 0.5f, 0.5f}}, {{2996, 500}}, {2996}},
        {"the last two points never qualify", {{299.8f, 0.5f, 0.5f}}, {{2998, 500}}, {}},
        {"the first two points never qualify", {{0.1f, 0.5f, 0.5f}}, {{1, 500}}, {}},
        {"two bins of a marker, in size order", {{102.0f, 0.5f, 0.5f}, {100.0f, 0.5f, 0.5f}},
         {{1000, 400}, {1020, 800}}, {1000, 1020}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClPanel panel;
        ClLocus *locus = AddTestLocus(panel, "M", 1);
        for (const Bin &b : c.bins)
            AddTestBin(*locus, "x", b.size, b.left, b.right);
        // The panel, its bins and the traces must be complete before the unit is built, because
        // the peak table is read straight after construction with no further call.
        auto s = MakeTestSample(c.columns);
        s->Panel = &panel;
        for (const Peak &p : c.peaks)
            DrawPeak(*s, 1, p.point, p.height);
        DrawPeak(*s, 0, 1002, 900); // another dye: no marker there
        St_MSIOptions o;
        SetTestOptions(o);
        ClMSIUnit unit(&o, s.get(), nullptr);
        // A wrong count has to end the test here, since the loop below indexes the table by the
        // expected number of peaks.
        ASSERT_EQ(unit.GetPeakTable()->GetCount(), int(c.points.size()));
        for (size_t k = 0; k < c.points.size(); ++k) {
            const St_AllelePeak *p = unit.GetPeakTable()->GetItem(int(k));
            EXPECT_EQ(p->Dye, 1);
            EXPECT_EQ(p->Position, c.points[k]);
            // Size follows from the point alone, at 0.1 base pairs per point: point 1002 is 100.2.
            EXPECT_FLOAT_EQ(p->Size, float(c.points[k]) * 0.1f);
            // Height is the trace value cut to a whole number, so 600.36 at point 1006 is stored
            // as 600.
            EXPECT_EQ(p->Height, int(s->AlleleData.Traces.GetRow(1)[c.points[k]]));
            // Start and end lie strictly outside the top, so even a peak whose top is the first
            // point of its window reaches to both sides.
            EXPECT_LT(p->Start, p->Position);
            EXPECT_GT(p->End, p->Position);
            EXPECT_GT(p->Area, 0);
            EXPECT_EQ(p->AlleleName[0], '\0');
        }
    }
}

TEST_F(MSIPeakPicking, EqualMaximaKeepTheLeftOneAndNoSampleFindsNothing)
{
    ClPanel panel;
    AddTestBin(*AddTestLocus(panel, "M", 0), "x", 100.0f, 1.0f, 1.0f);
    auto s = MakeTestSample();
    s->Panel = &panel;
    float *v = s->AlleleData.Traces.GetRow(0);
    // Two equal tops of 200 fall on points 998 and 1002, both inside the window of points 990 to
    // 1009. A later point has to be strictly higher to replace the one already found.
    const float shape[] = {10, 50, 200, 50, 10, 50, 200, 50, 10};
    for (int k = 0; k < 9; ++k)
        v[996 + k] = shape[k];
    St_MSIOptions o;
    SetTestOptions(o);
    ClMSIUnit unit(&o, s.get(), nullptr);
    ASSERT_EQ(unit.GetPeakTable()->GetCount(), 1);
    EXPECT_EQ(unit.GetPeakTable()->GetItem(0)->Position, 998);
    ClMSIUnit none(&o, nullptr, nullptr);
    // A missing sample is reported as -1, while a sample without a panel gives 0, meaning that
    // there was nothing to search.
    EXPECT_EQ(none.FindPeaksInBins(), -1);
    // The panel is taken from the sample at the time of the call, so removing it after
    // construction changes the next search.
    s->Panel = nullptr;
    EXPECT_EQ(unit.FindPeaksInBins(), 0);
}

// Constructed records of one marker: per bin the sample's and the reference's
// peak (height, area, position; height < 0: none).
struct St_Records {
    // A height of 0 is still a peak; only a negative height leaves it out. The same goes for the
    // area, where 0 is a real quantity and only a negative value falls back to the height.
    struct Bin {
        int sampleHeight, referenceHeight;
        int samplePosition = -1, referencePosition = -1; // -1: 100 points apart per bin
        int sampleArea = -1, referenceArea = -1;         // -1: the height
    };
    ClPanel Panel;
    // Points to the marker of Panel and is set by Fill, so it must not be read before that.
    ClLocus *Locus;
    std::unique_ptr<ClSample> Sample = MakeTestSample(100);
    // The records refer to each other by plain pointers. Holding every object through its own
    // unique_ptr keeps those addresses valid while the vectors grow.
    std::vector<std::unique_ptr<St_AllelePeak>> Peaks;
    std::vector<std::unique_ptr<St_ComparePeak>> ComparePeaks;
    std::vector<std::unique_ptr<St_CompareSite>> Sites;

    // Builds an allele peak and the compare peak that refers to it. Both stay owned by this
    // struct, so the returned pointer is valid only as long as the struct lives.
    St_ComparePeak *NewPeak(int height, int area, int position)
    {
        Peaks.push_back(std::make_unique<St_AllelePeak>());
        Peaks.back()->Height = height;
        Peaks.back()->Area = area < 0 ? height : area;
        Peaks.back()->Position = position;
        Peaks.back()->Size = float(position) * 0.1f;
        ComparePeaks.push_back(std::make_unique<St_ComparePeak>());
        ComparePeaks.back()->Peak = Peaks.back().get();
        ComparePeaks.back()->Height = float(height);
        return ComparePeaks.back().get();
    }

    void Fill(ClMSIUnit &unit, const std::vector<Bin> &bins)
    {
        Locus = AddTestLocus(Panel, "M", 0);
        // The marker result comes from the sample's panel and not from the records, which is why a
        // marker with no records at all still gets a result.
        Sample->Panel = &Panel;
        for (size_t i = 0; i < bins.size(); ++i) {
            const Bin &b = bins[i];
            // Bins are 100 points, or 10 base pairs, apart by default. That is far outside the
            // stutter window, so a test that wants stutter has to give its own positions.
            const int position = 1000 + 100 * int(i);
            Sites.push_back(std::make_unique<St_CompareSite>());
            St_CompareSite *site = Sites.back().get();
            site->Locus = Locus;
            site->Dye = 0;
            if (b.referenceHeight >= 0)
                site->ReferencePeak = NewPeak(b.referenceHeight, b.referenceArea,
                                              b.referencePosition >= 0 ? b.referencePosition : position);
            // One record is added per bin, in order and even when both peaks are absent, so record
            // i can be compared with expectation i.
            St_CompareData *datum = unit.GetCompareDataList().New();
            datum->Site = site;
            if (b.sampleHeight >= 0)
                datum->ComparePeak =
                    NewPeak(b.sampleHeight, b.sampleArea, b.samplePosition >= 0 ? b.samplePosition : position);
        }
    }
};

using MSIClassify = MSITest;

TEST_F(MSIClassify, OutcomeOfEveryBinAndTheMarkerStatus)
{
    using Bin = St_Records::Bin;
    struct Case {
        const char *what;
        std::vector<Bin> bins;
        // 0 is no decision, 1 a loss, 2 unchanged and 3 a gain.
        std::vector<int> classes;
        std::vector<float> scores; // NAN: log2 of the expected ratio below
        std::vector<float> ratios;
        // One gain or loss makes the marker POS. NEG needs at least one decided bin, and with none
        // the text stays empty.
        const char *status;
        bool showLoss = true;
        int quantify = 0;
    };
    // The marker's factor is the sample sum plus 1 over the reference sum plus 1. For 1000 and 250
    // against 1000 and 1000 it is 1251 / 2001 = 0.625, so the ratios become 1.60 and 0.40 with
    // log2 scores 0.68 and -1.32: a gain and a loss.
    const float n1 = 2001.0f / 2001.0f, nImbalance = 1251.0f / 2001.0f;
    const Case cases[] = {
        {"equal", {{1000, 1000}, {1000, 1000}, {-1, -1}}, {2, 2, 0}, {0, 0, 0}, {1, 1, -1}, "NEG"},
        {"lost", {{-1, 1000}}, {1}, {-10}, {0}, "POS"},
        {"gained", {{1000, -1}}, {3}, {10}, {10000}, "POS"},
        {"shifted", {{-1, 1000}, {1000, -1}}, {1, 3}, {-10, 10}, {0, 10000}, "POS"},
        {"imbalance, normalised by the marker",
         {{1000, 1000}, {250, 1000}},
         {3, 1},
         {NAN, NAN},
         {1.0f / nImbalance, 0.25f / nImbalance},
         "POS"},
        {"mild imbalance", {{1000, 1000}, {800, 1000}}, {2, 2}, {NAN, NAN},
         {1.0f / (1801.0f / 2001.0f), 0.8f / (1801.0f / 2001.0f)}, "NEG"},
        {"both below the local maximum: no decision",
         {{1000, 1000}, {100, 100}},
         {2, 0},
         {0, 0},
         {n1, -1},
         "NEG"},
        {"only the sample's below the local maximum: values still taken",
         {{1000, 1000}, {120, 1000}},
         {3, 1},
         {NAN, NAN},
         {1.0f / (1121.0f / 2001.0f), 0.12f / (1121.0f / 2001.0f)},
         "POS"},
        {"below the minimum intensity in the reference only: values still taken", {{150, 90}}, {2}, {NAN},
         {150.0f / 90.0f / (151.0f / 91.0f)}, "NEG"},
        {"below the minimum intensity in both", {{90, 90}}, {0}, {0}, {-1}, ""},
        {"a zero reference quantity is a gain", {{1000, 1000, -1, -1, 500, 0}}, {3}, {10}, {10000}, "POS", true, 1},
        {"a zero sample quantity is a loss", {{1000, 1000, -1, -1, 0, 500}}, {1}, {-10}, {0}, "POS", true, 1},
        {"show loss off: a loss scores 0 and stays a loss", {{-1, 1000}, {1000, 1000}}, {1, 3}, {0, NAN},
         {0, 1.0f / (1001.0f / 2001.0f)}, "POS", false},
        {"no records", {}, {}, {}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_MSIOptions o;
        SetTestOptions(o);
        o.ShowLoss = c.showLoss;
        o.QuantifyByMethod = c.quantify;
        // Declared before the unit so that it is destroyed after it: the unit's records hold plain
        // pointers to the peaks and sites owned here.
        St_Records r;
        ClMSIUnit unit(&o, r.Sample.get(), nullptr);
        r.Fill(unit, c.bins);
        ASSERT_EQ(unit.Classify(), int(c.bins.size()));
        ASSERT_EQ(unit.GetLocusResults().GetCount(), 1);
        const St_MSILocusData *locus = unit.GetLocusResults().GetItem(0);
        // Undecided records are listed too, so the size matches the number of bins and not the
        // number of decisions.
        EXPECT_EQ(locus->Data.size(), c.bins.size());
        size_t gains = 0;
        for (size_t i = 0; i < c.bins.size(); ++i) {
            const St_CompareData *d = unit.GetCompareDataList().GetItem(int(i));
            EXPECT_EQ(d->Class, c.classes[i]) << i;
            // The tolerance grows with the value: 1e-4 for ratios up to 1, but 1 for the 10000
            // that stands for a gain without a reference quantity.
            EXPECT_NEAR(d->Ratio, c.ratios[i], 1e-4f * std::max(1.0f, std::fabs(c.ratios[i]))) << i;
            // A missing or zero quantity has no usable logarithm, so those bins expect the fixed
            // scores -10 and 10 and the others the log2 of their ratio.
            const float score = std::isnan(c.scores[i]) ? std::log2(c.ratios[i]) : c.scores[i];
            EXPECT_NEAR(d->Score, score, 1e-4f) << i;
            EXPECT_TRUE(std::isfinite(d->Score));
            gains += d->Class == ccGain ? 1 : 0;
        }
        EXPECT_EQ(unit.GainPeaks.size(), gains);
        EXPECT_EQ(GetMSILocusText(locus, 4), c.status);
        EXPECT_EQ(GetMSILocusText(locus, 1), "");
    }
}

TEST_F(MSIClassify, StutterWindowIsOpenAndMarksAreCollectedFirst)
{
    using Bin = St_Records::Bin;
    // A large peak at point 1000 and a neighbour d points away in both the
    // sample and the reference; left ratio 0.8, right ratio 0.4.
    struct Case {
        const char *what;
        int distance, neighbour;
        bool excluded;
    };
    // The limit depends on the side of the large peak of 1000: a neighbour to the right is stutter
    // below 400, one to the left below 800. All neighbours are above the local floor of 150, so
    // only the stutter rule can exclude them.
    const Case cases[] = {
        {"one repeat right, small", 10, 300, true},
        {"one repeat right, above the right ratio", 10, 500, false},
        {"one repeat left, below the left ratio", -10, 700, true},
        {"one repeat left, above the left ratio", -10, 850, false},
        {"6 points", 6, 300, true},
        {"14 points", -14, 300, true},
        {"5 points (0.5 bp): never", 5, 300, false},
        {"15 points (1.5 bp): never", -15, 300, false},
        {"20 points", 20, 300, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_MSIOptions o;
        SetTestOptions(o);
        o.DoFilterStutter = true;
        St_Records r;
        ClMSIUnit unit(&o, r.Sample.get(), nullptr);
        const int at = 1000 + c.distance;
        // Sample and reference get the same two peaks, so the expected exclusions are the same on
        // both sides.
        r.Fill(unit, {Bin{1000, 1000, 1000, 1000}, Bin{c.neighbour, c.neighbour, at, at}});
        unit.Classify();
        // The large peak is never stutter of its neighbour: even beside 850 on its right, the left
        // limit is 0.8 * 850 = 680.
        EXPECT_FALSE(unit.SampleExcluded[0]);
        EXPECT_FALSE(unit.ReferenceExcluded[0]);
        EXPECT_EQ(unit.SampleExcluded[1], c.excluded);
        EXPECT_EQ(unit.ReferenceExcluded[1], c.excluded);
        EXPECT_EQ(unit.GetValidPeaks().size(), c.excluded ? 1u : 2u);
        // Excluded on both sides: no decision; the marker is still stable.
        EXPECT_EQ(unit.GetCompareDataList().GetItem(1)->Class, c.excluded ? 0 : 2);
        EXPECT_EQ(GetMSILocusText(unit.GetLocusResults().GetItem(0), 4), "NEG");
    }
    // A chain 1000 > 900 > 800 points right one repeat each: the middle one is
    // a stutter of the first and still makes the last one a stutter.
    St_MSIOptions o;
    SetTestOptions(o);
    o.DoFilterStutter = true;
    // Takes the local floor out of play, so an exclusion below can only come from the stutter
    // rule.
    o.MinLocalPercent = 0.0f;
    o.RightStutterPercent = 0.95f;
    St_Records r;
    ClMSIUnit unit(&o, r.Sample.get(), nullptr);
    // The peak of 800 is 20 points from the first one and so outside its window. Only the 900 can
    // exclude it, as 800 is below 0.95 * 900 = 855; dropping the 900 before testing the rest would
    // leave the 800 valid.
    r.Fill(unit, {Bin{1000, -1, 1000}, Bin{900, -1, 1010}, Bin{800, -1, 1020}});
    unit.Classify();
    EXPECT_EQ(unit.SampleExcluded, (std::vector<bool>{false, true, true}));
}

TEST_F(MSIClassify, DisabledOrUnsizedSamplesGetNoDecision)
{
    using Bin = St_Records::Bin;
    for (const bool disabled : {true, false}) {
        St_MSIOptions o;
        SetTestOptions(o);
        St_Records r;
        if (disabled)
            r.Sample->Status.Disabled = 1;
        else
            r.Sample->Status.SizeCallScore = 0;
        ClMSIUnit unit(&o, r.Sample.get(), nullptr);
        // The first bin would be a loss in an enabled, sized sample, so an empty result can't come
        // from peaks that simply agree.
        r.Fill(unit, {Bin{-1, 1000}, Bin{1000, 1000}});
        unit.Classify();
        for (const St_CompareData *d : unit.GetCompareDataList().GetVector())
            EXPECT_EQ(d->Class, ccUnknown);
        // The marker keeps its result entry, only with empty texts, so code that goes through the
        // markers needs no special case for such samples.
        ASSERT_EQ(unit.GetLocusResults().GetCount(), 1);
        EXPECT_EQ(GetMSILocusText(unit.GetLocusResults().GetItem(0), 4), "");
        EXPECT_EQ(GetMSILocusText(unit.GetLocusResults().GetItem(0), 0), "");
    }
}

TEST_F(MSIClassify, GainAndLossTexts)
{
    using Bin = St_Records::Bin;
    St_MSIOptions o;
    SetTestOptions(o);
    St_Records r;
    ClMSIUnit unit(&o, r.Sample.get(), nullptr);
    r.Fill(unit, {Bin{1000, -1}, Bin{-1, 1000}, Bin{1000, -1}, Bin{1000, -1}, Bin{-1, 1000}});
    unit.Classify();
    // A gain is named after the sample's peak and a loss after the reference's, since the other
    // side has no peak to take a label from.
    const auto label = [&](int record, bool reference) {
        const St_CompareData *d = unit.GetCompareDataList().GetItem(record);
        return (reference ? d->Site->ReferencePeak : d->ComparePeak)->Peak->GetLabel();
    };
    const St_MSILocusData *locus = unit.GetLocusResults().GetItem(0);
    EXPECT_EQ(GetMSILocusText(locus, 0), "Gain:" + label(0, false) + ":" + label(2, false) + ":" +
                                             label(3, false) + "   Loss:" + label(1, true) + ":" + label(4, true));
    // Peaks without an allele name are labelled by their size. Record 0 has no reference peak, so
    // the first peak created is the sample's.
    EXPECT_EQ(label(0, false), r.Peaks[0]->GetSizeText());
    // Column 0 is built from the Data list, so a copy with fewer entries is enough to test each
    // half alone. The copy points to the same records, which stay with the unit.
    St_MSILocusData gainsOnly = *locus;
    gainsOnly.Data = {locus->Data[0], locus->Data[2], locus->Data[3]};
    EXPECT_EQ(GetMSILocusText(&gainsOnly, 0),
              "Gain:" + label(0, false) + ":" + label(2, false) + ":" + label(3, false));
    St_MSILocusData lossOnly = *locus;
    lossOnly.Data = {locus->Data[1]};
    EXPECT_EQ(GetMSILocusText(&lossOnly, 0), "Loss:" + label(1, true));
    EXPECT_EQ(GetMSILocusText(nullptr, 0), "");
}

TEST_F(MSIClassify, DyeRatiosAreTheUpperMedianOfHeightQuotients)
{
    using Bin = St_Records::Bin;
    St_MSIOptions o;
    SetTestOptions(o);
    St_Records r;
    ClMSIUnit unit(&o, r.Sample.get(), nullptr);
    // (s + 1) / (r + 1): 0.5, 1, 2, 4; records without both peaks count for nothing.
    r.Fill(unit, {Bin{499, 999}, Bin{999, 999}, Bin{1999, 999}, Bin{3999, 999}, Bin{-1, 999}, Bin{500, -1}});
    unit.ComputeDyeRatios();
    // Four quotients have two middle values, 1 and 2. The upper one is taken, not their mean of
    // 1.5.
    EXPECT_FLOAT_EQ(unit.DyeRatios[0], 2.0f);
    // Dyes without any usable pair of peaks keep the neutral ratio 1.
    for (int d = 1; d < CompareDyeCount; ++d)
        EXPECT_EQ(unit.DyeRatios[d], 1.0f);
}

using MSISettings = MSITest;

TEST_F(MSISettings, TheMSIBlockOnlyIsStored)
{
    // The settings have to be changed before the set is built, because its options are filled
    // during construction.
    MSIConfig().MinIntensity = 77;
    MSIConfig().LowerRatio = -0.7f;
    MSIConfig().ShowLoss = false;
    MSIConfig().GroupFileName = "msi.txt";
    MLPAConfig().MLPAMethod = 0; // compare type 1
    {
        // The inner block matters: the options are written back when the set is destroyed, so the
        // stored values can be checked only after its end.
        ClMSISet set;
        EXPECT_EQ(set.Options.MinIntensity, 77);
        EXPECT_EQ(set.Options.LowerRatio, -0.7f);
        EXPECT_FALSE(set.Options.ShowLoss);
        EXPECT_EQ(set.Options.GroupFileName, "msi.txt");
        EXPECT_EQ(set.Options.CompareType, ctGenoType);
        set.Options.UpperRatio = 0.9f;
        // Changed in the set only, to show below that this does not reach the MLPA settings.
        set.Options.QuantifyBy = 1;
        EXPECT_EQ(set.GetGroupCount(), 0);
        EXPECT_THROW(set.GetGroup(0), std::out_of_range);
        // No reference sample means no group, and nothing is added.
        EXPECT_EQ(set.AddGroup(nullptr), nullptr);
    }
    EXPECT_EQ(MSIConfig().UpperRatio, 0.9f);
    // The MLPA analysis's compare type and quantification stay its own.
    EXPECT_EQ(MLPAConfig().MLPAMethod, 0);
    EXPECT_EQ(MLPAConfig().QuantifyMethod, savedMLPA.QuantifyMethod);
}

using MSIGroups = MSITest;

TEST_F(MSIGroups, RowsBuildGroupsOfEnabledSamplesByDisplayName)
{
    ClPanel panel;
    AddTestBin(*AddTestLocus(panel, "M", 0), "10", 100.0f);
    std::vector<std::unique_ptr<ClSample>> owned;
    std::vector<ClSample *> samples;
    for (const char *name : {"N01.fsa", "T01.fsa", "T02.fsa", "N02.fsa", "T03.fsa", "off.fsa"}) {
        owned.push_back(MakeTestSample(1200));
        owned.back()->Path = name;
        owned.back()->Panel = &panel;
        // All samples carry the same peak in the only bin, so each enabled unit must come out as
        // NEG whatever its reference is.
        DrawPeak(*owned.back(), 0, 1000, 800);
        samples.push_back(owned.back().get());
    }
    owned[5]->Status.Disabled = 1;
    ASSERT_EQ(samples[0]->GetDisplayName(false), "N01.fsa");
    struct Case {
        const char *what;
        TSampleGroupRows rows;
        // Counts only references that can't be used. Unknown or disabled members are left out
        // without being counted.
        int missing;
        std::vector<std::vector<int>> groups; // sample indexes, the reference first
        // The project's sample order, as indexes into samples. It decides the outcome only when
        // there are no rows.
        std::vector<int> firstSamples = {0, 1, 2, 3, 4, 5};
    };
    // In the last case the project is 5, 1, 5, 2 with 5 disabled. The first enabled sample, 1,
    // becomes the reference, then 5 and 2 follow in project order and the second 5 adds nothing.
    // With rows, by contrast, a disabled member is skipped.
    const Case cases[] = {
        {"the example", {{"N01.fsa", "T01.fsa", "T02.fsa"}, {"N02.fsa", "T03.fsa"}}, 0, {{0, 1, 2}, {3, 4}}},
        {"a reference on two lines, a member twice: one unit each",
         {{"N01.fsa", "T01.fsa"}, {"N01.fsa", "T01.fsa", "T02.fsa"}}, 0, {{0, 1, 2}}},
        {"a member twice on one line, the reference as its own member",
         {{"N01.fsa", "T01.fsa", "N01.fsa", "T01.fsa"}}, 0, {{0, 1}}},
        {"a member under two references: a unit in each group",
         {{"N01.fsa", "T01.fsa"}, {"N02.fsa", "T01.fsa"}}, 0, {{0, 1}, {3, 1}}},
        {"names by case, disabled and unknown names are skipped",
         {{"N01.fsa", "T01.FSA", "off.fsa", "nobody.fsa", "T02.fsa"}}, 0, {{0, 2}}},
        {"missing and disabled references are counted",
         {{"n01.fsa", "T01.fsa"}, {"off.fsa", "T01.fsa"}, {"N02.fsa"}}, 2, {{3}}},
        {"no rows: the first sample is everybody's reference", {}, 0, {{0, 1, 2, 3, 4, 5}}},
        {"no rows, the first sample disabled: the disabled still follow", {}, 0, {{1, 5, 2}}, {5, 1, 5, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ClSample *> project;
        for (int i : c.firstSamples)
            project.push_back(samples[size_t(i)]);
        ClMSISet set;
        // Must follow the construction, which has just loaded the options from the global
        // settings.
        SetTestOptions(set.Options);
        EXPECT_EQ(ApplyMSIGroupRows(set, c.rows, project, &panel, false), c.missing);
        ASSERT_EQ(set.GetGroupCount(), int(c.groups.size()));
        for (size_t g = 0; g < c.groups.size(); ++g) {
            const ClMSIGroup *group = set.GetGroup(int(g));
            EXPECT_EQ(group->GetReferenceSample(), samples[size_t(c.groups[g][0])]);
            EXPECT_EQ(group->GetPanel(), &panel);
            // The reference is unit 0 of its own group and is counted, so a row with only a
            // reference gives a group of one.
            ASSERT_EQ(group->GetUnitCount(), int(c.groups[g].size()));
            for (size_t u = 0; u < c.groups[g].size(); ++u)
                EXPECT_EQ(group->GetUnit(int(u))->GetSample(), samples[size_t(c.groups[g][u])]);
            EXPECT_EQ(set.FindGroupOfUnit(group->GetUnit(0)), group);
        }
        // A null group recomputes every group of the set; a given one limits the work to that
        // group.
        set.Recompute(nullptr);
        for (const ClMSIGroup *group : set.GetVector())
            for (int u = 0; u < group->GetUnitCount(); ++u) {
                ClMSIUnit *unit = group->GetMSIUnit(u);
                ASSERT_EQ(unit->GetLocusResults().GetCount(), 1);
                const bool off = unit->GetSample()->Status.Disabled;
                EXPECT_EQ(GetMSILocusText(unit->GetLocusResults().GetItem(0), 4), off ? "" : "NEG");
            }
    }
    ClMSISet set;
    // With no enabled sample there is no reference to choose, so no group is made. The count is
    // still 0, as no row named a missing one.
    EXPECT_EQ(ApplyMSIGroupRows(set, {}, {samples[5]}, &panel, false), 0);
    EXPECT_EQ(set.GetGroupCount(), 0);
    EXPECT_EQ(set.FindUnit(samples[0]), nullptr);
}

TEST_F(MSIGroups, AShiftedPeakIsALossAndAGainAfterRecompute)
{
    ClPanel panel;
    ClLocus *locus = AddTestLocus(panel, "M", 0);
    AddTestBin(*locus, "10", 100.0f);
    AddTestBin(*locus, "11", 102.0f);
    AddTestBin(*locus, "12", 104.0f);
    auto reference = MakeTestSample(1200), shifted = MakeTestSample(1200), same = MakeTestSample(1200);
    for (ClSample *s : {reference.get(), shifted.get(), same.get()})
        s->Panel = &panel;
    DrawPeak(*reference, 0, 1000, 1000);
    DrawPeak(*same, 0, 1000, 1000);
    // Point 1040 is size 104.0, in the bin named 12, while the reference's peak at 100.0 is in bin
    // 10. One bin loses its peak and another gains one, and bin 11 stays empty on both sides.
    DrawPeak(*shifted, 0, 1040, 1000);
    ClMSISet set;
    SetTestOptions(set.Options);
    // The new group already holds the reference as unit 0, and asking again for the same reference
    // returns this group instead of a second one.
    ClMSIGroup *group = set.GetOrCreateGroup(reference.get());
    EXPECT_EQ(set.GetOrCreateGroup(reference.get()), group);
    group->CreateUnit(shifted.get());
    group->CreateUnit(same.get());
    EXPECT_EQ(group->CreateUnit(nullptr), nullptr);
    group->SetPanel(&panel);
    // The sites come from the panel's bins and the group's units, so this follows both steps and
    // comes before the recompute that classifies them.
    group->BuildCompareSites();
    set.Recompute(group);
    // The set finds units through their base type; the cast is needed to reach the marker results.
    auto *unit = static_cast<ClMSIUnit *>(set.FindUnit(shifted.get()));
    ASSERT_NE(unit, nullptr);
    const St_MSILocusData *d = unit->GetLocusResults().GetItem(0);
    EXPECT_EQ(GetMSILocusText(d, 4), "POS");
    EXPECT_EQ(GetMSILocusText(d, 0), "Gain:" + unit->GetPeakTable()->GetItem(0)->GetSizeText() + "   Loss:" +
                                         group->GetMSIUnit(0)->GetPeakTable()->GetItem(0)->GetSizeText());
    EXPECT_EQ(GetMSILocusText(static_cast<ClMSIUnit *>(set.FindUnit(same.get()))->GetLocusResults().GetItem(0), 4),
              "NEG");
    // The reference is compared with itself and so can't show a gain or a loss.
    EXPECT_EQ(GetMSILocusText(group->GetMSIUnit(0)->GetLocusResults().GetItem(0), 4), "NEG");
}

} // namespace
