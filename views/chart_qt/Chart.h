#pragma once
// The chart widget: owns a chart model (views/chart/ChartModel.h), paints it,
// and hands mouse events to it. The finished picture is kept, so overlay
// changes (rubber bands, cross-hairs) repaint without redrawing the chart;
// every other paint draws it anew.

#include "views/chart/ChartModel.h"

#include <QImage>
#include <QWidget>

class ClChart : public QWidget {
public:
    explicit ClChart(QWidget *parent = nullptr);
    ~ClChart() override;

    ClChartModel &Model() { return m_model; }
    const ClChartModel &Model() const { return m_model; }

    // Redraws the whole picture at the next paint.
    void RepaintChart();
    // The chart drawn at another size (export, print), without overlay.
    QImage RenderImage(const QSize &size);

    QSize sizeHint() const override { return QSize(400, 250); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    St_ChartMouseEvent EventOf(const QMouseEvent &event) const;
    void Forward(QMouseEvent *event, void (ClChartModel::*handler)(St_ChartMouseEvent &));

    ClChartModel m_model;
    QImage m_picture;
    unsigned m_pictureRevision = 0;
    bool m_pictureValid = false;
    bool m_overlayOnly = false;
};
