/*
 * Keeps a project, its analysis stages' views and reports, and the navigation tree in step. The
 * constructor asks the installed factories for a view and a report per stage, and these share the
 * stage number as index with StageItems, the tree's stage rows. CurrentStage selects what is
 * shown: commands change it, refresh the stages the project has reached, then call ShowStageView
 * to attach one view to the host. Views report chart changes back through ChartsChanged. The
 * factories must be installed before a navigator is constructed, because they are called only
 * there.
 */
#include "app/navigator/ProjectNavigator.h"

#include "app/project/ProgressModel.h"
#include "moduleseam/AnalysisTypes.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <algorithm>

// Points to a report owned by a navigator, or is null. RefreshReports, UpdateReports and
// RunStagesAndShow move it, and the navigator's destructor clears it if the report is its own.
IReportFrame *CurrentReportFrame = nullptr;

namespace {

// A function-local static is built on first use, so the hook can be set or read without regard to
// the initialization order of other globals. The three accessors below work the same way. An empty
// function means that nothing is installed.
TStageViewFactory &ViewFactory()
{
    static TStageViewFactory factory;
    return factory;
}

TReportFrameFactory &ReportFactory()
{
    static TReportFrameFactory factory;
    return factory;
}

TRunOptionsEditor &RunOptionsEditor()
{
    static TRunOptionsEditor editor;
    return editor;
}

TDisableReasonAsker &DisableReasonAsker()
{
    static TDisableReasonAsker asker;
    return asker;
}

// The reason given last since the program started.
std::string &LastDisableReason()
{
    static std::string reason;
    return reason;
}

// An installed asker decides alone, and the remembered reason is neither offered nor updated.
// Otherwise the input box starts from the last reason; cancelling it leaves both the remembered
// text and the caller's string unchanged.
bool AskDisableReason(std::string &reason)
{
    if (DisableReasonAsker())
        return DisableReasonAsker()(reason);
    std::string text = LastDisableReason();
    if (!InputQuery("Input Disable Reason", "Reason:", text))
        return false;
    LastDisableReason() = text;
    reason = text;
    return true;
}

// Gives null for a missing item and for root and stage rows, which carry no data. The cast relies
// on BuildTree storing nothing but ClSample pointers in Data.
ClSample *SampleOf(const ClTreeItem *item)
{
    return item ? static_cast<ClSample *>(item->Data) : nullptr;
}

} // namespace

// A new factory affects navigators constructed afterwards; existing ones keep the views they have.
void SetStageViewFactory(TStageViewFactory factory) { ViewFactory() = std::move(factory); }

void InstallRegisteredStageViews()
{
    // The registry is searched at each call, so stages registered after this installation are
    // still found. A stage with no definition, or with one that lacks the maker, yields null and
    // its slot stays empty.
    SetStageViewFactory([](int stage, ClProject &project) -> std::unique_ptr<IStageView> {
        const St_StageViewDef *def = FindRegisteredStageView(stage);
        return def && def->MakeView ? def->MakeView(project) : nullptr;
    });
    SetReportFrameFactory([](int stage, ClProject &project) -> std::unique_ptr<IReportFrame> {
        const St_StageViewDef *def = FindRegisteredStageView(stage);
        return def && def->MakeReport ? def->MakeReport(project) : nullptr;
    });
}
void SetReportFrameFactory(TReportFrameFactory factory) { ReportFactory() = std::move(factory); }
const TStageViewFactory &GetStageViewFactory() { return ViewFactory(); }
const TReportFrameFactory &GetReportFrameFactory() { return ReportFactory(); }
void SetRunOptionsEditor(TRunOptionsEditor editor) { RunOptionsEditor() = std::move(editor); }
void SetDisableReasonAsker(TDisableReasonAsker asker) { DisableReasonAsker() = std::move(asker); }

// Views and Reports get one slot per stage name, and a slot may stay null, so users of these
// arrays test the pointer. Stage 0 gets no report.
ClProjectNavigator::ClProjectNavigator(IViewHost *viewHost) : ViewHost(viewHost)
{
    Views.resize(Project.GetStageNames().size());
    Reports.resize(Views.size());
    for (int i = 0; i < StageCount(); ++i) {
        if (ViewFactory())
            Views[i] = ViewFactory()(i, Project);
        if (i > 0 && ReportFactory())
            Reports[i] = ReportFactory()(i, Project);
    }
    for (int i = 0; i < StageCount(); ++i) {
        if (!Views[i])
            continue;
        // The callback captures this navigator, so a view must not report changes after the
        // navigator is gone.
        Views[i]->SetChartsChanged(
            [this](IStageView *sender, ClSample *sample, int change) { ChartsChanged(sender, sample, change); });
        Views[i]->SetReportFrame(i > 0 ? Reports[i].get() : nullptr);
    }
    BuildTree();
    // BuildTree resets CurrentItem to null, so the root is selected only after it.
    CurrentItem = Roots.GetCount() ? Roots.GetItem(0) : nullptr;
}

// Global pointers are cleared only if they refer to this navigator's own report or project, so
// another navigator that has become current is not disturbed.
ClProjectNavigator::~ClProjectNavigator()
{
    for (const std::unique_ptr<IReportFrame> &report : Reports)
        if (report && CurrentReportFrame == report.get())
            CurrentReportFrame = nullptr;
    Reports.clear();
    for (std::unique_ptr<IStageView> &view : Views)
        if (view) {
            view->SetReportFrame(nullptr);
            view->AttachTo(nullptr);
        }
    Views.clear();
    // A project that stopped before allele calling does not replace the last options kept in
    // FragConfig.
    if (Project.GetStage() >= StageNumber(En_Stage::AlleleCall))
        FragConfig.SetLastProjectOption(Project);
    if (g_CurrentProject == &Project)
        SetCurrentProject(nullptr);
}

void ClProjectNavigator::MakeCurrent() { SetCurrentProject(&Project); }

void ClProjectNavigator::ApplyLastSettings()
{
    Project.FromTemplate(FragConfig.LastProjectTemplate);
    // Assigned after the template, so the last used options win over whatever the template has
    // set.
    Project.Options = FragConfig.LastProcOption;
    Project.TargetStage = 2;
}

// Null means either a stage out of range or a stage without a view; callers treat both alike.
IStageView *ClProjectNavigator::GetView(int stage) const
{
    return stage >= 0 && stage < StageCount() ? Views[stage].get() : nullptr;
}

IStageView *ClProjectNavigator::GetCurrentView() const { return GetView(CurrentStage); }

IReportFrame *ClProjectNavigator::GetCurrentReport() const
{
    return CurrentStage >= 0 && CurrentStage < StageCount() ? Reports[CurrentStage].get() : nullptr;
}

// A null item stands for the current stage. Stage rows and their direct children give the stage's
// index, and the root gives -1.
int ClProjectNavigator::GetStageIndex(const ClTreeItem *item) const
{
    if (!item)
        return CurrentStage;
    for (std::size_t i = 0; i < StageItems.size(); ++i)
        if (item == StageItems[i] || item->Parent == StageItems[i])
            return static_cast<int>(i);
    return -1;
}

// Rebuilds the tree from the project. Item pointers taken earlier, including those in StageItems,
// must not be used afterwards, and the open marks of the old rows are lost.
void ClProjectNavigator::BuildTree()
{
    Roots.Clear();
    CurrentItem = nullptr;
    StageItems.clear();
    std::string name = Project.GetFileName(nullptr, false);
    RootItem = AddItem(nullptr, ItemKind_Root, name.empty() ? "Untitled" : name, nullptr);
    const std::vector<std::string> &stageNames = Project.GetStageNames();
    StageItems.resize(stageNames.size());
    for (std::size_t i = 0; i < stageNames.size(); ++i) {
        StageItems[i] = AddItem(RootItem, ItemKind_Stage, stageNames[i], nullptr);
        std::vector<std::string> names;
        std::vector<ClSample *> samples;
        Project.GetStageItems(static_cast<int>(i), names, samples);
        // The shorter list sets the number of rows: 5 names with 4 samples give 4 rows.
        for (std::size_t k = 0; k < samples.size() && k < names.size(); ++k)
            AddItem(StageItems[i], ItemKind_Sample, names[k], samples[k]);
    }
}

// The first match decides the state: disabled, then the raw data stage, then sizing quality, where
// 2 is passed, 1 is check and any other value is not sized. Rows without a sample are left alone.
void ClProjectNavigator::UpdateItemState(int stage, ClTreeItem *item)
{
    const ClSample *sample = SampleOf(item);
    if (!sample)
        return;
    if (sample->Status.Disabled)
        item->State = ItemState_Disabled;
    else if (stage == StageNumber(En_Stage::RawData))
        item->State = ItemState_Raw;
    else
        switch (sample->GetSizingQuality()) {
        case 2: item->State = ItemState_Passed; break;
        case 1: item->State = ItemState_Check; break;
        default: item->State = ItemState_NotSized; break;
        }
    item->Prefix.clear();
    // A sample that is its own reference is marked as a ladder whatever its type says, so a
    // positive control in that role shows "LD: " and not "PC: ".
    if (sample->ReferenceSample == sample)
        item->Prefix = "LD: ";
    else
        switch (sample->Status.SampleType) {
        case SampleType_Ladder: item->Prefix = "LD: "; break;
        case SampleType_PositiveControl: item->Prefix = "PC: "; break;
        case SampleType_NegativeControl: item->Prefix = "NC: "; break;
        default: break;
        }
}

void ClProjectNavigator::UpdateItemStates()
{
    if (Roots.GetCount() == 0)
        return;
    for (std::size_t i = 0; i < StageItems.size(); ++i)
        for (ClTreeItem *item : StageItems[i]->Children.GetVector())
            UpdateItemState(static_cast<int>(i), item);
}

// Gives the caller a separate tree, cut down to the stages the project has reached. With no tree
// it returns false and leaves the output untouched.
bool ClProjectNavigator::CopyTree(ClPointerArray<ClTreeItem> &output)
{
    if (Roots.GetCount() == 0)
        return false;
    UpdateItemStates();
    output.Clear();
    ClTreeItem *copy = output.New();
    CopyItemTree(Roots.GetItem(0), copy);
    const int stage = Project.GetStage();
    // Deletes from the end so that the remaining indices stay valid. With six stage rows and the
    // project at stage 2, rows 5, 4 and 3 go and rows 0 to 2 stay.
    for (int i = copy->Children.GetCount() - 1; i > stage && i >= 0; --i)
        copy->Children.DeleteAt(i);
    return true;
}

// Detaches all views before attaching one, so two stages are not shown together. It also moves
// CurrentItem to the stage row; a caller that wants another row selected must set it afterwards.
void ClProjectNavigator::ShowStageView(bool openInitialCharts)
{
    for (const std::unique_ptr<IStageView> &view : Views)
        if (view)
            view->AttachTo(nullptr);
    // A stage that is out of range or not yet reached leaves the host without a view.
    if (CurrentStage < 0 || Project.GetStage() < CurrentStage || CurrentStage >= StageCount())
        return;
    IStageView *view = Views[CurrentStage].get();
    if (view) {
        view->SetReportFrame(Reports[CurrentStage].get());
        view->AttachTo(ViewHost);
    }
    if (CurrentStage >= static_cast<int>(StageItems.size()))
        return;
    ClTreeItem *stageItem = StageItems[CurrentStage];
    CurrentItem = stageItem;
    stageItem->Open = true;
    if (openInitialCharts && view)
        for (ClSample *sample : view->OpenInitialCharts())
            if (ClTreeItem *item = stageItem->FindByData(sample))
                item->Open = true;
}

// The sending view is identified by its pointer, and an unknown sender is ignored. If it belongs
// to another stage, that stage is shown first, without opening initial charts.
void ClProjectNavigator::ChartsChanged(IStageView *sender, ClSample *sample, int change)
{
    int index = -1;
    for (int i = 0; i < StageCount(); ++i)
        if (sender && Views[i].get() == sender)
            index = i;
    if (index < 0)
        return;
    if (index != CurrentStage) {
        CurrentStage = index;
        ShowStageView(false);
    }
    ClTreeItem *found = nullptr;
    if (sample && index < static_cast<int>(StageItems.size())) {
        CurrentItem = StageItems[index];
        found = StageItems[index]->FindByData(sample);
        // A change of 1 marks the row open; any other value marks it closed.
        if (found)
            found->Open = change == 1;
    }
    UpdateItemStates();
    NotifyItemChanged(found);
}

// Selects a row and, in mode 1, also opens or closes the chart of a sample row that has no
// children. The result is the row's open mark. Selecting the root sets CurrentStage to -1, which
// leaves no view attached.
bool ClProjectNavigator::SelectItem(ClTreeItem *item, int mode)
{
    if (!item)
        return false;
    const bool toggle = mode == 1 && item->Kind == ItemKind_Sample && item->Children.GetCount() == 0 && item->Data;
    const int stage = GetStageIndex(item);
    if (stage != CurrentStage) {
        CurrentStage = stage;
        ShowStageView(false);
    }
    // Done after the stage switch, so that the current view is the one belonging to the item's
    // stage.
    if (toggle) {
        ClSample *sample = SampleOf(item);
        IStageView *view = GetCurrentView();
        // A disabled sample can only be closed here, whatever its row shows.
        if (sample->Status.Disabled) {
            if (view)
                view->CloseChartByData(sample, true);
            item->Open = false;
        } else if (!item->Open) {
            // The row is marked open only if a view exists and reports that it opened the chart.
            item->Open = view && view->OpenChart(sample);
        } else {
            if (view)
                view->CloseChartByData(sample, true);
            item->Open = false;
        }
    }
    // Set last, because ShowStageView and ChartsChanged move CurrentItem to a stage row.
    CurrentItem = item;
    return item->Open;
}

int ClProjectNavigator::OpenItems(const std::vector<ClTreeItem *> &items)
{
    if (items.empty())
        return 0;
    ClRunCursorSetup hourglass;
    IStageView *view = GetCurrentView();
    if (!view)
        return 0;
    // ShowCharts gets one complete list, so the fixed charts are put in front of the requested
    // ones. The return value only says that charts were requested and is not a count.
    std::vector<ClSample *> samples = view->GetFixedCharts();
    for (const ClTreeItem *item : items)
        samples.push_back(SampleOf(item));
    view->ShowCharts(samples);
    return 1;
}

int ClProjectNavigator::CloseItems(const std::vector<ClTreeItem *> &items)
{
    if (items.empty())
        return 0;
    ClRunCursorSetup hourglass;
    IStageView *view = GetCurrentView();
    if (!view)
        return 0;
    // The closes pass false and are followed by a single UpdateLayout, so the whole batch is laid
    // out once between BeginUpdate and EndUpdate.
    view->BeginUpdate();
    for (const ClTreeItem *item : items)
        view->CloseChartByData(SampleOf(item), false);
    view->UpdateLayout();
    view->EndUpdate();
    return 1;
}

bool ClProjectNavigator::IsGrouped() { return FragConfig.DoSampleGrouping; }

int ClProjectNavigator::GetChartsPerPage() { return FragConfig.MaxChartInPage; }

// Shows the fixed charts together with the enabled samples of the item's group. The result counts
// group members only: with 2 fixed charts and a group of 4 with one disabled, 5 samples are passed
// on and 3 is returned. Without a view the count is still returned.
int ClProjectNavigator::OpenGroup(ClTreeItem *item)
{
    const ClSample *chosen = SampleOf(item);
    if (!chosen)
        return 0;
    ClRunCursorSetup hourglass;
    IStageView *view = GetCurrentView();
    std::vector<ClSample *> samples;
    if (view)
        samples = view->GetFixedCharts();
    int added = 0;
    for (ClSample *sample : Project.Samples.GetVector())
        if (!sample->Status.Disabled && sample->GroupInfo.GroupNumber == chosen->GroupInfo.GroupNumber) {
            samples.push_back(sample);
            ++added;
        }
    if (view)
        view->ShowCharts(samples);
    return added;
}

void ClProjectNavigator::GetOpenItems(std::vector<ClTreeItem *> &items)
{
    items.clear();
    IStageView *view = GetCurrentView();
    // A negative CurrentStage has no view, so this test also keeps the index below in range.
    if (!view || CurrentStage >= static_cast<int>(StageItems.size()))
        return;
    for (ClSample *sample : view->GetFixedCharts())
        if (ClTreeItem *item = StageItems[CurrentStage]->FindByData(sample))
            items.push_back(item);
}

// Goes through all stages' views, because the same sample can have a chart open in more than one.
void ClProjectNavigator::CloseSampleCharts(ClSample *sample)
{
    for (const std::unique_ptr<IStageView> &view : Views)
        if (view)
            view->CloseChartByData(sample, true);
}

// Project commands

void ClProjectNavigator::RefreshStagesUpTo(int last)
{
    // CurrentStage has to move along, since RefreshReports(false) works on the current stage only.
    // It ends on the last stage refreshed, and the callers' ShowStageView then shows that one.
    for (int i = 0; i <= last && i < StageCount(); ++i) {
        if (Views[i])
            Views[i]->RefreshAll();
        CurrentStage = i;
        RefreshReports(false);
    }
}

bool ClProjectNavigator::CreateProject(const std::vector<std::string> &paths, std::vector<int16_t> &flags)
{
    if (!Project.LoadSampleFiles(paths, flags))
        return false;
    CurrentStage = 0;
    // The samples get the project's settings before the view of stage 0 is refreshed from them.
    Project.ApplySettingsToSamples(nullptr);
    BuildTree();
    if (Views[0])
        Views[0]->RefreshAll();
    ShowStageView(true);
    return true;
}

bool ClProjectNavigator::AddSamples(const std::vector<std::string> &paths, std::vector<int16_t> &flags)
{
    if (!Project.AddSampleFiles(paths, flags))
        return false;
    // NotifyEnabled stays off until the rebuilt tree and views are ready. A return added in
    // between must switch it on again.
    NotifyEnabled = false;
    BuildTree();
    CurrentStage = 0;
    RefreshStagesUpTo(Project.GetStage());
    ShowStageView(true);
    NotifyEnabled = true;
    return true;
}

// Loads the project and builds the tree without refreshing a view; ShowReadProject does that as a
// second step. A failed read leaves stage and tree as they were.
bool ClProjectNavigator::ReadProject(const std::string &path)
{
    if (!ReadProjectFile(Project, path))
        return false;
    CurrentStage = 0;
    BuildTree();
    return true;
}

void ClProjectNavigator::ShowReadProject()
{
    NotifyEnabled = false;
    RefreshStagesUpTo(Project.GetStage());
    ShowStageView(true);
    NotifyEnabled = true;
}

// Without an installed editor, or when the editor returns false, the project is not marked as
// modified.
bool ClProjectNavigator::EditRunOptions(bool wizard)
{
    if (!RunOptionsEditor() || !RunOptionsEditor()(Project, wizard))
        return false;
    Project.Modified = true;
    return true;
}

// Checks the options, takes the panel and size standard from the libraries by name, then runs from
// stage 0 to the last stage of the analysis type. Failed options end the run before the project is
// marked modified. Both kinds of failure close the progress window and show the event log.
bool ClProjectNavigator::RunProject()
{
    ProgressDlg->Start("Data processing...", true);
    ProgressDlg->Show();
    ProgressDlg->AddEvent("Checking options...", 0, true);
    std::string reason;
    if (!Project.CheckOptions(reason, false)) {
        ProgressDlg->EndEvent(true, "Not Ready!");
        ProgressDlg->Close();
        ProgressDlg->ShowEventLog();
        return false;
    }
    ProgressDlg->EndEvent(true);
    Project.Modified = true;
    Project.TargetStage = AnalysisTypeLastStage(Project.AnalysisType);
    if (Project.CurrentPanel) {
        // The name is copied because ChangePanel may replace the panel it comes from.
        const std::string name = Project.CurrentPanel->GetPanelName();
        if (const ClPanel *library = GetPanelManager().FindPanel(name))
            Project.ChangePanel(library);
        else
            // A project from another machine keeps the panel it carries.
            ProgressDlg->AddEvent("Panel \"" + name + "\" is not in the panel library: the project's own copy is used.",
                                  -1, true);
    }
    if (Project.CurrentSizeStandard) {
        if (const ClSizeStandard *library = GetSizeManager().FindSizeStandard(Project.CurrentSizeStandard->Name))
            Project.SetSizeStandard(library);
        else
            Project.ApplySettingsToSamples(nullptr);
    }
    const bool result = RunStagesAndShow(0, Project.TargetStage);
    ProgressDlg->Close();
    if (!result)
        ProgressDlg->ShowEventLog();
    return result;
}

// Runs the stages and refreshes what they produced. The loop follows the stage actually reached,
// not the one asked for. A failed run refreshes nothing and just shows the starting stage, if the
// project still reaches it.
bool ClProjectNavigator::RunStagesAndShow(int from, int to)
{
    CurrentStage = from;
    const int before = Project.GetStage();
    if (!Project.RunStages(from, to)) {
        ShowStageView(false);
        return false;
    }
    // Set again so that the loop starts here whatever happened to CurrentStage during the run.
    CurrentStage = from;
    const int after = Project.GetStage();
    for (int i = from; i <= after && i < StageCount(); ++i) {
        if (CurrentStage >= 0 && CurrentStage < static_cast<int>(StageItems.size()))
            StageItems[CurrentStage]->Open = false;
        CurrentStage = i;
        // The report collects its samples before the view and the report itself are refreshed.
        CurrentReportFrame = Reports[i].get();
        if (CurrentReportFrame)
            CurrentReportFrame->CollectSamples();
        if (Views[i])
            Views[i]->RefreshAll();
        RefreshReports(false);
    }
    // Initial charts open only when the run took the project further: from stage 1 to 3 they do,
    // while a repeat that starts and ends at 3 leaves the charts alone.
    ShowStageView(before < after);
    return true;
}

// Returns 0 if nothing changed, 1 if rows and gel images were updated here, and 2 if allele
// calling was run again. After 2 the tree and views have not been refreshed, so that is left to
// the caller.
int ClProjectNavigator::ToggleSampleEnabled(ClSample *sample, bool enable)
{
    if (!sample)
        return 0;
    // Asked before the sample is touched, so declining leaves the project unchanged. The same
    // holds for a cancelled reason below.
    if (Project.GetStage() >= StageNumber(En_Stage::TraceCompare) &&
        ShowMessage("The result of trace comparison will be erased before enable/disable a sample, continue anyway?",
                    "Plexotrace", En_MsgIcon::Question, En_MsgButtons::YesNo) != En_MsgResult::Yes)
        return 0;
    if (enable) {
        sample->Enable();
    } else {
        std::string reason;
        if (!AskDisableReason(reason))
            return 0;
        sample->Disable(reason, 0);
    }
    Project.Modified = true;
    CloseSampleCharts(sample);
    if (Project.GetStage() >= StageNumber(En_Stage::TraceCompare)) {
        Project.RunStages(StageNumber(En_Stage::AlleleCall), StageNumber(En_Stage::AlleleCall));
        return 2;
    }
    ClRunCursorSetup hourglass;
    // The current stage is handled last. With 5 stages and stage 2 current, the order is 0, 1, 3,
    // 4, 2.
    std::vector<int> order;
    for (int s = 0; s < StageCount(); ++s)
        if (s != CurrentStage)
            order.push_back(s);
    if (CurrentStage >= 0 && CurrentStage < StageCount())
        order.push_back(CurrentStage);
    for (int s : order) {
        if (s < static_cast<int>(StageItems.size()))
            if (ClTreeItem *item = StageItems[s]->FindByData(sample)) {
                UpdateItemState(s, item);
                NotifyItemChanged(item);
            }
        if (Views[s])
            Views[s]->BuildGelImage();
    }
    return 1;
}

// Reorders the existing rows instead of rebuilding the tree, so item pointers and open marks
// survive. The rows follow each sample's Index, so the project's samples must be sorted first.
bool ClProjectNavigator::ResortSamples()
{
    Project.Samples.SortSamples();
    for (ClTreeItem *stage : StageItems) {
        std::vector<ClTreeItem *> &children = stage->Children.GetVector();
        std::stable_sort(children.begin(), children.end(), [](const ClTreeItem *a, const ClTreeItem *b) {
            return SampleOf(a)->Index < SampleOf(b)->Index;
        });
    }
    for (int i = 0; i <= Project.GetStage() && i < StageCount(); ++i)
        if (Views[i])
            Views[i]->BuildGelImage();
    return RefreshReports(true);
}

// Attaches the project and view to a report before refreshing it. The form for all reports covers
// the stages reached, leaves CurrentReportFrame alone and returns true. The other form makes the
// current stage's report the current one, and returns false if there is none, as at stage 0.
bool ClProjectNavigator::RefreshReports(bool all)
{
    if (all) {
        for (int i = 0; i <= Project.GetStage() && i < StageCount(); ++i)
            if (Reports[i]) {
                Reports[i]->AttachProject(Project, Views[i].get());
                Reports[i]->RefreshReport();
            }
        return true;
    }
    IReportFrame *report = GetCurrentReport();
    if (report) {
        report->AttachProject(Project, GetCurrentView());
        report->RefreshReport();
    }
    CurrentReportFrame = report;
    return report != nullptr;
}

// Unlike RefreshReports, this attaches nothing, so it relies on the reports having been attached
// before. The AutoSort setting is read once and applies to all reports updated in the call.
bool ClProjectNavigator::UpdateReports(bool all)
{
    const bool resort = FragConfig.AutoSort;
    if (all) {
        for (int i = 0; i <= Project.GetStage() && i < StageCount(); ++i)
            if (Reports[i])
                Reports[i]->UpdateReport(resort, false);
        return true;
    }
    IReportFrame *report = GetCurrentReport();
    if (report)
        report->UpdateReport(resort, false);
    CurrentReportFrame = report;
    return report != nullptr;
}

void ClProjectNavigator::RefreshViews(bool all)
{
    if (!all) {
        if (IStageView *view = GetCurrentView())
            view->ShowSelected(false);
        return;
    }
    // Stops at the stage the project has reached; views of later stages are left alone.
    for (int i = 0; i <= Project.GetStage() && i < StageCount(); ++i)
        if (Views[i])
            Views[i]->ShowSelected(false);
}
