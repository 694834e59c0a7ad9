/*
 * Drives the panel editor's chart as a window would, with paints, tracked pointer positions,
 * presses, moves and key changes, and checks what it leaves in the edit state, the fake host and
 * the panel. One fixture ties these together: it builds a small two-dye panel and paints it, and
 * the tests take pixel positions from the boxes that paint recorded. A pointer step goes to Track
 * first, which settles what lies under it, and then to the mouse handler that acts on it. After a
 * change of axis, mode or panel the boxes are stale until the next paint. At the usual axis one
 * pixel is 0.125 bp, which is why so many drag limits are checked to within that amount.
 */
#include "editors/paneledit/PanelEditChart.h"

#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "tests/paneledit/PanelEditTestSupport.h"
#include "tests/sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Box = ClPanelEditChart::St_AlleleBox;
using Button = ClPanelEditChart::En_Button;
using Track = ClPanelEditChart::En_Track;

struct PanelEditChartTest : ::testing::Test {
    PanelEditChartTest() : chart(host, state)
    {
        panel = MakeTestPanel();
        chart.ResetForDyeCount(5);
        chart.SetPanel(panel.get());
        // Set after SetPanel, so that a test starts from this axis whatever attaching the panel
        // did to it.
        host.SetTopAxis(100, 200); // 8 pixels per bp
        Paint();
    }
    // The range check is a process-wide switch that some tests turn off; without this the setting
    // would leak into the tests that run after them.
    ~PanelEditChartTest() override { SetPanelRangeCheck(true); }

    // Building the overlay also renews the boxes behind LocusBoxes and AlleleBoxes, so this must
    // run before BoxOf can see a changed axis, mode or panel. The list is emptied first to let
    // label counts cover one paint only.
    void Paint()
    {
        overlay.clear();
        chart.BuildOverlay(metrics, overlay);
    }
    ClLocus *Marker(const char *name) const { return panel->FindLocus(name); }
    // The marker name must exist in the panel, since the result of the lookup is used without a
    // null check.
    St_Allele *Bin(const char *marker, int index) const { return Marker(marker)->GetItem(index); }
    // Returns a reference into the chart's own list, so a caller that paints before its last use
    // should keep a copy, as the drag tests do. A marker that was not drawn throws, which fails
    // the test at once instead of giving it a made-up position.
    const ClPanelEditChart::St_LocusBox &BoxOf(const ClLocus *marker) const
    {
        for (const auto &box : chart.LocusBoxes())
            if (box.Locus == marker)
                return box;
        throw std::runtime_error("marker not drawn");
    }
    const Box &BoxOf(const St_Allele *bin) const
    {
        for (const Box &box : chart.AlleleBoxes())
            if (box.Bin == bin)
                return box;
        throw std::runtime_error("bin not drawn");
    }
    // Markers have their own strip, so the height comes from the drawn box and not from the plot.
    int MarkerY(const ClLocus *marker) const
    {
        const auto &r = BoxOf(marker).Rect;
        return (r.Top + r.Bottom) / 2;
    }
    int PlotY() const { return host.Plot.Top + host.Plot.Height / 2; }

    // Hovers, presses, moves pixel by pixel and releases, painting between
    // steps as the chart does.
    void DragAlong(int x0, int y, int x1, Button button = Button::Left)
    {
        // The hover comes first so that the press finds the element under the pointer already
        // known, as with a real mouse.
        chart.Track(x0, y, Track::Move);
        // The button has to be passed on here too, because the drag kind depends on it: a marker's
        // edge gives Edge on a hover but Scale on a right press.
        chart.Track(x0, y, button == Button::Right ? Track::RightDown : Track::LeftDown);
        chart.MouseDown(button, false, x0, y);
        const int step = x1 > x0 ? 1 : -1;
        // Single-pixel steps let an element come right up to its limit before a step is refused;
        // one big jump could be refused as a whole. The end x1 is included. With x0 equal to x1,
        // step is -1 and the loop ends before its first move, leaving a plain click.
        for (int x = x0 + step; x != x1 + step; x += step) {
            chart.Track(x, y, Track::Move);
            chart.MouseMove(x, y);
            Paint();
        }
        chart.MouseUp(button, x1, y);
        Paint();
    }
    // The first flag of KeyDown and KeyUp stands for Shift, which switches edit mode, and the
    // second for Ctrl, which switches range mode.
    void Edit(bool on = true)
    {
        if (on)
            chart.KeyDown(true, false);
        else
            chart.KeyUp(true, false);
    }

    // The host and the state must stay declared before the chart, since members are built in this
    // order and the chart's constructor is given both.
    ClMemoryPanelEditHost host;
    ClPanelEditState state;
    ClPanelEditChart chart;
    std::unique_ptr<ClPanel> panel;
    ClFixedTextMetrics metrics;
    TOverlayList overlay;
    ClRecordingMessageSink messages;
};

// ---- layout ----

TEST_F(PanelEditChartTest, BinsAreDrawnWithinTheAxisInclusiveOfItsEnds)
{
    // A bin exactly on an axis end counts as inside. Moving each end inwards by 0.01 drops both
    // 110 and 140, although part of their windows would still be in view.
    struct Case {
        double min, max;
        std::vector<float> drawn;
    };
    const Case cases[] = {
        {110, 140, {110, 114, 118, 140}},
        {110.01, 139.99, {114, 118}},
        {100, 200, {110, 114, 118, 140, 144}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.min);
        host.SetTopAxis(c.min, c.max);
        Paint();
        std::vector<float> drawn;
        for (const Box &box : chart.AlleleBoxes())
            drawn.push_back(box.Bin->Size);
        EXPECT_EQ(drawn, c.drawn);
        int labels = 0;
        // Marker captions are text items too; only those that start below the plot are bin labels.
        for (const St_OverlayItem &item : overlay)
            labels += item.Kind == St_OverlayItem::Text && item.Y1 > host.Plot.Bottom();
        EXPECT_EQ(labels, int(c.drawn.size()));
    }
}

TEST_F(PanelEditChartTest, BinBoxWidthsFollowTheZoomAndTheTraceMode)
{
    // At 800 pixels, an axis of 4000 bp gives 0.2 pixels per bp, so half a bp would be 0.1 pixel
    // and is raised to 2. In gel mode 1000 bp gives 0.8 pixels for the 1 bp window, raised to 4.
    struct Case {
        bool gel;
        double min, max;
        int width;
    };
    const Case cases[] = {
        {false, 100, 200, 4},  // half a bp at 8 px/bp
        {false, 0, 4000, 2},   // less than 2 pixels: 2
        {true, 100, 200, 8},   // the window: 1 bp
        {true, 0, 1000, 4},    // a window narrower than 4 pixels: 4
        {true, 109, 111, 400}, // 1 bp at 400 px/bp is cut to the plot
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gel << " " << c.min << ".." << c.max);
        host.Gel = c.gel;
        host.SetTopAxis(c.min, c.max);
        Paint();
        const Box &box = BoxOf(Bin("M1", 0));
        EXPECT_EQ(box.Rect.Right - box.Rect.Left, std::min(c.width, host.Plot.Width));
        EXPECT_EQ(box.Rect.Top, host.Plot.Top);
        EXPECT_EQ(box.Rect.Bottom, host.Plot.Bottom());
    }
}

TEST_F(PanelEditChartTest, ADegenerateAxisDrawsAndRecordsNothing)
{
    // The axis is only 0.0005 bp wide. The fixture has already painted once, so empty lists also
    // prove that the boxes of the earlier paint were dropped.
    host.SetTopAxis(150, 150.0005);
    Paint();
    EXPECT_TRUE(chart.LocusBoxes().empty());
    EXPECT_TRUE(chart.AlleleBoxes().empty());
}

TEST_F(PanelEditChartTest, WithACurrentMarkerTheOthersAreInactiveAndCannotBeGrabbed)
{
    chart.SelectMarker("M2");
    // Selecting a marker zooms to it, so the axis is widened again to bring M1 back into view.
    host.SetTopAxis(100, 200);
    Paint();
    EXPECT_FALSE(BoxOf(Marker("M1")).Active);
    EXPECT_TRUE(BoxOf(Marker("M2")).Active);
    EXPECT_FALSE(BoxOf(Bin("M1", 1)).Active);
    // Edit mode is on so that the missing drag kind below can only come from the marker being
    // inactive.
    Edit();
    const Box &inactive = BoxOf(Bin("M1", 1));
    chart.Track(inactive.Rect.Left + 1, PlotY(), Track::Move);
    EXPECT_EQ(state.BinUnderPointer, nullptr);
    EXPECT_EQ(chart.DragKind(), En_PanelDragKind::Nothing);
    chart.Track(BoxOf(Marker("M1")).Rect.Left + 10, MarkerY(Marker("M1")), Track::Move);
    // An inactive marker is still reported as lying under the pointer, which a double-click on it
    // relies on; only the active pointer stays null.
    EXPECT_EQ(state.MarkerUnderPointer, Marker("M1"));
    EXPECT_EQ(state.ActiveMarkerUnderPointer, nullptr);
    EXPECT_EQ(chart.DragKind(), En_PanelDragKind::Nothing);
}

TEST_F(PanelEditChartTest, BinLabelsShowNameOrDefaultSizeAndSetTheBottomMargin)
{
    FragConfig.DecimalPrecision = 2;
    Paint();
    std::vector<std::string> labels;
    for (const St_OverlayItem &item : overlay)
        if (item.Kind == St_OverlayItem::Text && item.Y1 > host.Plot.Bottom())
            labels.push_back(item.Caption);
    // Markers by lower boundary, bins in order; the unnamed bin by its size.
    EXPECT_EQ(labels, (std::vector<std::string>{"10", "11", "12", "7", "144.00"}));
    // The precision is a global setting, so it is put back for the tests that follow.
    FragConfig.DecimalPrecision = 1;

    // The margin works out as 2000 / height, capped at 50: 400 gives 5, 100 gives 20 and 40 gives
    // exactly 50. A height of 30 would give about 67 and is capped, and a height of 0 takes the
    // cap as well.
    struct Case {
        int height, margin;
    };
    for (const Case c : {Case{400, 5}, Case{100, 20}, Case{40, 50}, Case{30, 50}, Case{0, 50}}) {
        host.ChartHeight = c.height;
        Paint();
        EXPECT_EQ(host.BottomMargin, c.margin) << c.height;
    }
}

// ---- panel manager operations ----

TEST_F(PanelEditChartTest, FitToPanelSpansTheShownDyesMarkersOrLeavesTheAxis)
{
    host.SetTopAxis(0, 1);
    chart.FitToPanel();
    // The span runs from M1's lower boundary to M2's upper one, with 15 bp added on each side.
    EXPECT_NEAR(host.Top[0], 109.4 - 15, 1e-4);
    EXPECT_NEAR(host.Top[1], 144.6 + 15, 1e-4);

    // No marker uses dye 3, so there is nothing to fit and the odd axis of 7 to 9 must survive.
    state.Dye = 3;
    host.SetTopAxis(7, 9);
    chart.FitToPanel();
    EXPECT_EQ(host.Top[0], 7);
    EXPECT_EQ(host.Top[1], 9);
}

TEST_F(PanelEditChartTest, FitToTheRealKitPanelCoversEveryMarkerOfTheDye)
{
    std::unique_ptr<ClPanel> kit = LoadIdentifilerPanel();
    chart.SetPanel(kit.get());
    for (int dye = 0; dye < 4; ++dye) {
        state.Dye = dye;
        chart.FitToPanel();
        Paint();
        std::vector<ClLocus *> markers;
        kit->GetLociOfDye(dye, markers);
        // Without this check a dye with no markers would compare zero with zero and pass.
        ASSERT_FALSE(markers.empty());
        size_t bins = 0;
        for (ClLocus *m : markers)
            bins += size_t(m->GetCount());
        // Bins outside the axis are not drawn, so equal counts mean that the fitted axis reaches
        // all bins of the dye.
        EXPECT_EQ(chart.AlleleBoxes().size(), bins) << dye;
        EXPECT_EQ(chart.LocusBoxes().size(), markers.size()) << dye;
    }
}

TEST_F(PanelEditChartTest, SelectingAMarkerSwitchesItsDyeAndZoomsToIt)
{
    // M3 is on dye 1 while dye 0 is shown, so the selection has to switch the dye as well as zoom,
    // here with a margin of 5 bp.
    chart.SelectMarker("M3");
    EXPECT_EQ(state.CurrentMarker, Marker("M3"));
    EXPECT_EQ(host.SwitchedTo, std::vector<int>{1});
    EXPECT_EQ(host.Rebuilds, 1);
    EXPECT_NEAR(host.Top[0], 119.4 - 5, 1e-4);
    EXPECT_NEAR(host.Top[1], 120.6 + 5, 1e-4);
    EXPECT_EQ(state.SelectedBin, Bin("M3", 0));
    EXPECT_EQ(host.Info, "[Maker Title]: M3\n[NucleotideRepeats]: 2\n[Boundary]: 119.4 - 120.6");

    // A name that matches no marker clears the marker and the bin selected before.
    chart.SelectMarker("m1"); // names are compared exactly
    EXPECT_EQ(state.CurrentMarker, nullptr);
    EXPECT_EQ(state.SelectedBin, nullptr);
}

TEST_F(PanelEditChartTest, AMarkerBeyondTheSamplesDyesCannotBeSelected)
{
    // With one dye the only valid index is 0, so M3 on dye 1 is out of reach. The panel is
    // attached again after the reset, in the same order as in the fixture.
    chart.ResetForDyeCount(1);
    chart.SetPanel(panel.get());
    chart.SelectMarker("M3");
    EXPECT_EQ(state.CurrentMarker, nullptr);
    // This stops the test when nothing was shown, because the next lines read the first message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The marker cannot be view with 1 color samples!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
}

TEST_F(PanelEditChartTest, TitleAndPanelInformation)
{
    EXPECT_EQ(chart.TitleText(), "Two Dyes");
    EXPECT_EQ(host.Info, "[Panel Name]: Two Dyes\n[Ploidy]: 2");
    chart.SetModified(true, false);
    EXPECT_EQ(chart.TitleText(), "Two Dyes *");
    chart.SetModified(false, false);
    EXPECT_EQ(chart.TitleText(), "Two Dyes");
    chart.SetPanel(nullptr);
    EXPECT_EQ(chart.TitleText(), "Panel");
    EXPECT_FALSE(chart.TitleAlert());
    chart.SetPanel(panel.get());
    Edit();
    EXPECT_TRUE(chart.TitleAlert());
}

// ---- hit test ----

TEST_F(PanelEditChartTest, HitTestGivesTheDragKindOfTheElementUnderThePointer)
{
    // A 6-pixel marker box: its only bin at 160 with half widths 0.3.
    auto *narrow = new ClLocus("N", 0, true);
    panel->Loci.Add(narrow);
    AddTestBin(*narrow, 160, "1", 0.275f);
    host.SetTopAxis(100, 200);
    Paint();
    const auto &wide = BoxOf(Marker("M1")).Rect;
    const auto &small = BoxOf(narrow).Rect;
    // The case for the narrow marker depends on this width: the box is too small to offer edges,
    // so a press near its side moves the marker instead.
    ASSERT_EQ(small.Right - small.Left, 6);
    const St_Allele *bin = Bin("M1", 1);
    const Box &binBox = BoxOf(bin);
    struct Case {
        const char *what;
        bool gel;
        int x, y;
        Track kind;
        En_PanelDragKind drag;
        bool binHit;
    };
    const int my = MarkerY(Marker("M1"));
    const int py = PlotY();
    // Right is the first pixel past a box, so Right + 1 is two pixels beside it and still hits,
    // while Right + 2 misses. The coordinates are copied into the table here, which keeps them
    // fixed while the loop repaints.
    const Case cases[] = {
        {"inside a marker", false, wide.Left + 10, my, Track::Move, En_PanelDragKind::Move, false},
        {"marker edge", false, wide.Left + 1, my, Track::Move, En_PanelDragKind::Edge, false},
        {"marker edge, right button", false, wide.Right - 1, my, Track::RightDown, En_PanelDragKind::Scale, false},
        {"narrow marker's edge", false, small.Left + 1, MarkerY(narrow), Track::Move, En_PanelDragKind::Move, false},
        {"2 pixels beside a bin", false, binBox.Rect.Right + 1, py, Track::Move, En_PanelDragKind::Move, true},
        {"3 pixels beside a bin", false, binBox.Rect.Right + 2, py, Track::Move, En_PanelDragKind::Nothing, false},
        {"empty plot", false, 600, py, Track::Move, En_PanelDragKind::Nothing, false},
        {"empty plot, gel", true, 600, py, Track::Move, En_PanelDragKind::NewBin, false},
        {"below the plot", true, 600, host.Plot.Bottom() + 3, Track::Move, En_PanelDragKind::Nothing, false},
    };
    Edit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host.Gel = c.gel;
        Paint();
        chart.Track(c.x, c.y, c.kind);
        EXPECT_EQ(chart.DragKind(), c.drag);
        // The comparison works both ways: the bin has to be found where a hit is expected and must
        // not be reported elsewhere.
        EXPECT_EQ(state.BinUnderPointer == bin, c.binHit);
        const bool resize = c.drag == En_PanelDragKind::Edge || c.drag == En_PanelDragKind::Scale;
        EXPECT_EQ(host.Cursor, resize ? En_PanelCursor::HorizontalResize : En_PanelCursor::Default);
    }
}

TEST_F(PanelEditChartTest, BinEdgesAreGrabbedOnlyInGelMode)
{
    host.Gel = true;
    Paint();
    Edit();
    // A copy, since the boxes are rebuilt further down when gel mode goes off.
    const Box box = BoxOf(Bin("M1", 1));
    chart.Track(box.Rect.Right, PlotY(), Track::Move);
    EXPECT_EQ(chart.DragKind(), En_PanelDragKind::Edge);
    // The gel box is 8 pixels wide, so 3 pixels in from the left is far enough from both edges to
    // count as its body.
    chart.Track(box.Rect.Left + 3, PlotY(), Track::Move);
    EXPECT_EQ(chart.DragKind(), En_PanelDragKind::Move);
    host.Gel = false;
    Paint();
    const Box narrow = BoxOf(Bin("M1", 1));
    // Outside gel mode the box has a fixed width that does not show the bin's window, so its side
    // only moves the bin.
    chart.Track(narrow.Rect.Right, PlotY(), Track::Move);
    EXPECT_EQ(chart.DragKind(), En_PanelDragKind::Move);
}

TEST_F(PanelEditChartTest, OutsideEditModeNothingIsDraggable)
{
    chart.Track(BoxOf(Marker("M1")).Rect.Left + 10, MarkerY(Marker("M1")), Track::Move);
    EXPECT_EQ(state.ActiveMarkerUnderPointer, Marker("M1"));
    EXPECT_EQ(chart.DragKind(), En_PanelDragKind::Nothing);
}

// ---- drags ----

TEST_F(PanelEditChartTest, AMarkerMovesUpToItsNeighboursLimitOnlyWhileRangeCheckIsOn)
{
    for (bool check : {true, false}) {
        SCOPED_TRACE(check);
        // The assignment frees the panel the chart still points to, so SetPanel has to follow
        // before anything else uses the chart. A fresh panel also undoes the move made by the
        // first pass.
        panel = MakeTestPanel();
        chart.SetPanel(panel.get());
        host.SetTopAxis(100, 200);
        SetPanelRangeCheck(check);
        Paint();
        Edit();
        ClLocus *m1 = Marker("M1");
        const int x = BoxOf(m1).Rect.Left + 10;
        DragAlong(x, MarkerY(m1), x + 300); // 37.5 bp to the right
        float lower = 0, upper = 0;
        m1->GetRange(lower, upper);
        // M2's lowest window edge is 139.5: the limit lies 0.1 bp before it.
        if (check) {
            EXPECT_LE(upper, 139.4f + 1e-4f);
            // A step past the limit is refused, so the marker ends less than one pixel, 0.125 bp,
            // short of it. Without the check it travels the full 37.5 bp, to 156.1.
            EXPECT_GT(upper, 139.4f - 0.125f);
        } else {
            EXPECT_NEAR(upper, 118.6f + 37.5f, 1e-3);
        }
        EXPECT_NEAR(m1->GetItem(2)->Size - m1->GetItem(0)->Size, 8, 1e-4) << "bins move together";
        EXPECT_TRUE(state.IsModified());
        EXPECT_EQ(host.TableFills.back(), state.SelectedBin);
        // Leaves edit mode, so that the next pass enters it anew with its own panel.
        Edit(false);
    }
}

TEST_F(PanelEditChartTest, ABinMovesBetweenItsNeighboursWindows)
{
    Edit();
    St_Allele *bin = Bin("M1", 1);
    const Box box = BoxOf(bin);
    const int x = box.Rect.Left + 1;
    DragAlong(x, PlotY(), x + 40); // 5 bp to the right; the next window starts at 117.5
    EXPECT_LT(bin->Size + bin->Right_Binning, 117.5f);
    // The centre must stay below 117.0 for its window to end before 117.5. Starting at 114 in
    // steps of 0.125, the last position that fits is 116.875, exactly one step below, hence the
    // extra 1e-4 for rounding.
    EXPECT_GT(bin->Size, 117.0f - 0.125f - 1e-4f);
    EXPECT_FLOAT_EQ(bin->DefSize, bin->Size);
    EXPECT_EQ(state.SelectedBin, bin) << "the pressed bin is selected";

    // The bin has moved, so its position is read again from the last paint.
    const int moved = BoxOf(bin).Rect.Left + 1;
    DragAlong(moved, PlotY(), moved - 100); // far to the left: the previous window ends at 110.5
    EXPECT_GT(bin->Size - bin->Left_Binning, 110.5f);
    EXPECT_LT(bin->Size, 111.0f + 0.125f + 1e-4f);
}

TEST_F(PanelEditChartTest, MarkerEdgesStayOutsideTheBinsWindows)
{
    Edit();
    ClLocus *m1 = Marker("M1");
    const auto r = BoxOf(m1).Rect;
    DragAlong(r.Left + 1, MarkerY(m1), r.Left + 60);
    // M1's first window starts at 110 - 0.5 = 109.5, and the drag of 59 pixels, about 7.4 bp,
    // would carry the boundary well past it.
    EXPECT_LE(m1->LowerBoundary, 109.5f);
    EXPECT_GT(m1->LowerBoundary, 109.5f - 0.125f - 1e-4f);

    const auto r2 = BoxOf(m1).Rect;
    DragAlong(r2.Right - 1, MarkerY(m1), r2.Right - 60);
    EXPECT_GE(m1->UpperBoundary, 118.5f);
    EXPECT_LT(m1->UpperBoundary, 118.5f + 0.125f + 1e-4f);

    const auto r3 = BoxOf(m1).Rect;
    DragAlong(r3.Right - 1, MarkerY(m1), r3.Right + 400); // towards M2
    // Going outwards the limit is the neighbour: 0.1 bp before M2's first window at 139.5.
    EXPECT_LE(m1->UpperBoundary, 139.4f + 1e-4f);
}

TEST_F(PanelEditChartTest, ScalingStopsAtOneBasePairPerBin)
{
    Edit();
    ClLocus *m1 = Marker("M1");
    const auto r = BoxOf(m1).Rect;
    // The right button on an edge scales the marker with its bins. The pointer goes almost to the
    // lower end, which would squeeze 9.2 bp into a fraction of one.
    DragAlong(r.Right - 1, MarkerY(m1), r.Left + 2, Button::Right);
    float lower = 0, upper = 0;
    m1->GetRange(lower, upper);
    // M1 has three bins, so its width must stay above 3 bp.
    EXPECT_GT(upper - lower, 3.0f);
    EXPECT_LT(upper, 118.6f);
    // Scaling holds the lower end, so the last bin has to travel further than the first.
    EXPECT_GT(118 - m1->GetItem(2)->Size, 110 - m1->GetItem(0)->Size) << "scaled towards the lower end";
    EXPECT_LT(m1->GetItem(1)->Size - m1->GetItem(0)->Size, 4.0f) << "the bins moved closer";
    for (int i = 1; i < m1->GetCount(); ++i)
        EXPECT_LT(m1->GetItem(i - 1)->Size, m1->GetItem(i)->Size);
}

TEST_F(PanelEditChartTest, BinWindowsKeepAPositiveWidthEvenWithoutRangeCheck)
{
    SetPanelRangeCheck(false);
    host.Gel = true;
    Paint();
    Edit();
    St_Allele *bin = Bin("M1", 1);
    const Box box = BoxOf(bin);
    // 30 pixels are 3.75 bp, far more than the half window of 0.5 bp, so the pointer passes the
    // bin's centre and the minimum half width of 0.1 bp has to stop the edge.
    DragAlong(box.Rect.Right, PlotY(), box.Rect.Right - 30);
    EXPECT_GT(bin->Right_Binning, 0.1f);
    EXPECT_LT(bin->Right_Binning, 0.1f + 0.125f + 1e-4f);
    const Box again = BoxOf(bin);
    DragAlong(again.Rect.Left, PlotY(), again.Rect.Left + 30);
    EXPECT_GT(bin->Left_Binning, 0.1f);
}

TEST_F(PanelEditChartTest, ADrawnBinStopsAtItsNeighbourAndGoesToTheBinDialog)
{
    host.Gel = true;
    Paint();
    struct Offer {
        float size, left, right;
        int dye;
    };
    std::vector<Offer> offers;
    ClLocus *created = nullptr;
    // Takes the place of the bin dialog: it records what the chart offers and returns a bin in a
    // marker of its own, whose change the chart must then report.
    chart.InsertBin = [&](ClPanel *p, float size, float left, float right, int dye) {
        offers.push_back({size, left, right, dye});
        // "New" in the dialog: the bin goes into a new marker.
        created = new ClLocus("NEW", dye, true);
        p->Loci.Add(created);
        return AddTestBin(*created, size, "x", left);
    };
    std::vector<ClLocus *> changed;
    state.OnMarkerChanged = [&](ClLocus *m) { changed.push_back(m); };
    Edit();
    const int from = 240;                                   // 125 bp
    const int neighbour = BoxOf(Bin("M2", 0)).Rect.Left;    // the 140 bp bin's window
    DragAlong(from, PlotY(), neighbour + 20);
    ASSERT_EQ(offers.size(), 1u);
    // The drawn window ends one pixel before the neighbour's. With that window starting at 139.5,
    // at pixel 356, the end is 355 or 139.375 bp, which gives a centre of 132.1875 and half widths
    // of 7.1875.
    const double to = 100 + (neighbour - 1 - host.Plot.Left) / 8.0;
    EXPECT_NEAR(offers[0].size, (125 + to) / 2, 1e-3);
    EXPECT_NEAR(offers[0].left, (to - 125) / 2, 1e-3);
    EXPECT_FLOAT_EQ(offers[0].left, offers[0].right);
    EXPECT_EQ(offers[0].dye, 0);
    EXPECT_EQ(chart.NewBin(), nullptr);
    EXPECT_TRUE(state.IsModified());
    EXPECT_EQ(changed, std::vector<ClLocus *>{created}) << "the new bin's marker is reported";
}

TEST_F(PanelEditChartTest, ReleasingShiftEndsADragAtOnce)
{
    Edit();
    ClLocus *m1 = Marker("M1");
    const int x = BoxOf(m1).Rect.Left + 10;
    const int y = MarkerY(m1);
    chart.Track(x, y, Track::LeftDown);
    chart.MouseDown(Button::Left, false, x, y);
    ASSERT_TRUE(chart.IsDragging());
    chart.MouseMove(x + 8, y);
    // Shift goes up while the button is still held; the later move must then find no drag to
    // continue.
    Edit(false);
    EXPECT_FALSE(chart.IsDragging());
    EXPECT_EQ(state.Mode, En_PanelEditMode::None);
    const float lower = m1->LowerBoundary;
    chart.MouseMove(x + 16, y);
    EXPECT_FLOAT_EQ(m1->LowerBoundary, lower);
}

TEST_F(PanelEditChartTest, UndoOfADragRestoresTheOldBounds)
{
    Edit();
    ClLocus *m1 = Marker("M1");
    float lower = 0, upper = 0;
    m1->GetRange(lower, upper);
    const int x = BoxOf(m1).Rect.Left + 10;
    DragAlong(x, MarkerY(m1), x + 40);
    // Makes sure the drag did change the marker, since otherwise the undo checks would pass
    // without any undo.
    ASSERT_NE(m1->LowerBoundary, lower);
    EXPECT_TRUE(chart.UndoDrag());
    EXPECT_FLOAT_EQ(m1->LowerBoundary, lower);
    EXPECT_FLOAT_EQ(m1->UpperBoundary, upper);
    EXPECT_FLOAT_EQ(m1->GetItem(0)->Size, 110);
    // Only one drag is kept, so a second undo has nothing to restore.
    EXPECT_FALSE(chart.UndoDrag());
}

TEST_F(PanelEditChartTest, WithoutTheEditRightShiftShowsTheRefusalEachTime)
{
    FragConfig.DoSecurityProtect = true;
    // The second round shows that the refusal is not limited to the first key press.
    for (int i = 0; i < 2; ++i) {
        Edit();
        EXPECT_EQ(state.Mode, En_PanelEditMode::None);
        Edit(false);
    }
    // Reset before the ASSERT below, which would leave the test early on failure and keep the
    // protection on for later tests.
    FragConfig.DoSecurityProtect = false;
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find("\"Edit Panel\" is refused."), std::string::npos);
}

// ---- range ----

TEST_F(PanelEditChartTest, ARangeGivesTheSameBinsInEitherDirectionClippedToThePlot)
{
    chart.KeyDown(false, true);
    ASSERT_EQ(state.Mode, En_PanelEditMode::Range);
    const int from = host.Plot.Left + 8 * 12;  // 112 bp
    const int to = host.Plot.Left + 8 * 42;    // 142 bp
    DragAlong(from, PlotY(), to);
    // Kept as copies, because the drag in the other direction overwrites the state's range and
    // bins.
    const St_PixelRect forward = state.Range;
    const std::vector<St_Allele *> bins = state.SelectedBins;
    // Between 112 and 142 bp lie 114, 118 and 140; the bins at 110 and 144 stay outside, and the
    // range crosses from M1 into M2.
    EXPECT_EQ(bins, (std::vector<St_Allele *>{Bin("M1", 1), Bin("M1", 2), Bin("M2", 0)}));
    DragAlong(to, PlotY(), from);
    EXPECT_EQ(state.Range.Left, forward.Left);
    EXPECT_EQ(state.Range.Right, forward.Right);
    EXPECT_EQ(state.SelectedBins, bins);
    EXPECT_EQ(state.Range.Top, host.Plot.Top + 1);
    EXPECT_EQ(state.Range.Bottom, host.Plot.Bottom() - 1);

    chart.Track(host.Plot.Left + 5, PlotY(), Track::LeftDown);
    chart.MouseDown(Button::Left, false, host.Plot.Left + 5, PlotY());
    // The pointer leaves the plot on the left and the range must stop at the plot's edge. What
    // remains covers about 100 to 100.6 bp, where there is no bin.
    for (int x = host.Plot.Left + 4; x >= 10; --x)
        chart.MouseMove(x, PlotY());
    chart.MouseUp(Button::Left, 10, PlotY());
    EXPECT_EQ(state.Range.Left, host.Plot.Left);
    EXPECT_TRUE(state.SelectedBins.empty());

    chart.KeyUp(false, true);
    EXPECT_TRUE(chart.HasRange()) << "the range stays after Ctrl";
    chart.Track(300, PlotY(), Track::LeftDown);
    chart.MouseDown(Button::Left, false, 300, PlotY());
    EXPECT_FALSE(chart.HasRange()) << "a left press clears it";
}

TEST_F(PanelEditChartTest, TheRubberBandIsRedWhileDrawnAndTheKeptRangeAqua)
{
    chart.KeyDown(false, true);
    chart.Track(200, PlotY(), Track::LeftDown);
    chart.MouseDown(Button::Left, false, 200, PlotY());
    chart.MouseMove(260, PlotY());
    TOverlayList band;
    chart.BuildRangeBand(band);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].Kind, St_OverlayItem::Hatch);
    EXPECT_EQ(band[0].Pen, OverlayColors::Red);
    chart.MouseUp(Button::Left, 260, PlotY());
    band.clear();
    chart.BuildRangeBand(band);
    // The band is drawn on its own only during the drag; once the button is up the range belongs
    // to the normal overlay, as its first item.
    EXPECT_TRUE(band.empty());
    Paint();
    ASSERT_FALSE(overlay.empty());
    EXPECT_EQ(overlay[0].Kind, St_OverlayItem::Hatch);
    EXPECT_EQ(overlay[0].Pen, OverlayColors::Aqua);
}

// ---- context menu and double-clicks ----

TEST_F(PanelEditChartTest, TheMenuOffersTheItemsOfWhatLiesUnderThePointer)
{
    using Items = ClPanelEditChart::St_MenuItems;
    // The set-up steps are functions so that they run in turn inside the loop, each one starting
    // from the state the case before it left behind.
    struct Case {
        const char *what;
        std::function<void()> setUp;
        std::function<bool(const Items &)> expect;
    };
    const int my = MarkerY(Marker("M1"));
    auto rightPress = [&](int x, int y) {
        chart.Track(x, y, Track::RightDown);
        chart.MouseDown(Button::Right, false, x, y);
    };
    const Case cases[] = {
        {"empty plot", [&] { rightPress(600, PlotY()); },
         [](const Items &i) { return i.InsertBin && !i.EditBin && !i.DeleteBin && !i.EditMarker && !i.CreateMarker; }},
        {"a bin", [&] { rightPress(BoxOf(Bin("M1", 0)).Rect.Left + 1, PlotY()); },
         [](const Items &i) { return i.EditBin && i.SetAsControl && i.DeleteBin && !i.InsertBin && !i.EditMarker; }},
        {"a marker", [&] { rightPress(BoxOf(Marker("M1")).Rect.Left + 10, my); },
         [](const Items &i) {
             return i.EditMarker && i.UpdateAlleles && i.DeleteMarker && !i.AdjustMarker && !i.EditBin && !i.InsertBin;
         }},
        {"the table", [&] { chart.TablePressed(true); },
         [](const Items &i) { return !i.InsertBin && i.SetValueToColumnEnabled; }},
        {"a range", [&] { state.Range = {100, 41, 200, 339}; },
         [](const Items &i) {
             return i.CreateMarker && i.ChangeMarker && i.DeleteAlleles && !i.EditBin && !i.EditMarker;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        EXPECT_TRUE(c.expect(chart.MenuItems()));
        EXPECT_TRUE(chart.AutoPopup());
    }
    // The last case left a range in the state, and its menu items would hide those of the single
    // bin.
    state.ClearRange();
    Bin("M1", 0)->Control = 1;
    chart.SelectBin(Bin("M1", 0));
    EXPECT_EQ(chart.MenuItems().SetAsControlCaption, "&Set As Non-Control");
    // AdjustMarker was not offered for the same marker above; the host having samples is what
    // brings it in.
    host.Samples = true;
    const int x = BoxOf(Marker("M1")).Rect.Left + 10;
    chart.Track(x, my, Track::RightDown);
    EXPECT_TRUE(chart.MenuItems().AdjustMarker);
    chart.MouseDown(Button::Left, false, x, my);
    EXPECT_FALSE(chart.MenuItems().SetValueToColumnEnabled) << "a chart press disables it";
}

TEST_F(PanelEditChartTest, DoubleClicksOpenTheEditorOfTheElement)
{
    std::vector<En_PanelEditCommand> commands;
    chart.OnCommand = [&](En_PanelEditCommand c) { commands.push_back(c); };
    std::vector<ClLocus *> clicked;
    state.OnMarkerClicked = [&](ClLocus *m) { clicked.push_back(m); };
    auto doubleClick = [&](int x, int y) {
        chart.Track(x, y, Track::LeftDown);
        chart.MouseDown(Button::Left, true, x, y);
        chart.MouseUp(Button::Left, x, y);
    };
    doubleClick(BoxOf(Bin("M1", 2)).Rect.Left + 1, PlotY());
    doubleClick(BoxOf(Marker("M2")).Rect.Left + 10, MarkerY(Marker("M2")));
    // With M2 current, M1 becomes inactive: a double-click on it is reported through
    // OnMarkerClicked and adds no third command.
    chart.SelectMarker("M2");
    host.SetTopAxis(100, 200);
    Paint();
    doubleClick(BoxOf(Marker("M1")).Rect.Left + 10, MarkerY(Marker("M1")));
    EXPECT_EQ(commands,
              (std::vector<En_PanelEditCommand>{En_PanelEditCommand::EditBin, En_PanelEditCommand::EditMarker}));
    EXPECT_EQ(clicked, std::vector<ClLocus *>{Marker("M1")});
}

TEST_F(PanelEditChartTest, ElementsDeletedBeforeTheNextPaintAreNeverHit)
{
    // Positions are taken while the elements still exist, as they cannot be looked up by name or
    // index afterwards.
    St_Allele *bin = Bin("M1", 1);
    const int x = BoxOf(bin).Rect.Left + 1;
    ClLocus *m2 = Marker("M2");
    const int mx = BoxOf(m2).Rect.Left + 10;
    const int my = MarkerY(m2);
    // As a command deletes them: forgotten first, then deleted.
    state.ForgetBin(bin);
    Marker("M1")->DeleteBin(bin);
    state.ForgetMarker(m2);
    panel->Loci.Delete(m2);
    // No paint has run since the deletion, so this presses where the old box was and must not
    // reach the freed bin.
    chart.Track(x, PlotY(), Track::LeftDown);
    chart.MouseDown(Button::Left, false, x, PlotY());
    EXPECT_EQ(state.BinUnderPointer, nullptr);
    EXPECT_EQ(state.SelectedBin, nullptr);
    chart.Track(mx, my, Track::Move);
    EXPECT_EQ(state.MarkerUnderPointer, nullptr);
    Paint();
    // Only M1 is left on the shown dye, since M3 is on another one.
    EXPECT_EQ(chart.LocusBoxes().size(), 1u);
}

TEST_F(PanelEditChartTest, PressesOutsideThePlotAreIgnored)
{
    // Edit mode is on, so a press inside could start a drag; the two points lie just left of the
    // plot and just below it.
    Edit();
    for (const auto &[x, y] : {std::pair{host.Plot.Left - 1, PlotY()}, std::pair{400, host.Plot.Bottom() + 1}}) {
        chart.Track(x, y, Track::LeftDown);
        chart.MouseDown(Button::Left, false, x, y);
        EXPECT_FALSE(chart.IsDragging());
    }
}

} // namespace
