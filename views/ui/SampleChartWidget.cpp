/*
 * Builds the widget for one sample's traces, a title bar above a chart, and supplies the event
 * wiring and basic look that other chart widgets share. Chart events run into the frame logic,
 * which reports back through TitleChanged when the bar needs new text. CreateStageChart is the
 * factory for callers that know only a stage; it chooses between this widget and an installed
 * allele chart.
 */
#include "views/ui/SampleChartWidget.h"

#include "model/sample/Sample.h"
#include "views/chart/ChartModel.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

// The handlers hold the frame by reference, so it must live as long as the chart can send events.
// A caller with handlers of its own assigns them after this call, or they are overwritten.
void BindChartEvents(ClChart &chart, TParentChartFrame &frame)
{
    ClChartModel &m = chart.Model();
    m.OnScroll = [&frame] { frame.ChartScroll(); };
    m.OnZoom = [&frame] { frame.ChartZoom(); };
    m.OnUndoZoom = [&frame] { frame.ChartUndoZoom(&frame); };
    m.OnMouseDown = [&frame](St_ChartMouseEvent &e) { frame.ChartMouseDown(e.X, e.Y); };
    m.OnMouseMove = [&frame](St_ChartMouseEvent &e) { frame.ChartMouseMove(e.X, e.Y); };
    m.OnMouseUp = [&frame](St_ChartMouseEvent &) { frame.ChartMouseUp(); };
}

void SetUpTraceChart(ClChart &chart)
{
    ClChartModel &m = chart.Model();
    m.SetMargins(2, 2, 2, 2);
    m.SetTitleVisible(false);
    m.SetBackColor(Qt::white);
    m.SetBackWallColor(Qt::white);
    m.SetPanning(En_ChartDirection::Horizontal);
    m.RightAxis().SetVisible(false);
    m.TopAxis().SetVisible(false);
    m.LeftAxis().SetLabelSize(35);
    m.SetView3D(false);
}

TSampleChartWidget::TSampleChartWidget(QWidget *parent, int8_t stage)
    : QWidget(parent), ClChartHolder(this), TSampleChartFrame(HeldSurface, stage)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new QFrame(this);
    m_title->setFrameShape(QFrame::Panel);
    m_title->setFrameShadow(QFrame::Sunken);
    m_title->setFixedHeight(18);
    m_title->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_title);
    bar->setContentsMargins(2, 0, 0, 0);
    bar->setSpacing(0);
    m_file = new QLabel(m_title);
    m_file->setMinimumWidth(100);
    m_file->setMaximumWidth(521);
    m_file->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_file, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction("Copy File &Name", [this] { CopyFileName(); });
        menu.exec(m_file->mapToGlobal(at));
    });
    m_name = new QLabel(m_title);
    m_name->hide();
    m_mouse = new QLabel(m_title);
    m_mouse->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keeps 33 pixels free at the right end, so the stretching labels do not run under what is
    // placed there.
    m_reserved = new QWidget(m_title);
    m_reserved->setFixedWidth(33);
    bar->addWidget(m_file, 1);
    bar->addWidget(m_name);
    bar->addWidget(m_mouse, 1);
    bar->addWidget(m_reserved);
    layout->addWidget(m_title);
    layout->addWidget(ChartWidget, 1);

    SetUpTraceChart(*ChartWidget);
    ClChartModel &m = ChartWidget->Model();
    // These settings depart from the shared look: the scale moves from the bottom to the top, so
    // they have to follow SetUpTraceChart, which hides the top axis.
    m.SetMarginBottom(5);
    m.TopAxis().SetVisible(true);
    m.TopAxis().SetLabelSeparation(40);
    m.BottomAxis().SetVisible(false);
    m.LeftAxis().SetLabelSeparation(50);
    BindChartEvents(*ChartWidget, *this);
    // A new chart size changes the room the Y fit leaves above the top.
    m.OnResize = [this] {
        if (GetAutoY())
            AutoScaleY();
    };
    // When the frame logic asks for focus, the parent widget gets it rather than the chart;
    // without a parent nothing happens.
    SetFocusHook([this] {
        if (QWidget *p = parentWidget())
            p->setFocus();
    });
    // Fills the labels for the first time. The base constructors could not do this, as a virtual
    // call from them does not reach this class.
    TitleChanged();
}

namespace {
std::function<St_StageChart(QWidget *)> &AlleleStageChart()
{
    // Created at first use, so a maker can be installed even during static initialisation of
    // another source file.
    static std::function<St_StageChart(QWidget *)> maker;
    return maker;
}
} // namespace

St_StageChart CreateStageChart(QWidget *parent, int8_t stage)
{
    // Stage 0 gets a sample chart even when a maker is installed. The maker is not told the stage,
    // so stages 1 and 2 get the same kind of chart.
    if (stage > 0 && AlleleStageChart())
        return AlleleStageChart()(parent);
    auto *chart = new TSampleChartWidget(parent, stage);
    // Widget and Frame are the same object seen through its two bases.
    return {chart, chart, &chart->Chart(), chart->TitlePanel()};
}

// Affects only charts created afterwards; an empty maker brings the sample chart back for all
// stages.
void SetAlleleStageChart(std::function<St_StageChart(QWidget *parent)> maker)
{
    AlleleStageChart() = std::move(maker);
}

void TSampleChartWidget::SetTitleVisible(bool visible) { m_title->setVisible(visible); }

QString TSampleChartWidget::TitleText() const { return m_file->text(); }

void TSampleChartWidget::CopyFileName() const
{
    // Without a sample the clipboard keeps its content.
    if (GetSample())
        QApplication::clipboard()->setText(QString::fromStdString(GetSample()->GetDisplayName(false)));
}

void TSampleChartWidget::TitleChanged()
{
    m_file->setText(QString::fromStdString(FileTitle()));
    m_file->setToolTip(m_file->text());
    m_name->setText(QString::fromStdString(NameTitle()));
    m_mouse->setText(QString::fromStdString(MouseText()));
    QPalette p = m_title->palette();
    // The active chart is marked by a light blue bar; the others take the application's button
    // colour, read anew at each call.
    p.setColor(QPalette::Window, IsActive() ? QColor(185, 209, 234) : QApplication::palette().color(QPalette::Button));
    m_title->setPalette(p);
}
