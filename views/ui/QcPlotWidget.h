#pragma once
// The Qt frame of the gel image: the chart with the lane picture painted over
// it after every paint, the grey-scale track bar, the utilities menu and the
// lane hint.

#include "views/core/QcPlotFrame.h"
#include "views/ui/ModelChartSurface.h"

#include <QWidget>

#include <functional>

class QSlider;
class QTimer;
class QToolButton;

class TQcPlotWidget : public QWidget, private ClChartHolder, public TQcPlotFrame {
public:
    explicit TQcPlotWidget(QWidget *parent);

    ClChart &Chart() const { return *ChartWidget; }
    QSlider *GrayScale() const { return m_grayScale; }
    // Called with a lane's sample when its lane is double-clicked.
    std::function<void(ClSample *)> OnShowSample;
    // Whether the chart's context menu may open (a press that is still a click).
    bool MenuAllowed() const { return m_menuAllowed; }

    void ShowInWindow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PaintPicture(QPainter &painter);
    void PointAt(int x, int y);
    void HideHint();

    QSlider *m_grayScale;
    QToolButton *m_utilities;
    QTimer *m_hintTimer;
    QWidget *m_leftPanel;
    bool m_menuAllowed = true;
};
