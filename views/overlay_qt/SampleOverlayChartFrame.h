#pragma once
// The sample overlay chart as a Qt frame: a tool bar with the dye button
// (tbShowDye) and the trace-mode button (tbSetMode, hidden until a subclass
// shows it), the gray-scale bar of the gel image at the left and the chart
// with its mouse read-out. The logic is ClSampleOverlayChart
// (views/overlay/SampleOverlayChart.h); subclasses override its virtuals and
// chart handlers (mouse, keys, paint hooks) and add their own tool buttons to
// ToolBar.

#include "views/overlay/SampleOverlayChart.h"

#include <QIcon>
#include <QWidget>

class ClChart;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;

// The pictures of the overlay frames' buttons by image index: dye swatches
// 0 to 4, several dyes 5, the trace modes 6 (overlay), 7 (max and average)
// and 8 (gel image).
QIcon OverlayImage(int index);

// Creates the chart widget before the chart logic that works on its model.
struct St_OverlayChartHolder {
    explicit St_OverlayChartHolder(QWidget *parent);
    ClChart *Chart;
};

class TSampleOverlayChartFrame : public QWidget, public St_OverlayChartHolder, public ClSampleOverlayChart {
public:
    explicit TSampleOverlayChartFrame(QWidget *parent = nullptr);
    ~TSampleOverlayChartFrame() override;

    // The mouse read-out label.
    QLabel *MousePosLabel() const { return lbMousePos; }

    void RepaintChart() override;
    // The trace-mode button, hidden until a subclass shows it.
    void SetModeButtonVisible(bool visible);
    bool IsModeButtonVisible() const;

    QToolBar *ToolBar;
    QToolButton *tbShowDye;
    QToolButton *tbSetMode;
    QMenu *popShowColor;
    QMenu *popTraceMode;
    QSlider *trkGrayScale;

protected:
    void ControlsChanged(unsigned what) override;
    void ChartMouseDown(St_ChartMouseEvent &event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *pnlSampleChart;
    QWidget *pnlGrayBar;
    QLabel *lbMousePos;

private:
    void RebuildDyeMenu();
    void PlaceMousePos();

    QAction *m_modeButtonAction = nullptr;
    QActionGroup *m_dyeGroup = nullptr;
};
