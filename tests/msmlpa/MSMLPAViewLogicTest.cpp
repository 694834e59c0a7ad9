// What the MS-MLPA window, plots and dialogs decide without their widgets:
// threshold lines and point colours, the control-curve fit, the plot grid
// and its scrolling, the dialogs' checks and captions, and the groups made
// from a group file's rows over the copy-number runs.

#include "PrtCnvRuns.h"

#include "analysis/core/DataFit.h"
#include "modules/instability/msmlpa/MSMLPADialogLogic.h"
#include "modules/instability/msmlpa/MSMLPAGroups.h"
#include "modules/instability/msmlpa/MSMLPAPlot.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test the default settings and puts the shared record back afterwards, so no test sees
// another's changes to it.
class MSMLPAOptionsStore : public testing::Test {
protected:
    void SetUp() override
    {
        saved = MSMLPAConfig();
        MSMLPAConfig() = St_MSMLPAConfig();
    }
    void TearDown() override { MSMLPAConfig() = saved; }

private:
    St_MSMLPAConfig saved;
};

St_MSMLPA_PlotPoint Point(float size, float ratio, bool control = false, bool abnormal = false)
{
    St_MSMLPA_PlotPoint p;
    p.Size = size;
    p.Ratio = ratio;
    p.Control = control;
    p.Abnormal = abnormal;
    return p;
}

} // namespace

TEST_F(MSMLPAOptionsStore, ThresholdLinesAndPointColours)
{
    using C = En_PlotPointColour;
    struct Case {
        uint8_t type;
        float ratio;
        bool control, abnormal, compared;
        C colour;
    };
    // An uncompared point is White, and a control is Blue even at 1.8. Otherwise a promoter point
    // turns Red only above the upper line, so 0.30 is still Green and 0.31 is not, and an
    // imprinting point is Green from 0.30 to 0.70 with both limits included.
    const Case cases[] = {
        {matPromoterMethylation, 0.31f, false, false, true, C::Red},
        {matPromoterMethylation, 0.30f, false, false, true, C::Green},
        {matPromoterMethylation, 0.29f, false, false, true, C::Green},
        {matPromoterMethylation, 0.0f, false, false, true, C::Green}, // on the lower line at 0
        {matPromoterMethylation, 0.0f, false, true, true, C::Red},    // a negative ratio plotted at 0
        {matPromoterMethylation, 1.8f, true, false, true, C::Blue},   // control probes whatever their ratio
        {matPromoterMethylation, 0.1f, false, false, false, C::White},
        {matGenomicImprinting, 0.30f, false, false, true, C::Green},
        {matGenomicImprinting, 0.70f, false, false, true, C::Green},
        {matGenomicImprinting, 0.29f, false, false, true, C::Red},
        {matGenomicImprinting, 0.71f, false, false, true, C::Red},
    };
    for (const Case &c : cases) {
        St_MSMLPA_Options options;
        options.AnalysisType = c.type;
        // Starting at -1, which no expected limit equals, shows that both outputs are written.
        float upper = -1, lower = -1;
        GetMSMLPAThresholds(options, upper, lower);
        if (c.type == matGenomicImprinting) {
            EXPECT_FLOAT_EQ(upper, 0.7f);
            EXPECT_FLOAT_EQ(lower, 0.3f);
        } else {
            EXPECT_FLOAT_EQ(upper, 0.3f);
            EXPECT_FLOAT_EQ(lower, 0.0f);
        }
        EXPECT_EQ(MSMLPAPointColour(Point(100, c.ratio, c.control, c.abnormal), upper, lower, c.compared), c.colour)
            << int(c.type) << " " << c.ratio;
    }
    // Ratios above 2.5 are drawn at 2.5: 3.7 is cut, 0.5 stays.
    EXPECT_DOUBLE_EQ(MSMLPAPlotY(3.7f), 2.5);
    EXPECT_DOUBLE_EQ(MSMLPAPlotY(0.5f), 0.5);
    double from = 0, to = 0;
    // The axis reaches beyond the outermost sizes by 20 on each side here, so 100 to 200 becomes
    // 80 to 220.
    GetMSMLPAPlotXRange({Point(100, 1), Point(200, 1)}, from, to);
    EXPECT_DOUBLE_EQ(from, 80.0);
    EXPECT_DOUBLE_EQ(to, 220.0);
}

// The fit returns whether the controls differ significantly from the other probes and leaves its
// model in the holder; the two results are checked apart, since a curve can exist without a
// significant difference.
TEST(MSMLPAControlCurve, DeviationModelAndTrimming)
{
    struct Case {
        const char *what;
        std::vector<St_MSMLPA_PlotPoint> points;
        bool significant;
        int type; // FitType_None without a model
        double at150;
    };
    // Eight ordinary probes at sizes 100 to 240 alternate between 0.98 and 1.02, giving a mean of
    // 1.0 with a small spread, against which controls near 0.5 stand out.
    std::vector<St_MSMLPA_PlotPoint> others;
    for (int k = 0; k < 8; ++k)
        others.push_back(Point(100.0f + 20.0f * float(k), k % 2 ? 1.02f : 0.98f));
    const auto with = [&](std::vector<St_MSMLPA_PlotPoint> controls) {
        std::vector<St_MSMLPA_PlotPoint> all = others;
        all.insert(all.end(), controls.begin(), controls.end());
        return all;
    };
    // The line rises 0.2 for each 50 in size, so at 150 it reads 0.6, where the controls' mean
    // would give 0.7. In the trimmed case all ten controls average 0.95, but without 3.0 and 2.5
    // the remaining eight give exactly 0.5.
    const Case cases[] = {
        {"no control probe", others, false, FitType_None, 0},
        // A control ratio at 0 is no control pair.
        {"control probes lost", with({Point(120, 0, true), Point(160, 0, true)}), false, FitType_None, 0},
        {"controls at 1.0", with({Point(110, 1.0f, true), Point(150, 1.0f, true), Point(190, 1.0f, true)}), false,
         FitType_Const, 1.0},
        {"controls at half the others",
         with({Point(110, 0.5f, true), Point(150, 0.51f, true), Point(190, 0.49f, true)}), true, FitType_Const, 0.5},
        // A clear line through the controls beats the constant.
        {"controls on a line",
         with({Point(100, 0.4f, true), Point(150, 0.6f, true), Point(200, 0.8f, true), Point(250, 1.0f, true)}),
         false, FitType_Linear, 0.6},
        // 10 pairs keep 8: the two outliers go before the final fit.
        {"outliers trimmed",
         with({Point(100, 0.5f, true), Point(110, 0.5f, true), Point(120, 0.5f, true), Point(130, 0.5f, true),
               Point(140, 0.5f, true), Point(150, 0.5f, true), Point(160, 0.5f, true), Point(170, 0.5f, true),
               Point(180, 3.0f, true), Point(190, 2.5f, true)}),
         false, FitType_Const, 0.5},
    };
    for (const Case &c : cases) {
        // A new holder for each case keeps a model from an earlier fit from passing for this one.
        ClDataFiter holder;
        EXPECT_EQ(FitMSMLPAControlCurve(c.points, holder), c.significant) << c.what;
        if (c.type == FitType_None) {
            EXPECT_EQ(holder.GetModel(), nullptr) << c.what;
            continue;
        }
        ASSERT_NE(holder.GetModel(), nullptr) << c.what;
        EXPECT_EQ(holder.GetType(), c.type) << c.what;
        EXPECT_NEAR(holder.Evaluate(150), c.at150, 0.02) << c.what;
    }
}

TEST(MSMLPAPlotGrid, CellsOfTheGrid)
{
    struct Case {
        const char *what;
        int n, cols, rows, width, height;
        bool ready;
        int columns, cellWidth, cellHeight;
        int lastLeft, lastTop;
    };
    // Columns are held between 1 and 5 and do not exceed the number of plots; rows shrink to those
    // needed. Five plots in two columns put the last, index 4, in row 2 and column 0, hence left 0
    // and top 2 x 300 = 600. Twelve plots in five columns put index 11 in row 2 and column 1,
    // hence left 200 and top 600. Cell sizes come from the visible area, so further rows lie below
    // it and are reached by scrolling.
    const Case cases[] = {
        {"5 plots in 2 x 2", 5, 2, 2, 800, 600, true, 2, 400, 300, 0, 600},
        {"one plot takes the width", 1, 2, 2, 800, 600, true, 1, 800, 600, 0, 0},
        {"0 columns are one", 3, 0, 0, 800, 600, true, 1, 800, 600, 0, 1200},
        {"more than 5 columns are 5", 12, 9, 1, 1000, 300, true, 5, 200, 300, 200, 600},
        {"fewer rows than allowed", 4, 2, 5, 800, 600, true, 2, 400, 300, 400, 300},
        {"too low", 4, 2, 2, 800, 18, false, 0, 0, 0, 0, 0},
        {"too narrow", 4, 2, 2, 9, 600, false, 0, 0, 0, 0, 0},
        {"no plots", 0, 2, 2, 800, 600, false, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const St_MSMLPA_PlotGrid grid = ArrangeMSMLPAPlotGrid(c.n, c.cols, c.rows, c.width, c.height);
        EXPECT_EQ(grid.Ready, c.ready) << c.what;
        // A grid that is not ready has no cells: two rows in a height of 18 would leave 9 pixels
        // each, two columns in a width of 9 only 4.
        if (!c.ready) {
            EXPECT_TRUE(grid.Cells.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(grid.Columns, c.columns) << c.what;
        EXPECT_EQ(grid.CellWidth, c.cellWidth) << c.what;
        EXPECT_EQ(grid.CellHeight, c.cellHeight) << c.what;
        ASSERT_EQ(int(grid.Cells.size()), c.n) << c.what;
        EXPECT_EQ(grid.Cells.back().Left, c.lastLeft) << c.what;
        EXPECT_EQ(grid.Cells.back().Top, c.lastTop) << c.what;
    }
}

TEST(MSMLPAPlotGrid, ScrollingBringsThePlotIntoView)
{
    // 10 plots in 2 columns, 2 rows of 300 pixels visible.
    const St_MSMLPA_PlotGrid grid = ArrangeMSMLPAPlotGrid(10, 2, 2, 800, 600);
    struct Case {
        int index, scroll, expected;
    };
    // A row is left where it is while more than half of it shows. Plot 2 lies in row 1, from 300
    // to 600: scrolled to 400, 200 of its 300 pixels are visible and nothing moves; at 450 exactly
    // 150 are, and the view goes to 300. An index of -1 keeps the current position.
    const Case cases[] = {
        {0, 0, 0},      // visible
        {3, 0, 0},      // row 1, visible
        {4, 0, 600},    // below: its row at the top
        {9, 0, 1200},   // the last row
        {5, 600, 600},  // visible after scrolling
        {1, 900, 0},    // above the visible part: its row at the top
        {2, 400, 400},  // more than half of it can be seen
        {2, 450, 300},  // half of it hidden above: its row at the top
        {-1, 300, 300}, // no plot
    };
    for (const Case &c : cases)
        EXPECT_EQ(MSMLPAPlotScrollPosition(grid, c.index, 2, c.scroll, 600), c.expected) << c.index << " " << c.scroll;
    // One row at a time: always the plot's row.
    const St_MSMLPA_PlotGrid single = ArrangeMSMLPAPlotGrid(4, 1, 1, 800, 300);
    // Plot 2 is in the third row of a single column, so its top is 2 x 300.
    EXPECT_EQ(MSMLPAPlotScrollPosition(single, 2, 1, 0, 300), 600);
}

TEST(MSMLPADialogChecks, RatiosShiftAndCaptions)
{
    using E = En_MSMLPARatioEdit;
    struct RatioCase {
        const char *promoter, *zero, *two;
        E failed;
    };
    // The limits come in as typed text. Negative numbers, words and an empty field fail, and the
    // result names the field at fault; an upper limit below the lower one, 0.20 against 0.30, is
    // charged to the upper field.
    const RatioCase ratios[] = {
        {"0.30", "0.30", "0.70", E::None},
        {"0.30", "0.30", "0.30", E::None}, // equal limits
        {"0.30", "0.30", "0.20", E::TwoAllele},
        {"-0.1", "0.30", "0.70", E::Promoter}, // whatever the analysis type
        {"abc", "0.30", "0.70", E::Promoter},
        {"0.30", "-1", "0.70", E::ZeroAllele},
        {"0.30", "0.30", "", E::TwoAllele},
    };
    for (const RatioCase &c : ratios) {
        const St_MSMLPARatioCheck check = CheckMSMLPARatios(c.promoter, c.zero, c.two);
        EXPECT_EQ(check.Failed, c.failed) << c.promoter << " " << c.zero << " " << c.two;
    }
    const St_MSMLPARatioCheck good = CheckMSMLPARatios("0.25", "0.35", "0.65");
    EXPECT_FLOAT_EQ(good.Promoter, 0.25f);
    EXPECT_FLOAT_EQ(good.ZeroAllele, 0.35f);
    EXPECT_FLOAT_EQ(good.TwoAllele, 0.65f);
    EXPECT_STREQ(MSMLPAInvalidValueText, "Invalid value!");

    struct ShiftCase {
        const char *text;
        std::string message;
        float shift;
    };
    // Both ends of 0 to 5 are allowed. A refused text returns the message, an accepted one an
    // empty string.
    const ShiftCase shifts[] = {
        {"5", "", 5.0f},
        {"0", "", 0.0f},
        {"3.0", "", 3.0f},
        {"5.1", "Shift distance should be within 0~5 bps!", -1},
        {"-0.5", "Shift distance should be within 0~5 bps!", -1},
        {"abc", "abcis not a valid real number!", -1},
    };
    for (const ShiftCase &c : shifts) {
        // The -1 lies outside the allowed range, and the failing cases expect it back: the output
        // is written only on success.
        float shift = -1;
        EXPECT_EQ(CheckMSMLPAShift(c.text, shift), c.message) << c.text;
        EXPECT_FLOAT_EQ(shift, c.shift) << c.text;
    }
    EXPECT_EQ(MSMLPAReportOptionCaption(matGenomicImprinting), "MS-MLPA Report Option (Genomic Imprinting)");
    EXPECT_EQ(MSMLPAReportOptionCaption(matPromoterMethylation), "MS-MLPA Report Option (Promoter Methylation)");
    EXPECT_EQ(MSMLPAStatusCaption(matGenomicImprinting), "Status (0, 1, 2)");
    EXPECT_EQ(MSMLPAStatusCaption(matPromoterMethylation), "Status (-, +)");
}

// The seven copy-number runs as the project's samples.
class PrtCnvGroupRows : public MSMLPAOptionsStore {
protected:
    // The runs are loaded once for the whole suite. Panel and standard come first because loading
    // a run takes pointers to both.
    static void SetUpTestSuite()
    {
        standard = MakeGS600Standard();
        panel = MakePrtCnvPanel();
        for (const char *file : PrtCnvRunFiles)
            runs.push_back(LoadPrtCnvRun(file, panel.get(), standard.get()));
    }
    static void TearDownTestSuite()
    {
        // Released in the reverse order, so the runs go before the panel and the standard they
        // were loaded with.
        runs.clear();
        panel.reset();
        standard.reset();
    }
    void TearDown() override
    {
        // A failed assertion leaves the test before it re-enables its runs; as the runs are
        // shared, the flags are cleared here too.
        for (auto &run : runs)
            run->Status.Disabled = false;
        // The override replaces the base version, so the settings are put back only if it is
        // called.
        MSMLPAOptionsStore::TearDown();
    }
    // Lends plain pointers in file order, so position k matches Name(k); the runs stay owned by
    // the fixture.
    static std::vector<ClSample *> Samples()
    {
        std::vector<ClSample *> samples;
        for (auto &run : runs)
            samples.push_back(run.get());
        return samples;
    }
    static std::string Name(int k) { return PrtCnvRunFiles[k]; }
    static std::vector<std::string> Names(const ClMSMLPA_Group &group)
    {
        std::vector<std::string> names;
        for (int u = 0; u < group.GetUnitCount(); ++u)
            names.push_back(group.GetUnit(u)->GetSample()->GetDisplayName(false));
        return names;
    }

    static inline std::unique_ptr<ClSizeStandard> standard;
    static inline std::unique_ptr<ClPanel> panel;
    static inline std::vector<std::unique_ptr<ClSample>> runs;
};

TEST_F(PrtCnvGroupRows, GroupsFromTheRows)
{
    struct Case {
        const char *what;
        // One row per group: the reference's name, then its members.
        TSampleGroupRows rows;
        std::vector<int> disabled;
        int missing;
        std::vector<std::vector<std::string>> groups; // reference first
    };
    // Without rows the enabled samples form one group led by the first of them. An unknown
    // reference drops its whole row, so Name(0) ends up in no group and the result is 1; the
    // unknown member is skipped without being counted and its row keeps the rest.
    const Case cases[] = {
        {"no rows: the first sample is the reference", {}, {}, 0,
         {{Name(0), Name(1), Name(2), Name(3), Name(4), Name(5), Name(6)}}},
        {"no rows, first disabled: the first enabled one", {}, {0}, 0,
         {{Name(1), Name(2), Name(3), Name(4), Name(5), Name(6)}}},
        {"no rows, all disabled: no group", {}, {0, 1, 2, 3, 4, 5, 6}, 0, {}},
        {"K6 over K1 to K7, itself included once",
         {{Name(5), Name(0), Name(1), Name(2), Name(3), Name(4), Name(5), Name(6)}}, {}, 0,
         {{Name(5), Name(0), Name(1), Name(2), Name(3), Name(4), Name(6)}}},
        {"a disabled reference stays, a disabled member goes",
         {{Name(5), Name(0), Name(1)}}, {5, 1}, 0, {{Name(5), Name(0)}}},
        {"an unknown reference is counted, an unknown member is not",
         {{"nothing.fsa", Name(0)}, {Name(2), "missing.fsa", Name(3)}}, {}, 1, {{Name(2), Name(3)}}},
        {"two groups", {{Name(0), Name(1)}, {Name(2), Name(3), Name(4)}}, {}, 0,
         {{Name(0), Name(1)}, {Name(2), Name(3), Name(4)}}},
    };
    for (const Case &c : cases) {
        for (int k : c.disabled)
            runs[size_t(k)]->Status.Disabled = true;
        ClMSMLPA_Set set;
        EXPECT_EQ(ApplyMSMLPAGroupRows(set, Samples(), c.rows, panel.get()), c.missing) << c.what;
        ASSERT_EQ(set.GetGroupCount(), int(c.groups.size())) << c.what;
        for (int g = 0; g < set.GetGroupCount(); ++g) {
            EXPECT_EQ(Names(*set.GetGroup(g)), c.groups[size_t(g)]) << c.what;
            EXPECT_EQ(set.GetGroup(g)->GetReferenceSample()->GetDisplayName(false), c.groups[size_t(g)].front())
                << c.what;
            // The site list is complete for each group, also under the disabled reference.
            EXPECT_EQ(set.GetGroup(g)->Reference.Sites.GetCount(), PrtCnvSiteCount) << c.what;
        }
        for (int k : c.disabled)
            runs[size_t(k)]->Status.Disabled = false;
    }
    EXPECT_EQ(MissingGroupSamplesText(2), "2 samples in group file are not found in project.");
}
