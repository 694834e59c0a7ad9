/*
 * Gives markers their shapes by their place within a dye, and draws one dye's ratio points as a
 * chart strip. SetData comes first and fixes the points and the axis ranges; Paint, Image or
 * Record can then follow. Image and Record both go through Paint, which fills a fresh chart model
 * in SetUpChart and renders it. The callback set on that model asks Symbols for the points in
 * pixels and hands them to DrawSymbol. The plot holds plain pointers to the marker statistics, so
 * these must stay alive until the last drawing.
 */
#include "modules/trisomy/print/TrisomyPrintSymbols.h"

#include "panels/model/Panel.h"
#include "reports/print/PrintLayer.h"
#include "views/chart/ChartModel.h"
#include "views/chart/ChartRenderer.h"

#include <QPainter>
#include <QPicture>
#include <QPolygon>

#include <algorithm>
#include <cmath>

std::vector<QPoint> SymbolPolygon(int shape, int x, int y, int s)
{
    // Integer division keeps the corners on whole pixels, so an odd size puts the middle half a
    // pixel towards the top left: size 7 gives 3.
    const int h = s / 2;
    switch (shape) {
    case ssTriangleUp: return {{x + h, y}, {x, y + s}, {x + s, y + s}};
    case ssTriangleDown: return {{x, y}, {x + s, y}, {x + h, y + s}};
    case ssDiamond: return {{x + h, y}, {x + s, y + h}, {x + h, y + s}, {x, y + h}};
    // Tips and inner corners alternate clockwise from the top. At the origin with size 6 this runs
    // (3,0), (4,2), (6,3), (4,4), (3,6), (2,4), (0,3), (2,2).
    case ssStar:
        return {{x + h, y},         {x + 2 * s / 3, y + s / 3}, {x + s, y + h},     {x + 2 * s / 3, y + 2 * s / 3},
                {x + h, y + s},     {x + s / 3, y + 2 * s / 3}, {x, y + h},         {x + s / 3, y + s / 3}};
    case ssBarUp: return {{x, y + 3 * s / 4}, {x + 3 * s / 4, y}, {x + s, y + s / 4}, {x + s / 4, y + s}};
    case ssBarDown: return {{x, y + s / 4}, {x + s / 4, y}, {x + s, y + 3 * s / 4}, {x + 3 * s / 4, y + s}};
    default: return {};
    }
}

void DrawSymbol(QPainter *painter, int shape, int x, int y, int size, bool filled)
{
    if (!painter || shape < ssCircle || shape > ssBarDown)
        return;
    // Only the style changes, so the brush colour set by the caller survives. The changed brush
    // stays on the painter afterwards.
    QBrush brush = painter->brush();
    brush.setStyle(filled ? Qt::SolidPattern : Qt::NoBrush);
    painter->setBrush(brush);
    if (shape == ssCircle)
        painter->drawEllipse(QRect(x, y, size, size));
    else if (shape == ssSquare)
        painter->drawRect(QRect(x, y, size, size));
    else {
        const std::vector<QPoint> corners = SymbolPolygon(shape, x, y, size);
        painter->drawPolygon(corners.data(), int(corners.size()));
    }
}

// Two markers of one dye differ in shape until the ninth, which starts again at the circle. With
// dyes 0, 1, 0 the groups are {0, 2} and {1}, and the shapes are circle, circle, square. Both
// output lists are overwritten.
bool AssignMarkerSymbols(const std::vector<St_TrisomyMarkerStat *> &markers, std::vector<En_SymbolShape> &shapes,
                         std::vector<std::vector<int>> &dyeGroups)
{
    dyeGroups.assign(5, {});
    shapes.assign(markers.size(), ssCircle);
    for (size_t i = 0; i < markers.size(); ++i) {
        // A marker without a locus or with a dye outside 0 to 4 joins no group and keeps the
        // circle assigned above.
        const int dye = markers[i] && markers[i]->locus ? markers[i]->locus->DyeIndex : -1;
        if (dye >= 0 && dye < 5)
            dyeGroups[size_t(dye)].push_back(int(i));
    }
    for (const std::vector<int> &group : dyeGroups)
        for (size_t k = 0; k < group.size(); ++k)
            shapes[size_t(group[k])] = En_SymbolShape(k % 8);
    return true;
}

QString RatioPlotAxisText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Rounding to whole tenths first lets a carry reach the integer part: 1234.56 becomes 12346
    // tenths, then "1234", "1,234" and finally "1,234.6".
    const long long tenths = std::llround(std::abs(value) * 10);
    QString text = QString::number(tenths / 10);
    // Commas go in from the right, so an insertion never shifts the positions still to come.
    for (qsizetype at = text.size() - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    if (tenths % 10)
        text += QLatin1Char('.') + QString::number(tenths % 10);
    // The sign depends on the rounded value too, so -0.04 is labelled "0" and not "-0".
    return value < 0 && tenths > 0 ? QLatin1Char('-') + text : text;
}

bool ClTrisomyRatioPlot::InPopulation(int sample) const
{
    return std::find(m_plotSamples.begin(), m_plotSamples.end(), sample) != m_plotSamples.end();
}

void ClTrisomyRatioPlot::SetData(const std::vector<int> &plotSamples, const std::vector<St_TrisomyMarkerStat *> &stats,
                                 const std::vector<En_SymbolShape> &shapes, int currentSample)
{
    m_plotSamples = plotSamples;
    m_stats = stats;
    m_shapes = shapes;
    m_currentSample = currentSample;
    // The starting values matter when no point is taken: the spread is then -99, and the limits
    // below fall back to 0 and 2.5.
    float largestDistance = 0, smallest = 99, largest = 0;
    const auto take = [&](const St_TrisomyMarkerStat &stat, size_t j) {
        largestDistance = std::max(largestDistance, stat.x[j]);
        const float ratio = stat.GetPointValue(int(j), true);
        smallest = std::min(smallest, ratio);
        largest = std::max(largest, ratio);
    };
    for (const St_TrisomyMarkerStat *stat : m_stats)
        for (size_t j = 0; stat && j < stat->x.size() && j < stat->unitIndex.size(); ++j)
            if (InPopulation(stat->unitIndex[j]))
                take(*stat, j);
    // The current sample may lie outside the population, so its points widen the ranges in a pass
    // of their own. A negative index means there is no current sample.
    if (m_currentSample >= 0)
        for (const St_TrisomyMarkerStat *stat : m_stats)
            for (size_t j = 0; stat && j < stat->x.size() && j < stat->unitIndex.size(); ++j)
                if (stat->unitIndex[j] == m_currentSample)
                    take(*stat, j);
    m_xMin = 0;
    m_xMax = 1.2f * largestDistance;
    // A fifth of the spread is added at both ends, but the axis always covers 0 to 2.5. Ratios
    // from 0.5 to 3 have a margin of 0.5, which gives the range 0 to 3.5.
    m_yMin = std::min(0.0f, smallest - 0.2f * (largest - smallest));
    m_yMax = std::max(2.5f, largest + 0.2f * (largest - smallest));
}

// Returns the population first and the current sample last, because the list is drawn in order and
// the sample has to lie on top. The first marker must carry settings, the same condition under
// which the callback in SetUpChart draws the limits.
std::vector<ClTrisomyRatioPlot::St_Symbol> ClTrisomyRatioPlot::Symbols(const QRect &plot,
                                                                      const std::function<int(double)> &xPixel,
                                                                      const std::function<int(double)> &yPixel) const
{
    std::vector<St_Symbol> out;
    if (m_plotSamples.empty() || m_stats.empty() || !m_stats.front() || !m_stats.front()->settings)
        return out;
    for (size_t i = 0; i < m_stats.size(); ++i) {
        const St_TrisomyMarkerStat *stat = m_stats[i];
        if (!stat)
            continue;
        const int dye = stat->locus ? stat->locus->DyeIndex : 0;
        const int shape = i < m_shapes.size() ? m_shapes[i] : ssCircle;
        for (size_t j = 0; j < stat->x.size() && j < stat->unitIndex.size(); ++j) {
            const int label = j < stat->labels.size() ? stat->labels[j] : -1;
            // The x values are tenths of a base pair while the axis counts base pairs, so 35 is
            // placed at 3.5.
            const int px = xPixel(0.1 * stat->x[j]), py = yPixel(stat->GetPointValue(int(j), true));
            if (InPopulation(stat->unitIndex[j]) && stat->unitIndex[j] != m_currentSample) {
                St_Symbol symbol;
                symbol.Corner = {px - SymbolSize / 2, py - SymbolSize / 2};
                symbol.Shape = shape;
                // Grey marks a marker that was not computed, whatever its label. Otherwise label 1
                // takes the dye colour, and another or a missing label, read as -1, takes red.
                symbol.Pen = !stat->computed ? QColor(Qt::gray) : label == 1 ? PrintDyeColor(dye) : QColor(Qt::red);
                // The test looks at the symbol's corner, not its centre, so a point less than half
                // a symbol from the left or top edge is dropped.
                if (plot.contains(symbol.Corner))
                    out.push_back(symbol);
            }
        }
    }
    if (m_currentSample >= 0)
        for (size_t i = 0; i < m_stats.size(); ++i) {
            const St_TrisomyMarkerStat *stat = m_stats[i];
            for (size_t j = 0; stat && j < stat->x.size() && j < stat->unitIndex.size(); ++j) {
                if (stat->unitIndex[j] != m_currentSample)
                    continue;
                const int label = j < stat->labels.size() ? stat->labels[j] : -1;
                St_Symbol symbol;
                // The offset of 4 is half of the enlarged size 8, which centres the symbol on its
                // point. Unlike the population, these symbols are not tested against the plot
                // area.
                symbol.Corner = {xPixel(0.1 * stat->x[j]) - 4, yPixel(stat->GetPointValue(int(j), true)) - 4};
                symbol.Size = SymbolSize + 2;
                symbol.Shape = i < m_shapes.size() ? m_shapes[i] : ssCircle;
                symbol.Filled = true;
                symbol.Pen = !stat->computed ? QColor(Qt::gray) : label == 1 ? QColor(Qt::blue) : QColor(Qt::red);
                symbol.PenWidth = stat->computed && label != 1 ? 2 : 1;
                out.push_back(symbol);
            }
        }
    return out;
}

void ClTrisomyRatioPlot::SetUpChart(ClChartModel &model) const
{
    model.SetBackColor(Qt::white);
    model.SetTitleVisible(false);
    model.SetMarginTop(1);
    model.SetMarginBottom(1);
    model.LeftAxis().SetGridVisible(false);
    model.BottomAxis().SetGridVisible(false);
    model.TopAxis().SetLabelsVisible(false);
    model.LeftAxis().SetLabelFormatter(RatioPlotAxisText);
    model.BottomAxis().SetLabelFormatter(RatioPlotAxisText);
    model.LeftAxis().SetTitle("Corrected Ratio");
    model.BottomAxis().SetTitle(m_xTitle ? "Peak Distance (bps)" : "");
    model.LeftAxis().SetMinMax(m_yMin, m_yMax);
    // The lower bound of 0.1 keeps the axis from collapsing to zero length when all distances are
    // 0. A largest distance of 400 tenths gives 480 and an axis up to 48.
    model.BottomAxis().SetMinMax(m_xMin, std::max(0.1 * m_xMax, 0.1));
    // The callback captures the plot and the model by reference, so both must still exist when the
    // chart is rendered.
    model.OnAfterDraw = [this, &model](QPainter &p) {
        ClChartAxis &x = model.BottomAxis();
        ClChartAxis &y = model.LeftAxis();
        // Pixel rows grow downwards, so the axis maximum gives the top edge and the minimum the
        // bottom.
        const QRect plot(QPoint(x.CalcPosValue(x.GetMinimum()), y.CalcPosValue(y.GetMaximum())),
                         QPoint(x.CalcPosValue(x.GetMaximum()), y.CalcPosValue(y.GetMinimum())));
        if (m_plotSamples.empty() || m_stats.empty() || !m_stats.front() || !m_stats.front()->settings)
            return;
        const St_TrisomyAnalysisSettings &s = *m_stats.front()->settings;
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (float limit : {s.LowerRatio, s.UpperRatio})
            p.drawLine(plot.left(), y.CalcPosValue(limit), plot.right(), y.CalcPosValue(limit));
        for (const St_Symbol &symbol :
             Symbols(plot, [&](double v) { return x.CalcPosValue(v); }, [&](double v) { return y.CalcPosValue(v); })) {
            p.setPen(QPen(symbol.Pen, symbol.PenWidth));
            p.setBrush(symbol.Filled ? QColor(Qt::yellow) : symbol.Pen);
            DrawSymbol(&p, symbol.Shape, symbol.Corner.x(), symbol.Corner.y(), symbol.Size, symbol.Filled);
        }
    };
}

void ClTrisomyRatioPlot::Paint(QPainter &painter, const QRect &bounds) const
{
    ClChartModel model;
    SetUpChart(model);
    RenderChart(model, painter, bounds, false);
}

QSize ClTrisomyRatioPlot::PixelSize(const QSizeF &mm)
{
    // At least one pixel each way, so a tiny size still yields an image that can be painted on.
    // 25.4 mm gives 96 pixels.
    return {std::max(1, int(std::lround(mm.width() * PixelsPerMm))),
            std::max(1, int(std::lround(mm.height() * PixelsPerMm)))};
}

QImage ClTrisomyRatioPlot::Image(const QSizeF &mm, int supersample) const
{
    const QSize pixels = PixelSize(mm);
    const int k = std::max(1, supersample);
    QImage image(pixels * k, QImage::Format_RGB32);
    // Point sizes of the labels and titles at the strip's own resolution.
    const int dotsPerMetre = int(std::lround(PixelsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // With this ratio the painter works in unscaled pixels, so Paint gets the plain size while the
    // image holds k times as many each way. A 100 by 50 mm strip is laid out as 378 by 189 and
    // stored as 1134 by 567 at factor 3.
    image.setDevicePixelRatio(k);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter, QRect(QPoint(0, 0), pixels));
    return image;
}

std::shared_ptr<QPicture> ClTrisomyRatioPlot::Record(const QSizeF &mm) const
{
    auto picture = std::make_shared<QPicture>();
    // The recording ends when the painter is destroyed on return, so the caller receives a
    // finished picture.
    QPainter painter(picture.get());
    Paint(painter, QRect(QPoint(0, 0), PixelSize(mm)));
    return picture;
}
