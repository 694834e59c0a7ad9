#pragma once
// The series of a chart. Points are stored in contiguous arrays (X, Y, and for
// Gantt bars the end X); colours and labels per point only when some point has
// one. A series is made and owned by its chart model (ClChartModel::AddSeries).

#include "views/chart/ChartTypes.h"

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ClChartModel;

enum class En_SeriesKind { FastLine, Line, Point, Bar, Gantt };

enum class En_PointerStyle { Rectangle, Circle, Triangle, DownTriangle, Cross, DiagonalCross, Star, Diamond, SmallDot, Nothing };

// The mark drawn at each point of point series, at the ends of Gantt bars and,
// when visible, at the points of line series. Sizes are half-extents in
// pixels: a rectangle pointer of 1 × 6 is 3 pixels wide and 13 high.
struct St_SeriesPointer {
    En_PointerStyle Style = En_PointerStyle::Rectangle;
    int HorizSize = 4;
    int VertSize = 4;
    bool Visible = true;
    bool Filled = true;
};

class ClChartSeries {
public:
    virtual ~ClChartSeries();
    ClChartSeries(const ClChartSeries &) = delete;
    ClChartSeries &operator=(const ClChartSeries &) = delete;

    En_SeriesKind GetKind() const { return m_kind; }
    // Changes with every change of the series' points or look; never the same
    // for two series.
    std::uint64_t GetRevision() const { return m_revision; }
    ClChartModel *GetOwner() const { return m_owner; }

    const QString &GetTitle() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    // Free use by the owner of the chart (the object a line belongs to).
    void *GetTag() const { return m_tag; }
    void SetTag(void *tag) { m_tag = tag; }

    // Inactive series are neither drawn nor hit nor part of automatic ranges.
    bool IsActive() const { return m_active; }
    void SetActive(bool active);
    QColor GetColor() const { return m_color; }
    void SetColor(const QColor &color);
    int GetPenWidth() const { return m_penWidth; }
    void SetPenWidth(int width);
    Qt::PenStyle GetPenStyle() const { return m_penStyle; }
    void SetPenStyle(Qt::PenStyle style);
    St_SeriesPointer &Pointer() { return m_pointer; }
    const St_SeriesPointer &Pointer() const { return m_pointer; }
    // Call after changing Pointer() so the chart is redrawn.
    void PointerChanged();

    // The axes the series is drawn on: Top or Bottom, Left or Right.
    En_AxisPosition GetHorizontalAxis() const { return m_horizontalAxis; }
    void SetHorizontalAxis(En_AxisPosition axis);
    En_AxisPosition GetVerticalAxis() const { return m_verticalAxis; }
    void SetVerticalAxis(En_AxisPosition axis);

    // Marks: each point's label (or its Y value when the label is empty) in a
    // box above the point, joined to it by an arrow. Clipped marks stay inside
    // the plot rectangle.
    bool AreMarksVisible() const { return m_marksVisible; }
    void SetMarksVisible(bool visible);
    int GetMarksArrowLength() const { return m_marksArrowLength; }
    void SetMarksArrowLength(int pixels);
    QColor GetMarksBackColor() const { return m_marksBackColor; }
    void SetMarksBackColor(const QColor &color);
    bool AreMarksClipped() const { return m_marksClipped; }
    void SetMarksClipped(bool clipped);

    // Points.
    int Count() const { return static_cast<int>(m_x.size()); }
    bool IsEmpty() const { return m_x.empty(); }
    void Clear();
    void Reserve(std::size_t count);
    // Appends a point; returns its index. An invalid colour means the series colour.
    int AddXY(double x, double y, const QString &label = QString(), const QColor &color = QColor());
    // Appends count points at once.
    void AddPoints(const double *x, const double *y, std::size_t count);
    // Replaces all points (the vectors are taken over); sizes must match.
    void SetPoints(std::vector<double> x, std::vector<double> y);
    // Y only, X = first + index × step.
    void SetPointsEvenlySpaced(double first, double step, const double *y, std::size_t count);
    template <class Value>
    void SetPointsEvenlySpaced(double first, double step, const Value *y, std::size_t count)
    {
        std::vector<double> xs(count), ys(count);
        for (std::size_t i = 0; i < count; ++i) {
            xs[i] = first + static_cast<double>(i) * step;
            ys[i] = static_cast<double>(y[i]);
        }
        SetPoints(std::move(xs), std::move(ys));
    }
    void SetY(int index, double y);

    double GetX(int index) const { return m_x[static_cast<std::size_t>(index)]; }
    double GetY(int index) const { return m_y[static_cast<std::size_t>(index)]; }
    const std::vector<double> &XValues() const { return m_x; }
    const std::vector<double> &YValues() const { return m_y; }
    QColor GetPointColor(int index) const;
    void SetPointColor(int index, const QColor &color);
    QString GetLabel(int index) const;
    void SetLabel(int index, const QString &label);

    // True while the X values never decrease; the drawing and hit-testing of
    // such series look up the visible points by binary search.
    bool IsXSorted() const { return m_xSorted; }
    // First index whose X is >= x (Count() when none); only for sorted X.
    int LowerBound(double x) const;
    // First index whose X is > x (Count() when none); only for sorted X.
    int UpperBound(double x) const;

    // Extent of the points along X and Y, what automatic axes show. False
    // without points.
    virtual bool GetXExtent(double &minimum, double &maximum) const;
    virtual bool GetYExtent(double &minimum, double &maximum) const;
    // Extent of Y over the points with X in [xFrom, xTo]; false when none.
    bool GetYExtentInside(double xFrom, double xTo, double &minimum, double &maximum) const;

protected:
    explicit ClChartSeries(En_SeriesKind kind);
    void Changed();
    void PointsAppended(std::size_t firstNew);
    // Called after the point count changed; kinds with arrays of their own
    // keep them as long as the X values.
    virtual void CountChanged() {}

    std::vector<double> m_x;
    std::vector<double> m_y;

private:
    friend class ClChartModel;

    En_SeriesKind m_kind;
    std::uint64_t m_revision;
    ClChartModel *m_owner = nullptr;
    QString m_title;
    void *m_tag = nullptr;
    bool m_active = true;
    QColor m_color = Qt::red;
    int m_penWidth = 1;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    St_SeriesPointer m_pointer;
    En_AxisPosition m_horizontalAxis = En_AxisPosition::Bottom;
    En_AxisPosition m_verticalAxis = En_AxisPosition::Left;
    bool m_marksVisible = false;
    int m_marksArrowLength = 8;
    QColor m_marksBackColor = QColor(255, 255, 225);
    bool m_marksClipped = false;
    bool m_xSorted = true;
    std::vector<QRgb> m_colors;    // empty, or one per point (0: the series colour)
    std::vector<QString> m_labels; // empty, or one per point
};

// A polyline drawn at most two vertices per pixel column: the lowest and the
// highest point of the column. The pointer is hidden.
class ClFastLineSeries : public ClChartSeries {
public:
    ClFastLineSeries();
};

// A polyline through every point in order, optionally with a pointer at each.
// Unsorted X is drawn as given.
class ClLineSeries : public ClChartSeries {
public:
    ClLineSeries();
};

// A pointer at each point.
class ClPointSeries : public ClChartSeries {
public:
    ClPointSeries();
};

// Vertical bars from the origin to each point's Y. The width is a percent of
// the room per bar (plot width / number of bars), at least one pixel.
class ClBarSeries : public ClChartSeries {
public:
    ClBarSeries();
    int GetBarWidthPercent() const { return m_barWidthPercent; }
    void SetBarWidthPercent(int percent);
    double GetOrigin() const { return m_origin; }
    void SetOrigin(double origin);
    bool GetYExtent(double &minimum, double &maximum) const override;

private:
    int m_barWidthPercent = 70;
    double m_origin = 0;
};

// Horizontal bars from a start to an end X at a Y, as high as the pointer
// (2 × VertSize + 1 pixels); other pointer styles than Rectangle draw the
// pointer at both ends joined by a line. GetX is the start.
class ClGanttSeries : public ClChartSeries {
public:
    ClGanttSeries();
    int AddGantt(double start, double end, double y, const QString &label = QString(), const QColor &color = QColor());
    double GetEnd(int index) const { return m_end[static_cast<std::size_t>(index)]; }
    const std::vector<double> &EndValues() const { return m_end; }
    bool GetXExtent(double &minimum, double &maximum) const override;

protected:
    void CountChanged() override;

private:
    std::vector<double> m_end;
};
