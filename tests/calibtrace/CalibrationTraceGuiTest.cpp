// The calibration trace frame on real widgets over the Identifiler plate:
// what its charts show, the keys and the chart menu, the other-dye menu, the
// manual calibration dialog and the size editor.

#include "common/QtTestSupport.h"
#include "editors/calibtrace/CalibrationTrace.h"
#include "editors/calibtrace_qt/CalibrationDialogs.h"
#include "editors/calibtrace_qt/CalibrationTraceFrame.h"
#include "model/sample/Sample.h"
#include "tests/allele/AlleleViewFixtures.h"
#include "views/chart_qt/Chart.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Runs the calibration trace frame with real mouse and key events and checks the result in the
// sample and in the chart models. A scan is turned into a pixel through the chart's own axis, so a
// window must be laid out and zoomed before a click can land on a peak. Dialogs block their
// caller, so the steps for them are handed to WhenShown before the call that opens them. Each
// applied change is counted through the frame's sample-changed callback.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("calibtrace_gui_tests"));

namespace {

// Shows the plate's positive control in a fresh frame for each test. The plate is declared before
// the frame, because the frame is built on the plate's samples and must be destroyed first.
class CalibrationTraceGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plate.Ran);
        frame.resize(1100, 640);
        frame.OnSampleChanged = [this](ClSample *sample) { changed.push_back(sample); };
        frame.show();
        // The charts have their final size only once the window is exposed, and the pixels used
        // for clicks depend on that size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.ShowSample(plate.PositiveControl());
        QApplication::processEvents();
    }

    ClChartModel &Trace() { return frame.TraceChart()->Model(); }
    ClChartSeries &SeriesOf(ClChartModel &model, int index) { return *model.GetSeries(index); }
    // The pixel of a scan on the trace chart, half way down the plot.
    QPoint PixelOf(double scan)
    {
        const St_PlotRect plot = Trace().GetPlotRect();
        return QPoint(Trace().BottomAxis().CalcPosValue(scan), (plot.Top + plot.Bottom) / 2);
    }
    // Sets the scan range and reports it as a zoom, as a drag on the chart would. The events are
    // processed so that the axis is up to date before PixelOf is used.
    void Zoom(double from, double to)
    {
        frame.Logic().View().Bottom = {from, to};
        frame.Logic().ChartZoom();
        QApplication::processEvents();
    }
    void ClickAt(double scan, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(frame.TraceChart(), button, Qt::NoModifier, PixelOf(scan));
    }

    St_CalledPlate plate;
    TCalibrationTraceFrame frame{&plate.Project->Samples};
    std::vector<ClSample *> changed;
};

} // namespace

// Compares the two charts with the sample: the trace with its peaks below and the standard's
// expected sizes above. Then it checks that both line up when synchronised and that another dye is
// filled when it is shown.
TEST_F(CalibrationTraceGuiTest, TheChartsShowTheStandardTraceItsPeaksAndTheExpectedSizes)
{
    ClSample &pc = *plate.PositiveControl();
    EXPECT_EQ(frame.CurrentSample(), &pc);
    // Series of the trace chart: the trace, four other dyes, the peaks, the box candidates.
    ASSERT_EQ(Trace().GetSeriesCount(), 7);
    EXPECT_EQ(SeriesOf(Trace(), 0).Count(), pc.RawData.Traces.GetColCount());
    // Series 1 to 4 exist from the start but stay off until their dye is chosen in the menu.
    for (int dye = 1; dye <= 4; ++dye)
        EXPECT_FALSE(SeriesOf(Trace(), dye).IsActive());
    EXPECT_EQ(SeriesOf(Trace(), 5).Count(), int(pc.MatchedPoints.size()));
    ClChartModel &size = frame.SizeChart()->Model();
    EXPECT_EQ(size.GetTitle(), "Expected Size - LIZ 35-500");
    EXPECT_EQ(SeriesOf(size, 0).Count(), 16);
    // The margin is a twentieth of the size range without its fraction: 465 × 0.05 = 23.25, so 23
    // on each side and an axis from 12 to 523.
    EXPECT_DOUBLE_EQ(size.TopAxis().GetMinimum(), 35 - 23);
    EXPECT_DOUBLE_EQ(size.TopAxis().GetMaximum(), 500 + 23);
    EXPECT_DOUBLE_EQ(Trace().BottomAxis().GetMinimum(), frame.Logic().View().Bottom.Min);

    frame.SetSynchronize(true);
    QApplication::processEvents();
    // Both plots span the same pixels, so synchronised sizes stand over their scans.
    EXPECT_EQ(size.GetPlotRect().Left, Trace().GetPlotRect().Left);
    EXPECT_EQ(size.GetPlotRect().Right, Trace().GetPlotRect().Right);
    const St_Point last = pc.MatchedPoints.back();
    // Matched sizes are kept in tenths, hence the factor 0.1. The last point is used because a
    // difference in scale would show most at the far end.
    EXPECT_EQ(size.TopAxis().CalcPosValue(last.y * 0.1), Trace().BottomAxis().CalcPosValue(last.x));
    SaveScreenshot(frame, "calibration_trace");
    frame.grab().save("/tmp/calibration_trace.png");
    Zoom(pc.MatchedPoints[2].x - 300, pc.MatchedPoints[5].x + 300);
    // The first entry of the menu belongs to the first other dye, which is series 1 of the chart.
    frame.OtherDyeMenu()->actions().at(0)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(SeriesOf(Trace(), 1).IsActive());
    EXPECT_EQ(SeriesOf(Trace(), 1).Count(), pc.RawData.Traces.GetColCount());
    SaveScreenshot(frame, "calibration_trace_zoomed");
    frame.grab().save("/tmp/calibration_trace_zoomed.png");
}

// Each key goes to the chart widget, so this covers the way from the key to the peak edit and the
// report of the change.
TEST_F(CalibrationTraceGuiTest, DeleteAndF5OnTheChartDeleteAPeakAndRecalibrate)
{
    ClSample &pc = *plate.PositiveControl();
    const std::vector<St_Point> points = pc.MatchedPoints;
    const int scan = points[5].x;
    // Shows 200 scans around the peak, so that the click lands close to it and the neighbours are
    // spread out.
    Zoom(scan - 100, scan + 100);
    ClickAt(scan);
    ASSERT_EQ(frame.Logic().SelectedPeak(), scan);
    QTest::keyClick(frame.TraceChart(), Qt::Key_Delete);
    EXPECT_EQ(pc.MatchedPoints.size(), points.size() - 1);
    EXPECT_EQ(changed.size(), 1u);
    // The deleted peak is no longer selected: a second Delete removes nothing.
    QTest::keyClick(frame.TraceChart(), Qt::Key_Delete);
    EXPECT_EQ(pc.MatchedPoints.size(), points.size() - 1);
    EXPECT_EQ(frame.Logic().Peaks().size(), points.size() - 1);
    // A Delete without a selected peak is not reported as a change either.
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(SeriesOf(Trace(), 5).Count(), int(points.size()) - 1);
    // F5 recalibrates from the peaks that are left, which gives the second report.
    QTest::keyClick(frame.TraceChart(), Qt::Key_F5);
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_GE(pc.Status.SizeCallScore, 1);
}

// Opens the menu twice, on a peak and beside one, and compares the state of its entries. The same
// actions are reused, so their states must be set again at each press.
TEST_F(CalibrationTraceGuiTest, TheChartMenuOpensOnARightClickWithTheStatesOfThePress)
{
    ClSample &pc = *plate.PositiveControl();
    const int scan = pc.MatchedPoints[3].x;
    Zoom(scan - 100, scan + 100);
    ClickAt(scan, Qt::RightButton);
    QMenu *menu = frame.ChartMenu();
    ASSERT_TRUE(menu->isVisible());
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);
    // On a peak the first entry can delete it, while the second, which adds one, is off.
    EXPECT_EQ(actions[0]->text(), "Delete Peak");
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_EQ(actions[2]->text(), "Fix Size");
    EXPECT_EQ(actions[4]->text(), "Update Calibration");
    SaveScreenshot(*menu, "calibration_trace_menu");
    menu->hide();

    // The last entry copies the matched points as text to the clipboard.
    actions[5]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), CalibrationPointsText(pc.MatchedPoints));

    // 60 scans beside the peak is too far to select it but still inside the window of 100 scans to
    // each side.
    ClickAt(scan + 60, Qt::RightButton);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_EQ(actions[2]->text(), "Fix on Size");
    menu->hide();
}

// Goes through three ways to apply the grid in one dialog: Enter in a cell, a refused value and
// the restore. The sample is checked while the dialog is still open.
TEST_F(CalibrationTraceGuiTest, TheManualCalibrationAppliesTheGridAtEnter)
{
    ClSample &pc = *plate.PositiveControl();
    const std::vector<St_Point> points = pc.MatchedPoints;
    WhenShown([&](QWidget &dialog) {
        auto *manual = dynamic_cast<TdlgManualCalibration *>(&dialog);
        ASSERT_NE(manual, nullptr);
        EXPECT_EQ(manual->windowTitle(), "Manual Calibration");
        EXPECT_EQ(manual->lvSizeStd->count(), 16);
        ASSERT_EQ(manual->sgCalibration->rowCount(), int(points.size()));
        SaveScreenshot(dialog, "manual_calibration");
        dialog.grab().save("/tmp/manual_calibration.png");
        // Empty the first size in its cell editor and press Enter.
        QTableWidget *grid = manual->sgCalibration;
        grid->setCurrentCell(0, 1);
        // editItem opens the cell's line editor as a child of the grid, which is how it can be
        // found next.
        grid->editItem(grid->item(0, 1));
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // A row with an empty size loses its point, so the first point is gone although its peak
        // stays in the grid.
        EXPECT_EQ(pc.MatchedPoints, std::vector<St_Point>(points.begin() + 1, points.end()));
        // A size outside the standard is refused and applies nothing.
        ClRecordingMessageSink messages;
        grid->item(1, 1)->setText("77");
        EXPECT_FALSE(manual->ApplyClick());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "The value doesn't exist in standard size.");
        // The refused row becomes the current one, which shows the user where the wrong value is.
        EXPECT_EQ(grid->currentRow(), 1);
        manual->RestoreClick();
        EXPECT_EQ(pc.MatchedPoints, points);
        manual->bnClose->click();
    });
    frame.ShowManualCalibration();
    // One report comes from Enter and one from the restore. The refused value gives none.
    EXPECT_EQ(changed.size(), 2u);
}

// The double-click opens the size editor for the peak under the mouse, and accepting it fixes the
// size and recalibrates in one go.
TEST_F(CalibrationTraceGuiTest, ADoubleClickOnAPeakFixesItsSizeAndRecalibrates)
{
    ClSample &pc = *plate.PositiveControl();
    const St_Point point = pc.MatchedPoints[6];
    // The expected editor text depends on this point being 250 bp, kept as 2500 tenths.
    ASSERT_EQ(point.y, 2500);
    Zoom(point.x - 100, point.x + 100);
    WhenShown([&](QWidget &dialog) {
        auto *editor = dynamic_cast<TdlgCaliSizeEditor *>(&dialog);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->edPeak->text(), QString::number(point.x));
        EXPECT_EQ(editor->edSize->text(), "250.0");
        editor->OkButton->click();
    });
    QTest::mouseDClick(frame.TraceChart(), Qt::LeftButton, Qt::NoModifier, PixelOf(point.x));
    // -1 means that no peak is selected, so this is checked before the index is cast to an
    // unsigned type.
    ASSERT_GE(frame.Logic().SelectedPeakIndex(), 0);
    EXPECT_EQ(frame.Logic().FixedSizes()[size_t(frame.Logic().SelectedPeakIndex())], 250.0f);
    // The point is searched for instead of read at index 6, because the recalibration matches the
    // points anew.
    EXPECT_NE(std::find(pc.MatchedPoints.begin(), pc.MatchedPoints.end(), point), pc.MatchedPoints.end());
    EXPECT_GE(pc.Status.SizeCallScore, 1);
    EXPECT_EQ(changed, std::vector<ClSample *>{&pc});
    SaveScreenshot(frame, "calibration_trace_fixed");
    frame.grab().save("/tmp/calibration_trace_fixed.png");
}

// Types a negative size first, which must give one message and leave the dialog open, and then a
// valid one that closes it.
TEST(CaliSizeEditorGuiTest, AnInvalidSizeKeepsTheEditorOpen)
{
    ClRecordingMessageSink messages;
    // A negative size means none is known yet, so the edit field starts empty instead of showing
    // -1.
    float size = -1;
    bool fixed = false;
    WhenShown([&](QWidget &dialog) {
        auto *editor = dynamic_cast<TdlgCaliSizeEditor *>(&dialog);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), "Calibration Editor");
        EXPECT_EQ(editor->edPeak->text(), "1523");
        EXPECT_EQ(editor->edSize->text(), "");
        EXPECT_TRUE(editor->cbConfirm->isChecked());
        SaveScreenshot(dialog, "calibration_size_editor");
        editor->edSize->setText("-5");
        editor->OkButton->click();
        EXPECT_TRUE(editor->isVisible());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Invalid value!");
        editor->edSize->setText("300");
        editor->OkButton->click();
    });
    // The call returns only after the steps above have closed the dialog. The size and the fixed
    // flag are handed back through the references.
    EXPECT_TRUE(ShowCaliSizeEditor(1523, size, fixed));
    EXPECT_FLOAT_EQ(size, 300);
    EXPECT_TRUE(fixed);
}
