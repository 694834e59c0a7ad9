#pragma once
// The marker symbols of the printed trisomy reports and their ratio plot: the
// eight shapes, the symbol of every printed marker, and the strip of one
// dye's markers (the population hollow, the page's sample filled yellow, the
// ratio limits dotted).

#include "modules/trisomy/model/Trisomy.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

class ClChartModel;
class QPainter;
class QPicture;

enum En_SymbolShape : uint8_t {
    ssCircle = 0,
    ssSquare = 1,
    ssTriangleUp = 2,
    ssTriangleDown = 3,
    ssDiamond = 4,
    ssStar = 5,
    ssBarUp = 6,
    ssBarDown = 7,
};

// The base size of the printed symbols, pixels.
constexpr int SymbolSize = 6;

// The corners of a polygon shape in its box (x, y, size); empty for the
// circle, the square and a value past the last shape.
std::vector<QPoint> SymbolPolygon(int shape, int x, int y, int size);
// Draws the shape with the painter's pen and brush colour, solid when filled
// and hollow otherwise; nothing without a painter or for an unknown shape.
void DrawSymbol(QPainter *painter, int shape, int x, int y, int size, bool filled);

// Every marker's shape: the k-th marker of a dye gets shape k mod 8. The dye
// groups list the marker positions per dye 0 to 4.
bool AssignMarkerSymbols(const std::vector<St_TrisomyMarkerStat *> &markers, std::vector<En_SymbolShape> &shapes,
                         std::vector<std::vector<int>> &dyeGroups);

// A value as the ratio plot's axes label it ("#,##0.#"): the thousands
// grouped by commas, at most one decimal and none when it is 0.
QString RatioPlotAxisText(double value);

// One dye's strip of the printed ratio plot.
class ClTrisomyRatioPlot {
public:
    // The strip is laid out in screen pixels (its symbols, ticks and the room
    // for labels and titles are), so it is drawn at this resolution and
    // scaled to the paper.
    static constexpr double PixelsPerMm = 96.0 / 25.4;

    // Copies the lists and sets the ranges from the population's and the
    // current sample's points.
    void SetData(const std::vector<int> &plotSamples, const std::vector<St_TrisomyMarkerStat *> &stats,
                 const std::vector<En_SymbolShape> &shapes, int currentSample);
    void ShowXAxisTitle(bool show) { m_xTitle = show; }
    // The chart of the strip: axis ranges, titles and label format, and the
    // limits and symbols drawn after the axes. The model must outlive its drawing.
    void SetUpChart(ClChartModel &model) const;
    // The strip with its axes into the rectangle, in pixels at PixelsPerMm.
    void Paint(QPainter &painter, const QRect &bounds) const;
    // The strip of a size in millimetres, drawn at PixelsPerMm; the image
    // holds supersample pixels per such pixel.
    QImage Image(const QSizeF &mm, int supersample = 3) const;
    // The same strip recorded: the picture keeps its texts as texts;
    // PixelSize gives its size.
    std::shared_ptr<QPicture> Record(const QSizeF &mm) const;
    static QSize PixelSize(const QSizeF &mm);

    float XMin() const { return m_xMin; } // tenths of a base pair
    float XMax() const { return m_xMax; }
    float YMin() const { return m_yMin; }
    float YMax() const { return m_yMax; }

    // A drawn symbol, for the drawing and its checks: corner, size, shape,
    // filled; pen colour and width.
    struct St_Symbol {
        QPoint Corner;
        int Size = SymbolSize;
        int Shape = ssCircle;
        bool Filled = false;
        QColor Pen;
        int PenWidth = 1;
    };
    // The symbols of the strip for a plot area, given the pixel conversions.
    std::vector<St_Symbol> Symbols(const QRect &plot, const std::function<int(double)> &xPixel,
                                   const std::function<int(double)> &yPixel) const;

private:
    bool InPopulation(int sample) const;

    std::vector<int> m_plotSamples;
    std::vector<St_TrisomyMarkerStat *> m_stats;
    std::vector<En_SymbolShape> m_shapes;
    int m_currentSample = -1;
    float m_xMin = 0, m_xMax = 0, m_yMin = 0, m_yMax = 2.5f;
    bool m_xTitle = true;
};
