/*
 * Binds each chart of the LOH viewer to the compare unit of its sample, draws the unit's reference
 * curve over the dye traces, and plots a unit's ratios as clickable points in a small chart. The
 * viewer looks units up in the compare group when it opens, prepares or refreshes a chart. The
 * overlay is computed from both the unit and the visible dyes, so it must be redrawn after either
 * changes. The ratio chart keeps the plot it last built, and its selection and clicks are indexes
 * into that plot's points. Optional callbacks report changes to the owner.
 */
#include "modules/instability/loh_qt/LOHChartFrame.h"

#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHSettings.h"
#include "views/allele_qt/MSIToolBarFrame.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/ui/ModelChartSurface.h"

#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QColor ToColour(TColorValue c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The module viewers' toolbar, telling the LOH viewer when its dyes change.
class TLOHToolBarFrame : public TMSIToolBarFrame {
public:
    TLOHToolBarFrame(TLOHViewerFrame *owner, ClSampleArray *samples, ClChartController *controller)
        : TMSIToolBarFrame(owner, owner->GetStage(), samples, controller), m_viewer(owner)
    {
    }
    void DyeMenuItemClick(QAction *item) override
    {
        // The base class handles the click first, so listeners are told only once it has finished.
        TMSIToolBarFrame::DyeMenuItemClick(item);
        if (m_viewer->OnDyesChanged)
            m_viewer->OnDyesChanged();
    }

private:
    TLOHViewerFrame *m_viewer;
};

} // namespace

// ---- TLOHChartFrame ----

TLOHChartFrame::TLOHChartFrame(QWidget *parent) : TTraceCompareFrame(parent)
{
    setObjectName("LOHChartFrame");
    ShowPoissonChart(false);
}

// Gives null when no unit is set or the unit is of another type, so callers must test the result.
ClLOHCompareUnit *TLOHChartFrame::GetLOHUnit() const { return dynamic_cast<ClLOHCompareUnit *>(GetCompareUnit()); }

void TLOHChartFrame::ShowChannels(const char *flags, int count)
{
    // Must run before the overlay is drawn, which asks IsSeriesActive for the dyes now shown.
    TTraceCompareFrame::ShowChannels(flags, count);
    DrawReferenceOverlay();
}

void TLOHChartFrame::SetCompareUnit(ClTraceCompareUnit *unit)
{
    TTraceCompareFrame::SetCompareUnit(unit);
    // Repeated after the base call, here and in SetTableMode, so the Poisson chart stays hidden
    // whatever the base class did with it.
    ShowPoissonChart(false);
}

void TLOHChartFrame::SetTableMode(int mode)
{
    // A negative mode applies the stored one again: after SetTableMode(2), a call with -1 sets 2
    // once more. Modes other than 0 bypass TTraceCompareFrame and go straight to
    // TAlleleChartWidget.
    if (mode >= 0)
        m_mode = mode;
    if (m_mode == 0)
        TTraceCompareFrame::SetTableMode(0);
    else
        TAlleleChartWidget::SetTableMode(m_mode);
    ShowPoissonChart(false);
}

void TLOHChartFrame::DrawReferenceOverlay()
{
    ClChartModel &m = Chart().Model();
    // The overlay is kept after the dye series, which the histogram reads by index.
    if (m_overlay && m.IndexOfSeries(m_overlay) >= 0)
        m.DeleteSeries(m_overlay);
    // Reset before the early return below, so that a chart without a reference keeps no pointer to
    // the deleted series.
    m_overlay = nullptr;
    m_overlayDye = -1;
    ClLOHCompareUnit *unit = GetLOHUnit();
    if (!unit || !unit->GetReference() || !unit->GetReference()->GetReferenceSample())
        return;
    std::vector<bool> shown(CompareDyeCount, false);
    for (int d = 0; d < CompareDyeCount; ++d)
        shown[size_t(d)] = IsSeriesActive(d);
    St_LOHOverlay overlay =
        BuildLOHOverlay(unit, shown, LOHConfig().ReferenceSizeShift, LOHConfig().AdjustReference);
    m_overlay = m.AddSeries<ClFastLineSeries>();
    m_overlay->SetTitle("Reference");
    m_overlay->SetColor(ToColour(LOHOverlayColor()));
    // The new series is already counted, so more than 1 means a dye series exists. Sharing its
    // horizontal axis keeps the reference aligned with the traces.
    if (m.GetSeriesCount() > 1)
        m_overlay->SetHorizontalAxis(m.GetSeries(0)->GetHorizontalAxis());
    m_overlayDye = overlay.Dye;
    // With no dye (-1) the series stays in the chart but empty.
    if (overlay.Dye >= 0)
        m_overlay->SetPoints(std::move(overlay.X), std::move(overlay.Y));
    Chart().RepaintChart();
}

// ---- TLOHViewerFrame ----

TLOHViewerFrame::TLOHViewerFrame(QWidget *owner, ClLOHCompareGroup *group, ClSampleArray *samples)
    : TAlleleViewerFrame(owner, samples), m_group(group)
{
    setObjectName("LOHViewerFrame");
}

TParentChartFrame *TLOHViewerFrame::NewChartFrame()
{
    auto *chart = new TLOHChartFrame(nullptr);
    // The viewer's own handler runs before the outer callback, which receives just the sample.
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int kind, St_AllelePeak **peaks, int count) {
        OnChartPeaksChanged(c, kind, peaks, count);
        if (OnPeaksChanged)
            OnPeaksChanged(c->GetSample());
    };
    return chart;
}

void TLOHViewerFrame::BindUnit(TLOHChartFrame *chart)
{
    if (chart && m_group)
        chart->SetCompareUnit(m_group->FindUnit(chart->GetSample()));
}

TParentChartFrame *TLOHViewerFrame::OpenChart(ClSample *data, bool scrollIntoView)
{
    TParentChartFrame *chart = TSampleViewerFrame::OpenChart(data, scrollIntoView);
    // The unit is looked up from the data passed in, not from the chart's sample as BindUnit does.
    if (auto *loh = dynamic_cast<TLOHChartFrame *>(chart); loh && m_group)
        loh->SetCompareUnit(m_group->FindUnit(GetSampleOf(data)));
    return chart;
}

void TLOHViewerFrame::PrepareChart(TParentChartFrame *chart)
{
    TAlleleViewerFrame::PrepareChart(chart);
    if (auto *loh = dynamic_cast<TLOHChartFrame *>(chart)) {
        // Binding comes before the two redraws, because the overlay is built from the bound unit.
        BindUnit(loh);
        loh->RefreshPoissonChart();
        loh->DrawReferenceOverlay();
    }
}

// The argument is ignored: the gel image stays off in this viewer.
void TLOHViewerFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

void TLOHViewerFrame::RefreshAll()
{
    for (int i = 0; i < GetChartCount(); ++i)
        if (auto *loh = dynamic_cast<TLOHChartFrame *>(GetChart(i))) {
            // Looked up afresh, so a unit replaced in the group is picked up before its overlay is
            // drawn.
            BindUnit(loh);
            loh->DrawReferenceOverlay();
        }
    TSampleViewerFrame::RefreshAll();
}

TSampleToolBarFrame *TLOHViewerFrame::CreateToolBar()
{
    return new TLOHToolBarFrame(this, Samples(), GetController());
}

TLOHChartFrame *TLOHViewerFrame::LOHChart(int index) const { return dynamic_cast<TLOHChartFrame *>(GetChart(index)); }

// ---- TLOHStatFrame ----

TLOHStatFrame::TLOHStatFrame(QWidget *parent)
    : QWidget(parent), m_title(new QLabel(this)), m_chart(new ClChart(this))
{
    setObjectName("LOHStatFrame");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title->setObjectName("Title");
    m_title->setContentsMargins(4, 1, 0, 1);
    column->addWidget(m_title);
    m_chart->setObjectName("Chart");
    column->addWidget(m_chart, 1);
    ClChartModel &c = m_chart->Model();
    c.SetBackColor(Qt::white);
    c.SetBackWallColor(QColor());
    c.SetView3D(false);
    c.SetTitleVisible(false);
    c.SetMargins(2, 3, 5, 2);
    c.TopAxis().SetVisible(false);
    c.RightAxis().SetVisible(false);
    c.BottomAxis().SetTitle("Size");
    c.BottomAxis().SetIncrement(100);
    c.LeftAxis().SetTitle("Ratio");
    c.LeftAxis().SetIncrement(0.1);
    c.LeftAxis().SetGridVisible(false);
    c.LeftAxis().SetLabelDecimals(1);
    m_points = c.AddSeries<ClPointSeries>();
    m_points->Pointer().Style = En_PointerStyle::Circle;
    m_points->Pointer().HorizSize = m_points->Pointer().VertSize = 3;
    m_points->PointerChanged();
    m_points->SetMarksVisible(false);
    m_lower = c.AddSeries<ClLineSeries>();
    m_upper = c.AddSeries<ClLineSeries>();
    for (ClLineSeries *line : {m_lower, m_upper}) {
        line->SetColor(Qt::black);
        line->SetPenStyle(Qt::DotLine);
    }
    // Clicks on the two limit lines are ignored; the index is meaningful for the point series
    // alone.
    c.OnClickSeries = [this](ClChartSeries *series, int index, St_ChartMouseEvent &) {
        if (series == m_points)
            ClickPoint(index);
    };
    c.OnDoubleClick = [this](St_ChartMouseEvent &) {
        if (OnDoubleClick)
            OnDoubleClick(this);
    };
    SetTitle(QString(), false);
}

void TLOHStatFrame::ShowUnit(ClLOHCompareUnit *unit, const std::vector<bool> &dyeFlags,
                             const std::vector<ClLocus *> &markers)
{
    m_unit = unit;
    m_markers = markers;
    // The old index belongs to the previous plot. If it were kept, ClickPoint would ignore a first
    // click on the point with that index.
    m_selected = -1;
    m_points->Clear();
    m_lower->Clear();
    m_upper->Clear();
    m_plot = BuildLOHStatPlot(unit, dyeFlags, markers);
    // The series are already empty here, and the axes keep their earlier range.
    if (!m_plot.HasUnit) {
        m_chart->RepaintChart();
        return;
    }
    // Points are added in plot order, because selection and clicks use one index for both the
    // series and m_plot.Points. The colours must match PointColour, which restores them on
    // deselection.
    for (const St_LOHStatPoint &p : m_plot.Points)
        m_points->AddXY(p.X, p.Y, QString::number(p.Record), p.IsLOH ? QColor(Qt::red) : QColor(Qt::blue));
    ClChartModel &c = m_chart->Model();
    c.BottomAxis().SetMinMax(m_plot.XMin, m_plot.XMax);
    c.LeftAxis().SetMinMax(m_plot.YMin, m_plot.YMax);
    // Each limit is a horizontal line of two points: with XMin 100, XMax 400 and Lower 0.8 it runs
    // from (100, 0.8) to (400, 0.8).
    m_lower->AddXY(m_plot.XMin, m_plot.Lower);
    m_lower->AddXY(m_plot.XMax, m_plot.Lower);
    m_upper->AddXY(m_plot.XMin, m_plot.Upper);
    m_upper->AddXY(m_plot.XMax, m_plot.Upper);
    m_chart->RepaintChart();
}

// Does no range check; the caller must pass a valid point index.
QColor TLOHStatFrame::PointColour(int index) const
{
    return m_plot.Points[size_t(index)].IsLOH ? QColor(Qt::red) : QColor(Qt::blue);
}

void TLOHStatFrame::SelectPoint(int index)
{
    if (m_selected >= 0 && m_selected < int(m_plot.Points.size()))
        m_points->SetPointColor(m_selected, PointColour(m_selected));
    // An index out of range clears the selection: with 5 points, both -1 and 5 give -1.
    // OnLocusClick is not raised from here, so selecting by code does not report back as a click.
    m_selected = index >= 0 && index < int(m_plot.Points.size()) ? index : -1;
    if (m_selected >= 0)
        m_points->SetPointColor(m_selected, Qt::yellow);
    m_chart->RepaintChart();
}

void TLOHStatFrame::SelectLocus(const ClLocus *marker)
{
    if (!m_unit)
        return;
    const int point = FindLOHStatPoint(m_plot, *m_unit, marker);
    // A marker without a point in this plot leaves the present selection as it is.
    if (point >= 0)
        SelectPoint(point);
}

void TLOHStatFrame::ClickPoint(int index)
{
    // A click on the selected point is dropped, so the callback is not repeated for it.
    if (index < 0 || index >= int(m_plot.Points.size()) || index == m_selected)
        return;
    SelectPoint(index);
    if (m_selected >= 0 && OnLocusClick && m_unit)
        OnLocusClick(m_unit, m_unit->GetLocusData(m_plot.Points[size_t(index)].Record));
}

void TLOHStatFrame::SetTitle(const QString &text, bool current)
{
    m_current = current;
    m_title->setText(text);
    // An empty title hides the label, leaving its height to the chart.
    m_title->setVisible(!text.isEmpty());
    m_title->setStyleSheet(current ? "color: red; font-weight: bold;" : "color: blue; font-weight: normal;");
}

QString TLOHStatFrame::Title() const { return m_title->text(); }
