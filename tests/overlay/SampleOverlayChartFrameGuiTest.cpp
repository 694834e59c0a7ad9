/*
 * Drives the overlay chart frame as a real window and checks that menus, buttons, slider, mouse
 * and keys reach the chart logic behind it. The fixture loads four samples into a subclassed frame
 * without redrawing, then updates the summary curves, rebuilds the series once and waits until the
 * window is exposed. The tests act on the Qt widgets or the frame's methods and read the outcome
 * back from the series list, the left axis and the labels. Several save a screenshot on the way.
 */
#include "OverlayFixtures.h"

#include "tests/common/QtTestSupport.h"
#include "views/chart_qt/Chart.h"
#include "views/overlay_qt/SampleOverlayChartFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("overlay_gui_tests"));

// The frame as a subclass sees it: the allele layer and the mode button shown.
class AlleleOverlayFrame : public TSampleOverlayChartFrame {
public:
    // Stage is set before the fixture adds samples, so the first series built already read the
    // allele layer.
    AlleleOverlayFrame()
    {
        Stage = StageAllele;
        SetModeButtonVisible(true);
    }
    int keys = 0;
    int paintsAfter = 0;

protected:
    // Takes the Delete key alone. Returning false for other keys marks them as not handled here.
    bool ChartKeyDown(int key, Qt::KeyboardModifiers) override
    {
        if (key != Qt::Key_Delete)
            return false;
        ++keys;
        return true;
    }
    void ChartAfterDraw(QPainter &painter) override
    {
        // Counts first, then hands over to the base hook so that the frame's own drawing still
        // takes place.
        ++paintsAfter;
        TSampleOverlayChartFrame::ChartAfterDraw(painter);
    }
};

class OverlayFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        samples = CalledPlateCopies(4);
        ASSERT_EQ(samples.size(), 4u);
        frame.resize(900, 420);
        frame.SetDyeCount(5);
        // Adding with false builds no lines. The summary curves and the series are brought up to
        // date once, after the last sample.
        for (ClSample *sample : PointersOf(samples))
            frame.AddSample(sample, false);
        frame.UpdateSummaryCurves();
        frame.RebuildSeries();
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    // Declared before the frame, so the frame is destroyed first and its pointers to the samples
    // stay valid until then.
    std::vector<std::unique_ptr<ClSample>> samples;
    AlleleOverlayFrame frame;
};

TEST_F(OverlayFrame, DyeMenuShowsTheDyesAndSwitchesTheLines)
{
    const QList<QAction *> actions = frame.popShowColor->actions();
    ASSERT_EQ(actions.size(), 5);
    const char *names[5] = {"Blue", "Green", "Yellow", "Red", "Orange"};
    for (int dye = 0; dye < 5; ++dye) {
        EXPECT_EQ(actions[dye]->text().toStdString(), names[dye]);
        // The dye is 0 at the start, so the first entry alone carries the check mark.
        EXPECT_EQ(actions[dye]->isChecked(), dye == 0);
    }
    actions[3]->trigger();
    EXPECT_EQ(frame.GetDye(), 3);
    EXPECT_TRUE(frame.popShowColor->actions()[3]->isChecked());
    EXPECT_FALSE(frame.popShowColor->actions()[0]->isChecked());
    ASSERT_EQ(frame.GetSeriesList().size(), 4u);
    for (const ClFastLineSeries *line : frame.GetSeriesList())
        EXPECT_EQ(line->GetColor(), OverlayDyeColor(3));
    SaveScreenshot(frame, "overlay_frame_red");
    // The button itself (not its menu) goes on to the next dye.
    QTest::mouseClick(frame.tbShowDye, Qt::LeftButton, {}, QPoint(4, frame.tbShowDye->height() / 2));
    EXPECT_EQ(frame.GetDye(), 4);
    EXPECT_TRUE(frame.popShowColor->actions()[4]->isChecked());
    // Dye 4 no longer exists among three dyes, so the selection falls back to 0. The lines are
    // gone as well, although no sample was removed.
    frame.SetDyeCount(3);
    EXPECT_EQ(frame.popShowColor->actions().size(), 3);
    EXPECT_EQ(frame.GetDye(), 0);
    EXPECT_TRUE(frame.GetSeriesList().empty());
}

TEST_F(OverlayFrame, TraceModesShowTheirControlsAndPictures)
{
    TSampleOverlayChartFrame plain;
    EXPECT_FALSE(plain.IsModeButtonVisible()) << "the base frame hides the mode button";
    EXPECT_TRUE(frame.IsModeButtonVisible());

    frame.DyeMenuItemClick(1);
    SaveScreenshot(frame, "overlay_frame_traces");
    const QList<QAction *> modes = frame.popTraceMode->actions();
    ASSERT_EQ(modes.size(), 3);
    EXPECT_EQ(modes[1]->text().toStdString(), "Max and &Average");
    modes[1]->trigger();
    EXPECT_EQ(frame.GetTraceMode(), TraceModeMaxAverage);
    // One average and one maximum line replace the four sample lines.
    EXPECT_EQ(frame.GetSeriesList().size(), 2u);
    SaveScreenshot(frame, "overlay_frame_max_average");
    EXPECT_FALSE(frame.trkGrayScale->isVisible());

    modes[2]->trigger();
    EXPECT_EQ(frame.GetTraceMode(), TraceModeGelImage);
    EXPECT_TRUE(frame.trkGrayScale->isVisible());
    EXPECT_EQ(frame.trkGrayScale->value(), 10);
    frame.trkGrayScale->setValue(40);
    EXPECT_EQ(frame.GetGrayScale(), 40);
    EXPECT_EQ(frame.trkGrayScale->toolTip().toStdString(), "Gray Scale 40%");
    // Gel row n reaches from n to n + 1 on the left axis, so four samples end at 5.
    EXPECT_DOUBLE_EQ(frame.Chart->Model().LeftAxis().GetMaximum(), 5.0);
    frame.trkGrayScale->setValue(10);
    SaveScreenshot(frame, "overlay_frame_gel");

    // The mode button steps round the modes.
    QTest::mouseClick(frame.tbSetMode, Qt::LeftButton, {}, QPoint(4, frame.tbSetMode->height() / 2));
    EXPECT_EQ(frame.GetTraceMode(), TraceModeOverlay);
    EXPECT_FALSE(frame.trkGrayScale->isVisible());
    EXPECT_EQ(frame.GetSeriesList().size(), 4u);
}

TEST_F(OverlayFrame, MouseReadoutKeysAndPaintHooksReachTheFrame)
{
    ClChart &chart = *frame.Chart;
    const St_PlotRect plot = chart.Model().GetPlotRect();
    QTest::mouseMove(&chart, QPoint(plot.Left + plot.Width() / 2, plot.Top + plot.Height() / 2));
    const std::string text = frame.MousePosLabel()->text().toStdString();
    EXPECT_NE(text.find('/'), std::string::npos) << text;
    EXPECT_EQ(text, frame.GetMousePosText());
    SaveScreenshot(frame, "overlay_frame_readout");
    // Five pixels left of the plot, but not left of the widget, where the chart would get no mouse
    // event.
    QTest::mouseMove(&chart, QPoint(plot.Left - 5 > 0 ? plot.Left - 5 : 0, plot.Top + 3));
    EXPECT_EQ(frame.MousePosLabel()->text().toStdString(), "");

    // The click comes before the key because it has to give the chart the keyboard focus.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(plot.Left + 10, plot.Top + 10));
    EXPECT_TRUE(chart.hasFocus());
    QTest::keyClick(&chart, Qt::Key_Delete);
    EXPECT_EQ(frame.keys, 1);
    frame.RepaintChart();
    const int before = frame.paintsAfter;
    // QWidget::repaint paints before it returns, so the counter can be read at once. The check
    // asks for an increase, not for exactly one, as other paints may be counted too.
    chart.repaint();
    EXPECT_GT(frame.paintsAfter, before);
}

TEST_F(OverlayFrame, QuietTracesGetATopOf500)
{
    // The negative control alone: its red dye stays below 200.
    for (int i : {0, 1, 3})
        frame.RemoveSample(samples[static_cast<std::size_t>(i)].get(), true);
    frame.DyeMenuItemClick(3);
    ASSERT_EQ(frame.GetSeriesList().size(), 1u);
    EXPECT_DOUBLE_EQ(frame.Chart->Model().LeftAxis().GetMaximum(), 500);
    SaveScreenshot(frame, "overlay_frame_quiet");
    // The same sample is louder in dye 1, so the top must rise above the floor of 500 with the
    // data.
    frame.DyeMenuItemClick(1);
    EXPECT_GT(frame.Chart->Model().LeftAxis().GetMaximum(), 910);
}

TEST_F(OverlayFrame, RemovingASampleRedrawsTheOthers)
{
    EXPECT_EQ(frame.RemoveSample(samples[1].get(), true), 3);
    ASSERT_EQ(frame.GetSeriesList().size(), 3u);
    // Sample 2 moves up into the place of the removed sample 1, as the lines follow the order of
    // the list.
    EXPECT_EQ(frame.GetSeriesList()[1]->GetTag(), samples[2].get());
    frame.SetTraceMode(TraceModeMaxAverage);
    EXPECT_EQ(frame.AddSample(samples[1].get(), true), 4);
    EXPECT_EQ(frame.GetSeriesList().size(), 2u);
    // The summary curves keep one row per dye and one column per point, whatever the number of
    // samples.
    EXPECT_EQ(frame.AverageCurve.GetRowCount(), 5);
    EXPECT_EQ(frame.MaximumCurve.GetColCount(), frame.GetMaxPointCount());
}

} // namespace
