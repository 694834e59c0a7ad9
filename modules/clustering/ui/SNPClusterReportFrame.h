#pragma once
// The SNP report grid of the SNP window over ClSNPClusterReport: the cell
// selection shared with the window, the "Change SNP Type" popup and the
// report settings dialog.

#include "modules/clustering/snpreport/SNPClusterReport.h"
#include "reports/ui/ReportFrame.h"

#include <array>

class QAction;
class QMenu;

struct St_SNPReportCore {
    St_SNPReportCore(ClSNPlexClusterArray *model, St_SNPAnalysisOption *option) : Report(model, option) {}
    ClSNPClusterReport Report;
};

class TSNPClusterReportFrame : private St_SNPReportCore, public TReportFrame {
public:
    TSNPClusterReportFrame(ClSNPlexClusterArray *model, St_SNPAnalysisOption *option, QWidget *parent = nullptr);

    ClSNPClusterReport &GetReport() { return Report; }
    void AttachProject(ClProject &project, IStageView *view) override;
    void RefreshReport() override;
    void UpdateReport(bool resort, bool keepPosition) override;
    void CollectSamples() override { Report.CollectSamples(); }
    void MoveCurrentCell(int) override {}
    int EditSettings() override;
    // The window selects the sample's cell in the SNP without a selection round trip.
    void SelectCell(const ClSNPlexCluster *sample, const ClCluster *cluster);
    // "Change SNP Type" item 0 None, 1..3 the genotypes.
    void ChangeGenotype(int item);

    QMenu *miChange;
    std::array<QAction *, 4> GenotypeItems{}; // miNone, miHomoA, miHete, miHomoB

protected:
    void PreparePopup() override;

private:
    void CurrentCellChanged(int col, int row);
    void ShowCurrentCell();

    St_SNPAnalysisOption *m_option;
    bool m_moving = false;
};
