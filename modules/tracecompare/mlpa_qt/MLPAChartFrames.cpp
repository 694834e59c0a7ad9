/*
 * Wraps a plot object in a widget with a title, the chart, a separator line and a read-only memo,
 * and passes user input to that plot. The base class builds the widgets, and each derived
 * constructor then supplies its plot, built on the chart's model. Data enters through
 * SetCompareUnit, and UpdateChart brings the series, the memo text and the drawing into step.
 * Mouse moves, double-clicks and context-menu requests on the chart arrive through an event
 * filter, which asks the plot for hints and menu state. Nearly every method uses the plot, so it
 * must be set before the frame is used.
 */
#include "modules/tracecompare/mlpa_qt/MLPAChartFrames.h"

#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QColor Cream(255, 251, 240);

} // namespace

// Leaves m_plot null, so a derived constructor must call SetPlot before the frame gets a unit or
// any chart event. The memo is a child of m_info, which therefore has to be declared, and so
// initialised, before m_memo.
TMLPABasicChartFrame::TMLPABasicChartFrame(QWidget *parent, const char *useControl, const char *usePopulation)
    : QWidget(parent), m_title(new QLabel(this)), m_chart(new ClChart(this)), m_bevel(new QFrame(this)), m_info(new QWidget(this)),
      m_memo(new QPlainTextEdit(m_info)), m_menu(new QMenu(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The chart's title, left-justified over the plot.
    m_title->setObjectName("ChartTitle");
    m_title->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(m_title);
    MarkTitle(false);
    m_chart->setObjectName("Chart");
    // Without tracking, Qt sends mouse moves only while a button is held, and the hints in
    // eventFilter would not follow a plain hover.
    m_chart->setMouseTracking(true);
    m_chart->installEventFilter(this);
    layout->addWidget(m_chart, 1);
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFixedHeight(2);
    layout->addWidget(m_bevel);
    m_info->setObjectName("pnlInfo");
    m_info->setAutoFillBackground(true);
    QPalette palette = m_info->palette();
    palette.setColor(QPalette::Window, Cream);
    palette.setColor(QPalette::Base, Cream);
    m_info->setPalette(palette);
    auto *infoLayout = new QVBoxLayout(m_info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    m_memo->setObjectName("Memo");
    m_memo->setReadOnly(true);
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->setPalette(palette);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoLayout->addWidget(m_memo);
    layout->addWidget(m_info);
    m_useControl = m_menu->addAction(useControl);
    m_useControl->setObjectName("miUseControl");
    m_usePopulation = m_menu->addAction(usePopulation);
    m_usePopulation->setObjectName("miUsePopulation");
    // Both items go through the same plot call, true for the control probes item and false for the
    // other one. The chart is repainted afterwards, but the memo text is left as it was.
    connect(m_useControl, &QAction::triggered, this, [this] {
        m_plot->MenuClick(true);
        m_chart->RepaintChart();
    });
    connect(m_usePopulation, &QAction::triggered, this, [this] {
        m_plot->MenuClick(false);
        m_chart->RepaintChart();
    });
}

// The plot is a member and is destroyed before the QWidget base deletes its children, so the chart
// still exists while the plot goes away.
TMLPABasicChartFrame::~TMLPABasicChartFrame() = default;

// Takes ownership and destroys the previous plot, if there was one. References obtained earlier
// from Plot() are then no longer valid.
void TMLPABasicChartFrame::SetPlot(std::unique_ptr<ClMLPABasicPlot> plot) { m_plot = std::move(plot); }

// Refreshes the memo but does not repaint; call UpdateChart to bring the drawing up to date.
void TMLPABasicChartFrame::SetCompareUnit(ClTraceCompareUnit *unit, int dye)
{
    m_plot->SetCompareUnit(unit, dye);
    m_memo->setPlainText(QString::fromStdString(m_plot->GetInfoText()));
}

void TMLPABasicChartFrame::UpdateChart()
{
    // The plot comes first, so that the memo and the repaint both show its new state.
    m_plot->UpdateChart();
    m_memo->setPlainText(QString::fromStdString(m_plot->GetInfoText()));
    m_chart->RepaintChart();
}

void TMLPABasicChartFrame::ShowInfoPanel(bool visible)
{
    m_info->setVisible(visible);
    m_bevel->setVisible(visible);
}

void TMLPABasicChartFrame::SetTitle(const QString &title) { m_title->setText(title); }

void TMLPABasicChartFrame::MarkTitle(bool current)
{
    QFont font = m_title->font();
    font.setBold(current);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, current ? Qt::red : Qt::blue);
    m_title->setPalette(palette);
}

// Sets the items afresh on each call and returns the same menu, which the frame owns; callers must
// not delete it.
QMenu *TMLPABasicChartFrame::PopupMenu()
{
    const St_PlotMenuState state = m_plot->GetMenuState();
    m_useControl->setEnabled(state.UseControlEnabled);
    m_useControl->setVisible(state.UseControlVisible);
    m_usePopulation->setEnabled(state.UsePopulationEnabled);
    m_usePopulation->setVisible(state.UsePopulationVisible);
    return m_menu;
}

void TMLPABasicChartFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel gets a third of the height in whole pixels: a frame 500 high gives it 166. The
    // chart has the layout's only stretch factor and takes what the title and the line leave.
    m_info->setFixedHeight(height() / 3);
}

// Only the context-menu event is consumed here. Moves and double-clicks are handled and then
// passed on, so the chart still does its own work with them.
bool TMLPABasicChartFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            const std::string hint = m_plot->HintAt(at.x(), at.y());
            if (hint.empty()) {
                QToolTip::hideText();
            } else {
                // The tip is anchored to the first point of the plot's status triangle instead of
                // the cursor, so it stays in place while the mouse moves over the same item.
                const QPoint corner = m_plot->GetStatusTriangle().front();
                QToolTip::showText(m_chart->mapToGlobal(corner), QString::fromStdString(hint), m_chart);
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (OnDblClick)
                OnDblClick(this);
            break;
        case QEvent::ContextMenu:
            PopupMenu()->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// RatioPlot() casts the plot statically to the type created here, so a different plot type in
// SetPlot would make that cast invalid. The base is complete by now, so the chart and its model
// exist.
TMLPAHeightRatioChartFrame::TMLPAHeightRatioChartFrame(QWidget *parent)
    : TMLPABasicChartFrame(parent, "Adjust by &Control Probes", "&Reset")
{
    SetPlot(std::make_unique<ClMLPAHeightRatioPlot>(Chart().Model()));
}

// RegressionPlot() relies in the same way on the plot type set here.
TMLPARegressionChartFrame::TMLPARegressionChartFrame(QWidget *parent)
    : TMLPABasicChartFrame(parent, "Use &Control Probes", "Use &Population")
{
    SetPlot(std::make_unique<ClMLPARegressionPlot>(Chart().Model()));
}
