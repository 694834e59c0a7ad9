// The calibration trace without widgets on the Identifiler plate run to allele
// calling: what the charts show, the mouse, the peak edits, the rights check
// of every change of a calibration and the recalibration of the real sample.

#include "editors/calibtrace/CalibrationTrace.h"

#include "analysis/core/SizeMatching.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandard.h"
#include "settings/FragConfig.h"
#include "tests/allele/AlleleViewFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

// Every call of the sample: dye, marker and allele of the peaks kept.
std::multiset<std::string> CallsOf(const ClSample &sample)
{
    // A multiset ignores the order of the peaks but still counts equal calls, so a lost or doubled
    // call shows as a difference.
    std::multiset<std::string> calls;
    for (int i = 0; i < sample.AlleleData.AllelePeaks.GetCount(); ++i) {
        const St_AllelePeak &peak = *sample.AlleleData.AllelePeaks.GetItem(i);
        // Deleted peaks and peaks without an allele name are not calls and are left out.
        if (!peak.Deleted && peak.AlleleName[0] != 0)
            calls.insert(std::to_string(peak.Dye) + ":" + peak.MarkerName + ":" + peak.AlleleName);
    }
    return calls;
}

// Gives each test a plate run to allele calling and a calibration trace showing the positive
// control. The two callbacks replace the frame and the size dialog: one collects the samples
// reported as changed, the other answers with a size set by the test. The helpers turn scans into
// pixels, so the tests can speak of scans while the trace receives mouse positions.
class CalibrationTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plate.Ran);
        // The plot and the callbacks are set before a sample is shown, so nothing the trace does
        // with it can miss them.
        trace.SetPlot(plot);
        trace.OnSampleChanged = [this](ClSample *sample) { changed.push_back(sample); };
        // Stands in for the size dialog. It notes the scan it was asked about, and a negative
        // editorAnswer plays a user who cancels.
        trace.SizeEditor = [this](int scan, float &size, bool &fixed) {
            edited.push_back(scan);
            if (editorAnswer < 0)
                return false;
            size = editorAnswer;
            fixed = true;
            return true;
        };
        trace.ShowSample(&Pc());
    }
    // FragConfig is global and would carry these settings into the next test. Resetting them here
    // also covers a test that an ASSERT ended early.
    void TearDown() override
    {
        FragConfig.DoSecurityProtect = false;
        FragConfig.DoDataEditHistoryRecord = false;
    }

    ClSample &Pc() const { return *plate.PositiveControl(); }
    // Shows the scans [from, to] over the plot.
    void Window(double from, double to)
    {
        // The range alone only changes the view's numbers; ChartZoom makes the trace react as it
        // does after a zoom by the mouse.
        trace.View().Bottom = {from, to};
        trace.ChartZoom();
    }
    // Maps a scan linearly onto the plot. With a window of 100 scans on 1000 pixels, a scan 50.3
    // after the start lies at 40 + 503 = 543.
    int PixelOf(double scan) const
    {
        const St_AxisRange &b = trace.View().Bottom;
        return plot.Left + int(std::lround((scan - b.Min) * plot.Width() / b.Span()));
    }
    St_TraceMouse At(double scan, bool left = true) const
    {
        St_TraceMouse mouse;
        mouse.X = PixelOf(scan);
        mouse.Y = plot.Top + 100;
        // A press has exactly one of the two buttons; left = false gives a right-click.
        mouse.Left = left;
        mouse.Right = !left;
        return mouse;
    }
    // A press on the scan (10 pixels per scan, so the press lands on it).
    void Select(int scan)
    {
        Window(scan - 50, scan + 50);
        // The 0.3 puts the press 3 pixels to the right of the scan. Both cutting off and rounding
        // then lead back to the same scan, while a press exactly on it could end up one scan lower
        // through float error.
        St_TraceMouse mouse = At(scan + 0.3);
        trace.MouseDown(mouse);
        trace.MouseUp(mouse);
    }

    // A Ctrl-drag of the peak at the scan by some scans, released there.
    void CtrlDrag(int scan, int by)
    {
        Window(scan - 50, scan + 50);
        St_TraceMouse mouse = At(scan + 0.3);
        mouse.Ctrl = true;
        trace.MouseDown(mouse);
        // The mouse state is built anew for the end point, so Ctrl has to be set again or the move
        // would no longer be a Ctrl-drag.
        mouse = At(scan + by + 0.3);
        mouse.Ctrl = true;
        trace.MouseMove(mouse);
        trace.MouseUp(mouse);
    }

    // Declared before the trace, which is built on a pointer to these samples and must be
    // destroyed before them.
    St_CalledPlate plate;
    ClCalibrationTrace trace{&plate.Project->Samples};
    // 1000 pixels wide with a margin of 40 on each side, which gives 10 pixels per scan in a
    // window of 100 scans.
    const St_TracePlot plot{40, 40, 1040, 340, 1080};
    std::vector<ClSample *> changed;
    std::vector<int> edited;
    float editorAnswer = -1;
};

} // namespace

// Compares the view with the sample's own matched points, so the marks, their heights and the
// opening window are checked without fixed scan numbers.
TEST_F(CalibrationTraceTest, ShowSampleMarksTheMatchedPointsOnTheProcessedStandardTrace)
{
    const ClSample &pc = Pc();
    // The opening window depends on having more than four points, so this is required before the
    // range is checked.
    ASSERT_GT(pc.MatchedPoints.size(), 4u);
    EXPECT_EQ(trace.Trace().GetColCount(), pc.RawData.Traces.GetColCount());
    EXPECT_FALSE(pc.SizeData.HasData()); // the processing for the trace is not kept
    ASSERT_EQ(trace.Peaks().size(), pc.MatchedPoints.size());
    ASSERT_EQ(trace.View().Peaks.size(), pc.MatchedPoints.size());
    for (size_t i = 0; i < pc.MatchedPoints.size(); ++i) {
        EXPECT_EQ(trace.Peaks()[i], pc.MatchedPoints[i].x);
        // -1 stands for a peak without a fixed size.
        EXPECT_EQ(trace.FixedSizes()[i], -1.0f);
        // A mark sits at the height of the processed trace at its scan, not at the height of the
        // raw data.
        EXPECT_EQ(trace.View().Peaks[i].Y, trace.Trace().At(pc.Status.StandardDye, pc.MatchedPoints[i].x));
    }
    // More than four points: the matched range widened by a fifth on each side.
    const double f = pc.MatchedPoints.front().x, l = pc.MatchedPoints.back().x;
    // The window reaches 0.6 of the matched range to each side of its middle. Points from 2000 to
    // 4000 would open on 1800 to 4200.
    EXPECT_DOUBLE_EQ(trace.View().Bottom.Min, (f + l) / 2 - 0.6 * (l - f));
    EXPECT_DOUBLE_EQ(trace.View().Bottom.Max, (f + l) / 2 + 0.6 * (l - f));
    EXPECT_EQ(trace.View().SizeTitle, "Expected Size - LIZ 35-500");
}

// Checks both directions of the synchronisation. The scan axis and the size axis are tied by a
// straight line through the first and the last matched point.
TEST_F(CalibrationTraceTest, FourMatchedPointsOpenOnTheWholeTraceAndTheScanAxisFollowsTheSizes)
{
    ClSample &pc = Pc();
    // Four points are one too few for the window around the matched range, so the trace opens from
    // scan 0 to its last one.
    pc.MatchedPoints.resize(4);
    trace.ShowSample(&pc);
    EXPECT_DOUBLE_EQ(trace.View().Bottom.Min, 0);
    EXPECT_DOUBLE_EQ(trace.View().Bottom.Max, trace.Trace().GetColCount() - 1);

    // Synchronised, the trace zoomed to the first and last point puts their sizes at the size axis' ends.
    trace.SetSynchronize(true);
    Window(pc.MatchedPoints.front().x, pc.MatchedPoints.back().x);
    // With the window ending exactly on two matched points, the size axis must end on their sizes,
    // converted from tenths.
    EXPECT_NEAR(trace.View().SizeTop.Min, pc.MatchedPoints.front().y * 0.1, 1e-9);
    EXPECT_NEAR(trace.View().SizeTop.Max, pc.MatchedPoints.back().y * 0.1, 1e-9);
    // Undoing the zoom shows the whole trace with the sizes of its ends.
    trace.ChartUndoZoom();
    const St_Point &a = pc.MatchedPoints.front(), &b = pc.MatchedPoints.back();
    // The slope in base pairs per scan, carried on beyond the points. With 75 bp at scan 2000 and
    // 150 bp at 3500 it is 0.05, and scan 0 stands for 75 - 100 = -25 bp, so the axis may start
    // below zero.
    const double perScan = (b.y - a.y) * 0.1 / (b.x - a.x);
    EXPECT_NEAR(trace.View().SizeTop.Min, a.y * 0.1 - a.x * perScan, 1e-6);
    EXPECT_NEAR(trace.View().SizeTop.Max, a.y * 0.1 + (trace.Trace().GetColCount() - 1 - a.x) * perScan, 1e-6);
    // And back: a zoom of the size chart moves the scan axis.
    trace.View().SizeTop = {pc.MatchedPoints[1].y * 0.1, pc.MatchedPoints[2].y * 0.1};
    trace.ChartSizeZoom();
    // Only the width of the window is compared. It is the width in sizes divided by the slope: 40
    // bp at 0.05 bp per scan make 800 scans.
    EXPECT_NEAR(trace.View().Bottom.Max - trace.View().Bottom.Min,
                (pc.MatchedPoints[2].y - pc.MatchedPoints[1].y) * 0.1 *
                    (pc.MatchedPoints[3].x - pc.MatchedPoints[0].x) /
                    ((pc.MatchedPoints[3].y - pc.MatchedPoints[0].y) * 0.1),
                1e-6);
}

// Plants a spike that only the fit by data may follow. The fit by peaks must keep its scale, since
// a high artefact would otherwise flatten the standard's peaks.
TEST_F(CalibrationTraceTest, TheYFitFollowsTheMatchedPeaksOrTheDataAndStaysInsideTheTrace)
{
    // A raw trace with a spike far above the standard's peaks between two of them.
    ClSample &pc = Pc();
    const int dye = pc.Status.StandardDye;
    ClMatrix<float> &raw = pc.RawData.Traces.GetMatrix();
    // The highest raw value at a matched scan, which is what the fit by peaks is expected to use.
    float highest = 0;
    for (const St_Point &p : pc.MatchedPoints)
        highest = std::max(highest, raw.At(dye, p.x));
    // Halfway between two matched points, so the spike is in view without being a matched peak.
    const int spikeAt = (pc.MatchedPoints[5].x + pc.MatchedPoints[6].x) / 2;
    raw.At(dye, spikeAt) = 5 * highest;
    // Switches to the raw trace, the one just changed, so that the expected heights can be read
    // from the same data.
    trace.SetPreprocessed(false);
    trace.ChartUndoZoom();

    const St_AxisRange byPeaks = trace.View().Left;
    const double top = 1.1 * highest;
    // The room above 1.1 times the highest peak is a seventh of the span without 20 units, plus
    // 10. A span of 720 would leave 100 + 10 = 110. The span is taken from the result, so the
    // lower end need not be known.
    EXPECT_NEAR(byPeaks.Max, top + (byPeaks.Span() - 20) / 7 + 10, 1e-3);
    trace.SetFitYByMaxData(true);
    const St_AxisRange byData = trace.View().Left;
    // Now the spike counts, so the axis must reach above it.
    EXPECT_GT(byData.Max, 5 * highest);
    // A window reaching past both ends of the trace reads only the trace's points.
    trace.View().Bottom = {-5000, trace.Trace().GetColCount() + 5000.0};
    trace.FitTraceY();
    // The same limits as for the whole trace, because the extra 5000 scans on each side hold no
    // data.
    EXPECT_DOUBLE_EQ(trace.View().Left.Max, byData.Max);
    EXPECT_DOUBLE_EQ(trace.View().Left.Min, byData.Min);
}

// Places a press a given number of pixels beside a peak at two zoom levels and checks whether it
// is selected.
TEST_F(CalibrationTraceTest, APressSelectsTheNearestPeakWithinTenScansOfPixels)
{
    const int peak = trace.Peaks()[5];
    struct Case {
        double pixelsPerScan;
        int offsetPixels;
        bool selected;
    };
    // At 1 pixel per scan a distance of 10 is still a hit and 12 is not. At 0.2 pixels per scan
    // ten scans are only 2 pixels; 3 pixels still hit, and 5 pixels, which are 25 scans, miss.
    const Case cases[] = {
        {1.0, 8, true}, {1.0, 10, true}, {1.0, 12, false}, {0.2, 2, true}, {0.2, 3, true}, {0.2, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixelsPerScan << " px/scan, " << c.offsetPixels << " px");
        // The window width that gives the wanted scale: 1000 pixels at 0.2 pixels per scan show
        // 5000 scans.
        const double span = plot.Width() / c.pixelsPerScan;
        Window(peak - span / 2, peak + span / 2);
        St_TraceMouse mouse = At(peak);
        // The offset is added in pixels after the conversion, so it does not depend on the zoom.
        mouse.X += c.offsetPixels;
        trace.MouseDown(mouse);
        trace.MouseUp(mouse);
        EXPECT_EQ(trace.SelectedPeak(), c.selected ? peak : -1);
        EXPECT_EQ(trace.SelectedPeakIndex(), c.selected ? 5 : -1);
        // The selected peak turns yellow and the others stay green. A miss must also take the
        // yellow from the peak selected in the case before.
        EXPECT_EQ(trace.View().Peaks[5].Colour, c.selected ? MakeColor(255, 255, 0) : MakeColor(0, 128, 0));
    }
}

// Walks through the three states of the menu: a matched peak, an empty place and an added peak
// without a matched size. PopupState is read again after each press, because it describes the last
// one.
TEST_F(CalibrationTraceTest, TheChartMenuFollowsTheSelectedPeak)
{
    Select(trace.Peaks()[3]);
    St_TracePopup popup = trace.PopupState();
    EXPECT_TRUE(popup.DeleteEnabled);
    EXPECT_FALSE(popup.AddEnabled);
    EXPECT_TRUE(popup.FixEnabled);
    EXPECT_EQ(popup.FixCaption, "Fix Size");

    // A press away from every peak offers "Add Peak" only.
    Select(trace.Peaks()[3] + 300);
    popup = trace.PopupState();
    EXPECT_FALSE(popup.DeleteEnabled);
    EXPECT_TRUE(popup.AddEnabled);
    EXPECT_FALSE(popup.FixEnabled);
    trace.AddPeak();
    // The peak is added where the last press was. The matched points stay as they are until a
    // recalibration.
    EXPECT_EQ(trace.Peaks().size(), Pc().MatchedPoints.size() + 1);
    // The new peak has no matched size: nothing to fix.
    Select(trace.Peaks()[3] + 300);
    popup = trace.PopupState();
    EXPECT_TRUE(popup.DeleteEnabled);
    EXPECT_FALSE(popup.FixEnabled);
    // "Reset Peaks" keeps the matched peaks only.
    trace.ResetPeaks();
    EXPECT_EQ(trace.Peaks().size(), Pc().MatchedPoints.size());
}

// Deletes a matched peak, adds it again at the same scan and recalibrates. The same peaks must
// lead to the same points, score and allele calls as the run, which shows that the whole chain can
// be repeated.
TEST_F(CalibrationTraceTest, AStandardPeakDeletedAndAddedByHandRecalibratesAndKeepsThePositiveControlsCalls)
{
    // Edits are recorded in the sample's history only with this setting on.
    FragConfig.DoDataEditHistoryRecord = true;
    ClSample &pc = Pc();
    const std::multiset<std::string> calls = CallsOf(pc);
    // Makes sure that the comparison at the end is not one between two empty sets.
    ASSERT_GT(calls.size(), 20u);
    // A copy is needed, since the deletion changes the sample's own list.
    const std::vector<St_Point> points = pc.MatchedPoints;
    const int16_t score = pc.Status.SizeCallScore;
    const int scan = points[6].x;

    Select(scan);
    ASSERT_EQ(trace.SelectedPeak(), scan);
    trace.DeletePeak();
    EXPECT_EQ(pc.MatchedPoints.size(), points.size() - 1);
    EXPECT_EQ(changed, std::vector<ClSample *>{&pc});
    ASSERT_EQ(pc.CalibrationEditHistory.GetCount(), 1);
    // The record keeps the points as they were before the edit, including the deleted one.
    EXPECT_EQ(pc.CalibrationEditHistory.GetItem(0)->OldValue, points);
    EXPECT_EQ(pc.CalibrationEditHistory.GetItem(0)->GetOperation(), "Edit Calibration");

    // The same press that selected the peak now finds none, but its scan is remembered as the
    // place for AddPeak.
    Select(scan);
    EXPECT_EQ(trace.SelectedPeak(), -1);
    EXPECT_EQ(trace.ClickedScan(), scan);
    ASSERT_TRUE(trace.PopupState().AddEnabled);
    trace.AddPeak();
    trace.UpdateCalibration();

    EXPECT_EQ(pc.MatchedPoints, points);
    EXPECT_EQ(pc.Status.SizeCallScore, score);
    // Adding the peak and recalibrating make one further record together, and likewise one further
    // report.
    EXPECT_EQ(pc.CalibrationEditHistory.GetCount(), 2);
    EXPECT_EQ(CallsOf(pc), calls);
    EXPECT_FALSE(pc.Status.Disabled);
    EXPECT_EQ(changed.size(), 2u);
}

// Splits the drag into press, move and release to see what happens at each. The point follows the
// mouse at once, but the costly recalibration and the report wait for the release.
TEST_F(CalibrationTraceTest, ACtrlDragMovesTheMatchedPointAndRecalibratesAtTheRelease)
{
    ClSample &pc = Pc();
    const int scan = trace.Peaks()[4];
    Window(scan - 50, scan + 50);
    St_TraceMouse press = At(scan + 0.3);
    press.Ctrl = true;
    EXPECT_TRUE(trace.MouseDown(press)); // the chart does not zoom
    EXPECT_TRUE(trace.IsDragging());
    // Four scans to the right are 40 pixels at this zoom.
    St_TraceMouse move = At(scan + 4.3);
    move.Ctrl = true;
    trace.MouseMove(move);
    // The peak list and the matched point move together; were they to differ, the release would
    // recalibrate from a place that is not shown.
    EXPECT_EQ(trace.Peaks()[4], scan + 4);
    EXPECT_EQ(pc.MatchedPoints[4].x, scan + 4);
    EXPECT_TRUE(changed.empty());
    trace.MouseUp(move);
    EXPECT_FALSE(trace.IsDragging());
    EXPECT_EQ(changed, std::vector<ClSample *>{&pc});
    // The score must be the one that belongs to the moved points, measured against the 16 sizes of
    // the standard.
    EXPECT_EQ(pc.Status.SizeCallScore, SizeMatchQuality(pc.MatchedPoints, 16));
}

// Runs each way of changing a calibration while the right is refused. After each one the points,
// the score, the peaks, the reports and the project must be as before, and the user must have been
// told.
TEST_F(CalibrationTraceTest, WithoutTheRightNoChangeOfTheCalibrationIsMade)
{
    ClSample &pc = Pc();
    ClRecordingMessageSink &messages = plate.Messages;
    const int scan = trace.Peaks()[4];
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    // The cases run in turn on the same sample. That works only because a refused edit leaves no
    // trace; a change let through would also disturb the cases after it.
    const Case cases[] = {
        {"Ctrl-drag", [&] { CtrlDrag(scan, 5); }},
        {"Delete Peak", [&] {
             Select(scan);
             trace.DeletePeak();
         }},
        {"Fix Size", [&] {
             Select(scan);
             // FixSize comes after PopupState, as it does when the menu is opened on the peak
             // first.
             trace.PopupState();
             // The editor would give a size if it were asked, so it is the missing right and not a
             // cancelled editor that prevents the change.
             editorAnswer = 300;
             trace.FixSize();
         }},
        {"double-click", [&] {
             Window(scan - 50, scan + 50);
             St_TraceMouse mouse = At(scan + 0.3);
             mouse.DoubleClick = true;
             editorAnswer = 300;
             trace.MouseDown(mouse);
             trace.MouseUp(mouse);
         }},
        {"Manual Calibration", [&] { EXPECT_FALSE(trace.PrepareManualCalibration()); }},
        {"manual apply", [&] { trace.ManualCalibrationApply(); }},
        {"Update Calibration", [&] { trace.UpdateCalibration(); }},
    };
    // The manual model holds sizes that would change the calibration.
    ASSERT_TRUE(trace.PrepareManualCalibration());
    trace.Manual().ClearSizes();
    const std::vector<St_Point> points = pc.MatchedPoints;
    const int16_t score = pc.Status.SizeCallScore;
    const std::multiset<std::string> calls = CallsOf(pc);
    // From here on edits are refused; TearDown switches the protection off again.
    FragConfig.DoSecurityProtect = true;
    // Cleared after the preparations, so that a project found modified below was modified by a
    // case.
    plate.Project->Modified = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        c.run();
        EXPECT_FALSE(plate.Project->Modified);
        ASSERT_FALSE(messages.shown.empty());
        // The last message is looked at, since a case may show more than one. It has to name the
        // refused right.
        EXPECT_NE(messages.shown.back().text.find("\"Edit Calibration\""), std::string::npos);
        EXPECT_EQ(pc.MatchedPoints, points);
        EXPECT_EQ(pc.Status.SizeCallScore, score);
        EXPECT_TRUE(changed.empty());
        // The peaks are compared as well, because an edit could alter them without touching the
        // matched points.
        EXPECT_EQ(trace.Peaks().size(), points.size());
    }
    EXPECT_EQ(CallsOf(pc), calls);
    EXPECT_EQ(pc.CalibrationEditHistory.GetCount(), 0);
}

// The counterpart to the refused edits: with the right given, each of them must report the sample
// and mark the project as modified.
TEST_F(CalibrationTraceTest, EveryChangeOfTheCalibrationReportsTheSampleAndModifiesTheProject)
{
    ClSample &pc = Pc();
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    // The cases build on each other: the second deletes the first peak, so indices shift for the
    // later ones. The lambdas therefore look up their scans when they run, not when the table is
    // made.
    const Case cases[] = {
        {"Ctrl-drag", [&] { CtrlDrag(trace.Peaks()[4], 3); }},
        {"Delete Peak", [&] {
             Select(trace.Peaks()[0]);
             trace.DeletePeak();
         }},
        {"Fix Size", [&] {
             // Takes the scan from the matched points and not from the peaks, since only a peak
             // with a matched size can be fixed.
             Select(pc.MatchedPoints[5].x);
             trace.PopupState();
             // Fixes the peak to the size it already has, converted from tenths, so the value is
             // accepted and the report is the only thing in question.
             editorAnswer = float(pc.MatchedPoints[5].y) / 10;
             trace.FixSize();
         }},
        {"manual apply", [&] {
             ASSERT_TRUE(trace.PrepareManualCalibration());
             trace.ManualCalibrationApply();
         }},
        {"Update Calibration", [&] { trace.UpdateCalibration(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Reset before each case, so a report or flag from the case before cannot make this one
        // pass.
        changed.clear();
        plate.Project->Modified = false;
        c.run();
        EXPECT_FALSE(changed.empty());
        EXPECT_EQ(changed.front(), &pc);
        EXPECT_TRUE(plate.Project->Modified);
    }
}

// Fixes 250 bp first and then tries sizes for the peak before it that must be refused. A refusal
// must keep the earlier fix and the matched points.
TEST_F(CalibrationTraceTest, FixedSizesMustBeEnabledSizesThatGrowWithTheScan)
{
    ClSample &pc = Pc();
    ClRecordingMessageSink &messages = plate.Messages;
    // The peaks of 250 bp and of 200 bp (one before it).
    const auto indexOf = [&](int tenths) {
        for (size_t i = 0; i < pc.MatchedPoints.size(); ++i)
            if (pc.MatchedPoints[i].y == tenths)
                return int(i);
        return -1;
    };
    const int at250 = indexOf(2500), at200 = indexOf(2000);
    ASSERT_GE(at200, 0);
    // The two peaks must be neighbours, with 200 bp directly before 250 bp.
    ASSERT_EQ(at250, at200 + 1);
    const int scan250 = pc.MatchedPoints[size_t(at250)].x, scan200 = pc.MatchedPoints[size_t(at200)].x;

    Select(scan250);
    trace.SetFixedSize(250, true);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_GE(trace.SelectedPeakIndex(), 0);
    EXPECT_EQ(trace.FixedSizes()[size_t(trace.SelectedPeakIndex())], 250.0f);
    EXPECT_GE(pc.Status.SizeCallScore, 1);
    // Looked up by value, because fixing a size matches the points again and may change their
    // places.
    EXPECT_NE(std::find(pc.MatchedPoints.begin(), pc.MatchedPoints.end(), St_Point(scan250, 2500)),
              pc.MatchedPoints.end());
    // Remembered here, since the next press selects another peak while the fix of this one still
    // has to be checked.
    const size_t fixedAt = size_t(trace.SelectedPeakIndex());

    struct Case {
        const char *what;
        float size;
    };
    // 300 bp on the 200 bp peak would put a larger size before the 250 bp fixed at a later scan.
    // 260 bp does not occur in the standard.
    const Case cases[] = {{"above a later fixed size", 300}, {"not a size of the standard", 260}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        const std::vector<St_Point> points = pc.MatchedPoints;
        Select(scan200);
        ASSERT_GE(trace.SelectedPeakIndex(), 0);
        trace.SetFixedSize(c.size, true);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Invalid value!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
        // The refused size is not kept, so the peak is back to -1, no fixed size.
        EXPECT_EQ(trace.FixedSizes()[size_t(trace.SelectedPeakIndex())], -1.0f);
        EXPECT_EQ(trace.FixedSizes()[fixedAt], 250.0f);
        EXPECT_EQ(pc.MatchedPoints, points);
    }
}

// Goes both ways: a good recalibration lifts a failed mark, and one without peaks sets it again.
TEST_F(CalibrationTraceTest, UpdateCalibrationReenablesASampleMarkedFailed)
{
    ClSample &pc = Pc();
    // Score 0 and this reason are the state a sample is left in when it is marked as failed in the
    // calibration review.
    pc.Status.SizeCallScore = 0;
    pc.Disable("Size Call Failed", 0);
    trace.UpdateCalibration();
    EXPECT_GE(pc.Status.SizeCallScore, 1);
    EXPECT_FALSE(pc.Status.Disabled);
    // Fewer than two peaks leave the points; their score disables the sample again.
    trace.ManualCalibrationSelectPeak(trace.Peaks()[0]);
    // Deletes the first peak until none is left. Each round has to select anew, because the
    // deleted peak is no longer selected.
    while (!trace.Peaks().empty()) {
        trace.ManualCalibrationSelectPeak(trace.Peaks()[0]);
        trace.DeletePeak();
    }
    trace.UpdateCalibration();
    EXPECT_TRUE(pc.MatchedPoints.empty());
    // Without matched points the score is 0, and that score disables the sample.
    EXPECT_EQ(pc.Status.SizeCallScore, 0);
    EXPECT_TRUE(pc.Status.Disabled);
    EXPECT_EQ(pc.DisableReason, "Size Call Failed");
}

// Follows the manual grid from its preparation through validation to the sample, and back again
// through Restore.
TEST_F(CalibrationTraceTest, TheManualCalibrationAppliesTheSizesOfThePeaks)
{
    ClSample &pc = Pc();
    ASSERT_TRUE(trace.PrepareManualCalibration());
    ClManualCalibration &manual = trace.Manual();
    // The grid offers the enabled sizes only, so a disabled size cannot be assigned by hand.
    EXPECT_EQ(manual.StandardSizes(), EnabledSizes(*pc.SizeStandard));
    ASSERT_EQ(manual.RowCount(), int(pc.MatchedPoints.size()));
    EXPECT_EQ(manual.SizeText(0), "75.0");
    // The grid without its first two sizes.
    std::vector<std::string> peaks, sizes;
    for (int row = 0; row < manual.RowCount(); ++row) {
        peaks.push_back(manual.PeakText(row));
        // An empty text takes the size from a peak. The peak texts stay complete, so the grid
        // keeps its number of rows.
        sizes.push_back(row < 2 ? "" : manual.SizeText(row));
    }
    // Validate also takes the checked texts into the model, which is where the following apply
    // finds them.
    ASSERT_TRUE(manual.Validate(peaks, sizes).Ok);
    const std::vector<St_Point> points = pc.MatchedPoints;
    trace.ManualCalibrationApply();
    EXPECT_EQ(pc.MatchedPoints, std::vector<St_Point>(points.begin() + 2, points.end()));
    // Peaks without a size are dropped from the matched points but stay on the trace, where they
    // can be given a size again.
    EXPECT_EQ(trace.Peaks().size(), points.size());
    EXPECT_EQ(changed, std::vector<ClSample *>{&pc});
    // "Restore" hands the sizes back.
    manual.Restore();
    trace.ManualCalibrationApply();
    EXPECT_EQ(pc.MatchedPoints, points);
}

// Recalibrates each sample that is not a ladder from its unchanged matched points. Any difference
// in score or calls would mean that an edit and the run work in different ways.
TEST_F(CalibrationTraceTest, ApplyingTheCalibrationOfTheRunGivesTheCallsOfTheRun)
{
    for (int i = 0; i < plate.Project->Samples.GetCount(); ++i) {
        ClSample &sample = *plate.Project->Samples.GetItem(i);
        if (sample.Status.SampleType == SampleType_Ladder)
            continue;
        SCOPED_TRACE(sample.GetDisplayName(false));
        // Taken before the call, because the recalibration calls the alleles again and replaces
        // the old peaks.
        const std::multiset<std::string> calls = CallsOf(sample);
        const int16_t score = sample.Status.SizeCallScore;
        ApplySampleCalibration(sample, plate.Project->Options, plate.Project->AnalysisType);
        EXPECT_EQ(sample.Status.SizeCallScore, score);
        EXPECT_EQ(CallsOf(sample), calls);
        // The processed data is needed only during the calculation and is not kept in the sample
        // afterwards.
        EXPECT_FALSE(sample.SizeData.HasData());
    }
}

// Steps through the dye menu and writes the state of the four dyes as a short text, so each step
// is one comparison.
TEST_F(CalibrationTraceTest, TheOtherDyesAreShownOneByOneOrAll)
{
    // A reference into the view, so it shows the new state after each call.
    std::vector<St_OtherDye> &items = trace.View().OtherDyes;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Name, "Blue");
    EXPECT_EQ(items[3].Name, "Red");
    // One character for each dye: '-' is off, 'F' is on with its data filled in, and '?' would be
    // a dye switched on without data.
    const auto shown = [&] {
        std::string on;
        for (const St_OtherDye &item : items)
            on += item.On ? (item.Filled ? 'F' : '?') : '-';
        return on;
    };
    trace.ShowNextOtherDye();
    EXPECT_EQ(shown(), "F---");
    trace.ShowNextOtherDye();
    EXPECT_EQ(shown(), "-F--");
    trace.ToggleOtherDye(3);
    EXPECT_EQ(shown(), "-F-F");
    // The step goes on from the first dye that is on, here index 1, to index 2 and switches the
    // others off, including the one toggled by hand.
    trace.ShowNextOtherDye();
    EXPECT_EQ(shown(), "--F-");
    trace.ShowAllOtherDyes(true);
    EXPECT_EQ(shown(), "FFFF");
    trace.ShowAllOtherDyes(false);
    EXPECT_EQ(shown(), "----");
    // Shown dyes take part in the Y fit by data.
    trace.SetFitYByMaxData(true);
    // The upper limit with the standard's trace alone, to be compared after the other dyes are
    // switched on.
    const double alone = trace.View().Left.Max;
    trace.ShowAllOtherDyes(true);
    trace.FitTraceY();
    EXPECT_GT(trace.View().Left.Max, alone);
}

// Switching between processed and raw data changes the values but must not throw away the user's
// zoom.
TEST_F(CalibrationTraceTest, TogglingThePreprocessingKeepsTheScanRange)
{
    Window(2000, 3000);
    // Read before the switch, since the trace is replaced by it.
    const float processed = trace.Trace().At(Pc().Status.StandardDye, 2500);
    trace.SetPreprocessed(false);
    EXPECT_DOUBLE_EQ(trace.View().Bottom.Min, 2000);
    EXPECT_DOUBLE_EQ(trace.View().Bottom.Max, 3000);
    // Without the processing the shown values are exactly the raw ones; row 4 is the standard's
    // dye.
    EXPECT_EQ(trace.Trace().At(Pc().Status.StandardDye, 2500), Pc().RawData.Traces.GetMatrix().At(4, 2500));
    EXPECT_NE(trace.Trace().At(Pc().Status.StandardDye, 2500), processed);
}

// Builds the overlay with a simple text width, so the places of the labels can be worked out
// without a font.
TEST_F(CalibrationTraceTest, TheOverlayLabelsTheMatchedSizesInsideThePlot)
{
    ClSample &pc = Pc();
    // Counts 6 pixels for each character and ignores the second argument.
    const auto width = [](const std::string &text, int) { return int(text.size()) * 6; };
    St_TraceOverlay overlay = trace.BuildOverlay(width);
    EXPECT_EQ(overlay.Name.Text, "Positive Control.fsa");
    // The name has 20 characters, so it is 120 pixels wide and starts at (1080 - 120) / 2 = 480,
    // centred in the whole chart and not in the plot.
    EXPECT_EQ(overlay.Name.X, (plot.ChartWidth - 6 * 20) / 2);
    EXPECT_EQ(overlay.Name.Y, plot.Top - 30);
    ASSERT_EQ(overlay.SizeLabels.size(), pc.MatchedPoints.size());
    EXPECT_EQ(overlay.SizeLabels[0].Text, "75");
    EXPECT_EQ(overlay.SizeLabels[2].Text, "139");
    EXPECT_EQ(overlay.SizeLabels[0].Y, plot.Top - 15);
    // The label is centred over its peak: "75" is 12 pixels wide, so it starts 6 pixels to the
    // left.
    EXPECT_EQ(overlay.SizeLabels[0].X, PixelOf(pc.MatchedPoints[0].x) - 6);
    EXPECT_EQ(overlay.RangeLines.size(), 1u) << "the end of the data lies right of the window";
    EXPECT_FALSE(overlay.ClickMark);

    // Zoomed on two points: the others' labels are left out; a press beside them marks its scan.
    Select(pc.MatchedPoints[3].x + 30);
    overlay = trace.BuildOverlay(width);
    ASSERT_EQ(overlay.SizeLabels.size(), 1u);
    EXPECT_EQ(overlay.SizeLabels[0].Text, "150");
    EXPECT_TRUE(overlay.ClickMark);
    // The mark stands on the whole scan. The press was at pixel 543, the scan itself is at 540.
    EXPECT_EQ(overlay.ClickX, PixelOf(pc.MatchedPoints[3].x + 30));
    // A disabled sample shows its state in front of its name as soon as the overlay is built
    // again.
    pc.Disable("test", 0);
    EXPECT_EQ(trace.BuildOverlay(width).Name.Text, "Disabled - Positive Control.fsa");
}

// Checks the conversions between tenths and texts. A decimal is shown only where there is one, so
// 355 gives 35.5 but 1000 gives 100.
TEST(CalibrationTextTest, MatchedSizesAndTheCopiedPoints)
{
    struct Case {
        int tenths;
        const char *label;
    };
    const Case cases[] = {{355, "35.5"}, {1000, "100"}, {3400, "340"}, {1391, "139.1"}, {0, "0"}};
    for (const Case &c : cases)
        EXPECT_EQ(SizeLabelText(c.tenths), c.label) << c.tenths;
    // One line for each point, the scan and the size in tenths with a tab between them, ready to
    // be pasted into a table.
    EXPECT_EQ(CalibrationPointsText({{1523, 750}, {1610, 1000}}), "1523\t750\n1610\t1000\n");
    EXPECT_EQ(CalibrationPointsText({}), "");
    // Rounds to the nearest tenth: 2500.4 becomes 2500 and 2500.6 becomes 2501.
    EXPECT_EQ(SizeTenths(250.04), 2500);
    EXPECT_EQ(SizeTenths(250.06), 2501);
}

// Shows a small standard without a sample and checks its bars, the marked peak and the axes. The
// disabled size keeps its bar but is drawn grey.
TEST(CalibrationSizeProfileTest, TheExpectedSizesOfTheStandard)
{
    ClSizeStandard standard;
    standard.Name = "Mini";
    standard.Sizes = {50, 100, 150, 200, 250};
    standard.SIZESTDFLAG = {1, 1, 0, 1, 1};
    // Counted from 1 over the whole list of sizes, disabled ones included: the fourth of 50, 100,
    // 150, 200, 250 is 200.
    standard.IDPeakIndex = 4;
    // The sizes of a standard can be shown without a list of samples.
    ClCalibrationTrace trace(nullptr);
    trace.ShowExpectedSizes(&standard);
    const St_CalibrationView &view = trace.View();
    EXPECT_EQ(view.SizeTitle, "Expected Size - " + GetSizeStandardName(standard));
    struct Row {
        double size;
        TColorValue colour;
    };
    const Row rows[] = {{50, MakeColor(255, 0, 0)},
                         {100, MakeColor(255, 0, 0)},
                         {150, MakeColor(128, 128, 128)},
                         {200, MakeColor(255, 0, 0)},
                         {250, MakeColor(255, 0, 0)}};
    ASSERT_EQ(view.SizeBars.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(view.SizeBars[i].X, rows[i].size);
        EXPECT_EQ(view.SizeBars[i].Y, 100);
        EXPECT_EQ(view.SizeBars[i].Colour, rows[i].colour);
    }
    ASSERT_EQ(view.IdPeaks.size(), 1u);
    EXPECT_EQ(view.IdPeaks[0].X, 200);
    // Margin trunc(200 × 0.05) = 10 on both sides; Y from the bars in view.
    EXPECT_DOUBLE_EQ(view.SizeTop.Min, 40);
    EXPECT_DOUBLE_EQ(view.SizeTop.Max, 260);
    // The bars reach from 0 to 100, and the axis leaves 20 free below and above them.
    EXPECT_DOUBLE_EQ(view.SizeLeft.Min, -20);
    EXPECT_DOUBLE_EQ(view.SizeLeft.Max, 120);
    // No standard: no bars.
    trace.ShowExpectedSizes(nullptr);
    EXPECT_TRUE(trace.View().SizeBars.empty());
}

// Draws the box over a made-up trace in both directions. Only the drag from left to right may
// offer peaks, and it has to join close ones and leave out flanks.
TEST(CalibrationBoxTest, AShiftBoxAddsTheHighestPointOfEachExcursionAboveItsLowerLine)
{
    // Narrow peaks on a flat trace: 100 alone, 200 and 205 close together, 300 already marked.
    ClSample sample;
    ClMatrix<float> &traces = sample.RawData.Traces.GetMatrix();
    // One dye with 400 scans, so the standard's trace is row 0.
    traces.Resize(1, 400);
    for (int i = 0; i < 400; ++i)
        traces.At(0, i) = 0;
    // Each peak has flanks of 100 on both sides, which lie below the box's lower line at 300,
    // while the tops lie above it.
    for (const auto &[scan, height] : {std::pair{100, 1000}, {200, 800}, {205, 900}, {300, 700}}) {
        traces.At(0, scan) = float(height);
        traces.At(0, scan - 1) = traces.At(0, scan + 1) = 100;
    }
    sample.MatchedPoints = {{300, 1000}};
    ClRecordingMessageSink messages;
    ClCalibrationTrace trace(nullptr);
    // The made-up heights must be used as they are, since processing could change these narrow
    // peaks.
    trace.SetPreprocessed(false);
    // 399 pixels for the scans 0 to 399 give one pixel per scan, so the mouse X in the cases can
    // be read as a scan.
    const St_TracePlot plot{0, 0, 399, 300, 400};
    trace.SetPlot(plot);
    trace.ShowSample(&sample);
    ASSERT_DOUBLE_EQ(trace.View().Bottom.Max, 399);
    const St_AxisRange left = trace.View().Left;
    // Turns a height into a pixel with the fitted axis, because the Y range is chosen by the trace
    // and not by the test.
    const auto pixelOfValue = [&](double value) {
        return plot.Bottom - int(std::floor((value - left.Min) * plot.Height() / left.Span()));
    };

    struct Case {
        const char *what;
        int fromX, toX;
        std::vector<int> peaks;
        size_t questions;
    };
    // 200 and 205 are so close that only the higher one is taken, although the trace drops to 0
    // between them. 300 is already marked and is not added twice. The case that adds nothing comes
    // first, so the second starts from the same peaks.
    const Case cases[] = {
        {"right to left", 350, 50, {300}, 0},
        {"left to right", 50, 350, {100, 205, 300}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        St_TraceMouse mouse;
        mouse.Left = mouse.Shift = true;
        mouse.X = c.fromX;
        mouse.Y = 0;
        EXPECT_TRUE(trace.MouseDown(mouse));
        EXPECT_TRUE(trace.IsBoxSelecting());
        mouse.X = c.toX;
        // The box runs from the top edge down to the height 300, which becomes the lower line that
        // a peak has to exceed.
        mouse.Y = pixelOfValue(300);
        trace.MouseMove(mouse);
        EXPECT_TRUE(trace.View().BoxVisible);
        trace.MouseUp(mouse);
        EXPECT_FALSE(trace.IsBoxSelecting());
        EXPECT_EQ(trace.Peaks(), c.peaks);
        // The question is asked only when the box holds new peaks. Its count is required first,
        // because the text is read by index below.
        ASSERT_EQ(messages.shown.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(messages.shown[0].text, "Add the peaks to calibration?");
        }
        // The candidates are only a preview during the drag and have to be gone after the release,
        // whether they were added or not.
        EXPECT_TRUE(trace.View().Candidates.empty());
    }
    // Added peaks are candidates, not matched points.
    EXPECT_EQ(sample.MatchedPoints, (std::vector<St_Point>{{300, 1000}}));
}
