/*
 * Shows the cluster plot in a chart, with a read-only memo of its statistics below and a popup
 * that changes the genotype. SetCluster, Redraw and SelectSamplePoint first change the plot
 * object, which works on the chart's model, and then repaint the chart to make the change visible.
 * A menu item passes its number to the plot's ChangeGenotype, 0 being "None".
 */
#include "modules/clustering/ui/SNPClusterChartFrame.h"

#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

TFrmSNPClusterChart::TFrmSNPClusterChart(const St_SNPAnalysisOption *option, QWidget *parent)
    : QWidget(parent), m_option(option)
{
    setObjectName("FrmSNPClusterChart");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SNPChart = new ClChart(this);
    SNPChart->setObjectName("SNPChart");
    SNPChart->setMinimumSize(60, 60);
    layout->addWidget(SNPChart, 1);
    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName("pnlInfo");
    pnlInfo->setAutoFillBackground(true);
    QPalette cream = pnlInfo->palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    pnlInfo->setPalette(cream);
    auto *infoLayout = new QVBoxLayout(pnlInfo);
    infoLayout->setContentsMargins(2, 2, 2, 2);
    mmInfo = new QPlainTextEdit(pnlInfo);
    mmInfo->setObjectName("mmInfo");
    mmInfo->setReadOnly(true);
    mmInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmInfo->setTabStopDistance(40);
    infoLayout->addWidget(mmInfo);
    layout->addWidget(pnlInfo);
    // Needs the chart's model, so the chart is made first. At destruction the member goes before
    // the child widgets, so the plot never outlives the model it refers to.
    m_plot = std::make_unique<ClSNPClusterPlot>(SNPChart->Model(), option);

    PopupMenu1 = new QMenu(this);
    miChange = PopupMenu1->addMenu("Change SNP Type");
    const char *names[] = {"miNone", "miHomoA", "miHete", "miHomoB"};
    // The index is the genotype number handed to the plot. The three genotypes stay without text
    // until PopupMenu1Popup fills in the captions.
    for (int i = 0; i < 4; ++i) {
        QAction *item = miChange->addAction(i == 0 ? "None" : "");
        item->setObjectName(names[i]);
        item->setCheckable(true);
        GenotypeItems[size_t(i)] = item;
        connect(item, &QAction::triggered, this, [this, i] { m_plot->ChangeGenotype(i); });
    }
    // The menu lists "None" after the three genotypes.
    miChange->removeAction(GenotypeItems[0]);
    miChange->addAction(GenotypeItems[0]);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    SNPChart->setContextMenuPolicy(Qt::CustomContextMenu);
    // Installed after m_plot exists, because the filter asks it about every mouse move.
    SNPChart->installEventFilter(this);
    connect(SNPChart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(SNPChart->mapToGlobal(at)); });
}

TFrmSNPClusterChart::~TFrmSNPClusterChart() = default;

void TFrmSNPClusterChart::SetCluster(ClCluster *cluster)
{
    m_plot->SetCluster(cluster);
    mmInfo->setPlainText(QString::fromStdString(m_plot->ClusterInfoText()));
    // The option is read on each call, so calling again with the same cluster is enough to show or
    // hide the memo after a change of settings.
    pnlInfo->setVisible(m_option != nullptr && m_option->ShowClusteringInfo);
    SNPChart->RepaintChart();
}

void TFrmSNPClusterChart::Redraw()
{
    m_plot->Redraw();
    SNPChart->RepaintChart();
}

void TFrmSNPClusterChart::SelectSamplePoint(int sample)
{
    m_plot->SelectSamplePoint(sample);
    SNPChart->RepaintChart();
}

// "None" at index 0 keeps its fixed text. A checked value of 2 ticks miHete and clears the rest;
// one that matches no index clears all four.
void TFrmSNPClusterChart::PopupMenu1Popup()
{
    const St_SNPTypeMenu menu = m_plot->GetTypeMenu();
    miChange->setEnabled(menu.enabled);
    for (size_t i = 0; i < GenotypeItems.size(); ++i) {
        if (i > 0 && menu.enabled)
            GenotypeItems[i]->setText(QString::fromStdString(menu.captions[i]));
        GenotypeItems[i]->setChecked(int(i) == menu.checked);
    }
}

bool TFrmSNPClusterChart::eventFilter(QObject *watched, QEvent *event)
{
    // The hand over the boundary lines; the chart's handling follows.
    if (watched == SNPChart && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (m_plot->HandCursorAt(at.x(), at.y()))
            SNPChart->setCursor(Qt::PointingHandCursor);
        else
            SNPChart->unsetCursor();
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmSNPClusterChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The memo takes a third, so a height of 300 gives 100 to the memo and the rest to the chart;
    // a hidden memo leaves the chart everything.
    pnlInfo->setFixedHeight(event->size().height() / 3);
}
