// The main window's logic without widgets: action enabling, rights, the recent
// list, the title, the outside files, the save question, the message hub and
// the error handler's texts.
#include "app/project/Project.h"
#include "app/shell/AppMsgManager.h"
#include "app/shell/ErrorReport.h"
#include "app/shell/MainWindowLogic.h"
#include "app/shell/ModuleLaunchers.h"
#include "app/shell/ShellActions.h"
#include "views/overlay_qt/OverlayViewDlg.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <QEvent>

#include <array>
#include <set>

namespace {

// Asks the enabling rule about every shell action at one stage. The result is a set, so the
// comparisons below do not depend on the order in which the actions are listed.
std::set<std::string> EnabledAt(int stage)
{
    std::set<std::string> names;
    for (const St_ActionDef &action : ShellActions())
        if (IsActionEnabledAt(action, stage))
            names.insert(action.Name);
    return names;
}

TEST(ShellActionsTest, EnabledActionsByStage)
{
    // The overlay module adds its action to the shell's.
    RegisterModule(RegisterOverlayModule);
    // These names are enabled even at stage -1, where no project is open. The sets below grow from
    // this one: stage 0 adds the project actions, stage 1 adds report, print and overlay view, and
    // stage 2 adds nothing more.
    const std::set<std::string> always = {"actOpenProject", "actExit",        "actImportData",       "actCloseAll",
                                          "actShowNavigate", "actAbout",      "actShowReport",       "actMagicWizard",
                                          "actPedFileNameMatch", "actLastEvent", "actHelp",            "actAccount",
                                          "actPanelEditor",  "actSizeEditor", "actExportElectropherogram"};
    std::set<std::string> open = always;
    open.insert({"actSaveProject", "actShowGelImage", "actSettings", "actRunProject", "actAutoRun", "actSetComments",
                 "actAddSamples", "actSampleGrouping", "actOutputTraceData"});
    std::set<std::string> sized = open;
    sized.insert({"actSaveReport", "actPrint", "actOverlayView"});
    EXPECT_EQ(EnabledAt(-1), always);
    EXPECT_EQ(EnabledAt(0), open);
    EXPECT_EQ(EnabledAt(1), sized);
    EXPECT_EQ(EnabledAt(2), sized);
    // Modules are registered for the whole process, so the overlay is taken out again. The lookup
    // after it shows that the module's action leaves the shell's list together with the module.
    UnregisterModule("Overlay View");
    EXPECT_EQ(FindShellAction("actOverlayView"), nullptr);
}

TEST(ShellActionsTest, RightsOfTheActions)
{
    // The table pins the right number that each action carries; a changed number would put the
    // action under a different permission.
    struct Case {
        const char *name;
        int right;
    } cases[] = {{"actSaveProject", 16}, {"actSaveReport", 16}, {"actRunProject", 8}, {"actAutoRun", 8},
                 {"actAddSamples", 14},  {"actSetComments", 15}, {"actSettings", 9},  {"actOpenProject", -1},
                 {"actExportElectropherogram", 19}, {"actOutputTraceData", 19}};
    for (const Case &c : cases) {
        const St_ActionDef *action = FindShellAction(c.name);
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->Right, c.right) << c.name;
    }
    EXPECT_EQ(FindShellAction("actNoSuchAction"), nullptr);
    // The double negative requires the rule to be Hidden. The action still counts as enabled at
    // stages 1 and 2 in the test above, so Hidden does not mean disabled.
    EXPECT_FALSE(FindShellAction("actSaveReport")->Rule != En_ActionRule::Hidden);
}

// The right is not needed for just one of the four combinations, true with a count of 0. Either a
// project opened from a file or an earlier run is enough to require it.
TEST(ShellActionsTest, ReRunIsAskedForEveryRunAfterTheFirst)
{
    EXPECT_FALSE(RunNeedsReRunRight(true, 0)); // a new project's first run
    EXPECT_TRUE(RunNeedsReRunRight(true, 1));  // unsaved, but already run
    EXPECT_TRUE(RunNeedsReRunRight(false, 0)); // opened from a file
    EXPECT_TRUE(RunNeedsReRunRight(false, 1));
}

TEST(RecentProjectsTest, PushKeepsTheNewestFourWithoutDuplicates)
{
    // The list runs from oldest to newest. Five pushes into four places drop /p/a.BXF from the
    // front.
    std::vector<std::string> list;
    for (const char *path : {"/p/a.BXF", "/p/b.BXF", "/p/c.BXF", "/p/d.BXF", "/p/e.BXF"})
        PushRecentProject(list, path);
    EXPECT_EQ(list, (std::vector<std::string>{"/p/b.BXF", "/p/c.BXF", "/p/d.BXF", "/p/e.BXF"}));
    // A path already in the list moves to the end instead of being added twice, so nothing is
    // dropped here.
    PushRecentProject(list, "/p/c.BXF");
    EXPECT_EQ(list, (std::vector<std::string>{"/p/b.BXF", "/p/d.BXF", "/p/e.BXF", "/p/c.BXF"}));
    // The capital C makes this a new entry, so /p/b.BXF falls off the front and /p/d.BXF becomes
    // the oldest. A blank path after it is ignored and the four entries stay.
    PushRecentProject(list, "/p/C.BXF"); // case-sensitive
    EXPECT_EQ(list.front(), "/p/d.BXF");
    PushRecentProject(list, "   ");
    EXPECT_EQ(list.size(), 4u);

    // Cleaning removes entries made of blanks and keeps the order of the rest, as needed for a
    // list that may have been edited by hand.
    std::vector<std::string> edited = {"/p/x.BXF", "  ", "/p/y.BXF"};
    CleanRecentList(edited);
    EXPECT_EQ(edited, (std::vector<std::string>{"/p/x.BXF", "/p/y.BXF"}));
    const std::vector<St_RecentMenuItem> items = RecentMenuItems(edited);
    ASSERT_EQ(items.size(), 2u);
    // The menu shows the newest entry first while the list keeps it last. Tag holds the index in
    // the list, so of two entries the caption numbered 1 has Tag 1 and the caption numbered 2 has
    // Tag 0.
    EXPECT_EQ(items[0].Caption, "1 /p/y.BXF");
    EXPECT_EQ(items[0].Tag, 1);
    EXPECT_EQ(items[1].Caption, "2 /p/x.BXF");
    EXPECT_EQ(items[1].Tag, 0);
}

TEST(MainWindowTextTest, CaptionAndCommandLine)
{
    // Without an open project the file name is ignored. With one, an empty name is shown as
    // Untitled.
    EXPECT_EQ(MainWindowCaption(false, "x.BXF"), "Plexotrace");
    EXPECT_EQ(MainWindowCaption(true, ""), "Plexotrace - Untitled");
    EXPECT_EQ(MainWindowCaption(true, "plate.BXF"), "Plexotrace - plate.BXF");
    // The extension is compared without regard to case, and both BXF and bfp count. The last rows
    // need a real extension on the file itself: /d/BXF has no dot, and in /d.BXF/run the dot
    // belongs to the folder.
    struct Case {
        const char *argument;
        bool project;
    } cases[] = {{"/d/plate.BXF", true}, {"/d/plate.bfp", true}, {"plate.Bxf", true}, {"/d/run.fsa", false},
                 {"/d/BXF", false},       {"", false},             {"/d.BXF/run", false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsProjectFileArgument(c.argument), c.project) << c.argument;
}

TEST(MainWindowTextTest, MissingOutsideFilesAreReportedAndNotLaunched)
{
    // The program folder starts without either outside file, so each lookup must return an empty
    // path and show one message of its own.
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    EXPECT_EQ(HelpFilePath(), "");
    EXPECT_EQ(LoomcheckPath(), "");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Help file cannot be found!\nPlease make sure the file 'PlexotraceHelp.chm' is "
                                      "placed in the program directory.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    EXPECT_EQ(messages.shown[1].text,
              "Tool cannot be found!\nPlease make sure the file 'Loomcheck.exe' is placed in the program directory.");
    folder.WriteText("PlexotraceHelp.chm", "help");
    const std::string path = HelpFilePath();
    EXPECT_EQ(path, folder.File("PlexotraceHelp.chm"));
    // The count is still 2, so a lookup that succeeds shows nothing.
    EXPECT_EQ(messages.shown.size(), 2u);
}

// The script travels through the void pointer that AskSaveModified hands to its save callback. It
// sets the outcome, counts the calls and names the project to mark as saved.
struct SaveScript {
    bool succeeds = true;
    int calls = 0;
    ClProject *project = nullptr;
};

bool ScriptedSave(void *context)
{
    auto *script = static_cast<SaveScript *>(context);
    ++script->calls;
    // A failed save leaves Modified set, which is how the test can tell that unsaved work is still
    // reported as unsaved.
    if (script->succeeds)
        script->project->Modified = false;
    return script->succeeds;
}

TEST(SaveQuestionTest, SaveDiscardOrCancelForAModifiedProject)
{
    TempProgramFolder folder;
    // Each row gives the project's state, the scripted answer and the save's outcome, then what
    // must follow. An unmodified project gives Discarded with no question and no save, even though
    // Yes was scripted. A failed save gives Cancelled, so the caller does not close over unsaved
    // work. No gives Discarded but leaves Modified as it was.
    struct Case {
        bool modified;
        En_MsgResult answer;
        bool saveSucceeds;
        En_CloseAnswer expected;
        int saves;
        bool stillModified;
    } cases[] = {
        {false, En_MsgResult::Yes, true, En_CloseAnswer::Discarded, 0, false},
        {true, En_MsgResult::Yes, true, En_CloseAnswer::Saved, 1, false},
        {true, En_MsgResult::Yes, false, En_CloseAnswer::Cancelled, 1, true},
        {true, En_MsgResult::No, true, En_CloseAnswer::Discarded, 0, true},
        {true, En_MsgResult::Cancel, true, En_CloseAnswer::Cancelled, 0, true},
    };
    for (const Case &c : cases) {
        // The sink and the project are new for each row, so the message count and the Modified
        // flag cannot carry over from the row before.
        ClRecordingMessageSink messages;
        messages.answers = {c.answer};
        ClProject project;
        project.Modified = c.modified;
        SaveScript script{c.saveSucceeds, 0, &project};
        EXPECT_EQ(AskSaveModified(project, ScriptedSave, &script), c.expected);
        EXPECT_EQ(script.calls, c.saves);
        EXPECT_EQ(project.Modified, c.stillModified);
        EXPECT_EQ(messages.shown.size(), c.modified ? 1u : 0u);
        if (c.modified) {
            // The project was never given a file name, so the question calls it Untitled.
            EXPECT_EQ(messages.shown[0].text, "Save changes to Untitled?");
            EXPECT_EQ(messages.shown[0].buttons, En_MsgButtons::YesNoCancel);
        }
    }
}

// The handlers below are numbered from 1, so the default -1 means that none of them claims the
// message.
struct Recorder {
    std::vector<int> calls;
    int handleAt = -1;
};

// Each number makes a separate function, so closures for the same recorder still differ in their
// handler and can be unregistered one by one.
template <int N>
void Handler(void *object, QEvent &, bool &handled)
{
    auto *recorder = static_cast<Recorder *>(object);
    recorder->calls.push_back(N);
    // The handler only ever raises the flag and never clears it, so a flag that was true on entry
    // stays true unless the hub resets it.
    if (recorder->handleAt == N)
        handled = true;
}

TEST(AppMsgManagerTest, ChainStopsAtTheFirstHandledMessage)
{
    AppMsgManager &hub = GetAppMsgManager();
    // The hub is shared by the whole process and may already hold handlers. The count is compared
    // again at the end to show that the test removed all of its own.
    const int before = hub.GetCount();
    Recorder recorder;
    const St_AppMsgClosure one{&Handler<1>, &recorder}, two{&Handler<2>, &recorder}, three{&Handler<3>, &recorder};
    // A closure without a function is refused, while the same closure may be registered twice and
    // is then called twice. The first dispatch therefore gives 1, 2, 2, 3, in the order of
    // registration and across both owners.
    EXPECT_FALSE(RegisterAppMsgHandler(7, St_AppMsgClosure{nullptr, &recorder}));
    EXPECT_TRUE(RegisterAppMsgHandler(7, one));
    EXPECT_TRUE(RegisterAppMsgHandler(7, two));
    EXPECT_TRUE(RegisterAppMsgHandler(7, two));
    EXPECT_TRUE(RegisterAppMsgHandler(8, three));
    QEvent event(QEvent::None);
    bool handled = false;
    hub.Dispatch(event, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(recorder.calls, (std::vector<int>{1, 2, 2, 3}));

    recorder.calls.clear();
    recorder.handleAt = 2;
    // The first call of handler 2 claims the message, so neither its second registration nor
    // handler 3 is reached.
    hub.Dispatch(event, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(recorder.calls, (std::vector<int>{1, 2}));

    UnregisterAppMsgHandler(7, two); // only the first of the two
    UnregisterAppMsgHandler(8, two); // owner differs: nothing
    recorder.calls.clear();
    recorder.handleAt = -1;
    handled = true; // the first handler is called whatever the flag held
    hub.Dispatch(event, handled);
    // Just the first call is checked, because this dispatch began with the flag already true.
    EXPECT_EQ(recorder.calls.front(), 1);
    // The flag is cleared so that the next dispatch can show the whole chain. The result 1, 2, 3
    // proves that one copy of handler 2 went and that the call with owner 8 removed nothing.
    handled = false;
    recorder.calls.clear();
    hub.Dispatch(event, handled);
    EXPECT_EQ(recorder.calls, (std::vector<int>{1, 2, 3}));
    // The recorder is a local object, so every closure that points to it has to leave the hub
    // before the test returns.
    UnregisterAppMsgHandler(7, one);
    UnregisterAppMsgHandler(7, two);
    UnregisterAppMsgHandler(8, three);
    EXPECT_EQ(hub.GetCount(), before);
}

TEST(ErrorReportTest, TextsAndProgramPosition)
{
    EXPECT_EQ(ErrorHandlerText("EConvertError", "'x' is not a valid number"),
              "Exception caught in class::EConvertError with the message:'x' is not a valid number");
    // An empty message leaves the text ending at the colon, with nothing put in its place.
    EXPECT_EQ(ErrorHandlerText("Exception", ""), "Exception caught in class::Exception with the message:");
    // A position of -1 gives no text, while 0 is a real position and is reported. Taking the text
    // also uses it up: after 11 has been reported once, the second call returns an empty string.
    g_ProgramPosition = -1;
    EXPECT_EQ(TakeProgramPositionText(), "");
    g_ProgramPosition = 11;
    EXPECT_EQ(TakeProgramPositionText(), "Stop at: 11");
    EXPECT_EQ(TakeProgramPositionText(), "");
    g_ProgramPosition = 0;
    EXPECT_EQ(TakeProgramPositionText(), "Stop at: 0");
}

} // namespace

TEST(ModuleLaunchersTest, EveryLauncherByStageAndBusyStateAndTheOnesNotLanded)
{
    struct Case {
        const char *name;
        const char *menu;
        En_LauncherBusy busy;
        // The array index is the stage plus one, so stage -1 reads element 0 and stage 2 reads
        // element 3.
        std::array<bool, 4> enabled; // stages -1 to 2
    };
    // The second array stands for launchers that need called alleles: disabled at stages -1 and 0,
    // enabled at 1 and 2.
    constexpr std::array<bool, 4> always = {true, true, true, true}, called = {false, false, true, true};
    using B = En_LauncherBusy;
    const std::vector<Case> cases = {
        {"actFamilyTree", "Applications", B::Never, always},
        {"actMLPA", "Applications", B::Never, called},
        {"actTraceCompare", "Applications", B::Always, called},
        {"actForensic", "Applications", B::Never, always},
        {"actOverlayView", "Applications", B::Never, called},
        {"actQuantitativeAnalysis", "Applications", B::Always, called},
        {"actSNPAnalysis", "Applications", B::AfterChecks, called},
        {"actMSIAnalysis", "Applications", B::Never, called},
        {"actAFLPCluster", "Applications", B::Always, called},
        {"actTrisomy", "Applications", B::Always, called},
        {"actLOHAnalysis", "Applications", B::Always, called},
        {"actMS_MLPA", "Applications", B::WithProject, called},
        {"actTilling", "Applications", B::WithProject, always},
        {"actLuminexMLPA", "&Tools", B::Never, always},
        {"actProjectCompare", "&Tools", B::Always, called},
        {"actConvertText2SCF", "&Tools", B::Always, always}};
    // The sizes must match before the loop, since it reads both lists by the same index. The
    // comparison by index also fixes the order of the launchers, so a new one needs a row at the
    // same place here.
    ASSERT_EQ(ModuleLaunchers().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const St_LauncherDef &launcher = ModuleLaunchers()[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(launcher.Def.Name, c.name);
        EXPECT_STREQ(launcher.Menu, c.menu);
        EXPECT_EQ(launcher.Busy, c.busy);
        // This holds for each launcher in the table, so a launcher given a right of its own would
        // fail here.
        EXPECT_EQ(launcher.Def.Right, -1);
        for (int stage = -1; stage <= 2; ++stage)
            EXPECT_EQ(IsActionEnabledAt(launcher.Def, stage), c.enabled[static_cast<std::size_t>(stage + 1)]) << stage;
    }
    // A registered module's action is no longer a launcher left disabled.
    const auto unlanded = [] {
        // The set is built anew on each call, because the registrations below change what it has
        // to contain.
        std::set<std::string> names;
        for (const St_LauncherDef *launcher : UnlandedLaunchers())
            names.insert(launcher->Def.Name);
        return names;
    };
    // Removing the overlay first gives a known start, whatever an earlier test registered. All
    // launchers then count as not landed, and registering the one module lowers the count by
    // exactly one.
    UnregisterModule("Overlay View");
    EXPECT_EQ(unlanded().size(), cases.size());
    RegisterModule(RegisterOverlayModule);
    EXPECT_EQ(unlanded().count("actOverlayView"), 0u);
    EXPECT_EQ(unlanded().size(), cases.size() - 1);
}

namespace {

// The main window as a log of what the launchers asked of it.
class ClLoggingHost : public ILauncherHost {
public:
    // Each callback appends a short word and a space, so a test can compare the whole sequence of
    // calls as one string.
    std::string log;
    // This is a borrowed pointer. It refers to a project of the test, to the member fresh after
    // NewProject, or to nothing.
    ClProject *project = nullptr;
    int stage = -1;
    ClProject fresh;
    bool canMakeProject = true;

    St_ActionContext Context() override
    {
        St_ActionContext context;
        context.Project = project;
        // Without a project the stage is reported as -1 whatever the field holds, so a test cannot
        // describe a called stage with nothing open.
        context.Stage = project ? stage : -1;
        return context;
    }
    void SetBusy(bool busy) override { log += busy ? "busy+ " : "busy- "; }
    void DrawReports(bool draw) override { log += draw ? "draw+ " : "draw- "; }
    void ShowRefusal(const St_LauncherRefusal &refusal) override
    {
        log += "[" + refusal.Caption + ": " + refusal.Text + "] ";
    }
    void HideStartGuide() override { log += "guide "; }
    bool NewProject() override
    {
        log += "new ";
        // The attempt is logged in both cases, but a refusal leaves the current project and stage
        // untouched, as when the user keeps unsaved work.
        if (canMakeProject) {
            project = &fresh;
            stage = -1;
        }
        return canMakeProject;
    }
    void CloseProject() override
    {
        log += "close ";
        // Closing just forgets the pointer. The project belongs to the test or to this host and is
        // not destroyed here.
        project = nullptr;
    }
    bool RunStagesAndShow(int from, int to) override
    {
        log += "show" + std::to_string(from) + "-" + std::to_string(to) + " ";
        return true;
    }
    int RunStages(int from, int to) override
    {
        log += "run" + std::to_string(from) + "-" + std::to_string(to) + " ";
        // No stage is really run; the host answers with a fixed result so that the launcher's
        // follow-up steps can go on.
        return 1;
    }
    void UpdateActions(int stage) override { log += "update" + std::to_string(stage) + " "; }
    void RefreshStages() override { log += "refresh "; }
};

enum class En_Entry { Plain, Changes, Throws };

// The entries capture nothing, so they read their behaviour and their log from these two globals.
// The log pointer is used without a check and must point to a living string before an entry runs.
En_Entry g_entry = En_Entry::Plain;
std::string *g_entryLog = nullptr;

// A stand-in module with an entry for every launcher: it logs the project it got.
void RegisterStandInLaunchers(St_Module &module)
{
    module.Name = "Stand-in launchers";
    // Each action takes over the launcher's own definition and menu, so it can be found under the
    // launcher's name.
    for (const St_LauncherDef &launcher : ModuleLaunchers())
        module.Views.Actions.push_back({launcher.Def, launcher.Menu, [](const St_ActionContext &context) {
                                            *g_entryLog += context.Project ? "entry " : "entry(no project) ";
                                            // The entry is logged before the throw, so the
                                            // expected log shows that it was reached even when it
                                            // fails.
                                            if (g_entry == En_Entry::Throws)
                                                throw std::runtime_error("window failed");
                                            if (g_entry == En_Entry::Changes && context.Changed)
                                                *context.Changed = true;
                                        }});
}

} // namespace

TEST(ModuleLaunchersTest, ChecksMessagesBusyStateAndFollowUpsAroundTheModuleEntries)
{
    RegisterModule(RegisterStandInLaunchers);
    // A row sets up the project, its panel and analysis type and the entry's behaviour, then gives
    // the full log expected. An empty log means the launcher asked nothing of the host. For LOH
    // analysis without a project the busy state goes on and off, but no entry is called.
    struct Case {
        const char *action;
        bool project;
        int stage;
        bool panel;
        int32_t type;
        En_Entry entry;
        const char *log;
    };
    // A busy entry runs with report drawing on (draw+), paused again after it (draw-).
    const std::vector<Case> cases = {
        // Export Codis needs called alleles, with or without a project.
        {"actForensic", false, -1, true, 0, En_Entry::Plain, "[Error: Allele info not ready!] "},
        {"actForensic", true, 0, true, 0, En_Entry::Plain, "[Error: Allele info not ready!] "},
        {"actForensic", true, 1, true, 0, En_Entry::Plain, "entry "},
        // The panel is checked before the analysis type; busy only around the window.
        {"actSNPAnalysis", false, -1, true, 5, En_Entry::Plain, ""},
        {"actSNPAnalysis", true, 1, false, 0, En_Entry::Plain, "[Error: SNP analysis cannot run without a panel!] "},
        {"actSNPAnalysis", true, 1, true, 0, En_Entry::Plain,
         "[Error: SNP analysis can only be called by SNPlex or SnapShot!] "},
        {"actSNPAnalysis", true, 1, true, 5, En_Entry::Plain, "busy+ draw+ entry draw- busy- "},
        {"actSNPAnalysis", true, 2, true, 1, En_Entry::Plain, "busy+ draw+ entry draw- busy- "},
        // Tilling and MS-MLPA are busy only with a project; without one nothing happens.
        {"actTilling", false, -1, true, 0, En_Entry::Plain, ""},
        {"actTilling", true, 0, true, 0, En_Entry::Plain, "busy+ draw+ entry draw- busy- "},
        {"actMS_MLPA", true, 1, true, 0, En_Entry::Plain, "busy+ draw+ entry draw- busy- "},
        {"actMSIAnalysis", true, 1, true, 0, En_Entry::Plain, "entry "},
        {"actLOHAnalysis", false, -1, true, 0, En_Entry::Plain, "busy+ busy- "},
        // Luminex works in a project of its own, closed when it returns.
        {"actLuminexMLPA", false, -1, true, 0, En_Entry::Plain, "new entry close "},
        {"actLuminexMLPA", true, 2, true, 0, En_Entry::Plain, "new entry close "},
        // The pedigree runs without a project, the start guide hidden.
        {"actFamilyTree", false, -1, true, 0, En_Entry::Plain, "guide entry(no project) "},
        {"actConvertText2SCF", false, -1, true, 0, En_Entry::Plain, "busy+ draw+ entry(no project) draw- busy- "},
        // Trace comparison runs stages 1 to 2 after its entry and shows the project's stage.
        {"actTraceCompare", true, 1, true, 0, En_Entry::Plain, "busy+ draw+ entry draw- show1-2 update-1 busy- "},
        // Quantitative analysis: changed data (or a failed window) past allele calling runs calling again.
        {"actQuantitativeAnalysis", true, 2, true, 0, En_Entry::Plain, "busy+ draw+ entry draw- busy- "},
        {"actQuantitativeAnalysis", true, 2, true, 0, En_Entry::Changes, "busy+ draw+ entry draw- run1-1 update1 refresh busy- "},
        {"actQuantitativeAnalysis", true, 1, true, 0, En_Entry::Changes, "busy+ draw+ entry draw- refresh busy- "},
        {"actQuantitativeAnalysis", true, 2, true, 0, En_Entry::Throws, "busy+ draw+ entry draw- run1-1 update1 refresh busy- "},
    };
    // The panel is declared outside the loop because the projects only point to it and it must
    // outlive each of them.
    ClPanel panel;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " project " << c.project << " stage " << c.stage);
        ClProject project;
        project.CurrentPanel = c.panel ? &panel : nullptr;
        project.AnalysisType = c.type;
        ClLoggingHost host;
        host.project = c.project ? &project : nullptr;
        host.stage = c.stage;
        g_entry = c.entry;
        // Host and entry write to the same string, so the log shows where the entry falls between
        // the host's calls, for example after draw+ and before draw-.
        g_entryLog = &host.log;
        const St_ModuleAction *action = nullptr;
        // The loop has no break, so the last action registered under the name is the one used.
        for (const St_ModuleAction *registered : RegisteredActions())
            if (std::string(registered->Def.Name) == c.action)
                action = registered;
        ASSERT_NE(action, nullptr);
        const St_LauncherDef *launcher = FindLauncher(c.action);
        ASSERT_NE(launcher, nullptr);
        // For quantitative analysis at stage 2 with changed data, the entry comes first, then
        // draw-, then stage 1 is run again, and busy is switched off last. At stage 1 the same
        // change brings just a refresh.
        RunLauncher(*launcher, *action, host);
        EXPECT_EQ(host.log, c.log);
        if (launcher->OwnProject) {
            // No project is open afterwards, whatever was open before.
            EXPECT_EQ(host.project, nullptr);
        }
    }
    g_entryLog = nullptr;
    // An entry that throws elsewhere goes on to the caller's error handler.
    ClLoggingHost host;
    std::string log;
    g_entryLog = &log;
    g_entry = En_Entry::Throws;
    ClProject project;
    host.project = &project;
    host.stage = 1;
    const St_LauncherDef *msi = FindLauncher("actMSIAnalysis");
    for (const St_ModuleAction *registered : RegisteredActions()) {
        if (std::string(registered->Def.Name) == "actMSIAnalysis") {
            // The exception passes through RunLauncher here. In the table above, the same failure
            // in quantitative analysis is caught and treated like changed data.
            EXPECT_THROW(RunLauncher(*msi, *registered, host), std::runtime_error);
        }
    }
    // A launcher whose new project could not be made (unsaved work kept) does nothing more.
    ClLoggingHost kept;
    kept.canMakeProject = false;
    g_entryLog = &kept.log;
    g_entry = En_Entry::Plain;
    for (const St_ModuleAction *registered : RegisteredActions())
        if (std::string(registered->Def.Name) == "actLuminexMLPA")
            RunLauncher(*FindLauncher("actLuminexMLPA"), *registered, kept);
    // The log stops after the attempt: there is no entry, and also no close, which would have shut
    // the project the user chose to keep.
    EXPECT_EQ(kept.log, "new ");
    // The pointer is cleared because it refers to the log of a host that is destroyed at the end
    // of this test.
    g_entryLog = nullptr;
    UnregisterModule("Stand-in launchers");
}
