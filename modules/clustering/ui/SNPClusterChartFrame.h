#pragma once
// The cluster plot of the SNP window: the chart of ClSNPClusterPlot, the
// statistics memo under it and the "Change SNP Type" popup.

#include "modules/clustering/snpview/SNPClusterPlot.h"

#include <QWidget>

#include <array>
#include <memory>

class ClChart;
class QAction;
class QMenu;
class QPlainTextEdit;

class TFrmSNPClusterChart : public QWidget {
public:
    TFrmSNPClusterChart(const St_SNPAnalysisOption *option, QWidget *parent = nullptr);
    ~TFrmSNPClusterChart() override;

    // The SNP shown; fills the memo and shows it by the option.
    void SetCluster(ClCluster *cluster);
    void Redraw();
    void SelectSamplePoint(int sample);
    ClSNPClusterPlot &Plot() { return *m_plot; }
    // Before the popup opens: captions, enabling and the check mark.
    void PopupMenu1Popup();

    ClChart *SNPChart;
    QWidget *pnlInfo;
    QPlainTextEdit *mmInfo;
    QMenu *PopupMenu1;
    QMenu *miChange;
    std::array<QAction *, 4> GenotypeItems{}; // miNone, miHomoA, miHete, miHomoB

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const St_SNPAnalysisOption *m_option;
    std::unique_ptr<ClSNPClusterPlot> m_plot;
};
