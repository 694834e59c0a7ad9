#pragma once
// "LOH Analysis": the sample tree of the compare sets on the left, the LOH
// viewer over the grid of ratio charts in the middle, the LOH report on the
// right. The group file, the analysis and layout settings and "Set As
// Reference" rebuild and recompute the sets.

#include "modules/instability/loh/LOHForms.h"
#include "model/base/PointerArray.h"

#include <QDialog>

#include <functional>
#include <vector>

class ClLOHCompareGroup;
class ClLOHCompareSet;
class ClLOHCompareUnit;
class ClLocus;
class ClProject;
class ClSample;
class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TLOHReportFrame;
class TLOHStatFrame;
class TLOHViewerFrame;
struct St_LOHLocusData;

class TdlgLOHAnalysis : public QDialog {
public:
    TdlgLOHAnalysis(QWidget *owner, ClLOHCompareGroup *group, ClProject *project);
    ~TdlgLOHAnalysis() override;

    int LoadGroupFile(const std::string &path, std::string *error = nullptr);
    void BuildCompareSets();
    void Recompute(ClLOHCompareSet *set);
    void RefreshViews();
    void BuildSampleTree();
    void SelectCompareSet(ClLOHCompareSet *set);
    void ShowUnit(ClLOHCompareSet *set, ClLOHCompareUnit *unit);
    void UnhighlightUnit(ClLOHCompareUnit *unit);
    void ArrangeStatFrames();
    void ScrollToCurrentStatFrame();
    int IndexOfStatFrame(const ClLOHCompareUnit *unit) const;

    // Handlers.
    void FormShow();
    void tbLoadGroupClick();
    void tbSettingsClick();
    void tbDisplayClick();
    void tbPrintClick();
    void treeSamplesClick();
    void miSetAsRefClick();
    void OnChartsChanged(ClSample *sample, int code);
    void OnPeaksChanged(ClSample *sample);
    void OnStatLocusClick(ClLOHCompareUnit *unit, St_LOHLocusData *record);
    void StatChartDblClick(TLOHStatFrame *frame);
    void OnReportViewChanged();

    ClLOHCompareSet *GetCurrentSet() const { return m_currentSet; }
    ClLOHCompareUnit *GetCurrentUnit() const { return m_currentUnit; }
    int GetStatFrameCount() const { return m_statFrames.GetCount(); }
    TLOHStatFrame *GetStatFrame(int index) const { return m_statFrames.GetItem(index); }
    QTreeWidgetItem *FindUnitNode(const void *data) const;
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    const St_LOHGroupLines &GroupLines() const { return m_lines; }

    // The file of "Load Group Info" (empty: none chosen); replaceable by tests.
    std::function<std::string()> ChooseGroupFile;

    QToolBar *ToolBar1;
    QAction *tbLoadGroup;
    QAction *tbSettings;
    QAction *tbDisplay;
    QAction *tbPrint;
    QWidget *pnlToolBar;
    QWidget *pnlViewerToolBar;
    QTreeWidget *treeSamples;
    QSplitter *Splitter1; // list | viewer column | report
    QSplitter *Splitter4; // viewer over the ratio charts
    QWidget *pnlLOHViewer;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *pnlReport;
    QMenu *PopupMenu1;
    QAction *miSetAsRef;
    TLOHViewerFrame *Viewer;
    TLOHReportFrame *Report;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateStatFrame(ClLOHCompareUnit *unit, int setNumber, const std::vector<bool> &dyes);
    void FillStatFrame(TLOHStatFrame *frame, ClLOHCompareUnit *unit, int setNumber, const std::vector<bool> &dyes);
    void StoreLayout();
    std::vector<ClLocus *> PanelMarkers() const;
    void SetInitialSizes();

    ClLOHCompareGroup *m_group;
    ClProject *m_project;
    ClLOHCompareSet *m_currentSet = nullptr;
    ClLOHCompareUnit *m_currentUnit = nullptr;
    St_LOHGroupLines m_lines;
    ClPointerArray<TLOHStatFrame> m_statFrames;
    QWidget *m_statContent;
    int m_columns = 2, m_rows = 2;
    int m_statArea = 40;
    float m_listWidth = 20, m_viewerWidth = 50;
    bool m_arranging = false; // the scroll box's resize handler is detached
    bool m_shown = false;
    bool m_layoutStored = false;
};
