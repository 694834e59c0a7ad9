#pragma once
// The MLPA analysis window: the compared samples with their lane scores, the
// trace of the current sample with the control curve, one ratio or
// regression plot per sample in a scrolled grid, the trace-compare report,
// and the commands on the project's MLPA compare set (reference, hiding
// samples, dye, control samples, settings).

#include "modules/tracecompare/mlpa/MLPAWindowModel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class ClMLPACompareSet;
class ClProject;
class ClSample;
class ClTraceCompareSet;
class ClTraceCompareUnit;
class QAction;
class QComboBox;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMLPABasicChartFrame;
class TMLPAViewerFrame;
struct St_AllelePeak;

// The trace-compare report shown beside the plots, made by the module that
// builds it; without one the report panel stays empty.
using TMLPAReportMaker =
    std::function<QWidget *(ClProject &project, ClTraceCompareSet &set, TMLPAViewerFrame &viewer, QWidget *parent)>;
TMLPAReportMaker &MLPAReportMaker();

// The display settings (rows, columns, statistics shown; true on OK), made
// by the module that builds the dialog; without one the button is disabled.
using TMLPADisplaySettings = std::function<bool(int &rows, int &columns, bool &statistics, QWidget *parent)>;
TMLPADisplaySettings &MLPADisplaySettings();

// The open and save dialogs of the control-sample commands: a path ("" on
// Cancel) and the chosen filter's 1-based index; tests replace it.
using TMLPAFileChooser = std::function<std::string(QWidget *parent, bool save, const char *filter,
                                                   const std::string &start, int &filterIndex)>;
TMLPAFileChooser &MLPAFileChooser();

class TDlgMLPAAnalysis : public QDialog {
public:
    TDlgMLPAAnalysis(QWidget *owner, ClProject &project);
    ~TDlgMLPAAnalysis() override;

    void BuildAnalysisView();
    void FillReferenceList();
    void FillSampleList();
    void ArrangePlots();
    void RefreshPlots();
    void ApplyStatisticsInfo();
    void SelectUnit(ClTraceCompareUnit *unit);
    void UnmarkPlot(ClTraceCompareUnit *unit);
    int FindPlotIndex(const ClTraceCompareUnit *unit) const;
    QTreeWidgetItem *FindListItem(const ClTraceCompareUnit *unit) const;
    void SetDye(int dye);
    void ShowNextDye();
    void UseAsReference(ClSample *sample);
    void ReferenceChange();
    // The list's context command on the selected entry.
    void ToggleShown();
    void AnalysisSettingsClick();
    void DisplaySettingsClick();
    void OpenControlSample();
    void SaveSyntheticSample();
    // Brings plot k into view.
    void ScrollPlotIntoView(int k);

    // The notifications of the viewer, the plots and the report.
    void OnViewerChartsChanged(ClSample *sample, int kind);
    void OnPeaksEdited(ClSample *sample);
    void OnPlotDblClick(TMLPABasicChartFrame *plot);
    void OnPlotPointClick(int item, ClTraceCompareUnit *unit);
    void OnPlotResultChanged();
    void OnPlotUnitChanged(ClTraceCompareUnit *unit);
    // Selects the probe's point of the peak in the current sample's plot.
    void OnReportPeakSelected(St_AllelePeak *peak);

    ClMLPACompareSet *CompareSet() const { return m_set; }
    int CurrentDye() const { return m_currentDye; }
    ClTraceCompareUnit *CurrentUnit() const { return m_currentUnit; }
    int MaxColumns() const { return m_maxColumns; }
    int MaxRows() const { return m_maxRows; }
    const std::vector<TMLPABasicChartFrame *> &Plots() const { return m_plots; }
    QTreeWidget *SampleList() const { return m_samples; }
    QComboBox *ReferenceCombo() const { return m_reference; }
    QScrollArea *PlotBox() const { return m_scrollBox; }
    QToolButton *DyeButton() const { return m_dyeButton; }
    TMLPAViewerFrame *Viewer() const { return m_viewer; }
    QWidget *Report() const { return m_report; }
    QAction *ShowItem() const { return m_miShow; }
    // The context menu of the list, its item set for the selected entry.
    QMenu *SampleMenu();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildDyeMenu(int dyeCount);
    void CreatePlot(ClTraceCompareUnit *unit);
    void DeletePlots();
    void FormClose();
    void RefreshReport();
    void UpdateReport();
    ClTraceCompareUnit *SelectedUnit() const;
    void ListSelectionChanged();

    ClProject &m_project;
    ClMLPACompareSet *m_set;
    int m_dyeCount;
    int m_currentDye = 0;
    int m_maxColumns = 2;
    int m_maxRows = 2;
    bool m_showStatistics = false;
    bool m_followSelection = true;
    bool m_arranging = false;
    bool m_selecting = false;
    bool m_framed = false;
    ClTraceCompareUnit *m_currentUnit = nullptr;
    std::vector<TMLPABasicChartFrame *> m_plots;
    std::vector<QAction *> m_dyeItems;

    QComboBox *m_reference;
    QToolButton *m_dyeButton;
    QMenu *m_dyeMenu;
    QAction *m_autoY;
    QAction *m_autoYByAllele;
    QSplitter *m_columns;
    QTreeWidget *m_samples;
    QMenu *m_sampleMenu;
    QAction *m_miShow;
    QSplitter *m_panel1;
    QWidget *m_chartPanel;
    QScrollArea *m_scrollBox;
    QWidget *m_plotArea;
    QWidget *m_reportPanel;
    TMLPAViewerFrame *m_viewer;
    QWidget *m_report = nullptr;
};

// The window over the project's prepared MLPA compare set, shown modally.
bool ShowMLPAAnalysisWindow(ClProject &project, QWidget *parent);
