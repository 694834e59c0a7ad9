#pragma once
// The object behind an open project: it owns the project, its tree, one view
// per stage and the report frames, and keeps them in step.

#include "app/navigator/StageView.h"
#include "app/navigator/TreeItem.h"
#include "app/project/Project.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The run-options dialog over the project (wizard: "Run Wizard", else
// "Project Option Settings"); writes the settings into the project and returns
// whether OK was pressed. Without an editor nothing is confirmed.
using TRunOptionsEditor = std::function<bool(ClProject &project, bool wizard)>;
void SetRunOptionsEditor(TRunOptionsEditor editor);

// Asks the reason for disabling a sample (in/out); false on Cancel. The
// default is the one-line input box.
using TDisableReasonAsker = std::function<bool(std::string &reason)>;
void SetDisableReasonAsker(TDisableReasonAsker asker);

class ClProjectNavigator : public ClNavigatable {
public:
    explicit ClProjectNavigator(IViewHost *viewHost);
    ~ClProjectNavigator() override;

    void BuildTree() override;
    void UpdateItemStates() override;
    bool CopyTree(ClPointerArray<ClTreeItem> &output) override;
    bool SelectItem(ClTreeItem *item, int mode) override;
    int OpenItems(const std::vector<ClTreeItem *> &items) override;
    int CloseItems(const std::vector<ClTreeItem *> &items) override;
    bool IsGrouped() override;
    int OpenGroup(ClTreeItem *item) override;
    int GetChartsPerPage() override;
    void GetOpenItems(std::vector<ClTreeItem *> &items) override;

    void MakeCurrent();
    void ApplyLastSettings();

    IStageView *GetView(int stage) const;
    IStageView *GetCurrentView() const;
    IReportFrame *GetCurrentReport() const;
    int GetStageIndex(const ClTreeItem *item) const;
    int GetCurrentStage() const { return CurrentStage; }

    void ChartsChanged(IStageView *sender, ClSample *sample, int change);
    void ShowStageView(bool openInitialCharts);
    void CloseSampleCharts(ClSample *sample);
    void UpdateItemState(int stage, ClTreeItem *item);

    // Project commands.
    bool CreateProject(const std::vector<std::string> &paths, std::vector<int16_t> &flags);
    bool AddSamples(const std::vector<std::string> &paths, std::vector<int16_t> &flags);
    // Reads the project file and builds the tree; the views are left alone.
    bool ReadProject(const std::string &path);
    // Fills the views with the project read, once it is the current project
    // (the views read the current project's panel).
    void ShowReadProject();
    bool EditRunOptions(bool wizard);
    bool RunProject();
    bool RunStagesAndShow(int from, int to);
    // 0 cancelled, 1 done, 2 done and the project fell back to stage 1.
    int ToggleSampleEnabled(ClSample *sample, bool enable);
    bool ResortSamples();
    bool RefreshReports(bool all);
    bool UpdateReports(bool all);
    void RefreshViews(bool all);

    ClTreeItem *RootItem = nullptr;
    std::vector<ClTreeItem *> StageItems;
    ClProject Project;

private:
    void RefreshStagesUpTo(int last);
    // The stages of the project: the built-in ones and the registered modules'.
    int StageCount() const { return static_cast<int>(Views.size()); }

    int CurrentStage = -1;
    std::vector<std::unique_ptr<IStageView>> Views;
    std::vector<std::unique_ptr<IReportFrame>> Reports;
    IViewHost *ViewHost = nullptr;
};
