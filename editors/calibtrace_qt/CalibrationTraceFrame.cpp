/*
 * Shows the state of a calibration logic object in two stacked charts and feeds the user's input
 * back into it. Mouse events, menu items and keys go to the logic; its repaint callback then leads
 * to SyncCharts, which copies the logic's view into the chart series and axes. Axis ranges travel
 * both ways: a zoom or scroll writes the chart's range into that view, and the next sync writes
 * the view's range back to the chart. Labels and marker lines are not series but are painted over
 * the finished trace chart, from an overlay the logic builds for the current plot rectangle.
 */
#include "editors/calibtrace_qt/CalibrationTraceFrame.h"

#include "editors/calibtrace/CalibrationTrace.h"
#include "editors/calibtrace_qt/CalibrationDialogs.h"
#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QColor ColourOf(TColorValue value)
{
    return QColor(RedOf(value), GreenOf(value), BlueOf(value));
}

// A button counts as pressed when it is among the held buttons or is the one that caused the
// event. The mouse-up handler needs the released button alone and overwrites Left and Right
// afterwards.
St_TraceMouse MouseOf(const St_ChartMouseEvent &event)
{
    St_TraceMouse mouse;
    mouse.X = event.X;
    mouse.Y = event.Y;
    const Qt::MouseButtons buttons = event.Buttons | event.Button;
    mouse.Left = buttons & Qt::LeftButton;
    mouse.Right = buttons & Qt::RightButton;
    mouse.Ctrl = event.Modifiers & Qt::ControlModifier;
    mouse.Shift = event.Modifiers & Qt::ShiftModifier;
    return mouse;
}

// Writes the range only when it differs, but an automatic axis is written even if its numbers
// already agree.
void SetAxis(ClChartAxis &axis, const St_AxisRange &range)
{
    if (axis.IsAutomatic() || axis.GetMinimum() != range.Min || axis.GetMaximum() != range.Max)
        axis.SetMinMax(range.Min, range.Max);
}

void ReadAxis(const ClChartAxis &axis, St_AxisRange &range)
{
    range.Min = axis.GetMinimum();
    range.Max = axis.GetMaximum();
}

// Replaces the whole content of the series, so an empty marker list leaves an empty series.
void SetMarkers(ClChartSeries &series, const std::vector<St_TraceMarker> &markers)
{
    series.Clear();
    for (const St_TraceMarker &marker : markers)
        series.AddXY(marker.X, marker.Y, QString(), ColourOf(marker.Colour));
}

// Used both for measuring label texts and for drawing them, so the widths the logic lays out with
// are those of the painted text. Bold and italic of the base font are dropped in both cases.
QFont FontOfSize(const QFont &base, int points)
{
    QFont font = base;
    font.setPointSize(points);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

} // namespace

// The frame's series and how they follow the logic's view.
struct TCalibrationTraceFrame::St_Series {
    ClFastLineSeries *Sample = nullptr;
    // Runs parallel to the view's OtherDyes and to m_dyeActions: index i is the same dye in all
    // three.
    std::vector<ClFastLineSeries *> OtherDyes;
    ClPointSeries *Peaks = nullptr;
    ClPointSeries *Selected = nullptr;
    ClBarSeries *SizeBar = nullptr;
    ClPointSeries *IdPeak = nullptr;
    // The view's TraceRevision whose points are loaded. It starts at the largest unsigned value,
    // so that the first sync sees a difference and loads the trace.
    unsigned TraceRevision = ~0u;
};

TCalibrationTraceFrame::TCalibrationTraceFrame(ClSampleArray *samples, QWidget *parent)
    : QWidget(parent), m_logic(std::make_unique<ClCalibrationTrace>(samples)), m_series(std::make_unique<St_Series>())
{
    m_chartSize = new ClChart;
    m_chart = new ClChart;
    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->addWidget(m_chartSize);
    m_splitter->addWidget(m_chart);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // The builders read the view's other dyes, so the logic has to exist by now. The callbacks
    // that reach SyncCharts from the logic are connected only after the charts and series are
    // there, because SyncCharts uses them without a null test.
    BuildTraceChart();
    BuildSizeChart();
    BuildMenus();

    m_manual = new TdlgManualCalibration(m_logic->Manual(), this);
    m_manual->OnApply = [this] { m_logic->ManualCalibrationApply(); };
    m_manual->OnSelectPeak = [this](int scan) { m_logic->ManualCalibrationSelectPeak(scan); };

    m_logic->SizeEditor = [this](int scan, float &size, bool &fixed) {
        return ShowCaliSizeEditor(scan, size, fixed, this);
    };
    m_logic->OnRepaint = [this] { SyncCharts(); };
    // The frame's own OnSampleChanged is looked up at the time of the call, so the owner may set
    // or replace it after construction.
    m_logic->OnSampleChanged = [this](ClSample *sample) {
        if (OnSampleChanged)
            OnSampleChanged(sample);
    };
    SyncCharts();
}

TCalibrationTraceFrame::~TCalibrationTraceFrame()
{
    // Members are destroyed before QWidget deletes the child widgets, so the charts outlive
    // m_logic and m_series for a moment. The callbacks cleared here would otherwise reach those
    // destroyed objects if a chart called them during that time.
    m_logic->OnRepaint = nullptr;
    m_logic->OnSampleChanged = nullptr;
    ClChartModel &trace = m_chart->Model();
    trace.OnZoom = trace.OnUndoZoom = trace.OnScroll = trace.OnResize = nullptr;
    ClChartModel &size = m_chartSize->Model();
    size.OnZoom = size.OnUndoZoom = size.OnScroll = size.OnResize = nullptr;
}

void TCalibrationTraceFrame::BuildTraceChart()
{
    m_chart->setToolTip("Press right mouse button");
    // Key presses go to the widget with the focus: the chart can take it by a click, and the event
    // filter then sees Delete and F5 before the chart does.
    m_chart->setFocusPolicy(Qt::ClickFocus);
    m_chart->installEventFilter(this);
    ClChartModel &m = m_chart->Model();
    m.SetMargins(2, 25, 2, 0);
    m.SetPanning(En_ChartDirection::Horizontal);
    m.SetZoomDirection(En_ChartDirection::Horizontal);
    m.TopAxis().SetVisible(false);
    m.RightAxis().SetVisible(false);
    m.LeftAxis().SetGridVisible(false);
    m.BottomAxis().SetGridVisible(false);

    m_series->Sample = m.AddSeries<ClFastLineSeries>();
    // One series per other dye, created switched off and without points. SyncCharts loads the
    // points later, once the logic marks the dye as filled.
    for (const St_OtherDye &item : m_logic->View().OtherDyes) {
        auto *series = m.AddSeries<ClFastLineSeries>();
        series->SetColor(ColourOf(item.Colour));
        series->SetActive(false);
        m_series->OtherDyes.push_back(series);
    }
    m_series->Peaks = m.AddSeries<ClPointSeries>();
    m_series->Peaks->Pointer().Style = En_PointerStyle::DownTriangle;
    m_series->Peaks->SetColor(Qt::green);
    // Takes the view's Candidates in SyncCharts, in contrast to the green triangles, which take
    // its Peaks.
    m_series->Selected = m.AddSeries<ClPointSeries>();
    m_series->Selected->Pointer().Style = En_PointerStyle::Triangle;
    m_series->Selected->SetColor(Qt::yellow);

    m_lbXY = new QLabel(m_chart);
    QPalette maroon = m_lbXY->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    m_lbXY->setPalette(maroon);
    m_lbXY->setAlignment(Qt::AlignRight);

    // The chart has already changed its axes, so they are read into the view before the logic
    // reacts. With the old range still in the view, the next sync would undo the zoom.
    m.OnZoom = m.OnScroll = [this] {
        ReadTraceAxes();
        m_logic->ChartZoom();
    };
    m.OnUndoZoom = [this] {
        ReadTraceAxes();
        m_logic->ChartUndoZoom();
    };
    m.OnResize = [this] {
        m_logic->ChartResize(m_chart->height());
        // Keeps the label 4 pixels from the right edge: in a chart 800 wide it starts at 636 and
        // ends at 796.
        m_lbXY->setGeometry(m_chart->width() - 164, 2, 160, m_lbXY->sizeHint().height());
        SyncCharts();
    };
    m.OnMouseDown = [this](St_ChartMouseEvent &event) {
        m_chart->setFocus();
        // The logic has no access to the chart, so the current plot rectangle is handed over
        // before each mouse position.
        m_logic->SetPlot(PlotOfTrace());
        if (m_logic->MouseDown(MouseOf(event)))
            event.CancelDefault = true;
    };
    // A double click goes through the same MouseDown as a single press, told apart only by the
    // flag; its result is not used here.
    m.OnDoubleClick = [this](St_ChartMouseEvent &event) {
        m_logic->SetPlot(PlotOfTrace());
        St_TraceMouse mouse = MouseOf(event);
        mouse.DoubleClick = true;
        m_logic->MouseDown(mouse);
    };
    m.OnMouseMove = [this](St_ChartMouseEvent &event) {
        m_logic->SetPlot(PlotOfTrace());
        m_logic->MouseMove(MouseOf(event));
        m_lbXY->setText(QString::fromStdString(m_logic->View().MouseText));
    };
    m.OnMouseUp = [this](St_ChartMouseEvent &event) {
        m_logic->SetPlot(PlotOfTrace());
        St_TraceMouse mouse = MouseOf(event);
        // Only the released button counts here. If the right button goes up while the left one is
        // still held, MouseOf reports both, and these two lines leave Right alone set.
        mouse.Left = event.Button == Qt::LeftButton;
        mouse.Right = event.Button == Qt::RightButton;
        // True from the logic asks for the popup menu. popup() returns at once, so the chosen
        // action runs later from the event loop.
        if (m_logic->MouseUp(mouse))
            m_popupMenu1->popup(m_chart->mapToGlobal(QPoint(event.X, event.Y)));
    };
    m.OnAfterDraw = [this](QPainter &painter) { DrawTraceOverlay(painter); };
}

void TCalibrationTraceFrame::BuildSizeChart()
{
    ClChartModel &m = m_chartSize->Model();
    m.SetTitleVisible(true);
    m.SetTitle("Size");
    m.SetMargins(2, 0, 2, 8);
    m.SetPanning(En_ChartDirection::Horizontal);
    m.SetZoomDirection(En_ChartDirection::Horizontal);
    m.BottomAxis().SetVisible(false);
    m.RightAxis().SetVisible(false);
    m.TopAxis().SetVisible(true);
    m.TopAxis().SetGridVisible(false);
    m.LeftAxis().SetGridVisible(false);
    m.LeftAxis().SetVisible(false);
    m_series->SizeBar = m.AddSeries<ClBarSeries>();
    // Both series of this chart hang on the top axis. That is why the zoom handler below reads
    // only this axis and SyncCharts applies SizeTop to it.
    m_series->SizeBar->SetHorizontalAxis(En_AxisPosition::Top);
    m_series->SizeBar->SetColor(Qt::red);
    m_series->SizeBar->SetBarWidthPercent(1);
    m_series->SizeBar->SetOrigin(0);
    m_series->IdPeak = m.AddSeries<ClPointSeries>();
    m_series->IdPeak->SetHorizontalAxis(En_AxisPosition::Top);
    m_series->IdPeak->Pointer().Style = En_PointerStyle::Circle;
    m_series->IdPeak->SetColor(Qt::yellow);
    m.OnResize = [this] { SyncCharts(); };
    m.OnZoom = m.OnScroll = m.OnUndoZoom = [this] {
        ClChartModel &size = m_chartSize->Model();
        ReadAxis(size.TopAxis(), m_logic->View().SizeTop);
        m_logic->ChartSizeZoom();
    };
}

void TCalibrationTraceFrame::BuildMenus()
{
    m_popupMenu1 = new QMenu(this);
    m_deletePeak = m_popupMenu1->addAction("Delete Peak", [this] { m_logic->DeletePeak(); });
    m_deletePeak->setShortcut(QKeySequence(Qt::Key_Delete));
    m_addPeak = m_popupMenu1->addAction("Add Peak", [this] { m_logic->AddPeak(); });
    m_fixSize = m_popupMenu1->addAction("Fix on Size", [this] { m_logic->FixSize(); });
    m_popupMenu1->addAction("Reset Peaks", [this] { m_logic->ResetPeaks(); });
    QAction *update = m_popupMenu1->addAction("Update Calibration", [this] { UpdateCalibration(); });
    update->setShortcut(QKeySequence(Qt::Key_F5));
    m_popupMenu1->addAction("Copy Current Calibration Data", [this] {
        QGuiApplication::clipboard()->setText(QString::fromStdString(m_logic->CopyCalibrationText()));
    });
    // The enabled states and the caption of the fix item are fetched each time the menu opens;
    // between openings they may be out of date.
    connect(m_popupMenu1, &QMenu::aboutToShow, this, [this] {
        const St_TracePopup state = m_logic->PopupState();
        m_deletePeak->setEnabled(state.DeleteEnabled);
        m_addPeak->setEnabled(state.AddEnabled);
        m_fixSize->setEnabled(state.FixEnabled);
        m_fixSize->setText(QString::fromStdString(state.FixCaption));
    });

    m_popShowColor = new QMenu(this);
    const std::vector<St_OtherDye> &items = m_logic->View().OtherDyes;
    for (int i = 0; i < int(items.size()); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(ColourOf(items[size_t(i)].Colour));
        QAction *action = m_popShowColor->addAction(QIcon(swatch), QString::fromStdString(items[size_t(i)].Name));
        action->setCheckable(true);
        // The index is captured by value and addresses the logic's list of other dyes. SyncCharts
        // sets the check marks with setChecked, which does not emit triggered, so a sync can't
        // toggle a dye again.
        connect(action, &QAction::triggered, this, [this, i] { m_logic->ToggleOtherDye(i); });
        m_dyeActions.push_back(action);
    }
    m_popShowColor->addSeparator();
    m_popShowColor->addAction("Show All", [this] { m_logic->ShowAllOtherDyes(true); });
    m_popShowColor->addAction("Hide All", [this] { m_logic->ShowAllOtherDyes(false); });
}

// Returning true stops the key press from reaching the chart. Other keys and other events take the
// normal way.
bool TCalibrationTraceFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            m_logic->DeletePeak();
            return true;
        }
        if (key == Qt::Key_F5) {
            UpdateCalibration();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

St_TracePlot TCalibrationTraceFrame::PlotOfTrace() const
{
    const St_PlotRect rect = m_chart->Model().GetPlotRect();
    St_TracePlot plot;
    plot.Left = rect.Left;
    plot.Top = rect.Top;
    plot.Right = rect.Right;
    plot.Bottom = rect.Bottom;
    // The width of the whole chart including its margins, unlike the four edges above, which
    // enclose the plot area only.
    plot.ChartWidth = m_chart->Model().GetBounds().width();
    return plot;
}

// Writes straight into the logic's view. Call it before the logic works with the visible range, as
// the zoom handlers and SetPreprocessed do.
void TCalibrationTraceFrame::ReadTraceAxes()
{
    ClChartModel &m = m_chart->Model();
    ReadAxis(m.BottomAxis(), m_logic->View().Bottom);
    ReadAxis(m.LeftAxis(), m_logic->View().Left);
}

// Brings both charts in line with the logic's view and may be called at any time after
// construction. Trace points are reloaded only when TraceRevision changed; markers, axes, the box
// and the titles are compared or set again on each call.
void TCalibrationTraceFrame::SyncCharts()
{
    const St_CalibrationView &view = m_logic->View();
    const ClMatrix<float> &trace = m_logic->Trace();
    const ClSample *sample = m_logic->CurrentSample();
    St_Series &s = *m_series;
    ClChartModel &m = m_chart->Model();

    if (s.TraceRevision != view.TraceRevision) {
        s.TraceRevision = view.TraceRevision;
        s.Sample->SetColor(ColourOf(view.TraceColour));
        // Without a current sample row 0 is tried; if the trace has no such row, the series is
        // cleared instead.
        const int dye = sample ? m_logic->StandardDye() : 0;
        if (dye < trace.GetRowCount())
            s.Sample->SetPointsEvenlySpaced(0.0, 1.0, trace.GetRow(dye), size_t(trace.GetColCount()));
        else
            s.Sample->Clear();
        // Emptying them drops the points of the previous trace and also makes the IsEmpty test
        // below load the new ones.
        for (ClFastLineSeries *series : s.OtherDyes)
            series->Clear();
    }
    for (size_t i = 0; i < s.OtherDyes.size() && i < view.OtherDyes.size(); ++i) {
        const St_OtherDye &item = view.OtherDyes[i];
        ClFastLineSeries &series = *s.OtherDyes[i];
        // Points are loaded once per trace revision. Switching a dye off and on again afterwards
        // changes only whether its series is active.
        if (item.Filled && series.IsEmpty() && item.Dye < trace.GetRowCount())
            series.SetPointsEvenlySpaced(0.0, 1.0, trace.GetRow(item.Dye), size_t(trace.GetColCount()));
        if (series.IsActive() != item.On)
            series.SetActive(item.On);
        if (i < m_dyeActions.size())
            m_dyeActions[i]->setChecked(item.On);
    }
    SetMarkers(*s.Peaks, view.Peaks);
    SetMarkers(*s.Selected, view.Candidates);
    if (m.GetMarginTop() != view.TopMarginPercent)
        m.SetMarginTop(view.TopMarginPercent);
    // A range without a positive span is not applied, and the axis keeps what it has. The same
    // holds for the three other axes below.
    if (view.Bottom.Span() > 0)
        SetAxis(m.BottomAxis(), view.Bottom);
    if (view.Left.Span() > 0)
        SetAxis(m.LeftAxis(), view.Left);
    // The box may have been dragged in any direction; normalized() puts its corners in order.
    // Overlay 1 belongs to this box and is cleared as soon as it is no longer visible.
    if (view.BoxVisible)
        m.SetOverlay(1, {St_ChartOverlayItem::MakeRect(QRect(QPoint(view.BoxX0, view.BoxY0), QPoint(view.BoxX1, view.BoxY1)).normalized(),
                                                        QPen(Qt::black))});
    else
        m.ClearOverlay(1);
    m.Invalidate();

    ClChartModel &size = m_chartSize->Model();
    // The size chart's plot starts where the trace chart's does, so that synchronised sizes stand over their scans.
    const int sizeWidth = size.GetBounds().width();
    // Guards the division below while the chart has no width.
    if (sizeWidth > 0) {
        // The margin is a percentage of the size chart's width. If the trace plot starts 40 pixels
        // from its chart's edge and the size chart is 800 wide, this gives 100 * 40.5 / 800 =
        // 5.0625 percent, or 40.5 pixels. The half pixel keeps a small rounding loss from ending
        // at 39.
        const double left = 100.0 * (m.GetPlotRect().Left - m.GetBounds().left() + 0.5) / sizeWidth;
        if (size.GetMarginLeft() != left)
            size.SetMargins(left, size.GetMarginTop(), size.GetMarginRight(), size.GetMarginBottom());
    }
    size.SetTitle(QString::fromStdString(view.SizeTitle));
    SetMarkers(*s.SizeBar, view.SizeBars);
    SetMarkers(*s.IdPeak, view.IdPeaks);
    if (view.SizeTop.Span() > 0)
        SetAxis(size.TopAxis(), view.SizeTop);
    if (view.SizeLeft.Span() > 0)
        SetAxis(size.LeftAxis(), view.SizeLeft);
    // update() only schedules a paint, so several syncs in a row can end in one redraw.
    m_chart->update();
    m_chartSize->update();
}

void TCalibrationTraceFrame::DrawTraceOverlay(QPainter &painter)
{
    m_logic->SetPlot(PlotOfTrace());
    const QFont base = font();
    // The logic places the labels but knows no fonts, so it gets a function that returns a text's
    // width in pixels at a given point size.
    const St_TraceOverlay overlay = m_logic->BuildOverlay([&base](const std::string &text, int points) {
        return QFontMetrics(FontOfSize(base, points)).horizontalAdvance(QString::fromStdString(text));
    });
    painter.save();
    auto drawLabel = [&](const St_TraceLabel &label) {
        if (label.Text.empty())
            return;
        const QFont labelFont = FontOfSize(base, label.PointSize);
        painter.setFont(labelFont);
        painter.setPen(ColourOf(label.Colour));
        // The label's Y is the top of the text while drawText expects the baseline, hence the
        // added ascent: Y 10 with an ascent of 12 draws at 22.
        painter.drawText(QPoint(label.X, label.Y + QFontMetrics(labelFont).ascent()), QString::fromStdString(label.Text));
    };
    drawLabel(overlay.Name);
    for (const St_TraceLabel &label : overlay.SizeLabels)
        drawLabel(label);
    const St_TracePlot plot = PlotOfTrace();
    if (overlay.ClickMark)
        painter.fillRect(QRect(overlay.ClickX, plot.Top, 2, plot.Height()), Qt::green);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    // The dashed lines stay one pixel inside the plot: with Top 20 and Bottom 200 they run from 21
    // to 199.
    for (int x : overlay.RangeLines)
        painter.drawLine(x, plot.Top + 1, x, plot.Bottom - 1);
    painter.restore();
}

void TCalibrationTraceFrame::ShowSample(ClSample *sample)
{
    m_logic->ShowSample(sample);
}

ClSample *TCalibrationTraceFrame::CurrentSample() const
{
    return m_logic->CurrentSample();
}

void TCalibrationTraceFrame::SetSynchronize(bool on)
{
    m_logic->SetSynchronize(on);
}

bool TCalibrationTraceFrame::IsSynchronized() const
{
    return m_logic->IsSynchronized();
}

void TCalibrationTraceFrame::SetPreprocessed(bool on)
{
    // Stores the range now on screen in the view first, so that the logic can keep it when it
    // changes the trace.
    ReadTraceAxes();
    m_logic->SetPreprocessed(on);
}

bool TCalibrationTraceFrame::IsPreprocessed() const
{
    return m_logic->IsPreprocessed();
}

void TCalibrationTraceFrame::SetFitYByMaxData(bool on)
{
    m_logic->SetFitYByMaxData(on);
}

bool TCalibrationTraceFrame::IsFitYByMaxData() const
{
    return m_logic->IsFitYByMaxData();
}

void TCalibrationTraceFrame::ShowManualCalibration()
{
    // False from the logic means no dialog at all. Otherwise the grid is filled before the modal
    // exec(), and changes accepted while it runs reach the logic through OnApply.
    if (!m_logic->PrepareManualCalibration())
        return;
    m_manual->Fill();
    m_manual->exec();
}

QMenu *TCalibrationTraceFrame::OtherDyeMenu() const
{
    return m_popShowColor;
}

void TCalibrationTraceFrame::ShowNextOtherDye()
{
    m_logic->ShowNextOtherDye();
}

void TCalibrationTraceFrame::UpdateCalibration()
{
    m_logic->UpdateCalibration();
}

void TCalibrationTraceFrame::RepaintCharts()
{
    // Trace points are not loaded again unless their revision changed; the labels follow because
    // the overlay is rebuilt with each paint.
    SyncCharts();
}
