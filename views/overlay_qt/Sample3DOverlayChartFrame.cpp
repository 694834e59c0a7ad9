/*
 * Fills a widget with one chart and no margins; the holder base creates the chart before the chart
 * logic takes its model.
 */
#include "views/overlay_qt/Sample3DOverlayChartFrame.h"

#include "views/chart_qt/Chart.h"

#include <QVBoxLayout>

TSample3DOverlayChartFrame::TSample3DOverlayChartFrame(QWidget *parent)
    : QWidget(parent), St_OverlayChartHolder(this), ClSample3DOverlayChart(Chart->Model())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Chart->setObjectName("overlayChart");
    layout->addWidget(Chart);
}
