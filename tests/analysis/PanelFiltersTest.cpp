/*
 * Checks the filters that thin out allele peaks, first one by one and then chained in
 * FilterDyeAllelePeaks. Positions are tenths of a base pair, so 1040 is 104.0 bp and lies in
 * marker D1 of the TwoLoci panel. The position-based filters edit the position and height lists in
 * place and must keep them parallel, while DropCrossDyeDuplicates works on a table of peaks filled
 * through AddPeak. St_DyeScene draws one trace with a peak for each filter to take, so a list of
 * kept positions shows which filters ran.
 */
#include "analysis/core/AlleleFilters.h"

#include "analysis/PanelFixtures.h"
#include "analysis/SyntheticTraces.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Two markers of dye 0: 100-120 bp and 150-170 bp.
ClPanel TwoLoci(int ploidy = 2)
{
    ClPanel panel;
    panel.n_Ploidy = ploidy;
    // The explicit ranges are wider than the bins, which lets a peak such as 1180 lie in D1
    // without matching a bin.
    AddLocus(panel, "D1", 0, {Bin("10", 104.0f), Bin("11", 108.0f), Bin("12", 112.0f)}, 4, 100.0f, 120.0f);
    AddLocus(panel, "D2", 0, {Bin("7", 154.0f), Bin("8", 158.0f)}, 4, 150.0f, 170.0f);
    return panel;
}

} // namespace

TEST(ApplyMinIntensityWithPloidy, PerAnalysisType)
{
    const ClPanel panel = TwoLoci();
    struct Case {
        const char *name;
        int type;
        std::vector<int> pos, h;
        std::vector<int> kept;
    };
    // The minimum is 100 in all rows. At ploidy 2 with heights 150, 80 and 60, one peak passes,
    // the 80 fills the second place and the 60 goes. With no peak over the minimum nothing is
    // filled up, and types 1 and 3 apply the bare minimum.
    const Case cases[] = {
        // Heterozygous locus, one allele under the minimum: both stay at ploidy 2.
        {"one weak allele, type 0", 0, {1040, 1080}, {150, 80}, {1040, 1080}},
        {"one weak allele, type 4", 4, {1040, 1080}, {150, 80}, {1040, 1080}},
        {"one weak allele, type 6", 6, {1040, 1080}, {150, 80}, {1040, 1080}},
        {"one weak allele, type 1", 1, {1040, 1080}, {150, 80}, {1040}},
        {"one weak allele, type 3", 3, {1040, 1080}, {150, 80}, {1040}},
        {"both weak", 0, {1040, 1080}, {90, 80}, {}},
        {"more peaks than the ploidy: the two tallest stay", 0, {1040, 1080, 1120}, {150, 80, 60}, {1040, 1080}},
        {"enough strong peaks: the weak go", 0, {1040, 1080, 1120}, {150, 120, 60}, {1040, 1080}},
        {"equal heights: the earlier counts higher", 0, {1040, 1080, 1120}, {150, 70, 70}, {1040, 1080}},
        {"outside the loci", 0, {1300, 1310}, {150, 80}, {1300}},
    };
    for (const Case &c : cases) {
        std::vector<int> pos = c.pos, h = c.h;
        ApplyMinIntensityWithPloidy(&panel, 0, pos, h, 100, c.type);
        EXPECT_EQ(pos, c.kept) << c.name;
        EXPECT_EQ(pos.size(), h.size()) << c.name;
    }
    std::vector<int> pos{1040, 1080}, h{150, 80};
    ApplyMinIntensityWithPloidy(nullptr, 0, pos, h, 100, 0);
    EXPECT_EQ(pos, std::vector<int>{1040}) << "without a panel";
    std::vector<int> other{1040, 1080}, ho{150, 80};
    ApplyMinIntensityWithPloidy(&panel, 1, other, ho, 100, 0);
    EXPECT_EQ(other, std::vector<int>{1040}) << "loci of another dye do not count";
}

TEST(DropInterLocusPeaks, WeakPeaksBetweenAndBeforeTheLoci)
{
    const ClPanel panel = TwoLoci();
    // Loci: 1000-1200 and 1500-1700. Outer peaks: 1040 (1000) ... 1120 (600) and 1540 (400) ... 1580 (800).
    std::vector<int> pos{900, 950, 1040, 1120, 1300, 1400, 1540, 1580, 1900};
    // Heights pair up with pos by index. 900 at 250 falls under the cut before D1, 950 at 600
    // passes it, and 1900 stays with a height of 10 because the stretch after the last locus is
    // not filtered.
    std::vector<int> h{250, 600, 1000, 600, 200, 300, 400, 800, 10};
    DropInterLocusPeaks(&panel, pos, h, 0);
    // A = (1000 + 600 + 400 + 800) / 4 = 700: below 350 before the first locus goes.
    // At 1300 the line from (1120, 600) to (1540, 400) is 514: 200 < 257 goes; at 1400 it is 467: 300 stays.
    EXPECT_EQ(pos, (std::vector<int>{950, 1040, 1120, 1400, 1540, 1580, 1900}));

    std::vector<int> untouched{900, 1300}, hu{1, 1};
    DropInterLocusPeaks(nullptr, untouched, hu, 0);
    EXPECT_EQ(untouched.size(), 2u) << "without a panel";
    DropInterLocusPeaks(&panel, untouched, hu, 3);
    EXPECT_EQ(untouched.size(), 2u) << "no locus of the dye";
}

namespace {

St_AllelePeak *AddPeak(St_AllelePeakTable &table, int dye, const char *marker, int height)
{
    auto *peak = new St_AllelePeak;
    peak->Dye = dye;
    peak->Height = height;
    peak->SetMarkerName(marker);
    table.Add(peak);
    return peak;
}

} // namespace

TEST(DropCrossDyeDuplicates, Table)
{
    struct St_Entry {
        int dye;
        const char *marker;
        int height;
    };
    struct Case {
        const char *name;
        std::vector<St_Entry> peaks;
        std::vector<int> keptHeights;
    };
    // Peaks count as duplicates when their dyes differ and their marker names have equal length
    // and match up to the last character. The lower one goes below 25 % of the tallest: 100 and
    // 240 against 1000 go, 300 stays.
    const Case cases[] = {
        {"names differing in the last character", {{0, "rs1A", 1000}, {1, "rs1G", 100}}, {1000}},
        {"above the percentage", {{0, "rs1A", 1000}, {1, "rs1G", 300}}, {1000, 300}},
        {"same dye", {{0, "rs1A", 1000}, {0, "rs1G", 100}}, {1000, 100}},
        {"standard dye", {{0, "rs1A", 1000}, {4, "rs1G", 100}}, {1000, 100}},
        {"different lengths", {{0, "rs1A", 1000}, {1, "rs1", 100}}, {1000, 100}},
        {"one-character names must be equal", {{0, "A", 1000}, {1, "G", 100}, {2, "A", 100}}, {1000, 100}},
        {"group of three", {{0, "rs1A", 100}, {1, "rs1G", 1000}, {2, "rs1T", 240}}, {1000}},
        {"no marker", {{0, "", 1000}, {1, "", 100}}, {1000, 100}},
    };
    for (const Case &c : cases) {
        St_AllelePeakTable table;
        for (const St_Entry &e : c.peaks)
            AddPeak(table, e.dye, e.marker, e.height);
        DropCrossDyeDuplicates(table, 4, 25);
        std::vector<int> kept;
        for (const St_AllelePeak *p : table.GetVector())
            kept.push_back(p->Height);
        EXPECT_EQ(kept, c.keptHeights) << c.name;
    }
}

namespace {

// One dye with two tetranucleotide markers, D1 (100-120 bp) and D2
// (150-170 bp), and peaks that each filter should take:
//   1000  stutter of 1040 (50 %),     1050  plus-A partner of 1040 (40 %),
//   1150  above the maximum intensity, 1180  below the minimum intensity,
//   1350  weak peak between the loci.
struct St_DyeScene {
    ClPanel panel = TwoLoci();
    std::vector<int> trace;
    // These pair up by index with the heights in the constructor. The member initializer fills
    // them before the constructor body runs, which draws the trace from them.
    std::vector<int> positions{1000, 1040, 1050, 1120, 1150, 1180, 1350, 1540, 1580};
    St_DyeScene()
    {
        const double heights[] = {500, 1000, 400, 800, 31000, 80, 150, 900, 700};
        std::vector<St_TestPeak> peaks;
        for (size_t k = 0; k < positions.size(); ++k)
            peaks.push_back({double(positions[k]), heights[k], 3});
        trace = MakeTrace(3000, peaks);
    }
    std::vector<int> Filter(const St_AlleleFilterOptions &options, int type, bool dyeSelected = true) const
    {
        std::vector<int> pos = positions, h;
        // Reading the heights back from the trace keeps the list consistent with it; Gaussians 10
        // points apart with a width of 3 overlap slightly.
        for (int p : pos)
            h.push_back(trace[size_t(p)]);
        FilterDyeAllelePeaks(options, type, &panel, 0, dyeSelected, trace, pos, h);
        return pos;
    }
};

} // namespace

TEST(FilterDyeAllelePeaks, PerAnalysisType)
{
    const St_DyeScene scene;
    const St_AlleleFilterOptions options;
    struct Case {
        int type;
        bool dyeSelected;
        std::vector<int> kept;
    };
    // 1150 and 1180 go in each row, so both intensity limits apply to all seven types. 1000
    // survives only for type 3 with the dye not selected, 1050 for types 1, 4 and 6, and 1350
    // wherever the inter-locus filter is off.
    const Case cases[] = {
        {0, true, {1040, 1120, 1540, 1580}},             // fragment: every filter
        {1, true, {1040, 1050, 1120, 1350, 1540, 1580}}, // SNaPshot: no plus-A, no inter-locus filter
        {2, true, {1040, 1120, 1350, 1540, 1580}},       // AFLP
        {3, true, {1040, 1120, 1350, 1540, 1580}},       // MLPA, dye selected: the locus stutter goes
        {3, false, {1000, 1040, 1120, 1350, 1540, 1580}}, // MLPA, dye not selected: only the window stutter
        {4, true, {1040, 1050, 1120, 1540, 1580}},       // plant: no plus-A filter
        {5, true, {1040, 1120, 1350, 1540, 1580}},       // SNPlex
        {6, true, {1040, 1050, 1120, 1540, 1580}},       // HID: no plus-A filter
    };
    for (const Case &c : cases)
        EXPECT_EQ(scene.Filter(options, c.type, c.dyeSelected), c.kept) << "type " << c.type;
}

TEST(FilterDyeAllelePeaks, OptionSwitches)
{
    const St_DyeScene scene;
    St_AlleleFilterOptions options;
    options.DoPlusAPeakClear = false;
    EXPECT_EQ(scene.Filter(options, 0), (std::vector<int>{1040, 1050, 1120, 1540, 1580}));
    options = St_AlleleFilterOptions();
    options.DoRepeatPeakClear = false;
    EXPECT_EQ(scene.Filter(options, 0), (std::vector<int>{1000, 1040, 1120, 1540, 1580}));
    options = St_AlleleFilterOptions();
    options.nMaxIntensity = 0; // no maximum
    // With 31000 let in, the D1 peaks of 1000 and less fall away, while D2 keeps its two: the cut
    // follows the height of nearby peaks.
    EXPECT_EQ(scene.Filter(options, 0), (std::vector<int>{1150, 1540, 1580}))
        << "the tall peak stays and lowers the local cut";
    options = St_AlleleFilterOptions();
    options.nIntensity = 850;
    // 1120 at 800 and 1580 at 700 are under 850 and survive as the second allele of a diploid
    // locus.
    EXPECT_EQ(scene.Filter(options, 0), (std::vector<int>{1040, 1120, 1540, 1580}))
        << "ploidy 2: the two tallest of each locus stay";
}
