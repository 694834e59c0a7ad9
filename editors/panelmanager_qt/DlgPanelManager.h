#pragma once
// "Panel Editor": the panel library and the project's samples in two trees on
// the left, the panel editor in the client area, its tool bar docked beside
// the window's own. Over ClPanelManagerLogic; OK and Cancel only as a chooser.

#include "platform/widgets_qt/ContentsFit.h"
#include "platform/widgets_qt/ToolBarHost.h"
#include "editors/panelmanager/PanelManagerLogic.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ClPanelEditFrameLink;
class ClPanelManager;
class IPanelEditor;
class TPanelEditFrame;
class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TPanelManagerDlg : public QDialog {
public:
    // The editor is shown in the client area, its tool bar (if any) docked in
    // the tool strip; neither is owned by the dialog's logic.
    TPanelManagerDlg(ClPanelManager &library, IPanelEditor &editor, QWidget *editorWidget, QWidget *editorToolBar,
                     QWidget *parent = nullptr);
    // Over a panel editor chart frame of its own, whose notifications it follows.
    explicit TPanelManagerDlg(ClPanelManager &library, QWidget *parent = nullptr);
    ~TPanelManagerDlg() override;

    ClPanelManagerLogic &Logic() { return m_logic; }
    // The frame of the second form; none with an editor of the caller's.
    TPanelEditFrame *PanelEditor() const;

    void SetSamples(ClSampleArray *samples, int analysisType);
    ClPanel *GetCurrentPanel() const { return m_logic.GetCurrentPanel(); }
    void SelectPanel(const std::string &name);
    bool ImportPanels();
    void SetChooserMode(bool chooser) { m_logic.ChooserMode = chooser; }

    // The editor's notifications.
    void PanelEditorMarkerChanged(ClLocus *marker);
    void PanelEditorMarkerClicked(ClLocus *marker);
    void PanelEditorSampleClick(ClSample *sample);

    // Rebuilds both trees from the logic.
    void RefreshTrees();

    QMenuBar *MainMenu1;
    QWidget *pnlBrowser, *pnlToolBar, *pnlDialog, *pnlEditorToolBar;
    QSplitter *Splitter3;
    QTreeWidget *treePanel, *treeSamples;
    QToolBar *ToolBar1;
    QToolButton *btnHelp;
    QPushButton *BitBtn3, *BitBtn4;
    QMenu *pmnPanel, *pmnSamples, *PopActionHelp;
    QAction *miCreatePanel, *MiDelete, *miSaveChanges, *miSavePanelPeakHeight, *SaveAsNewPanel1, *miImportPanels,
        *miImportMLPAPanel, *miImportPanelsfromGeneMapper, *miExportPanel, *Exit1, *miMatchLadder, *miVirtualPanel,
        *miExportProjectPanel, *AutoBuildBinsforMarkers1, *miMouseHelp, *miRename, *mnuEdit, *Delete1, *Export1,
        *Reload1, *mnSelSamples, *mnUnselSamples, *mnSelAllSamples, *mnUnselAllSamples, *miSortBySampleName,
        *miSortBySizeScore;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build(QWidget *editorWidget, QWidget *editorToolBar);
    void BuildMenus();
    void BuildTrees();
    // Runs a command of the logic, then shows its trees again.
    void Run(const std::function<void()> &command);
    std::vector<std::pair<const void *, std::string>> PanelTreeShape() const;
    void RefreshPanelTree();
    void RefreshSampleTree();
    void PanelItemChanged(QTreeWidgetItem *item);
    void SampleSelectionChanged();
    ClSample *SampleOf(const QTreeWidgetItem *item) const;
    void PlaceSampleTree();
    // The browser as wide as the trees' names.
    void FitBrowser();

    // Made before the logic, which holds the editor.
    std::unique_ptr<ClPanelEditFrameLink> m_frameLink;
    ClPanelManagerLogic m_logic;
    ClToolBarHost m_toolBarHost;
    QSplitter *m_client = nullptr;
    ClPaneFit m_browserFit;
    bool m_refreshing = false;
    std::vector<std::pair<const void *, std::string>> m_panelTreeShape;
};

// The program's panel manager, created at start-up (none before and after).
extern TPanelManagerDlg *PanelManagerDlg;

// Shows the manager over the project's samples (none without a project): as
// the editor, or as a chooser preselecting the named panel; true on OK with
// the current panel's name.
void ShowPanelEditor(ClSampleArray *samples, int analysisType, int minPeakHeight);
bool ChoosePanel(ClSampleArray *samples, int analysisType, int minPeakHeight, std::string &panelName);
// Imports panel files into the library when the user may edit panels; true
// unless cancelled, with the current panel's name.
bool ImportPanelsWithRight(std::string &panelName);
