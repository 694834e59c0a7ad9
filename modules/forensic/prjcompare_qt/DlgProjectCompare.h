#pragma once
// The project comparison window, its settings dialog and its chart view:
// thin forms over ClProjectCompare and its report rows.

#include "modules/forensic/prjcompare/ProjectCompare.h"
#include "modules/forensic/prjcompare/ProjectCompareSettings.h"
#include "platform/widgets_qt/ContentsFit.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QToolButton;
class QWidget;

class TDlgProjectCompareSettings : public QDialog {
public:
    explicit TDlgProjectCompareSettings(const St_ProjectCompareOption &options, QWidget *parent = nullptr);

    // Checks the edits; a fault names itself, focuses its edit and keeps the dialog open.
    void accept() override;
    const St_ProjectCompareOption &Options() const { return m_options; }

    std::array<QCheckBox *, CompareItemCount> Items{}; // chkCompareMarker ... chkCompareComments
    std::array<QRadioButton *, 3> MatchModes{};        // grpPeakIdentBy
    std::array<QLineEdit *, 4> Edits{};                // edMaxSizeDiff, edMaxHeightDiff, edMaxAreaDiff, edMaxScoreDiff
    std::array<QLabel *, 4> Labels{};
    std::array<QLabel *, 3> PercentLabels{};

private:
    St_ProjectCompareSettingsForm Form() const;
    void UpdateEnabling();

    St_ProjectCompareOption m_options;
};

// Shows the settings dialog on the options; true, with the options changed, on OK.
bool EditProjectCompareSettings(St_ProjectCompareOption &options, QWidget *parent = nullptr);

// The comparison's chart view: the two samples of a pair, one chart each.
class TPrjCompareChartViewFrame : public TAlleleViewerFrame {
public:
    explicit TPrjCompareChartViewFrame(ClSampleArray *samples);

    TSampleToolBarFrame *CreateToolBar() override;
    void ShowGelImage(bool show) override;
    void GetFixedCharts(std::vector<ClSample *> &out) override;
    void CloseAllCharts() override;

    void ShowSampleCompare(const ClProjectCompare *compare, const St_SampleCompare *pair);
    void ShowPeakCompare(const St_PeakCompare *pair);

private:
    void ShowTitles();

    const ClProjectCompare *m_compare = nullptr;
    const St_SampleCompare *m_pair = nullptr;
    ClSample *m_reference = nullptr;
    ClSample *m_sample = nullptr;
};

class TDlgProjectCompare : public QDialog {
public:
    TDlgProjectCompare(ClProject &reference, QWidget *parent = nullptr);
    ~TDlgProjectCompare() override;

    // Reads the second project and compares; false, with an empty window, when it cannot be read.
    bool OpenProject(const std::string &path);
    void EditSettings();
    void GroupFiles();

    QToolButton *tbOpenProject;
    QToolButton *tbSettings;
    QToolButton *tbGroup;
    QWidget *pnlChartToolBar;
    QWidget *pnlChart;
    QTableWidget *grdDiffDeltail;
    QTableWidget *grdReport;
    TPrjCompareChartViewFrame *ChartView;

    // The open dialog's answer (empty: cancelled); the file dialog by default.
    std::function<std::string()> ChooseProject;
    // The grouping library; the program folder's by default.
    std::string GroupingLibrary;

    ClProjectCompare &Compare() { return m_compare; }

private:
    void Reset();
    void ClearReport();
    void BuildReport();
    void SelectCell(int row, int column);
    void FitReportPane();

    ClProject &m_reference;
    std::unique_ptr<ClProject> m_second;
    ClProjectCompare m_compare;
    St_PCReport m_report;
    bool m_updating = false;
    const ClSample *m_lastSample = nullptr;
    const St_AllelePeak *m_lastPeak = nullptr;
    QSplitter *m_split = nullptr;
    ClPaneFit m_reportFit;
};

// The main window's "Project Comparison" on the current project.
void RunProjectCompare(ClProject *reference, QWidget *parent);
