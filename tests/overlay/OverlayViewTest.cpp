/*
 * Checks the logic of the overlay view on a bare chart model, calling the handlers directly
 * without a dialog. The samples are synthetic, flat lines with one peak, and the panels hold
 * markers of chosen range and dye, so that the expected offsets, axis limits and line counts can
 * be worked out by hand. The usual path is to load samples, check their rows, apply with OK and
 * then work the control under test. Results are read from the view's lists, from the series and
 * axes of the chart, or from the pixels of a rendered picture.
 */
#include "OverlayFixtures.h"

#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "tests/common/QtTestSupport.h"
#include "views/chart/ChartRenderer.h"
#include "views/overlay/OverlayView.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <set>
#include <vector>

namespace {

// The view over a bare chart of 800 × 500 pixels.
struct OverlayView {
    OverlayView() { model.SetBounds(QRect(0, 0, 800, 500)); }
    // The order matters: the frame is built on the model and the view on the frame, and members
    // are initialised in the order of their declaration.
    ClChartModel model;
    ClSample3DOverlayChart frame{model};
    ClOverlayView view{frame};
};

// count samples of five dyes, each a flat zero line with one peak of the
// given height in every dye at point 500 of 1000.
std::vector<std::unique_ptr<ClSample>> PeakSamples(int count, float peak = 1000, int dyes = 5)
{
    std::vector<std::unique_ptr<ClSample>> samples;
    for (int i = 0; i < count; ++i) {
        std::vector<std::vector<float>> rows(static_cast<std::size_t>(dyes), std::vector<float>(1000, 0.0f));
        // The 1000 points cover 0 to 100 on the bottom axis, ten points to a unit, so the peak at
        // point 500 stands at 50.
        for (auto &row : rows)
            row[500] = peak;
        // No stage is given, so the rows land in the allele layer, the one the view draws from.
        samples.push_back(MakeTraceSample("run" + std::to_string(i + 1) + ".fsa", rows));
    }
    return samples;
}

// Marks every row and applies the marks. Afterwards the lines of the first dye are shown, as the
// other dyes are off after loading.
void CheckAndApply(ClOverlayView &view)
{
    view.CheckAllRows(true);
    view.btnOKClick();
}

// A panel with one marker per dye given: marker d spans [low, high] of dye d.
std::unique_ptr<ClPanel> RangePanel(const std::vector<int> &dyes, float low, float high, const char *name = "M")
{
    auto panel = std::make_unique<ClPanel>();
    for (int dye : dyes) {
        ClLocus *locus = panel->Loci.New();
        // The dye number ends the name, so dyes 0 and 3 give the markers M0 and M3.
        locus->Reset((std::string(name) + std::to_string(dye)).c_str(), dye, true);
        auto *bin = new St_Allele;
        bin->Size = (low + high) / 2;
        locus->Add(bin);
        // The limits are written directly after the bin is added, so the marker spans exactly low
        // to high whatever the size of its bin.
        locus->LowerBoundary = low;
        locus->UpperBoundary = high;
    }
    return panel;
}

TEST(OverlayView, LoadingNoSamplesLeavesTheViewEmpty)
{
    OverlayView v;
    int changes = 0;
    // Counts the notifications to show that loading an empty list sends none. The count is
    // compared before OK is clicked.
    v.view.OnControlsChanged = [&](unsigned) { ++changes; };
    v.view.LoadSamples({});
    EXPECT_EQ(v.frame.GetSeriesCount(), 0);
    EXPECT_TRUE(v.view.GetSampleRows().empty());
    EXPECT_TRUE(v.view.GetMarkerItems().empty());
    EXPECT_EQ(changes, 0);
    v.view.btnOKClick(); // nothing to show, nothing breaks
    EXPECT_TRUE(v.view.GetLineRows().empty());
}

// The sample with only a raw layer comes first and sets the dye count to 0, so the called sample
// behind it gets no lines either. The controls must still work without dyes, and OK still records
// both samples as chosen.
TEST(OverlayView, SamplesWithoutAlleleDataGiveNoLines)
{
    OverlayView v;
    auto raw = MakeTraceSample("raw.fsa", {{1, 2, 3}, {4, 5, 6}}, StageRaw);
    auto called = PeakSamples(1);
    v.view.LoadSamples({raw.get(), called[0].get()});
    EXPECT_EQ(v.view.GetDyeCount(), 0) << "the dyes are those of the first sample's allele layer";
    EXPECT_EQ(v.frame.GetSeriesCount(), 0);
    EXPECT_TRUE(v.view.GetDyeItems().empty());
    CheckAndApply(v.view);
    v.view.tbShowDyeClick();
    v.view.cbShow3DClick(true);
    EXPECT_TRUE(v.view.GetLineRows().empty());
    EXPECT_EQ(v.view.GetSampleChosen(), (std::vector<bool>{true, true}));
}

TEST(OverlayView, LoadingMakesOneLinePerSampleAndDyeWithTheFirstSampleInFront)
{
    OverlayView v;
    auto samples = PeakSamples(3);
    // Only the first sample gets a panel; the marker list is filled from it, after the entry NONE.
    auto panel = RangePanel({0, 1}, 100, 200);
    samples[0]->Panel = panel.get();
    v.view.LoadSamples(PointersOf(samples));
    EXPECT_EQ(v.view.GetSampleCount(), 3);
    EXPECT_EQ(v.view.GetDyeCount(), 5);
    EXPECT_EQ(v.view.GetLargestPointCount(), 1000);
    ASSERT_EQ(v.frame.GetSeriesCount(), 15);
    EXPECT_EQ(v.frame.GetSeries(0)->GetTitle().toStdString(), "run3.fsa-Color Orange");
    EXPECT_EQ(v.frame.GetSeries(14)->GetTitle().toStdString(), "run1.fsa-Color Blue");
    // Series are stored from back to front: the index is dyes × (samples − sample) − dye − 1.
    // Sample 1 and dye 2 give 5 × 2 − 2 − 1 = 7, while the first sample's first dye gets the
    // highest index, 14.
    EXPECT_EQ(v.view.SeriesIndexOf(1, 2), 5 * 2 - 2 - 1);
    EXPECT_EQ(v.frame.GetSeries(v.view.SeriesIndexOf(1, 2))->GetTitle().toStdString(), "run2.fsa-Color Yellow");
    EXPECT_EQ(v.view.GetSampleRows(), (std::vector<std::string>{"run1.fsa", "run2.fsa", "run3.fsa"}));
    EXPECT_EQ(v.view.GetRowChecks(), std::vector<bool>(3, false));
    ASSERT_EQ(v.view.GetDyeItems().size(), 5u);
    EXPECT_TRUE(v.view.GetDyeItems()[0].Checked);
    EXPECT_FALSE(v.view.GetDyeItems()[1].Checked);
    // After loading, the first dye alone is switched on.
    EXPECT_EQ(v.view.GetShownDyeCount(), 1);
    EXPECT_EQ(v.view.GetMarkerItems(), (std::vector<std::string>{"NONE", "M0", "M1"}));
    EXPECT_EQ(v.view.GetMarkerIndex(), 0);
    EXPECT_FALSE(v.view.IsEdited());
    for (int i = 0; i < v.frame.GetSeriesCount(); ++i)
        EXPECT_FALSE(v.frame.GetSeries(i)->IsActive()) << "nothing is drawn before OK";
}

TEST(OverlayView, CheckMarksAreAppliedOnOkAndTakenBackOnCancel)
{
    OverlayView v;
    auto samples = PeakSamples(4);
    v.view.LoadSamples(PointersOf(samples));
    v.view.CheckRows({1, 3}, true);
    EXPECT_TRUE(v.view.IsEdited());
    v.view.SetRowChecked(3, false);
    // Row 1 is still marked while nothing has been applied, so the view counts as edited. The
    // state comes from comparing marks with the applied choice, not from whether a mark was
    // touched.
    EXPECT_TRUE(v.view.IsEdited());
    v.view.SetRowChecked(1, false);
    EXPECT_FALSE(v.view.IsEdited()) << "the marks are back to the applied choice";
    v.view.CheckRows({0, 2}, true);
    // Cancel returns to the last applied choice, which is still empty here because OK has not been
    // clicked.
    v.view.btnCancelClick();
    EXPECT_EQ(v.view.GetRowChecks(), std::vector<bool>(4, false));
    EXPECT_FALSE(v.view.IsEdited());
    v.view.CheckRows({0, 2}, true);
    v.view.btnOKClick();
    EXPECT_FALSE(v.view.IsEdited());
    EXPECT_EQ(v.view.GetSampleChosen(), (std::vector<bool>{true, false, true, false}));
    // Rows are numbered by their place among the shown lines, not by sample, so run3 gets number
    // 2.
    EXPECT_EQ(v.view.GetLineRows(), (std::vector<std::string>{"1. run1.fsa-Color Blue", "2. run3.fsa-Color Blue"}));
    EXPECT_TRUE(v.frame.GetSeries(v.view.SeriesIndexOf(0, 0))->IsActive());
    EXPECT_FALSE(v.frame.GetSeries(v.view.SeriesIndexOf(1, 0))->IsActive());
    EXPECT_DOUBLE_EQ(v.model.BottomAxis().GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(v.model.BottomAxis().GetMaximum(), 100);
}

TEST(OverlayView, MoreThan384CheckedSamplesKeepTheFirst384WithOneWarning)
{
    ClRecordingMessageSink messages;
    OverlayView v;
    // One dye per sample keeps the series at 400 and makes each line stand for one sample.
    auto samples = PeakSamples(400, 1000, 1);
    v.view.LoadSamples(PointersOf(samples));
    CheckAndApply(v.view);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Only 384 samples can be open in overlay view!");
    EXPECT_EQ(messages.shown[0].caption, "Plexotrace Overlay");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    for (int row = 0; row < 400; ++row) {
        EXPECT_EQ(v.view.GetRowChecks()[static_cast<std::size_t>(row)], row < 384) << row;
        EXPECT_EQ(v.view.GetSampleChosen()[static_cast<std::size_t>(row)], row < 384) << row;
    }
    EXPECT_EQ(v.view.GetLineRows().size(), 384u);
    EXPECT_EQ(v.view.GetLineRows().back(), "384. run384.fsa-Color Blue");
    // The surplus marks are removed together with the surplus choices, so no edit is left pending.
    EXPECT_FALSE(v.view.IsEdited());
}

TEST(OverlayView, TheOffsetStacksTheEarlierSamplesHigher)
{
    struct Case {
        int position;
        double step;
    };
    // Largest value 1000: each earlier sample sits position × 10.5 higher.
    const Case cases[] = {{0, 0}, {100, 1050}, {20, 210}};
    for (const Case &test : cases) {
        // Each case starts from a fresh view, so no offset carries over from the case before.
        OverlayView v;
        auto samples = PeakSamples(3);
        v.view.LoadSamples(PointersOf(samples));
        CheckAndApply(v.view);
        v.view.tbOverlay3DPercentChange(test.position);
        SCOPED_TRACE(testing::Message() << "position " << test.position);
        // The largest value comes from the data and does not grow with the offset; otherwise each
        // move of the track bar would enlarge the next step.
        EXPECT_FLOAT_EQ(v.view.GetLargestValue(), 1000);
        for (int k = 0; k < 3; ++k) {
            const ClFastLineSeries &line = *v.frame.GetSeries(v.view.SeriesIndexOf(k, 0));
            // The last sample stays on its values. At position 20 the samples start at 420, 210
            // and 0, and the first one's peak reaches 1420.
            EXPECT_DOUBLE_EQ(line.GetY(0), test.step * (2 - k));
            EXPECT_DOUBLE_EQ(line.GetY(500), 1000 + test.step * (2 - k));
        }
        EXPECT_EQ(v.view.GetPercentText(), std::to_string(test.position));
        EXPECT_GE(v.model.LeftAxis().GetMaximum(), 1000 + 2 * test.step) << "the fit takes in the top line";
    }
}

TEST(OverlayView, ThreeDPutsTheLinesBackOnTheirValuesAndSpreadsThemInDepth)
{
    OverlayView v;
    auto samples = PeakSamples(18);
    v.view.LoadSamples(PointersOf(samples));
    CheckAndApply(v.view);
    v.view.miShowAllClick();
    EXPECT_EQ(v.view.GetShownDyeCount(), 5);
    EXPECT_EQ(v.view.GetLineRows().size(), 90u);
    // Gives the lines a 2D offset first, so that the switch to 3D has something to take back.
    v.view.tbOverlay3DPercentChange(40);
    v.view.cbShow3DClick(true);
    EXPECT_TRUE(v.model.IsView3D());
    // 3D starts at its own track position, 15, which here means a depth of 2 percent; the 40 of
    // the 2D offset is not carried over.
    EXPECT_EQ(v.view.GetTrackPosition(), 15);
    EXPECT_EQ(v.view.GetTrackPageSize(), 11);
    EXPECT_EQ(v.view.Get3DPercent(), 2);
    EXPECT_EQ(v.view.GetOffsetLabel(), " 3D Percent ");
    // The depth percent of the chart also depends on the number of lines, 18 samples × 5 dyes =
    // 90.
    EXPECT_EQ(v.model.Get3DPercent(), OverlayDepthPercent(2, 90));
    for (int k : {0, 17})
        EXPECT_DOUBLE_EQ(v.frame.GetSeries(v.view.SeriesIndexOf(k, 3))->GetY(0), 0) << "no offset in 3D";
    // The first sample's first dye is in front, the last sample's last dye at the back.
    EXPECT_EQ(v.model.DepthOffsetOf(v.view.SeriesIndexOf(0, 0)), QPoint(0, 0));
    // The rearmost line is shifted by the full depth, and the others lie between it and the front.
    EXPECT_EQ(v.model.DepthOffsetOf(v.view.SeriesIndexOf(17, 4)).x(), v.model.Get3DDepth());
    v.view.cbShow3DClick(false);
    EXPECT_FALSE(v.model.IsView3D());
    // Back in 2D the offset starts from 0, not from the earlier 40.
    EXPECT_EQ(v.view.GetTrackPosition(), 0);
    EXPECT_EQ(v.view.GetTrackPageSize(), 1);
    EXPECT_EQ(v.view.GetOffsetLabel(), " 2D Offset  ");
}

TEST(OverlayView, PercentEditTakesIntegersUpTo100)
{
    struct Case {
        const char *text;
        bool taken;
        int position;
    };
    // Spaces round the number are accepted and 250 is cut to 100. Letters, an empty text and a
    // fraction are refused, and the position stays at the 7 set beforehand.
    const Case cases[] = {{"40", true, 40}, {" 250 ", true, 100}, {"abc", false, 7}, {"", false, 7}, {"1.5", false, 7}};
    for (const Case &test : cases) {
        // A new sink for each case, so that the expected single message belongs to that case
        // alone.
        ClRecordingMessageSink messages;
        OverlayView v;
        auto samples = PeakSamples(2);
        v.view.LoadSamples(PointersOf(samples));
        CheckAndApply(v.view);
        v.view.tbOverlay3DPercentChange(7);
        EXPECT_EQ(v.view.edOverlay3DPercentKeyPress(test.text), test.taken) << test.text;
        EXPECT_EQ(v.view.GetTrackPosition(), test.position) << test.text;
        if (test.taken) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "Please enter an integer");
            EXPECT_EQ(messages.shown[0].caption, "");
        }
    }
}

// With exactly one dye shown the button moves on to the next, 1 to 2, and wraps from 4 to 0. With
// none or several shown it goes to dye 0.
TEST(OverlayView, DyeButtonShowsOneDyeAtATime)
{
    struct Case {
        std::vector<int> shown;
        int expected;
    };
    const Case cases[] = {{{0, 2}, 0}, {{4}, 0}, {{1}, 2}, {{}, 0}, {{0, 1, 2, 3, 4}, 0}};
    for (const Case &test : cases) {
        OverlayView v;
        auto samples = PeakSamples(2);
        v.view.LoadSamples(PointersOf(samples));
        CheckAndApply(v.view);
        // The first dye is on after loading. Hiding all first lets each OnColorClick, which
        // toggles, switch its dye on.
        v.view.miHideAllClick();
        for (int dye : test.shown)
            v.view.OnColorClick(dye);
        EXPECT_EQ(v.view.GetShownDyeCount(), static_cast<int>(test.shown.size()));
        // The button carries the image of the single shown dye, or a common image when none or
        // several are shown.
        EXPECT_EQ(v.view.GetDyeButtonImage(), test.shown.size() == 1 ? test.shown[0] : OverlayImageSeveralDyes);
        v.view.tbShowDyeClick();
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(v.view.GetDyeShown()[static_cast<std::size_t>(d)], d == test.expected) << d;
        EXPECT_EQ(v.view.GetDyeButtonImage(), test.expected);
        EXPECT_EQ(v.view.GetLineRows().size(), 2u);
    }
}

TEST(OverlayView, EveryLineGetsItsOwnHueAlsoForMoreLinesThanDegrees)
{
    EXPECT_EQ(OverlayLineHue(1, 1), QColor(255, 0, 4));
    EXPECT_EQ(OverlayLineHue(120, 359), QColor(0, 255, 0));
    OverlayView v;
    auto samples = PeakSamples(80);
    v.view.LoadSamples(PointersOf(samples));
    CheckAndApply(v.view);
    v.view.miShowAllClick();
    v.view.miUseDyeColorClick();
    const std::vector<int> &lines = v.view.GetLineSeries();
    ASSERT_EQ(lines.size(), 400u);
    std::set<QRgb> colours;
    for (int index : lines)
        colours.insert(v.frame.GetSeries(index)->GetColor().rgb());
    // Neighbouring lines may share a colour, as 400 lines crowd into 359 degrees, so the test does
    // not ask for 400 different ones.
    EXPECT_GT(colours.size(), 300u) << "the lines spread round the colour wheel";
    EXPECT_EQ(v.frame.GetSeries(lines[199])->GetColor(), OverlayLineHue(200, 400));
    EXPECT_NE(v.frame.GetSeries(lines[0])->GetColor(), v.frame.GetSeries(lines[399])->GetColor());
    v.view.miUseDyeColorClick();
    // A second click returns to dye colours. Lines run sample by sample with five dyes each, so
    // entry 7 is the second sample's dye 2.
    EXPECT_EQ(v.frame.GetSeries(lines[7])->GetColor(), OverlayDyeColor(2));
}

TEST(OverlayView, ChoosingAMarkerShowsItsRangeAndItsDyeAlone)
{
    OverlayView v;
    auto samples = PeakSamples(3);
    auto panel = RangePanel({0, 3}, 100, 200);
    samples[0]->Panel = panel.get();
    v.view.LoadSamples(PointersOf(samples));
    CheckAndApply(v.view);
    // All dyes are switched on first, to show that choosing a marker hides the other four.
    v.view.miShowAllClick();
    v.view.cbMarkerChange(2); // M3, dye 3
    // The window is the marker's range of 100 to 200 with 10 added at each end. It is taken from
    // the marker, not from the data, which end at 100.
    EXPECT_DOUBLE_EQ(v.model.BottomAxis().GetMinimum(), 90);
    EXPECT_DOUBLE_EQ(v.model.BottomAxis().GetMaximum(), 210);
    for (int d = 0; d < 5; ++d)
        EXPECT_EQ(v.view.GetDyeShown()[static_cast<std::size_t>(d)], d == 3) << d;
    EXPECT_EQ(v.view.GetDyeButtonImage(), 3);
    EXPECT_EQ(v.view.GetLineRows().size(), 3u);
    v.view.cbMarkerChange(0); // NONE
    EXPECT_DOUBLE_EQ(v.model.BottomAxis().GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(v.model.BottomAxis().GetMaximum(), 100);
    v.view.cbMarkerChange(7); // no such item
    // An index outside the list is ignored and the choice stays on NONE.
    EXPECT_EQ(v.view.GetMarkerIndex(), 0);
}

TEST(OverlayView, MarkerBoxesAreDrawnInTheirDyeRowAndDroppedWhenCutNarrowerThanTheTitle)
{
    OverlayView v;
    auto samples = PeakSamples(2);
    auto panel = RangePanel({1}, 40, 60, "LONGMARKERTITLE");
    samples[0]->Panel = panel.get();
    v.view.LoadSamples(PointersOf(samples));
    CheckAndApply(v.view);
    // The marker belongs to dye 1, which is off after loading, and has to be switched on for its
    // box.
    v.view.OnColorClick(1);
    v.view.miAutoYClick(); // a fixed Y range keeps the box rows in place
    const QColor green = OverlayDyeColor(1);
    // Measures the box by counting the pixels of the exact dye colour along the row of its top
    // edge. A box that is not drawn gives 0.
    auto greenPixelsInRow = [&](const QImage &image) {
        const St_PlotRect plot = v.model.GetPlotRect();
        const int y = plot.Top + LocusBoxRowHeight - LocusBoxHeight; // the box's top edge
        int count = 0;
        for (int x = plot.Left; x <= plot.Right; ++x)
            if (QColor(image.pixel(x, y)) == green)
                ++count;
        return count;
    };
    QImage image = RenderChartImage(v.model, QSize(800, 500));
    SaveScreenshot(image, "overlay_view_marker_box");
    const St_PlotRect plot = v.model.GetPlotRect();
    // The box covers 20 of the axis's 100 units, a fifth of the plot width; the tolerance of 3
    // pixels allows for rounding at the edges.
    const int expectedWidth = static_cast<int>((60 - 40) * plot.Width() / 100.0);
    EXPECT_NEAR(greenPixelsInRow(image), expectedWidth, 3);
    // Cut at the right edge to a few pixels, narrower than its title: not drawn.
    v.model.BottomAxis().SetMinMax(0, 40.5);
    image = RenderChartImage(v.model, QSize(800, 500));
    EXPECT_EQ(greenPixelsInRow(image), 0);
    // Cut at the left edge but still wide: drawn from the edge.
    v.model.BottomAxis().SetMinMax(45, 100);
    image = RenderChartImage(v.model, QSize(800, 500));
    // From 45 to 60 is 15 of the 55 units shown.
    EXPECT_NEAR(greenPixelsInRow(image), static_cast<int>(15 * plot.Width() / 55.0), 3);
    v.view.miShowPanelClick();
    image = RenderChartImage(v.model, QSize(800, 500));
    EXPECT_EQ(greenPixelsInRow(image), 0) << "Show Panel off";
}

TEST(OverlayView, CtrlClickOnALinePicksItsRowInTheLineList)
{
    OverlayView v;
    auto samples = PeakSamples(3);
    v.view.LoadSamples(PointersOf(samples));
    CheckAndApply(v.view);
    v.view.tbOverlay3DPercentChange(50); // 525 between the baselines
    const ClFastLineSeries &line = *v.frame.GetSeries(v.view.SeriesIndexOf(1, 0));
    St_ChartMouseEvent press;
    // Position 20 on the axis is point 200, on the flat part of the line, so the click lands on
    // the middle sample's baseline at 525.
    press.X = v.model.BottomAxis().CalcPosValue(20);
    press.Y = v.model.LeftAxis().CalcPosValue(line.GetY(200));
    press.Button = Qt::LeftButton;
    press.Buttons = Qt::LeftButton;
    v.model.MousePress(press);
    v.model.MouseRelease(press);
    EXPECT_EQ(v.view.GetSelectedLine(), -1) << "a plain click is the chart's";
    // Repeats the same click at the same place, so the Ctrl key alone makes the difference.
    press.Modifiers = Qt::ControlModifier;
    v.model.MousePress(press);
    v.model.MouseRelease(press);
    // With one dye shown the row equals the sample index, 1. The pick also turns to the page of
    // the line list.
    EXPECT_EQ(v.view.GetSelectedLine(), 1);
    EXPECT_EQ(v.view.GetActivePage(), 1);
    EXPECT_EQ(v.view.GetHighlightedLine(), &line);
    EXPECT_EQ(line.GetPenWidth(), 2);
    v.view.lstLineListClick(2);
    // One line is highlighted at a time: the former one gets its normal width back.
    EXPECT_EQ(line.GetPenWidth(), 1);
    EXPECT_EQ(v.frame.GetSeries(v.view.SeriesIndexOf(2, 0))->GetPenWidth(), 2);
}

TEST(OverlayView, AutoFitFollowsTheWindowAndKeepsTheAxisWhenNoPointIsInIt)
{
    OverlayView v;
    auto samples = PeakSamples(2, 5000);
    v.view.LoadSamples(PointersOf(samples));
    CheckAndApply(v.view);
    EXPECT_GT(v.model.LeftAxis().GetMaximum(), 5000);
    EXPECT_LT(v.model.LeftAxis().GetMinimum(), 0);
    // This window holds points 100 to 200, away from the peak, so the fit shrinks to the zeros.
    v.model.BottomAxis().SetMinMax(10, 20); // flat zeros
    v.frame.AutoFitY();
    EXPECT_LT(v.model.LeftAxis().GetMaximum(), 10);
    const double top = v.model.LeftAxis().GetMaximum();
    v.model.BottomAxis().SetMinMax(300, 400); // beyond the data
    v.frame.AutoFitY();
    // With no point in the window there is nothing to fit to, and the former limit stays rather
    // than collapsing.
    EXPECT_DOUBLE_EQ(v.model.LeftAxis().GetMaximum(), top);
    // While the mouse is down nothing is fitted; the release after a drag fits.
    v.model.BottomAxis().SetMinMax(0, 100);
    St_ChartMouseEvent press;
    press.X = 100;
    press.Y = 100;
    press.Button = Qt::RightButton;
    press.Buttons = Qt::RightButton;
    v.model.MousePress(press);
    EXPECT_FALSE(v.frame.AutoFit);
    St_ChartMouseEvent move = press;
    // Three pixels to the right, enough for the press to count as a drag.
    move.X = 103;
    v.model.MouseMove(move);
    v.model.MouseRelease(move);
    EXPECT_TRUE(v.frame.AutoFit);
    // The peak at 50 is inside the window again, so the fit after the release goes above its 5000.
    EXPECT_GT(v.model.LeftAxis().GetMaximum(), 5000);
}

TEST(OverlayView, ZoomButtonsZoomAllAxesAboutTheirCentres)
{
    struct Case {
        bool in;
        double factor; // new span / old span
    };
    // One step in shrinks a span of 40 to about 35.8, one step out widens it to 50. As 1.118034 is
    // the square root of 1.25, two steps in undo one step out.
    const Case cases[] = {{true, 1 / 1.118034}, {false, 1.25}};
    for (const Case &test : cases) {
        OverlayView v;
        auto samples = PeakSamples(2);
        v.view.LoadSamples(PointersOf(samples));
        CheckAndApply(v.view);
        v.view.miAutoYClick(); // keep the fitted Y range out of it
        v.model.BottomAxis().SetMinMax(20, 60);
        v.model.LeftAxis().SetMinMax(0, 1000);
        if (test.in)
            v.view.tbZoomInClick();
        else
            v.view.tbZoomOutClick();
        SCOPED_TRACE(test.in ? "in" : "out");
        EXPECT_NEAR(v.model.BottomAxis().GetSpan(), 40 * test.factor, 1e-4);
        // The centre of 20 to 60 must stay at 40 whichever way the span changes.
        EXPECT_NEAR((v.model.BottomAxis().GetMinimum() + v.model.BottomAxis().GetMaximum()) / 2, 40, 1e-9);
        EXPECT_NEAR(v.model.LeftAxis().GetSpan(), 1000 * test.factor, 1e-3);
    }
}

} // namespace
