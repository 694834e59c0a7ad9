#pragma once
// The chart layer: a headless chart model, a renderer onto any QPainter
// (ChartRenderer.h) and a thin widget (views/chart_qt/Chart.h, ClChart).
//
// Use:
//   ClChart *chart = new ClChart(parent);          // or a bare ClChartModel
//   ClChartModel &m = chart->Model();
//   m.SetMargins(2, 2, 2, 2);                      // percent of the chart size
//   m.TopAxis().SetVisible(true);
//   auto *dye = m.AddSeries<ClFastLineSeries>();
//   dye->SetHorizontalAxis(En_AxisPosition::Top);
//   dye->SetColor(Qt::blue);
//   dye->SetPointsEvenlySpaced(0, 1, trace, scanCount);
//   m.TopAxis().SetMinMax(1000, 3000);             // fixed; SetAutomatic(true) undoes
//   m.OnZoom = [&] { ... };                        // raised after the axes changed
//   m.OnAfterDraw = [&](QPainter &p) { ... m.GetPlotRect() ... axis.CalcPosValue(v) ... };
//   QImage picture = RenderChartImage(m, QSize(1024, 768));
//
// Mouse gestures (the widget forwards its events to MousePress, MouseMove,
// MouseRelease and MouseDoubleClick): with the left button, a drag from left to
// right zooms into the dragged box, from right to left undoes the zoom; with
// the right button, a drag pans along the panning direction. A press handler
// that sets CancelDefault keeps the chart out of that press. Rubber bands and
// cross-hairs are overlay layers (SetOverlay): drawn over the finished picture
// and changed without redrawing the series.
//
// Paint order: background and back wall, OnBeforeDrawAxes, grid and axes,
// OnBeforeDrawSeries, series (clipped to the plot rectangle), OnAfterDraw, the
// overlay layers.
//
// Line series with sorted X draw only the points inside the visible window
// (found by binary search) and, where a pixel column holds more than one point,
// only that column's lowest and highest point.

#include "views/chart/ChartAxis.h"
#include "views/chart/ChartSeries.h"
#include "views/chart/ChartTypes.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;

class ClChartModel {
public:
    ClChartModel();
    ~ClChartModel();
    ClChartModel(const ClChartModel &) = delete;
    ClChartModel &operator=(const ClChartModel &) = delete;

    // --- Axes ---
    ClChartAxis &LeftAxis() { return *m_axes[0]; }
    ClChartAxis &RightAxis() { return *m_axes[1]; }
    ClChartAxis &TopAxis() { return *m_axes[2]; }
    ClChartAxis &BottomAxis() { return *m_axes[3]; }
    ClChartAxis &Axis(En_AxisPosition position) { return *m_axes[static_cast<int>(position)]; }
    const ClChartAxis &Axis(En_AxisPosition position) const { return *m_axes[static_cast<int>(position)]; }
    // The axes a series is drawn on.
    ClChartAxis &HorizontalAxisOf(const ClChartSeries &series) { return Axis(series.GetHorizontalAxis()); }
    ClChartAxis &VerticalAxisOf(const ClChartSeries &series) { return Axis(series.GetVerticalAxis()); }
    const ClChartAxis &HorizontalAxisOf(const ClChartSeries &series) const { return Axis(series.GetHorizontalAxis()); }
    const ClChartAxis &VerticalAxisOf(const ClChartSeries &series) const { return Axis(series.GetVerticalAxis()); }

    // --- Geometry ---
    // The whole chart in pixels (the widget's rectangle, the image's).
    QRect GetBounds() const { return m_bounds; }
    void SetBounds(const QRect &bounds);
    // The same without a redraw notice: the renderer draws at other sizes.
    void SetBoundsForDrawing(const QRect &bounds);
    // Margins in percent of the chart's width (left, right) and height (top, bottom).
    void SetMargins(double left, double top, double right, double bottom);
    double GetMarginLeft() const { return m_margins[0]; }
    double GetMarginTop() const { return m_margins[1]; }
    double GetMarginRight() const { return m_margins[2]; }
    double GetMarginBottom() const { return m_margins[3]; }
    void SetMarginTop(double percent);
    void SetMarginBottom(double percent);
    // The plot rectangle: the bounds less margins, title, axes and 3D depth.
    St_PlotRect GetPlotRect() const;
    // Room of a shown title above the plot.
    static constexpr int TitleHeight = 20;

    // --- Look ---
    const QString &GetTitle() const { return m_title; }
    void SetTitle(const QString &title);
    bool IsTitleVisible() const { return m_titleVisible; }
    void SetTitleVisible(bool visible);
    QColor GetBackColor() const { return m_backColor; }
    void SetBackColor(const QColor &color);
    // The plot rectangle's fill; an invalid colour leaves it clear.
    QColor GetBackWallColor() const { return m_backWallColor; }
    void SetBackWallColor(const QColor &color);
    bool IsFrameVisible() const { return m_frameVisible; }
    void SetFrameVisible(bool visible);

    // 3D: the series are spread in depth over percent × the smaller side of
    // the plot / 100 pixels, the first series at the back; the plot rectangle
    // is the front plane.
    bool IsView3D() const { return m_view3D; }
    void SetView3D(bool on);
    int Get3DPercent() const { return m_3DPercent; }
    void Set3DPercent(int percent); // limited to 0..100
    // The depth in pixels (0 in 2D).
    int Get3DDepth() const;
    // Pixel offset (right, up) of series index in 3D; (0, 0) in 2D.
    QPoint DepthOffsetOf(int seriesIndex) const;

    // --- Series ---
    template <class Series>
    Series *AddSeries()
    {
        auto series = std::make_unique<Series>();
        Series *raw = series.get();
        Adopt(std::move(series));
        return raw;
    }
    int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
    ClChartSeries *GetSeries(int index) const { return m_series[static_cast<std::size_t>(index)].get(); }
    int IndexOfSeries(const ClChartSeries *series) const; // -1 when not here
    // Frees the series; false when it is not in this chart.
    bool DeleteSeries(ClChartSeries *series);
    void DeleteAllSeries();

    // --- Zoom and panning ---
    bool IsZoomEnabled() const { return m_zoomEnabled; }
    void SetZoomEnabled(bool on) { m_zoomEnabled = on; }
    En_ChartDirection GetZoomDirection() const { return m_zoomDirection; }
    void SetZoomDirection(En_ChartDirection direction) { m_zoomDirection = direction; }
    // A drag shorter than this (pixels along X; along Y for vertical zoom)
    // neither zooms nor undoes.
    int GetZoomMinimumPixels() const { return m_zoomMinimumPixels; }
    void SetZoomMinimumPixels(int pixels) { m_zoomMinimumPixels = pixels < 1 ? 1 : pixels; }
    En_ChartDirection GetPanning() const { return m_panning; }
    void SetPanning(En_ChartDirection direction) { m_panning = direction; }

    // Zooms the axes of the zoom direction to the pixel box (any corner order,
    // limited to the plot rectangle) and raises OnZoom. False, with nothing
    // changed, when the box is thinner than one pixel in every zoomed direction.
    bool ZoomRect(const QRect &box);
    // Shrinks (percent > 100) or widens (percent < 100) the ranges of the
    // zoom direction about their centres to 100 / percent of their span, and
    // raises OnZoom. False for a percent not above 0.
    bool ZoomPercent(double percent);
    // Back to the ranges before the first zoom or pan (when any), then OnUndoZoom.
    void UndoZoom();
    bool IsZoomed() const { return m_zoomed; }
    // Pans the axes of the panning direction by a pixel offset (the picture
    // moves with the mouse) and raises OnScroll.
    void ScrollPixels(int dx, int dy);

    // --- Mouse (forwarded by the widget) ---
    void MousePress(St_ChartMouseEvent &event);
    void MouseMove(St_ChartMouseEvent &event);
    void MouseRelease(St_ChartMouseEvent &event);
    void MouseDoubleClick(St_ChartMouseEvent &event);
    bool IsDragging() const { return m_gesture != En_Gesture::None; }

    // The topmost active series point within tolerance pixels of (x, y):
    // lines by their segments, pointers, bars and Gantt bars by their boxes.
    St_SeriesHit HitTest(int x, int y, int tolerance = 3) const;
    // The drawn width of a bar series' bars in pixels.
    int BarWidthOf(const ClBarSeries &series) const;

    // --- Overlay ---
    // Layers are drawn in key order over the finished chart; the chart's own
    // zoom band uses ZoomBandLayer.
    static constexpr int ZoomBandLayer = 1000;
    void SetOverlay(int layer, std::vector<St_ChartOverlayItem> items);
    void ClearOverlay(int layer);
    void ClearAllOverlays();
    const std::map<int, std::vector<St_ChartOverlayItem>> &GetOverlays() const { return m_overlays; }

    // --- Redraw notices ---
    // Marks the picture out of date (axes, series and look call it themselves;
    // owners call it when what their paint hooks draw changed).
    void Invalidate();
    // Grows with every change of the picture; the widget redraws its cached
    // picture when it differs.
    unsigned GetRevision() const { return m_revision; }
    // Set by the renderer while it draws: changes made by paint hooks then
    // raise no OnInvalidate, so a hook that asks for a repaint cannot start
    // an endless chain of paints.
    void SetPainting(bool painting) { m_painting = painting; }
    bool IsPainting() const { return m_painting; }

    // --- Events and hooks ---
    // Zoom, undo and scroll events come after the axes changed.
    std::function<void()> OnZoom;
    std::function<void()> OnUndoZoom;
    std::function<void()> OnScroll;
    // The chart's size changed (SetBounds with another width or height).
    std::function<void()> OnResize;
    std::function<void(St_ChartMouseEvent &)> OnMouseDown;
    std::function<void(St_ChartMouseEvent &)> OnMouseMove;
    std::function<void(St_ChartMouseEvent &)> OnMouseUp;
    // A release within 2 pixels of its press that ended no gesture.
    std::function<void(St_ChartMouseEvent &)> OnClick;
    std::function<void(St_ChartMouseEvent &)> OnDoubleClick;
    // A press on a series point (after OnMouseDown, unless cancelled).
    std::function<void(ClChartSeries *, int pointIndex, St_ChartMouseEvent &)> OnClickSeries;
    std::function<void(QPainter &)> OnBeforeDrawAxes;
    std::function<void(QPainter &)> OnBeforeDrawSeries;
    std::function<void(QPainter &)> OnAfterDraw;
    // For the widget: the picture (OnInvalidate) or only the overlay changed.
    std::function<void()> OnInvalidate;
    std::function<void()> OnOverlayChanged;

    // For the renderer: what it keeps between paints (laid-out label texts).
    std::shared_ptr<void> &GetRenderCache() const { return m_renderCache; }

    // The extent of the active series on an axis; false when they hold no point.
    bool GetSeriesExtent(const ClChartAxis &axis, double &minimum, double &maximum) const;

    // 3D: with this set only the active series are spread in depth (the first
    // active one at the back); an inactive series takes no room and no offset.
    bool IsDepthOverActiveSeries() const { return m_depthOverActiveSeries; }
    void SetDepthOverActiveSeries(bool on);

private:
    friend class ClChartAxis;
    friend class ClChartSeries;

    enum class En_Gesture { None, Zoom, Pan };
    struct St_AxisState {
        double Minimum = 0;
        double Maximum = 0;
        bool Automatic = true;
    };

    void Adopt(std::unique_ptr<ClChartSeries> series);
    void SeriesChanged();
    void UpdateAutomaticRanges() const;
    void SaveUnzoomedState();
    bool ZoomsHorizontally() const;
    bool ZoomsVertically() const;
    bool ZoomBox(const QRect &box, bool horizontal, bool vertical);
    void UpdateZoomBand(int x, int y);

    std::unique_ptr<ClChartAxis> m_axes[4];
    std::vector<std::unique_ptr<ClChartSeries>> m_series;
    QRect m_bounds = QRect(0, 0, 400, 300);
    double m_margins[4] = {3, 4, 3, 4};
    QString m_title;
    bool m_titleVisible = false;
    QColor m_backColor = Qt::white;
    QColor m_backWallColor;
    bool m_frameVisible = true;
    bool m_view3D = false;
    int m_3DPercent = 15;

    bool m_zoomEnabled = true;
    En_ChartDirection m_zoomDirection = En_ChartDirection::Both;
    int m_zoomMinimumPixels = 16;
    En_ChartDirection m_panning = En_ChartDirection::Both;
    bool m_zoomed = false;
    St_AxisState m_unzoomed[4];

    En_Gesture m_gesture = En_Gesture::None;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_pressed = false;
    bool m_gestureDone = false;

    std::map<int, std::vector<St_ChartOverlayItem>> m_overlays;
    unsigned m_revision = 0;
    bool m_painting = false;
    mutable bool m_rangesDirty = true;
    mutable bool m_layoutDirty = true;
    mutable St_PlotRect m_plot;
    mutable std::shared_ptr<void> m_renderCache;
    bool m_depthOverActiveSeries = false;
};
