/*
 * Runs the main window: it builds the menus, toolbars and view area, and turns each command into
 * calls on the one open project's navigator. Opening, importing and creating go through
 * CloseProject, which offers to save, and then InstallNavigator, which makes the new navigator
 * current. UpdateActions follows each change of stage and sets what is enabled; -1 stands for no
 * project. Dialogs come in as callbacks in m_dialogs, and most are optional and tested before use.
 * Long commands hold a busy bracket, and application-wide key presses reach the project tree and
 * report through eventFilter.
 */
#include "app/ui/FrmMain.h"

#include "app/project/ProgressModel.h"
#include "app/shell/MainWindowLogic.h"
#include "app/shell/ModuleLaunchers.h"
#include "app/shell/ShellActions.h"
#include "app/ui/AboutBox.h"
#include "app/ui/ErrorProcessDlg.h"
#include "moduleseam/AnalysisTypes.h"
#include "moduleseam/Module.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "panels/library/ShippedSizeStandards.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "reports/allele/ReportDrawing.h"
#include "security/core/AccessRights.h"
#include "security/core/SoftwareSecurity.h"
#include "security/ui/SecurityHost.h"
#include "settings/FragConfig.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

#include <filesystem>
#include <optional>

// Points to the window most recently constructed; its destructor clears it.
TFrmMain *FrmMain = nullptr;

namespace {

constexpr const char *ProjectFilter = "Brindlecorex Plexotrace Project (*.BXF *.BFP *.bxf *.bfp)";

// A cancelled picker returns an empty string, which callers take as "do nothing".
std::string DefaultOpenPath(const std::string &proposed)
{
    return QFileDialog::getOpenFileName(nullptr, "Open Project", QString::fromStdString(proposed), ProjectFilter)
        .toStdString();
}

// Qt's own overwrite question is switched off because ChooseSavePath asks it; otherwise the user
// would be asked twice.
std::string DefaultSavePath(const std::string &proposed)
{
    return QFileDialog::getSaveFileName(nullptr, "Save Project", QString::fromStdString(proposed), ProjectFilter,
                                        nullptr, QFileDialog::DontConfirmOverwrite)
        .toStdString();
}

// A plain function with an untyped argument, as AskSaveModified takes it. The pointer must be a
// TFrmMain, since the cast is unchecked.
bool SaveThroughWindow(void *window) { return static_cast<TFrmMain *>(window)->SaveProject(); }

} // namespace

// The cover goes into the stack first and stays there, so there is a page to show when no view is
// placed. A null cover is replaced by a blank widget.
TStageArea::TStageArea(QWidget *cover, QWidget *parent) : QWidget(parent), m_cover(cover)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (!m_cover)
        m_cover = new QWidget(this);
    m_stack->addWidget(m_cover);
}

// A view that is no QWidget is ignored. The indexOf test keeps a view placed again from being
// added twice; it is just brought to the front.
void TStageArea::PlaceView(IStageView *view)
{
    if (auto *widget = dynamic_cast<QWidget *>(view)) {
        if (m_stack->indexOf(widget) < 0)
            m_stack->addWidget(widget);
        m_stack->setCurrentWidget(widget);
    }
}

void TStageArea::RemoveView(IStageView *view)
{
    if (auto *widget = dynamic_cast<QWidget *>(view)) {
        // removeWidget takes the widget out of the layout but leaves it a child of this area.
        // Clearing the parent as well keeps the area from deleting a view that its stage-view
        // owner still holds.
        m_stack->removeWidget(widget);
        widget->setParent(nullptr);
    }
    // One page left means just the cover remains. With other views still in the stack, the
    // layout's own choice of page stands.
    if (m_stack->count() == 1)
        m_stack->setCurrentWidget(m_cover);
}

bool TStageArea::IsCoverShown() const { return m_stack->currentWidget() == m_cover; }

TFrmMain::TFrmMain(St_ShellDialogs dialogs, QWidget *parent) : QMainWindow(parent), m_dialogs(std::move(dialogs))
{
    FrmMain = this;
    setObjectName("FrmMain");
    // The two file pickers get defaults here, so the commands call them without a test. The other
    // callbacks may stay empty.
    if (!m_dialogs.ChooseProjectToOpen)
        m_dialogs.ChooseProjectToOpen = DefaultOpenPath;
    if (!m_dialogs.ChooseProjectToSave)
        m_dialogs.ChooseProjectToSave = DefaultSavePath;

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlToolBar = new QWidget(central);
    pnlToolBar->setFixedHeight(32);
    auto *toolLayout = new QHBoxLayout(pnlToolBar);
    toolLayout->setContentsMargins(2, 0, 2, 0);
    toolLayout->setSpacing(0);
    ToolBar = new QToolBar(pnlToolBar);
    ToolbarRight = new QToolBar(pnlToolBar);
    toolLayout->addWidget(ToolBar);
    auto *dock = new QWidget(pnlToolBar);
    dock->setLayout(new QHBoxLayout);
    dock->layout()->setContentsMargins(0, 0, 0, 0);
    toolLayout->addWidget(dock, 1);
    toolLayout->addWidget(ToolbarRight);

    Splitter1 = new QSplitter(Qt::Horizontal, central);
    pnlNavigator = new QWidget(Splitter1);
    auto *navigatorLayout = new QVBoxLayout(pnlNavigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    NavigatorFrame1 = new TNavigatorFrame(pnlNavigator);
    navigatorLayout->addWidget(NavigatorFrame1);
    NavigatorFrame1->SetFileSearch(m_dialogs.FileSearch);
    QWidget *cover = m_dialogs.MakeCover ? m_dialogs.MakeCover(nullptr) : nullptr;
    pnSampleView = new TStageArea(cover, Splitter1);
    pnSampleView->ToolBarHost().SetHostPanel(dock);
    Splitter1->addWidget(pnlNavigator);
    Splitter1->addWidget(pnSampleView);
    // Index 1 is the view area, which takes the extra width when the window grows. The start sizes
    // 222 and 718 add up to the 940 of the normal window width.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({222, 718});
    layout->addWidget(pnlToolBar);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    // Needs NavigatorFrame1, whose popup menu it extends, and must come before the settings below,
    // which set check marks on the actions it makes.
    BuildMenus();

    FragConfig.LoadConfig();
    // One negative value is enough to start maximized; closeEvent stores -1 in all four when the
    // window closes maximized or minimized. The resize gives the size to return to from the
    // maximized state.
    if (FragConfig.Left < 0 || FragConfig.Top < 0 || FragConfig.Width < 0 || FragConfig.Height < 0) {
        resize(940, 640);
        setWindowState(Qt::WindowMaximized);
    } else {
        resize(940, 640);
        if (const QScreen *screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    SetShowNavigator(FragConfig.ShowNavigator);
    SetShowGelImage(FragConfig.ShowGelImage);
    // The Current values change with the menu during the session, apart from the stored
    // ShowReport. setChecked does not emit triggered, so the action's operation does not run here.
    FragConfig.CurrentShowReport = FragConfig.ShowReport;
    Action("actShowReport")->setChecked(FragConfig.ShowReport);
    UpdateCaption();

    // Start-up work of the window.
    if (m_dialogs.SplashInfo)
        m_dialogs.SplashInfo("Initializing Program...");
    // Sets the state without a project, so commands that need one start out as the action table
    // says for stage -1.
    UpdateActions(-1);
    RebuildRecentMenu();
    if (m_dialogs.SplashInfo)
        m_dialogs.SplashInfo("Loading Size Standards and Panels...");
    // The shipped standards go into the program folder's set before the loading that follows.
    InstallShippedSizeStandards(ProgramFolder());
    GetSizeManager().LoadAllSizeStandards(ProgramFolder());
    GetPanelManager().LoadAllPanels(ProgramFolder());
    // Installed on the application, so it sees the key presses for each widget. It comes last
    // because eventFilter uses members built above.
    qApp->installEventFilter(this);
}

TFrmMain::~TFrmMain()
{
    // The filter goes first, since events during the teardown would otherwise reach a
    // half-destroyed window.
    qApp->removeEventFilter(this);
    pnSampleView->ToolBarHost().Detach();
    // The frame drops its pointer before the navigator is deleted, and the login guard goes before
    // the security host whose hooks it was given.
    NavigatorFrame1->SetNavigator(nullptr);
    CurrentNavigator.reset();
    LoginGuard.reset();
    SecurityHost.reset();
    if (FrmMain == this)
        FrmMain = nullptr;
}

// Gives null for a name that was not made. UpdateActions relies on that, while callers with a
// fixed name use the result directly and need BuildMenus to have made it.
QAction *TFrmMain::Action(const std::string &name) const
{
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

// The name must be in the shell's action table, because the entry found is used without a test.
// The texts, shortcut, check mark and visibility come from that entry, and the operation comes
// from the caller. A checkable action starts checked.
QAction *TFrmMain::MakeAction(const char *name, std::function<void()> operation)
{
    const St_ActionDef *def = FindShellAction(name);
    auto *action = new QAction(QString::fromUtf8(def->Caption), this);
    action->setObjectName(name);
    action->setToolTip(QString::fromUtf8(def->Hint));
    action->setStatusTip(QString::fromUtf8(def->Hint));
    if (def->Checkable) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    if (*def->Shortcut)
        action->setShortcut(QKeySequence(def->Shortcut));
    action->setVisible(def->Rule != En_ActionRule::Hidden);
    connect(action, &QAction::triggered, this, [operation = std::move(operation)] { operation(); });
    // Adding the action to the window keeps its shortcut working even when it sits in no menu.
    addAction(action);
    m_actions[name] = action;
    return action;
}

// Makes the actions first and then puts them into menus and toolbars by name. Each is one shared
// QAction, so enabling or checking it shows everywhere it appears. New actions have to be made
// before the line that places them, or Action returns null.
void TFrmMain::BuildMenus()
{
    MakeAction("actOpenProject", [this] {
        ClBusyBracket busy(*this);
        std::string proposed;
        if (CurrentNavigator)
            proposed = CurrentNavigator->Project.GetFileName(nullptr, false);
        const std::string path = m_dialogs.ChooseProjectToOpen(proposed);
        if (!path.empty())
            OpenProjectFile(path);
    });
    MakeAction("actPanelEditor", [this] {
        if (m_dialogs.PanelEditor)
            m_dialogs.PanelEditor(CurrentNavigator ? &CurrentNavigator->Project : nullptr);
    });
    MakeAction("actSizeEditor", [this] {
        if (m_dialogs.SizeTemplateEditor)
            m_dialogs.SizeTemplateEditor(CurrentNavigator ? &CurrentNavigator->Project : nullptr);
    });
    MakeAction("actSaveProject", [this] { SaveProject(); });
    MakeAction("actSaveReport", [this] { SaveProject(); });
    MakeAction("actPrint", [this] {
        // A shown view whose stage has its own print form prints with it; any
        // other prints from the allele view; without one nothing is printed.
        if (!CurrentNavigator || !m_dialogs.PrintReport)
            return;
        IStageView *view = CurrentNavigator->GetCurrentView();
        if (!view || !FindRegisteredPrintForm(CurrentNavigator->GetCurrentStage()))
            view = CurrentNavigator->GetView(StageNumber(En_Stage::AlleleCall));
        if (view)
            m_dialogs.PrintReport(CurrentNavigator->Project, *view);
    });
    MakeAction("actExit", [this] { close(); });
    MakeAction("actImportData", [this] { OpenData(); });
    MakeAction("actCloseAll", [this] { CloseProject(true); });
    // isVisibleTo tells whether the panel would show once the window does, so the toggle is right
    // even while the window itself is hidden.
    MakeAction("actShowNavigate", [this] { SetShowNavigator(!pnlNavigator->isVisibleTo(this)); });
    // The toggle works from the setting and not from the check mark, which Qt has already flipped
    // by the time the operation runs. SetShowGelImage then brings the mark into line.
    MakeAction("actShowGelImage", [this] { SetShowGelImage(!FragConfig.CurrentShowGelImage); });
    MakeAction("actSettings", [this] {
        if (!CurrentNavigator || !CheckAccessRight(Right_SetRunOption, true))
            return;
        // The views are rebuilt when the options dialog answers true; otherwise the project is
        // left as it is.
        if (CurrentNavigator->EditRunOptions(false)) {
            CurrentNavigator->RefreshViews(true);
            CurrentNavigator->RefreshReports(true);
        }
    });
    MakeAction("actRunProject", [this] { RunCommand(true); });
    MakeAction("actAutoRun", [this] { RunCommand(false); });
    MakeAction("actAbout", [this] { ShowAboutBox(m_dialogs.MakeCover ? m_dialogs.MakeCover(nullptr) : nullptr, this); });
    // Qt flips the check mark before it calls this, so ApplyShowReport can read the new state from
    // the action.
    MakeAction("actShowReport", [this] { ApplyShowReport(); });
    MakeAction("actSetComments", [this] {
        if (!CurrentNavigator || !m_dialogs.EditProjectComments || !CheckAccessRight(Right_CommentProject, true))
            return;
        if (m_dialogs.EditProjectComments(CurrentNavigator->Project.Comments))
            CurrentNavigator->Project.Modified = true;
    });
    MakeAction("actMagicWizard", [this] { SetWizardVisible(Action("actMagicWizard")->isChecked()); });
    MakeAction("actPedFileNameMatch", [] {
        const std::string path = LoomcheckPath();
        if (!path.empty())
            QProcess::startDetached(QString::fromStdString(path), {});
    });
    MakeAction("actLastEvent", [] { ProgressDlg->ShowEventLog(); });
    MakeAction("actHelp", [] {
        const std::string path = HelpFilePath();
        if (!path.empty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    });
    MakeAction("actAccount", [this] {
        if (LoginGuard)
            LoginGuard->ShowUserManager();
    });
    MakeAction("actAddSamples", [this] { AddSamplesCommand(); });
    MakeAction("actSampleGrouping", [this] { SampleGroupingCommand(); });
    // What it would export is open: the rights check is all it does.
    MakeAction("actOutputTraceData", [] { CheckAccessRight(Right_ExportTrace, true); });
    MakeAction("actExportElectropherogram", [this] { ExportElectropherogramCommand(); });

    QMenu *file = menuBar()->addMenu("&File");
    file->addAction(Action("actImportData"));
    file->addAction(Action("actOpenProject"));
    mnuReopenProject = file->addMenu("Reopen Project");
    // The four entries are made once and stay hidden until RebuildRecentMenu fills them. The click
    // handler reads the item's data at that moment, so refilling an entry needs no new connection.
    for (int i = 0; i < 4; ++i) {
        QAction *item = mnuReopenProject->addAction(QString());
        item->setObjectName(QString("mnuRecentProject%1").arg(i + 1));
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, item] { OpenRecentProject(item->data().toInt()); });
        mnuRecentProject.push_back(item);
    }
    file->addSeparator();
    file->addAction(Action("actSaveProject"));
    file->addAction(Action("actCloseAll"));
    file->addSeparator();
    file->addAction(Action("actExit"));

    QMenu *view = menuBar()->addMenu("&View");
    view->addAction(Action("actShowNavigate"));
    view->addAction(Action("actShowGelImage"));
    view->addAction(Action("actShowReport"));
    view->addSeparator();
    QAction *preferences = view->addAction("&Preference ...");
    // Enabled once, from whether the callback was given; that is why the handler calls it without
    // a test.
    preferences->setEnabled(static_cast<bool>(m_dialogs.Preferences));
    connect(preferences, &QAction::triggered, this, [this] {
        if (!m_dialogs.Preferences() || !CurrentNavigator)
            return;
        CurrentNavigator->RefreshViews(true);
        CurrentNavigator->RefreshReports(true);
        NavigatorFrame1->TreeView->viewport()->update();
    });

    QMenu *project = menuBar()->addMenu("&Project");
    project->addAction(Action("actRunProject"));
    project->addAction(Action("actAutoRun"));
    project->addSeparator();
    project->addAction(Action("actAddSamples"));
    project->addAction(Action("actSaveReport"));
    project->addAction(Action("actPrint"));
    project->addAction(Action("actSampleGrouping"));
    project->addSeparator();
    project->addAction(Action("actSettings"));
    project->addAction(Action("actSetComments"));

    // Added empty to fix its place between Project and Tools. AddModuleActions finds it by this
    // exact caption.
    menuBar()->addMenu("Applications");

    QMenu *tools = menuBar()->addMenu("&Tools");
    tools->addAction(Action("actPanelEditor"));
    tools->addAction(Action("actSizeEditor"));
    tools->addSeparator();
    tools->addAction(Action("actPedFileNameMatch"));
    QAction *group = tools->addAction("File Name Group Tool");
    connect(group, &QAction::triggered, this, [this] {
        RunBatchwiseTool(CurrentNavigator ? &CurrentNavigator->Project.Samples : nullptr);
    });
    tools->addAction(Action("actOutputTraceData"));
    tools->addAction(Action("actExportElectropherogram"));
    tools->addSeparator();
    tools->addAction(Action("actMagicWizard"));
    tools->addAction(Action("actLastEvent"));

    QMenu *help = menuBar()->addMenu("&Help");
    help->addAction(Action("actHelp"));
    help->addAction(Action("actAccount"));
    help->addAction(Action("actAbout"));

    ToolBar->addAction(Action("actImportData"));
    ToolBar->addSeparator();
    ToolBar->addAction(Action("actRunProject"));
    ToolBar->addSeparator();
    ToolBar->addAction(Action("actShowNavigate"));
    ToolBar->addAction(Action("actShowGelImage"));
    ToolBar->addAction(Action("actShowReport"));
    ToolBar->addSeparator();
    btnPrint = Action("actPrint");
    ToolBar->addAction(btnPrint);
    ToolbarRight->addSeparator();
    QAction *eventLog = ToolbarRight->addAction("Event Log");
    eventLog->setToolTip("Event Log");
    connect(eventLog, &QAction::triggered, this, [] { ProgressDlg->ShowEventLog(); });
    ToolbarRight->addAction(Action("actMagicWizard"));

    QMenu *popup = NavigatorFrame1->PopupMenu1;
    popup->addSeparator();
    miSampleInfo = popup->addAction("Sample Info");
    miSampleInfo->setShortcut(QKeySequence("F2"));
    connect(miSampleInfo, &QAction::triggered, this, [this] {
        if (ClSample *sample = NavigatorFrame1->GetSelectedSample(); sample && m_dialogs.SampleInfo)
            m_dialogs.SampleInfo(*sample);
    });
    SetSampelType1 = popup->addMenu("Set Sample Type");
    SetSampelType1->menuAction()->setVisible(false);
    const std::pair<const char *, uint8_t> types[] = {{"Normal", SampleType_Normal},
                                                      {"Ladder Sample", SampleType_Ladder},
                                                      {"Positive Control", SampleType_PositiveControl},
                                                      {"Negative Control", SampleType_NegativeControl}};
    // A lambda in C++17 cannot capture a structured binding by name, so the type is copied into a
    // capture of its own.
    for (const auto &[caption, type] : types)
        connect(SetSampelType1->addAction(caption), &QAction::triggered, this,
                [this, type = type] { SetSampleTypeCommand(type); });
    popup->addSeparator();
    miAutoIdentify = popup->addAction("Auto Identify");
    connect(miAutoIdentify, &QAction::triggered, this, [this] { AutoIdentifyCommand(); });
    miSortByWell = popup->addAction("Sort Samples");
    miSortByWell->setShortcut(QKeySequence("F3"));
    connect(miSortByWell, &QAction::triggered, this, [this] { SortSamplesCommand(); });
    popup->addSeparator();
    miDisable = popup->addAction("Disable");
    miDisable->setShortcut(QKeySequence("Ctrl+Del"));
    connect(miDisable, &QAction::triggered, this, [this] { ToggleSampleCommand(); });
    miComment = popup->addAction("Edit Comments");
    miComment->setShortcut(QKeySequence("F4"));
    connect(miComment, &QAction::triggered, this, [this] { EditSampleCommentsCommand(); });
    // The popup menu is closed most of the time, so its items are also added to the window;
    // without that F2, F3, F4 and Ctrl+Del would not work from the keyboard.
    for (QAction *item : {miSampleInfo, miSortByWell, miDisable, miComment}) {
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
    connect(popup, &QMenu::aboutToShow, this, [this] { PopupOpening(); });
    // Comes last, so that module actions meet the finished menu bar and land in existing menus
    // where the captions match.
    AddModuleActions();
}

// The main window as its launchers see it.
class ClMainLauncherHost : public ILauncherHost {
public:
    // Made on the stack for one launch and holds the window by reference, so it must not be kept
    // beyond the launch.
    explicit ClMainLauncherHost(TFrmMain &window) : m_window(window) {}

    // A snapshot of the project, view and stage at this moment. The pointers stop being valid when
    // the project is closed, so a context should be fetched again after NewProject or
    // CloseProject.
    St_ActionContext Context() override
    {
        St_ActionContext context;
        context.Project = m_window.CurrentNavigator ? &m_window.CurrentNavigator->Project : nullptr;
        context.View = m_window.CurrentNavigator ? m_window.CurrentNavigator->GetCurrentView() : nullptr;
        context.Stage = m_window.CurrentStage;
        context.Window = &m_window;
        // Captures the window and not this host, which may be gone when a module calls back. The
        // navigator is looked up at each call, so a project closed in the meantime makes the call
        // do nothing.
        context.StagesChanged = [window = &m_window] {
            ClProjectNavigator *navigator = window->CurrentNavigator.get();
            if (!navigator)
                return;
            if (IStageView *view = navigator->GetCurrentView())
                view->ShowSelected(false);
            navigator->UpdateReports(true);
        };
        return context;
    }
    void SetBusy(bool busy) override { m_window.SetBusy(busy); }
    // Paused again only when it was the busy state's pause that was lifted.
    void DrawReports(bool draw) override
    {
        if (draw) {
            // Remembers whether drawing was paused. If it was, true resumes it and the later false
            // pauses it again; if it was not, both calls leave drawing as it is.
            m_resumed = ReportDrawingSuspended;
            if (m_resumed)
                ResumeReportDrawing();
        } else if (m_resumed) {
            SuspendReportDrawing();
        }
    }
    void ShowRefusal(const St_LauncherRefusal &refusal) override
    {
        ShowMessage(refusal.Text, refusal.Caption, En_MsgIcon::Warning);
    }
    void HideStartGuide() override { m_window.SetWizardVisible(false); }
    bool NewProject() override { return m_window.CreateNavigator() && m_window.CurrentNavigator; }
    void CloseProject() override { m_window.CloseProject(true); }
    bool RunStagesAndShow(int from, int to) override
    {
        return m_window.CurrentNavigator && m_window.CurrentNavigator->RunStagesAndShow(from, to);
    }
    // Without a project nothing runs and the answer is 0.
    int RunStages(int from, int to) override { return m_window.CurrentNavigator ? m_window.CurrentNavigator->Project.RunStages(from, to) : 0; }
    void UpdateActions(int stage) override { m_window.UpdateActions(stage); }
    void RefreshStages() override
    {
        if (!m_window.CurrentNavigator)
            return;
        m_window.CurrentNavigator->RefreshViews(true);
        m_window.CurrentNavigator->RefreshReports(true);
    }

private:
    TFrmMain &m_window;
    bool m_resumed = false;
};

// Gives each registered module an action and a menu entry, then adds the launchers whose modules
// have not registered. The connected lambdas keep the module and launcher pointers, so those
// entries must outlive the window.
void TFrmMain::AddModuleActions()
{
    for (const St_ModuleAction *module : RegisteredActions()) {
        const St_LauncherDef *launcher = FindLauncher(module->Def.Name);
        QAction *action = MakeAction(module->Def.Name, [this, module, launcher] {
            // The action's right is asked before its handler runs.
            const St_ActionDef &def = launcher ? launcher->Def : module->Def;
            // A negative Right means that no right is asked. For a module with a launcher, the
            // launcher's definition decides, not the module's.
            if (!module->Run || (def.Right >= 0 && !CheckAccessRight(def.Right, true)))
                return;
            ClMainLauncherHost host(*this);
            if (launcher) {
                RunLauncher(*launcher, *module, host);
                return;
            }
            // The optional keeps the bracket alive until the lambda ends for modules marked Busy.
            // Reports are drawn during the module's run and paused again while the bracket still
            // holds.
            std::optional<ClBusyBracket> bracket;
            if (module->Busy) {
                bracket.emplace(*this);
                host.DrawReports(true);
            }
            module->Run(host.Context());
            if (bracket)
                host.DrawReports(false);
        });
        // Into the menu of that caption, made after the others when there is none.
        const QString caption = QString::fromStdString(launcher ? launcher->Menu : module->Menu);
        // The comparison is exact and includes the ampersand: "&Tools" joins the existing menu,
        // whereas "Tools" would start a second one at the end of the bar.
        QMenu *menu = nullptr;
        for (QAction *entry : menuBar()->actions())
            if (entry->menu() && entry->text() == caption)
                menu = entry->menu();
        if (!menu)
            menu = menuBar()->addMenu(caption);
        menu->addAction(action);
    }
    // The launchers of modules that have not registered: in their menus, disabled.
    for (const St_LauncherDef *launcher : UnlandedLaunchers()) {
        // Not made through MakeAction, so nothing is connected to it. UpdateActions goes through
        // the shell's and the registered modules' actions, so this one stays disabled. If no menu
        // has its caption, it is shown nowhere.
        auto *action = new QAction(QString::fromUtf8(launcher->Def.Caption), this);
        action->setObjectName(launcher->Def.Name);
        action->setToolTip(QString::fromUtf8(launcher->Def.Hint));
        action->setEnabled(false);
        m_actions[launcher->Def.Name] = action;
        for (QAction *entry : menuBar()->actions())
            if (entry->menu() && entry->text() == QString::fromUtf8(launcher->Menu))
                entry->menu()->addAction(action);
    }
}

// Records the stage, rebuilds the tree and brings the start guide, check marks and enabled states
// into line with it. Call it after each change of project or stage, with -1 once the project is
// gone.
bool TFrmMain::UpdateActions(int stage)
{
    CurrentStage = stage;
    NavigatorFrame1->RebuildTree();
    if (stage < 0) {
        if (m_dialogs.StartGuideStep)
            m_dialogs.StartGuideStep(0, 0);
        ApplyShowReport();
    } else {
        // The gel image can be switched while another project is open, so the mark is taken again
        // from the session's setting.
        Action("actShowGelImage")->setChecked(FragConfig.CurrentShowGelImage);
        if (m_dialogs.StartGuideStep) {
            m_dialogs.StartGuideStep(2, 2);
            if (stage == 1)
                m_dialogs.StartGuideStep(3, 3);
        }
        ApplyShowReport();
    }
    if (m_dialogs.StartGuideApplicationLink) {
        // A called MLPA project offers its analysis from the guide.
        QPointer<QAction> mlpa;
        // The link needs a project at stage 1 or later and the MLPA analysis type. If no such
        // action was made, the pointer stays null and the guide is given an empty link, which
        // replaces an earlier one.
        if (stage >= 1 && CurrentNavigator &&
            IsAnalysisType(CurrentNavigator->Project.AnalysisType, En_AnalysisType::MLPA))
            mlpa = Action("actMLPA");
        if (mlpa)
            m_dialogs.StartGuideApplicationLink(mlpa->text().toStdString(), [mlpa] {
                if (mlpa)
                    mlpa->trigger();
            });
        else
            m_dialogs.StartGuideApplicationLink({}, nullptr);
    }
    // Table entries without an action are skipped.
    for (const St_ActionDef &def : ShellActions())
        if (QAction *action = Action(def.Name))
            action->setEnabled(IsActionEnabledAt(def, stage));
    // Has to follow the loop, which sets this action from the table alone; here it also depends on
    // the comment dialog being present.
    Action("actSetComments")->setEnabled(stage >= 0 && m_dialogs.EditProjectComments);
    return true;
}

void TFrmMain::UpdateCaption()
{
    std::string name;
    if (CurrentNavigator)
        name = CurrentNavigator->Project.GetFileName(nullptr, false);
    setWindowTitle(QString::fromStdString(MainWindowCaption(CurrentNavigator != nullptr, name)));
}

void TFrmMain::PushRecentProject()
{
    // Must run while the project is still open, since its path and options are read from it;
    // CloseProject calls it before deleting the navigator.
    if (!CurrentNavigator)
        return;
    ClProject &project = CurrentNavigator->Project;
    const std::string path = project.GetFileName(nullptr, true);
    ::PushRecentProject(FragConfig.RecentProjects, path);
    RebuildRecentMenu();
    // Options are remembered from projects past stage 0, so closing a project that was just
    // imported does not replace those of the last one that was run.
    if (project.GetStage() > 0)
        FragConfig.SetLastProjectOption(project);
}

// The list is cleaned before the tags are handed out, because OpenRecentProject uses a tag as an
// index into the same list. Hiding the entries first keeps old ones from showing when the list has
// become shorter; with six items and four entries, the last two are left out.
void TFrmMain::RebuildRecentMenu()
{
    CleanRecentList(FragConfig.RecentProjects);
    for (QAction *item : mnuRecentProject)
        item->setVisible(false);
    const std::vector<St_RecentMenuItem> items = RecentMenuItems(FragConfig.RecentProjects);
    for (std::size_t k = 0; k < items.size() && k < mnuRecentProject.size(); ++k) {
        mnuRecentProject[k]->setText(QString::fromStdString(items[k].Caption));
        mnuRecentProject[k]->setData(items[k].Tag);
        mnuRecentProject[k]->setVisible(true);
    }
}

// Takes over a navigator that must not be null. The assignment deletes a previous one, so callers
// close the old project first, while the frame can still let go of it.
void TFrmMain::InstallNavigator(std::unique_ptr<ClProjectNavigator> navigator)
{
    CurrentNavigator = std::move(navigator);
    CurrentNavigator->MakeCurrent();
    NavigatorFrame1->SetNavigator(CurrentNavigator.get());
    UpdateCaption();
}

// False means the user cancelled the save question and the old project is still open. The last
// settings are applied after installation, when the navigator is already current.
bool TFrmMain::CreateNavigator()
{
    if (!CloseProject(true))
        return false;
    auto navigator = std::make_unique<ClProjectNavigator>(pnSampleView);
    InstallNavigator(std::move(navigator));
    CurrentNavigator->ApplyLastSettings();
    return true;
}

// Returns false just when the user cancels the save question. Pass ask as false where it has
// already been asked or where the project is to be dropped.
bool TFrmMain::CloseProject(bool ask)
{
    if (CurrentNavigator) {
        if (ask && AskSaveModified(CurrentNavigator->Project, SaveThroughWindow, this) == En_CloseAnswer::Cancelled)
            return false;
        // The order matters: the toolbar is detached and the recent list written while the project
        // exists, the frame lets go of the navigator, and then it is deleted. The caption and
        // actions follow, once CurrentNavigator is null.
        pnSampleView->ToolBarHost().Detach();
        PushRecentProject();
        NavigatorFrame1->SetNavigator(nullptr);
        CurrentNavigator.reset();
        UpdateCaption();
        UpdateActions(-1);
    }
    // Told even when no project was open, so the library editors hold no project after any close
    // that went through.
    if (m_dialogs.LibraryProjectChanged)
        m_dialogs.LibraryProjectChanged(nullptr);
    return true;
}

// Asks about unsaved changes before reading, and replaces the open project after the read has
// succeeded.
bool TFrmMain::OpenProjectFile(const std::string &path)
{
    if (CurrentNavigator && AskSaveModified(CurrentNavigator->Project, SaveThroughWindow, this) ==
                                En_CloseAnswer::Cancelled)
        return false;
    // The file is read into a navigator of its own, so that a file that cannot
    // be read leaves the open project as it was.
    const bool wasModified = CurrentNavigator && CurrentNavigator->Project.Modified;
    auto navigator = std::make_unique<ClProjectNavigator>(pnSampleView);
    if (!navigator->ReadProject(path)) {
        // The failed navigator is deleted before the old one is made current again. The modified
        // flag is put back to its value from before the read, so the attempt does not change
        // whether a save is offered later.
        navigator.reset();
        if (CurrentNavigator) {
            CurrentNavigator->MakeCurrent();
            CurrentNavigator->Project.Modified = wasModified;
            CurrentNavigator->ShowStageView(false);
        }
        return false;
    }
    // No question here, since it was answered above; asking again could cancel halfway.
    CloseProject(false);
    InstallNavigator(std::move(navigator));
    // Shown after installation, because by then the old views are gone and the tree belongs to the
    // new navigator.
    CurrentNavigator->ShowReadProject();
    if (m_dialogs.LibraryProjectChanged)
        m_dialogs.LibraryProjectChanged(&CurrentNavigator->Project);
    UpdateActions(CurrentNavigator->Project.GetStage());
    UpdateCaption();
    return true;
}

// Repeats the picker until a path is settled. An empty result means cancelled. The project's own
// file, or a name not yet in use, is accepted at once; any other existing file needs a Yes, and No
// opens the picker again.
std::string TFrmMain::ChooseSavePath(const std::string &proposed)
{
    const std::string own = CurrentNavigator->Project.GetFileName(nullptr, true);
    for (;;) {
        const std::string path = m_dialogs.ChooseProjectToSave(proposed);
        // With the error code, exists does not throw; a path it cannot check counts as not
        // existing.
        std::error_code error;
        if (path.empty() || path == own || !std::filesystem::exists(path, error))
            return path;
        if (ShowMessage("File " + path + " already exists, replace it?", "Wanrnning", En_MsgIcon::Warning,
                        En_MsgButtons::YesNo) == En_MsgResult::Yes)
            return path;
    }
}

// True means the file was written. A missing project, a refused right, a cancelled picker and a
// failed write each give false, and the save question at closing relies on this answer too.
bool TFrmMain::SaveProject()
{
    if (!CurrentNavigator || !CheckAccessRight(Right_SaveProject, true))
        return false;
    ClProject &project = CurrentNavigator->Project;
    const std::string path = ChooseSavePath(project.IsUntitled() ? std::string("Untitled.BXF")
                                                                 : project.GetFileName(nullptr, true));
    if (path.empty())
        return false;
    if (!project.WriteProjectFile(path))
        return false;
    // The project takes the new path after the write has succeeded, so a failed save keeps the old
    // name.
    project.GetFileName(&path, true);
    // The root node takes the new name; the selection, and with it the
    // shown view, stays.
    if (ClTreeItem *root = CurrentNavigator->RootItem) {
        root->Text = project.GetFileName(nullptr, false);
        NavigatorFrame1->ItemChanged(nullptr);
    }
    UpdateCaption();
    return true;
}

bool TFrmMain::OpenData()
{
    if (!m_dialogs.ImportData)
        return false;
    ClBusyBracket busy(*this);
    St_ImportRequest request;
    request.NewProject = true;
    // Offers the files of the last import again. The dialog runs before CreateNavigator, so
    // cancelling it leaves the open project alone.
    request.Files = m_importFiles;
    if (!m_dialogs.ImportData(request))
        return false;
    if (!CreateNavigator())
        return false;
    m_importFiles = request.Files;
    // With no files chosen, the new project stays open and empty.
    if (request.Files.empty())
        return true;
    std::vector<int16_t> flags(request.Files.size(), 0);
    // When no project can be made from the files, the new one is closed without a question. The
    // result is still true, as the old project has been closed by then.
    if (!CurrentNavigator->CreateProject(request.Files, flags)) {
        CloseProject(false);
        return true;
    }
    if (request.WantsGrouping) {
        // Files and groups share their index, and CreateProject sets the flag of each file it
        // took. With flags 1, 0, 1 the groups 0 and 2 are kept. The pointers lead into request, so
        // they are good just within this method.
        std::vector<const St_GroupInfo *> groups;
        for (std::size_t i = 0; i < request.Groups.size() && i < flags.size(); ++i)
            if (flags[i])
                groups.push_back(&request.Groups[i]);
        if (CurrentNavigator->Project.Samples.SetGroupInfo(groups))
            CurrentNavigator->Project.Samples.SortSamples();
    }
    UpdateActions(0);
    return true;
}

bool TFrmMain::OpenRecentProject(int tag)
{
    ClBusyBracket busy(*this);
    // A copy is needed: opening closes the current project, which rewrites the recent list while
    // the path from it is still in use.
    const std::vector<std::string> list = FragConfig.RecentProjects;
    if (tag < 0 || tag >= static_cast<int>(list.size()) || list[static_cast<std::size_t>(tag)].empty())
        return false;
    return OpenProjectFile(list[static_cast<std::size_t>(tag)]);
}

// The right is asked for just when RunNeedsReRunRight says so; a first run of an untitled project
// passes without it.
bool TFrmMain::MayRun()
{
    if (!CurrentNavigator)
        return false;
    const ClProject &project = CurrentNavigator->Project;
    return !RunNeedsReRunRight(project.IsUntitled(), project.GetStage()) || CheckAccessRight(Right_ReRun, true);
}

void TFrmMain::RunCommand(bool wizard)
{
    if (!MayRun())
        return;
    ClProject &project = CurrentNavigator->Project;
    ClBusyBracket busy(*this);
    // The wizard form shows the run options first, and a false answer ends the command before
    // anything runs. The other form runs with the options the project has.
    if (wizard && !CurrentNavigator->EditRunOptions(true))
        return;
    // Registers the progress window with the error handler, so that an exception during the run
    // closes it and does not leave it over the main window.
    if (ErrorProcessDlg)
        ErrorProcessDlg->SetFormToClose(dynamic_cast<QWidget *>(ProgressDlg->GetView()));
    CurrentNavigator->RunProject();
    UpdateActions(project.GetStage());
}

void TFrmMain::AddSamplesCommand()
{
    if (!CurrentNavigator || !m_dialogs.ImportData || !CheckAccessRight(Right_AddSamples, true))
        return;
    ClBusyBracket busy(*this);
    // Works on a copy, which grows just when the samples were really added, so a cancelled or
    // failed attempt does not change what the next import proposes.
    std::vector<std::string> kept = m_importFiles;
    St_ImportRequest request;
    request.NewProject = false;
    if (m_dialogs.ImportData(request) && !request.Files.empty()) {
        std::vector<int16_t> flags(request.Files.size(), 0);
        if (CurrentNavigator->AddSamples(request.Files, flags)) {
            UpdateActions(CurrentNavigator->Project.GetStage());
            kept.insert(kept.end(), request.Files.begin(), request.Files.end());
        }
    }
    m_importFiles = kept;
}

void TFrmMain::SampleGroupingCommand()
{
    if (!CurrentNavigator)
        return;
    ClBusyBracket busy(*this);
    if (!CurrentNavigator->Project.Samples.GroupByFileName(false))
        return;
    // Grouping is kept as a setting before the samples are sorted again.
    FragConfig.DoSampleGrouping = true;
    CurrentNavigator->ResortSamples();
    UpdateActions(CurrentStage);
}

void TFrmMain::ToggleSampleCommand()
{
    if (!CurrentNavigator || !CheckAccessRight(Right_EnableDisable, true))
        return;
    ClSample *sample = NavigatorFrame1->GetSelectedSample();
    if (!sample)
        return;
    NavigatorFrame1->SetTreeUpdates(false);
    // The second argument is the wanted state: a disabled sample passes true and becomes enabled.
    // Result 0 means nothing to redraw, any other value refreshes the reports, and 2 also brings
    // the actions to the project's stage.
    const int result = CurrentNavigator->ToggleSampleEnabled(sample, sample->Status.Disabled);
    if (result == 2)
        UpdateActions(CurrentNavigator->Project.GetStage());
    if (result != 0)
        CurrentNavigator->RefreshReports(true);
    // Must be reached after the pause above; a return added in between would leave the tree
    // without updates.
    NavigatorFrame1->SetTreeUpdates(true);
}

void TFrmMain::SortSamplesCommand()
{
    if (!CurrentNavigator || !m_dialogs.SortOptions || !m_dialogs.SortOptions())
        return;
    CurrentNavigator->ResortSamples();
    UpdateActions(CurrentStage);
}

void TFrmMain::AutoIdentifyCommand()
{
    if (!CurrentNavigator)
        return;
    for (ClSample *sample : CurrentNavigator->Project.Samples.GetVector())
        sample->AutoIdentifyType();
    SampleTypesChanged();
}

void TFrmMain::SetSampleTypeCommand(uint8_t type)
{
    ClSample *sample = NavigatorFrame1->GetSelectedSample();
    if (!sample || !CurrentNavigator)
        return;
    sample->Status.SampleType = type;
    SampleTypesChanged();
}

// Needs an open project; both callers test for one. A sample's type shows in the views, reports
// and tree alike, so each of them is refreshed.
void TFrmMain::SampleTypesChanged()
{
    CurrentNavigator->RefreshViews(true);
    CurrentNavigator->RefreshReports(true);
    CurrentNavigator->UpdateItemStates();
    NavigatorFrame1->ItemChanged(nullptr);
}

void TFrmMain::EditSampleCommentsCommand()
{
    ClSample *sample = NavigatorFrame1->GetSelectedSample();
    if (!sample || !CurrentNavigator || !m_dialogs.EditSampleComments || !CheckAccessRight(Right_CommentSamples, true))
        return;
    // The sample's one comment text, stored with the project.
    if (m_dialogs.EditSampleComments(sample->DisableReason))
        CurrentNavigator->Project.Modified = true;
}

void TFrmMain::ExportElectropherogramCommand()
{
    // The right comes first, so a refusal is reported even when no project is open.
    if (!CheckAccessRight(Right_ExportTrace, true) || !CurrentNavigator)
        return;
    IStageView *alleleView = CurrentNavigator->GetView(1);
    // A missing allele view, a project still at stage 0 or a missing callback all end in the same
    // message.
    if (CurrentNavigator->GetStageIndex(nullptr) > 0 && alleleView && m_dialogs.ExportElectropherogram)
        m_dialogs.ExportElectropherogram(CurrentNavigator->Project, *alleleView);
    else
        ShowMessage("Allele data not available.", "Error");
}

// Runs each time the popup menu opens. The shortcuts work without it, so the commands behind them
// test the sample and project again themselves.
void TFrmMain::PopupOpening()
{
    const ClSample *sample = NavigatorFrame1->GetSelectedSample();
    miSampleInfo->setEnabled(sample && m_dialogs.SampleInfo);
    miDisable->setEnabled(sample != nullptr);
    miComment->setEnabled(sample && m_dialogs.EditSampleComments);
    SetSampelType1->setEnabled(sample != nullptr);
    miDisable->setText(sample && sample->Status.Disabled ? "Enable" : "Disable");
    miSortByWell->setEnabled(CurrentNavigator && m_dialogs.SortOptions);
    miAutoIdentify->setEnabled(CurrentNavigator != nullptr);
}

void TFrmMain::SetShowNavigator(bool show)
{
    Action("actShowNavigate")->setChecked(show);
    pnlNavigator->setVisible(show);
    Splitter1->setHandleWidth(show ? 3 : 1);
}

// The constructor calls this before any project exists; then it sets just the setting and the
// check mark.
void TFrmMain::SetShowGelImage(bool show)
{
    FragConfig.CurrentShowGelImage = show;
    Action("actShowGelImage")->setChecked(show);
    if (CurrentNavigator)
        if (IStageView *view = CurrentNavigator->GetCurrentView())
            view->ShowGelImage(show);
}

void TFrmMain::ApplyShowReport()
{
    // The check mark is the source here, so code that wants another state sets the mark first and
    // then calls this.
    FragConfig.CurrentShowReport = Action("actShowReport")->isChecked();
    if (CurrentNavigator)
        if (IStageView *view = CurrentNavigator->GetCurrentView())
            view->ShowReport(FragConfig.CurrentShowReport);
}

void TFrmMain::SetWizardVisible(bool visible)
{
    Action("actMagicWizard")->setChecked(visible);
    if (m_dialogs.ShowStartGuide)
        m_dialogs.ShowStartGuide(visible);
}

void TFrmMain::SetBusy(bool busy)
{
    const bool was = m_busyDepth > 0;
    // Counts nested calls: going 0 to 1 disables the controls, 1 to 2 and back to 1 changes
    // nothing, and 1 to 0 enables them again. Each true needs one false, or the window stays
    // disabled.
    m_busyDepth += busy ? 1 : -1;
    const bool isBusy = m_busyDepth > 0;
    if (isBusy == was)
        return;
    EnableControls(!isBusy);
    if (m_dialogs.StartGuideBusy)
        m_dialogs.StartGuideBusy(isBusy);
}

void TFrmMain::EnableControls(bool enabled)
{
    // Not the window itself: that would disable the dialogs it owns.
    centralWidget()->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
}

void TFrmMain::CreateLoginGuard()
{
    // The host is made first because the guard is built from its hooks.
    SecurityHost = std::make_unique<ClQtSecurityHost>();
    LoginGuard = std::make_unique<ClSoftwareSecurity>("PLXT", "Brindlecorex Plexotrace", SecurityHost->Hooks());
    LoginGuard->Start();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt sends show events again whenever the window is shown after being hidden, but the login,
    // the guide and the start project belong to the first one.
    if (m_shown)
        return;
    m_shown = true;
    CreateLoginGuard();
    SetWizardVisible(!FragConfig.ClassicMode);
    // The login guard already exists here, so a project named on the command line opens after it
    // has started. Just the first argument is looked at.
    if (!m_arguments.empty() && IsProjectFileArgument(m_arguments.front())) {
        ClBusyBracket busy(*this);
        OpenProjectFile(m_arguments.front());
    }
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // Cancelling the save question keeps the window open.
    if (!CloseProject(true)) {
        event->ignore();
        return;
    }
    if (isMaximized() || isMinimized()) {
        FragConfig.Left = FragConfig.Top = FragConfig.Width = FragConfig.Height = -1;
    } else {
        const QRect bounds = geometry();
        FragConfig.Left = bounds.left();
        FragConfig.Top = bounds.top();
        FragConfig.Width = bounds.width();
        FragConfig.Height = bounds.height();
    }
    // Written after CloseProject, which has put the closed project into the recent list and stored
    // its options.
    FragConfig.SaveConfig();
    event->accept();
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Sees the key presses of the whole application. Those sent while another window is active, or
    // to a widget in another window, pass through untouched.
    if (event->type() != QEvent::KeyPress || !isActiveWindow())
        return QMainWindow::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int code = key->key();
    const bool paging = code == Qt::Key_PageUp || code == Qt::Key_PageDown || code == Qt::Key_Home || code == Qt::Key_End;
    if (paging) {
        const bool textControl = qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
                                 qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QTextEdit *>(widget) ||
                                 qobject_cast<QPlainTextEdit *>(widget);
        // False lets a text field have Home and End for its own cursor. Page Up and Page Down go
        // to the project tree even from a text field.
        if ((code == Qt::Key_Home || code == Qt::Key_End) && textControl)
            return false;
        return NavigatorFrame1->TreeViewKeyDown(code, key->modifiers());
    }
    const bool arrow = code == Qt::Key_Left || code == Qt::Key_Right || code == Qt::Key_Up || code == Qt::Key_Down;
    if (arrow && (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ShiftModifier) && CurrentNavigator)
        if (IReportFrame *report = CurrentNavigator->GetCurrentReport()) {
            // Left, right, up and down become 1, 2, 3 and 4, so Alt+Up sends 3. Returning true
            // uses the key up; without a report, or with Shift held, it takes its normal way.
            report->MoveCurrentCell(code == Qt::Key_Left ? 1 : code == Qt::Key_Right ? 2 : code == Qt::Key_Up ? 3 : 4);
            return true;
        }
    return QMainWindow::eventFilter(watched, event);
}
