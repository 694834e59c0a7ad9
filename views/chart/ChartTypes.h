#pragma once
// Small value types shared by the chart model, its renderer and the widget.

#include <QBrush>
#include <QColor>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class ClChartSeries;

enum class En_AxisPosition { Left, Right, Top, Bottom };

// Which axes a gesture (zoom, panning) acts on.
enum class En_ChartDirection { None, Horizontal, Vertical, Both };

// The plot rectangle in pixels. Right = Left + Width and Bottom = Top + Height:
// the value at an axis maximum lies on Right (horizontal) or Top (vertical).
struct St_PlotRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Width() < 1 || Height() < 1; }
    // Edges included.
    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    // Edges excluded.
    bool ContainsStrictly(int x, int y) const { return x > Left && x < Right && y > Top && y < Bottom; }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
};

// One mouse event as the chart's handlers see it, in chart pixels. A handler of
// a press sets CancelDefault to keep the chart from starting its own zoom or
// panning gesture for that press (and from reporting a series click).
struct St_ChartMouseEvent {
    int X = 0;
    int Y = 0;
    Qt::MouseButton Button = Qt::NoButton;  // the button that changed; NoButton for moves
    Qt::MouseButtons Buttons = Qt::NoButton; // the buttons held
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    bool CancelDefault = false;
};

// A series point under a pixel.
struct St_SeriesHit {
    ClChartSeries *Series = nullptr;
    int PointIndex = -1;
    explicit operator bool() const { return Series != nullptr; }
};

enum class En_OverlayKind { Rect, Line, Text };

// One shape of a transient overlay: drawn over the finished chart picture and
// removed without redrawing the chart (rubber bands, cross-hairs, hints).
struct St_ChartOverlayItem {
    En_OverlayKind Kind = En_OverlayKind::Rect;
    QRect Rect;          // Rect
    QLine Line;          // Line
    QPoint TextPos;      // Text: top-left of the text
    QString Text;        // Text
    QPen Pen;            // outline, line or text colour
    QBrush Brush;        // Rect fill (Qt::NoBrush for none; a pattern for hatching)

    static St_ChartOverlayItem MakeRect(const QRect &rect, const QPen &pen, const QBrush &brush = QBrush())
    {
        St_ChartOverlayItem item;
        item.Kind = En_OverlayKind::Rect;
        item.Rect = rect;
        item.Pen = pen;
        item.Brush = brush;
        return item;
    }
    static St_ChartOverlayItem MakeLine(const QLine &line, const QPen &pen)
    {
        St_ChartOverlayItem item;
        item.Kind = En_OverlayKind::Line;
        item.Line = line;
        item.Pen = pen;
        return item;
    }
    static St_ChartOverlayItem MakeText(const QPoint &topLeft, const QString &text, const QColor &color)
    {
        St_ChartOverlayItem item;
        item.Kind = En_OverlayKind::Text;
        item.TextPos = topLeft;
        item.Text = text;
        item.Pen = QPen(color);
        return item;
    }
};
