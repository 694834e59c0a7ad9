// The allele chart without a window, on the Identifiler plate called against
// the kit's panel and bins: overlay geometry, label rows, magnification, the
// peak table, selection, the scripted edit session and the recall scopes.

#include "AlleleViewFixtures.h"
#include "app/project/SampleSteps.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "reports/allele/ReportDrawing.h"
#include "settings/FragConfig.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/allele/AlleleEditor.h"
#include "views/allele/AlleleRecall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// Fixed metrics let the tests state pixel positions as numbers: the expectations below count 6 px
// a character ("12.3" is 24 px wide) and 13 px a line.
const ClFixedTextMetrics Metrics;

// A chart of one sample on a memory surface, with the given dyes shown.
struct St_Chart {
    // Each dye is used as an index into the flags, so it must be below MaxViewChannels. The
    // default width gives a plot of 4000 px that starts at x = 40 and ends at y = 340.
    explicit St_Chart(ClSample *sample, std::initializer_list<int> dyes, int width = 4000)
    {
        surface.Plot = {40, 40, width, 300};
        frame.SetData(sample);
        char flags[MaxViewChannels] = {};
        for (int dye : dyes)
            flags[dye] = 1;
        frame.ShowChannels(flags, MaxViewChannels);
        // The frame's own X range becomes the visible window, so a test begins from a known axis
        // and narrows it with Window where it needs to.
        float from = 0;
        float to = 0;
        frame.GetXRange(from, to);
        frame.SetAxisRange(from, to, 0, 0);
    }
    // Sets the axis on the surface and not through the frame. A test that needs the frame to react
    // to the new window calls ChartScrolled afterwards.
    void Window(double from, double to) { surface.SetAxisRange(En_ChartAxis::Top, from, to); }
    // Must stay declared before frame: members are built in this order, and frame is constructed
    // from the surface.
    ClMemoryChartSurface surface;
    TAlleleChartFrame frame{surface};
};

// Bins lie 4 apart and are labelled from "10" upwards, so MakeLocus("vWA", 148, 3) holds "10" at
// 148, "11" at 152 and "12" at 156. With bins = 0 the locus stays empty, which the marker box test
// uses.
ClLocus MakeLocus(const char *name, float first, int bins)
{
    ClLocus locus;
    // snprintf cuts a long name to the array and still terminates it.
    std::snprintf(locus.MarkerTitle, sizeof locus.MarkerTitle, "%s", name);
    for (int b = 0; b < bins; ++b) {
        auto *bin = new St_Allele;
        bin->Size = first + 4.0f * float(b);
        bin->SetLabel(std::to_string(b + 10));
        locus.Add(bin);
    }
    return locus;
}

} // namespace

// Runs DrawMarkerBox over five axis windows. 1000 px for 100 bp makes 10 px a bp, so in the
// clipped case about half a bp plus the padding is left, a few pixels against the 42 px of the
// seven-letter name, and no box is drawn.
TEST(AlleleOverlayTest, MarkerBoxesFollowTheAxisAndClipToThePlot)
{
    struct Case {
        const char *what;
        double axisMin, axisMax;
        bool labels;
        int bins;
        bool drawn;
        int left, right, top;
    };
    // Locus of bins 100..108 (range 99.5..108.5 before UpdateRange pads it).
    const Case cases[] = {
        {"inside", 50, 150, true, 3, true, -1, -1, 40 - 18 - 16},
        {"no axis labels", 50, 150, false, 3, true, -1, -1, 40 - 2 - 16},
        {"clipped narrower than the name", 108, 208, true, 3, false, 0, 0, 0},
        {"without bins", 50, 150, true, 0, false, 0, 0, 0},
        {"empty span", 100, 100.0005, true, 3, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClLocus locus = MakeLocus("D8S1179", 100, c.bins);
        St_OverlayGeometry g;
        g.Plot = {10, 40, 1000, 200};
        g.AxisMin = c.axisMin;
        g.AxisMax = c.axisMax;
        g.AxisLabelsShown = c.labels;
        TOverlayList out;
        St_SurfaceRect box;
        EXPECT_EQ(DrawMarkerBox(g, locus, Metrics, false, true, out, &box), c.drawn);
        // A box that is not drawn must add nothing at all, neither a frame without a name nor a
        // name without a frame.
        if (!c.drawn) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        // The limits are read from the locus because they include its padding; the bins alone
        // would put the expected edges too far inside.
        float low = 0, high = 0;
        locus.GetRange(low, high);
        EXPECT_EQ(box.Left, g.XPixel(low));
        EXPECT_EQ(box.Right(), g.XPixel(high));
        // The box stands above the plot top at 40. Axis labels take 18 px between them, giving 40
        // - 18 - 16 = 6; without labels the gap is 2 px, giving 22.
        EXPECT_EQ(box.Top, c.top);
        EXPECT_EQ(box.Height, 16);
        // The order counts: the frame comes first and the caption is drawn over it.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].Pen, OverlayColors::Green);
        EXPECT_EQ(out[1].Caption, "D8S1179");
    }
}

TEST(AlleleOverlayTest, BinMarksSitOnThePlotEdgesInTheDyeColour)
{
    ClLocus locus = MakeLocus("vWA", 100, 2);
    // A dye other than 0 shows that the colour is taken from the locus and is not a default.
    locus.DyeIndex = 3;
    St_OverlayGeometry g;
    g.Plot = {0, 20, 1000, 100};
    g.AxisMin = 90;
    g.AxisMax = 190;
    TOverlayList out;
    DrawBinMarks(g, locus, out);
    // Each of the two bins adds six items. Items 4 and 5 are the first bin's bars at the top and
    // bottom edge, so a change in the order of drawing needs new indices here.
    ASSERT_EQ(out.size(), 2u * 6u);
    const St_OverlayItem &topBar = out[4];
    // The bin at 100 reaches half a bp to each side. At 10 px a bp from 90 that is about px 95 to
    // 105, and the bar starts one pixel further in.
    EXPECT_EQ(topBar.X1, g.XPixel(99.5) + 1);
    EXPECT_EQ(topBar.X2, g.XPixel(100.5));
    // One pixel below the plot top at 20; the bottom bar ends on the plot's bottom edge, 20 + 100
    // = 120.
    EXPECT_EQ(topBar.Y1, 21);
    EXPECT_EQ(topBar.Fill, DyeChartColor(3));
    EXPECT_EQ(out[5].Y2, 120);
}

TEST(AlleleOverlayTest, MagnifyMultipliersPickTheNearestStep)
{
    // The steps are 1, 2, 3, 5 and 8. A ratio of 4 lies midway between 3 and 5 and takes the lower
    // one, 7 goes up to 8, and ratios beyond the ends stay at 1 or 8.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {7, 8}, {10, 8}, {40, 8}};
    for (auto [ratio, multiplier] : cases)
        EXPECT_EQ(MagnifyMultiplierOf(ratio), multiplier) << ratio;
}

TEST(AlleleOverlayTest, MarkerMagnificationScalesTheWeakMarkers)
{
    ClPanel panel;
    for (auto [name, first] : {std::pair{"A", 10.0f}, std::pair{"B", 30.0f}}) {
        auto *locus = new ClLocus(MakeLocus(name, first, 2));
        panel.Loci.Add(locus);
    }
    // Ten points make one bp here: index 100 falls on marker A with its bins at 10 and 14, and
    // index 310 falls on B with its bins at 30 and 34.
    std::vector<float> trace(600, 0.5f);
    trace[100] = 1000; // A is tall
    trace[310] = 240;  // B: ratio trunc(1000 / 240 + 0.5) = 4 -> 3
    std::vector<int> multipliers;
    std::vector<float> scaled;
    ComputeMarkerMagnification(panel, 0, trace.data(), int(trace.size()), 0, 600, multipliers, scaled);
    ASSERT_EQ(multipliers.size(), 2u);
    // The tallest marker is the measure for the others and keeps its own scale.
    EXPECT_EQ(multipliers[0], 1);
    EXPECT_EQ(multipliers[1], 3);
    // 240 * 3 = 720. The multiplier changes the points inside the marker's range; index 500 lies
    // outside both markers and keeps its 0.5.
    EXPECT_FLOAT_EQ(scaled[310], 720);
    EXPECT_FLOAT_EQ(scaled[320], 3); // below 1 counts as 1
    EXPECT_FLOAT_EQ(scaled[500], 0.5f);
}

TEST(AlleleOverlayTest, LabelRowsStackCollapseAndGuardTheMargin)
{
    // The labels hold pointers into this vector, so it gets its full size at once and must not
    // grow afterwards.
    std::vector<St_AllelePeak> peaks(8);
    std::vector<St_LabelInput> labels(peaks.size());
    for (size_t k = 0; k < peaks.size(); ++k) {
        peaks[k].Size = 100.0f + float(k); // 1 bp apart: crowded at 10 px per bp
        labels[k].Peak = &peaks[k];
        labels[k].Lines = {"12.3"};
    }
    St_OverlayGeometry g;
    g.Plot = {0, 0, 1000, 200};
    g.AxisMin = 50;
    g.AxisMax = 150;
    g.ChartHeight = 300;
    // Width 24 + 4: the next label needs (trunc((28 + 24) / 2) + 8) / 10 = 3.4 bp.
    St_LabelLayout wide = LayoutAlleleLabels(g, labels, Metrics, 8, 0, 10);
    // Neighbours are 1 bp apart but 3.4 bp are needed, so labels 1 to 3 each open a new row. Label
    // 4 is 4 bp from label 0 and fits beside it in row 0 again.
    EXPECT_EQ(wide.Row[0], 0);
    EXPECT_EQ(wide.Row[1], 1);
    EXPECT_EQ(wide.Row[2], 2);
    EXPECT_EQ(wide.Row[3], 3);
    EXPECT_EQ(wide.Row[4], 0);
    EXPECT_EQ(wide.MaxRow, 3);
    EXPECT_EQ(wide.BoxHeight, 13 - 1 + 3);
    // The last argument limits the rows. The same labels need four, so with a limit of 3 the
    // layout gives up stacking and puts all of them in row 0.
    St_LabelLayout collapsed = LayoutAlleleLabels(g, labels, Metrics, 8, 0, 3);
    EXPECT_EQ(collapsed.MaxRow, 0);
    for (size_t k = 0; k < peaks.size(); ++k)
        EXPECT_EQ(collapsed.Row[k], 0);
    // Four rows of 16 px plus 2 are 66 px, 22 percent of 300; adding 0.9 before the truncation
    // rounds most fractions up. Ten rows in 100 px would be 162 percent and are held at 85, and a
    // chart without height gives -1.
    EXPECT_DOUBLE_EQ(AlleleLabelMarginPercent(3, 16, 300), std::trunc((4 * 16 + 2) * 100.0 / 300 + 0.9));
    EXPECT_DOUBLE_EQ(AlleleLabelMarginPercent(9, 16, 100), 85);
    EXPECT_DOUBLE_EQ(AlleleLabelMarginPercent(3, 16, 0), -1);
}

// Runs the chart tests on the one plate shared by the whole program. Edits made by one test remain
// for the next, so tests take their counts at the start and compare against those instead of fixed
// numbers.
class AlleleChartTest : public ::testing::Test {
protected:
    // Puts back the global settings that the tests rely on or change, such as the column hidden by
    // the peak table test. A failed ASSERT here keeps the test body from running on a plate that
    // was not called.
    void SetUp() override
    {
        ASSERT_TRUE(plate.Ran);
        FragConfig.DoDataEditHistoryRecord = true;
        FragConfig.MaxAlleleLabelLayer = 5;
        PeakTableColumnVisible = DefaultPeakTableColumns;
    }
    St_CalledPlate &plate = CalledPlate();
};

// Checks the ladder from the panel's side: for each control bin it looks for a peak with that
// label and marker, then for the label among the texts drawn. One chart per dye is needed because
// labels are drawn for one dye, the one LabelDye returns.
TEST_F(AlleleChartTest, EveryBinOfTheLadderHasItsLabelledPeakOnScreen)
{
    ClSample &ladder = *plate.Ladder();
    ASSERT_NE(ladder.Panel, nullptr);
    int bins = 0;
    for (int dye = 0; dye < 4; ++dye) {
        // The size standard's dye carries no markers to compare.
        if (dye == ladder.Status.StandardDye)
            continue;
        St_Chart chart(&ladder, {dye}, 8000);
        ASSERT_EQ(chart.frame.LabelDye(), dye);
        TOverlayList out;
        const St_OverlayGeometry g = chart.frame.Geometry();
        chart.frame.DrawAlleleLabels(g, Metrics, out);
        std::multiset<std::pair<int, std::string>> shown;
        for (const St_OverlayItem &item : out)
            if (item.Kind == St_OverlayItem::Text)
                shown.insert({item.X1, item.Caption});
        // The positions are dropped here; what remains is the set of texts drawn for this dye. The
        // link between label and marker is checked on the peaks below.
        std::set<std::string> captions;
        for (const auto &s : shown)
            captions.insert(s.second);
        for (int l = 0; l < ladder.Panel->Loci.GetCount(); ++l) {
            ClLocus *locus = ladder.Panel->Loci.GetItem(l);
            if (locus->DyeIndex != dye)
                continue;
            for (int b = 0; b < locus->GetCount(); ++b) {
                const St_Allele *bin = locus->GetItem(b);
                // Bins not marked as control are not expected to have a peak in the ladder.
                if (!bin->Control)
                    continue;
                ++bins;
                // Label and marker must both match, since different markers of a dye can use the
                // same allele names.
                const St_AllelePeak *labelled = nullptr;
                for (const St_AllelePeak *peak : chart.frame.GetDisplayPeaks())
                    if (peak->Dye == dye && !peak->Deleted && peak->GetLabel() == bin->GetLabel() &&
                        peak->MarkerName == locus->GetMarkerTitle())
                        labelled = peak;
                ASSERT_NE(labelled, nullptr) << locus->GetMarkerTitle() << " " << bin->GetLabel();
                EXPECT_GE(labelled->Size, g.AxisMin);
                EXPECT_LE(labelled->Size, g.AxisMax);
                EXPECT_TRUE(captions.count(bin->GetLabel())) << bin->GetLabel();
            }
        }
    }
    // Guards the loops themselves: with an empty panel or no control bins, none of the checks
    // above would run and the test would pass.
    EXPECT_GT(bins, 150);
}

// Sorts the overlay items by shape, colour and place, as they carry no other mark of their
// purpose. The counts rise by 1 for each condition that holds.
TEST_F(AlleleChartTest, OverlaysOfTheLadderHoldMarkersBinsBarsAndLabels)
{
    St_Chart chart(plate.Ladder(), {0}, 2000);
    double margin = 0;
    const TOverlayList out = chart.frame.BuildOverlay(Metrics, margin);
    int boxes = 0, bars = 0, labels = 0;
    for (const St_OverlayItem &item : out) {
        // A green frame that ends at or above the plot top is a marker box; the position keeps out
        // green items inside the plot.
        boxes += item.Kind == St_OverlayItem::Rect && item.Framed && item.Pen == OverlayColors::Green &&
                 item.Y2 <= chart.surface.Plot.Top;
        // A peak's bar is light grey and covers the full height of the plot.
        bars += item.Kind == St_OverlayItem::Rect && item.Fill == OverlayColors::LightGrey &&
                item.Y1 == chart.surface.Plot.Top && item.Y2 == chart.surface.Plot.Bottom();
        labels += item.Kind == St_OverlayItem::Text && item.Y1 > chart.surface.Plot.Bottom();
    }
    EXPECT_EQ(boxes, 4); // D8S1179, D21S11, D7S820, CSF1PO
    EXPECT_GT(bars, 40);
    // Each bar has its label under the plot, so the two counts must agree for this chart's single
    // dye.
    EXPECT_EQ(labels, bars);
    // The label rows need some margin, and 85 percent is the most AlleleLabelMarginPercent gives.
    EXPECT_GT(margin, 0);
    EXPECT_LE(margin, 85);
}

TEST_F(AlleleChartTest, ThePeakTableHasFifteenCellsNumberedPerDyeAndCopiesAll)
{
    St_Chart chart(plate.PositiveControl(), {0, 1});
    const auto &rows = chart.frame.Rows();
    ASSERT_FALSE(rows.empty());
    int previousDye = -1;
    int expected = 0;
    for (const auto &row : rows) {
        ASSERT_EQ(row.Cells.size(), size_t(PeakTableColumnCount));
        ASSERT_EQ(row.Colours.size(), size_t(PeakTableColumnCount));
        // The numbering starts again with each dye. Setting 0 here makes the increment below
        // expect 1 for the first row of the new dye.
        if (row.Peak->Dye != previousDye)
            expected = 0;
        previousDye = row.Peak->Dye;
        EXPECT_EQ(row.Caption, std::to_string(++expected));
        // TableIndex is the peak's place in the sample's whole list and not the row number; the
        // two differ when a dye or a peak is not shown.
        EXPECT_EQ(row.TableIndex, plate.PositiveControl()->AlleleData.AllelePeaks.IndexOf(row.Peak));
        EXPECT_EQ(row.Colours[ptcDye], DyeChartColor(row.Peak->Dye));
        if (row.Cells[ptcQuality] == "Pass") {
            EXPECT_EQ(row.Colours[ptcQuality], OverlayColors::Green);
        }
    }
    // Shows that the second dye has rows too and comes after the first, without which the restart
    // of the numbering would go untested.
    EXPECT_EQ(rows.back().Peak->Dye, 1);
    // Hiding a column sets its width to 0 but leaves the copied text alone: each line still has
    // the full count of tabs. SetUp shows the column again for the next test.
    PeakTableColumnVisible[ptcArea] = false;
    EXPECT_EQ(chart.frame.ColumnWidths()[ptcArea], 0);
    std::istringstream text(chart.frame.CopyTableText());
    std::string line;
    size_t lines = 0;
    while (std::getline(text, line)) {
        ++lines;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), PeakTableColumnCount);
    }
    EXPECT_EQ(lines, rows.size());
}

TEST_F(AlleleChartTest, ScrollToSizeMovesTheWindowOnlyForSizesOutsideIt)
{
    St_Chart chart(plate.PositiveControl(), {0});
    struct Case {
        double size;
        bool moved;
        double from, to;
    };
    // The limits 100 and 200 count as inside. For a size outside, the window keeps its span of 100
    // and places the size a tenth from the nearer edge: 50 gives 40..140 and 300 gives 210..310.
    const Case cases[] = {{100, false, 100, 200}, {200, false, 100, 200}, {150, false, 100, 200},
                          {50, true, 40, 140}, {300, true, 210, 310}};
    for (const Case &c : cases) {
        // Each case starts from the same window, as the one before may have moved it.
        chart.Window(100, 200);
        EXPECT_EQ(chart.frame.ScrollToSize(float(c.size)), c.moved) << c.size;
        double a = 0, b = 0;
        chart.frame.GetHorizontalRange(a, b);
        EXPECT_NEAR(a, c.from, 1e-3);
        EXPECT_NEAR(b, c.to, 1e-3);
    }
}

// With no plot height a division by it must not happen. The Y range still has to come out with a
// top above its bottom, and the margin is -1, the value AlleleLabelMarginPercent gives for height
// 0.
TEST_F(AlleleChartTest, GuardsOfAZeroHighChart)
{
    St_Chart chart(plate.Ladder(), {0});
    chart.surface.Plot.Height = 0;
    int yMin = 0, yMax = 0;
    chart.frame.SetAutoYByAllele(true);
    EXPECT_TRUE(chart.frame.CalcYRange(yMin, yMax));
    EXPECT_GT(yMax, yMin);
    double margin = 0;
    chart.frame.BuildOverlay(Metrics, margin);
    EXPECT_EQ(margin, -1);
}

// Drives the chart through five edits of one peak and one insertion, with hooks in place of the
// dialogs. Each edit has to add one history record and send one notification.
TEST_F(AlleleChartTest, AScriptedEditSessionRecordsOneHistoryItemEach)
{
    ClSample &sample = *plate.PositiveControl();
    St_Chart chart(&sample, {0});
    // The hook stands in for the editor dialog, and returning true accepts it. The call returns
    // the earlier hook, which is put back at the end so that later tests do not get this one.
    const auto editor = SetAlleleEditorHook([](St_AllelePeak &peak, ClPanel *, const char *, bool insert) {
        if (!insert)
            peak.SetAlleleName("99");
        return true;
    });
    const auto comments = SetCommentEditorHook([](std::string &text) {
        text = "checked by hand";
        return true;
    });
    // Histories and peaks are parallel lists: a peak's history sits at the peak's own index. A
    // peak that is not in the list gives -1.
    auto historyOf = [&](const St_AllelePeak *peak) {
        const int index = sample.AlleleData.AllelePeaks.IndexOf(peak);
        return index < 0 ? -1 : sample.AlleleEditHistories[size_t(index)].GetCount();
    };
    std::vector<int> kinds;
    chart.frame.OnPeaksChanged = [&](TAlleleChartFrame *, int kind, St_AllelePeak **, int) { kinds.push_back(kind); };
    St_AllelePeak *peak = chart.frame.Rows().at(2).Peak;
    const std::string originalName = peak->AlleleName;
    // The peak may already have records from earlier tests on the shared plate, so all indices
    // below count from here.
    const int before = historyOf(peak);
    // The click methods work on the selected peak, so the selection has to come first.
    chart.frame.SelectPeak(peak);
    chart.frame.EditAlleleClick();
    EXPECT_STREQ(peak->AlleleName, "99");
    chart.frame.DeleteClick();
    EXPECT_TRUE(peak->Deleted);
    // A deleted peak stays in the table at its row and turns grey, which is what lets it be
    // undeleted.
    EXPECT_EQ(chart.frame.Rows().at(2).Colours[ptcSize], OverlayColors::Grey);
    chart.frame.UndeleteClick();
    EXPECT_FALSE(peak->Deleted);
    chart.frame.ConfirmClick();
    EXPECT_TRUE(peak->Confirmed);
    chart.frame.EditCommentsClick();
    EXPECT_NE(std::string(peak->Comment).find("checked by hand"), std::string::npos);
    EXPECT_EQ(historyOf(peak), before + 5);
    // This reference is good until the insertion below, which adds an entry to AlleleEditHistories
    // and could move the others.
    const St_AlleleEditHistory &history =
        sample.AlleleEditHistories[size_t(sample.AlleleData.AllelePeaks.IndexOf(peak))];
    const uint8_t expectedKinds[] = {aeEditAllele, aeDeleteAllele, aeUndeleteAllele, aeConfirmAllele, aeCommentAllele};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(history.GetItem(before + k)->GetOperation(), GetAlleleEditOperationName(expectedKinds[k]));
        EXPECT_GT(history.GetItem(before + k)->GetTime(), 0);
        EXPECT_EQ(history.GetItem(before + k)->GetModule(), TAlleleChartFrame::Caller);
    }
    // Each record holds the value before its edit.
    EXPECT_EQ(std::string(history.GetItem(before)->OldValue.AlleleName), originalName);
    // The deletion is the second record, so it holds the name from the first edit, "99", with
    // Deleted still 0. The undeletion after it holds Deleted 1.
    EXPECT_STREQ(history.GetItem(before + 1)->OldValue.AlleleName, "99");
    EXPECT_EQ(history.GetItem(before + 1)->OldValue.Deleted, 0);
    EXPECT_EQ(history.GetItem(before + 2)->OldValue.Deleted, 1);
    EXPECT_EQ(history.GetItem(before + 3)->OldValue.Confirmed, 0);
    EXPECT_EQ(std::string(history.GetItem(before + 4)->OldValue.Comment).find("checked by hand"), std::string::npos);

    // An insert away from every peak enters the table with its own history.
    chart.frame.SelectPeak(nullptr);
    chart.Window(80, 90);
    const int count = sample.AlleleData.AllelePeaks.GetCount();
    // The middle of a window from 80 to 90 is 85, the size expected for the new peak.
    chart.frame.PressAt(chart.surface.Plot.Left + chart.surface.Plot.Width / 2, chart.surface.Plot.Top + 10);
    chart.frame.InsertAlleleClick(chart.surface.Plot.Left + chart.surface.Plot.Width / 2);
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetCount(), count + 1);
    ASSERT_NE(chart.frame.GetSelectedPeak(), nullptr);
    EXPECT_NEAR(chart.frame.GetSelectedPeak()->Size, 85, 0.01);
    // The insertion itself is the new peak's first record. The list of histories grows together
    // with the list of peaks, or the indices of the two would no longer agree.
    EXPECT_EQ(historyOf(chart.frame.GetSelectedPeak()), 1);
    EXPECT_EQ(sample.AlleleEditHistories.size(), size_t(count + 1));
    EXPECT_EQ(kinds, (std::vector<int>{aeEditAllele, aeDeleteAllele, aeUndeleteAllele, aeConfirmAllele,
                                       aeCommentAllele, aeInsertAllele}));
    EXPECT_TRUE(chart.frame.IsEdited());
    SetAlleleEditorHook(editor);
    SetCommentEditorHook(comments);
}

// Checks which menu items are open, first for one selected peak and then for a range of peaks.
TEST_F(AlleleChartTest, MenuStateFollowsSelectionAndRange)
{
    St_Chart chart(plate.PositiveControl(), {0});
    St_AllelePeak *peak = chart.frame.Rows().at(0).Peak;
    chart.frame.SelectPeak(peak);
    auto state = chart.frame.MenuState();
    EXPECT_TRUE(state.EditAllele);
    EXPECT_TRUE(state.Delete);
    // The peak is not deleted, so there is nothing to undelete, and inserting is closed while a
    // peak is selected.
    EXPECT_FALSE(state.Undelete);
    EXPECT_FALSE(state.InsertAllele);
    EXPECT_TRUE(state.TableItems);
    chart.frame.SetRangeSelection(chart.surface.Plot.Left, chart.surface.Plot.Right());
    EXPECT_FALSE(chart.frame.RangePeaks().empty());
    state = chart.frame.MenuState();
    // Editing a name needs one single peak. Undelete is open for a range although the peak checked
    // above was not deleted.
    EXPECT_FALSE(state.EditAllele);
    EXPECT_TRUE(state.Undelete);
    chart.frame.ClearRangeSelection();
}

namespace {

// Allele calling that fails with an exception.
class ClThrowingSteps : public ClSampleSteps {
public:
    // Keeps a reference to the inner steps without owning them, so they must outlive this object.
    explicit ClThrowingSteps(ClSampleSteps &inner) : m_inner(inner) {}
    void ProcessRawData(ClSample &s, const St_DataProcOption &o, uint8_t stage) override { m_inner.ProcessRawData(s, o, stage); }
    bool CallSizes(ClSample &s, const St_DataProcOption &o, bool keep) override { return m_inner.CallSizes(s, o, keep); }
    bool MatchLadder(ClSample &s) override { return m_inner.MatchLadder(s); }
    // The one step that does not forward. The others go to the inner steps, so a recall gets as
    // far as the calling before it fails.
    bool CallAlleles(ClSample &, const St_DataProcOption &, int, ClLocus *, const uint8_t *) override
    {
        throw std::runtime_error("calling failed");
    }
    void SubtractBaseline(ClMatrixData &layer) override { m_inner.SubtractBaseline(layer); }
    bool RefineSizeMatch(ClSample &s, const St_DataProcOption &o, const std::vector<float> &a,
                         const std::vector<float> &b, int m) override
    {
        return m_inner.RefineSizeMatch(s, o, a, b, m);
    }
    void RefreshAlleleLists(ClSample &s) override { m_inner.RefreshAlleleLists(s); }
    bool MatchLadderPeaks(ClSample &s, const ClPanel &p, int d, int w, std::vector<int> &a,
                          std::vector<int> &b) override
    {
        return m_inner.MatchLadderPeaks(s, p, d, w, a, b);
    }
    bool NormalizeDyeIntensity(ClSample &s, uint8_t st, int d, float &e, float &l) override
    {
        return m_inner.NormalizeDyeIntensity(s, st, d, e, l);
    }
    void RemeasureAlleleAreas(ClSample &s, int d) override { m_inner.RemeasureAlleleAreas(s, d); }
    bool WriteToStream(std::ostream &o, const ClSample &s) override { return m_inner.WriteToStream(o, s); }
    bool ReadFromStream(std::istream &i, ClSample &s) override { return m_inner.ReadFromStream(i, s); }
    bool WriteChunk(std::ostream &o, const ClSample &s, const char (&t)[4]) override { return m_inner.WriteChunk(o, s, t); }
    bool ReadChunk(std::istream &i, ClSample &s, const char (&t)[4], int32_t off) override
    {
        return m_inner.ReadChunk(i, s, t, off);
    }

private:
    ClSampleSteps &m_inner;
};

} // namespace

// Checks which samples each recall mode gathers and how a request is filled from the mode and the
// marker.
TEST_F(AlleleChartTest, RecallScopesCollectTheirSamples)
{
    ClTableChartController controller;
    St_Chart first(plate.Ladder(), {0});
    St_Chart second(plate.PositiveControl(), {0});
    std::vector<ClSample *> samples;
    TAlleleChartFrame *current = nullptr;
    ClProject &project = *plate.Project;
    // Modes that depend on charts fail without them: the controller has no chart yet in the first
    // call and is missing in the second.
    EXPECT_FALSE(CollectRecallSamples(rmOpenedSamples, project, &controller, samples, current));
    EXPECT_FALSE(CollectRecallSamples(rmCurrentSample, project, nullptr, samples, current));
    controller.AddChart(&first.frame);
    controller.AddChart(&second.frame);
    controller.SetActiveChart(&second.frame);
    struct Case {
        int mode;
        std::vector<ClSample *> expected;
    };
    // The first three modes take the whole project whatever charts are open. The opened samples
    // come in the order in which the charts were added, and the current sample is that of the
    // active chart.
    const Case cases[] = {
        {rmAllSamples, project.Samples.GetVector()},
        {rmMarker, project.Samples.GetVector()},
        {rmDyes, project.Samples.GetVector()},
        {rmOpenedSamples, {plate.Ladder(), plate.PositiveControl()}},
        {rmCurrentSample, {plate.PositiveControl()}},
    };
    for (const Case &c : cases) {
        // The same vector serves all cases, so the function has to replace what it holds and not
        // add to it.
        EXPECT_TRUE(CollectRecallSamples(c.mode, project, &controller, samples, current)) << c.mode;
        EXPECT_EQ(samples, c.expected) << c.mode;
    }
    EXPECT_EQ(current, &second.frame);

    ClLocus *marker = project.Panel.Loci.GetItem(0);
    char flags[MaxViewChannels] = {1, 0, 1};
    controller.SetChannelVisibility(flags, MaxViewChannels);
    St_RecallAlleleOption request = MakeRecallRequest(rmMarker, &controller, 5, marker);
    EXPECT_EQ(request.Mode, 1);
    EXPECT_EQ(request.GetMarker(), marker);
    EXPECT_EQ(request.DyeFlags[0], 1);
    EXPECT_EQ(request.DyeFlags[1], 0);
    // The same marker is passed again, but a request by dyes must not keep it.
    request = MakeRecallRequest(rmDyes, &controller, 5, marker);
    EXPECT_EQ(request.Mode, 2);
    EXPECT_EQ(request.Marker, nullptr);
    // The charts are destroyed before the controller, which was declared first, so they are taken
    // out of it while they still exist.
    controller.RemoveChart(&first.frame);
    controller.RemoveChart(&second.frame);
}

// Lets the calling throw in the middle of a recall and checks that the drawing of reports is not
// left suspended. After that it checks the two outcomes that end a recall early.
TEST_F(AlleleChartTest, RecallResumesReportDrawingWhenCallingFails)
{
    ClTableChartController controller;
    St_Chart chart(plate.PositiveControl(), {0});
    controller.AddChart(&chart.frame);
    controller.SetActiveChart(&chart.frame);
    ClThrowingSteps throwing(*GetSampleSteps());
    // The installed steps are a local object, so the previous ones must be back before the test
    // ends.
    ClSampleSteps *previous = SetSampleSteps(&throwing);
    St_RecallContext context;
    context.Project = plate.Project.get();
    context.Controller = &controller;
    context.HasAlleleReport = true;
    int refreshed = 0;
    // Returning true stands for confirmed options, so the recall goes on to the calling without a
    // dialog.
    context.ShowOptions = [](ClProject &, int, St_RecallAlleleOption &) { return true; };
    context.Refresh = [&](int, TAlleleChartFrame *) { ++refreshed; };
    // The exception has to reach the caller. EXPECT rather than ASSERT lets the test go on to
    // restore the steps if it does not.
    EXPECT_THROW(RunAlleleRecall(rmCurrentSample, context), std::runtime_error);
    EXPECT_FALSE(ReportDrawingSuspended);
    // A recall that failed must not refresh views as if it had results.
    EXPECT_EQ(refreshed, 0);
    SetSampleSteps(previous);
    context.ShowOptions = [](ClProject &, int, St_RecallAlleleOption &) { return false; };
    EXPECT_EQ(RunAlleleRecall(rmCurrentSample, context), En_RecallOutcome::Cancelled);
    controller.RemoveChart(&chart.frame);
    ClTableChartController empty;
    context.Controller = &empty;
    // The options hook still answers false here. Getting NoScope and not Cancelled shows that the
    // samples are gathered before the options are asked for.
    EXPECT_EQ(RunAlleleRecall(rmOpenedSamples, context), En_RecallOutcome::NoScope);
}

TEST(AlleleEditorTest, TheLabelListPutsThePeaksOwnLabelInSizeOrder)
{
    ClPanel panel;
    auto *locus = new ClLocus(MakeLocus("vWA", 148, 3)); // "10" 148, "11" 152, "12" 156
    panel.Loci.Add(locus);
    struct Case {
        const char *what;
        float size;
        const char *allele;
        std::vector<std::string> labels;
        int labelIndex, nearest;
    };
    // LabelIndex points to the peak's own label and nearest to the closest bin: 152.3 puts "OL" at
    // index 2, after "11" at 152, which is the nearest at index 1. In the last case "12" is a bin
    // already and must not be listed twice.
    const Case cases[] = {
        {"off-ladder between bins", 152.3f, "OL", {"10", "11", "OL", "12"}, 2, 1},
        {"above every bin", 170.0f, "OL", {"10", "11", "12", "OL"}, 3, 2},
        {"a bin in another case", 156.1f, "12", {"10", "11", "12"}, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        St_AllelePeak peak;
        peak.Size = c.size;
        // The locus is called "vWA", so finding its bins shows that upper and lower case do not
        // matter for the marker.
        peak.SetMarkerName("VWA");
        peak.SetAlleleName(c.allele);
        const St_AlleleEditorState state = FillAlleleEditor(peak, &panel, false);
        EXPECT_EQ(state.Marker, "VWA");
        EXPECT_EQ(state.Labels, c.labels);
        EXPECT_EQ(state.LabelIndex, c.labelIndex);
        EXPECT_EQ(state.NearestIndex, c.nearest);
        EXPECT_TRUE(state.Confirm);
        EXPECT_TRUE(state.ConfirmEnabled);
    }
    St_AllelePeak lone;
    lone.Size = 100;
    lone.SetAlleleName("7");
    // Without a panel there are no bins, and the list holds just the peak's own label. With the
    // last argument true the confirmation is set and cannot be changed.
    const St_AlleleEditorState none = FillAlleleEditor(lone, nullptr, true);
    EXPECT_EQ(none.Labels, std::vector<std::string>{"7"});
    EXPECT_TRUE(none.Confirm);
    EXPECT_FALSE(none.ConfirmEnabled);
}

TEST(AlleleEditorTest, ReadingBackRefusesASizeThatIsNoNumber)
{
    St_AllelePeak peak;
    peak.Size = 150;
    // The size is checked before anything of these is stored: after "abc" the peak keeps both its
    // size and its unconfirmed state.
    EXPECT_FALSE(ReadAlleleEditor("11", "abc", true, peak));
    EXPECT_FLOAT_EQ(peak.Size, 150);
    EXPECT_EQ(peak.Confirmed, 0);
    // An accepted reading stores name, size and confirmation together and notes the confirmation
    // in the comment.
    EXPECT_TRUE(ReadAlleleEditor("11", "152.5", true, peak));
    EXPECT_FLOAT_EQ(peak.Size, 152.5f);
    EXPECT_STREQ(peak.AlleleName, "11");
    EXPECT_EQ(peak.Confirmed, 1);
    EXPECT_NE(std::string(peak.Comment).find("Confirmed"), std::string::npos);
}

TEST_F(AlleleChartTest, WithoutTheRightEveryEditIsRefusedAndNothingChanges)
{
    ClSample &sample = *plate.PositiveControl();
    St_Chart chart(&sample, {1});
    // Both hooks accept and change the data, so an edit that got past the refusal would show in
    // the comparisons at the end.
    const auto editor = SetAlleleEditorHook([](St_AllelePeak &peak, ClPanel *, const char *, bool) {
        peak.SetAlleleName("77");
        return true;
    });
    const auto comments = SetCommentEditorHook([](std::string &text) {
        text = "refused";
        return true;
    });
    St_AllelePeak *peak = chart.frame.Rows().at(1).Peak;
    // A copy of the values; peak itself goes on pointing into the sample.
    const St_AllelePeak before = *peak;
    const int count = sample.AlleleData.AllelePeaks.GetCount();
    const int index = sample.AlleleData.AllelePeaks.IndexOf(peak);
    const int histories = sample.AlleleEditHistories[size_t(index)].GetCount();
    struct Case {
        const char *right;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Edit Alleles", [&] { chart.frame.EditAlleleClick(); }},
        {"Delete Alleles", [&] { chart.frame.DeleteClick(); }},
        {"Confirm Alleles", [&] { chart.frame.ConfirmClick(); }},
        {"Confirm Alleles", [&] { chart.frame.ConfirmAllClick(); }},
        {"Comment Alleles", [&] { chart.frame.EditCommentsClick(); }},
        {"Insert Alleles", [&] {
             // Inserting is not open while a peak is selected, so the selection is cleared first
             // and put back afterwards.
             chart.frame.SelectPeak(nullptr);
             chart.frame.InsertAlleleClick(chart.surface.Plot.Left + 5);
             chart.frame.SelectPeak(peak);
         }},
    };
    // Turns the check of rights on. The setting is global and must be off again before the other
    // tests make their edits.
    FragConfig.DoSecurityProtect = true;
    chart.frame.SelectPeak(peak);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right);
        // The messages are collected for the whole plate; clearing them ties the one message
        // expected below to this case.
        plate.Messages.shown.clear();
        c.run();
        ASSERT_EQ(plate.Messages.shown.size(), 1u);
        EXPECT_NE(plate.Messages.shown[0].text.find(std::string("\"") + c.right + "\" is refused."), std::string::npos);
    }
    FragConfig.DoSecurityProtect = false;
    // Comparing the bytes of the plain data part covers all its fields at once, including any
    // added later.
    EXPECT_EQ(std::memcmp(static_cast<const St_AllelePeakData *>(peak), static_cast<const St_AllelePeakData *>(&before),
                          sizeof(St_AllelePeakData)),
              0);
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetCount(), count);
    EXPECT_EQ(sample.AlleleEditHistories[size_t(index)].GetCount(), histories);
    EXPECT_FALSE(chart.frame.IsEdited());
    SetAlleleEditorHook(editor);
    SetCommentEditorHook(comments);
}

// Edits a name, then takes the old one back through the history. The recovery is a record of its
// own and holds "55", so it can be reversed in turn.
TEST_F(AlleleChartTest, ViewHistoryRecoversAnOldValueAndRecordsTheRecovery)
{
    ClSample &sample = *plate.PositiveControl();
    St_Chart chart(&sample, {2});
    St_AllelePeak *peak = chart.frame.Rows().at(0).Peak;
    const std::string original = peak->AlleleName;
    const auto editor = SetAlleleEditorHook([](St_AllelePeak &p, ClPanel *, const char *, bool) {
        p.SetAlleleName("55");
        return true;
    });
    chart.frame.SelectPeak(peak);
    chart.frame.EditAlleleClick();
    ASSERT_STREQ(peak->AlleleName, "55");
    const int index = sample.AlleleData.AllelePeaks.IndexOf(peak);
    St_AlleleEditHistory &history = sample.AlleleEditHistories[size_t(index)];
    // Counted after the edit, so the last of these records is the edit and holds the original
    // name.
    const int items = history.GetCount();
    size_t offered = 0;
    const auto viewer = SetEditHistoryHook(
        [&](const std::vector<St_ABT_RecoverableOperationHistoryItem *> &records,
            const St_ABT_RecoverableOperationHistoryItem *current) -> St_ABT_RecoverableOperationHistoryItem * {
            offered = records.size();
            EXPECT_EQ(current->GetOperation(), "Recover");
            // The returned record is the one to recover. The last offered is the edit just made,
            // whose old value is the name before it.
            return records.back();
        });
    chart.frame.ViewHistoryClick();
    EXPECT_EQ(offered, size_t(items));
    EXPECT_EQ(std::string(peak->AlleleName), original);
    ASSERT_EQ(history.GetCount(), items + 1);
    EXPECT_EQ(history.GetItem(items)->GetOperation(), "Recover");
    EXPECT_STREQ(history.GetItem(items)->OldValue.AlleleName, "55");
    SetEditHistoryHook(viewer);
    SetAlleleEditorHook(editor);
}

TEST_F(AlleleChartTest, TheProjectSavedAndOpenedAgainKeepsCallsAndHistories)
{
    ClSample &sample = *plate.PositiveControl();
    St_Chart chart(&sample, {3});
    St_AllelePeak *peak = chart.frame.Rows().at(0).Peak;
    chart.frame.SelectPeak(peak);
    chart.frame.DeleteClick();
    // The index identifies the peak in both projects, as saving and reading must keep the order of
    // the list.
    const int index = sample.AlleleData.AllelePeaks.IndexOf(peak);
    const int items = sample.AlleleEditHistories[size_t(index)].GetCount();
    ASSERT_GT(items, 0);
    const std::string path = (plate.Folder.Path() / "edited.fpj").string();
    ASSERT_TRUE(plate.Project->WriteProjectFile(path));
    ClProject reopened;
    ASSERT_TRUE(ReadProjectFile(reopened, path));
    // The reopened project is destroyed at the end of this test, so the shared plate is set as the
    // current one whatever the reading left there.
    SetCurrentProject(plate.Project.get());
    ClSample &copy = *reopened.Samples.GetItem(1);
    ASSERT_EQ(copy.AlleleData.AllelePeaks.GetCount(), sample.AlleleData.AllelePeaks.GetCount());
    const St_AllelePeak &kept = *copy.AlleleData.AllelePeaks.GetItem(index);
    EXPECT_EQ(kept.Deleted, 1);
    EXPECT_STREQ(kept.AlleleName, peak->AlleleName);
    // Both the count of histories and the position of each must survive, because a history is
    // linked to its peak by index alone.
    ASSERT_EQ(copy.AlleleEditHistories.size(), sample.AlleleEditHistories.size());
    EXPECT_EQ(copy.AlleleEditHistories[size_t(index)].GetCount(), items);
    EXPECT_EQ(copy.AlleleEditHistories[size_t(index)].GetItem(items - 1)->GetOperation(), "Delete Allele");
    // The plate is shared, so the peak is put back for the tests that follow; its history keeps
    // the records of both steps.
    chart.frame.UndeleteClick();
}

TEST(AlleleOverlayTest, PeakLabelsStackUpwardsAndStopAtTheTop)
{
    // Three peaks at one place: each box rises above the one before it; the
    // third finds no room under the top limit and takes the start position.
    std::vector<St_PeakLabel> labels(3);
    for (St_PeakLabel &label : labels) {
        label.PeakX = 100;
        label.PeakTop = 90;
        label.Lines = {"150.2", "812"};
    }
    TOverlayList out;
    DrawPeakLabelBoxes(labels, 0, 20, 200, Metrics, OverlayColors::LightGrey, out);
    std::vector<St_OverlayItem> boxes;
    for (const St_OverlayItem &item : out)
        if (item.Kind == St_OverlayItem::Rect)
            boxes.push_back(item);
    ASSERT_EQ(boxes.size(), 3u);
    // Two lines of 13 px and 2 px for the frame make a box 28 px high.
    const int b = 13 * 2 + 2;
    EXPECT_EQ(boxes[0].Y2, 85); // anchor 90 - 5, box above it
    EXPECT_EQ(boxes[0].Y2 - boxes[0].Y1, b);
    // The first box covers 57 to 85. The second has to start more than 24 px higher, and a third
    // above that would pass the limit of 20.
    EXPECT_GT(boxes[0].Y1 - boxes[1].Y1, b + 1 - 5);
    for (const St_OverlayItem &box : boxes)
        EXPECT_GE(box.Y1, 20);
    // "Peak Right": the box hangs below its anchor, to the right of the peak.
    out.clear();
    DrawPeakLabelBoxes({labels[0]}, 1, 20, 200, Metrics, OverlayColors::LightGrey, out);
    const auto box = std::find_if(out.begin(), out.end(), [](const St_OverlayItem &i) { return i.Kind == St_OverlayItem::Rect; });
    ASSERT_NE(box, out.end());
    // 3 px to the right of the peak at 100, with the top of the box level with the peak's top at
    // 90.
    EXPECT_EQ(box->X1, 103);
    EXPECT_EQ(box->Y1, 90);
}

TEST_F(AlleleChartTest, SetAxisKeepsAutoYByAllelesWhenYIsNotSet)
{
    ClTableChartController controller;
    St_Chart chart(plate.PositiveControl(), {0});
    controller.AddChart(&chart.frame);
    controller.SetAutoYByAllele(true);
    EXPECT_TRUE(chart.frame.GetAutoYByAllele());
    struct Case {
        bool setY;
        bool autoY, byAlleles;         // in
        bool autoYOut, byAllelesOut;   // out
    };
    // Without a Y range both modes stay as they were. Setting Y by hand ends both, since an
    // automatic scale would replace the values given.
    const Case cases[] = {
        {false, false, true, false, true},
        {false, false, false, true, false},
        {true, true, true, false, false},
    };
    for (const Case &c : cases) {
        // Puts the controller into the state the case starts from; the case before may have
        // switched the mode off.
        controller.SetAutoYByAllele(c.byAlleles);
        St_AxisRanges ranges;
        ranges.XFrom = 120;
        ranges.XTo = 180;
        ranges.YFrom = 0;
        ranges.YTo = 5000;
        ranges.SetY = c.setY;
        bool autoY = c.autoY;
        bool byAlleles = c.byAlleles;
        ApplyAlleleAxisRanges(controller, ranges, autoY, byAlleles);
        EXPECT_EQ(autoY, c.autoYOut);
        EXPECT_EQ(byAlleles, c.byAllelesOut);
        EXPECT_EQ(controller.GetAutoYByAllele(), c.byAllelesOut);
        double from = 0, to = 0;
        chart.frame.GetHorizontalRange(from, to);
        EXPECT_NEAR(from, 120, 1e-3);
        EXPECT_NEAR(to, 180, 1e-3);
    }
    // The last case is the one that sets Y, so its top of 5000 is what remains on the axis.
    double yMin = 0, yMax = 0;
    chart.frame.GetLeftRange(yMin, yMax);
    EXPECT_NEAR(yMax, 5000, 1e-3);
    controller.RemoveChart(&chart.frame);
}

TEST_F(AlleleChartTest, WithAutoYByAllelesTheTopFollowsTheTallestAlleleInView)
{
    St_Chart chart(plate.PositiveControl(), {0});
    // With the ordinary automatic Y off, the top found below can come from the allele mode alone.
    chart.frame.SetAutoY(false);
    chart.frame.SetAutoYByAllele(true);
    const St_AllelePeak *first = chart.frame.Rows().front().Peak;
    chart.Window(first->Size - 5, first->Size + 5);
    // Window changes the surface without telling the frame; this call makes it compute the Y range
    // for the peaks now in view.
    chart.frame.ChartScrolled();
    double yMin = 0, yMax = 0;
    chart.frame.GetLeftRange(yMin, yMax);
    EXPECT_GE(yMax, first->Height);
    // Some headroom above the peak is allowed, but less than half its height.
    EXPECT_LT(yMax, first->Height * 1.5);
    // A window without allele peaks keeps the trace maximum.
    chart.Window(500, 520);
    chart.frame.ChartScrolled();
    chart.frame.GetLeftRange(yMin, yMax);
    // The top must drop far below the earlier peak, which shows that the range is computed anew
    // and not kept from the last window.
    EXPECT_LT(yMax, first->Height / 4.0);
}

TEST_F(AlleleChartTest, InsertingOutsideTheDataWarnsAndLeavesTheTable)
{
    ClSample &sample = *plate.PositiveControl();
    St_Chart chart(&sample, {0});
    std::vector<std::string> warnings;
    const auto warning = SetChartWarningHook([&](const std::string &text) { warnings.push_back(text); });
    // The hook accepts the insertion, so a peak missing afterwards is due to the check of the data
    // range and not to a cancelled dialog.
    const auto editor = SetAlleleEditorHook([](St_AllelePeak &, ClPanel *, const char *caption, bool insert) {
        EXPECT_STREQ(caption, "Insert Allele Peak");
        EXPECT_TRUE(insert);
        return true;
    });
    const int count = sample.AlleleData.AllelePeaks.GetCount();
    // The clicks fall in the middle of each window, at -30 and at 5010, one before the data and
    // one beyond it.
    for (auto [from, to] : {std::pair{-40.0, -20.0}, std::pair{5000.0, 5020.0}}) {
        chart.Window(from, to);
        chart.frame.SelectPeak(nullptr);
        chart.frame.InsertAlleleClick(chart.surface.Plot.Left + chart.surface.Plot.Width / 2);
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{"Out of data range.", "Out of data range."}));
    EXPECT_EQ(sample.AlleleData.AllelePeaks.GetCount(), count);
    // A refused insertion must leave neither a peak nor an empty history, or the two lists would
    // no longer match by index.
    EXPECT_EQ(sample.AlleleEditHistories.size(), size_t(count));
    EXPECT_FALSE(chart.frame.IsEdited());
    // The warning hook refers to the local list of warnings, so it must be replaced before the
    // test returns.
    SetAlleleEditorHook(editor);
    SetChartWarningHook(warning);
}
