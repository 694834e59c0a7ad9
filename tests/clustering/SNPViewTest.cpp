// The SNP window's logic without its forms: the cluster plot on a chart model
// (points, boundaries, selection, genotype menu, boundary drag, statistics),
// the marker label rows of the trace charts, and the window's rules (checks
// before opening, settings fields, dye button and menu).

#include "SNPFixtures.h"

#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "modules/clustering/snp/SNPlexClusterArray.h"
#include "modules/clustering/snpview/SNPAnalysisForms.h"
#include "modules/clustering/snpview/SNPChartLabels.h"
#include "modules/clustering/snpview/SNPClusterPlot.h"
#include "views/chart/ChartModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The model keeps its boundaries in radians while the polar plot and the statistics show degrees,
// so the tests convert with this.
constexpr double Pi = std::numbers::pi;

ClSNPPeakMarks::TRightCheck GrantAll()
{
    return [](int) { return true; };
}

// One SNPlex SNP (marker M0, alleles "AM0" and "BM0") over five samples:
// homozygous A, heterozygous, homozygous B, no signal and a weak pair.
class SNPPlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const float a = project.BinSize(0, 0), b = project.BinSize(0, 1);
        // With a flank of one point the slope equals the height, so even the weak pair of 40 and
        // 30 is above the default slope limit of 5.
        project.AddSample({{a, 900, 1}});
        project.AddSample({{a, 600, 1}, {b, 620, 1}});
        project.AddSample({{b, 800, 1}});
        project.AddSample({});
        project.AddSample({{a, 40, 1}, {b, 30, 1}});
        // Six more heterozygous samples with A from 700 to 750 against B at 690. Their angles,
        // atan(A / B), lie between 45 and 48 degrees.
        for (int i = 0; i < 6; ++i)
            project.AddSample({{a, 700 + 10 * i, 1}, {b, 690, 1}});
        model = std::make_unique<ClSNPlexClusterArray>(project.Samples(), &option, project.analysisType, GrantAll());
        ASSERT_TRUE(model->Build());
        ASSERT_EQ(model->GetSNPCount(), 1);
        cluster = model->Clusters.GetItem(0);
        plot.OnPointSelected = [this](int sample, ClCluster *c) { selected.push_back({sample, c}); };
        plot.OnGenotypeChanged = [this] { ++changes; };
    }

    // The plot keeps the chart and the option, so both are declared before it and outlive it. The
    // cluster pointer is borrowed from the model.
    ClSNPTestProject project = ClSNPTestProject::SNPlex({2});
    St_SNPAnalysisOption option;
    std::unique_ptr<ClSNPlexClusterArray> model;
    ClCluster *cluster = nullptr;
    ClChartModel chart;
    ClSNPClusterPlot plot{chart, &option};
    std::vector<std::pair<int, ClCluster *>> selected;
    int changes = 0;
};

TEST_F(SNPPlotTest, PointsAxesAndBoundariesInBothCoordinates)
{
    plot.SetCluster(cluster);
    // This reference is kept across the later redraw, so the Cartesian checks read the same series
    // with new contents.
    const ClChartSeries &points = plot.Points();
    ASSERT_EQ(points.Count(), cluster->GetCount());
    EXPECT_EQ(chart.LeftAxis().GetTitle(), "angle");
    EXPECT_EQ(chart.BottomAxis().GetTitle(), "sqrt(BM0^2 + AM0^2)");
    double largest = 0;
    for (int i = 0; i < points.Count(); ++i) {
        SCOPED_TRACE(i);
        const ClClusterUnit &unit = *cluster->GetItem(i);
        EXPECT_EQ(points.GetLabel(i), QString::number(i));
        EXPECT_EQ(points.GetPointColor(i), plot.PointColour(unit.genotype));
        // In polar view the horizontal value is the distance from the origin, so it grows with the
        // total signal whatever the genotype.
        EXPECT_NEAR(points.GetX(i), std::hypot(unit.x, unit.y), 1e-3);
        largest = std::max(largest, points.GetX(i));
    }
    // Genotype 2 is homozygous A in yellow, 1 is heterozygous in red and 0 is homozygous B in
    // blue.
    EXPECT_EQ(cluster->GetItem(0)->genotype, 2);
    EXPECT_EQ(points.GetPointColor(0), QColor(Qt::yellow));
    EXPECT_EQ(points.GetPointColor(1), QColor(Qt::red));
    EXPECT_EQ(points.GetPointColor(2), QColor(Qt::blue));
    // No signal: ratio -1, drawn at angle 0 in white.
    EXPECT_FLOAT_EQ(cluster->GetItem(3)->ratio, -1.0f);
    EXPECT_EQ(points.GetY(3), 0.0);
    EXPECT_EQ(points.GetPointColor(3), QColor(Qt::white));
    // The limits are -5 and 90 degrees, each times 1.05, so points at 0 and at 90 degrees do not
    // sit on the frame.
    EXPECT_DOUBLE_EQ(chart.LeftAxis().GetMinimum(), -5.25);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().GetMaximum(), 94.5);
    EXPECT_NEAR(chart.BottomAxis().GetMaximum(), 1.05 * largest, 1e-6);
    for (int k = 0; k < 2; ++k) {
        const ClChartSeries &line = plot.Line(k);
        ASSERT_EQ(line.Count(), 2);
        // Line k shows boundary k + 1, since the boundary at index 0 is not drawn. A constant
        // angle is a horizontal line here, so both ends have the same height.
        EXPECT_NEAR(line.GetY(0), cluster->panel->boundary[k + 1] * 180 / Pi, 1e-4);
        EXPECT_EQ(line.GetY(0), line.GetY(1));
        EXPECT_NEAR(line.GetX(1), largest, 1e-6);
    }

    // The plot holds a pointer to this option, so the new setting takes effect with the redraw and
    // the cluster need not be set again.
    option.PolarCoordinates = false;
    plot.Redraw();
    EXPECT_EQ(chart.LeftAxis().GetTitle(), "AM0");
    EXPECT_EQ(chart.BottomAxis().GetTitle(), "BM0");
    EXPECT_EQ(points.GetX(3), 0.0);
    EXPECT_EQ(points.GetY(3), 0.0);
    // The axes are swapped against the unit's fields: B, kept in y, runs to the right and A, kept
    // in x, runs upwards. Sample 1 thus lies at 620, 600.
    EXPECT_EQ(points.GetX(1), cluster->GetItem(1)->y);
    EXPECT_EQ(points.GetY(1), cluster->GetItem(1)->x);
    // The largest value over both directions sets the scale. It is the 900 of sample 0, so the
    // left axis ends at 945.
    const double m = std::max(*std::max_element(points.XValues().begin(), points.XValues().end()),
                              *std::max_element(points.YValues().begin(), points.YValues().end()));
    EXPECT_NEAR(chart.LeftAxis().GetMaximum(), 1.05 * m, 1e-6);
    // In Cartesian view a boundary is a ray from the origin, whose height at x is x times the
    // tangent of its angle.
    EXPECT_NEAR(plot.Line(1).GetY(1), m * std::tan(cluster->panel->boundary[2]), 1e-3);
}

TEST_F(SNPPlotTest, StatisticsTextListsEveryBlockInDegrees)
{
    // Without a cluster there is no text, not even a heading.
    EXPECT_EQ(plot.ClusterInfoText(), "");
    plot.SetCluster(cluster);
    const std::string text = plot.ClusterInfoText();
    ASSERT_EQ(text.rfind("Clustering blocks:  3\n", 0), 0u) << text;
    const ClClusterLocus &block = *cluster->panel->GetCluster(1);
    char line[128];
    // The expected line is formatted from the model's own block, so the test fixes the wording and
    // the conversion to degrees but not the clustering result.
    std::snprintf(line, sizeof line, "\nBlock 1:\tN = %d;\tMean = %.2f;\tSD = %.2f", block.count,
                  block.centre * 180 / Pi, block.sd * 180 / Pi);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("\nBlock 2:\tN = "), std::string::npos);
    // Blocks are numbered from 0, so three blocks end at Block 2.
    EXPECT_EQ(text.find("Block 3"), std::string::npos);
}

TEST_F(SNPPlotTest, SelectionBlackensThePointAndTheMenuChangesItsGenotype)
{
    plot.SetCluster(cluster);
    // The menu needs a selected point, and setting a cluster selects none.
    EXPECT_FALSE(plot.GetTypeMenu().enabled);
    plot.SelectSamplePoint(1);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], std::make_pair(1, cluster));
    EXPECT_EQ(plot.Points().GetPointColor(1), QColor(Qt::black));
    plot.SelectSamplePoint(1); // already selected: no second report
    plot.ClickPoint(1);
    // Neither selecting nor clicking the current point again reports it, so listeners that select
    // it back in the plot cause no endless loop.
    EXPECT_EQ(selected.size(), 1u);

    const St_SNPTypeMenu menu = plot.GetTypeMenu();
    EXPECT_TRUE(menu.enabled);
    EXPECT_EQ(menu.captions, (std::array<std::string, 4>{"None", "BM0", "AM0/BM0", "AM0"}));
    // The checked entry is the genotype plus one, as in the report's menu, so entry 0 below sets
    // genotype -1.
    EXPECT_EQ(menu.checked, 2);
    plot.ChangeGenotype(0);
    EXPECT_EQ(cluster->GetItem(1)->genotype, -1);
    EXPECT_EQ(changes, 1);
    plot.SelectSamplePoint(2);
    // A selected point is black and its own colour is kept aside. The genotype change has to
    // update that kept colour, or the point would turn red again when the selection moves on.
    EXPECT_EQ(plot.Points().GetPointColor(1), QColor(Qt::white)) << "the new colour is remembered";
    EXPECT_EQ(plot.Points().GetPointColor(2), QColor(Qt::black));

    plot.SelectSamplePoint(99);
    // An index outside the points clears the selection and gives the old point its colour back,
    // but reports nothing, so the count stays at two.
    EXPECT_EQ(plot.GetSelectedPoint(), -1);
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_EQ(plot.Points().GetPointColor(2), QColor(Qt::blue));
}

TEST(SNPPlotBoundaries, ClampAndPointerAngle)
{
    // The first boundary is held between 0.01 and b12 - 0.02, the second between b01 + 0.02 and
    // pi/2 - 0.01. With 0.4 and 1.2, an angle of 1.5 becomes 1.18 for the first and 0.1 becomes
    // 0.42 for the second. The gap keeps the boundaries from meeting or crossing.
    struct Case {
        bool first;
        double angle, b01, b12, expected;
    } cases[] = {
        {true, 0.0, 0.4, 1.2, 0.01},          {true, 1.5, 0.4, 1.2, 1.18},
        {true, 0.7, 0.4, 1.2, 0.7},           {false, 1.6, 0.4, 1.2, Pi / 2 - 0.01},
        {false, 0.1, 0.4, 1.2, 0.42},         {false, 0.9, 0.4, 1.2, 0.9},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ClSNPClusterPlot::ClampBoundary(c.angle, c.first, c.b01, c.b12), c.expected, 1e-12)
            << c.first << " " << c.angle;
    // In polar view the pointer's height is already the angle in degrees, and its horizontal
    // position does not matter.
    EXPECT_NEAR(ClSNPClusterPlot::PointerAngle(3, 45, true), Pi / 4, 1e-12);
    EXPECT_NEAR(ClSNPClusterPlot::PointerAngle(5, 5, false), Pi / 4, 1e-12);
    // In Cartesian view the angle is atan(y / x). A pointer on the vertical axis must give pi/2
    // without a division by zero, and the origin counts as angle 0.
    EXPECT_NEAR(ClSNPClusterPlot::PointerAngle(0, 7, false), Pi / 2, 1e-12);
    EXPECT_EQ(ClSNPClusterPlot::PointerAngle(0, 0, false), 0.0);
}

TEST_F(SNPPlotTest, ShiftDragMovesTheBoundaryAndReassignsOnRelease)
{
    plot.SetCluster(cluster);
    // The weak pair has a signal and would get a genotype from its angle. It is marked by hand to
    // show that the reassignment after a drag leaves such samples alone.
    cluster->GetItem(4)->genotype = -1; // marked "None" by hand
    const float b12 = cluster->panel->boundary[2];
    plot.StartDrag(0);
    ASSERT_TRUE(plot.IsDragging());
    // Towards pi/2: stops 0.02 below the other boundary.
    plot.DragTo(10, 89, true, true);
    EXPECT_NEAR(cluster->panel->boundary[1], b12 - 0.02, 1e-6);
    EXPECT_NEAR(plot.Line(0).GetY(0), (b12 - 0.02) * 180 / Pi, 1e-3);
    // During the drag only the boundary and its line move. The change is reported once, at the
    // end, and not for each pointer move.
    EXPECT_EQ(changes, 0);
    // Shift released: the drag ends and the samples are reassigned.
    plot.DragTo(10, 89, false, true);
    EXPECT_FALSE(plot.IsDragging());
    EXPECT_EQ(changes, 1);
    // Sample 1 lies at atan(600 / 620), about 44 degrees, which is now below the first boundary
    // and reads as homozygous B. Sample 0 at 90 degrees stays above the second.
    EXPECT_EQ(cluster->GetItem(1)->genotype, 0) << "heterozygous angle now under the moved boundary";
    EXPECT_EQ(cluster->GetItem(0)->genotype, 2);
    EXPECT_EQ(cluster->GetItem(4)->genotype, -1);
    // A sample without signal has no angle to judge and stays without a genotype.
    EXPECT_EQ(cluster->GetItem(3)->genotype, -1);

    // Cartesian: the line's end follows y = x tan(angle); leaving the plot ends the drag.
    option.PolarCoordinates = false;
    plot.Redraw();
    plot.StartDrag(1);
    // This point lies on the ray at 1.3 radians, so the boundary must take exactly that angle.
    plot.DragTo(100, 100 * std::tan(1.3), true, true);
    EXPECT_NEAR(cluster->panel->boundary[2], 1.3, 1e-6);
    const ClChartSeries &line = plot.Line(1);
    // The tolerance grows with the length of the line, because the tangent magnifies the rounding
    // of a boundary kept as float.
    EXPECT_NEAR(line.GetY(1), line.GetX(1) * std::tan(1.3), 1e-3 * line.GetX(1));
    plot.DragTo(100, 5, true, false);
    // The last argument says whether the pointer is inside the plot. Outside it the position is
    // ignored: 100, 5 would be an angle of about 0.05, yet the boundary keeps its 1.3.
    EXPECT_FALSE(plot.IsDragging());
    EXPECT_EQ(changes, 2);
    EXPECT_NEAR(cluster->panel->boundary[2], 1.3, 1e-6);
}

// Markers of one dye with the given ranges on a plot of 10 pixels per base
// pair from 100 bp, its left edge at pixel 50 and its top at pixel 200.
struct St_LabelPanel {
    // Makes one marker per range, named M0, M1 and so on in the order given, with a single narrow
    // bin in the middle. The label boxes follow the marker boundaries and not the bin: 110 to 115
    // bp spans pixels 150 to 200.
    explicit St_LabelPanel(const std::vector<std::pair<float, float>> &ranges, int dye = 0)
    {
        for (size_t m = 0; m < ranges.size(); ++m) {
            auto *locus = new ClLocus(("M" + std::to_string(m)).c_str(), dye, true);
            auto *bin = new St_Allele;
            bin->Size = bin->DefSize = (ranges[m].first + ranges[m].second) / 2;
            bin->Left_Binning = bin->Right_Binning = 0.1f;
            locus->Add(bin);
            locus->LowerBoundary = ranges[m].first;
            locus->UpperBoundary = ranges[m].second;
            panel.Loci.Add(locus);
        }
        g.Plot = {50, 200, 1000, 300};
        g.AxisMin = 100;
        g.AxisMax = 200;
    }
    St_SNPLabelLayout Layout(bool shown = true) const
    {
        // The same answer is given for each dye, so one flag shows or hides all labels.
        return LayoutSNPMarkerLabels(g, panel, 4, [shown](int) { return shown; }, metrics);
    }

    ClPanel panel;
    St_OverlayGeometry g;
    ClFixedTextMetrics metrics{6, 13};
};

TEST(SNPChartLabels, RowsOfOverlappingLabels)
{
    // A label takes the lowest row in which it is clear of the labels before it, so 111 to 116
    // goes above 110 to 115 while 140 to 145 returns to row 1. In the first case the fifth label
    // is back in row 1; its range begins at 112, where the first one ends.
    struct Case {
        const char *name;
        std::vector<std::pair<float, float>> ranges;
        std::vector<int> rows;
        int rowsUsed;
    } cases[] = {
        {"five overlap the first", {{110, 112}, {110.5f, 112.5f}, {111, 113}, {111.5f, 113.5f}, {112, 114}},
         {1, 2, 3, 4, 1}, 4},
        {"apart", {{110, 115}, {120, 125}, {130, 135}}, {1, 1, 1}, 1},
        {"second pair apart", {{110, 115}, {111, 116}, {140, 145}, {141, 146}}, {1, 2, 1, 2}, 2},
        {"sorted by lower bound", {{140, 145}, {110, 115}, {111, 116}}, {1, 2, 1}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const St_LabelPanel panel(c.ranges);
        const St_SNPLabelLayout layout = panel.Layout();
        ASSERT_EQ(layout.Labels.size(), c.rows.size());
        std::vector<int> rows;
        for (const St_SNPMarkerLabel &label : layout.Labels) {
            rows.push_back(label.Row);
            // Rows are 17 pixels apart and boxes 16 high, which leaves a gap of one. Row 1 spans
            // 163 to 179 and row 2 ends at 162, both above the plot's top at 200.
            EXPECT_EQ(label.Box.Bottom(), 200 - (label.Row * 17 + 4));
            EXPECT_EQ(label.Box.Height, 16);
        }
        // Labels come in order of their lower boundary and not in panel order, so the expected
        // rows are listed in that order too and M1 at 110 bp comes first.
        if (std::string(c.name) == "sorted by lower bound") {
            EXPECT_EQ(layout.Labels[0].Locus, panel.panel.Loci.GetItem(1));
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(layout.RowsUsed, c.rowsUsed);
    }
}

TEST(SNPChartLabels, CutBoxesHiddenDyesAndTheTopMargin)
{
    // Names are 12 pixels wide: a box cut at an edge must keep that much.
    const St_LabelPanel panel({{95, 101}, {95, 103}, {150, 150.5f}, {199, 205}, {197, 230}});
    const St_SNPLabelLayout layout = panel.Layout();
    std::vector<std::string> kept;
    for (const St_SNPMarkerLabel &label : layout.Labels)
        kept.push_back(label.Locus->GetMarkerTitle());
    // M0 would run from pixel 0 to 60 and keeps only 10 inside the plot, and M3 keeps 1040 to
    // 1050; both are too narrow for their names. M1 keeps 50 to 80 and M4 keeps 1020 to 1050. M2
    // is only 5 wide but not cut, so the width rule does not apply to it.
    EXPECT_EQ(kept, (std::vector<std::string>{"M1", "M2", "M4"}));
    EXPECT_EQ(layout.Labels[0].Box.Left, 50);
    EXPECT_EQ(layout.Labels[0].Box.Width, 30);
    EXPECT_EQ(layout.Labels[1].Box.Width, 5) << "an uncut narrow box stays";
    EXPECT_EQ(layout.Labels[2].Box.Right(), 1050);

    EXPECT_TRUE(panel.Layout(false).Labels.empty());
    // Even without labels one row is counted.
    EXPECT_EQ(panel.Layout(false).RowsUsed, 1);
    // On a height of 100 the result is 17 per row after the first plus 2: one row gives 2, two
    // give 19 and four give 53. Zero rows count as one.
    const std::pair<int, int> margins[] = {{1, 2}, {0, 2}, {4, 53}, {2, 19}};
    for (const auto &[rows, percent] : margins)
        EXPECT_EQ(SNPLabelTopMarginPercent(rows, 100), percent) << rows;
    // A chart without height gives 0 instead of dividing by zero.
    EXPECT_EQ(SNPLabelTopMarginPercent(1, 0), 0);
}

TEST(SNPChartLabels, SNPMarkersDrawnLastAndHitStrictlyInside)
{
    const St_LabelPanel panel({{110, 115}, {120, 125}, {130, 135}});
    const St_SNPLabelLayout layout = panel.Layout();
    // A SNPlex SNP has both alleles on one marker, so the same locus is passed twice.
    ClClusterDescription snp(SNPlexAnalysisType, panel.panel.Loci.GetItem(1), panel.panel.Loci.GetItem(1));
    TOverlayList out;
    DrawSNPMarkerLabels(panel.g, layout, &snp, panel.metrics, out);
    std::vector<std::string> captions;
    std::vector<TColorValue> pens;
    for (const St_OverlayItem &item : out) {
        if (item.Kind == St_OverlayItem::Text)
            captions.push_back(item.Caption);
        // Keeps just the framed light grey rectangles, which are the label boxes, and ignores
        // whatever else is drawn.
        if (item.Kind == St_OverlayItem::Rect && item.Framed && item.Fill == OverlayColors::LightGrey)
            pens.push_back(item.Pen);
    }
    // M1 belongs to the shown SNP and is drawn after its neighbours, so they cannot cover it; its
    // frame is green where theirs are grey.
    EXPECT_EQ(captions, (std::vector<std::string>{"M0", "M2", "M1"}));
    EXPECT_EQ(pens, (std::vector<TColorValue>{OverlayColors::Grey, OverlayColors::Grey, OverlayColors::Green}));

    // Box of M1: pixels 250..300, rows 163..179 (bottom 200 - 21).
    const struct {
        int x, y, hit;
    } hits[] = {{275, 170, 1}, {251, 170, 1}, {250, 170, -1}, {275, 163, -1}, {275, 179, -1}, {160, 170, 0}, {20, 170, -1}};
    // The edges do not count: x = 251 hits M1 but 250 misses, and so do the top at 163 and the
    // bottom at 179. The result is the index in the layout, or -1.
    for (const auto &h : hits)
        EXPECT_EQ(HitSNPMarkerLabel(layout, h.x, h.y, panel.metrics), h.hit) << h.x << "," << h.y;
}

TEST(SNPAnalysisForms, SettingsFieldsMustBeNonNegativeIntegers)
{
    // The expected number is the index of the first bad field, or -1 if both are good. With "abc"
    // and "-3" both are bad and 0 is returned. Hexadecimal text is accepted, empty text is not.
    const struct {
        const char *intensity, *limit;
        int invalid;
    } cases[] = {{"0", "0", -1}, {"250", "100", -1}, {"-1", "0", 0}, {"5", "x", 1},
                 {"", "1", 0},   {"12", "2.5", 1},   {"0x10", "7", -1}, {"abc", "-3", 0}};
    for (const auto &c : cases) {
        St_SNPSettingsForm form{{c.intensity, c.limit}};
        EXPECT_EQ(form.FirstInvalidField(), c.invalid) << c.intensity << " " << c.limit;
        St_SNPAnalysisOption option;
        option.MinIntensity = 3;
        EXPECT_EQ(form.Apply(option), c.invalid < 0);
        if (c.invalid >= 0) {
            // A form with any bad field changes nothing: with "5" and "x" the good first value is
            // not stored either, and the 3 set before stays.
            EXPECT_EQ(option.MinIntensity, 3);
        }
    }
    St_SNPAnalysisOption option;
    St_SNPSettingsForm{{"0x10", "7"}}.Apply(option);
    EXPECT_EQ(option.MinIntensity, 16);
    EXPECT_EQ(option.DeviationLimit, 7);
    // The option keeps only the number, so "0x10" comes back as decimal "16".
    EXPECT_EQ(St_SNPSettingsForm::FromOption(option).Texts, (std::array<std::string, 2>{"16", "7"}));
}

TEST(SNPAnalysisForms, DyeButtonCyclesThroughEachDyeThenAll)
{
    TSNPDyeFlags flags{};
    flags.fill(true);
    int image = 0;
    // Image n shows dye n - 1 alone and image 0 shows all, so five dyes need six steps to come
    // round to the start.
    for (int step = 1; step <= 6; ++step) {
        image = SNPNextDyeImage(image, 5, flags);
        const int alone = step % 6;
        EXPECT_EQ(image, alone);
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(flags[size_t(d)], alone == 0 || d == alone - 1) << step << " " << d;
        // The menu state is worked out from the flags alone and must agree with the button, so the
        // two cannot drift apart.
        const St_SNPDyeMenuState state = SNPDyeMenuState(flags, 5);
        EXPECT_EQ(state.ButtonImage, alone);
        EXPECT_EQ(state.ShowAll, alone == 0);
        EXPECT_FALSE(state.HideAll);
    }
    flags.fill(false);
    EXPECT_TRUE(SNPDyeMenuState(flags, 5).HideAll);
    flags[1] = flags[3] = true;
    const St_SNPDyeMenuState two = SNPDyeMenuState(flags, 5);
    // Two shown dyes fit no single-dye image, so the button uses image 0 as it does for all dyes.
    // Only the ShowAll flag tells the two states apart.
    EXPECT_EQ(two.ButtonImage, 0);
    EXPECT_FALSE(two.ShowAll || two.HideAll);
}

TEST(SNPAnalysisForms, ShowingASNPShowsExactlyItsMarkersDyes)
{
    ClLocus blue("a", 0, true), red("b", 3, true);
    ClClusterDescription pair(SNaPshotAnalysisType, &blue, &red);
    TSNPDyeFlags flags{};
    flags.fill(true);
    // The result tells whether any flag changed. The first call turns off all dyes but 0 and 3;
    // the second finds them set as wanted and returns false, so a caller can skip the redraw.
    EXPECT_TRUE(SNPShowDyesOf(pair, flags));
    for (int d = 0; d < SNPDyeFlagCount; ++d)
        EXPECT_EQ(flags[size_t(d)], d == 0 || d == 3) << d;
    EXPECT_FALSE(SNPShowDyesOf(pair, flags));
}

TEST(SNPAnalysisForms, OpeningChecksAndCaptions)
{
    TempProgramFolder folder;
    ClProject project;
    // The checks run in a fixed order, panel, analysis type, then samples, and the first failure
    // decides the message. The project has no samples yet either, but the missing panel is named.
    EXPECT_EQ(SNPOpenRefusal(project), SNPNoPanelMessage);
    ClSNPTestProject snp = ClSNPTestProject::SNPlex({2});
    project.SetPanel(snp.panel.get());
    // Types 1 and 5 are SNaPshot and SNPlex; they pass the type check and so reach the complaint
    // about samples.
    const std::pair<int, std::string> types[] = {
        {0, SNPWrongTypeMessage}, {2, SNPWrongTypeMessage}, {1, SNPNoSampleMessage}, {5, SNPNoSampleMessage}};
    for (const auto &[type, message] : types) {
        project.AnalysisType = type;
        EXPECT_EQ(SNPOpenRefusal(project), message) << type;
    }
    auto *sample = new ClSample;
    project.Samples.Add(sample);
    EXPECT_EQ(SNPOpenRefusal(project), "");
    // A disabled sample does not count, so a project with nothing but disabled samples is refused
    // like an empty one.
    sample->Status.Disabled = 1;
    EXPECT_EQ(SNPOpenRefusal(project), SNPNoSampleMessage);

    EXPECT_EQ(SNPWindowCaption(1), "SNP Analysis for SnapShot");
    EXPECT_EQ(SNPWindowCaption(5), "SNP Analysis for SNPlex");
    // Any other type falls back to the caption without a method name, as type 0 shows here.
    EXPECT_EQ(SNPWindowCaption(0), "SNP Analysis");
}

} // namespace
