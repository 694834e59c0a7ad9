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
    const std::set<std::string> always = {"actOpenProject", "actExit",        "actImportData",       "actCloseAll",
                                          "actShowNavigate", "actAbout",      "actShowReport",       "actMagicWizard",
                                          "actPedFileNameMatch", "actLastEvent", "actHelp",            "actAccount",
                                          "actPanelEditor",  "actSizeEditor", "actExportElectropherogram"};
    std::set<std::string> open = always;
    open.insert({"actSaveProject", "actShowGelImage", "actSettings", "actRunProject", "actAutoRun", "actSetComments",
                 "actAddSamples", "actSampleGrouping"});
    std::set<std::string> sized = open;
    sized.insert({"actSaveReport", "actPrint", "actOverlayView"});
    EXPECT_EQ(EnabledAt(-1), always);
    EXPECT_EQ(EnabledAt(0), open);
    EXPECT_EQ(EnabledAt(1), sized);
    EXPECT_EQ(EnabledAt(2), sized);
    UnregisterModule("Overlay View");
    EXPECT_EQ(FindShellAction("actOverlayView"), nullptr);
}

TEST(ShellActionsTest, RightsOfTheActions)
{
    struct Case {
        const char *name;
        int right;
    } cases[] = {{"actSaveProject", 16}, {"actSaveReport", 16}, {"actRunProject", 8}, {"actAutoRun", 8},
                 {"actAddSamples", 14},  {"actSetComments", 15}, {"actSettings", 9},  {"actOpenProject", -1},
                 {"actExportElectropherogram", 19}};
    for (const Case &c : cases) {
        const St_ActionDef *action = FindShellAction(c.name);
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->Right, c.right) << c.name;
    }
    EXPECT_EQ(FindShellAction("actNoSuchAction"), nullptr);
    EXPECT_FALSE(FindShellAction("actSaveReport")->Rule != En_ActionRule::Hidden);
}

TEST(ShellActionsTest, ReRunIsAskedForEveryRunAfterTheFirst)
{
    EXPECT_FALSE(RunNeedsReRunRight(true, 0)); // a new project's first run
    EXPECT_TRUE(RunNeedsReRunRight(true, 1));  // unsaved, but already run
    EXPECT_TRUE(RunNeedsReRunRight(false, 0)); // opened from a file
    EXPECT_TRUE(RunNeedsReRunRight(false, 1));
}

TEST(RecentProjectsTest, PushKeepsTheNewestFourWithoutDuplicates)
{
    std::vector<std::string> list;
    for (const char *path : {"/p/a.BXF", "/p/b.BXF", "/p/c.BXF", "/p/d.BXF", "/p/e.BXF"})
        PushRecentProject(list, path);
    EXPECT_EQ(list, (std::vector<std::string>{"/p/b.BXF", "/p/c.BXF", "/p/d.BXF", "/p/e.BXF"}));
    PushRecentProject(list, "/p/c.BXF");
    EXPECT_EQ(list, (std::vector<std::string>{"/p/b.BXF", "/p/d.BXF", "/p/e.BXF", "/p/c.BXF"}));
    PushRecentProject(list, "/p/C.BXF"); // case-sensitive
    EXPECT_EQ(list.front(), "/p/d.BXF");
    PushRecentProject(list, "   ");
    EXPECT_EQ(list.size(), 4u);

    std::vector<std::string> edited = {"/p/x.BXF", "  ", "/p/y.BXF"};
    CleanRecentList(edited);
    EXPECT_EQ(edited, (std::vector<std::string>{"/p/x.BXF", "/p/y.BXF"}));
    const std::vector<St_RecentMenuItem> items = RecentMenuItems(edited);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Caption, "1 /p/y.BXF");
    EXPECT_EQ(items[0].Tag, 1);
    EXPECT_EQ(items[1].Caption, "2 /p/x.BXF");
    EXPECT_EQ(items[1].Tag, 0);
}

TEST(MainWindowTextTest, CaptionAndCommandLine)
{
    EXPECT_EQ(MainWindowCaption(false, "x.BXF"), "Plexotrace");
    EXPECT_EQ(MainWindowCaption(true, ""), "Plexotrace - Untitled");
    EXPECT_EQ(MainWindowCaption(true, "plate.BXF"), "Plexotrace - plate.BXF");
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
    EXPECT_EQ(messages.shown.size(), 2u);
}

struct SaveScript {
    bool succeeds = true;
    int calls = 0;
    ClProject *project = nullptr;
};

bool ScriptedSave(void *context)
{
    auto *script = static_cast<SaveScript *>(context);
    ++script->calls;
    if (script->succeeds)
        script->project->Modified = false;
    return script->succeeds;
}

TEST(SaveQuestionTest, SaveDiscardOrCancelForAModifiedProject)
{
    TempProgramFolder folder;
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
            EXPECT_EQ(messages.shown[0].text, "Save changes to Untitled?");
            EXPECT_EQ(messages.shown[0].buttons, En_MsgButtons::YesNoCancel);
        }
    }
}

struct Recorder {
    std::vector<int> calls;
    int handleAt = -1;
};

template <int N>
void Handler(void *object, QEvent &, bool &handled)
{
    auto *recorder = static_cast<Recorder *>(object);
    recorder->calls.push_back(N);
    if (recorder->handleAt == N)
        handled = true;
}

TEST(AppMsgManagerTest, ChainStopsAtTheFirstHandledMessage)
{
    AppMsgManager &hub = GetAppMsgManager();
    const int before = hub.GetCount();
    Recorder recorder;
    const St_AppMsgClosure one{&Handler<1>, &recorder}, two{&Handler<2>, &recorder}, three{&Handler<3>, &recorder};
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
    hub.Dispatch(event, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(recorder.calls, (std::vector<int>{1, 2}));

    UnregisterAppMsgHandler(7, two); // only the first of the two
    UnregisterAppMsgHandler(8, two); // owner differs: nothing
    recorder.calls.clear();
    recorder.handleAt = -1;
    handled = true; // the first handler is called whatever the flag held
    hub.Dispatch(event, handled);
    EXPECT_EQ(recorder.calls.front(), 1);
    handled = false;
    recorder.calls.clear();
    hub.Dispatch(event, handled);
    EXPECT_EQ(recorder.calls, (std::vector<int>{1, 2, 3}));
    UnregisterAppMsgHandler(7, one);
    UnregisterAppMsgHandler(7, two);
    UnregisterAppMsgHandler(8, three);
    EXPECT_EQ(hub.GetCount(), before);
}

TEST(ErrorReportTest, TextsAndProgramPosition)
{
    EXPECT_EQ(ErrorHandlerText("EConvertError", "'x' is not a valid number"),
              "Exception caught in class::EConvertError with the message:'x' is not a valid number");
    EXPECT_EQ(ErrorHandlerText("Exception", ""), "Exception caught in class::Exception with the message:");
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
        bool busy;
        std::array<bool, 4> enabled; // stages -1 to 2
    };
    constexpr std::array<bool, 4> always = {true, true, true, true}, called = {false, false, true, true};
    const std::vector<Case> cases = {
        {"actFamilyTree", "Applications", false, always},         {"actMLPA", "Applications", false, called},
        {"actTraceCompare", "Applications", true, called},        {"actForensic", "Applications", false, always},
        {"actOverlayView", "Applications", false, called},        {"actQuantitativeAnalysis", "Applications", true, called},
        {"actSNPAnalysis", "Applications", true, called},         {"actMSIAnalysis", "Applications", false, called},
        {"actAFLPCluster", "Applications", true, called},         {"actTrisomy", "Applications", true, called},
        {"actLOHAnalysis", "Applications", true, called},         {"actMS_MLPA", "Applications", true, called},
        {"actTilling", "Applications", true, always},             {"actLuminexMLPA", "&Tools", false, always},
        {"actProjectCompare", "&Tools", true, called},            {"actConvertText2SCF", "&Tools", true, always}};
    ASSERT_EQ(ModuleLaunchers().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const St_LauncherDef &launcher = ModuleLaunchers()[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(launcher.Def.Name, c.name);
        EXPECT_STREQ(launcher.Menu, c.menu);
        EXPECT_EQ(launcher.Busy, c.busy);
        EXPECT_EQ(launcher.Def.Right, -1);
        for (int stage = -1; stage <= 2; ++stage)
            EXPECT_EQ(IsActionEnabledAt(launcher.Def, stage), c.enabled[static_cast<std::size_t>(stage + 1)]) << stage;
    }
    // A registered module's action is no longer a launcher left disabled.
    const auto unlanded = [] {
        std::set<std::string> names;
        for (const St_LauncherDef *launcher : UnlandedLaunchers())
            names.insert(launcher->Def.Name);
        return names;
    };
    UnregisterModule("Overlay View");
    EXPECT_EQ(unlanded().size(), cases.size());
    RegisterModule(RegisterOverlayModule);
    EXPECT_EQ(unlanded().count("actOverlayView"), 0u);
    EXPECT_EQ(unlanded().size(), cases.size() - 1);
}
