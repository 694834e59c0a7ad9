#pragma once
// What the start guide asks of the main window, answered by its actions.

#include "app/dialogs_qt/StartGuide.h"

struct St_ShellDialogs;
class TFrmMain;

class ClStartGuideHost : public IStartGuideHost {
public:
    explicit ClStartGuideHost(TFrmMain &window) : m_window(window) {}

    QWidget *MainWindow() override;
    QPoint RightToolbarPos() override;
    void OpenProject() override;
    bool OpenData() override;
    std::vector<St_RecentItem> RecentProjects() override;
    void OpenRecentProject(int tag) override;
    void Run() override;
    void AutoRun() override;
    void PrintReport() override;
    void SaveProject() override;
    bool ShowClassicOptions() override;
    bool RunProject() override;
    void ApplyStage() override;
    bool HasProject() override;
    std::string TemplateName() override;
    bool IsMagicWizardChecked() override;
    void SetMagicWizardChecked(bool checked) override;
    void ForwardKey(QKeyEvent *event) override;
    void SuspendReportDrawing(bool suspend) override;
    void EnableMainWindow(bool enabled) override;

private:
    TFrmMain &m_window;
};

// The main window's hooks of the start guide: its visibility, its busy state,
// its stations and its application link. The guide is given once it exists; until then the hooks do nothing.
void SetStartGuideHooks(St_ShellDialogs &dialogs, TFrmMagic *const &guide);
