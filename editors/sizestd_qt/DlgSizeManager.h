#pragma once
// "Size Template Editor": the library's size standards above the project's
// samples, and the size-standard editor beside them. One instance lives from
// start-up to exit; the main window shows it as an editor, the run wizard as a
// chooser with OK and Cancel.

#include "editors/sizestd/SizeManagerModel.h"
#include "platform/widgets_qt/ContentsFit.h"

#include <QDialog>

#include <memory>
#include <string>

class ClProject;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TSizeEditChartFrame;

class TSizeManagerDlg : public QDialog {
public:
    explicit TSizeManagerDlg(QWidget *parent = nullptr);
    ~TSizeManagerDlg() override;

    // The project's samples (none without a project).
    void SetProject(ClProject *project);
    void SetSamples(ClSampleArray *samples);
    ClSizeStandard *GetCurrentSizeStandard() const { return m_model->GetCurrentSizeStandard(); }
    void SelectSizeStandard(const std::string &name);
    void SetDialogMode(bool on) { m_model->DialogMode = on; }

    ClSizeManagerModel &Model() { return *m_model; }
    // Shows the trees and the editor as the model holds them.
    void RefreshTrees();

    QMenu *MainMenuFile = nullptr;
    QMenu *MainMenuMatch = nullptr;
    QMenu *popSizeStandard = nullptr;
    QMenu *PopActionHelp = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QTreeWidget *treeSizeStd = nullptr;
    QTreeWidget *treeSamples = nullptr;
    QSplitter *browser = nullptr;
    TSizeEditChartFrame *SizeEditor = nullptr;
    QWidget *pnlDialog = nullptr;
    QPushButton *btnHelp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus(QWidget *menuHost);
    void ShowStandardPopup(const QPoint &position);
    void SampleActivated();
    // The samples tree's share of the browser's height.
    void ShareBrowser();
    // The browser as wide as the trees' names.
    void FitBrowser();
    void ShowHelpEntry(int index);
    void ShowAllHelp();

    std::unique_ptr<ClSizeManagerModel> m_model;
    QSplitter *m_client = nullptr;
    ClPaneFit m_browserFit;
    QAction *m_popDelete = nullptr;
    QAction *m_popExport = nullptr;
    bool m_refreshing = false;
    ClSample *m_lastShown = nullptr;
};

// The program's one manager, created at start-up (null before and after).
extern TSizeManagerDlg *SizeManagerDlg;

// The main window's "Size Template Editor": the manager over the project's
// samples (none without a project), without OK and Cancel.
void ShowSizeTemplateEditor(ClProject *project);
// The run wizard's chooser: preselects the named standard; true on OK with the
// current standard's name.
bool ChooseSizeStandardInManager(ClProject *project, std::string &name);
// A project was opened or closed: after a close the manager has no samples.
void SizeManagerProjectChanged(ClProject *project);
