#pragma once
// One sample's small calibration chart: its matched points, scan against
// size, under the run file's name.

#include "editors/calibration/CalibrationReview.h"

#include <QFrame>

#include <functional>

class ClChart;
class ClChartSeries;
class ClSample;
class QLabel;

QColor ReviewColor(En_ReviewColor color);

class TCalibrationChart : public QFrame {
public:
    explicit TCalibrationChart(ClSample *sample, QWidget *parent = nullptr);

    ClSample *Sample() const { return m_sample; }
    ClChart *Chart() const { return m_chart; }
    QLabel *Title() const { return m_title; }
    ClChartSeries *Series() const { return m_series; }

    // count points: scans, sizes in tenths of a base pair.
    void PlotCalibration(const float *scans, const float *sizes, int count);
    // The sample's matched points.
    void PlotSample();
    void SetTitleColor(En_ReviewColor color);

    std::function<void(TCalibrationChart &)> OnDoubleClick;

private:
    void Plot(const St_CalibrationPlot &plot);

    ClSample *m_sample;
    QLabel *m_title;
    ClChart *m_chart;
    ClChartSeries *m_series;
};
