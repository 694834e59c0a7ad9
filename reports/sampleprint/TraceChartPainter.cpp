/*
 * Turns a chart request into a recorded picture and plays that picture into a rectangle of a
 * printed page. A snapshot only stores the request; the first preparation or paint records the
 * chart, and the copies of that snapshot share the result. Recording builds a chart model in
 * memory, lets the allele frame work on it through a surface adapter, fits axes and margins, then
 * renders traces and overlay once into a QPicture. The request holds a plain pointer to the
 * sample, so the sample has to live until the recording is done.
 */
#include "reports/sampleprint/TraceChartPainter.h"

#include "model/sample/Sample.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/chart/ChartModel.h"
#include "views/chart/ChartRenderer.h"
#include "views/chart/ChartSeries.h"
#include "views/core/DyeTables.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double ScreenDpi = 96.0;
constexpr double MmPerInch = 25.4;

QColor ToQColor(TColorValue colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

// Overlay texts in pixel sizes, so that measuring and drawing agree on any device.
QFont OverlayFont(int pointSize)
{
    // Points become pixels at 96 per inch: 10 points give 13.33, rounded to 13. The lower limit of
    // 1 is there because Qt rejects a pixel size of zero or less.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * ScreenDpi / 72.0))));
    return font;
}

// Measures overlay texts with the same font the painter uses. Metrics are kept per point size, as
// the frame may ask for many texts of one size; the map is mutable because the interface's methods
// are const.
class ClPrintTextMetrics : public ITextMetrics {
public:
    int TextWidth(const std::string &text, int pointSize) const override
    {
        return MetricsOf(pointSize).horizontalAdvance(QString::fromStdString(text));
    }
    int TextHeight(const std::string &, int pointSize) const override { return MetricsOf(pointSize).height(); }

private:
    const QFontMetrics &MetricsOf(int pointSize) const
    {
        // QFontMetrics has no default constructor, so operator[] on the map would not compile.
        // References into a std::map stay valid when later sizes are added.
        auto found = m_metrics.find(pointSize);
        if (found == m_metrics.end())
            found = m_metrics.emplace(pointSize, QFontMetrics(OverlayFont(pointSize))).first;
        return found->second;
    }
    mutable std::map<int, QFontMetrics> m_metrics;
};

// Consecutive lines of one pen and fills of one colour go out together, and the
// pen changes only when it must: every state change is an operator in a PDF.
void PaintOverlayItems(QPainter &painter, const TOverlayList &items)
{
    // Lines and fills are buffered, but at most one of the two buffers holds anything at a time: a
    // fill first flushes the lines, and usePen first flushes the fills. That keeps the items in
    // their list order, so later ones still cover earlier ones.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen current(Qt::NoPen);
    painter.setPen(current);
    painter.setBrush(Qt::NoBrush);
    std::vector<QLine> lines;
    std::vector<QRect> fills;
    QColor fillColour;
    const auto flushFills = [&] {
        if (fills.empty())
            return;
        // Fills are drawn without an outline; afterwards the pen returns to current, which usePen
        // relies on when it skips a pen change.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColour);
        painter.drawRects(fills.data(), static_cast<int>(fills.size()));
        fills.clear();
        painter.setPen(current);
        painter.setBrush(Qt::NoBrush);
    };
    const auto flushLines = [&] {
        if (!lines.empty())
            painter.drawLines(lines.data(), static_cast<int>(lines.size()));
        lines.clear();
    };
    // Must run before any line is buffered. Buffered lines are drawn with whatever pen the painter
    // has, so they go out before the pen changes. The initial NoPen style matches no requested
    // style, so the first call always sets a pen.
    const auto usePen = [&](const QColor &colour, Qt::PenStyle style) {
        flushFills();
        if (current.style() == style && current.color() == colour)
            return;
        flushLines();
        current = QPen(colour, 1, style);
        painter.setPen(current);
    };
    int fontSize = 0;
    for (const St_OverlayItem &item : items) {
        const QColor pen = ToQColor(item.Pen);
        switch (item.Kind) {
        case St_OverlayItem::Rect: {
            // X2 and Y2 lie just outside the fill, while QRect's corner points are inclusive. X1 =
            // 10 and X2 = 20 fill pixels 10 to 19, a width of 10.
            const QRect r(QPoint(item.X1, item.Y1), QPoint(item.X2 - 1, item.Y2 - 1));
            if (item.Filled) {
                flushLines();
                // Only a run of one colour is batched. The first fill differs from the invalid
                // starting colour, but flushing an empty buffer does nothing.
                if (ToQColor(item.Fill) != fillColour)
                    flushFills();
                fillColour = ToQColor(item.Fill);
                fills.push_back(r);
            }
            if (item.Framed) {
                usePen(pen, Qt::SolidLine);
                // The frame runs one pixel beyond the fill on the right and bottom, as QPainter's
                // drawRect would: a fill over 10 to 19 gets its right edge at 20.
                const int x1 = r.left(), y1 = r.top(), x2 = r.left() + r.width(), y2 = r.top() + r.height();
                lines.insert(lines.end(), {QLine(x1, y1, x2, y1), QLine(x1, y2, x2, y2), QLine(x1, y1, x1, y2),
                                           QLine(x2, y1, x2, y2)});
            }
            break;
        }
        case St_OverlayItem::Line:
            usePen(pen, item.Dotted ? Qt::DotLine : Qt::SolidLine);
            lines.emplace_back(item.X1, item.Y1, item.X2, item.Y2);
            break;
        case St_OverlayItem::Hatch: {
            usePen(pen, Qt::SolidLine);
            // Lines waiting from earlier items must go out before the clip is set, or they would
            // be cut to the hatch area.
            flushLines();
            painter.save();
            painter.setClipRect(QRect(QPoint(item.X1, item.Y1), QPoint(item.X2, item.Y2)), Qt::IntersectClip);
            // Each stroke rises at 45 degrees over the full height h, so the first starts h to the
            // left for the upper left corner to be covered. With X1 = 10, X2 = 20 and h = 8,
            // strokes start at x = 2, 6, 10, 14 and 18, and the clip trims what sticks out.
            const int h = item.Y2 - item.Y1;
            for (int x = item.X1 - h; x < item.X2; x += 4)
                lines.emplace_back(x, item.Y2, x + h, item.Y1);
            // Drawn before restore, while the clip still applies.
            flushLines();
            painter.restore();
            break;
        }
        case St_OverlayItem::Text: {
            usePen(pen, Qt::SolidLine);
            // usePen returns early when the pen is unchanged, so the lines need their own flush to
            // stay beneath the text.
            flushLines();
            const QFont font = OverlayFont(item.PointSize);
            if (item.PointSize != fontSize) {
                fontSize = item.PointSize;
                painter.setFont(font);
            }
            // Y1 is the top of the text, whereas drawText expects the baseline; the ascent makes
            // up the difference.
            painter.drawText(QPoint(item.X1, item.Y1 + QFontMetrics(font).ascent()), QString::fromStdString(item.Caption));
            break;
        }
        case St_OverlayItem::Triangle: {
            usePen(pen, Qt::SolidLine);
            flushLines();
            // The apex is at X1, Y1; the other two corners share Y2, so the base is horizontal.
            const QPoint points[3] = {{item.X1, item.Y1}, {item.X2, item.Y2}, {item.X3, item.Y2}};
            painter.setBrush(ToQColor(item.Fill));
            painter.drawPolygon(points, 3);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        }
    }
    // At most one of these two buffers is filled here, so their order doesn't matter.
    flushFills();
    flushLines();
    painter.restore();
}

// The chart frame's surface over a chart model that no widget shows.
class ClPrintChartSurface : public IChartSurface {
public:
    explicit ClPrintChartSurface(ClChartModel &model) : m_model(model) {}

    void GetAxisRange(En_ChartAxis axis, double &min, double &max) const override
    {
        const ClChartAxis &a = AxisOf(axis);
        min = a.GetMinimum();
        max = a.GetMaximum();
    }
    void SetAxisRange(En_ChartAxis axis, double min, double max) override { AxisOf(axis).SetMinMax(min, max); }
    St_SurfaceRect GetPlotRect() const override
    {
        const St_PlotRect r = m_model.GetPlotRect();
        return {r.Left, r.Top, r.Width(), r.Height()};
    }
    void CreateSeries(int count, En_ChartAxis horizontal) override
    {
        // The model owns the series and m_series only points to them, so both lists are emptied
        // together before new series are added. New ones stay inactive until SetSeriesActive turns
        // them on.
        for (ClFastLineSeries *s : m_series)
            m_model.DeleteSeries(s);
        m_series.clear();
        const En_AxisPosition axis = horizontal == En_ChartAxis::Top ? En_AxisPosition::Top : En_AxisPosition::Bottom;
        for (int i = 0; i < count; ++i) {
            ClFastLineSeries *s = m_model.AddSeries<ClFastLineSeries>();
            s->SetHorizontalAxis(axis);
            s->SetActive(false);
            m_series.push_back(s);
        }
    }
    void LoadSeries(int series, const float *y, int count, double xStep) override
    {
        // Point i is placed at i times xStep. A negative count is raised to 0, since converting it
        // to size_t would give a huge number. An unknown series index is ignored, here and in the
        // other series methods.
        if (ClFastLineSeries *s = SeriesOf(series))
            s->SetPointsEvenlySpaced(0.0, xStep, y, static_cast<std::size_t>(std::max(0, count)));
    }
    void ClearSeriesPoints(int series) override
    {
        if (ClFastLineSeries *s = SeriesOf(series))
            s->Clear();
    }
    void SetSeriesActive(int series, bool active) override
    {
        if (ClFastLineSeries *s = SeriesOf(series))
            s->SetActive(active);
    }
    void SetSeriesColor(int series, TColorValue colour) override
    {
        if (ClFastLineSeries *s = SeriesOf(series))
            s->SetColor(ToQColor(colour));
    }
    // A page has no cursor and needs no repaint; Record renders the model itself once everything
    // is set.
    void SetCrossHair(int, int, const std::string &) override {}
    void Repaint() override {}

private:
    ClChartAxis &AxisOf(En_ChartAxis axis) const
    {
        switch (axis) {
        case En_ChartAxis::Left: return m_model.LeftAxis();
        case En_ChartAxis::Top: return m_model.TopAxis();
        case En_ChartAxis::Bottom: break;
        }
        return m_model.BottomAxis();
    }
    ClFastLineSeries *SeriesOf(int series) const
    {
        return series >= 0 && series < static_cast<int>(m_series.size()) ? m_series[static_cast<size_t>(series)]
                                                                          : nullptr;
    }

    ClChartModel &m_model;
    std::vector<ClFastLineSeries *> m_series;
};

// The allele chart of a page: its height in pixels is the image's, with no title panel.
class TPrintAlleleChart : public TAlleleChartFrame {
public:
    TPrintAlleleChart(IChartSurface &surface, int height) : TAlleleChartFrame(surface), m_height(height) {}

protected:
    int ChartPixelHeight() const override { return m_height; }

private:
    int m_height;
};

// Millimetres to pixels at 96 per inch: 190.5 mm gives 720. Zero or negative sizes take the
// fallback, and tiny positive ones give at least 1.
int Pixels(float mm, int fallback)
{
    return mm > 0 ? std::max(1, static_cast<int>(std::lround(mm * ScreenDpi / MmPerInch))) : fallback;
}

// Room for the widest label of the left axis, so that "2000" is not cut to "000".
void FitLeftLabels(ClChartModel &model, const QPaintDevice &device)
{
    // Depends on the axis's current label values, so it has to run again after each change of the
    // left range. The size is the widest label plus 4 pixels, but at least 35: a label of 40 gives
    // 44, one of 20 stays at 35.
    ClChartAxis &left = model.LeftAxis();
    QFont font = QGuiApplication::font();
    font.setPointSize(left.GetLabelFontPointSize());
    const QFontMetrics metrics(font, &device);
    int widest = 0;
    for (double value : left.GetLabelValues())
        widest = std::max(widest, metrics.horizontalAdvance(left.FormatLabel(value)));
    left.SetLabelSize(std::max(35, widest + 4));
}

} // namespace

ClPrintedAlleleChartPaint::ClPrintedAlleleChartPaint(const St_ReportChartRequest &request)
    : m_state(std::make_shared<St_State>())
{
    // The state is held by shared pointer, so copies of this object, such as those made by
    // std::function, find the same recording.
    m_state->Request = request;
}

const St_PrintedAlleleChart &ClPrintedAlleleChartPaint::Chart() const
{
    // Records on the first call and reuses the result afterwards, so repainting a page doesn't
    // build the chart again.
    if (!m_state->Chart)
        m_state->Chart = ClTraceChartPainter::Record(m_state->Request);
    return *m_state->Chart;
}

void PlayChartPicture(QPainter &painter, const QRectF &rect, const QPicture &picture, QSize size)
{
    // An empty size would make the scale below divide by zero.
    if (size.isEmpty())
        return;
    // The picture plays back at the device's resolution; a rectangle of
    // another size stretches it to fit.
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : ScreenDpi;
    // On a 1200 dpi device the scale is 12.5, so a picture 720 wide plays back 9000 wide. A
    // rectangle 9000 wide then needs a factor of 1, one 4500 wide a factor of 0.5.
    const double scale = dpi > 0 ? dpi / ScreenDpi : 1.0;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / (size.width() * scale), rect.height() / (size.height() * scale));
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void ClPrintedAlleleChartPaint::operator()(QPainter &painter, const QRectF &rect) const
{
    const St_PrintedAlleleChart &chart = Chart();
    if (chart.Picture)
        PlayChartPicture(painter, rect, *chart.Picture, chart.Size);
}

std::shared_ptr<St_PrintedAlleleChart> ClTraceChartPainter::Record(const St_ReportChartRequest &request)
{
    auto chart = std::make_shared<St_PrintedAlleleChart>();
    // The model works in these pixels, and PlayChartPicture needs the same size to stretch the
    // picture correctly.
    chart->Size = QSize(Pixels(request.WidthMm, 720), Pixels(request.HeightMm, 170));
    chart->Model = std::make_shared<ClChartModel>();
    chart->Picture = std::make_shared<QPicture>();
    ClChartModel &model = *chart->Model;
    const int width = chart->Size.width();
    const int height = chart->Size.height();
    model.SetBounds(QRect(0, 0, width, height));
    model.SetTitleVisible(false);
    model.SetBackColor(Qt::white);
    model.SetBackWallColor(Qt::white);
    model.SetView3D(false);
    model.SetMargins(0, 0, 2, 8);
    model.RightAxis().SetVisible(false);
    model.BottomAxis().SetVisible(false);
    ClChartAxis &top = model.TopAxis();
    top.SetVisible(true);
    top.SetGridVisible(false);
    top.SetTickLength(2);
    top.SetMinorTickLength(1);
    top.SetLabelSeparation(40);
    top.SetLabelsVisible(request.ShowXLabels);
    top.SetLabelSize(request.LabelSpace);
    // Marker boxes stand in the label space, above the base-pair labels when both are shown.
    const int topRoom = request.LabelSpace + top.GetTickLength() + 2;
    // The missing room is passed as a percentage of the height. If 10 pixels are missing at a
    // height of 170, that is 10.5 * 100 / 170, about 6.18; the extra half pixel keeps rounding
    // down from losing one.
    const int extra = topRoom - top.GetOuterSize();
    model.SetMarginTop(extra > 0 ? (extra + 0.5) * 100.0 / height : 0);
    model.LeftAxis().SetGridVisible(false);
    model.LeftAxis().SetLabelSeparation(25);

    ClPrintChartSurface surface(model);
    TPrintAlleleChart frame(surface, height);
    frame.AssignedPeaksOnly = request.AbideByPanel;
    frame.DrawMarkerBoxes = request.ShowMarkers;
    frame.DrawPeakBarsAndLabels = request.ShowAlleles;
    frame.AxisLabelsShown = request.ShowXLabels;
    // The frame only reads the sample.
    frame.SetData(const_cast<ClSample *>(request.Sample));
    const int channels = frame.GetSeriesCount();
    for (int s = 0; s < channels; ++s)
        surface.SetSeriesColor(s, DyeChartColor(s));
    // A char per channel, because vector<bool> has no data() to pass on. Dyes outside the channel
    // range are skipped and duplicates just set the same flag again.
    std::vector<char> shown(static_cast<size_t>(channels), 0);
    for (int dye : request.Dyes)
        if (dye >= 0 && dye < channels)
            shown[static_cast<size_t>(dye)] = 1;
    frame.ShowChannels(shown.data(), channels);
    if (request.XMax - request.XMin > 0.01f)
        frame.SetAxisRange(request.XMin, request.XMax, 0, 0);
    if (request.AutoScaleMarkers) {
        double from = 0;
        double to = 0;
        frame.GetHorizontalRange(from, to);
        // The range is passed in whole tenths: 75.5 becomes 755.
        for (int dye : request.Dyes)
            frame.MagnifyMarkers(static_cast<int>(from * 10), static_cast<int>(to * 10), dye);
    }
    // A manual range counts only if it spans more than 0.01; with the default 0 to 0 the axis
    // scales itself even when AutoY is off.
    const bool fixedY = !request.AutoY && request.YMax - request.YMin > 0.01f;
    frame.SetAutoY(!fixedY);
    // The range comes first, because the width of the left labels depends on it.
    const auto fitY = [&] {
        if (fixedY)
            surface.SetAxisRange(En_ChartAxis::Left, request.YMin, request.YMax);
        else
            frame.AutoScaleY();
        FitLeftLabels(model, *chart->Picture);
    };
    fitY();
    // The label rows set the bottom margin; the plot's new height refits Y.
    ClPrintTextMetrics metrics;
    // This first overlay is built only for the margin it reports and its items are dropped. A
    // margin still negative afterwards leaves the bottom margin as it was; with alleles hidden it
    // is set to 1.
    double margin = -1;
    frame.BuildOverlay(metrics, margin);
    if (!request.ShowAlleles)
        margin = 1;
    if (margin >= 0) {
        model.SetMarginBottom(margin);
        fitY();
    }
    // The overlay is built again while drawing, when the margins and axes are final, and kept in
    // the chart as it was painted. The margin it reports now is ignored, since the layout is
    // already in use.
    model.OnBeforeDrawAxes = [&](QPainter &painter) {
        double unused = -1;
        chart->Overlay = frame.BuildOverlay(metrics, unused);
        PaintOverlayItems(painter, chart->Overlay);
    };
    {
        // The block ends the painter, which completes the picture's data before anything plays it.
        QPainter recorder(chart->Picture.get());
        RenderChart(model, recorder, QRect(0, 0, width, height));
    }
    // The callback refers to locals of this method, but the model lives on in the returned chart,
    // so it has to be cleared before returning.
    model.OnBeforeDrawAxes = nullptr;
    chart->Multipliers = frame.MarkerMultipliers();
    // The picture holds the traces; the axes keep their ranges.
    model.DeleteAllSeries();
    return chart;
}

PrintPrepareFn ClTraceChartPainter::Preparation(const PrintPaintFn &paint) const
{
    // Yields null when the function holds some other painter's callable, and there is then nothing
    // to prepare.
    const ClPrintedAlleleChartPaint *chart = paint.target<ClPrintedAlleleChartPaint>();
    if (!chart)
        return {};
    // Captures a copy, which shares its state with the given paint function: the recording made
    // here is the one that paint will find, wherever it has been moved by then.
    return [chart = *chart] { chart.Chart(); };
}

PrintPaintFn ClTraceChartPainter::Snapshot(const St_ReportChartRequest &request) const
{
    // Without a sample the returned function is empty, so callers must test it before calling.
    if (!request.Sample)
        return {};
    return ClPrintedAlleleChartPaint(request);
}
