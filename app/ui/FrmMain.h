#pragma once
// The main window: actions, menus and tool bar, the navigator pane, the stage
// area with the cover, the one open project and its life cycle.

#include "app/navigator/ProjectNavigator.h"
#include "app/navigator/TreePaging.h"
#include "app/ui/NavigatorFrame.h"
#include "platform/widgets_qt/ToolBarHost.h"
#include "platform/batchwise/GroupInfo.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ClQtSecurityHost;
class ClSoftwareSecurity;
class QAction;
class QMenu;
class QSplitter;
class QStackedLayout;
class QToolBar;

// The area that shows the stage view of the open project, or the cover.
class TStageArea : public QWidget, public IViewHost {
public:
    explicit TStageArea(QWidget *cover, QWidget *parent = nullptr);
    void PlaceView(IStageView *view) override;
    void RemoveView(IStageView *view) override;
    ClToolBarHost *GetToolBarHost() override { return &m_toolBarHost; }
    ClToolBarHost &ToolBarHost() { return m_toolBarHost; }
    QWidget *Cover() const { return m_cover; }
    bool IsCoverShown() const;

private:
    QStackedLayout *m_stack;
    QWidget *m_cover;
    ClToolBarHost m_toolBarHost;
};

// What the import dialog returns: the run files and, when it grouped them,
// one group record per file.
struct St_ImportRequest {
    bool NewProject = true;
    std::vector<std::string> Files;
    bool WantsGrouping = false;
    std::vector<St_GroupInfo> Groups;
};

// The dialogs the main window opens; each may be left empty, which leaves its
// command out.
struct St_ShellDialogs {
    std::function<bool(St_ImportRequest &request)> ImportData;
    std::function<bool(std::string &comment)> EditProjectComments;
    std::function<bool()> Preferences;
    std::function<void(ClSample &sample)> SampleInfo;
    std::function<bool()> SortOptions;
    TFileSearch FileSearch;
    // The project file to open or to save as; empty when cancelled.
    std::function<std::string(const std::string &proposed)> ChooseProjectToOpen;
    std::function<std::string(const std::string &proposed)> ChooseProjectToSave;
    std::function<void(bool visible)> ShowStartGuide;
    std::function<void(bool busy)> StartGuideBusy;
    std::function<void(int step, int reached)> StartGuideStep;
    // The guide's application link: the caption and the command it runs; no
    // command hides it.
    std::function<void(const std::string &caption, std::function<void()> command)> StartGuideApplicationLink;
    std::function<QWidget *(QWidget *parent)> MakeCover;
    std::function<void(const std::string &text)> SplashInfo;
    // Prints the project's report from the allele view.
    std::function<void(ClProject &project, IStageView &view)> PrintReport;
    // The electropherogram image export over the allele view's axes.
    std::function<void(ClProject &project, IStageView &alleleView)> ExportElectropherogram;
    std::function<bool(std::string &comment)> EditSampleComments;
    // The panel manager and the size-standard manager shown as editors over
    // the project's samples (none without a project).
    std::function<void(ClProject *project)> PanelEditor;
    std::function<void(ClProject *project)> SizeTemplateEditor;
    // The project the library editors work on: the opened one, or none after a close.
    std::function<void(ClProject *project)> LibraryProjectChanged;
};

class TFrmMain : public QMainWindow {
    friend class ClMainLauncherHost;

public:
    explicit TFrmMain(St_ShellDialogs dialogs, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The arguments after the program name; the first opens a project file.
    void SetCommandLine(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    bool UpdateActions(int stage);
    int GetCurrentStage() const { return CurrentStage; }
    ClProjectNavigator *GetNavigator() const { return CurrentNavigator.get(); }
    ClSoftwareSecurity *GetSecurity() const { return LoginGuard.get(); }
    QAction *Action(const std::string &name) const;
    const std::map<std::string, QAction *> &Actions() const { return m_actions; }

    // Closes the open project; asks first when it is modified (false: cancelled).
    bool CloseProject(bool ask = true);
    bool OpenProjectFile(const std::string &path);
    bool SaveProject();
    bool OpenData();
    void UpdateCaption();
    void RebuildRecentMenu();
    void SetShowNavigator(bool show);
    void SetShowGelImage(bool show);
    void ApplyShowReport();
    void SetWizardVisible(bool visible);
    void CreateLoginGuard();
    void SetBusy(bool busy);
    // The window's own controls: dialogs opened over it stay usable.
    void EnableControls(bool enabled);
    bool OpenRecentProject(int tag);
    // The rights of a run: "Re-Run" for every run after the project's first.
    bool MayRun();

    TNavigatorFrame *NavigatorFrame1;
    TStageArea *pnSampleView;
    QWidget *pnlToolBar;
    QWidget *pnlNavigator;
    QSplitter *Splitter1;
    QToolBar *ToolBar;
    QToolBar *ToolbarRight;
    QMenu *mnuReopenProject;
    std::vector<QAction *> mnuRecentProject;
    QAction *miSampleInfo;
    QAction *miAutoIdentify;
    QAction *miSortByWell;
    QAction *miDisable;
    QAction *miComment;
    QMenu *SetSampelType1;
    QAction *btnPrint;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *MakeAction(const char *name, std::function<void()> operation);
    void BuildMenus();
    // The registered modules' actions, each in its menu.
    void AddModuleActions();
    void InstallNavigator(std::unique_ptr<ClProjectNavigator> navigator);
    bool CreateNavigator();
    void PushRecentProject();
    void RunCommand(bool wizard);
    void AddSamplesCommand();
    void SampleGroupingCommand();
    void ToggleSampleCommand();
    void SortSamplesCommand();
    void AutoIdentifyCommand();
    void SetSampleTypeCommand(uint8_t type);
    void SampleTypesChanged();
    void EditSampleCommentsCommand();
    void ExportElectropherogramCommand();
    void PopupOpening();
    std::string ChooseSavePath(const std::string &proposed);

    St_ShellDialogs m_dialogs;
    std::unique_ptr<ClQtSecurityHost> SecurityHost;
    std::unique_ptr<ClSoftwareSecurity> LoginGuard;
    std::unique_ptr<ClProjectNavigator> CurrentNavigator;
    std::vector<std::string> m_importFiles;
    std::map<std::string, QAction *> m_actions;
    std::vector<std::string> m_arguments;
    int CurrentStage = -1;
    int m_busyDepth = 0;
    bool m_shown = false;
};

// The one main window; null before it is built.
extern TFrmMain *FrmMain;

// Enters the busy bracket for its lifetime.
class ClBusyBracket {
public:
    explicit ClBusyBracket(TFrmMain &window) : m_window(window) { m_window.SetBusy(true); }
    ~ClBusyBracket() { m_window.SetBusy(false); }
    ClBusyBracket(const ClBusyBracket &) = delete;
    ClBusyBracket &operator=(const ClBusyBracket &) = delete;

private:
    TFrmMain &m_window;
};
