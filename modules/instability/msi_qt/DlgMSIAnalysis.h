#pragma once
// "MSI Analysis": the tree of groups and samples on the left, the MSI viewer
// in the middle and the MSI report on the right.

#include "modules/instability/groups/SampleGroupFile.h"

#include <QDialog>

#include <functional>
#include <string>

class ClMSIGroup;
class ClMSISet;
class ClMSIUnit;
class ClProject;
class ClSample;
class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TMSIReportFrame;
class TMSIViewerFrame;
class TChartContainFrame;

class TDlgMSIAnalysis : public QDialog {
public:
    TDlgMSIAnalysis(QWidget *owner, ClMSISet &set, ClProject &project);
    ~TDlgMSIAnalysis() override;

    // The rows of the file; -1 when it cannot be opened (the rows stay).
    int ReadGroupFile(const std::string &path, std::string *error = nullptr);
    // The groups from the rows, or the default group; warns about missing references.
    int ApplyGroupRows();
    void Refresh();
    void BuildTree();
    int ShowGroup(ClMSIGroup *group);
    int ShowUnit(ClMSIGroup *group, ClMSIUnit *unit);
    // change 0 closed, 1 opened (data: the chart's sample); 2 the sample's peaks changed.
    void OnChartsChanged(ClSample *sample, int change);
    void ExpandGroupNode(QTreeWidgetItem *groupNode);

    void treeSamplesDblClick(QTreeWidgetItem *node);
    void PopupMenu1Popup(QTreeWidgetItem *node);
    void miSetAsRefClick(QTreeWidgetItem *node);
    void tbLoadGroupClick();
    void tbSettingsClick();
    void tbDisplayClick();
    void tbPrintClick();

    QTreeWidgetItem *FindUnitNode(const ClMSIUnit *unit) const;
    QTreeWidgetItem *FindGroupNode(const ClMSIGroup *group) const;
    ClMSIGroup *GetCurrentGroup() const { return m_group; }
    ClMSIUnit *GetCurrentUnit() const { return m_unit; }
    const TSampleGroupRows &GetRows() const { return m_rows; }

    QTreeWidget *treeSamples;
    QMenu *PopupMenu1;
    QAction *miSetAsRef;
    QWidget *pnlToolBar;
    QToolBar *ToolBar1;
    QAction *tbLoadGroup, *tbSettings, *tbDisplay, *tbPrint;
    QWidget *pnlMSIView;
    QWidget *pnlReport;
    TMSIViewerFrame *Viewer;
    TMSIReportFrame *Report;

    // The open dialog of "Load Group Info"; empty when cancelled.
    std::function<std::string(QWidget *owner)> ChooseGroupFile;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClMSIUnit *UnitOfNode(const QTreeWidgetItem *node) const;
    ClMSIGroup *GroupOfNode(const QTreeWidgetItem *node) const;
    void SetNodeImage(QTreeWidgetItem *node, int image);
    void RefreshViews();

    ClMSISet &m_set;
    ClProject &m_project;
    QTreeWidgetItem *m_root = nullptr;
    TSampleGroupRows m_rows;
    ClSample *m_sample = nullptr;
    ClMSIGroup *m_group = nullptr;
    ClMSIUnit *m_unit = nullptr;
    bool m_shown = false;
};
