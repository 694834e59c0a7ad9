#pragma once
// "SNP Analysis": the samples and the cluster plot of the current SNP on the
// left, the trace of the current sample with the SNP report on its right;
// a selection in one part is passed on to the others.

#include "modules/clustering/snp/SNPlexClusterArray.h"
#include "modules/clustering/snpview/SNPAnalysisForms.h"

#include <QDialog>

#include <memory>
#include <vector>

class ClProject;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class TAlleleChartFrame;
class TFrmSNPClusterChart;
class TSNPClusterReportFrame;
class TSNPViewerFrame;
struct St_AllelePeak;

class TDlgSNPAnalysis : public QDialog {
public:
    // The rights check decides the delete and undelete rights of the peak
    // thresholds; empty asks the user's rights.
    TDlgSNPAnalysis(ClProject &project, QWidget *parent = nullptr, ClSNPPeakMarks::TRightCheck rightCheck = {});
    ~TDlgSNPAnalysis() override;

    // Builds the analysis and fills the window; once, after construction.
    void PrepareAnalysis();

    void SelectSample(ClSNPlexCluster *sample);
    void SelectMarker(ClClusterDescription *snp, bool zoom);
    void ShowCurrentSample();
    void ShowSNPDyes(const ClClusterDescription &snp);
    // Menu checks to flags (fromMenu) or flags to menu; then the charts.
    void ApplyDyeFlags(bool fromMenu);
    void BuildDyeMenu(int dyeCount);
    void FillMarkerList();
    void FillSampleList();
    void OnPlotPointSelected(int sample, ClCluster *cluster);
    void OnMarkerClicked(ClLocus *marker, bool zoom);
    void OnPeaksEdited(TAlleleChartFrame *chart, St_AllelePeak **peaks, int count);
    void tbShowDyeClick();
    void tbSettingsClick();
    void tbDisplayClick();
    void miShowAllClick();
    void miHideAllClick();

    ClSNPlexClusterArray &Model() { return *m_model; }
    ClSNPlexCluster *CurrentSample() const { return m_currentSample; }
    ClCluster *CurrentSNP() const { return m_currentSNP; }
    St_SNPAnalysisOption &Option() { return m_option; }
    const TSNPDyeFlags &DyeFlags() const { return m_dyeFlags; }
    int DyeImage() const { return m_dyeImage; }

    QToolButton *tbShowDye;
    QToolButton *tbSettings;
    QToolButton *tbDisplay;
    QComboBox *cbMarkerList;
    QMenu *popShowColor;
    QAction *miTool;
    QAction *miShowAll;
    QAction *miHideAll;
    QWidget *Panel2;
    QTreeWidget *lvSamples;
    QWidget *pnlSNPChart;
    QWidget *pnlSample;
    QSplitter *Splitter1;
    QSplitter *Splitter2;
    TSNPViewerFrame *Viewer;
    TFrmSNPClusterChart *Plot;
    TSNPClusterReportFrame *Report;

protected:
    // The left column and the report take their widths at the first show.
    void showEvent(QShowEvent *event) override;

private:
    int SampleIndex(const ClSNPlexCluster *sample) const;
    void ShowDyeImage();
    void ApplyLayoutMemory();
    void KeepLayoutMemory();

    ClProject &m_project;
    std::vector<ClSample *> m_samples;
    St_SNPAnalysisOption m_option;
    ClPanel *m_panel = nullptr;
    TSNPDyeFlags m_dyeFlags{};
    int m_dyeImage = 0;
    std::vector<QAction *> m_dyeItems;
    ClSNPlexCluster *m_currentSample = nullptr;
    ClCluster *m_currentSNP = nullptr;
    std::unique_ptr<ClSNPlexClusterArray> m_model;
    bool m_filling = false;
    bool m_shown = false;
};
