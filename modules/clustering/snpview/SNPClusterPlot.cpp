/*
 * Shows one SNP cluster on a chart and lets the mouse select points, change genotypes and move
 * boundaries. SetCluster copies the units' intensities and ratios, and Redraw builds the series
 * from these copies and the live genotypes. Each point carries its sample index as label, which is
 * how selection gets from a point back to its unit. A drag writes the boundary angle straight into
 * the cluster's panel; genotypes follow only when the drag ends. Angles are radians in the panel
 * and degrees on the polar axis.
 */
#include "modules/clustering/snpview/SNPClusterPlot.h"

#include "analysis/text/TextConvert.h"
#include "views/chart/ChartModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Far = 1000000.0; // the zones reach beyond every plot
const QColor ZoneFill(231, 227, 231);
const QColor Cream(255, 251, 240);

double Degrees(double radians) { return radians / Pi * 180.0; }

} // namespace

// The option is kept as a pointer and read at each use, so a switch between polar and Cartesian
// shows after the next Redraw. The chart callbacks set below capture this, so the plot must
// outlive any event or painting of the chart.
ClSNPClusterPlot::ClSNPClusterPlot(ClChartModel &chart, const St_SNPAnalysisOption *option)
    : m_chart(chart), m_option(option)
{
    m_chart.SetTitleVisible(false);
    m_chart.SetView3D(false);
    m_chart.SetBackWallColor(Qt::white);
    m_chart.SetZoomEnabled(false);
    m_chart.SetPanning(En_ChartDirection::None);
    m_points = m_chart.AddSeries<ClPointSeries>();
    m_points->Pointer().Style = En_PointerStyle::Circle;
    m_points->Pointer().HorizSize = 3;
    m_points->Pointer().VertSize = 3;
    m_points->PointerChanged();
    // The loop variable is a reference to the pointer, so the assignment fills m_lines itself.
    for (ClChartSeries *&line : m_lines) {
        line = m_chart.AddSeries<ClLineSeries>();
        line->SetColor(Qt::darkGreen);
        line->SetPenStyle(Qt::DashLine);
        line->Pointer().Visible = false;
        line->PointerChanged();
    }
    // Redraw sets both ranges itself; automatic scaling would work against them.
    for (En_AxisPosition axis : {En_AxisPosition::Left, En_AxisPosition::Bottom})
        m_chart.Axis(axis).SetAutomatic(false);
    m_chart.OnBeforeDrawAxes = [this](QPainter &painter) { DrawZones(painter); };
    m_chart.OnAfterDraw = [this](QPainter &painter) { DrawSelectedLabel(painter); };
    m_chart.OnMouseDown = [this](St_ChartMouseEvent &event) { MouseDown(event); };
    m_chart.OnMouseMove = [this](St_ChartMouseEvent &event) { MouseMove(event); };
    m_chart.OnMouseUp = [this](St_ChartMouseEvent &event) { MouseUp(event); };
}

void ClSNPClusterPlot::SetCluster(ClCluster *cluster)
{
    m_cluster = cluster;
    // Selection and drag belong to the old cluster and must go before Redraw, which blackens
    // whatever index is still selected.
    m_selected = -1;
    m_dragged = nullptr;
    m_a.clear();
    m_b.clear();
    m_ratios.clear();
    if (cluster != nullptr)
        for (const ClClusterUnit *unit : cluster->GetVector()) {
            m_a.push_back(unit->x);
            m_b.push_back(unit->y);
            m_ratios.push_back(unit->ratio);
        }
    Redraw();
}

QColor ClSNPClusterPlot::PointColour(int genotype) const
{
    // Covers unassigned units (-1) and keeps any other value from indexing outside the three
    // colours.
    return genotype < 0 || genotype > 2 ? QColor(Qt::white) : ClusterColours[size_t(genotype)];
}

void ClSNPClusterPlot::Redraw()
{
    const bool polar = Polar();
    const ClClusterDescription *snp = m_cluster != nullptr ? m_cluster->description : nullptr;
    const QString a = snp != nullptr ? QString::fromStdString(snp->firstAllele) : QString();
    const QString b = snp != nullptr ? QString::fromStdString(snp->secondAllele) : QString();
    m_chart.LeftAxis().SetTitle(polar ? QString("angle") : a);
    m_chart.BottomAxis().SetTitle(polar ? "sqrt(" + b + "^2 + " + a + "^2)" : b);
    m_points->Clear();
    double largestX = 0, largestY = 0;
    // The copies date from SetCluster while the cluster is live, so the smaller count keeps both
    // lookups in range.
    const int count = m_cluster != nullptr ? std::min(m_cluster->GetCount(), int(m_a.size())) : 0;
    for (int i = 0; i < count; ++i) {
        const double intensityA = m_a[size_t(i)], intensityB = m_b[size_t(i)];
        double x = intensityB, y = intensityA;
        if (polar) {
            // A clearly negative ratio is drawn at angle 0. The angle comes from the unit's stored
            // ratio, the distance from both intensities: 300 and 400 give x = 500, and a ratio of
            // 1 gives 45 degrees.
            const double ratio = m_ratios[size_t(i)] < -0.00001 ? 0.0 : m_ratios[size_t(i)];
            x = std::sqrt(intensityA * intensityA + intensityB * intensityB);
            y = Degrees(std::atan(ratio));
        }
        // The label is the index in the cluster; PointOfSample and GetSelectedSample rely on it.
        m_points->AddXY(x, y, QString::number(i), PointColour(m_cluster->GetItem(i)->genotype));
        largestX = std::max(largestX, x);
        largestY = std::max(largestY, y);
    }
    for (ClChartSeries *line : m_lines)
        line->Clear();
    const ClClusterPanel *panel = m_cluster != nullptr ? m_cluster->panel : nullptr;
    const double b01 = panel != nullptr ? panel->boundary[1] : 0, b12 = panel != nullptr ? panel->boundary[2] : 0;
    const double m = std::max(largestX, largestY);
    if (panel != nullptr) {
        const double bounds[2] = {b01, b12};
        for (int k = 0; k < 2; ++k) {
            if (polar) {
                m_lines[size_t(k)]->AddXY(0, Degrees(bounds[k]));
                m_lines[size_t(k)]->AddXY(largestX, Degrees(bounds[k]));
            } else {
                // In Cartesian view a boundary is a ray from the origin with slope tan(angle); at
                // pi/4 it ends at (m, m). In polar view it is level, since the angle is the y
                // value.
                m_lines[size_t(k)]->AddXY(0, 0);
                m_lines[size_t(k)]->AddXY(m, m * std::tan(bounds[k]));
            }
        }
    }
    if (polar) {
        // Without points the largest value is 0, and 1 stands in so that the axis range is not
        // empty.
        m_chart.BottomAxis().SetMinMax(0, 1.05 * (largestX > 0 ? largestX : 1));
        m_chart.LeftAxis().SetMinMax(-5.25, 94.5);
    } else {
        m_chart.BottomAxis().SetMinMax(0, 1.05 * (m > 0 ? m : 1));
        m_chart.LeftAxis().SetMinMax(0, 1.05 * (m > 0 ? m : 1));
    }
    // The points were rebuilt in the same order, so the index still holds. The colour is fetched
    // again because the genotype may have changed since the selection.
    if (m_selected >= 0 && m_selected < m_points->Count()) {
        m_selectedColour = m_points->GetPointColor(m_selected);
        m_points->SetPointColor(m_selected, Qt::black);
    }
    m_chart.Invalidate();
}

int ClSNPClusterPlot::PointOfSample(int sample) const
{
    const QString label = QString::number(sample);
    for (int p = 0; p < m_points->Count(); ++p)
        if (m_points->GetLabel(p) == label)
            return p;
    return -1;
}

int ClSNPClusterPlot::GetSelectedSample() const
{
    return m_selected >= 0 ? m_points->GetLabel(m_selected).toInt() : -1;
}

void ClSNPClusterPlot::SelectSamplePoint(int sample)
{
    const int point = PointOfSample(sample);
    // Selecting the selected point again does nothing and does not call OnPointSelected.
    if (point >= 0 && point == m_selected)
        return;
    // The old point gets its colour back first, because m_selectedColour holds only one colour and
    // is overwritten below.
    if (m_selected >= 0 && m_selected < m_points->Count())
        m_points->SetPointColor(m_selected, m_selectedColour);
    m_selected = point;
    if (point < 0) {
        m_chart.Invalidate();
        return;
    }
    m_selectedColour = m_points->GetPointColor(point);
    m_points->SetPointColor(point, Qt::black);
    m_chart.Invalidate();
    if (OnPointSelected)
        OnPointSelected(sample, m_cluster);
}

void ClSNPClusterPlot::ClickPoint(int pointIndex)
{
    if (pointIndex < 0 || pointIndex >= m_points->Count() || pointIndex == m_selected)
        return;
    SelectSamplePoint(m_points->GetLabel(pointIndex).toInt());
}

void ClSNPClusterPlot::ReassignByBoundaries()
{
    if (m_cluster == nullptr || m_cluster->panel == nullptr)
        return;
    const float b01 = m_cluster->panel->boundary[1], b12 = m_cluster->panel->boundary[2];
    for (ClClusterUnit *unit : m_cluster->GetVector()) {
        // Units without a genotype stay that way; moving a boundary does not assign them.
        if (unit->genotype < 0)
            continue;
        const float angle = std::atan(unit->ratio);
        // An angle exactly on a boundary falls to the lower genotype. With boundaries 0.5 and 1.1,
        // ratio 0.4 (angle 0.38) gives 0, ratio 1 (0.785) gives 1 and ratio 3 (1.249) gives 2.
        unit->genotype = angle > b01 ? (angle > b12 ? 2 : 1) : 0;
    }
    Redraw();
}

std::string ClSNPClusterPlot::ClusterInfoText() const
{
    const ClClusterPanel *panel = m_cluster != nullptr ? m_cluster->panel : nullptr;
    if (panel == nullptr)
        return {};
    std::string text = "Clustering blocks:  " + std::to_string(panel->GetClusterCount());
    for (int i = 0; i < panel->GetClusterCount(); ++i) {
        const ClClusterLocus *block = panel->GetCluster(i);
        // Centre and SD are converted from radians so that the text matches the polar axis.
        text += "\nBlock " + std::to_string(i) + ":\tN = " + std::to_string(block->count) +
                ";\tMean = " + FloatToText(Degrees(block->centre), 2) + ";\tSD = " + FloatToText(Degrees(block->sd), 2);
    }
    return text;
}

St_SNPTypeMenu ClSNPClusterPlot::GetTypeMenu() const
{
    St_SNPTypeMenu menu;
    if (m_selected < 0 || m_cluster == nullptr || m_cluster->description == nullptr)
        return menu;
    menu.enabled = true;
    // Entry 0 is left for no genotype, so genotype c sits at c + 1, the reverse of the item - 1 in
    // ChangeGenotype.
    for (int c = 0; c < 3; ++c)
        menu.captions[size_t(c) + 1] = SNPGenotypeText(*m_cluster->description, c);
    const int sample = GetSelectedSample();
    if (sample >= 0 && sample < m_cluster->GetCount())
        menu.checked = std::clamp(m_cluster->GetItem(sample)->genotype, -1, 2) + 1;
    return menu;
}

void ClSNPClusterPlot::ChangeGenotype(int item)
{
    const int sample = GetSelectedSample();
    if (item < 0 || item > 3 || m_cluster == nullptr || sample < 0 || sample >= m_cluster->GetCount())
        return;
    m_cluster->GetItem(sample)->genotype = item - 1;
    // The stored colour changes along with the point; otherwise the next selection would restore
    // the colour of the former genotype.
    m_selectedColour = PointColour(item - 1);
    m_points->SetPointColor(m_selected, m_selectedColour);
    m_chart.Invalidate();
    if (OnGenotypeChanged)
        OnGenotypeChanged();
}

// Only the neighbouring boundary replaces a limit. With boundaries 0.5 and 0.8, dragging the first
// to 0.9 gives 0.78 and dragging the second to 0.3 gives 0.52. If the limits cross, the lower one
// wins.
double ClSNPClusterPlot::ClampBoundary(double angle, bool first, double b01, double b12)
{
    double low = BoundaryMargin, high = Pi / 2 - BoundaryMargin;
    if (first)
        high = b12 - BoundaryGap;
    else
        low = b01 + BoundaryGap;
    return std::max(low, std::min(high, angle));
}

double ClSNPClusterPlot::PointerAngle(double x, double y, bool polar)
{
    if (polar)
        return y * Pi / 180.0;
    const double r = std::sqrt(x * x + y * y);
    // The point (3, 4) gives asin(0.8), about 0.927. The origin has no direction and would divide
    // by zero, so it counts as angle 0.
    return r > 0 ? std::asin(y / r) : 0.0;
}

void ClSNPClusterPlot::StartDrag(int line)
{
    // DragTo uses the panel without a check, so no drag may start without one. MouseDown passes -1
    // for a hit on some other series, which ends here too.
    if (m_cluster == nullptr || m_cluster->panel == nullptr || line < 0 || line > 1)
        return;
    m_dragged = m_lines[size_t(line)];
}

void ClSNPClusterPlot::DragTo(double x, double y, bool shift, bool inside)
{
    if (m_dragged == nullptr)
        return;
    // Tested before the position is used, so the boundary keeps its last place inside the plot and
    // the genotypes are still reassigned.
    if (!shift || !inside) {
        EndDrag();
        return;
    }
    ClClusterPanel &panel = *m_cluster->panel;
    const bool first = m_dragged == m_lines[0];
    const double angle = ClampBoundary(PointerAngle(x, y, Polar()), first, panel.boundary[1], panel.boundary[2]);
    // Stored at once, so the next move clamps against current values and the other line cannot be
    // crossed.
    panel.boundary[first ? 1 : 2] = float(angle);
    if (Polar()) {
        for (int p = 0; p < m_dragged->Count(); ++p)
            m_dragged->SetY(p, Degrees(angle));
    } else if (m_dragged->Count() > 1) {
        // The far end keeps its x, and only its height follows the angle. The count test above
        // guards this read of the second point.
        const double end = m_dragged->GetX(1);
        m_dragged->Clear();
        m_dragged->AddXY(0, 0);
        m_dragged->AddXY(end, end * std::tan(angle));
    }
    m_chart.Invalidate();
}

void ClSNPClusterPlot::EndDrag()
{
    // Each mouse release lands here, also after a plain click, and must then change nothing.
    if (m_dragged == nullptr)
        return;
    // Cleared before the callback, so a listener already finds the drag finished.
    m_dragged = nullptr;
    ReassignByBoundaries();
    if (OnGenotypeChanged)
        OnGenotypeChanged();
}

void ClSNPClusterPlot::MouseDown(const St_ChartMouseEvent &event)
{
    if (event.Button != Qt::LeftButton)
        return;
    const St_SeriesHit hit = m_chart.HitTest(event.X, event.Y);
    if (!hit)
        return;
    // Points are selected with or without Shift; only the boundary lines ask for it.
    if (hit.Series == m_points) {
        ClickPoint(hit.PointIndex);
        return;
    }
    if ((event.Modifiers & Qt::ShiftModifier) != 0)
        StartDrag(hit.Series == m_lines[0] ? 0 : hit.Series == m_lines[1] ? 1 : -1);
}

void ClSNPClusterPlot::MouseMove(const St_ChartMouseEvent &event)
{
    if (m_dragged == nullptr)
        return;
    const bool inside = m_chart.GetPlotRect().Contains(event.X, event.Y);
    DragTo(m_chart.BottomAxis().PixelToValue(event.X), m_chart.LeftAxis().PixelToValue(event.Y),
           (event.Modifiers & Qt::ShiftModifier) != 0, inside);
}

void ClSNPClusterPlot::MouseUp(const St_ChartMouseEvent &) { EndDrag(); }

bool ClSNPClusterPlot::HandCursorAt(int x, int y) const
{
    if (IsDragging())
        return true;
    const St_SeriesHit hit = m_chart.HitTest(x, y);
    return hit.Series != nullptr && (hit.Series == m_lines[0] || hit.Series == m_lines[1]);
}

void ClSNPClusterPlot::DrawZones(QPainter &painter) const
{
    const ClClusterPanel *panel = m_cluster != nullptr ? m_cluster->panel : nullptr;
    if (panel == nullptr)
        return;
    const St_PlotRect plot = m_chart.GetPlotRect();
    painter.save();
    // The shapes reach to Far, so without the clip they would paint over the whole chart.
    painter.setClipRect(QRect(QPoint(plot.Left, plot.Top + 1), QPoint(plot.Right, plot.Bottom)));
    painter.setBrush(ZoneFill);
    painter.setPen(Cream);
    const ClChartAxis &bottom = m_chart.BottomAxis();
    const ClChartAxis &left = m_chart.LeftAxis();
    for (int g = 0; g < 2; ++g) {
        const double low = panel->zoneLow[g], high = panel->zoneHigh[g];
        // Skips an empty or reversed zone, and one with a NaN limit.
        if (!(high > low))
            continue;
        if (Polar()) {
            const int x1 = bottom.CalcPosValue(0), x2 = bottom.CalcPosValue(Far);
            const int y1 = left.CalcPosValue(Degrees(high)), y2 = left.CalcPosValue(Degrees(low));
            // Pixel y grows downward, so the higher angle has the smaller y; min and max put the
            // corners in the order QRect expects.
            painter.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
        } else {
            const QPointF origin(bottom.CalcPosValue(0), left.CalcPosValue(0));
            const double radius = bottom.CalcPosValue(Far) - origin.x();
            QPainterPath wedge(origin);
            const QRectF circle(origin.x() - radius, origin.y() - radius, 2 * radius, 2 * radius);
            // arcTo takes degrees counter-clockwise from the positive x direction, the same sense
            // as the boundary angles, so they pass unchanged.
            wedge.arcTo(circle, Degrees(low), Degrees(high - low));
            wedge.closeSubpath();
            painter.drawPath(wedge);
        }
    }
    painter.restore();
}

void ClSNPClusterPlot::DrawSelectedLabel(QPainter &painter) const
{
    if (m_selected < 0 || m_selected >= m_points->Count())
        return;
    const int px = m_chart.BottomAxis().CalcPosValue(m_points->GetX(m_selected));
    const int py = m_chart.LeftAxis().CalcPosValue(m_points->GetY(m_selected));
    // Samples are numbered from 1 for the user: index 0 shows as 1.
    const QString text = QString::number(GetSelectedSample() + 1);
    const QFontMetrics metrics(painter.font());
    const int w = metrics.horizontalAdvance(text), h = metrics.height();
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // The box ends 10 pixels above the point, and the line below joins the two.
    painter.drawRect(QRect(QPoint(px, py - h - 12), QPoint(px + w + 4, py - 10)));
    painter.drawLine(px, py, px, py - 10);
    painter.drawText(QRect(px + 2, py - h - 11, w + 2, h), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}
