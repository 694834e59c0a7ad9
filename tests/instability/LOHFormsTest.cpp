// The LOH window's logic without its widgets: the group file and the sets made
// from it, the sample tree's texts, the ratio-chart grid and its scrolling, the
// dialogs' checks, the ratio plot, the overlay and the report rows.

#include "LOHTestGroup.h"
#include "tracecompare/EngineTestSamples.h"

#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "modules/instability/loh/LOHSettings.h"
#include "views/core/DyeTables.h"

#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHForms.h"
#include "modules/instability/loh/LOHReport.h"
#include "modules/instability/loh/LOHViews.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps every "\r\n" and lone "\n" exactly as a case spells it, so the reader's own
// handling of line ends is what gets tested. The temporary stream closes at the end of its
// statement, so the text is on disk before the path is returned.
std::string WriteFixture(const std::string &name, const std::string &text)
{
    const std::string path = ::testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using TNames = std::vector<std::vector<std::string>>;

// Each usable line yields one entry in Controls and one in Samples at the same index, and the
// return value counts those pairs. Lines that name no control or no sample yield neither.
TEST(LOHGroupFile, LinesOfTheFile)
{
    struct Case {
        const char *what;
        std::string text;
        TNames controls, samples;
    };
    // Without a bar the first field is the control and the rest are samples: "N1 T1 T2" gives {N1}
    // and {T1, T2}. A bar splits the line only when there are at least three fields, which is why
    // the two-field line "N1 |" makes the bar itself a sample name.
    const Case cases[] = {
        {"a control and a sample", "N1\tT1\n", {{"N1"}}, {{"T1"}}},
        {"a control and two samples", "N1\tT1\tT2\n", {{"N1"}}, {{"T1", "T2"}}},
        {"two controls before the bar", "N1\tN2\t|\tT1\tT2\n", {{"N1", "N2"}}, {{"T1", "T2"}}},
        {"one field is ignored", "N1\n\nN2\tT2\n", {{"N2"}}, {{"T2"}}},
        {"two fields: the bar is a sample", "N1\t|\n", {{"N1"}}, {{"|"}}},
        {"a leading bar names no control", "|\tT1\tT2\n", {}, {}},
        {"a bar at the end names no sample", "N1\tN2\t|\n", {}, {}},
        {"no comments, blanks trimmed, runs of tabs", " >N1 \t\t T1 \r\n", {{">N1"}}, {{"T1"}}},
        {"names compared as written", "n1\tT1\nN1\tt1", {{"n1"}, {"N1"}}, {{"T1"}, {"t1"}}},
        {"empty", "", {}, {}},
    };
    // Numbers the fixture files, so each case reads a file of its own.
    int k = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_LOHGroupLines lines;
        // Leftover entries show that a successful read replaces the old content instead of adding
        // to it. The "empty" case relies on this too: both lists must come back empty.
        lines.Controls = {{"stale"}};
        lines.Samples = {{"stale"}};
        const std::string path = WriteFixture("loh" + std::to_string(k++) + ".txt", c.text);
        EXPECT_EQ(ReadLOHGroupFile(path, lines), int(c.controls.size()));
        EXPECT_EQ(lines.Controls, c.controls);
        EXPECT_EQ(lines.Samples, c.samples);
    }
    // A file that can't be opened is told apart from an empty one: it returns -1, not 0, and the
    // control lines read earlier stay as they were.
    St_LOHGroupLines kept;
    kept.Controls = {{"N1"}};
    kept.Samples = {{"T1"}};
    EXPECT_EQ(ReadLOHGroupFile(::testing::TempDir() + "/no such file.txt", kept), -1);
    EXPECT_EQ(kept.Controls, TNames({{"N1"}}));
}

// Samples named as the group file names them, on one marker of two alleles.
struct St_NamedSamples {
    ClPanel Panel;
    // Owned keeps the samples alive, while Samples lists the same objects in the same order as the
    // raw pointers the compare functions take. Moving a unique_ptr into Owned doesn't move the
    // sample, so the pointer stored just before stays valid.
    std::vector<std::unique_ptr<ClSample>> Owned;
    std::vector<ClSample *> Samples;
    St_NamedSamples(std::initializer_list<const char *> names)
    {
        ClLocus *locus = AddTestLocus(Panel, "M1", 0);
        AddTestBin(*locus, "A", 100.0f);
        AddTestBin(*locus, "B", 104.0f);
        for (const char *name : names) {
            auto s = MakeTestSample();
            // The group file holds "N1" while the path is "/runs/N1", so a match depends on the
            // file name without its folder.
            s->Path = std::string("/runs/") + name;
            // The samples point at this object's own Panel member, so the fixture has to stay
            // where it was built; a copied or moved one would leave them pointing at the old
            // panel.
            s->Panel = &Panel;
            // Both peaks sit exactly on their bins and have equal heights, so no sample shows an
            // imbalance between its two alleles.
            AddTestPeak(*s, 0, 100.0f, 1000, 1000, "A");
            AddTestPeak(*s, 0, 104.0f, 1000, 1000, "B");
            Samples.push_back(s.get());
            Owned.push_back(std::move(s));
        }
    }
    ClSample *operator[](int i) const { return Samples[size_t(i)]; }
};

// Lines are merged by their control list: equal lists share a set, and lists that differ in even
// one name get separate sets. A control may therefore belong to several sets.
TEST(LOHGroupFile, SetsFromTheLines)
{
    struct Case {
        const char *what;
        TNames controls, samples;
        // Per set: its samples by index, controls first as the set holds them; then its control flags.
        std::vector<std::vector<int>> sets;
        std::vector<std::vector<bool>> flags;
    };
    // Indices follow the order N1, N2, T1, T2. Two lines with control N1 give the one set {0, 2,
    // 3}, with N1 held once. Lists {N1} and {N1, N2} give {0, 2} and {0, 1, 3}, with N1 in both.
    // With no lines at all every sample joins one set and none is flagged as a control.
    const Case cases[] = {
        {"no lines: one set of every sample", {}, {}, {{0, 1, 2, 3}}, {{false, false, false, false}}},
        {"one control shared by two lines", {{"N1"}, {"N1"}}, {{"T1"}, {"T2"}}, {{0, 2, 3}}, {{true, false, false}}},
        {"controls {N1} and {N1, N2}: two sets", {{"N1"}, {"N1", "N2"}}, {{"T1"}, {"T2"}},
         {{0, 2}, {0, 1, 3}}, {{true, false}, {true, true, false}}},
        {"unmatched names are skipped", {{"X"}, {"N2"}}, {{"Y"}, {"T2", "Z"}}, {{1, 3}}, {{true, false}}},
        {"a line of unmatched names adds nothing", {{"X"}}, {{"Y"}}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_NamedSamples s{"N1", "N2", "T1", "T2"};
        ClLOHCompareGroup group;
        St_LOHGroupLines lines;
        lines.Controls = c.controls;
        lines.Samples = c.samples;
        BuildLOHCompareSets(group, s.Samples, lines, &s.Panel);
        // The assertion ends the test on a wrong count, so the loop below never asks for a set
        // that isn't there. The unit count is guarded in the same way.
        ASSERT_EQ(group.GetSetCount(), int(c.sets.size()));
        EXPECT_EQ(group.Panel, &s.Panel);
        for (size_t k = 0; k < c.sets.size(); ++k) {
            const ClLOHCompareSet *set = group.GetSet(int(k));
            ASSERT_EQ(set->GetUnitCount(), int(c.sets[k].size()));
            for (size_t u = 0; u < c.sets[k].size(); ++u) {
                EXPECT_EQ(set->GetUnit(int(u))->GetSample(), s[c.sets[k][u]]);
                EXPECT_EQ(set->GetLOHUnit(int(u))->IsControl, c.flags[k][u]);
            }
            // Each set must have a reference after building, even the one made without any
            // control.
            EXPECT_NE(set->GetReferenceSample(), nullptr);
        }
    }
    // Puts the shared LOH settings back to their defaults, so that tests running later start from
    // a known state.
    LOHConfig() = St_LOHConfig();
}

TEST(LOHTree, NodeTextsAndImages)
{
    St_NamedSamples s{"N1", "N2", "T1", "T2"};
    ClLOHCompareGroup group;
    // The flags run parallel to the samples: N1 and N2 are controls, T1 and T2 are not.
    ClLOHCompareSet *set = group.FindOrCreateCompareSet(s.Samples, {true, true, false, false});
    group.SetPanel(&s.Panel);
    set->SetReference(s[0]);
    // The disabled state decides the image whether or not the node is selected, hence 5 in both
    // columns for T2, while the text stays the plain name.
    s[3]->Status.Disabled = 1;
    struct Case {
        int unit;
        const char *text;
        int image, selected;
    };
    // Images come in pairs of normal and selected: 1 and 2 for a control, 3 and 4 for an ordinary
    // sample. Being the reference adds only the "Ref-> " prefix to a control, since N1 and N2 have
    // the same images.
    for (const Case c : {Case{0, "Ref-> Control: N1", 1, 2}, Case{1, "Control: N2", 1, 2}, Case{2, "T1", 3, 4},
                         Case{3, "T2", 5, 5}}) {
        SCOPED_TRACE(c.text);
        const ClLOHCompareUnit &unit = *set->GetLOHUnit(c.unit);
        EXPECT_EQ(LOHUnitNodeText(*set, unit), c.text);
        EXPECT_EQ(LOHUnitNodeImage(*set, unit, false), c.image);
        EXPECT_EQ(LOHUnitNodeImage(*set, unit, true), c.selected);
    }
    // With the reference moved to a sample that is no control, the prefix appears without
    // "Control: " and the image changes from 3 to 1, so being the reference is enough to get the
    // control's image.
    set->SetReference(s[2]);
    EXPECT_EQ(LOHUnitNodeText(*set, *set->GetLOHUnit(2)), "Ref-> T1");
    EXPECT_EQ(LOHUnitNodeImage(*set, *set->GetLOHUnit(2), false), 1);
    EXPECT_EQ(LOHGroupNodeText(2), "Group 2");
    EXPECT_EQ(LOHStatTitle(1, *s[2]), "Group 1: T1");
    LOHConfig() = St_LOHConfig();
}

// The client area is divided among the visible columns and rows, and further frames continue below
// it. An empty result means that the frames are not to be moved.
TEST(LOHStatGrid, FramesInColumnsAndRows)
{
    struct Case {
        const char *what;
        int count, columns, rows, width, height;
        std::vector<St_LOHStatCell> cells;
    };
    // Seven frames in 600 x 400 with 3 columns and 2 rows get cells of 200 x 200; the seventh has
    // row 2, column 0 and so starts at 400, just under the visible area. Two frames use only two
    // columns and one row, which makes each 300 x 400. A height of 39 gives even four rows only 9
    // pixels, under the limit of 10.
    const Case cases[] = {
        {"7 frames, 3 columns, 2 rows", 7, 3, 2, 600, 400,
         {{0, 0, 200, 200}, {200, 0, 200, 200}, {400, 0, 200, 200}, {0, 200, 200, 200}, {200, 200, 200, 200},
          {400, 200, 200, 200}, {0, 400, 200, 200}}},
        {"2 frames, 3 columns: two columns", 2, 3, 2, 600, 400, {{0, 0, 300, 400}, {300, 0, 300, 400}}},
        {"uneven width: left edges from the whole width", 3, 3, 1, 100, 50,
         {{0, 0, 33, 50}, {33, 0, 33, 50}, {66, 0, 33, 50}}},
        {"rows under 10 pixels: left where they are", 4, 1, 5, 600, 39, {}},
        {"a client under 10 pixels wide", 1, 1, 1, 9, 400, {}},
        {"no frames", 0, 2, 2, 600, 400, {}},
        {"0 columns", 3, 0, 2, 600, 400, {}},
        {"0 rows counts as one", 2, 1, 0, 600, 400, {{0, 0, 600, 400}, {0, 400, 600, 400}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<St_LOHStatCell> cells = ArrangeLOHStatFrames(c.count, c.columns, c.rows, c.width, c.height);
        // Sizes must agree before the loop indexes both lists with the same counter.
        ASSERT_EQ(cells.size(), c.cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].Left, c.cells[i].Left) << i;
            EXPECT_EQ(cells[i].Top, c.cells[i].Top) << i;
            EXPECT_EQ(cells[i].Width, c.cells[i].Width) << i;
            EXPECT_EQ(cells[i].Height, c.cells[i].Height) << i;
        }
    }
    // The column and row counts of the chart grid are held within 1 to 5.
    for (const auto &[in, out] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{1, 1}, std::pair{5, 5}, std::pair{6, 5}})
        EXPECT_EQ(ClampLOHStatGridCount(in), out) << in;
}

// The result is a new scroll position in pixels, or -1 to leave the view alone. The frame's top is
// measured from the visible area, so it is negative for a frame scrolled out above.
TEST(LOHStatGrid, ScrollingToTheCurrentFrame)
{
    struct Case {
        const char *what;
        int index, top, height, columns, rows, client, position;
    };
    // Visibility goes by the frame's middle. At top 299 with height 200 the middle is 399, still
    // inside 400; at 300 it is 400 and the view scrolls. Frame 4 in two columns lies in row 2 and
    // rows are 400 / 2 = 200 high, so its row starts at 400. Coming from above, the target is one
    // row earlier, 200, and never less than 0.
    const Case cases[] = {
        {"visible", 4, 200, 200, 2, 2, 400, -1},
        {"half out at the bottom is still visible", 4, 299, 200, 2, 2, 400, -1},
        {"below the view: its row at the top", 4, 300, 200, 2, 2, 400, 400},
        {"above the view: the row before it at the top", 4, -100, 200, 2, 2, 400, 200},
        {"above in the first row", 0, -150, 200, 2, 2, 400, 0},
        {"one row: always its row", 5, 0, 200, 2, 1, 400, 400},
        {"no frame", -1, 0, 200, 2, 2, 400, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LOHStatScrollPosition(c.index, c.top, c.height, c.columns, c.rows, c.client), c.position) << c.what;
}

TEST(LOHDialogChecks, RatiosAndShift)
{
    struct Ratio {
        const char *lower, *upper;
        En_LOHRatioField field;
    };
    // The result names the field to correct. Lower is checked first, so it is reported when both
    // texts are unreadable; limits in the wrong order are blamed on Upper. Equal limits pass, and
    // a decimal comma is not accepted.
    for (const Ratio c : {Ratio{"0.70", "0.70", En_LOHRatioField::None}, Ratio{"0.70", "1.30", En_LOHRatioField::None},
                          Ratio{"1.30", "0.70", En_LOHRatioField::Upper}, Ratio{"", "1.30", En_LOHRatioField::Lower},
                          Ratio{"abc", "x", En_LOHRatioField::Lower}, Ratio{"0.7", "1,3", En_LOHRatioField::Upper}})
        EXPECT_EQ(CheckLOHRatioTexts(c.lower, c.upper), c.field) << c.lower << " " << c.upper;
    struct Shift {
        const char *text, *message;
    };
    // Both ends of the range are allowed, and a tiny negative value such as -0.0000005 still
    // counts as zero, while -0.01 is refused. An empty message means the text is accepted.
    for (const Shift c : {Shift{"5", ""}, Shift{"0", ""}, Shift{"-0.0000005", ""}, Shift{" 2.5", ""},
                          Shift{"5.01", "Shift distance should be within 0~5 bps!"},
                          Shift{"-0.01", "Shift distance should be within 0~5 bps!"},
                          Shift{"abc", "abcis not a valid real number!"}, Shift{"", "is not a valid real number!"}})
        EXPECT_EQ(CheckLOHShiftText(c.text), c.message) << c.text;
}

// A unit whose locus results are set by hand, over markers of dyes 0 and 1.
struct St_PlotUnit {
    // Unit is built from the addresses of the options, sample and reference, and its records point
    // at loci of this panel. Members are destroyed in reverse order, so Unit has to stay declared
    // last to go before everything it refers to.
    ClPanel Panel;
    std::unique_ptr<ClSample> Sample = MakeTestSample(5000);
    St_TraceCompareOption CompareOption;
    St_CompareReference Reference;
    St_LOHOption Option;
    std::unique_ptr<ClLOHCompareUnit> Unit;
    // Each pair is a ratio and a state, one per marker. State 1 is LOH and 2 is a ratio without
    // LOH; the tests pair state 0 with the ratio -1 for a marker that has no result.
    St_PlotUnit(const std::vector<std::pair<float, int>> &results, float upper = 1.3f)
    {
        Option.MaxLOHRatio = upper;
        Unit = std::make_unique<ClLOHCompareUnit>(&CompareOption, &Option, Sample.get(), &Reference);
        for (size_t i = 0; i < results.size(); ++i) {
            // Even markers go to dye 0 and odd ones to dye 1, so hiding one dye removes every
            // second marker.
            ClLocus *locus = AddTestLocus(Panel, ("M" + std::to_string(i)).c_str(), int(i % 2));
            // The two bins of marker i lie at 100 + 50i and 120 + 50i, which puts its middle at
            // 110 + 50i.
            AddTestBin(*locus, "A", 100.0f + 50.0f * float(i), 0.5f, 0.5f);
            AddTestBin(*locus, "B", 120.0f + 50.0f * float(i), 0.5f, 0.5f);
            St_LOHLocusData *d = Unit->LocusData.New();
            d->Locus = locus;
            d->LOHRatio = results[i].first;
            d->LOHState = uint8_t(results[i].second);
        }
    }
    std::vector<ClLocus *> Markers() const { return Panel.Loci.GetVector(); }
};

// Covers which markers get a point, how high a large ratio is drawn and how the vertical range
// follows from the cap and the missing ratios.
TEST(LOHStatPlot, PointsCapAndAxes)
{
    struct Case {
        const char *what;
        std::vector<std::pair<float, int>> results;
        float upper;
        std::vector<bool> dyes;
        std::vector<double> y; // per point
        double yMin, yMax;
    };
    const std::vector<bool> both{true, true};
    // The axis runs from 0 to the cap with a tenth of that span added at each end: a cap of 2.5
    // gives -0.25 to 2.75, and 3.0 gives -0.3 to 3.3. A shown marker without a ratio lowers the
    // bottom to -1, so the span is 3.5 and the limits become -1.35 and 2.85. A hidden dye's marker
    // has no such effect, as the last case shows.
    const Case cases[] = {
        {"ratios within the cap", {{1.0f, 2}, {0.4f, 1}}, 1.3f, both, {1.0, 0.4}, -0.25, 2.75},
        {"a ratio of 100 drawn at 2.5", {{100.0f, 1}}, 1.3f, both, {2.5}, -0.25, 2.75},
        {"upper 2.0: cap 3.0", {{100.0f, 1}}, 2.0f, both, {3.0}, -0.3, 3.3},
        {"no ratio: no point, bottom -1", {{-1.0f, 0}, {-1.0f, 0}}, 1.3f, both, {}, -1.35, 2.85},
        {"no marker shown", {{1.0f, 2}, {0.4f, 1}}, 1.3f, {false, false}, {}, -0.25, 2.75},
        {"dye 1 hidden", {{1.0f, 2}, {-1.0f, 0}}, 1.3f, {true, false}, {1.0}, -0.25, 2.75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_PlotUnit u(c.results, c.upper);
        const St_LOHStatPlot plot = BuildLOHStatPlot(u.Unit.get(), c.dyes, u.Markers());
        ASSERT_EQ(plot.Points.size(), c.y.size());
        for (size_t k = 0; k < c.y.size(); ++k)
            EXPECT_NEAR(plot.Points[k].Y, c.y[k], 1e-6) << k;
        EXPECT_NEAR(plot.YMin, c.yMin, 1e-6);
        EXPECT_NEAR(plot.YMax, c.yMax, 1e-6);
        // The horizontal range is the same in every case, even when there are no points, so it
        // doesn't depend on the markers drawn.
        EXPECT_EQ(plot.XMin, 0);
        EXPECT_EQ(plot.XMax, 499);
        EXPECT_FLOAT_EQ(plot.Upper, c.upper);
    }
    // The point of a marker: its record's; x in the middle of the marker; colours by state.
    St_PlotUnit u({{1.0f, 2}, {-1.0f, 0}, {0.3f, 1}});
    // Marker 1 has no ratio and gets no point, so point numbers and record numbers part here:
    // point 1 belongs to record 2.
    const St_LOHStatPlot plot = BuildLOHStatPlot(u.Unit.get(), both, u.Markers());
    ASSERT_EQ(plot.Points.size(), 2u);
    EXPECT_EQ(plot.Points[1].Record, 2);
    EXPECT_TRUE(plot.Points[1].IsLOH);
    EXPECT_FALSE(plot.Points[0].IsLOH);
    // Marker 2 has its bins at 200 and 220, so the middle is 210.
    EXPECT_NEAR(plot.Points[1].X, 210.0, 1e-4);
    // The search returns the index into Points, here 1, not the marker's own index 2.
    EXPECT_EQ(FindLOHStatPoint(plot, *u.Unit, u.Markers()[2]), 1);
    EXPECT_EQ(FindLOHStatPoint(plot, *u.Unit, u.Markers()[1]), -1) << "a marker without a point";
    // Only the given markers.
    EXPECT_EQ(BuildLOHStatPlot(u.Unit.get(), both, {u.Markers()[2]}).Points.size(), 1u);
    // A null unit is allowed and gives a plot that reports having none.
    EXPECT_FALSE(BuildLOHStatPlot(nullptr, both, u.Markers()).HasUnit);
}

// The overlay is the reference sample's trace for one dye, moved left by the shift and, if asked,
// scaled by the unit's normalisation factor for that dye.
TEST(LOHOverlay, ColourShiftAndNormalisation)
{
    const TColorValue colour = LOHOverlayColor();
    EXPECT_EQ(RedOf(colour), 247);
    EXPECT_EQ(GreenOf(colour), 101);
    EXPECT_EQ(BlueOf(colour), 101);

    struct Case {
        const char *what;
        std::vector<bool> dyes;
        float factor, shift;
        bool normalise;
        int dye;
        // Expected multiplier on the reference trace; 1.0 means that the heights are taken over
        // unchanged.
        double scale;
    };
    // A factor close to 1 is ignored: 1.04 leaves the trace as it is, while 1.06 is applied. The
    // dye is the first one shown, so three shown dyes give 0, only the third gives 2 and none
    // gives -1.
    const Case cases[] = {
        {"factor 1.04 unscaled", {true, true, true}, 1.04f, 0, true, 0, 1.0},
        {"factor 1.06 scaled", {true, true, true}, 1.06f, 0, true, 0, 1.06},
        {"normalisation off", {true, true, true}, 1.5f, 0, false, 0, 1.0},
        {"shift 0.5 bp", {true}, 1.0f, 0.5f, true, 0, 1.0},
        {"only dye 2 shown", {false, false, true}, 1.0f, 0, true, 2, 1.0},
        {"no dye shown", {false, false, false}, 1.0f, 0, true, -1, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_NamedSamples s{"N1", "T1"};
        // Gives dye 2 a known height at the point checked below, as the test peaks are added to
        // dye 0 only.
        s[0]->AlleleData.Traces.At(2, 1000) = 700;
        ClLOHCompareGroup group;
        ClLOHCompareSet *set = group.FindOrCreateCompareSet(s.Samples, {true, false});
        group.SetPanel(&s.Panel);
        set->SetReference(s[0]);
        ClLOHCompareUnit *unit = group.FindUnit(s[1]);
        // All five dyes get the same factor, so the expected scale doesn't depend on which dye is
        // picked.
        for (int d = 0; d < 5; ++d)
            unit->PeakNormalization[d] = c.factor;
        const St_LOHOverlay overlay = BuildLOHOverlay(unit, c.dyes, c.shift, c.normalise);
        ASSERT_EQ(overlay.Dye, c.dye);
        if (c.dye < 0) {
            EXPECT_TRUE(overlay.X.empty());
            // Without a dye there is no trace, and the checks below would index an empty list.
            continue;
        }
        const DynMatrix &m = s[0]->AlleleData.Traces;
        ASSERT_EQ(int(overlay.X.size()), m.GetColCount());
        const int peak = 1000;
        // Point 1000 lies at 100 bp. A shift of 0.5 puts it at 99.5, and point 1005, which was at
        // 100.5, lands on 100.
        EXPECT_NEAR(overlay.X[size_t(peak)], 100.0 - c.shift, 1e-6);
        EXPECT_NEAR(overlay.Y[size_t(peak)], m.At(c.dye, peak) * c.scale, 1e-2);
        if (c.shift > 0) {
            EXPECT_NEAR(overlay.X[size_t(peak + 5)], 100.0, 1e-6) << "5 points to the left";
        }
    }
    // This unit's compare reference was never given a sample, so there is no trace to overlay, and
    // the result is the same -1 as for no shown dye.
    St_PlotUnit noReference({{1.0f, 2}});
    EXPECT_EQ(BuildLOHOverlay(noReference.Unit.get(), {true}, 0, true).Dye, -1);
    LOHConfig() = St_LOHConfig();
}

} // namespace

namespace {

// Three samples against the first as control, on two markers of dye 0 and 1:
// the second retains both alleles, the third lost allele 2 at marker M1.
struct St_ReportFixture : St_LOHTestGroup {
    // Report is attached to the base class's Project and Group. As a member of the derived struct
    // it is destroyed before them.
    ClLOHReport Report;

    St_ReportFixture()
    {
        ClLocus *m0 = AddTestLocus(Panel, "M0", 0);
        AddTestBin(*m0, "10", 100.0f);
        AddTestBin(*m0, "11", 104.0f);
        ClLocus *m1 = AddTestLocus(Panel, "M1", 1);
        AddTestBin(*m1, "20", 200.0f);
        AddTestBin(*m1, "21", 204.0f);
        // Heights at M1 only; M0 is balanced in all three samples. For the third sample 200 / 1000
        // against the control's 1000 / 1000 gives the ratio 0.20 that the rows expect.
        const int heights[3][2] = {{1000, 1000}, {1000, 1000}, {1000, 200}};
        for (int i = 0; i < 3; ++i) {
            ClSample &s = AddSample(3000);
            AddTestPeak(s, 0, 100.0f, 1000, 3000, "10");
            AddTestPeak(s, 0, 104.0f, 1000, 3000, "11");
            AddTestPeak(s, 1, 200.0f, heights[i][0], 2000, "20");
            AddTestPeak(s, 1, 204.0f, heights[i][1], 2000, "21");
        }
        // The comparison reads the peaks, so it has to run after all samples have theirs and
        // before the report is built from its results.
        CompareS1AndS2WithS0();
        Report.AttachProject(&Project);
        Report.SetGroup(&Group);
    }

    // Returns one grid row as texts, fixed columns included, so that a whole row can be compared
    // at once. The grid takes the column before the row.
    std::vector<std::string> Row(int row)
    {
        std::vector<std::string> texts;
        for (int c = 0; c < Report.Grid.GetColCount(); ++c)
            texts.push_back(Report.Grid.GetText(c, row));
        return texts;
    }
    // The rows come from the collected samples, so collecting goes first. Settings and disabled
    // flags must be in place before this call.
    void Build()
    {
        Report.CollectSamples();
        Report.BuildReport();
    }
};

using TRow = std::vector<std::string>;

TEST(LOHReportRows, ContentsRowsAndNumbers)
{
    struct Case {
        const char *what;
        St_LOHReportSettings settings;
        bool disableFirstSample;
        std::vector<TRow> rows;
    };
    // ShowLOHRatio is on by default, so this asks for all five contents, whereas clearing it below
    // leaves none.
    St_LOHReportSettings all;
    all.ShowAlleleName = all.ShowPeakHeight = all.ShowPeakArea = all.ShowPeakStartEnd = true;
    St_LOHReportSettings onlyLOH;
    onlyLOH.ShowOnlyLOH = true;
    St_LOHReportSettings none;
    none.ShowLOHRatio = false;
    // Rows 0 and 1 are headers: the marker's name stands over the first of its columns only, and
    // the contents are below. In "1.1-R" the first number is the set, the second the sample's
    // place in it, and -R marks the reference. Peak limits lie 1.5 to each side, so the peak at
    // 100 reads 98.5-101.5.
    const Case cases[] = {
        {"the LOH ratio by default",
         St_LOHReportSettings(),
         false,
         {{"", "", "M0", "M1"},
          {"", "", "LOH Ratio", "LOH Ratio"},
          {"1.1-R", "S0.fsa", "1.00", "1.00"},
          {"1.2", "S1.fsa", "1.00", "1.00"},
          {"1.3", "S2.fsa", "1.00", "0.20"}}},
        {"every content in the fixed order",
         all,
         false,
         {{"", "", "M0", "", "", "", "", "M1", "", "", "", ""},
          {"", "", "Allele Name", "Peak Height", "Peak Area", "Peak Start & End", "LOH Ratio", "Allele Name",
           "Peak Height", "Peak Area", "Peak Start & End", "LOH Ratio"},
          {"1.1-R", "S0.fsa", "10:11", "1000:1000", "3000:3000", "98.5-101.5 : 102.5-105.5", "1.00", "20:21",
           "1000:1000", "2000:2000", "198.5-201.5 : 202.5-205.5", "1.00"},
          {"1.2", "S1.fsa", "10:11", "1000:1000", "3000:3000", "98.5-101.5 : 102.5-105.5", "1.00", "20:21",
           "1000:1000", "2000:2000", "198.5-201.5 : 202.5-205.5", "1.00"},
          {"1.3", "S2.fsa", "10:11", "1000:1000", "3000:3000", "98.5-101.5 : 102.5-105.5", "1.00", "20:21",
           "1000:200", "2000:2000", "198.5-201.5 : 202.5-205.5", "0.20"}}},
        {"only LOH: every row kept, cells without LOH blank",
         onlyLOH,
         false,
         {{"", "", "M0", "M1"},
          {"", "", "LOH Ratio", "LOH Ratio"},
          {"1.1-R", "S0.fsa", "", ""},
          {"1.2", "S1.fsa", "", ""},
          {"1.3", "S2.fsa", "", "0.20"}}},
        {"no content: a column per marker with its name",
         none,
         false,
         {{"", "", "M0", "M1"}, {"", "", "", ""}, {"1.1-R", "S0.fsa", "", ""}, {"1.2", "S1.fsa", "", ""},
          {"1.3", "S2.fsa", "", ""}}},
        {"a disabled sample gets no row and numbers skip nothing",
         St_LOHReportSettings(),
         true,
         {{"", "", "M0", "M1"},
          {"", "", "LOH Ratio", "LOH Ratio"},
          {"1.1-R", "S0.fsa", "1.00", "1.00"},
          {"1.2", "S2.fsa", "1.00", "0.20"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_ReportFixture f;
        f.Report.Settings = c.settings;
        // Index 1 is S1, the first sample after the control. It is disabled after the comparison
        // has run, so the row is dropped when the report is made, and S2 moves up from 1.3 to 1.2.
        if (c.disableFirstSample)
            f.Samples[1]->Status.Disabled = 1;
        f.Build();
        ASSERT_EQ(f.Report.Grid.GetRowCount(), int(c.rows.size()));
        for (size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(f.Row(int(r)), c.rows[r]) << "row " << r;
        EXPECT_EQ(f.Report.Grid.FixedRows, 2);
        EXPECT_EQ(f.Report.Grid.FixedCols, 2);
        EXPECT_EQ(f.Report.Grid.GetColWidth(0), 45);
        EXPECT_EQ(f.Report.Grid.GetColWidth(1), 100);
    }
}

TEST(LOHReportRows, ColoursMarkersAndFileName)
{
    St_ReportFixture f;
    f.Build();
    // Header cells black, LOH cells in the dye's colour, others grey.
    EXPECT_EQ(f.Report.CellColor(2, 0), MakeColor(0, 0, 0));
    // Cells are addressed by column, then row. Column 1 is a fixed column, so the file name is
    // black even in the row of the sample with LOH.
    EXPECT_EQ(f.Report.CellColor(1, 4), MakeColor(0, 0, 0));
    // Column 3 is M1, on dye 1, and row 4 is S2, the only sample that lost an allele. The same row
    // under M0 and the row above under M1 stay grey.
    EXPECT_EQ(f.Report.CellColor(3, 4), DyeColorTable[1]);
    EXPECT_EQ(f.Report.CellColor(2, 4), MakeColor(128, 128, 128));
    EXPECT_EQ(f.Report.CellColor(3, 3), MakeColor(128, 128, 128));
    // A ratio-chart click moves the current cell to the marker's column in the current row.
    f.Report.LocateMarker(f.Panel.Loci.GetItem(1));
    // Row 2 is the first row below the two headers; locating a marker changes only the column. M1
    // is in column 3, after two fixed columns and M0's single one, and it also becomes the marker
    // filter.
    EXPECT_EQ(f.Report.Grid.Row, 2);
    EXPECT_EQ(f.Report.Grid.Col, 3);
    EXPECT_EQ(f.Report.GetMarkerFilter(), f.Panel.Loci.GetItem(1));

    // Only an extension in the last part of the path is removed: the dot in the folder "v1.2"
    // stays, and "a.b.pfx" loses just ".pfx". Both kinds of slash occur, and an empty project name
    // leaves the suffix alone.
    for (const auto &[file, name] :
         {std::pair<std::string, std::string>{"C:\\runs\\tumour.BFP", "C:\\runs\\tumour_LOH_Report.txt"},
          {"/runs/v1.2/patient", "/runs/v1.2/patient_LOH_Report.txt"},
          {"/runs/a.b.pfx", "/runs/a.b_LOH_Report.txt"},
          {"", "_LOH_Report.txt"}}) {
        f.Project.FileName = file;
        EXPECT_EQ(f.Report.GetDefaultFileName(), name) << file;
    }
    std::ostringstream header;
    f.Report.WriteHeader(header);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // first line without fixing the rest of the header.
    EXPECT_EQ(header.str().rfind("LOH Analysis Report\n", 0), 0u);
    // The header ends with an empty line, which sets it apart from whatever is written next.
    EXPECT_EQ(header.str().substr(header.str().size() - 2), "\n\n");

    // Without a group nothing is collected.
    f.Report.SetGroup(nullptr);
    EXPECT_EQ(f.Report.CollectSamples(), 0);
}

} // namespace
