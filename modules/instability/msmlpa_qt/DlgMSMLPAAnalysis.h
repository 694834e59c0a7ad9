/*
 * Declares the window that ties one set and one project to a tree, a chart viewer, ratio plots and
 * a report. Set and project are references it doesn't own, and the current group, unit and last
 * sample are plain pointers that ShowUnit updates. Refresh has to run after construction to fill
 * the window.
 */
#pragma once
// "MS-MLPA Analysis": the tree of groups and samples, the chart of the
// selected sample, the ratio plots of every compared sample and the report.

#include "modules/instability/groups/SampleGroupFile.h"
#include "modules/instability/msmlpa/MSMLPAPlot.h"

#include "platform/widgets_qt/TreeNodes.h"

#include <QDialog>

#include <vector>

class ClMSMLPA_Group;
class ClMSMLPA_Set;
class ClMSMLPA_Unit;
class ClProject;
class ClSample;
class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TChartContainFrame;
class TMSMLPA_ReportFrame;
class TMSMLPA_ViewerFrame;
class TMSMLPARatioPlotFrame;
struct St_AllelePeak;

// Its image: 0 the root or a group; a reference 1 (2 with its chart open), a
// compared sample 3 (4), a disabled sample 5.
int TreeNodeImage(const QTreeWidgetItem *node);

class TDlg_MSMLPA_Analysis : public QDialog {
public:
    TDlg_MSMLPA_Analysis(QWidget *owner, ClMSMLPA_Set &set, ClProject &project);
    ~TDlg_MSMLPA_Analysis() override;

    void Refresh();
    int ReadGroupFile(const std::string &path, std::string *error = nullptr);
    int ApplyGroupRows();
    int BuildTree();
    void CreateRatioPlots();
    void SetUpRatioPlot(TMSMLPARatioPlotFrame *plot, ClMSMLPA_Unit *unit);
    void ArrangeRatioPlots();
    void ClearRatioPlots();
    int FindPlotIndex(const ClMSMLPA_Unit *unit) const;
    bool ShowUnit(ClMSMLPA_Group *group, ClMSMLPA_Unit *unit);
    bool ShowGroup(ClMSMLPA_Group *group);
    void ExpandGroupNode(ClMSMLPA_Group *group);
    void UnmarkRatioPlot(ClMSMLPA_Unit *unit);

    void tbLoadGroupClick();
    void tbSettingsClick();
    void tbDisplayClick();
    void tbPrintClick();
    void treeSamplesDblClick();
    void miSetAsRefClick();
    void PopupMenu1Popup();

    void OnChartsChanged(ClSample *sample, int kind);
    void OnPlotDblClick(TMSMLPARatioPlotFrame *plot);
    void OnPlotPointClick(int index, ClMSMLPA_Unit *unit);
    void OnPlotChanged();
    void OnPlotRatiosAdjusted(ClMSMLPA_Unit *unit);
    void OnReportPeakLocated(St_AllelePeak *peak);

    ClMSMLPA_Group *GetCurrentGroup() const { return m_currentGroup; }
    ClMSMLPA_Unit *GetCurrentUnit() const { return m_currentUnit; }
    const std::vector<TMSMLPARatioPlotFrame *> &RatioPlots() const { return m_plots; }
    const St_MSMLPA_PlotGrid &PlotGrid() const { return m_grid; }
    const TSampleGroupRows &GroupRows() const { return m_rows; }
    TMSMLPA_ViewerFrame *Viewer() const { return m_viewer; }
    TMSMLPA_ReportFrame *ReportFrame() const { return m_report; }

    QToolBar *ToolBar1;
    QAction *tbLoadGroup, *tbSettings, *tbDisplay, *tbPrint;
    QWidget *pnlToolBar;
    QTreeWidget *treeSamples;
    QSplitter *pnlTraceView;
    QWidget *pnlMSMLPA_View;
    QScrollArea *ScrollBox1;
    QWidget *pnlReport;
    QMenu *PopupMenu1;
    QAction *miSetAsRef;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetNodeImage(QTreeWidgetItem *node, int image);
    void RefreshGroupPlots(ClMSMLPA_Group *group);

    ClMSMLPA_Set &m_set;
    ClProject &m_project;
    TMSMLPA_ViewerFrame *m_viewer;
    TMSMLPA_ReportFrame *m_report;
    // Rows of the group file, kept so that applying them is a step apart from reading them.
    TSampleGroupRows m_rows;
    // Null until the first BuildTree, and replaced by each later one.
    QTreeWidgetItem *m_root = nullptr;
    ClMSMLPA_Group *m_currentGroup = nullptr;
    // Null while no unit is shown. ShowUnit compares with it to decide whether a chart has to be
    // opened.
    ClMSMLPA_Unit *m_currentUnit = nullptr;
    // Kept when Refresh clears the current unit, so that the same sample can be shown again.
    ClSample *m_lastSample = nullptr;
    // Compared units only, group by group; the frames are deleted in ClearRatioPlots.
    std::vector<TMSMLPARatioPlotFrame *> m_plots;
    // Layout from the last ArrangeRatioPlots; ShowUnit scrolls by it only while Ready is set.
    St_MSMLPA_PlotGrid m_grid;
    bool m_autoScroll = true;
    // The dye handed to the plots, and the channel selected again after ratios are adjusted.
    int m_plotDye = 0;
    // Starting values, overwritten from the display settings at each arrangement.
    int m_plotCols = 2, m_plotRows = 2;
    bool m_infoPanel = false;
    // True while ArrangeRatioPlots runs, to stop it from entering itself.
    bool m_arranging = false;
};
