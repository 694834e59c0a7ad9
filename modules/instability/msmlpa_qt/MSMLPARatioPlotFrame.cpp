/*
 * Draws the ratios of one unit and dye as clickable points between two threshold lines and runs
 * the control-probe adjustment on them. SetUnit loads thresholds and points and may adjust the
 * ratios at once, which loads the unit a second time; it paints nothing, so Draw has to follow.
 * Draw fills m_seriesIndex, which clicks and SelectPoint use to get from a point to its place in
 * the normal or abnormal series. The menu commands change the unit and then go through
 * AfterCommand, which reloads, redraws and tells the listeners. The unit is held by plain pointer
 * and must stay valid while it is shown.
 */
#include "modules/instability/msmlpa_qt/MSMLPARatioPlotFrame.h"

#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor ColourOf(En_PlotPointColour colour)
{
    switch (colour) {
    case En_PlotPointColour::Blue:
        return Qt::blue;
    case En_PlotPointColour::Red:
        return Qt::red;
    case En_PlotPointColour::Green:
        return QColor(0, 160, 0);
    // White leaves the switch for the shared return below, which also catches a value outside the
    // listed ones.
    case En_PlotPointColour::White:
        break;
    }
    return Qt::white;
}

} // namespace

TMSMLPARatioPlotFrame::TMSMLPARatioPlotFrame(QWidget *parent) : QWidget(parent), Chart(new ClChart(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_info = new QLabel(this);
    m_info->hide();
    layout->addWidget(m_info);
    layout->addWidget(Chart, 1);
    Chart->setObjectName("RatioChart");
    ClChartModel &m = Chart->Model();
    m.SetTitleVisible(true);
    m.SetTitle(" "); // keeps the room the title is drawn in
    m.SetView3D(false);
    m.SetBackColor(Qt::white);
    m.SetBackWallColor(QColor());
    m.SetMargins(1, 1, 2, 1);
    for (ClChartAxis *axis : {&m.LeftAxis(), &m.BottomAxis()})
        axis->SetLabelFontPointSize(7);
    m.LeftAxis().SetLabelSize(22);
    m.LeftAxis().SetIncrement(0.5);
    m.BottomAxis().SetTitle("Size (bps)");
    m.LeftAxis().SetTitle("Peak Ratio");
    m.LeftAxis().SetMinMax(MSMLPAPlotYMinimum, MSMLPAPlotYMaximum);
    m.LeftAxis().SetGridVisible(true);
    m.SetZoomEnabled(false);
    m_upperLine = m.AddSeries<ClLineSeries>();
    m_lowerLine = m.AddSeries<ClLineSeries>();
    for (ClLineSeries *line : {m_upperLine, m_lowerLine}) {
        line->SetColor(Qt::red);
        line->SetPenStyle(Qt::DashLine);
        line->Pointer().Visible = false;
    }
    m_normal = m.AddSeries<ClPointSeries>();
    m_abnormal = m.AddSeries<ClPointSeries>();
    for (ClPointSeries *s : {m_normal, m_abnormal}) {
        s->Pointer().Style = En_PointerStyle::Circle;
        s->Pointer().HorizSize = s->Pointer().VertSize = 3;
    }
    m.OnAfterDraw = [this](QPainter &painter) { PaintNotes(painter); };
    // The chart reports a series and an index within it; the loop turns that pair back into a
    // position in m_points, which SelectPoint and OnPointClick expect. With points 0 and 2 normal
    // at series indices 0 and 1, and point 1 abnormal, index 1 of the normal series means point 2.
    // Clicks on the threshold lines match neither point series and are ignored.
    m.OnClickSeries = [this](ClChartSeries *series, int index, St_ChartMouseEvent &event) {
        if (event.Button != Qt::LeftButton || (series != m_normal && series != m_abnormal))
            return;
        for (size_t k = 0; k < m_points.size(); ++k)
            if (m_seriesIndex[k] == index && (m_points[k].Abnormal ? m_abnormal : m_normal) == series) {
                SelectPoint(int(k));
                if (OnPointClick)
                    OnPointClick(int(k), m_unit);
                return;
            }
    };
    m.OnDoubleClick = [this](St_ChartMouseEvent &) {
        if (OnDblClick)
            OnDblClick(this);
    };

    m_popup = new QMenu(this);
    m_adjust = m_popup->addAction("Adjust by &Control Probes");
    m_reset = m_popup->addAction("&Reset");
    connect(m_adjust, &QAction::triggered, this, [this] { AdjustByControlProbes(); });
    connect(m_reset, &QAction::triggered, this, [this] { ResetAdjustment(); });
    Chart->setContextMenuPolicy(Qt::CustomContextMenu);
    // The commands are set up at each opening, because the mode and the unit's state may have
    // changed since the last one.
    connect(Chart, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PreparePopup();
        m_popup->popup(Chart->mapToGlobal(at));
    });
    MarkTitle(false);
}

TMSMLPARatioPlotFrame::~TMSMLPARatioPlotFrame() = default;

// A null unit only clears the pointer: the points, thresholds and dye loaded before stay as they
// were.
void TMSMLPARatioPlotFrame::SetUnit(ClMSMLPA_Unit *unit, int dye)
{
    m_unit = unit;
    if (!unit)
        return;
    GetMSMLPAThresholds(*unit->GetOptions(), m_upper, m_lower);
    m_plain = !unit->AdjustByControl;
    // A new comparison or another dye makes the old curve useless, so the fit is dropped and
    // automatic adjustment is allowed again, even after a reset. With AllowAdjustment off the flag
    // stays set, so that a frame which may adjust can still see the change.
    if (unit->ResultsChanged || dye != m_dye) {
        m_holder.Reset();
        m_deviation = false;
        m_autoAdjust = true;
        if (AllowAdjustment)
            unit->ResultsChanged = false;
    }
    m_dye = dye;
    m_points = CollectMSMLPAPlotPoints(*unit, dye);
    m_selected = -1;
    // Fits only while the holder has no model. On a plain reload the earlier curve and m_deviation
    // are kept, not refitted to ratios that an adjustment has already moved.
    if (!m_holder.GetModel())
        m_deviation = FitControlCurve(m_holder);
    TryAdjustment();
}

void TMSMLPARatioPlotFrame::TryAdjustment()
{
    // The dye range is tested before DyeAdjusted is indexed with it. A dye that is already
    // adjusted is left alone, so its ratios are not corrected twice.
    if (!AllowAdjustment || !m_unit->IsValidSample || m_dye < 0 || m_dye >= CompareDyeCount || m_unit->DyeAdjusted[m_dye])
        return;
    // In plain mode the control probes must deviate significantly and no reset may have switched
    // the automatic adjustment off; otherwise a fitted curve is enough.
    const bool tried = m_plain ? m_deviation && m_autoAdjust : m_holder.GetModel() != nullptr;
    if (!tried)
        return;
    // On success SetUnit runs again and comes back into this method, relying on the DyeAdjusted
    // test above to end the nesting. On failure the frame falls back to plain mode, so the popup
    // offers the adjust command.
    if (m_unit->ApplyControlAdjustment(m_dye, m_holder, false)) {
        m_plain = false;
        // The unit reclassified its data (statuses included) as the ratios changed.
        SetUnit(m_unit, m_dye);
        if (OnRatiosAdjusted)
            OnRatiosAdjusted(m_unit);
    } else {
        m_plain = true;
    }
}

bool TMSMLPARatioPlotFrame::FitControlCurve(ClDataFiter &holder) const
{
    return FitMSMLPAControlCurve(m_points, holder);
}

// The selection colour wins over the status colour, and an index outside m_points gives an invalid
// QColor. Draw and SelectPoint both take their colours from here, so a redraw keeps the selection
// visible.
QColor TMSMLPARatioPlotFrame::PointColour(int index) const
{
    if (index < 0 || size_t(index) >= m_points.size())
        return QColor();
    if (index == m_selected)
        return Qt::yellow;
    return ColourOf(MSMLPAPointColour(m_points[size_t(index)], m_upper, m_lower, m_unit && m_unit->IsValidSample));
}

void TMSMLPARatioPlotFrame::Draw()
{
    m_normal->Clear();
    m_abnormal->Clear();
    // Rebuilt together with the two series, since the stored indices are meaningless once these
    // are cleared. Until Draw has run after a SetUnit, the indices still belong to the previous
    // points.
    m_seriesIndex.assign(m_points.size(), -1);
    for (size_t k = 0; k < m_points.size(); ++k) {
        const St_MSMLPA_PlotPoint &p = m_points[k];
        ClPointSeries *series = p.Abnormal ? m_abnormal : m_normal;
        m_seriesIndex[k] = series->AddXY(p.Size, MSMLPAPlotY(p.Ratio), QString(), PointColour(int(k)));
    }
    double from = 0, to = 1;
    GetMSMLPAPlotXRange(m_points, from, to);
    ClChartModel &m = Chart->Model();
    m.BottomAxis().SetMinMax(from, to);
    m_upperLine->SetPoints({from, to}, {m_upper, m_upper});
    m_lowerLine->SetPoints({from, to}, {m_lower, m_lower});
    Chart->RepaintChart();
}

void TMSMLPARatioPlotFrame::SelectPoint(int index)
{
    // m_selected changes before the loop, so PointColour already sees the new selection. Going
    // from point 3 to point 5, point 3 gets its status colour back and point 5 turns yellow. An
    // index out of range selects nothing, and -1 is skipped in the loop.
    const int previous = m_selected;
    m_selected = index >= 0 && size_t(index) < m_points.size() ? index : -1;
    for (int k : {previous, m_selected})
        if (k >= 0 && size_t(k) < m_points.size())
            (m_points[size_t(k)].Abnormal ? m_abnormal : m_normal)->SetPointColor(m_seriesIndex[size_t(k)], PointColour(k));
    Chart->RepaintChart();
}

void TMSMLPARatioPlotFrame::ShowInfoPanel(bool show) { m_info->setVisible(show); }

void TMSMLPARatioPlotFrame::SetTitle(const QString &title)
{
    m_title = title;
    Chart->Model().Invalidate();
    Chart->update();
}

void TMSMLPARatioPlotFrame::MarkTitle(bool current)
{
    m_titleCurrent = current;
    // The title is drawn by PaintNotes and not by the model, so the model has to be told that its
    // picture is out of date.
    Chart->Model().Invalidate();
    Chart->update();
}

void TMSMLPARatioPlotFrame::PreparePopup()
{
    const bool compared = m_unit && m_unit->IsValidSample;
    bool hasControl = false;
    for (const St_MSMLPA_PlotPoint &p : m_points)
        hasControl = hasControl || p.Control;
    m_adjust->setVisible(m_plain);
    m_adjust->setEnabled(compared && hasControl);
    m_reset->setVisible(!m_plain);
    m_reset->setEnabled(compared);
}

void TMSMLPARatioPlotFrame::AdjustByControlProbes()
{
    if (!m_unit)
        return;
    // A curve left from SetUnit is used again; fitting happens here only if that one gave no
    // model.
    if (!m_holder.GetModel())
        FitControlCurve(m_holder);
    if (m_unit->ApplyControlAdjustment(m_dye, m_holder, true))
        m_plain = false;
    AfterCommand();
}

void TMSMLPARatioPlotFrame::ResetAdjustment()
{
    if (!m_unit)
        return;
    // Only this dye's ratios are recomputed and slope-corrected again.
    m_unit->RemoveControlAdjustment(m_dye);
    // Has to be set before AfterCommand: its SetUnit tries the adjustment again and, with a
    // significant deviation, would undo the reset at once.
    m_autoAdjust = false;
    m_plain = true;
    AfterCommand();
}

void TMSMLPARatioPlotFrame::AfterCommand()
{
    // Reloading comes first, so that Draw and the listeners work with the changed ratios and
    // statuses.
    SetUnit(m_unit, m_dye);
    Draw();
    if (OnChanged)
        OnChanged();
    if (OnRatiosAdjusted)
        OnRatiosAdjusted(m_unit);
}

std::vector<QString> TMSMLPARatioPlotFrame::NoteTexts() const
{
    std::vector<QString> texts;
    if (!m_unit)
        return texts;
    if (ShowSlopeNote)
        if (ClDataFiter *fit = m_unit->GetSlopeFit(m_dye); fit && fit->GetModel())
            texts.push_back("Slope Corrected: " + QString::fromStdString(fit->GetEquationText()));
    // The dye is checked against CompareDyeCount before it indexes DyeAdjusted and ControlFits, so
    // a dye outside the compared ones simply gets no adjustment note.
    if (!m_plain && m_unit->IsValidSample && m_dye >= 0 && m_dye < CompareDyeCount && m_unit->DyeAdjusted[m_dye]) {
        const ClDataFiter &curve = m_unit->ControlFits[m_dye];
        texts.push_back(QString(curve.GetType() == FitType_Linear ? "Adjust Line: " : "Adjust Ratio: ") +
                        QString::fromStdString(curve.GetEquationText()));
    }
    return texts;
}

void TMSMLPARatioPlotFrame::PaintNotes(QPainter &painter)
{
    const St_PlotRect plot = Chart->Model().GetPlotRect();
    const QFontMetrics metrics(painter.font());
    // y is the top of a text line, while drawText wants the baseline, hence the added ascent. With
    // Top 20, ascent 10 and height 13 the baselines fall at 32 and 50.
    int y = plot.Top + 2;
    painter.save();
    painter.setPen(Qt::black);
    for (const QString &text : NoteTexts()) {
        painter.drawText(plot.Left + 5, y + metrics.ascent(), text);
        y += metrics.height() + 5;
    }
    painter.restore();
    // The title (in the room the chart keeps for it): red and bold for the shown unit.
    painter.save();
    QFont font = painter.font();
    font.setBold(m_titleCurrent);
    painter.setFont(font);
    painter.setPen(m_titleCurrent ? QColor(Qt::red) : QColor(Qt::blue));
    const QRect bounds = Chart->Model().GetBounds();
    // The title lies at the top of the chart's bounds, so a clip still set on the painter could
    // cut it off; restore brings the clip back.
    painter.setClipping(false);
    painter.drawText(QRect(bounds.left(), bounds.top() + 2, bounds.width(), ClChartModel::TitleHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(m_title, Qt::ElideMiddle, bounds.width() - 4));
    painter.restore();
}
