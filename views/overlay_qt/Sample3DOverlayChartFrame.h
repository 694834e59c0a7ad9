#pragma once
// The chart frame of the overlay view: the chart widget over the logic of
// ClSample3DOverlayChart (views/overlay/Sample3DOverlayChart.h).

#include "views/overlay/Sample3DOverlayChart.h"
#include "views/overlay_qt/SampleOverlayChartFrame.h"

#include <QWidget>

class TSample3DOverlayChartFrame : public QWidget, public St_OverlayChartHolder, public ClSample3DOverlayChart {
public:
    explicit TSample3DOverlayChartFrame(QWidget *parent = nullptr);
};
