// The module seam proven by a module that lives in the tests only: it runs to
// its own stage in the main window with its view, report, print form and
// action, its chunk goes into the project file and comes back, and without it
// the same file opens with every other sample datum intact.
#include "app/project/ProgressModel.h"
#include "app/ui/DlgProgress.h"
#include "app/ui/FrmMain.h"
#include "common/AbifTestTraces.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "shell/MainWindowSupport.h"
#include "moduleseam/AnalysisTypes.h"
#include "modules/PeakCountModule.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "reports/ui/ReportFrame.h"
#include "settings/FragConfig.h"
#include "sample/SampleFixtures.h"
#include "security/SecurityTestSupport.h"
#include "security/core/AccessRights.h"
#include "views/overlay_qt/OverlayViewDlg.h"
#include "views/stage_qt/StageViewFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

class ClSeamEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_argv[0] = m_name;
        m_app = new QApplication(m_argc, m_argv);
        m_progress = new TProgressDlg(*ProgressDlg);
    }
    void TearDown() override
    {
        delete m_progress;
        delete m_app;
    }

private:
    char m_name[20] = "module_seam_tests";
    int m_argc = 1;
    char *m_argv[2] = {nullptr, nullptr};
    QApplication *m_app = nullptr;
    TProgressDlg *m_progress = nullptr;
};

[[maybe_unused]] const auto *const environment = ::testing::AddGlobalTestEnvironment(new ClSeamEnvironment);

// Every datum of every sample that the program keeps without the module: the
// sample record and the sample's own chunks, as the project file holds them.
std::vector<std::string> SampleData(ClProject &project)
{
    std::vector<std::string> data;
    for (ClSample *sample : project.Samples.GetVector()) {
        std::ostringstream out(std::ios::binary);
        ClSample::WriteToStream(out, *sample);
        for (const std::string &tag : ClSample::ChunkTags())
            ClSample::WriteChunk(out, *sample, tag.c_str());
        data.push_back(std::move(out).str());
    }
    return data;
}

std::vector<int> PeakCounts(ClProject &project)
{
    std::vector<int> counts;
    for (ClSample *sample : project.Samples.GetVector()) {
        const peakcount::St_Result *result = peakcount::ResultOf(*sample);
        counts.push_back(result ? result->Peaks : -2);
    }
    return counts;
}

std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QMenu *MenuOf(QMainWindow &window, const QString &caption)
{
    for (QAction *entry : window.menuBar()->actions())
        if (entry->menu() && entry->text() == caption)
            return entry->menu();
    return nullptr;
}

class ModuleSeamGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::filesystem::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql",
                                   folder.File("UserDatabase.sql"));
        // The finished event log is closed; any other modal window would stop the
        // test: it is a failure and is closed.
        QObject::connect(&modalCloser, &QTimer::timeout, [] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *progress = dynamic_cast<TProgressDlg *>(modal)) {
                progress->btnCancel->click();
            } else if (modal) {
                ADD_FAILURE() << "modal window " << modal->windowTitle().toStdString();
                modal->close();
            }
        });
        modalCloser.start(50);
        peakcount::Calls() = {};
        RegisterModules({RegisterRawDataModule, RegisterAlleleModule, RegisterOverlayModule,
                         peakcount::RegisterPeakCountModule});
        InstallStageViews();
        SetRunOptionsEditor([this](ClProject &project, bool) {
            project.ChangePanel(panel.get());
            project.SetSizeStandard(standard.get());
            project.SetStandardColor(4);
            project.Options = IdentifilerOptions();
            project.AnalysisType = analysisType;
            project.SetReferenceSample(0);
            return true;
        });
        St_ShellDialogs dialogs;
        dialogs.ImportData = [](St_ImportRequest &request) {
            request.Files = IdentifilerRunPaths();
            return true;
        };
        dialogs.ChooseProjectToSave = [this](const std::string &) { return path; };
        dialogs.ChooseProjectToOpen = [this](const std::string &) { return path; };
        dialogs.PrintReport = [](ClProject &project, IStageView &view) { PrintReportOfView(project, view); };
        window = std::make_unique<TFrmMain>(dialogs);
        ASSERT_TRUE(ShowMainWindow(*window, QSize(1600, 1000)));
    }
    void TearDown() override
    {
        CloseMainWindow(window);
        SetStageViewFactory({});
        SetReportFrameFactory({});
        SetRunOptionsEditor({});
        for (const char *module : {"Raw Data", "Allele Call", "Overlay View", peakcount::ModuleName})
            UnregisterModule(module);
    }

    ClProject &Project() { return window->GetNavigator()->Project; }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    QTimer modalCloser;
    std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    int analysisType = peakcount::AnalysisType;
    std::string path = folder.File("plate.BXF");
    std::unique_ptr<TFrmMain> window;
};

TEST_F(ModuleSeamGuiTest, TheModuleRunsToItsStageWithItsViewReportPrintFormAndAction)
{
    window->Action("actImportData")->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    // The module's stage follows the built-in ones in the tree.
    ASSERT_EQ(window->GetNavigator()->StageItems.size(), 4u);
    EXPECT_EQ(window->GetNavigator()->StageItems[3]->Text, "Peak Count");
    QAction *action = window->Action("actPeakCount");
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled());
    QMenu *applications = MenuOf(*window, "Applications");
    ASSERT_NE(applications, nullptr);
    EXPECT_TRUE(applications->actions().contains(action));
    EXPECT_TRUE(applications->actions().contains(window->Action("actOverlayView")));

    window->Action("actRunProject")->trigger();
    ASSERT_EQ(window->GetCurrentStage(), peakcount::Stage);
    EXPECT_EQ(Project().GetStage(), peakcount::Stage);
    EXPECT_TRUE(messages.shown.empty());

    // Its view is shown, with a line per sample; the ladder has no called peaks of its own.
    auto *view = window->findChild<QWidget *>("PeakCountView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(window->pnSampleView->IsCoverShown());
    const std::vector<int> counts = PeakCounts(Project());
    ASSERT_EQ(counts.size(), 4u);
    for (int count : counts)
        EXPECT_GE(count, 0);
    auto *list = view->findChild<QListWidget *>("lstPeakCounts");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->text().toStdString(),
              Project().Samples.GetItem(1)->GetDisplayName(false) + ": " + std::to_string(counts[1]) + " peaks");

    // Its report grid is a derived core on the generic report frame.
    auto *report = dynamic_cast<TReportFrame *>(window->GetNavigator()->GetCurrentReport());
    ASSERT_NE(report, nullptr);
    const std::string text = report->Core.GetReportText();
    EXPECT_EQ(text.rfind("Peak Count Report\n", 0), 0u) << text;
    EXPECT_NE(text.find("Analysis Type: Peak Count\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(counts[1])), std::string::npos);
    EXPECT_EQ(report->Core.Grid.GetRowCount(), 1 + report->Core.Samples.size());
    window->GetNavigator()->Project.GetFileName(&path, true);
    EXPECT_EQ(report->Core.GetDefaultFileName(), folder.File("plate") + "_PeakCountReport");

    if (!window->Action("actShowReport")->isChecked())
        window->Action("actShowReport")->trigger();
    EXPECT_TRUE(report->isVisible());
    QTest::qWait(50);
    SaveScreenshot(*window, "module_seam_stage_1600");
    window->resize(940, 640);
    QTest::qWait(50);
    SaveScreenshot(*window, "module_seam_stage_940");

    // Its action is enabled at its stage and gets the project's stage.
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(peakcount::Calls().ActionRuns, 1);
    EXPECT_EQ(peakcount::Calls().ActionStage, peakcount::Stage);
    // "&Print Report" prints with the print form of the shown stage.
    window->Action("actPrint")->trigger();
    EXPECT_EQ(peakcount::Calls().Prints, 1);
    EXPECT_EQ(peakcount::Calls().PrintedSamples.size(), 4u);
}

TEST_F(ModuleSeamGuiTest, ItsChunkIsSavedAndReadAndWithoutTheModuleEveryOtherDatumStays)
{
    window->Action("actImportData")->trigger();
    window->Action("actRunProject")->trigger();
    ASSERT_EQ(window->GetCurrentStage(), peakcount::Stage);
    const std::vector<int> counts = PeakCounts(Project());
    window->Action("actSaveProject")->trigger();
    ASSERT_FALSE(Project().Modified);
    const std::string saved = FileBytes(path);
    EXPECT_NE(saved.find("PkCt"), std::string::npos);

    // Reopened with the module: the counts come back from the chunk.
    ASSERT_TRUE(window->OpenProjectFile(path));
    EXPECT_EQ(PeakCounts(Project()), counts);
    const std::vector<std::string> withModule = SampleData(Project());

    // Opened as a program without the module: its chunk is skipped, the rest is the same.
    window->CloseProject(false);
    UnregisterModule(peakcount::ModuleName);
    ASSERT_TRUE(window->OpenProjectFile(path));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->GetNavigator()->StageItems.size(), 3u);
    EXPECT_EQ(PeakCounts(Project()), std::vector<int>(4, -2));
    EXPECT_EQ(SampleData(Project()), withModule);
    EXPECT_EQ(Project().AnalysisType, peakcount::AnalysisType);
    // Saved again it keeps everything but the module's chunks.
    const std::string again = folder.File("again.BXF");
    ASSERT_TRUE(Project().WriteProjectFile(again));
    EXPECT_EQ(FileBytes(again).find("PkCt"), std::string::npos);
    ASSERT_TRUE(window->OpenProjectFile(again));
    EXPECT_EQ(SampleData(Project()), withModule);
}

TEST_F(ModuleSeamGuiTest, ARegisteredModuleLeavesTheFilesOfTheOtherTypesAsTheyWere)
{
    analysisType = IdentifilerAnalysisType;
    window->Action("actImportData")->trigger();
    window->Action("actRunProject")->trigger();
    // A built-in type goes to allele calling, as without the module.
    ASSERT_EQ(window->GetCurrentStage(), StageNumber(En_Stage::AlleleCall));
    ASSERT_TRUE(Project().WriteProjectFile(folder.File("with.BXF")));
    UnregisterModule(peakcount::ModuleName);
    ASSERT_TRUE(Project().WriteProjectFile(folder.File("without.BXF")));
    EXPECT_EQ(FileBytes(folder.File("with.BXF")), FileBytes(folder.File("without.BXF")));
}

TEST_F(ModuleSeamGuiTest, StoredProjectFilesOpenAndSaveAsTheyWere)
{
    // Project files saved before the modules had a seam, with every module registered.
    for (const char *name : {"run.BXF", "samples.BXF"}) {
        const std::string stored = std::string(PLEXO_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_project/" + name;
        ClProject project;
        ASSERT_TRUE(ReadProjectFile(project, stored)) << name;
        const std::string saved = folder.File(std::string("saved_") + name);
        ASSERT_TRUE(project.WriteProjectFile(saved)) << name;
        EXPECT_EQ(FileBytes(saved), FileBytes(stored)) << name;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ModuleSeamGuiTest, ItsSettingsSectionIsItsOwnExchangeWithTheSettingsFile)
{
    peakcount::Settings().MinimumPeaks = 7;
    ClFragConfig config;
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(ClIniFile(ClFragConfig::GetIniFileName()).ReadInteger("PeakCount", "MinimumPeaks", 0), 7);
    peakcount::Settings().MinimumPeaks = 3;
    config.LoadConfig();
    EXPECT_EQ(peakcount::Settings().MinimumPeaks, 7);

    // A program without the module keeps the section's lines as it keeps unknown ones.
    UnregisterModule(peakcount::ModuleName);
    ASSERT_TRUE(config.SaveConfig());
    const ClIniFile ini(ClFragConfig::GetIniFileName());
    EXPECT_EQ(ini.ReadInteger("PeakCount", "MinimumPeaks", 0), 7);
    EXPECT_EQ(ini.ReadInteger("Trisomy", "AnalysisStyle", -1), -1);
}

// With protection on, a reviewer without the action's right: the action is
// refused before its handler runs.
TEST(ModuleSeamRightsGuiTest, AModuleActionAsksItsRightFirst)
{
    ClSecurityTestFolder folder;
    folder.CreateDatabase();
    {
        ClAccountManage manager;
        ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
        AddStaffAccounts(manager);
        RightsMatrix rights{};
        manager.GetRights(rights);
        rights[0][peakcount::ActionRight] = 0;
        ASSERT_EQ(manager.SetAccessRights(rights, false), 0);
    }
    ClRecordingMessageSink messages;
    ClScriptedSecurityDialogs security;
    security.loginSteps.push_back({"reviewer", "reviewer-pass"});
    peakcount::Calls() = {};
    RegisterModule(peakcount::RegisterPeakCountModule);
    {
        TFrmMain window(St_ShellDialogs{});
        FragConfig.DoSecurityProtect = true;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_NE(window.GetSecurity(), nullptr);
        QAction *action = window.Action("actPeakCount");
        ASSERT_NE(action, nullptr);
        action->setEnabled(true);
        action->trigger();
        EXPECT_EQ(peakcount::Calls().ActionRuns, 0);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, AccessRefusedMessage(peakcount::ActionRight));
    }
    FragConfig.DoSecurityProtect = false;
    UnregisterModule(peakcount::ModuleName);
}

} // namespace
