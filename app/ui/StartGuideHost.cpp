/*
 * Answers the start guide's requests by passing them to the main window, either by triggering one
 * of its named actions or by calling a method. Requests about the project first fetch the
 * navigator from the window; it is null when no project is open, and they then return false, an
 * empty string or do nothing. SetStartGuideHooks serves the opposite direction and lets the shell
 * reach the guide.
 */
#include "app/ui/StartGuideHost.h"

#include "app/shell/MainWindowLogic.h"
#include "app/shell/ShellActions.h"
#include "app/ui/FrmMain.h"
#include "reports/allele/ReportDrawing.h"
#include "security/core/AccessRights.h"
#include "settings/FragConfig.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolBar>

QWidget *ClStartGuideHost::MainWindow() { return &m_window; }

QPoint ClStartGuideHost::RightToolbarPos() { return m_window.ToolbarRight->mapTo(&m_window, QPoint(0, 0)); }

void ClStartGuideHost::OpenProject() { m_window.Action("actOpenProject")->trigger(); }

bool ClStartGuideHost::OpenData() { return m_window.OpenData(); }

std::vector<IStartGuideHost::St_RecentItem> ClStartGuideHost::RecentProjects()
{
    std::vector<St_RecentItem> items;
    for (const St_RecentMenuItem &item : RecentMenuItems(FragConfig.RecentProjects))
        items.push_back({item.Caption, true, item.Tag});
    return items;
}

void ClStartGuideHost::OpenRecentProject(int tag) { m_window.OpenRecentProject(tag); }

void ClStartGuideHost::Run() { m_window.Action("actRunProject")->trigger(); }

void ClStartGuideHost::AutoRun() { m_window.Action("actAutoRun")->trigger(); }

void ClStartGuideHost::PrintReport() { m_window.Action("actPrint")->trigger(); }

void ClStartGuideHost::SaveProject() { m_window.SaveProject(); }

// The guide's own run road asks the same rights as the main window's actions.
bool ClStartGuideHost::ShowClassicOptions()
{
    // The order of the tests matters: the options are opened only after a project, the right to
    // run and the right to set run options are all confirmed.
    ClProjectNavigator *navigator = m_window.GetNavigator();
    return navigator && m_window.MayRun() && CheckAccessRight(Right_SetRunOption, true) &&
           navigator->EditRunOptions(false);
}

// Needs the right to run but not the one for setting run options. False means that a test failed
// or that the run itself returned false.
bool ClStartGuideHost::RunProject()
{
    ClProjectNavigator *navigator = m_window.GetNavigator();
    return navigator && m_window.MayRun() && navigator->RunProject();
}

void ClStartGuideHost::ApplyStage()
{
    if (ClProjectNavigator *navigator = m_window.GetNavigator())
        m_window.UpdateActions(navigator->Project.GetStage());
}

bool ClStartGuideHost::HasProject() { return m_window.GetNavigator() != nullptr; }

std::string ClStartGuideHost::TemplateName()
{
    ClProjectNavigator *navigator = m_window.GetNavigator();
    return navigator ? navigator->Project.GetTemplateName() : std::string();
}

bool ClStartGuideHost::IsMagicWizardChecked() { return m_window.Action("actMagicWizard")->isChecked(); }

void ClStartGuideHost::SetMagicWizardChecked(bool checked) { m_window.SetWizardVisible(checked); }

// sendEvent delivers at once and does not take ownership, so the event remains the caller's.
void ClStartGuideHost::ForwardKey(QKeyEvent *event) { QCoreApplication::sendEvent(&m_window, event); }

void ClStartGuideHost::SuspendReportDrawing(bool suspend)
{
    if (suspend)
        ::SuspendReportDrawing();
    else
        ResumeReportDrawing();
}

void ClStartGuideHost::EnableMainWindow(bool enabled) { m_window.EnableControls(enabled); }

// The lambdas capture the caller's pointer variable by reference and read it at each call, so a
// guide created or cleared later is noticed. That variable must outlive the hooks; a temporary
// would leave them dangling.
void SetStartGuideHooks(St_ShellDialogs &dialogs, TFrmMagic *const &guide)
{
    dialogs.ShowStartGuide = [&guide](bool) {
        if (guide)
            guide->UpdateVisibility();
    };
    dialogs.StartGuideBusy = [&guide](bool busy) {
        if (guide)
            guide->SetBusy(busy);
    };
    dialogs.StartGuideStep = [&guide](int step, int reached) {
        if (guide)
            guide->ShowStep(step, reached);
    };
    dialogs.StartGuideApplicationLink = [&guide](const std::string &caption, std::function<void()> command) {
        if (guide)
            guide->SetApplicationLink(caption, std::move(command));
    };
}
