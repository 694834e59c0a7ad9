// The main window on the real widgets: the analyst's road from the run files
// to a saved project and back, the stage-driven actions, a damaged project
// file, a refused run file and Cancel during a run.
#include "settings/FragConfig.h"
#include "app/dialogs_qt/DlgDataImport.h"
#include "app/dialogs_qt/DlgOptions.h"
#include "app/dialogs_qt/DlgOptionsForm.h"
#include "app/dialogs_qt/StartGuide.h"
#include "app/project/ProgressModel.h"
#include "app/shell/ErrorReport.h"
#include "app/ui/AboutBox.h"
#include "app/ui/DlgProgress.h"
#include "app/ui/ErrorProcessDlg.h"
#include "app/shell/ShellActions.h"
#include "views/overlay_qt/OverlayViewDlg.h"
#include "views/stage_qt/StageViewFrame.h"
#include "app/ui/FrmMain.h"
#include "app/ui/StartGuideHost.h"
#include "model/io/TextTrace.h"
#include "model/sample/Sample.h"
#include "model/ui/Dlg_Text2SCF.h"
#include "common/AbifTestTraces.h"
#include "common/FileSizeLimit.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "common/TestFiles.h"
#include "MainWindowSupport.h"
#include "mlpa/PrtCnvMLPAProject.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewModule.h"
#include "modules/trisomy/ui/DlgTrisomy.h"
#include "modules/trisomy/ui/TrisomyModule.h"
#include "modules/trisomy/ui/TrisomyReportFrame.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "platform/messages/Messages.h"
#include "reports/allele/ReportDrawing.h"
#include "reports/print_qt/ReportSetupDialog.h"
#include "reports/print_qt/PrintRun.h"
#include "reports/ui/ReportFrame.h"
#include "sample/SampleFixtures.h"
#include "security/SecurityTestSupport.h"
#include "security/core/AccessRights.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLocale>
#include <QLabel>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTextEdit>
#include <QTimer>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Holds what the whole test program shares: one application object and the two long-lived dialogs.
// Qt allows one application at a time and needs it before a widget is made, so SetUp creates it
// first and TearDown deletes it last.
class ClShellTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The application keeps references to the argument count and array, so they are members
        // that outlive it. The name is copied into a writable buffer because Qt may change the
        // arguments, and the second entry stays null to end the list.
        m_argv[0] = m_name;
        app = new ClPlexoApplication(m_argc, m_argv);
        progress = new TProgressDlg(*ProgressDlg);
        errors = new TErrorProcessDlg;
    }
    void TearDown() override
    {
        delete errors;
        delete progress;
        delete app;
    }

    // Static, so that the helpers and tests below can reach the dialogs without holding the
    // environment object. Null until SetUp has run.
    static inline TProgressDlg *progress = nullptr;
    static inline TErrorProcessDlg *errors = nullptr;

private:
    char m_name[16] = "shell_gui_tests";
    int m_argc = 1;
    char *m_argv[2] = {nullptr, nullptr};
    QApplication *app = nullptr;
};

// Registered while globals are initialised, before the tests are run. GoogleTest takes ownership
// of the environment and deletes it, so nothing here may delete it.
const auto *const environment = ::testing::AddGlobalTestEnvironment(new ClShellTestEnvironment);

// Closes the finished event log whenever it is shown modally.
class ClEventLogCloser {
public:
    ClEventLogCloser()
    {
        // The log is shown in a nested event loop that blocks the code under test. The timer fires
        // inside that loop too, so it can close a dialog the test itself could not reach while it
        // waits.
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Compares with the shared progress dialog itself, so another modal dialog is left
            // alone, also when it lies on top of the log.
            if (QApplication::activeModalWidget() == ClShellTestEnvironment::progress) {
                ++closed;
                ClShellTestEnvironment::progress->btnCancel->click();
            }
        });
        m_timer.start();
    }
    // Number of times the log was closed. Tests compare it to learn whether an import or a run
    // left the log open for reading.
    int closed = 0;

private:
    QTimer m_timer;
};

// Acts once on the dialog of that class as soon as it is shown modally.
template <class Dialog>
class ClWhenShown {
public:
    // Must be built before the action that opens the dialog, since that action blocks until the
    // dialog is closed. The action given here therefore has to close the dialog itself, or the
    // test would hang.
    explicit ClWhenShown(std::function<void(Dialog &)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget())) {
                // Stopped before acting: the action may run the event loop, for example in
                // QTest::qWait, and the timer would otherwise call it again for the same dialog.
                // This also keeps the counter at 0 or 1.
                m_timer.stop();
                ++shown;
                m_act(*dialog);
            }
        });
        m_timer.start();
    }
    int shown = 0;

private:
    std::function<void(Dialog &)> m_act;
    QTimer m_timer;
};

// Picks an entry as a user would. Setting the index from code does not send the activated signal,
// so it is sent by hand for the handlers that wait for it. A missing text is a fatal failure, but
// it ends only this helper; the caller goes on.
void Choose(QComboBox *combo, const std::string &text)
{
    const int index = combo->findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The menu of the menu bar with that caption, or null.
QMenu *MenuOf(const QMainWindow &window, const QString &caption)
{
    // The caption is compared as stored, with its mnemonic mark, so the Tools menu has to be asked
    // for as "&Tools".
    for (QAction *menu : window.menuBar()->actions())
        if (menu->text() == caption)
            return menu->menu();
    return nullptr;
}

// Lists the navigator tree from top to bottom, one line per node, parents before children. Two
// spaces of indent per level let a test compare structure and captions at once: "Untitled", "  Raw
// Data", "    PC: Positive Control.fsa".
std::vector<std::string> TreeTexts(const TNavigatorFrame &frame)
{
    std::vector<std::string> texts;
    std::vector<QStandardItem *> stack;
    // Rows are pushed last to first, so the stack gives them back in the order shown. The children
    // below are pushed the same way.
    for (int r = frame.Model->rowCount() - 1; r >= 0; --r)
        stack.push_back(frame.Model->item(r));
    while (!stack.empty()) {
        QStandardItem *node = stack.back();
        stack.pop_back();
        // The depth is read from the parents: none gives 0 spaces, a parent without a parent gives
        // 2, and a deeper node gives 4. A fourth level would be indented like the third.
        texts.push_back(std::string(static_cast<std::size_t>(2 * (node->parent() ? node->parent()->parent() ? 2 : 1 : 0)),
                                    ' ') +
                        node->text().toStdString());
        for (int r = node->rowCount() - 1; r >= 0; --r)
            stack.push_back(node->child(r));
    }
    return texts;
}

// Returned as a set, so that the expected names can be written in whatever order and a difference
// shows the names that are missing or too many.
std::set<std::string> EnabledActions(const TFrmMain &window)
{
    std::set<std::string> names;
    for (const auto &[name, action] : window.Actions())
        if (action->isEnabled())
            names.insert(name);
    return names;
}

// One matching pixel is enough. Each channel may be off by up to 39, which allows for smoothed
// text edges: for a green of 128 the values 89 to 167 pass.
bool HasColouredPixels(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

// Gives each test a shown main window over its own program folder, with a panel and a size
// standard on disk and the dialogs replaced by fixed answers. A test steers it through the
// members: importList or useImportDialog for the files, savePath and openPath for the file
// dialogs, messages.answers for the questions. The managers, the run options editor and the module
// list are shared by the whole program, so TearDown has to put them back.
class MainWindowGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy_file(fs::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql", folder.File("UserDatabase.sql"));
        const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
        panelName = panel->GetPanelName();
        fs::create_directories(folder.File("Panel"));
        // Written as a file, as is the standard below, because the managers are emptied next: the
        // wizard's answers then have to find both by name in the program folder.
        ASSERT_TRUE(panel->SaveToFile(folder.File("Panel/BXPanel_Identifiler.xml")));
        const std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
        standardName = standard->Name;
        fs::create_directories(folder.File("SizeStd"));
        ASSERT_TRUE(standard->SaveToFile(folder.File("SizeStd/BXSize_LIZ.xml")));
        GetPanelManager().Clear();
        GetPanelManager().FileNames.Clear();
        GetSizeManager().Standards.Clear();
        GetSizeManager().FilePaths.Clear();

        runs = IdentifilerRunPaths();
        // Stands in for the run options dialog. It captures the fixture, so TearDown must remove
        // it before the fixture goes away.
        SetRunOptionsEditor([this](ClProject &project, bool wizard) {
            // Adds one only when the editor is opened as a wizard, so a call for plain options
            // does not count.
            wizardShown += wizard;
            // What the analyst picks in the wizard: the kit's panel and standard, the ladder, the options.
            project.ChangePanel(GetPanelManager().FindPanel(panelName));
            project.SetSizeStandard(GetSizeManager().FindSizeStandard(standardName));
            project.SetStandardColor(4);
            project.Options = IdentifilerOptions();
            project.AnalysisType = IdentifilerAnalysisType;
            project.SetReferenceSample(0);
            return true;
        });
        // Two ways to answer an import. Without a dialog set, the files offered by the program are
        // kept in lastOffered and replaced by importList. With one, the real dialog starts from
        // the offered files and its result is handed back; cancelling it returns false and leaves
        // the request unchanged.
        dialogs.ImportData = [this](St_ImportRequest &request) {
            if (!useImportDialog) {
                lastOffered = request.Files;
                request.Files = importList;
                return true;
            }
            useImportDialog->Result() = request.Files;
            if (useImportDialog->exec() != QDialog::Accepted)
                return false;
            request.Files = useImportDialog->Result();
            return true;
        };
        // These read the members at the time of the call, so a test can change the path between
        // two saves. An empty path counts as a cancelled dialog.
        dialogs.ChooseProjectToSave = [this](const std::string &) { return savePath; };
        dialogs.ChooseProjectToOpen = [this](const std::string &) { return openPath; };
        dialogs.MakeCover = [](QWidget *parent) -> QWidget * { return new TProgramCover(parent); };
        // The program's modules, as its entry registers them.
        RegisterModules({RegisterRawDataModule, RegisterAlleleModule, RegisterOverlayModule, RegisterTextConversionModule});
        // Built after the hooks are filled in and the modules registered. A test that changes the
        // hooks or adds a module later has to build the window anew with RebuildWindow.
        window = std::make_unique<TFrmMain>(dialogs);
        ASSERT_TRUE(ShowMainWindow(*window, QSize(940, 640)));
    }
    void TearDown() override
    {
        // The guide and the window go first, while the modules and the editor they may call still
        // exist. A test may have destroyed the window already, so this also runs with an empty
        // pointer.
        CloseGuideAndWindow();
        for (const char *module : {"Raw Data", "Allele Call", "Overlay View", "Text Conversion"})
            UnregisterModule(module);
        SetRunOptionsEditor({});
        GetPanelManager().Clear();
        GetPanelManager().FileNames.Clear();
        GetSizeManager().Standards.Clear();
        GetSizeManager().FilePaths.Clear();
    }

    // Valid only while a navigator exists, which is why tests assert it after an import. The
    // project belongs to the navigator: after a close or an open this returns another object, so a
    // reference must not be kept across them.
    ClProject &Project() { return window->GetNavigator()->Project; }

    // The four runs opened and run through the wizard's fixed answers.
    void ImportAndRunThePlate()
    {
        // A failed assertion ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well. On success the window stands at stage 1, with the project modified and
        // not yet saved.
        importList = runs;
        window->Action("actImportData")->trigger();
        window->Action("actRunProject")->trigger();
        ASSERT_EQ(window->GetCurrentStage(), 1);
    }

    // A new window over the fixture's dialogs as changed by the test.
    void RebuildWindow(QSize size)
    {
        // The old window is destroyed before the new one is made, so that two main windows do not
        // exist side by side.
        window.reset();
        window = std::make_unique<TFrmMain>(dialogs);
        ASSERT_TRUE(ShowMainWindow(*window, size));
    }

    // A new window with the stage views and the start guide, as the program
    // builds them.
    void RebuildWindowWithGuide(QSize size)
    {
        // The hooks are given the pointer while it is still null and look at it when they are
        // called, since the guide needs a window and the window needs the hooks. The pointer is
        // therefore filled in last, when the guide exists.
        SetStartGuideHooks(dialogs, guideOfHooks);
        InstallStageViews();
        RebuildWindow(size);
        guideHost = std::make_unique<ClStartGuideHost>(*window);
        guide = std::make_unique<TFrmMagic>(*guideHost, window.get());
        guideOfHooks = guide.get();
    }

    // The guide goes first: the window's hooks reach it until then.
    void CloseGuideAndWindow()
    {
        // Clearing the pointer first stops the hooks from reaching a guide that is being
        // destroyed. The guide then goes before its host, which it refers to, and the window goes
        // last.
        guideOfHooks = nullptr;
        guide.reset();
        guideHost.reset();
        CloseMainWindow(window);
    }

    // Declared first and so destroyed last: the members after it may still use the program folder
    // while they are cleaned up.
    TempProgramFolder folder;
    St_ShellDialogs dialogs;
    ClRecordingMessageSink messages;
    ClEventLogCloser closer;
    std::unique_ptr<TFrmMain> window;
    std::string panelName, standardName;
    std::vector<std::string> runs, importList;
    std::string savePath, openPath;
    int wizardShown = 0;
    // Null means that importList answers the import. A test that sets it keeps the dialog alive
    // itself; the fixture does not own it.
    TDlgDataImport *useImportDialog = nullptr;
    std::vector<std::string> lastOffered;
    // What the start guide hooks look at; null whenever there is no guide to hide or to update.
    TFrmMagic *guideOfHooks = nullptr;
    std::unique_ptr<ClStartGuideHost> guideHost;
    std::unique_ptr<TFrmMagic> guide;
};

// One long pass through the program with the real import dialog and the real wizard. Each part
// builds on the state left by the one before: import with a refused file, run, save, close, reopen
// from the recent list, and save again under two names.
TEST_F(MainWindowGuiTest, MainRoadFromRunFilesToASavedProjectAndBack)
{
    EXPECT_EQ(window->windowTitle().toStdString(), "Plexotrace");
    EXPECT_EQ(TreeTexts(*window->NavigatorFrame1), (std::vector<std::string>{"Untitled"}));
    EXPECT_TRUE(window->pnSampleView->IsCoverShown());
    SaveScreenshot(*window, "main_stage_-1");

    // Open Data: the four runs and a run of a format the program does not read.
    folder.WriteText("plate1.hid", "not a run");
    std::vector<std::string> chosen = runs;
    // The unreadable file is put third of five, so the import has to carry on past it: four
    // samples must arrive, including the two listed after it.
    chosen.insert(chosen.begin() + 2, folder.File("plate1.hid"));
    TDlgDataImport importDialog(window.get());
    useImportDialog = &importDialog;
    ClWhenShown<TDlgDataImport> importing([&](TDlgDataImport &dialog) {
        dialog.AddFiles(chosen, false);
        EXPECT_EQ(dialog.List().Paths.size(), chosen.size());
        dialog.btnOk->click();
        // If OK was refused, the dialog would stay open and its loop would never return. The
        // failure is noted with the last message, and the dialog is cancelled so that the test can
        // end.
        if (dialog.isVisible()) {
            ADD_FAILURE() << (messages.shown.empty() ? std::string("still open") : messages.shown.back().text);
            dialog.reject();
        }
    });
    window->Action("actImportData")->trigger();
    ASSERT_EQ(importing.shown, 1);
    ASSERT_NE(window->GetNavigator(), nullptr);
    EXPECT_EQ(window->GetCurrentStage(), 0);
    EXPECT_EQ(Project().Samples.GetCount(), 4);
    bool refused = false;
    for (const St_LogLine &line : ProgressDlg->Lines())
        if (line.Text == "plate1.hid") {
            refused = true;
            EXPECT_EQ(line.StatusColour, En_LogColour::Red) << line.Shown();
        }
    EXPECT_TRUE(refused);
    EXPECT_EQ(closer.closed, 1); // the log with the refused file was shown
    EXPECT_EQ(window->windowTitle().toStdString(), "Plexotrace - Untitled");
    const std::vector<std::string> rawTree = TreeTexts(*window->NavigatorFrame1);
    // Six lines: the project, the raw-data stage and its four samples.
    ASSERT_EQ(rawTree.size(), 6u);
    EXPECT_EQ(rawTree[0], "Untitled");
    EXPECT_EQ(rawTree[1], "  Raw Data");
    // The control names of this plate, as set in the preferences, and Auto Identify in the tree's menu.
    FragConfig.PC_ID = "Positive Control";
    FragConfig.NC_ID = "Negative Control";
    // Uses the two names set above to give the samples their types. The type shows as a prefix in
    // the tree, so the fourth line becomes "    PC: Positive Control.fsa".
    window->miAutoIdentify->trigger();
    EXPECT_EQ(TreeTexts(*window->NavigatorFrame1)[3], "    PC: Positive Control.fsa");
    SaveScreenshot(*window, "main_stage_0");

    // Run: the wizard, then the pipeline with its log in the progress window.
    SetRunOptionsEditor([this](ClProject &project, bool wizard) {
        ++wizardShown;
        return ShowOptionsDialog(&project, wizard, window.get());
    });
    // Fills the wizard page by page. The ladder is chosen after two steps, and the third press of
    // Next has to finish the wizard. If it does not, the dialog is cancelled, so the run fails in
    // the checks below instead of hanging.
    ClWhenShown<TDlgOptions> wizard([&](TDlgOptions &dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Run Wizard");
        Choose(dialog.cboAnalysisType, GetAnalysisTypeName(IdentifilerAnalysisType));
        Choose(dialog.cboPanel, panelName);
        Choose(dialog.cboSizeStd, standardName);
        Choose(dialog.cboStdColor, "Orange");
        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        Choose(dialog.cboLadder, "Identifiler LADDER.fsa");
        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        if (dialog.isVisible())
            dialog.reject();
    });
    window->Action("actRunProject")->trigger();
    EXPECT_EQ(wizard.shown, 1);
    EXPECT_EQ(wizardShown, 1);
    ASSERT_EQ(window->GetCurrentStage(), 1);
    EXPECT_EQ(Project().GetStage(), 1);
    std::vector<std::string> log;
    for (const St_LogLine &line : ProgressDlg->Lines())
        log.push_back(line.Shown());
    for (int k = 0; k < 4; ++k) {
        const std::string line = Project().Samples.GetItem(k)->GetDisplayName(true) + "...Completed.";
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }
    EXPECT_NE(ClShellTestEnvironment::progress->reEvents->toPlainText().indexOf("Completed."), -1);

    const std::vector<std::string> tree = TreeTexts(*window->NavigatorFrame1);
    // Eleven lines: the project, then two stages with four samples each. Index 6 is the second
    // stage, and the samples after it are compared as a set because their order is not the point
    // here.
    ASSERT_EQ(tree.size(), 11u);
    EXPECT_EQ(tree[6], "  Allele Call");
    std::set<std::string> sampleNodes(tree.begin() + 7, tree.end());
    EXPECT_EQ(sampleNodes, (std::set<std::string>{"    LD: Identifiler LADDER.fsa", "    PC: Positive Control.fsa",
                                                   "    NC: Negative Control.fsa", "    MIX05case2_victim.fsa"}));
    // Every sample is sized: the green or the yellow page, by the quality of its size match.
    QStandardItem *allele = window->NavigatorFrame1->Model->item(0)->child(1);
    for (int r = 0; r < allele->rowCount(); ++r) {
        // The tree keeps a plain pointer to its own item in the role after Qt::UserRole, and that
        // item points to the sample. The casts hold only for sample nodes, which the children of a
        // stage are.
        const auto *item = static_cast<ClTreeItem *>(allele->child(r)->data(Qt::UserRole + 1).value<void *>());
        ASSERT_NE(item, nullptr);
        const ClSample *sample = static_cast<const ClSample *>(item->Data);
        // A size match score above 80 gives image 5, a score of exactly 80 or less gives image 7.
        EXPECT_EQ(TNavigatorFrame::ImageIndexOf(*item), sample->Status.SizeCallScore > 80 ? 5 : 7) << item->Text;
        EXPECT_TRUE(sample->IsSized()) << item->Text;
    }
    SaveScreenshot(*window, "main_stage_1");
    // The sample types' colours: the ladder blue, the controls green and red.
    window->NavigatorFrame1->TreeView->setCurrentIndex(window->NavigatorFrame1->Model->item(0)->index());
    const QImage picture = window->NavigatorFrame1->TreeView->viewport()->grab().toImage();
    EXPECT_TRUE(HasColouredPixels(picture, QColor(0, 0, 255)));
    EXPECT_TRUE(HasColouredPixels(picture, QColor(0, 128, 0)));
    EXPECT_TRUE(HasColouredPixels(picture, QColor(255, 0, 0)));

    // Save, close, reopen from the recent list.
    savePath = folder.File("plate.BXF");
    window->Action("actSaveProject")->trigger();
    ASSERT_TRUE(fs::exists(savePath));
    EXPECT_FALSE(Project().Modified);
    EXPECT_EQ(window->windowTitle().toStdString(), "Plexotrace - plate.BXF");
    EXPECT_EQ(TreeTexts(*window->NavigatorFrame1)[0], "plate.BXF");

    // Name and score of every sample, taken before closing. The reopened project must give the
    // same pairs in the same order, which shows that the results are stored in the file.
    std::vector<std::pair<std::string, int>> before;
    for (const ClSample *sample : Project().Samples.GetVector())
        before.emplace_back(sample->GetDisplayName(true), sample->Status.SizeCallScore);
    window->Action("actCloseAll")->trigger();
    EXPECT_EQ(window->GetNavigator(), nullptr);
    EXPECT_EQ(window->GetCurrentStage(), -1);
    EXPECT_TRUE(messages.shown.empty()); // saved: no question on closing
    ASSERT_TRUE(window->mnuRecentProject[0]->isVisible());
    EXPECT_EQ(window->mnuRecentProject[0]->text().toStdString(), "1 " + savePath);

    window->mnuRecentProject[0]->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    EXPECT_EQ(window->GetCurrentStage(), 1);
    std::vector<std::string> reopened = TreeTexts(*window->NavigatorFrame1);
    // The project line changed from "Untitled" to the file name with the save, so it is evened out
    // before the rest of the tree is compared.
    reopened[0] = tree[0];
    EXPECT_EQ(reopened, tree);
    std::vector<std::pair<std::string, int>> after;
    for (const ClSample *sample : Project().Samples.GetVector())
        after.emplace_back(sample->GetDisplayName(true), sample->Status.SizeCallScore);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Project().CurrentPanel ? Project().CurrentPanel->GetPanelName() : "", panelName);

    // Saving under its own name asks nothing; over another existing file it asks first.
    window->Action("actSaveProject")->trigger();
    EXPECT_TRUE(messages.shown.empty());
    folder.WriteText("other.BXF", "x");
    savePath = folder.File("other.BXF");
    // Both answers are used up by one save. After No the save is not given up: it comes to a
    // second message, and the Yes there lets it finish, as the new window title shows.
    messages.answers = {En_MsgResult::No, En_MsgResult::Yes};
    window->Action("actSaveProject")->trigger();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "File " + savePath + " already exists, replace it?");
    EXPECT_EQ(messages.shown[0].caption, "Wanrnning");
    EXPECT_EQ(window->windowTitle().toStdString(), "Plexotrace - other.BXF");
}

// Runs a save into several kinds of failure and checks the same result each time: the message
// names the path and the system's reason, and the project stays modified, untitled and open. Files
// that were on disk before must not change.
TEST_F(MainWindowGuiTest, AFailedSaveSaysWhyAndKeepsTheProjectModified)
{
    importList = runs;
    window->Action("actImportData")->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    // Set by hand so that the flag has something to lose, and so that closing at the end asks to
    // save.
    Project().Modified = true;
    const std::string title = window->windowTitle().toStdString();
    folder.WriteText("kept.BXF", "the previous file");
    ::chmod(folder.File("kept.BXF").c_str(), 0444);
    fs::create_directories(folder.File("locked"));
    ::chmod(folder.File("locked").c_str(), 0555);
    // File permissions do not hold back the root user, so the case with the locked folder is
    // skipped when the folder turns out to be writable after all.
    const bool lockedFolderRefuses = ::access(folder.File("locked").c_str(), W_OK) != 0; // not when root
    struct Case {
        const char *why;
        std::string path;
        std::string reason;
        rlim_t sizeLimit = RLIM_INFINITY;
    };
    // A disk that is full is imitated with a limit of 64 KiB on file size: the write starts and
    // then breaks off part of the way. The other cases keep the default of no limit.
    const Case cases[] = {
        {"a read-only file", folder.File("kept.BXF"), "read-only file: Permission denied"},
        {"a missing folder", folder.File("gone/plate.BXF"), "create temporary file: No such file or directory"},
        {"a folder that is not writable", folder.File("locked/plate.BXF"), "create temporary file: Permission denied"},
        {"a full disk", folder.File("plate.BXF"), "write: File too large", 64 * 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.path == folder.File("locked/plate.BXF") && !lockedFolderRefuses)
            continue;
        savePath = c.path;
        messages.shown.clear();
        {
            // The limit holds for the whole process, so it lives in its own block and is lifted
            // before the checks write output of their own.
            const ClFileSizeLimit limit(c.sizeLimit);
            window->Action("actSaveProject")->trigger();
        }
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, "The project could not be saved to " + c.path + ": " + c.reason);
        EXPECT_EQ(messages.shown.back().caption, "Error");
        EXPECT_TRUE(Project().Modified);
        EXPECT_TRUE(Project().IsUntitled());
        EXPECT_EQ(window->windowTitle().toStdString(), title);
    }
    // No trace may be left behind: the old file keeps its text, the broken-off write leaves no
    // plate.BXF, and no temporary file stays in the locked folder.
    EXPECT_EQ(folder.ReadText("kept.BXF"), "the previous file");
    EXPECT_FALSE(fs::exists(folder.File("plate.BXF")));
    EXPECT_TRUE(fs::is_empty(folder.File("locked")));

    // Closing asks to save; when that save fails the project stays open.
    savePath = folder.File("gone/plate.BXF");
    messages.shown.clear();
    window->Action("actCloseAll")->trigger();
    // Two messages: the question whether to save, then the report of the failed save. Closing must
    // stop there, or the unsaved work would be lost.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Save changes to Untitled?");
    EXPECT_NE(window->GetNavigator(), nullptr);
    EXPECT_TRUE(Project().Modified);
    ::chmod(folder.File("locked").c_str(), 0755);
}

TEST_F(MainWindowGuiTest, TheStageAreaShowsTheRawDataAndTheAlleleViews)
{
    // The factories set here are shared by the whole program. The fixture's window exists already,
    // but the views are made when a project is opened, so this is early enough.
    InstallStageViews();
    importList = runs;
    window->Action("actImportData")->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    EXPECT_FALSE(window->pnSampleView->IsCoverShown());
    EXPECT_FALSE(window->GetNavigator()->GetCurrentView()->GetOpenSamples().empty());
    // Gives the event loop time to lay out and paint the new view before its picture is taken.
    QTest::qWait(50);
    SaveScreenshot(*window, "main_raw_data_view");
    window->Action("actRunProject")->trigger();
    EXPECT_EQ(window->GetCurrentStage(), 1);
    EXPECT_FALSE(window->pnSampleView->IsCoverShown());
    EXPECT_NE(window->GetNavigator()->GetCurrentReport(), nullptr);
    QTest::qWait(50);
    SaveScreenshot(*window, "main_allele_view");
    // The window with its views goes first, then the factories are emptied. Left in place, they
    // would give views to later tests that expect the stage area without them.
    window.reset();
    SetStageViewFactory({});
    SetReportFrameFactory({});
}

// Saving writes the file and names the project after it; the allele view with
// its charts, the report and the docked tool bar stay as they were, and so
// does the navigator's selection.
TEST_F(MainWindowGuiTest, ASaveKeepsTheViewsAsTheyWere)
{
    InstallStageViews();
    ASSERT_NO_FATAL_FAILURE(RebuildWindow(QSize(1600, 1000)));
    ASSERT_NO_FATAL_FAILURE(ImportAndRunThePlate());
    // The action is a switch, so it is triggered only when the report is off; otherwise it would
    // hide the report.
    if (!window->Action("actShowReport")->isChecked())
        window->Action("actShowReport")->trigger();
    QTreeView *tree = window->NavigatorFrame1->TreeView;
    QStandardItem *allele = window->NavigatorFrame1->Model->item(0)->child(1);
    ASSERT_NE(allele, nullptr);
    ASSERT_GE(allele->rowCount(), 2);
    // Selects the second sample, so that the selection is not one a rebuilt tree would have by
    // default.
    tree->setCurrentIndex(allele->child(1)->index());
    QApplication::processEvents();
    // The addresses are kept to check identity after the save: an equal-looking view or report
    // that was built anew would count as a failure.
    IStageView *view = window->GetNavigator()->GetCurrentView();
    IReportFrame *report = window->GetNavigator()->GetCurrentReport();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(report, nullptr);
    const std::vector<ClSample *> open = view->GetOpenSamples();
    ASSERT_FALSE(open.empty());
    QWidget *toolBar = window->pnSampleView->ToolBarHost().DockedToolBar();
    ASSERT_NE(toolBar, nullptr);
    // A plain index, not a persistent one. It still equals the current index only if the tree's
    // rows were left in place and only their captions changed.
    const QModelIndex selected = tree->currentIndex();
    ASSERT_FALSE(window->pnSampleView->IsCoverShown());
    ASSERT_TRUE(dynamic_cast<QWidget *>(view)->isVisible());
    ASSERT_TRUE(dynamic_cast<QWidget *>(report)->isVisible());

    savePath = folder.File("plate.BXF");
    window->Action("actSaveProject")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(fs::exists(savePath));
    EXPECT_EQ(window->windowTitle().toStdString(), "Plexotrace - plate.BXF");
    EXPECT_EQ(TreeTexts(*window->NavigatorFrame1)[0], "plate.BXF");
    EXPECT_FALSE(window->pnSampleView->IsCoverShown()) << "the cover page replaced the view";
    EXPECT_EQ(window->GetNavigator()->GetCurrentView(), view);
    EXPECT_EQ(window->GetNavigator()->GetCurrentReport(), report);
    EXPECT_EQ(view->GetOpenSamples(), open);
    EXPECT_EQ(window->pnSampleView->ToolBarHost().DockedToolBar(), toolBar);
    EXPECT_TRUE(toolBar->isVisible());
    // The interfaces are not widgets themselves, so the cast finds the widget behind each. A null
    // or hidden one fails, and the message names its class.
    for (QWidget *shown : {dynamic_cast<QWidget *>(view), dynamic_cast<QWidget *>(report)})
        EXPECT_TRUE(shown && shown->isVisible()) << (shown ? shown->metaObject()->className() : "none");
    EXPECT_EQ(tree->currentIndex(), selected);
    SaveScreenshot(*window, "main_allele_view_after_save");
    window.reset();
    SetStageViewFactory({});
    SetReportFrameFactory({});
}

// The settings of a run are remembered for the next new project: panel, size standard and analysis
// type are filled in after the import, without a wizard.
TEST_F(MainWindowGuiTest, ANewProjectGetsTheLastRunSettings)
{
    ASSERT_NO_FATAL_FAILURE(ImportAndRunThePlate());
    // Closing asks to save the project the run has modified. No lets it go, and the settings are
    // remembered all the same.
    messages.answers = {En_MsgResult::No};
    window->Action("actCloseAll")->trigger();
    ASSERT_EQ(window->GetNavigator(), nullptr);
    EXPECT_EQ(FragConfig.LastProjectTemplate.PanelType, panelName);

    window->Action("actImportData")->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    EXPECT_EQ(Project().Panel.GetPanelName(), panelName);
    ASSERT_NE(Project().CurrentSizeStandard, nullptr);
    EXPECT_EQ(Project().CurrentSizeStandard->Name, standardName);
    EXPECT_EQ(Project().AnalysisType, IdentifilerAnalysisType);
    // With the settings filled in, the new project aims at stage 2 by itself, and that is what
    // makes an automatic run possible.
    EXPECT_EQ(Project().TargetStage, 2);
    // Auto Run uses them without the wizard.
    window->Action("actAutoRun")->trigger();
    // Still the one wizard from the first run: the automatic run did not open another.
    EXPECT_EQ(wizardShown, 1);
    EXPECT_EQ(window->GetCurrentStage(), 1);
}

TEST_F(MainWindowGuiTest, AddSamplesProcessesTheNewRunsAndTheListIsKept)
{
    // Three runs are processed first and the fourth is added to the finished project, which must
    // not fall back to the raw-data stage.
    importList = {runs[0], runs[1], runs[2]};
    window->Action("actImportData")->trigger();
    window->Action("actRunProject")->trigger();
    ASSERT_EQ(window->GetCurrentStage(), 1);
    importList = {runs[3]};
    window->Action("actAddSamples")->trigger();
    ASSERT_EQ(Project().Samples.GetCount(), 4);
    EXPECT_EQ(Project().GetStage(), 1);
    // The added sample has been through the sizing too, without a new call of the run command.
    EXPECT_TRUE(Project().Samples.GetItem(3)->IsSized());
    const std::vector<std::string> tree = TreeTexts(*window->NavigatorFrame1);
    ASSERT_EQ(tree.size(), 11u);
    EXPECT_EQ(tree.back(), "    MIX05case2_victim.fsa");

    // The next Open Data lists the project's files again.
    messages.answers = {En_MsgResult::No};
    // The hook now answers with an empty list; what matters is the list the program offered it,
    // kept in lastOffered.
    importList.clear();
    window->Action("actImportData")->trigger();
    EXPECT_TRUE(window->GetNavigator() != nullptr);
    // All four paths in their order, including the one added later, so the offer comes from the
    // project and not from the last import.
    EXPECT_EQ(lastOffered, runs);
}

TEST_F(MainWindowGuiTest, ACommandLineProjectIsOpenedWhenShown)
{
    importList = runs;
    window->Action("actImportData")->trigger();
    savePath = folder.File("plate.bxf");
    window->Action("actSaveProject")->trigger();
    // The fixture's window is closed before another one is made. The project was saved above, so
    // nothing is asked.
    window.reset();
    for (const char *argument : {"plate.txt", "plate.bxf"}) {
        // Hides the fixture's hooks with an empty set: opening a project from the command line has
        // to work without a dialog.
        St_ShellDialogs dialogs;
        TFrmMain second(dialogs);
        // The text file does not exist and is passed over without a message. The project has its
        // extension in small letters, which must be accepted as well.
        second.SetCommandLine({argument == std::string("plate.txt") ? folder.File("plate.txt") : savePath});
        second.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
        if (argument == std::string("plate.txt")) {
            EXPECT_EQ(second.GetNavigator(), nullptr);
        } else {
            ASSERT_NE(second.GetNavigator(), nullptr);
            EXPECT_EQ(second.windowTitle().toStdString(), "Plexotrace - plate.bxf");
            EXPECT_EQ(second.GetNavigator()->Project.Samples.GetCount(), 4);
        }
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The expected sets are built on one another: the actions that need no project, then those an open
// project adds, then those a finished run adds. An action enabled at the wrong stage, or a new
// action not listed here, makes the comparison fail.
TEST_F(MainWindowGuiTest, EnabledActionsFollowTheStage)
{
    const std::set<std::string> always = {"actOpenProject", "actExit",    "actImportData", "actCloseAll",
                                          "actShowNavigate", "actAbout",  "actShowReport", "actMagicWizard",
                                          "actPedFileNameMatch", "actLastEvent", "actHelp", "actAccount",
                                          "actPanelEditor", "actSizeEditor", "actExportElectropherogram",
                                          "actConvertText2SCF"};
    std::set<std::string> open = always;
    open.insert({"actSaveProject", "actShowGelImage", "actSettings", "actRunProject", "actAutoRun",
                 "actAddSamples", "actSampleGrouping", "actOutputTraceData"});
    std::set<std::string> sized = open; // Save Report is hidden, so never enabled on screen
    sized.insert({"actPrint", "actOverlayView"});
    EXPECT_EQ(EnabledActions(*window), always);
    importList = runs;
    window->Action("actImportData")->trigger();
    EXPECT_EQ(EnabledActions(*window), open);
    // Output Trace Data, in the Tools menu after the file name tool, does nothing past its rights check.
    QAction *traceData = window->Action("actOutputTraceData");
    EXPECT_EQ(traceData->text(), "Output Trace Data ...");
    for (QAction *menu : window->menuBar()->actions())
        if (menu->text() == "&Tools") {
            const QList<QAction *> items = menu->menu()->actions();
            // The search gives -1 for an action that is not in the menu. Asking for more than 0
            // covers that and makes sure there is an entry before it to compare.
            const qsizetype at = items.indexOf(traceData);
            ASSERT_GT(at, 0);
            EXPECT_EQ(items[at - 1]->text(), "File Name Group Tool");
        }
    traceData->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->GetCurrentStage(), 0);
    window->Action("actRunProject")->trigger();
    ASSERT_EQ(window->GetCurrentStage(), 1);
    EXPECT_EQ(EnabledActions(*window), sized);
    EXPECT_FALSE(window->Action("actSaveReport")->isVisible());
}

// A failed open must be undone completely: the navigator, the project, its comment, its modified
// flag, the stage and the tree are compared with the state before the attempt.
TEST_F(MainWindowGuiTest, ADamagedProjectFileLeavesTheOpenProjectAsItWas)
{
    importList = runs;
    window->Action("actImportData")->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    ClProjectNavigator *open = window->GetNavigator();
    Project().Modified = true;
    Project().Comments = "kept";
    const std::vector<std::string> tree = TreeTexts(*window->NavigatorFrame1);

    // The length of 6 is given because the text has a zero byte in it and would otherwise end
    // after "BFP". The filler after it is no valid project data.
    folder.WriteText("broken.BXF", std::string("BFP\0\x20\x01", 6) + std::string(300, 'x'));
    openPath = folder.File("broken.BXF");
    messages.answers = {En_MsgResult::No}; // do not save the open project first
    window->Action("actOpenProject")->trigger();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].buttons, En_MsgButtons::YesNoCancel);
    EXPECT_EQ(messages.shown[1].caption, "Error");
    // The same address as before, so the old project was kept and not reloaded. The global pointer
    // to the current project must also lead to it and not to the one that failed.
    EXPECT_EQ(window->GetNavigator(), open);
    EXPECT_EQ(g_CurrentProject, &Project());
    EXPECT_EQ(Project().Samples.GetCount(), 4);
    EXPECT_EQ(Project().Comments, "kept");
    EXPECT_TRUE(Project().Modified);
    EXPECT_EQ(window->GetCurrentStage(), 0);
    EXPECT_EQ(TreeTexts(*window->NavigatorFrame1), tree);
}

// Goes through three answers to the closing question in turn: Cancel, Yes with a save that is then
// cancelled, and Yes with a save that works. Only the last one may close the project.
TEST_F(MainWindowGuiTest, ClosingAModifiedProjectAsksAndCancelKeepsIt)
{
    importList = runs;
    window->Action("actImportData")->trigger();
    Project().Modified = true;
    messages.answers = {En_MsgResult::Cancel};
    window->Action("actCloseAll")->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Save changes to Untitled?");

    // Yes with a save that is cancelled keeps the project open and modified.
    messages.answers = {En_MsgResult::Yes};
    // The empty path stands for a cancelled save dialog. Closing the window itself must then be
    // refused, not only the closing of the project.
    savePath.clear();
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(window->GetNavigator(), nullptr);
    EXPECT_TRUE(Project().Modified);

    // Yes with a save that works closes it.
    messages.answers = {En_MsgResult::Yes};
    savePath = folder.File("closing.BXF");
    window->Action("actCloseAll")->trigger();
    EXPECT_EQ(window->GetNavigator(), nullptr);
    EXPECT_TRUE(fs::exists(savePath));
}

// Presses Cancel in the middle of a run and checks where it stops: the samples finished so far
// keep their results, the others have none, and the project stays at the raw-data stage.
TEST_F(MainWindowGuiTest, CancelStopsTheRunBetweenSamples)
{
    importList = runs;
    window->Action("actImportData")->trigger();
    ASSERT_NE(window->GetNavigator(), nullptr);
    // Cancel is pressed once the first sample is logged as done.
    QTimer canceller;
    // An interval of 0 fires whenever events are processed. The run blocks this test, so the press
    // can happen only while the run itself lets events through.
    canceller.setInterval(0);
    bool pressed = false;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (pressed)
            return;
        // Waits for the "Completed." line of the positive control. The flag makes sure the button
        // is pressed once, although the line stays in the log and the timer keeps firing.
        for (const St_LogLine &line : ProgressDlg->Lines())
            if (line.Status == "Completed." && line.Text == "Positive Control.fsa") {
                QTest::mouseClick(ClShellTestEnvironment::progress->btnCancel, Qt::LeftButton);
                pressed = true;
                return;
            }
    });
    canceller.start();
    const int shownBefore = closer.closed;
    window->Action("actRunProject")->trigger();
    canceller.stop();
    // Without this a run that ended before the press would pass for a cancelled one.
    ASSERT_TRUE(pressed);
    EXPECT_GT(closer.closed, shownBefore); // the log of a failed run is shown
    EXPECT_EQ(window->GetCurrentStage(), 0);
    std::string log;
    for (const St_LogLine &line : ProgressDlg->Lines())
        log += line.Shown() + "\n";
    // The ladder and the positive control were processed, the two after them untouched.
    for (const ClSample *sample : Project().Samples.GetVector()) {
        const std::string name = sample->GetDisplayName(false);
        if (name == "Identifiler LADDER.fsa" || name == "Positive Control.fsa") {
            EXPECT_FALSE(sample->MatchedPoints.empty()) << name << "\n" << log;
        } else {
            EXPECT_TRUE(sample->MatchedPoints.empty()) << name << "\n" << log;
            EXPECT_EQ(sample->AlleleData.AllelePeaks.GetCount(), 0) << name;
            // Not even the start of a log line for this sample: the run ended before it was begun,
            // not while it was being worked on.
            EXPECT_EQ(log.find(name + "..."), std::string::npos) << log;
        }
    }
}

TEST_F(MainWindowGuiTest, HelpAndToolMissingAreReported)
{
    window->Action("actHelp")->trigger();
    window->Action("actPedFileNameMatch")->trigger();
    ASSERT_EQ(messages.shown.size(), 2u);
    // Searching backwards from position 0 tests for a prefix. The rest of the text is left open.
    EXPECT_EQ(messages.shown[0].text.rfind("Help file cannot be found!", 0), 0u);
    EXPECT_EQ(messages.shown[1].text.rfind("Tool cannot be found!", 0), 0u);
}

// With protection on, a reviewer whose rights lack "Save Project" and "Re-Run".
TEST(MainWindowRightsGuiTest, SaveReRunCommentsAndExportAskTheirRights)
{
    ClSecurityTestFolder folder;
    folder.CreateDatabase();
    {
        // The account manager lives in its own block, so its connection to the database is gone
        // before the main window uses the same file.
        ClAccountManage manager;
        ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
        AddStaffAccounts(manager);
        RightsMatrix rights{};
        // The whole matrix is read, changed and written back, so the rights not named here stay as
        // the accounts were set up. Row 0 is the one that applies to the account logged in below.
        manager.GetRights(rights);
        rights[0][Right_SaveProject] = 0;
        rights[0][Right_ReRun] = 0;
        rights[0][Right_CommentSamples] = 0;
        ASSERT_EQ(manager.SetAccessRights(rights, false), 0);
    }
    ClRecordingMessageSink messages;
    ClScriptedSecurityDialogs security;
    security.loginSteps.push_back({"reviewer", "reviewer-pass"});
    ClEventLogCloser closer;
    St_ShellDialogs dialogs;
    int imports = 0;
    dialogs.ImportData = [&](St_ImportRequest &request) {
        ++imports;
        request.Files = IdentifilerRunPaths();
        return true;
    };
    int comments = 0;
    // Counts the calls and accepts each of them, since the count is above 0 after the first. The
    // test expects it to stay at 0.
    dialogs.EditSampleComments = [&](std::string &) { return ++comments > 0; };
    int saveDialogs = 0;
    dialogs.ChooseProjectToSave = [&](const std::string &) {
        ++saveDialogs;
        return (folder.Folder() / "plate.BXF").string();
    };
    int wizards = 0;
    SetRunOptionsEditor([&](ClProject &project, bool) {
        ++wizards;
        project.SetStandardColor(4);
        return true;
    });
    {
        TFrmMain window(dialogs);
        // Protection is switched on after the window is built and before it is shown, since the
        // login happens on showing. The scripted dialogs answer it with the account above.
        FragConfig.DoSecurityProtect = true;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_NE(window.GetSecurity(), nullptr);
        window.Action("actImportData")->trigger();
        ASSERT_NE(window.GetNavigator(), nullptr);
        // "Add Samples to Project" is refused before the import dialog opens.
        window.Action("actAddSamples")->trigger();
        EXPECT_EQ(imports, 1);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, AccessRefusedMessage(Right_AddSamples));

        window.Action("actSaveProject")->trigger();
        // The hook was not called: the right is asked before a file name is, so the user is not
        // led through a dialog for nothing.
        EXPECT_EQ(saveDialogs, 0);
        EXPECT_FALSE(fs::exists(folder.Folder() / "plate.BXF"));
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, AccessRefusedMessage(Right_SaveProject));

        // The first run of a new project needs no "Re-Run"; the next one does.
        window.Action("actRunProject")->trigger();
        EXPECT_EQ(wizards, 1);
        // Emptied so that the next count covers the two refused runs only. Both commands must add
        // a message, and the wizard count stays at 1.
        messages.shown.clear();
        window.Action("actAutoRun")->trigger();
        window.Action("actRunProject")->trigger();
        EXPECT_EQ(wizards, 1);
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].text, AccessRefusedMessage(Right_ReRun));
        // The start guide's own run road asks the same right.
        ClStartGuideHost guide(window);
        EXPECT_FALSE(guide.ShowClassicOptions());
        EXPECT_FALSE(guide.RunProject());
        EXPECT_EQ(wizards, 1);
        // Two more messages, one from each call of the guide, so neither of them goes around the
        // check.
        ASSERT_EQ(messages.shown.size(), 4u);
        EXPECT_EQ(messages.shown[3].text, AccessRefusedMessage(Right_ReRun));

        // A sample's comments and the image export ask theirs before any dialog opens.
        QStandardItem *stage = window.NavigatorFrame1->Model->item(0)->child(0);
        window.NavigatorFrame1->TreeView->setCurrentIndex(stage->child(0)->index());
        ASSERT_NE(window.NavigatorFrame1->GetSelectedSample(), nullptr);
        messages.shown.clear();
        window.miComment->trigger();
        window.Action("actExportElectropherogram")->trigger();
        window.Action("actOutputTraceData")->trigger();
        EXPECT_EQ(comments, 0);
        ASSERT_EQ(messages.shown.size(), 3u);
        EXPECT_EQ(messages.shown[0].text, AccessRefusedMessage(Right_CommentSamples));
        EXPECT_EQ(messages.shown[1].text, AccessRefusedMessage(Right_ExportTrace));
        EXPECT_EQ(messages.shown[2].text, AccessRefusedMessage(Right_ExportTrace));
        // Cleared so that the window can be destroyed at the end of the block without a question
        // about saving.
        window.GetNavigator()->Project.Modified = false;
    }
    // The settings object is shared by the whole program; with protection left on, the windows of
    // later tests would ask for a login.
    FragConfig.DoSecurityProtect = false;
    SetRunOptionsEditor({});
}

// An exception no handler caught: shown with its class and message and the
// marked position; the registered window is closed and the program goes on.
TEST(ErrorHandlerGuiTest, UncaughtExceptionIsShownAndTheRegisteredWindowClosed)
{
    TErrorProcessDlg &handler = *ErrorProcessDlg;
    // Stands for a progress window left open by the code that failed. The handler has to close it,
    // as nobody else will.
    QWidget progressWindow;
    progressWindow.show();
    handler.SetFormToClose(&progressWindow);
    std::string shownText, shownPosition;
    // Copies the texts while the dialog is open, since the checks run after it has closed, and
    // then accepts it so that the waiting loop can go on.
    ClWhenShown<TErrorProcessDlg> closing([&](TErrorProcessDlg &dialog) {
        shownText = dialog.memErrorInfo->toPlainText().toStdString();
        shownPosition = dialog.lbProgramPosition->text().toStdString();
        SaveScreenshot(dialog, "error_handler");
        dialog.accept();
    });
    // A marker that code sets to say how far it got. The handler shows it and sets it back to -1,
    // so that a later error does not report an old position.
    g_ProgramPosition = 11;
    // Thrown from a timer call, so the exception travels up through the event loop as one from a
    // real handler would. Thrown directly, it would be caught by the test framework instead.
    QTimer::singleShot(0, [] { throw std::runtime_error("cannot write the export"); });
    QTest::qWait(200);
    EXPECT_EQ(shownText, "Exception caught in class::std::runtime_error with the message:cannot write the export");
    EXPECT_EQ(shownPosition, "Stop at: 11");
    EXPECT_EQ(g_ProgramPosition, -1);
    EXPECT_FALSE(progressWindow.isVisible());

    // The next error closes nothing and shows no position.
    progressWindow.show();
    ClWhenShown<TErrorProcessDlg> again([&](TErrorProcessDlg &dialog) {
        shownPosition = dialog.lbProgramPosition->text().toStdString();
        dialog.accept();
    });
    QTimer::singleShot(0, [] { throw std::out_of_range("vector"); });
    QTest::qWait(200);
    EXPECT_EQ(again.shown, 1);
    EXPECT_EQ(shownPosition, "");
    EXPECT_TRUE(progressWindow.isVisible());
}

TEST(AboutBoxGuiTest, VersionAndFileDateLines)
{
    TAboutBox box(new TProgramCover);
    SaveScreenshot(box, "about_box");
    EXPECT_EQ(box.windowTitle().toStdString(), "About Plexotrace");
    EXPECT_EQ(box.lbVersion->text().toStdString(), "Version 1.75");
    EXPECT_EQ(box.Label1->text().toStdString(), "Brindlecorex Plexotrace");
    // Only the label is compared, as the date behind it changes from build to build. The call
    // below checks the date format on a file that is known.
    EXPECT_EQ(box.Label8->text().left(5).toStdString(), "Time:");
    // The expected text is put together from the file's own date in the user's short format, so
    // the check does not depend on the country settings.
    EXPECT_EQ(AboutFileDateLine(QString::fromStdString(TestDataPath("runs/identifiler/Positive Control.fsa"))),
              "Time:" + QLocale().toString(QFileInfo(QString::fromStdString(
                                               TestDataPath("runs/identifiler/Positive Control.fsa")))
                                               .lastModified()
                                               .date(),
                                           QLocale::ShortFormat));
}

// The host panel has room for one tool bar at a time. Attaching a second one gives the first back
// to its owner by changing its parent, so that it is not lost or deleted with the wrong window.
TEST(ToolBarHostGuiTest, ASecondToolBarSendsTheFirstBackToItsOwner)
{
    QWidget host, ownerA, ownerB;
    host.setLayout(new QVBoxLayout);
    auto *barA = new QWidget(&ownerA);
    auto *barB = new QWidget(&ownerB);
    ClToolBarHost dock;
    dock.SetHostPanel(&host);
    dock.Detach(); // nothing docked: nothing changes
    // The bar is a child of its owner until here. The owner is passed along so that the host knows
    // where to return the bar later.
    dock.Attach(&ownerA, barA);
    EXPECT_EQ(barA->parentWidget(), &host);
    dock.Attach(&ownerB, barB);
    EXPECT_EQ(barA->parentWidget(), &ownerA);
    EXPECT_EQ(barB->parentWidget(), &host);
    EXPECT_EQ(dock.DockedToolBar(), barB);
    // Returns the bar to its owner and leaves the host empty, with no stale pointer to what was
    // docked.
    dock.Detach();
    EXPECT_EQ(barB->parentWidget(), &ownerB);
    EXPECT_EQ(dock.DockedToolBar(), nullptr);
}

// The frame must work before a project is there: one placeholder node, no selected sample, and
// commands that do nothing instead of reaching for a project.
TEST(NavigatorFrameGuiTest, WithoutANavigatorOneUntitledNodeAndKeysDoNothing)
{
    TNavigatorFrame frame;
    frame.show();
    ASSERT_EQ(frame.Model->rowCount(), 1);
    EXPECT_EQ(frame.Model->item(0)->text().toStdString(), "Untitled");
    frame.TreeView->setCurrentIndex(frame.Model->item(0)->index());
    // The result tells whether the key was used up: Page Down is taken by the frame even with
    // nothing to move to, while a letter is passed on to the tree.
    EXPECT_TRUE(frame.TreeViewKeyDown(Qt::Key_PageDown, Qt::NoModifier));
    EXPECT_FALSE(frame.TreeViewKeyDown(Qt::Key_A, Qt::NoModifier));
    EXPECT_EQ(frame.GetSelectedSample(), nullptr);
    frame.miSearchFile->trigger();
    EXPECT_TRUE(frame.SelectOnClose);
}

// Covers three parts of the navigator in turn: the popup's state for a project node and a sample
// node, the sorting of nodes, and the painting of group numbers.
TEST_F(MainWindowGuiTest, PopupFollowsTheSelectionAndGroupNumbersAreDrawn)
{
    importList = runs;
    window->Action("actImportData")->trigger();
    TNavigatorFrame &frame = *window->NavigatorFrame1;
    QStandardItem *root = frame.Model->item(0);
    // Names wider than the pane can be scrolled to.
    window->pnlNavigator->resize(120, window->pnlNavigator->height());
    QTest::qWait(50);
    EXPECT_GT(frame.TreeView->horizontalScrollBar()->maximum(), 0);
    frame.TreeView->setCurrentIndex(root->index());
    // The popup brings its entries up to date on this signal. Sending it alone does that without
    // opening the menu, which would block the test.
    emit frame.PopupMenu1->aboutToShow();
    EXPECT_FALSE(window->miDisable->isEnabled());
    EXPECT_FALSE(window->miSampleInfo->isEnabled());
    EXPECT_FALSE(frame.miSelectPage->isEnabled());

    QStandardItem *sampleNode = root->child(0)->child(1);
    frame.TreeView->setCurrentIndex(sampleNode->index());
    ClSample *sample = frame.GetSelectedSample();
    ASSERT_NE(sample, nullptr);
    // The caption names what the command would do, not the present state: a disabled sample offers
    // "Enable", an enabled one "Disable".
    sample->Status.Disabled = 1;
    emit frame.PopupMenu1->aboutToShow();
    EXPECT_TRUE(window->miDisable->isEnabled());
    EXPECT_EQ(window->miDisable->text().toStdString(), "Enable");
    sample->Status.Disabled = 0;
    emit frame.PopupMenu1->aboutToShow();
    EXPECT_EQ(window->miDisable->text().toStdString(), "Disable");

    // The hidden Sort commands order the stage's nodes, one level, without touching the samples.
    frame.miSortDescend->trigger();
    std::vector<std::string> names;
    for (int r = 0; r < root->child(0)->rowCount(); ++r)
        names.push_back(root->child(0)->child(r)->text().toStdString());
    // Read backwards, the names have to be in rising order, which is the same as falling order
    // from the top.
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend())) << names.front();
    // The selection follows the sample to its new row, and the project's own list is not
    // reordered: the sample is still number 1 there.
    EXPECT_EQ(frame.GetSelectedSample(), sample);
    EXPECT_EQ(Project().Samples.GetItem(1), sample);
    frame.miSortAscend->trigger();
    EXPECT_EQ(root->child(0)->child(0)->text().toStdString(), "Identifiler LADDER.fsa");
    // Sorting has moved the node, so it is looked up again through the current row before its
    // place on screen is measured.
    sampleNode = root->child(0)->child(frame.TreeView->currentIndex().row());

    // With grouping on, the group number is drawn at the row's left edge.
    const QRect row = frame.TreeView->visualRect(sampleNode->index());
    // Counts the dark pixels in the first 12 columns of the sample's row, where the group number
    // is painted. A pixel counts when its lightness is below 128.
    const auto leftEdgeInk = [&] {
        const QImage image = frame.TreeView->viewport()->grab().toImage();
        int dark = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < 12; ++x)
                dark += image.pixelColor(x, y).lightness() < 128;
        return dark;
    };
    // The selection is moved off the sample row, so that its highlight is not counted as dark
    // pixels.
    frame.TreeView->setCurrentIndex(root->index());
    const int without = leftEdgeInk();
    sample->GroupInfo.GroupNumber = 6;
    FragConfig.DoSampleGrouping = true;
    frame.TreeView->viewport()->update();
    const int with = leftEdgeInk();
    FragConfig.DoSampleGrouping = false;
    // The strip must be empty without grouping, or the dark pixels counted afterwards would prove
    // nothing about the number.
    EXPECT_EQ(without, 0);
    EXPECT_GT(with, 0);
}

// The first window finds no settings file and opens maximized. The second finds one with a stored
// form size and opens in the normal state.
TEST(MainWindowBoundsGuiTest, FirstStartMaximizedLaterStartsAtTheDesignedSize)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    {
        TFrmMain window{St_ShellDialogs{}};
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(window.Action("actShowNavigate")->isChecked());
        EXPECT_FALSE(window.Action("actShowGelImage")->isChecked());
        EXPECT_FALSE(window.Action("actShowReport")->isChecked());
    }
    folder.WriteText("Plexotrace.ini", "[Form]\nLeft=10\nTop=20\nWidth=700\nHeight=500\n");
    TFrmMain window{St_ShellDialogs{}};
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    // The stored 700 by 500 is not taken over: the window has its designed size of 940 by 640
    // whatever the file says.
    EXPECT_EQ(window.size(), QSize(940, 640));
}

// The start guide beside the main window, as the program builds them.
TEST(StartGuideGuiTest, FollowsTheStageAndHidesWhileBusy)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    fs::copy_file(fs::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql", folder.File("UserDatabase.sql"));
    // Handed to the hooks while null and filled in once the guide exists, because the guide can
    // only be made after the window that takes the hooks.
    TFrmMagic *guide = nullptr;
    bool guideVisibleWhileImporting = true;
    St_ShellDialogs dialogs;
    dialogs.ImportData = [&](St_ImportRequest &request) {
        // Looks at the guide from inside the import, the moment it has to be out of the way. The
        // variable starts as true, so a hook that was never called fails the check too.
        guideVisibleWhileImporting = guide->isVisible();
        request.Files = IdentifilerRunPaths();
        return true;
    };
    SetStartGuideHooks(dialogs, guide);
    TFrmMain window(dialogs);
    // Undoes the maximized state of a first start, so that the window has a normal size with the
    // guide beside it.
    window.setWindowState(Qt::WindowNoState);
    ClStartGuideHost host(window);
    TFrmMagic startGuide(host, &window);
    guide = &startGuide;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(startGuide.isVisible());
    EXPECT_EQ(startGuide.State().Station, 1);
    SaveScreenshot(startGuide, "start_guide_1");

    window.Action("actImportData")->trigger();
    EXPECT_FALSE(guideVisibleWhileImporting);
    EXPECT_TRUE(startGuide.isVisible());
    // The import has brought the project to raw data, and the guide moves on from station 1 to
    // station 2 by itself.
    EXPECT_EQ(startGuide.State().Station, 2);
    SaveScreenshot(startGuide, "start_guide_2");

    // The action is checked while the guide is shown, so triggering it once switches the guide
    // off.
    window.Action("actMagicWizard")->trigger();
    EXPECT_FALSE(window.Action("actMagicWizard")->isChecked());
    EXPECT_FALSE(startGuide.isVisible());
    window.GetNavigator()->Project.Modified = false;
    // The guide is destroyed before the window, as it was declared after it. Clearing the pointer
    // keeps the hooks off it in the time between.
    guide = nullptr;
}

// The main window with the start guide drawn over it where it sits on the screen.
QImage WindowWithGuide(QWidget &window, QWidget &guide)
{
    // The guide is a window of its own, so the picture of the main window does not contain it. It
    // is painted in at the distance between the two frames' corners.
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    painter.drawPixmap(guide.frameGeometry().topLeft() - window.frameGeometry().topLeft(), guide.grab());
    return picture;
}

// Where the guide sits, at both window sizes: the main window's bottom-right
// corner, also after the busy import and after the window moved; while busy it
// is hidden, the window's controls are disabled and the reports do not draw.
TEST(StartGuideGuiTest, SitsAtTheMainWindowCornerAndSuspendsTheReportsWhileBusy)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    fs::copy_file(fs::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql", folder.File("UserDatabase.sql"));
    TFrmMagic *guide = nullptr;
    TFrmMain *main = nullptr;
    // Each value starts as the opposite of what is expected below, so a hook that was not called
    // cannot pass as a good result.
    struct St_WhileBusy {
        bool GuideVisible = true, ReportsSuspended = false, ControlsEnabled = true, WindowEnabled = false;
    } busy;
    St_ShellDialogs dialogs;
    SetStartGuideHooks(dialogs, guide);
    dialogs.ImportData = [&](St_ImportRequest &request) {
        // Taken in the middle of the import. The drawing flag is shared by all reports, and the
        // central widget is looked at apart from the window, since only the former may be
        // disabled.
        busy = {guide->isVisible(), ReportDrawingSuspended, main->centralWidget()->isEnabled(), main->isEnabled()};
        request.Files = IdentifilerRunPaths();
        return true;
    };
    for (const QSize size : {QSize(1600, 1000), QSize(940, 640)}) {
        SCOPED_TRACE(size.width());
        TFrmMain window(dialogs);
        main = &window;
        window.setWindowState(Qt::WindowNoState);
        window.resize(size);
        window.move(40, 30);
        ClStartGuideHost host(window);
        TFrmMagic startGuide(host, &window);
        guide = &startGuide;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto corner = [&] {
            const QRect frame = window.frameGeometry();
            // The guide's corner lies 309 pixels left of the frame's right edge and 165 above its
            // lower edge. With a frame of 1600 by 1000 at (40, 30) that gives (1331, 865).
            return QPoint(frame.x() + frame.width() - 306 - 3, frame.y() + frame.height() - 162 - 3);
        };
        ASSERT_TRUE(startGuide.isVisible());
        EXPECT_EQ(startGuide.pos(), corner());

        window.Action("actImportData")->trigger();
        EXPECT_FALSE(busy.GuideVisible);
        EXPECT_TRUE(busy.ReportsSuspended);
        EXPECT_FALSE(busy.ControlsEnabled);
        EXPECT_TRUE(busy.WindowEnabled); // so the dialogs it owns stay usable
        EXPECT_FALSE(ReportDrawingSuspended);
        EXPECT_TRUE(window.centralWidget()->isEnabled());
        EXPECT_TRUE(startGuide.isVisible());
        EXPECT_EQ(startGuide.State().Station, 2);
        EXPECT_EQ(startGuide.pos(), corner());
        SaveScreenshot(WindowWithGuide(window, startGuide),
                       size.width() == 1600 ? "start_guide_on_window_1600" : "start_guide_on_window_940");

        // Stepping to station 2 below progress 2 follows the window to its new place.
        window.move(120, 80);
        // Leaves station 2 first, so that the next call is a real change of station and places the
        // guide again.
        startGuide.ShowStep(0, 0);
        startGuide.ShowStep(2, -1);
        EXPECT_EQ(startGuide.pos(), corner());
        window.GetNavigator()->Project.Modified = false;
        // Both pointers lead to objects of this pass and are cleared before those go away; the
        // next pass sets them anew.
        guide = nullptr;
        main = nullptr;
    }
}

// Whether the cell's text was drawn: pixels far from the cell's most common colour.
bool CellHasInk(const QImage &image, QRect cell)
{
    // One pixel is cut off on each side to leave out the grid lines, and the rest is limited to
    // the picture so that no pixel outside it is read.
    cell = cell.adjusted(1, 1, -1, -1) & image.rect();
    std::map<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y)];
    // No pixels were counted, so the cell lies outside the picture or is too small. It counts as
    // empty, and the search for the largest count below has something to work on.
    if (counts.empty())
        return false;
    const QColor background = QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first);
    int ink = 0;
    // Adds up the pixels whose three channel differences from the background together exceed 150:
    // black on white gives 765, while a faint shade stays below. At least 4 such pixels are
    // needed, so a stray dot is not taken for text.
    for (const auto &[rgb, count] : counts) {
        const QColor c = QColor::fromRgb(rgb);
        if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                std::abs(c.blue() - background.blue()) > 150)
            ink += count;
    }
    return ink >= 4;
}

// The cells of a report frame's grid holding one of the texts and lying in
// view, each with whether its text shows in the frame's picture.
std::map<std::string, bool> DrawnTexts(TReportFrame &frame, const std::set<std::string> &texts)
{
    // A text that is missing from the result was not in view, while one with the value false was
    // in view but not painted. Callers have to keep the two apart.
    const QImage picture = frame.grab().toImage();
    std::map<std::string, bool> drawn;
    QTableView *grid = frame.grdReport;
    const QRect viewport = grid->viewport()->rect();
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        for (int col = 0; col < grid->model()->columnCount(); ++col) {
            const QModelIndex index = grid->model()->index(row, col);
            const std::string text = index.data(Qt::DisplayRole).toString().toStdString();
            // Only the part of the cell inside the viewport counts. Below 20 by 8 pixels too
            // little of the text would show to judge it, so such a cell is left out.
            const QRect cell = grid->visualRect(index) & viewport;
            if (!texts.count(text) || cell.width() < 20 || cell.height() < 8)
                continue;
            // The cell is measured in the grid's viewport, but the picture is of the whole frame,
            // so its corner has to be carried over first.
            const QRect inFrame(grid->viewport()->mapTo(&frame, cell.topLeft()), cell.size());
            // A text may stand in several cells; one painted cell is enough. The first look-up
            // creates the entry as false.
            drawn[text] = drawn[text] || CellHasInk(picture, inFrame);
        }
    return drawn;
}

// Trisomy Analysis from the main window on the called Identifiler plate: its
// grid draws the marker names and the four sample names, and the main
// window's report behind it still draws, although the launch keeps the main
// window busy.
TEST_F(MainWindowGuiTest, TrisomyAnalysisFromTheMenuDrawsItsGridAndLeavesTheMainReportDrawn)
{
    // Registered before the window is rebuilt, so that the new window has the module's action.
    RegisterModule(RegisterTrisomyAnalysisModule);
    // The dialog hooks are shared by the whole program and are put back at the end. The settings
    // dialog is replaced by one that accepts at once.
    const St_TrisomyDialogs savedDialogs = TrisomyDialogs();
    TrisomyDialogs().Settings = [](St_TrisomyAnalysisSettings &, QWidget *) { return true; };
    RebuildWindowWithGuide(QSize(1600, 1000));
    ASSERT_NO_FATAL_FAILURE(ImportAndRunThePlate());
    if (!window->Action("actShowReport")->isChecked())
        window->Action("actShowReport")->trigger();
    auto *mainReport = dynamic_cast<TReportFrame *>(window->GetNavigator()->GetCurrentReport());
    ASSERT_NE(mainReport, nullptr);
    std::set<std::string> sampleNames;
    for (int i = 0; i < Project().Samples.GetCount(); ++i)
        sampleNames.insert(Project().Samples.GetItem(i)->GetDisplayName(false));
    // Four different names are needed, since a set would hide two samples of the same name.
    ASSERT_EQ(sampleNames.size(), 4u);
    std::set<std::string> markerNames;
    for (int m = 0; m < Project().Panel.Loci.GetCount(); ++m)
        markerNames.insert(Project().Panel.Loci.GetItem(m)->GetMarkerTitle());

    std::map<std::string, bool> trisomyDrawn, mainDrawn;
    const ClWhenShown<TDlgTrisomyAnalysis> whenShown([&](TDlgTrisomyAnalysis &dialog) {
        // The dialog is enlarged and given time to paint, so that the marker names and all four
        // sample rows come into view.
        dialog.resize(1600, 1000);
        QTest::qWait(50);
        std::set<std::string> texts = sampleNames;
        texts.insert(markerNames.begin(), markerNames.end());
        trisomyDrawn = DrawnTexts(*dialog.Report(), texts);
        // Taken while the module's dialog is still open and the main window busy, which is when
        // the report behind it might stop drawing.
        mainDrawn = DrawnTexts(*mainReport, sampleNames);
        SaveScreenshot(*dialog.Report(), "trisomy_report_from_the_main_window");
        dialog.reject();
    });
    window->Action("actTrisomy")->trigger();
    ASSERT_EQ(whenShown.shown, 1);
    for (const std::string &name : sampleNames) {
        ASSERT_TRUE(trisomyDrawn.count(name)) << name;
        EXPECT_TRUE(trisomyDrawn[name]) << name;
    }
    // Markers scrolled out of view are skipped, so at least one has to be found; otherwise the
    // loop would pass without having checked anything.
    int markersDrawn = 0;
    for (const std::string &name : markerNames) {
        if (!trisomyDrawn.count(name))
            continue;
        EXPECT_TRUE(trisomyDrawn[name]) << name;
        ++markersDrawn;
    }
    EXPECT_GE(markersDrawn, 1);
    ASSERT_FALSE(mainDrawn.empty());
    for (const auto &[name, drawn] : mainDrawn)
        EXPECT_TRUE(drawn) << name;
    EXPECT_FALSE(ReportDrawingSuspended);
    mainReport->grdReport->selectRow(2);
    QTest::qWait(20);
    SaveScreenshot(*window, "main_window_report_row_selected_1600");

    // The shared state is put back in the end: the hooks, then the windows, then the factories and
    // the module they used. The modified flag is cleared first so that closing asks nothing.
    TrisomyDialogs() = savedDialogs;
    Project().Modified = false;
    CloseGuideAndWindow();
    SetStageViewFactory({});
    SetReportFrameFactory({});
    UnregisterModule("Trisomy");
}

// Without a start guide nothing pauses the reports around a module's window:
// the module's run leaves them drawing.
TEST_F(MainWindowGuiTest, AModuleRunWithoutTheStartGuideLeavesTheReportsDrawing)
{
    RegisterModule(RegisterTrisomyAnalysisModule);
    const St_TrisomyDialogs savedDialogs = TrisomyDialogs();
    TrisomyDialogs().Settings = [](St_TrisomyAnalysisSettings &, QWidget *) { return true; };
    RebuildWindow(QSize(940, 640));
    ASSERT_NO_FATAL_FAILURE(ImportAndRunThePlate());
    // Starts as true and is set from the flag while the dialog is open, so the check below also
    // fails if the dialog never came up.
    bool suspendedWhileShown = true;
    const ClWhenShown<TDlgTrisomyAnalysis> whenShown([&](TDlgTrisomyAnalysis &dialog) {
        suspendedWhileShown = ReportDrawingSuspended;
        dialog.reject();
    });
    window->Action("actTrisomy")->trigger();
    EXPECT_EQ(whenShown.shown, 1);
    EXPECT_FALSE(suspendedWhileShown);
    EXPECT_FALSE(ReportDrawingSuspended);
    TrisomyDialogs() = savedDialogs;
    Project().Modified = false;
    CloseMainWindow(window);
    UnregisterModule("Trisomy");
}

// A modal dialog leaves the start guide, which stays on top of it, its drag
// and its close button.
TEST(StartGuideGuiTest, ItsDragAndCloseButtonWorkWhileADialogIsOpen)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    fs::copy_file(fs::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql", folder.File("UserDatabase.sql"));
    TFrmMagic *guide = nullptr;
    St_ShellDialogs dialogs;
    SetStartGuideHooks(dialogs, guide);
    TFrmMain window(dialogs);
    window.setWindowState(Qt::WindowNoState);
    window.resize(1600, 1000);
    // Placed in the corner of the screen with a fixed size, which leaves room for the guide to be
    // dragged by 30 and 20 pixels.
    window.move(0, 0);
    ClStartGuideHost host(window);
    TFrmMagic startGuide(host, &window);
    guide = &startGuide;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(startGuide.isVisible());
    EXPECT_TRUE(startGuide.windowFlags() & Qt::WindowStaysOnTopHint);

    // Two rounds: one with a single dialog, one with a second dialog opened from the first. The
    // guide has to stay free for the mouse under both.
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "a dialog over a dialog" : "a dialog");
        // The first round ends with the guide closed, so it is switched on again before the next
        // dialog opens.
        window.SetWizardVisible(true);
        QTest::qWait(20);
        ASSERT_TRUE(startGuide.isVisible());
        QDialog dialog(&window);
        dialog.resize(400, 300);
        QDialog inner(&dialog);
        inner.resize(200, 100);
        QPoint moved;
        bool closed = false;
        // Runs once the dialog's own event loop has started, so the dialog is truly modal while
        // the mouse is used.
        QTimer::singleShot(0, &dialog, [&] {
            QDialog &top = nested ? inner : dialog;
            const auto act = [&] {
                QTest::qWait(20);
                // Through the guide's window, as the system delivers them, so a modal dialog can block them.
                QWindow *own = startGuide.windowHandle();
                const QPoint title = startGuide.lblTitle->mapTo(&startGuide, QPoint(10, 5));
                const QPoint before = startGuide.pos();
                // The press takes hold of the title and the move carries it by (30, 20). The
                // positions are relative to the guide, which is why the release uses the starting
                // point again.
                QTest::mousePress(own, Qt::LeftButton, Qt::NoModifier, title);
                QTest::mouseMove(own, title + QPoint(30, 20));
                // The guide has followed the mouse: the pointer is over the same point of it.
                QTest::mouseRelease(own, Qt::LeftButton, Qt::NoModifier, title);
                moved = startGuide.pos() - before;
                QTest::mouseClick(own, Qt::LeftButton, Qt::NoModifier,
                                  startGuide.btnClose->mapTo(&startGuide, startGuide.btnClose->rect().center()));
                // The close button is judged by its effect on the main window: the action that
                // shows the guide is no longer checked.
                closed = !window.Action("actMagicWizard")->isChecked();
                top.reject();
            };
            if (nested) {
                // The inner dialog blocks here in a loop of its own, and the actions run from
                // within it. It is closed there; the outer one is closed after it returns.
                QTimer::singleShot(0, &inner, act);
                inner.exec();
                dialog.reject();
            } else {
                act();
            }
        });
        dialog.exec();
        EXPECT_EQ(moved, QPoint(30, 20));
        EXPECT_TRUE(closed);
        QTest::qWait(20);
        // With the dialogs gone it belongs to the main window again.
        EXPECT_EQ(startGuide.windowHandle()->transientParent(), window.windowHandle());
    }
    guide = nullptr;
}

// The shown allele view's tool bar in the main window; null when none shows.
QToolBar *ShownAlleleToolBar(TFrmMain &window)
{
    // The tool bar has no name to search for, so it is known by its "Chart/Table" action. Bars of
    // views that are not shown are passed over.
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == "Chart/Table" && bar->isVisible())
                return bar;
    return nullptr;
}

// The selector is found by its tool tip, as several combo boxes may sit on the bar. Null when it
// is not there.
QComboBox *MarkerSelector(QToolBar &tools)
{
    for (QComboBox *box : tools.findChildren<QComboBox *>())
        if (box->toolTip() == "Marker")
            return box;
    return nullptr;
}

// Opens the tool bar's overflow menu as the analyst does, with a press on its
// button, and hands it to inspect; false when it did not open.
bool InspectOverflow(QToolBar &tools, const std::function<void(QMenu &)> &inspect)
{
    // This is the name Qt itself gives to the button that appears when a tool bar is too narrow.
    // It is hidden while everything fits, and then there is no menu to open.
    auto *extension = tools.findChild<QToolButton *>("qt_toolbar_ext_button");
    if (!extension || !extension->isVisible())
        return false;
    bool opened = false;
    // Set up before the click, because the click may block for as long as the menu is open. The
    // timer then finds the popup, hands it over and closes it.
    QTimer::singleShot(50, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            opened = true;
            inspect(*menu);
            menu->close();
        }
    });
    QTest::mouseClick(extension, Qt::LeftButton);
    // Longer than the 50 ms of the timer, so the call has run before this function returns. It
    // uses local variables by reference and must not come later.
    QTest::qWait(80);
    return opened;
}

// At 940x640 the allele tool bar has no room for all its tools: the hidden
// ones are in its overflow menu, the widget tools too, so the recall command
// with its modes and the marker selector stay reachable.
TEST_F(MainWindowGuiTest, TheToolsTheToolBarHasNoRoomForAreInItsOverflowMenu)
{
    InstallStageViews();
    ASSERT_NO_FATAL_FAILURE(ImportAndRunThePlate());
    QTest::qWait(50);
    QToolBar *tools = ShownAlleleToolBar(*window);
    ASSERT_NE(tools, nullptr);
    auto *extension = tools->findChild<QToolButton *>("qt_toolbar_ext_button");
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    const auto openOverflow = [&](const std::function<void(QMenu &)> &inspect) {
        EXPECT_TRUE(InspectOverflow(*tools, inspect));
    };
    // A tool counts as hidden when it is meant to be visible but its widget does not show on the
    // bar. Separators are left out, as they are in the menu.
    const auto hiddenTools = [&] {
        int hidden = 0;
        for (QAction *a : tools->actions()) {
            const QWidget *onBar = tools->widgetForAction(a);
            hidden += !a->isSeparator() && a->isVisible() && !(onBar && onBar->isVisible());
        }
        return hidden;
    };
    EXPECT_GT(hiddenTools(), 0);
    // Guarded pointers: they become null if the menu deletes its entries on closing, so the check
    // after it fails cleanly instead of using a dead object.
    QPointer<QAction> recall, marker;
    openOverflow([&](QMenu &overflow) {
        // One captioned entry for every tool hidden from the bar.
        int entries = 0;
        for (QAction *a : overflow.actions())
            if (!a->isSeparator()) {
                ++entries;
                EXPECT_FALSE(a->text().isEmpty());
                if (a->text() == "Recall &Allele")
                    recall = a;
                if (a->text() == "Marker")
                    marker = a;
            }
        // The two counts have to agree, so no tool may be out of reach and none may be listed
        // twice.
        EXPECT_EQ(entries, hiddenTools());
        QImage picture = window->grab().toImage();
        QPainter(&picture).drawPixmap(window->mapFromGlobal(overflow.pos()), overflow.grab());
        SaveScreenshot(picture, "main_tool_bar_overflow_940");
    });
    ASSERT_TRUE(recall && marker);

    ASSERT_NE(recall->menu(), nullptr);
    // The submenus are filled when they are about to open. The signal is sent by hand to get the
    // entries without showing the menu.
    emit recall->menu()->aboutToShow();
    QStringList modes;
    for (QAction *a : recall->menu()->actions())
        if (!a->isSeparator())
            modes << a->text();
    EXPECT_EQ(modes, QStringList({"Call Allele - &All Samples", "Call Allele - &Opened Samples",
                                  "Call Allele - &Current Sample", "Call the &Marker", "Call the Dyes"}));

    ASSERT_NE(marker->menu(), nullptr);
    emit marker->menu()->aboutToShow();
    QAction *d8 = nullptr;
    for (QAction *a : marker->menu()->actions())
        if (a->text() == "D8S1179")
            d8 = a;
    ASSERT_NE(d8, nullptr);
    // Choosing the marker in the overflow menu has to change the selector on the bar as well,
    // although the selector itself is not in view.
    d8->trigger();
    QComboBox *markerBox = MarkerSelector(*tools);
    ASSERT_NE(markerBox, nullptr);
    EXPECT_EQ(markerBox->currentText(), "D8S1179");
    // The menu opens with its entries again after the chart changed.
    openOverflow([&](QMenu &overflow) {
        int entries = 0;
        for (QAction *a : overflow.actions())
            entries += !a->isSeparator();
        EXPECT_EQ(entries, hiddenTools());
    });
    window.reset();
    SetStageViewFactory({});
    SetReportFrameFactory({});
}

// A saved project opened again, over the open project and in a program just
// started, lists its panel's 16 markers in the allele view's marker selector;
// at 940x640 the selector's entry in the overflow menu lists them too.
TEST_F(MainWindowGuiTest, AnOpenedProjectListsItsMarkersInTheMarkerSelector)
{
    InstallStageViews();
    ASSERT_NO_FATAL_FAILURE(ImportAndRunThePlate());
    // The same path for saving and opening, so each pass below opens what was just saved.
    savePath = openPath = folder.File("plate.BXF");
    window->Action("actSaveProject")->trigger();
    ASSERT_TRUE(fs::exists(savePath));
    QStringList markers{"--None--"};
    for (int m = 0; m < Project().Panel.Loci.GetCount(); ++m)
        markers << QString::fromStdString(Project().Panel.Loci.GetItem(m)->GetMarkerTitle());
    // 16 markers and the entry for none. The exact number guards against comparing two lists that
    // are both empty.
    ASSERT_EQ(markers.size(), 17);

    for (const QSize size : {QSize(940, 640), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        // The first pass opens the file over the project that is still open, the second in a new
        // window that has had no project.
        if (size.width() == 1600)
            RebuildWindow(size);
        window->Action("actOpenProject")->trigger();
        ASSERT_EQ(window->GetCurrentStage(), 1);
        QTest::qWait(50);
        QToolBar *tools = ShownAlleleToolBar(*window);
        QComboBox *selector = tools ? MarkerSelector(*tools) : nullptr;
        EXPECT_NE(selector, nullptr) << "the allele tool bar with its marker selector shows";
        // The failure has been noted already. The pass is skipped so that the other window size is
        // still tested.
        if (!selector)
            continue;
        QStringList listed;
        for (int i = 0; i < selector->count(); ++i)
            listed << selector->itemText(i);
        // Joined into one text, so that a failure shows both complete lists.
        EXPECT_EQ(listed.join(", ").toStdString(), markers.join(", ").toStdString());
        if (size.width() != 940) {
            selector->showPopup();
            QTest::qWait(50);
            QImage picture = window->grab().toImage();
            QWidget *list = selector->view()->window();
            QPainter(&picture).drawPixmap(selector->mapTo(window.get(), QPoint(0, selector->height())), list->grab());
            SaveScreenshot(picture, "main_opened_project_marker_selector_1600");
            selector->hidePopup();
            continue;
        }
        // Starts with the entry for none, which is skipped while collecting. The result can then
        // be compared with the same list as before, whether or not the menu has that entry.
        QStringList inOverflow{"--None--"};
        EXPECT_TRUE(InspectOverflow(*tools, [&](QMenu &overflow) {
            for (QAction *a : overflow.actions())
                if (a->text() == "Marker" && a->menu()) {
                    emit a->menu()->aboutToShow();
                    for (QAction *item : a->menu()->actions())
                        if (!item->isSeparator() && item->text() != "--None--")
                            inOverflow << item->text();
                    QImage picture = window->grab().toImage();
                    QPainter painter(&picture);
                    const QPoint at = window->mapFromGlobal(overflow.pos());
                    painter.drawPixmap(at, overflow.grab());
                    // The submenu is not really open, so its picture is put beside the entry it
                    // belongs to.
                    painter.drawPixmap(at + QPoint(overflow.width(), overflow.actionGeometry(a).top()),
                                       a->menu()->grab());
                    SaveScreenshot(picture, "main_opened_project_marker_overflow_940");
                }
        }));
        EXPECT_EQ(inOverflow.join(", ").toStdString(), markers.join(", ").toStdString());
    }
    window.reset();
    SetStageViewFactory({});
    SetReportFrameFactory({});
}

// An MLPA project past raw data offers "MLPA Analysis" at the start guide's
// third station, and the link runs the MLPA analysis on it, up to its window;
// an Identifiler project and no project offer no link.
TEST_F(MainWindowGuiTest, TheStartGuideOffersTheMLPAAnalysisOfAnMLPAProject)
{
    const std::string mlpaPath = folder.File("copies.BXF");
    {
        // The project is built, written and destroyed before the window opens the file, so that
        // nothing is shared between the two but the file.
        ClProject copies;
        ASSERT_TRUE(LoadPrtCnvMLPAProject(copies));
        // A project file keeps a panel that has a name.
        copies.Panel.PanelName = "PRT copy number";
        ASSERT_TRUE(copies.WriteProjectFile(mlpaPath));
    }
    RegisterModules({RegisterTraceCompareModule, RegisterMLPAViewModule});
    const St_MLPADialogs savedDialogs = MLPADialogs();
    MLPADialogs().AnalysisSettings = {};
    std::vector<std::pair<ClProject *, int>> windows;
    // Takes the place of the analysis window and notes which project it got and how many runs were
    // compared. Returning true says the window was dealt with.
    MLPADialogs().Window = [&](ClProject &project, QWidget *) {
        windows.emplace_back(&project, GetMLPACompareSet(project.Samples).GetUnitCount());
        return true;
    };
    RebuildWindowWithGuide(QSize(1600, 1000));
    QTest::qWait(20);

    ASSERT_NO_FATAL_FAILURE(ImportAndRunThePlate());
    // The third station is reached by both projects, so the link depends on the analysis type and
    // not on the station.
    EXPECT_EQ(guide->State().Station, 3);
    EXPECT_FALSE(guide->lnkApplication->isVisible()) << "Identifiler";
    // Cleared so that opening the next file does not stop to ask about saving.
    Project().Modified = false;

    ASSERT_TRUE(window->OpenProjectFile(mlpaPath));
    ASSERT_EQ(window->GetCurrentStage(), 1);
    ASSERT_EQ(Project().AnalysisType, 3);
    EXPECT_EQ(guide->State().Station, 3);
    ASSERT_TRUE(guide->lnkApplication->isVisible());
    EXPECT_EQ(guide->lnkApplication->text(), "MLPA Analysis");
    QTest::qWait(50);
    SaveScreenshot(WindowWithGuide(*window, *guide), "start_guide_mlpa_link_1600");
    SaveScreenshot(*guide, "start_guide_mlpa_link");
    QTest::mouseClick(guide->lnkApplication, Qt::LeftButton);
    // The text after the check is evaluated only when the check fails, so the first message is
    // there to be read.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    ASSERT_EQ(windows.size(), 1u);
    // The analysis must run on the project in the navigator, not on a copy of it.
    EXPECT_EQ(windows[0].first, &Project());
    EXPECT_EQ(windows[0].second, 7) << "the seven runs compared";

    Project().Modified = false;
    window->Action("actCloseAll")->trigger();
    EXPECT_FALSE(guide->lnkApplication->isVisible()) << "no project";

    // Guide and window go before the hooks, factories and modules are taken back, since the window
    // still has the modules' actions.
    CloseGuideAndWindow();
    SetStageViewFactory({});
    SetReportFrameFactory({});
    MLPADialogs() = savedDialogs;
    UnregisterModule("MLPA");
    UnregisterModule("Trace Compare");
}

// The tool bar's print button, the Tools menu's image export and the tree
// popup's sample commands, by stage and selection.
TEST_F(MainWindowGuiTest, ToolBarToolsAndTreeCommandsFollowTheStageAndTheSelection)
{
    InstallStageViews();
    std::vector<std::string> comments;
    dialogs.EditSampleComments = [&](std::string &comment) {
        comments.push_back(comment);
        comment = "re-injected";
        return true;
    };
    std::vector<IStageView *> exported;
    dialogs.ExportElectropherogram = [&](ClProject &, IStageView &view) { exported.push_back(&view); };
    // The hooks were changed after the fixture had built its window, so a new one is needed to use
    // them.
    RebuildWindow({1600, 1000});
    QAction *print = window->Action("actPrint");
    QAction *exportImages = window->Action("actExportElectropherogram");
    EXPECT_TRUE(window->ToolBar->actions().contains(print));
    EXPECT_EQ(window->btnPrint, print);
    QMenu *tools = MenuOf(*window, "&Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(exportImages));
    EXPECT_EQ(exportImages->text().toStdString(), "Export Electropherogram ...");

    // Without a project the export does nothing.
    exportImages->trigger();
    EXPECT_TRUE(messages.shown.empty());

    importList = runs;
    window->Action("actImportData")->trigger();
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(exportImages->isEnabled());
    exportImages->trigger();
    // Without a project the command stayed silent; with raw data only it says why it cannot go on.
    // It is enabled in both states, so the check lies in the command itself.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Allele data not available.");
    EXPECT_EQ(messages.shown[0].caption, "Error");

    // The popup: Edit Comments and the hidden Set Sample Type act on the selected sample only.
    TNavigatorFrame &frame = *window->NavigatorFrame1;
    QStandardItem *root = frame.Model->item(0);
    frame.TreeView->setCurrentIndex(root->index());
    emit frame.PopupMenu1->aboutToShow();
    EXPECT_FALSE(window->miComment->isEnabled());
    // The submenu is part of the popup but hidden, so its entries can be triggered from here
    // although a user does not see them.
    EXPECT_FALSE(window->SetSampelType1->menuAction()->isVisible());
    EXPECT_TRUE(frame.PopupMenu1->actions().contains(window->SetSampelType1->menuAction()));
    std::vector<std::string> typeCaptions;
    for (QAction *item : window->SetSampelType1->actions())
        typeCaptions.push_back(item->text().toStdString());
    EXPECT_EQ(typeCaptions,
              (std::vector<std::string>{"Normal", "Ladder Sample", "Positive Control", "Negative Control"}));
    // Triggered with the project node selected: no sample means no dialog, even if the entry is
    // called in spite of being disabled.
    window->miComment->trigger();
    EXPECT_TRUE(comments.empty());

    QStandardItem *mixture = nullptr;
    // Looked up by name, so the test does not depend on the order of the samples in the tree.
    for (int r = 0; r < root->child(0)->rowCount(); ++r)
        if (root->child(0)->child(r)->text() == "MIX05case2_victim.fsa")
            mixture = root->child(0)->child(r);
    ASSERT_NE(mixture, nullptr);
    frame.TreeView->setCurrentIndex(mixture->index());
    ClSample *sample = frame.GetSelectedSample();
    ASSERT_NE(sample, nullptr);
    emit frame.PopupMenu1->aboutToShow();
    EXPECT_TRUE(window->miComment->isEnabled());
    EXPECT_EQ(window->miComment->text().toStdString(), "Edit Comments");
    EXPECT_EQ(window->miComment->shortcut(), QKeySequence("F4"));
    // The comment is kept in this field. The dialog has to start from the old text, and its new
    // text has to be written back and mark the project as modified.
    sample->DisableReason = "first look";
    Project().Modified = false;
    window->miComment->trigger();
    EXPECT_EQ(comments, (std::vector<std::string>{"first look"}));
    EXPECT_EQ(sample->DisableReason, "re-injected");
    EXPECT_TRUE(Project().Modified);
    struct St_TypeCase {
        int Item;
        uint8_t Type;
    };
    // The entry's place in the submenu is paired with the type it must set. Normal comes last, so
    // the sample goes into the run below as an ordinary one.
    for (const St_TypeCase &c : {St_TypeCase{2, SampleType_PositiveControl}, St_TypeCase{3, SampleType_NegativeControl},
                                 St_TypeCase{1, SampleType_Ladder}, St_TypeCase{0, SampleType_Normal}}) {
        window->SetSampelType1->actions()[c.Item]->trigger();
        EXPECT_EQ(sample->Status.SampleType, c.Type) << c.Item;
    }

    window->Action("actRunProject")->trigger();
    ASSERT_EQ(window->GetCurrentStage(), 1);
    EXPECT_TRUE(print->isEnabled());
    SaveScreenshot(*window, "main_tool_bar_1600");
    window->resize(940, 640);
    QTest::qWait(20);
    SaveScreenshot(*window, "main_tool_bar_940");
    // Asked with a null argument, this gives the stage of the node selected in the tree, which
    // need not be the stage the project has reached.
    ASSERT_EQ(window->GetNavigator()->GetStageIndex(nullptr), 1);
    messages.shown.clear();
    exportImages->trigger();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0], window->GetNavigator()->GetView(1));
    EXPECT_TRUE(messages.shown.empty());
    // With the raw-data stage shown the export refuses, even at stage 1 (the run rebuilt the tree).
    frame.TreeView->setCurrentIndex(frame.Model->item(0)->child(0)->index());
    // The project is still at stage 1 and has its alleles, but raw data is on display. The export
    // goes by what is displayed, so the count of exports must not rise.
    ASSERT_EQ(window->GetNavigator()->GetStageIndex(nullptr), 0);
    exportImages->trigger();
    EXPECT_EQ(exported.size(), 1u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Allele data not available.");
    Project().Modified = false;
    window.reset();
    SetStageViewFactory({});
    SetReportFrameFactory({});
}

// "Print Report" prints from the allele view whichever node is selected; the
// start guide is hidden and no report frame is current while the print runs.
TEST_F(MainWindowGuiTest, PrintReportUsesTheAlleleViewAndHidesTheStartGuide)
{
    InstallStageViews();
    // Hides the fixture's member of the same name: this test builds the guide itself, because it
    // also has to be handed to the print code.
    TFrmMagic *guide = nullptr;
    SetStartGuideHooks(dialogs, guide);
    dialogs.PrintReport = [](ClProject &project, IStageView &view) { PrintReportOfView(project, view); };
    RebuildWindow({1600, 1000});
    {
        // The guide and its host live in this block, so they are gone before the window they refer
        // to is destroyed.
        ClStartGuideHost host(*window);
        TFrmMagic startGuide(host, window.get());
        guide = &startGuide;
        SetPrintStartGuide(&startGuide);
        startGuide.UpdateVisibility();
        importList = runs;
        window->Action("actImportData")->trigger();
        window->Action("actRunProject")->trigger();
        ASSERT_EQ(window->GetCurrentStage(), 1);
        // A global that names the report frame in use. The address is kept to see that it is empty
        // during the print and back afterwards.
        IReportFrame *report = CurrentReportFrame;
        ASSERT_NE(report, nullptr);
        ASSERT_TRUE(startGuide.isVisible());
        ASSERT_EQ(startGuide.State().Station, 3);

        struct St_DuringPrint {
            bool GuideVisible = true;
            IReportFrame *Report = nullptr;
            std::size_t Samples = 0;
        };
        const auto printFrom = [&](const std::function<void()> &start) {
            St_DuringPrint seen;
            // Starts with the real report, so that the expected null can come only from what was
            // seen while the setup dialog was open.
            seen.Report = report;
            ClWhenShown<TReportSetupDialog> setup([&](TReportSetupDialog &dialog) {
                seen = {startGuide.isVisible(), CurrentReportFrame, 0};
                // Cancelling the setup ends the print before anything is put on paper, and the
                // guide and the report have to come back even so.
                dialog.reject();
            });
            start();
            EXPECT_EQ(setup.shown, 1);
            return seen;
        };
        // From the guide's link, with the allele view shown.
        St_DuringPrint seen = printFrom([&] { QTest::mouseClick(startGuide.lnkPrintReport, Qt::LeftButton); });
        EXPECT_FALSE(seen.GuideVisible);
        EXPECT_EQ(seen.Report, nullptr);
        EXPECT_TRUE(startGuide.isVisible());
        EXPECT_EQ(CurrentReportFrame, report);

        // From the menu, with the raw-data node selected.
        TNavigatorFrame &frame = *window->NavigatorFrame1;
        // The raw-data node is selected, yet the same setup dialog has to open: the print finds
        // the allele view by itself.
        frame.TreeView->setCurrentIndex(frame.Model->item(0)->child(0)->index());
        ASSERT_EQ(window->GetNavigator()->GetStageIndex(nullptr), 0);
        seen = printFrom([&] { window->Action("actPrint")->trigger(); });
        EXPECT_FALSE(seen.GuideVisible);
        EXPECT_TRUE(startGuide.isVisible());

        // The print code and the hooks must both let go of the guide before it is destroyed at the
        // end of the block.
        SetPrintStartGuide(nullptr);
        guide = nullptr;
        Project().Modified = false;
    }
    window.reset();
    SetStageViewFactory({});
    SetReportFrameFactory({});
}

} // namespace

// Launchers whose module is not registered here keep their place in the menus, so the menus look
// the same, but they stay disabled at every stage from no project (-1) to stage 2.
TEST_F(MainWindowGuiTest, LaunchersOfModulesNotLandedStayInTheirMenusDisabled)
{
    struct Case {
        const char *name;
        const char *menu;
        const char *caption;
    };
    const Case cases[] = {{"actMLPA", "Applications", "MLPA Analysis"},
                          {"actTilling", "Applications", "Tilling Analysis"},
                          {"actLuminexMLPA", "&Tools", "Luminex MLPA Analysis"}};
    for (int stage = -1; stage <= 2; ++stage) {
        // Sets the actions for a stage directly, without a project that has reached it, which
        // keeps the loop short.
        window->UpdateActions(stage);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(stage));
            QAction *action = window->Action(c.name);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->text().toStdString(), c.caption);
            EXPECT_FALSE(action->isEnabled());
            ASSERT_NE(MenuOf(*window, c.menu), nullptr);
            EXPECT_TRUE(MenuOf(*window, c.menu)->actions().contains(action));
        }
        // The registered overlay view follows its stage rule.
        EXPECT_EQ(window->Action("actOverlayView")->isEnabled(), stage >= 1);
    }
    // Back to the state without a project, which is what the window really has.
    window->UpdateActions(-1);
}

// The conversion works on text files and not on the project, so its command has to be enabled at
// every stage and with no project open. The second half runs a real conversion and loads the
// result.
TEST_F(MainWindowGuiTest, ConvertTextOpensItsDialogFromTheToolsMenuAtEveryStageAndWithoutAProject)
{
    QAction *convert = window->Action("actConvertText2SCF");
    ASSERT_NE(convert, nullptr);
    QMenu *tools = MenuOf(*window, "&Tools");
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(tools->actions().contains(convert));
    EXPECT_EQ(convert->text().toStdString(), "Convert Text to Binary Files");

    // The main window is busy while the dialog is open, and free again after it.
    const auto openAndClose = [&] {
        bool busy = false;
        ClWhenShown<TDlgText2SCF> closing([&](TDlgText2SCF &dialog) {
            // The menu bar is looked at while the dialog is open. It starts out as not busy, so a
            // dialog that never opened fails the check.
            busy = !window->menuBar()->isEnabled();
            dialog.reject();
        });
        convert->trigger();
        EXPECT_EQ(closing.shown, 1);
        EXPECT_TRUE(busy);
        EXPECT_TRUE(window->menuBar()->isEnabled());
    };
    for (int stage = -1; stage <= 2; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        window->UpdateActions(stage);
        EXPECT_TRUE(convert->isEnabled());
        openAndClose();
    }
    window->UpdateActions(-1);

    // Without a project: a text trace of three dyes becomes a run file the program reads.
    window->Action("actCloseAll")->trigger();
    ASSERT_EQ(window->GetNavigator(), nullptr);
    EXPECT_TRUE(convert->isEnabled());
    // A heading with three dye names and three rows of values, which has to come back as a matrix
    // of three rows and three columns.
    folder.WriteText("trace1.txt", "Blue\tGreen\tYellow\n10\t20\t30\n40\t50\t60\n70\t80\t90\n");
    const std::string text = folder.File("trace1.txt");
    const std::string out = folder.File("converted");
    fs::create_directories(out);
    // The list of loaded traces is shared by the whole program. It is emptied before, so that one
    // file is converted, and after, so that nothing is left for other tests.
    TextTraceList.Clear();
    messages.shown.clear();
    ClWhenShown<TDlgText2SCF> converting([&](TDlgText2SCF &dialog) {
        // The file and folder questions are answered on the dialog itself, set before the buttons
        // that ask them are pressed.
        dialog.OpenTextFiles = [&] { return std::vector<std::string>{text}; };
        dialog.BrowseForFolder = [&](const std::string &, std::string &chosen) {
            chosen = out;
            return true;
        };
        dialog.btnLoad->click();
        EXPECT_EQ(dialog.lvTextFile->topLevelItemCount(), 1);
        SaveScreenshot(dialog, "text_conversion_from_menu");
        dialog.btnSave->click();
        dialog.accept();
    });
    convert->trigger();
    EXPECT_EQ(converting.shown, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "1 BX1 files has been created!");
    ClSample sample;
    // The new file keeps the full name of the text file and adds its own extension. Loading it as
    // a sample shows that the program can read what it wrote.
    ASSERT_TRUE(sample.LoadSampleFile(out + "/trace1.txt.bx1")) << sample.GetLoadError();
    EXPECT_EQ(sample.RawData.Traces.GetMatrix().GetRowCount(), 3);
    EXPECT_EQ(sample.RawData.Traces.GetMatrix().GetColCount(), 3);
    TextTraceList.Clear();
}
