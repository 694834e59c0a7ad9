/*
 * Sends synthetic Qt mouse events, repaints and image grabs to a real chart widget, and checks
 * what reaches its model and how often the chart is drawn anew. The synthetic tests start from a
 * shown 640 by 320 chart whose paint hook counts full draws; the last one loads a recorded run
 * through the run chart helpers instead. Both kinds wait until the window is exposed before they
 * judge what was painted.
 */
#include "RunChartFixture.h"
#include "common/QtTestSupport.h"
#include "views/chart_qt/Chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// Google Test takes ownership of the environment. The namespace-scope initializer registers it
// before main runs the tests.
const auto *const QtEnvironment = ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("chart_tests"));

void Send(QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    // sendEvent delivers synchronously and takes no ownership, so the event can live on the stack
    // and its effects can be checked on return.
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

struct St_WidgetChart {
    ClChart Chart;
    int Paints = 0;
    St_WidgetChart()
    {
        Chart.resize(640, 320);
        auto *line = Chart.Model().AddSeries<ClFastLineSeries>();
        line->SetColor(Qt::blue);
        for (int i = 0; i <= 1000; ++i)
            line->AddXY(i, (i % 100) * 1.0);
        // Counts draws of the chart itself; a paint that only refreshes the overlays does not
        // reach this hook. The lambda holds this, so the struct must stay where it was built.
        Chart.Model().OnBeforeDrawAxes = [this](QPainter &) { ++Paints; };
        Chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Chart));
        Chart.repaint();
    }
};

TEST(ChartWidget, ADragWithTheMouseZoomsTheModel)
{
    St_WidgetChart w;
    ClChartModel &model = w.Chart.Model();
    bool zoomed = false;
    model.OnZoom = [&] { zoomed = true; };
    const int y = (model.GetPlotRect().Top + model.GetPlotRect().Bottom) / 2;
    const QPoint from(model.BottomAxis().CalcPosValue(200), y - 40), to(model.BottomAxis().CalcPosValue(400), y + 40);
    Send(w.Chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(w.Chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(model.IsDragging());
    Send(w.Chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(zoomed);
    // At most 640 pixels cover 1000 units, so one pixel is more than 1.5 units; the tolerance of 2
    // absorbs the rounding to pixels.
    EXPECT_NEAR(model.BottomAxis().GetMinimum(), 200, 2);
    EXPECT_NEAR(model.BottomAxis().GetMaximum(), 400, 2);
    SaveScreenshot(w.Chart, "chart_widget_zoomed");
}

TEST(ChartWidget, OverlayChangesRepaintWithoutRedrawingTheChart)
{
    St_WidgetChart w;
    const int before = w.Paints;
    ASSERT_GT(before, 0);
    w.Chart.Model().SetOverlay(1, {St_ChartOverlayItem::MakeLine(QLine(100, 10, 100, 300), QPen(Qt::black, 1, Qt::DotLine))});
    w.Chart.repaint();
    EXPECT_EQ(w.Paints, before);
    const QImage withLine = w.Chart.grab().toImage(); // a paint of its own: drawn anew
    // The pen is dotted, so one row may fall into a gap; a dark pixel in either of two
    // neighbouring rows is enough.
    EXPECT_EQ(qGray(withLine.pixel(100, 150)) < 128 || qGray(withLine.pixel(100, 151)) < 128, true);
    EXPECT_EQ(w.Paints, before + 1);
    w.Chart.Model().ClearOverlay(1);
    w.Chart.repaint();
    EXPECT_EQ(w.Paints, before + 1);
    w.Chart.RepaintChart();
    w.Chart.repaint();
    EXPECT_EQ(w.Paints, before + 2);
    w.Chart.update(); // the owner's own repaint request draws anew too
    w.Chart.repaint();
    EXPECT_EQ(w.Paints, before + 3);
}

TEST(ChartWidget, AHookThatAsksForARepaintDoesNotRepaintForever)
{
    St_WidgetChart w;
    int invalidations = 0;
    w.Chart.Model().OnAfterDraw = [&](QPainter &) { w.Chart.RepaintChart(); };
    // The widget's own handler is copied before it is replaced and then called from the counter,
    // so invalidations would still take their normal way while being counted.
    const auto former = w.Chart.Model().OnInvalidate;
    w.Chart.Model().OnInvalidate = [&] {
        ++invalidations;
        former();
    };
    w.Chart.repaint();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(invalidations, 0);
    w.Chart.Model().OnAfterDraw = nullptr;
}

TEST(ChartWidget, RendersItsModelAtAnotherSize)
{
    St_WidgetChart w;
    const QImage big = w.Chart.RenderImage(QSize(1200, 900));
    EXPECT_EQ(big.size(), QSize(1200, 900));
    EXPECT_EQ(w.Chart.Model().GetBounds(), w.Chart.rect());
}

TEST(ChartWidget, ARealRunInTheWidget)
{
    St_RunTraces traces;
    std::string error;
    ASSERT_TRUE(LoadRunTraces(IdentifilerRun("Identifiler LADDER.fsa"), traces, error)) << error;
    ClChart chart;
    chart.resize(1200, 360);
    BuildTraceChart(chart.Model(), traces);
    chart.Model().TopAxis().SetMinMax(3200, 5400);
    FitTraceChart(chart.Model(), 3200, 5400);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    SaveScreenshot(chart, "chart_widget_ladder");
    const QImage picture = chart.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(1200, 360));
}

} // namespace
