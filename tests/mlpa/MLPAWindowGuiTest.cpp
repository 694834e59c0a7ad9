// The MLPA analysis window on the copy-number runs with K6 as the control
// sample: lists, plot grid and scrolling, dye cycling, hiding samples, the
// control curve in the viewer, the window opened through the action, and the
// printout through the preview and on the printer on each saved paper.

#include "PrtCnvMLPAProject.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/mlpa/Luminex.h"
#include "modules/tracecompare/mlpa/LuminexMLPA.h"
#include "modules/tracecompare/mlpa_qt/DlgLuminexData.h"
#include "modules/tracecompare/mlpa_qt/DlgMLPAAnalysis.h"
#include "modules/tracecompare/mlpa/MLPAPrintForm.h"
#include "modules/tracecompare/mlpa_qt/MLPAChartFrames.h"
#include "modules/tracecompare/mlpa_qt/MLPAPrint.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewModule.h"
#include "modules/tracecompare/mlpa_qt/MLPASettingsDialogs.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewerFrame.h"
#include "modules/tracecompare_qt/DlgSynRefSampleEdit.h"
#include "modules/tracecompare_qt/TraceCompareReportFrame.h"
#include "platform/messages/Messages.h"
#include "reports/print/PrintLayer.h"
#include "panels/model/Panel.h"
#include "reports/print/PrintOptions.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/chart_qt/Chart.h"
#include "tests/common/AbifTestTraces.h"
#include "tests/common/CaptionFit.h"
#include "tests/common/QtTestSupport.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/TestFiles.h"
#include "tests/desktop/DesktopScript.h"
#include "tests/printchecks/PrintedPageChecks.h"
#include "reports/print_qt/PrintPreview.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QTableWidget>
#include <QSpinBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// googletest takes ownership of the environment and sets it up before the first test. The pointer
// itself is never read; it is there so that the registration runs while the program's statics are
// initialised.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("mlpa_window_gui_tests"));

// The project is loaded once and shared by the tests, so a change to its reference, samples or
// labels carries over to the next test unless it is undone. Open() runs the comparison anew with
// K6 as the reference. The window, the messages and the temporary folder belong to one test, and
// the program-wide settings and dialog hooks are put back after it.
class MLPAWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ProgressDlg->Close();
        RegisterModule(RegisterTraceCompareModule);
        RegisterModule(RegisterMLPAViewModule);
        project = new ClProject;
        // The result is kept instead of asserted here; SetUp() asserts it, so every test fails at
        // once when the project could not be loaded.
        loaded = LoadPrtCnvMLPAProject(*project);
    }
    static void TearDownTestSuite()
    {
        // The project is deleted before the modules are unregistered, and these go in the reverse
        // order of their registration.
        delete project;
        project = nullptr;
        UnregisterModule("MLPA");
        UnregisterModule("Trace Compare");
    }
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        // MLPAConfig() and MLPADialogs() return references to program-wide objects. Tests write
        // through them freely and rely on these copies to be put back.
        savedConfig = MLPAConfig();
        savedDialogs = MLPADialogs();
    }
    void TearDown() override
    {
        // The window goes first, while the settings it was opened with are still in force and the
        // shared project still exists.
        window.reset();
        MLPAConfig() = savedConfig;
        MLPADialogs() = savedDialogs;
    }

    // The comparison of the type against K6, and the window on it at the size.
    void Open(int type, int width = 1600, int height = 1000)
    {
        // Takes the place of the settings dialog: it sets the method and answers true, as OK
        // would. The type is captured by value because the hook stays installed after Open() has
        // returned.
        MLPADialogs().AnalysisSettings = [type](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = type;
            return true;
        };
        ASSERT_EQ(project->RunMLPA(), 1);
        ClMLPACompareSet &set = GetMLPACompareSet(project->Samples);
        // The reference is set only after the analysis has run, since the run has built the set,
        // and Compare() then works the ratios out against K6. The window is created last and so
        // fills its lists and plots from the finished comparison.
        set.SetReference(project->Samples.GetItem(PrtCnvK6));
        set.Compare(nullptr);
        // When a test calls Open() twice, the new window is constructed before the assignment
        // destroys the former one.
        window = std::make_unique<TDlgMLPAAnalysis>(nullptr, *project);
        window->resize(width, height);
        window->BuildAnalysisView();
        window->show();
        // The plots are sized as fractions of the scroll area's viewport, whose real size is known
        // only once the pending layout events are handled. The second round of events after
        // ArrangePlots() delivers the resizes it caused.
        QApplication::processEvents();
        window->ArrangePlots();
        QApplication::processEvents();
    }

    // Static, as the suite's setup runs before any test object exists; inline gives the members
    // their definition right here.
    static inline ClProject *project = nullptr;
    static inline bool loaded = false;
    TempProgramFolder folder;
    // Records each message with its text and caption, so tests can check both what was refused and
    // that nothing was reported.
    ClRecordingMessageSink messages;
    St_MLPAConfig savedConfig;
    St_MLPADialogs savedDialogs;
    std::unique_ptr<TDlgMLPAAnalysis> window;
};

// The seven runs appear in the project's order in the list, the reference choices and the plots
// alike, so an index into one is an index into the others. The reference choices have one entry
// more, the synthetic control.
TEST_F(MLPAWindow, ListsTheSamplesAndTheReferenceChoices)
{
    Open(ctMLPARatio);
    QTreeWidget *list = window->SampleList();
    ASSERT_EQ(list->topLevelItemCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const std::string number = list->topLevelItem(i)->text(0).toStdString();
        // K6 has index 5, so its entry reads "6#" while the first reads "1".
        EXPECT_EQ(number, std::to_string(i + 1) + (i == PrtCnvK6 ? "#" : "")) << "the reference is marked";
        EXPECT_EQ(list->topLevelItem(i)->text(1).toStdString(),
                  project->Samples.GetItem(i)->GetDisplayName(false));
    }
    QComboBox *reference = window->ReferenceCombo();
    ASSERT_EQ(reference->count(), 8);
    EXPECT_EQ(reference->itemText(7), "Synthetic Control Sample") << "always the last choice";
    EXPECT_EQ(reference->currentIndex(), PrtCnvK6);
    EXPECT_EQ(window->CurrentDye(), 0) << "the dye of the panel's first locus";
    EXPECT_EQ(window->Plots().size(), 7u);
    // The comparison type decides the class of the plot: the ratio method gives height ratio
    // frames, the regression its own frame class.
    EXPECT_NE(dynamic_cast<TMLPAHeightRatioChartFrame *>(window->Plots()[0]), nullptr);
    ASSERT_NE(window->CurrentUnit(), nullptr);
    EXPECT_EQ(window->CurrentUnit()->GetSample(), project->Samples.GetItem(0)) << "the first valid unit";
    SaveScreenshot(*window, "mlpa_window_1600x1000");

    // The viewer shows the current sample with the control curve.
    TMLPAViewerFrame *viewer = window->Viewer();
    ASSERT_EQ(viewer->GetChartCount(), 1);
    auto *chart = dynamic_cast<TMLPAChartFrame *>(viewer->GetChart(0));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetSample(), project->Samples.GetItem(0));
    EXPECT_FALSE(chart->CurveX().empty());
    // The curve begins at 0 bp less the shift, so with a shift of 2 its first X value would be -2.
    EXPECT_NEAR(chart->CurveX().front(), -MLPAConfig().ReferenceSizeShift, 1e-6) << "shifted left";
    // Framed on the markers, 140.8 to 280.7 bp with 5 % of each marker's span either side.
    float from = 0, to = 0;
    viewer->GetController()->GetXRange(from, to);
    EXPECT_GT(from, 130.0f);
    EXPECT_LT(from, 141.0f);
    EXPECT_GT(to, 280.0f);
    EXPECT_LT(to, 290.0f);
}

// With two columns, plot i lies in column i % 2 and row i / 2: plot 3 in the second column of the
// second row, plot 6 in the first column of the fourth.
TEST_F(MLPAWindow, PlotGridAndScrolling)
{
    MLPAConfig().RegressChartCol = 2;
    MLPAConfig().RegressChartRow = 2;
    Open(ctMLPARatio);
    QScrollArea *box = window->PlotBox();
    const QSize client = box->viewport()->size();
    // The counts divide the viewport and not the window, so two rows and two columns fill the
    // visible part exactly and further rows are reached by scrolling.
    const auto &plots = window->Plots();
    EXPECT_EQ(plots[0]->width(), client.width() / 2);
    EXPECT_EQ(plots[0]->height(), client.height() / 2);
    EXPECT_EQ(plots[3]->x(), client.width() / 2);
    EXPECT_EQ(plots[3]->y(), client.height() / 2);
    EXPECT_EQ(plots[6]->y(), 3 * (client.height() / 2)) << "seven plots in four rows";

    // Selecting the last entry brings its row to the top.
    window->SampleList()->setCurrentItem(window->SampleList()->topLevelItem(6));
    QApplication::processEvents();
    EXPECT_EQ(window->CurrentUnit()->GetSample(), project->Samples.GetItem(6));
    // Four rows of half a view make a content of about two views, so the scroll bar ends near two
    // plot heights. The fourth row would need three, hence the smaller of the two values.
    EXPECT_EQ(box->verticalScrollBar()->value(), std::min(3 * plots[6]->height(), box->verticalScrollBar()->maximum()));
    EXPECT_EQ(plots[6]->TitleLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(plots[0]->TitleLabel()->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

// The stored counts are divisors of the viewport's size, so 0 and negative numbers have to be
// raised to 1 before the plots are arranged.
TEST_F(MLPAWindow, StoredGridCountsBelowOneReadAsOne)
{
    MLPAConfig().RegressChartCol = 0;
    MLPAConfig().RegressChartRow = -2;
    Open(ctMLPARatio);
    EXPECT_EQ(window->MaxColumns(), 1);
    EXPECT_EQ(window->MaxRows(), 1);
    EXPECT_EQ(window->Plots()[0]->width(), window->PlotBox()->viewport()->width());
}

TEST_F(MLPAWindow, TheDyeButtonCyclesThroughTheDyes)
{
    Open(ctMLPARatio);
    const int dyes = project->Samples.DyeCount;
    ASSERT_EQ(dyes, 5);
    // Starting at dye 0, five clicks give 1, 2, 3, 4 and 0 again. The plots are checked along with
    // the window, because both hold a current dye.
    for (int k = 1; k <= dyes; ++k) {
        window->DyeButton()->click();
        EXPECT_EQ(window->CurrentDye(), k % dyes);
        EXPECT_EQ(window->Plots()[0]->Plot().GetDye(), k % dyes);
    }
    EXPECT_EQ(window->DyeButton()->text(), "Blue");
}

// The reference's menu item is disabled. For another sample it toggles between Hide and Show, and
// the sample is shown again at the end because the project is shared.
TEST_F(MLPAWindow, HidingASampleGreysItAndTakesItOutOfTheReferenceChoices)
{
    Open(ctMLPARatio);
    QTreeWidget *list = window->SampleList();
    list->setCurrentItem(list->topLevelItem(PrtCnvK6));
    ASSERT_NE(window->SampleMenu(), nullptr);
    EXPECT_FALSE(window->ShowItem()->isEnabled()) << "the reference cannot be hidden";
    list->setCurrentItem(list->topLevelItem(1));
    // SampleMenu() brings the item's text and enabled state up to date for the current entry, so
    // it is called again before each of them is read.
    window->SampleMenu();
    EXPECT_TRUE(window->ShowItem()->isEnabled());
    EXPECT_EQ(window->ShowItem()->text(), "Hide");
    window->ShowItem()->trigger();
    EXPECT_EQ(list->topLevelItem(1)->foreground(1).color(), QColor(128, 128, 128));
    // Seven runs and the synthetic control make eight choices; without the hidden sample seven are
    // left.
    EXPECT_EQ(window->ReferenceCombo()->count(), 7);
    EXPECT_EQ(window->Plots().size(), 7u) << "the plot stays";
    window->SampleMenu();
    EXPECT_EQ(window->ShowItem()->text(), "Show");
    window->ShowItem()->trigger();
    EXPECT_EQ(window->ReferenceCombo()->count(), 8);
    // The sample returns to its old place, index 1, and is not appended behind the others.
    EXPECT_EQ(window->ReferenceCombo()->itemText(1).toStdString(), project->Samples.GetItem(1)->GetDisplayName(false));
    EXPECT_EQ(list->topLevelItem(1)->foreground(1).color(), QColor(Qt::black));
}

// The choice has to reach the set as well as the list: the mark moves from entry 6 to entry 7. The
// next Open() makes K6 the reference again.
TEST_F(MLPAWindow, ChoosingAReferenceComparesAgain)
{
    Open(ctMLPARatio);
    window->UseAsReference(project->Samples.GetItem(6));
    EXPECT_EQ(GetMLPACompareSet(project->Samples).GetReferenceSample(), project->Samples.GetItem(6));
    EXPECT_EQ(window->SampleList()->topLevelItem(6)->text(0), "7#");
    EXPECT_EQ(window->SampleList()->topLevelItem(PrtCnvK6)->text(0), "6");
}

// Cancel must leave the reference alone. OK makes the set's own synthetic sample, built from the
// chosen members, the reference.
TEST_F(MLPAWindow, TheChosenMembersMakeTheSyntheticControlTheReference)
{
    Open(ctMLPARatio);
    QAction *choose = window->findChild<QAction *>("tbSynSample");
    ASSERT_NE(choose, nullptr);
    ClMLPACompareSet &set = GetMLPACompareSet(project->Samples);
    // Cancel leaves the reference.
    WhenShown([](QWidget &dialog) { dialog.findChild<QPushButton *>("Button2")->click(); });
    // The handler has to be in place before the action is triggered, because the dialog appears
    // inside the call and the handler is what closes it.
    choose->trigger();
    EXPECT_EQ(set.GetReferenceSample(), project->Samples.GetItem(PrtCnvK6));
    // K1 and K2 as members: the control is the reference every unit is compared with.
    WhenShown([](QWidget &dialog) {
        auto &edit = dynamic_cast<TDlgSynRefSampleEdit &>(dialog);
        // Clears whatever the dialog has preselected, so that exactly the two rows chosen next
        // become members.
        edit.miDeSelectAll->trigger();
        edit.lstRefSample->item(0)->setSelected(true);
        edit.lstRefSample->item(1)->setSelected(true);
        edit.miSelect->trigger();
        dialog.findChild<QPushButton *>("Button1")->click();
    });
    choose->trigger();
    // The control is no sample of the project but a member of the compare set, so it is recognised
    // by its address.
    EXPECT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
    EXPECT_EQ(set.SyntheticSample.Members,
              (std::vector<ClSample *>{project->Samples.GetItem(0), project->Samples.GetItem(1)}));
    // Puts K6 back and compares again, so that the shared project is not left with the synthetic
    // control as its reference.
    set.SetReference(project->Samples.GetItem(PrtCnvK6));
    set.Compare(nullptr);
}

// Checks that the regression method brings its own plot frames, and takes pictures of both methods
// at the small size. The second Open() replaces the regression window.
TEST_F(MLPAWindow, RegressionPlotsAtTheSmallSize)
{
    Open(ctMLPARegression, 940, 640);
    ASSERT_EQ(window->Plots().size(), 7u);
    EXPECT_NE(dynamic_cast<TMLPARegressionChartFrame *>(window->Plots()[0]), nullptr);
    SaveScreenshot(*window, "mlpa_window_regression_940x640");
    window->resize(1600, 1000);
    QApplication::processEvents();
    SaveScreenshot(*window, "mlpa_window_regression_1600x1000");
    window->resize(940, 640);
    Open(ctMLPARatio, 940, 640);
    SaveScreenshot(*window, "mlpa_window_940x640");
}

// A project without samples has no dye to cycle through, so the window has to open with no plots
// and a disabled button.
TEST_F(MLPAWindow, WithoutDyesTheDyeButtonIsDisabled)
{
    ClProject empty;
    TDlgMLPAAnalysis bare(nullptr, empty);
    bare.BuildAnalysisView();
    EXPECT_FALSE(bare.DyeButton()->isEnabled());
    // Called directly, past the disabled button: with a dye count of 0 the index must stay 0.
    bare.ShowNextDye();
    EXPECT_EQ(bare.CurrentDye(), 0);
    EXPECT_TRUE(bare.Plots().empty());
}

// Goes the way of the menu: the action is looked up by name among the registered ones and run with
// a context, and only the settings dialog is answered by a hook.
TEST_F(MLPAWindow, TheActionRunsTheAnalysisAndOpensTheWindow)
{
    const St_ModuleAction *action = nullptr;
    for (const St_ModuleAction *a : RegisteredActions())
        if (std::string(a->Def.Name) == "actMLPA")
            action = a;
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "MLPA Analysis");
    MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *) {
        options.CompareType = ctMLPARatio;
        return true;
    };
    bool opened = false;
    // Installed before the action runs, since Run() returns only after the window has been closed.
    // The handler notes the window's type and closes it with accept().
    WhenShown([&](QWidget &dialog) {
        opened = dynamic_cast<TDlgMLPAAnalysis *>(&dialog) != nullptr;
        static_cast<QDialog &>(dialog).accept();
    });
    St_ActionContext context;
    context.Project = project;
    context.Stage = 1;
    action->Run(context);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(messages.shown.empty());
}

// Values passed to the constructor are corrected silently, 9 rows to 5 and 0 columns to 1, while a
// shift typed by the user is refused with a message and the dialog stays open.
TEST_F(MLPAWindow, TheDisplayDialogRefusesAShiftOutOfRange)
{
    MLPAConfig().ReferenceSizeShift = 2.0f;
    TDlgMLPADisplaySetting dialog(nullptr, 9, 0, true);
    EXPECT_EQ(dialog.RowsEdit()->value(), 5) << "brought into 1..5";
    EXPECT_EQ(dialog.ColumnsEdit()->value(), 1);
    EXPECT_EQ(dialog.ShiftEdit()->text(), "2.0");
    // The dialog is really shown, as isVisible() is later used to tell a refused OK from an
    // accepted one.
    dialog.show();
    SaveScreenshot(dialog, "mlpa_display_settings");
    dialog.ShiftEdit()->setText("5.01");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "stays open";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Shift distance should be within 0.5~5 bps!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    // 5 is the upper limit itself and still allowed, whereas 5.01 was just above it.
    dialog.ShiftEdit()->setText("5");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(dialog.Shift(), 5.0f);
}

// A refused OK leaves the dialog open with one message. After that the same dialog is switched to
// the ratio method, accepted and read back.
TEST_F(MLPAWindow, TheAnalysisDialogRefusesAConfidenceLimitOfZero)
{
    St_TraceCompareOption options;
    options.CompareType = ctMLPARegression;
    TMLPAAnalysisSettingsDlg dialog(nullptr, options);
    dialog.show();
    EXPECT_TRUE(dialog.RegressionGroup()->isVisible());
    EXPECT_FALSE(dialog.RatioGroup()->isVisible());
    SaveScreenshot(dialog, "mlpa_analysis_settings");
    dialog.Edit(En_MLPAAnalysisField::ConfidenceLimit)->setText("0");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid value!");
    // The failed field gets the focus. Where the platform does not activate the window, no widget
    // has the focus at all, and that is accepted too.
    EXPECT_TRUE(dialog.Edit(En_MLPAAnalysisField::ConfidenceLimit)->hasFocus() ||
                QApplication::focusWidget() == nullptr);
    dialog.Edit(En_MLPAAnalysisField::ConfidenceLimit)->setText("95");
    // Button 0 is the ratio method and button 1 the regression.
    dialog.MethodButton(0)->click();
    EXPECT_TRUE(dialog.RatioGroup()->isVisible());
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // The options given to the constructor are filled only by GetSettings(), which is read after
    // the dialog has been accepted.
    dialog.GetSettings(options);
    EXPECT_EQ(options.CompareType, ctMLPARatio);
}

// Runs both methods with and without the advanced part. In each of the four layouts no caption may
// be cut, the advanced captions may appear only when asked for, and switching the method must not
// change the width.
TEST_F(MLPAWindow, TheAnalysisDialogShowsItsCaptionsWholeInBothMethods)
{
    const bool advanced = MLPAConfig().IsAdvanceSetting;
    struct Caption {
        const char *text;
        // True for a caption that has to be absent while the advanced part is off.
        bool advancedOnly;
    };
    const struct {
        En_CompareType method;
        const char *picture;
        std::vector<Caption> captions;
    } cases[] = {
        {ctMLPARatio,
         "mlpa_settings_ratio",
         {{"Deletion <", false},
          {"<= Normal <=", false},
          {"< Duplication", false},
          {"Adjust by Control Probes", false},
          {"Minimum Lane Score Threshold:", false},
          {"Peak Height", true}}},
        {ctMLPARegression,
         "mlpa_settings_regression",
         {{"MLPA Regression T-Dist", false},
          {"Use Control Probes", false},
          {"Confidence Limit:", false},
          {"Min T-Distance", true},
          {"Confidence Limit: (%)", true},
          {"Number of used probes: (%)", true},
          {"< Ratio < ", true}}},
    };
    // Looks for a label or button with exactly this text. isVisibleTo() takes hidden parents up to
    // the dialog into account, so a caption inside the hidden group of the other method does not
    // count.
    const auto shownWith = [](const QWidget &dialog, const QString &text) {
        for (const QWidget *w : dialog.findChildren<QWidget *>()) {
            const auto *label = qobject_cast<const QLabel *>(w);
            const auto *button = qobject_cast<const QAbstractButton *>(w);
            if (w->isVisibleTo(&dialog) && ((label && label->text() == text) || (button && button->text() == text)))
                return true;
        }
        return false;
    };
    for (const auto &c : cases)
        for (const bool showAdvanced : {false, true}) {
            SCOPED_TRACE(std::string(c.picture) + (showAdvanced ? " advanced" : ""));
            // Has to be set before the dialog is constructed for the layout to be built with or
            // without the advanced part.
            MLPAConfig().IsAdvanceSetting = showAdvanced;
            St_TraceCompareOption options;
            options.CompareType = c.method;
            TMLPAAnalysisSettingsDlg dialog(nullptr, options);
            dialog.show();
            QApplication::processEvents();
            EXPECT_EQ(CutCaptions(dialog), std::vector<std::string>{});
            for (const Caption &caption : c.captions)
                EXPECT_EQ(shownWith(dialog, caption.text), showAdvanced || !caption.advancedOnly) << caption.text;
            EXPECT_GE(dialog.findChild<QWidget *>("pnlNormal")->width(), 344) << "the least width";
            if (showAdvanced) {
                EXPECT_GE(dialog.findChild<QWidget *>("pnlAdvance")->width(), 260);
            }
            // The other method keeps the dialog's width.
            const int width = dialog.width();
            // Over to the other method and, after the checks, back again, so that the picture
            // shows the method its name stands for.
            dialog.MethodButton(c.method == ctMLPARatio ? 1 : 0)->click();
            QApplication::processEvents();
            EXPECT_EQ(dialog.width(), width);
            EXPECT_EQ(CutCaptions(dialog), std::vector<std::string>{});
            dialog.MethodButton(c.method == ctMLPARatio ? 0 : 1)->click();
            QApplication::processEvents();
            if (showAdvanced)
                SaveScreenshot(dialog, c.picture);
        }
    MLPAConfig().IsAdvanceSetting = advanced;
}

// The display dialog is replaced by a hook that answers with one row, three columns and
// statistics. The plots must then be a third of the view wide and as high as the view.
TEST_F(MLPAWindow, DisplaySettingsRearrangeThePlots)
{
    Open(ctMLPARatio);
    MLPADisplaySettings() = [](int &rows, int &columns, bool &statistics, QWidget *) {
        rows = 1;
        columns = 3;
        statistics = true;
        return true;
    };
    window->DisplaySettingsClick();
    EXPECT_EQ(window->MaxRows(), 1);
    EXPECT_EQ(window->MaxColumns(), 3);
    const QSize client = window->PlotBox()->viewport()->size();
    EXPECT_EQ(window->Plots()[0]->width(), client.width() / 3);
    EXPECT_EQ(window->Plots()[0]->height(), client.height());
    // Asks whether the panel is shown within its plot, whatever part of the plots is scrolled into
    // view.
    EXPECT_TRUE(window->Plots()[0]->InfoPanel()->isVisibleTo(window->Plots()[0]));
    SaveScreenshot(*window, "mlpa_window_statistics_1600x1000");
}

// Follows the dialog from OK without data, through loading and marking, to a threshold that is
// refused and one that is accepted.
TEST_F(MLPAWindow, TheLuminexDialogChecksItsFieldsAtOK)
{
    // The threshold is program-wide and not covered by the fixture's copies, so it is saved here
    // and restored at the end. ClLuminex is given its address and not its value.
    const int savedSuspect = LuminexSuspectCount();
    LuminexSuspectCount() = 0;
    ClLuminex luminex(&LuminexSuspectCount());
    TDlgLuminexData dialog(nullptr, luminex);
    dialog.show();
    // OK before a file is loaded; Cancel always closes.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please load sample data first!");
    ASSERT_TRUE(dialog.LoadFile(TestDataPath("luminex/luminex_xPONENT_example01.csv")));
    EXPECT_EQ(dialog.CountEdit()->text(), "0") << "the program-wide threshold starts at 0";
    QTableWidget *table = dialog.SampleTable();
    // A header row and 96 samples make 97 rows. Three leading columns, the row number, the
    // location and the sample name, come before the 21 value columns, so the first value is in
    // column 3.
    EXPECT_EQ(table->rowCount(), 97);
    EXPECT_EQ(table->columnCount(), 21 + 3);
    EXPECT_EQ(table->item(1, 1)->text(), "1(1,A1)");
    EXPECT_EQ(table->item(1, 2)->text(), "1(1,A1)_Unknown1");
    EXPECT_EQ(table->item(1, 3)->text(), "10921.5");
    EXPECT_EQ(dialog.HeadList()->item(3, 0)->text(), "SN");
    EXPECT_EQ(dialog.HeadList()->item(3, 1)->text(), "FM3DD12341234");
    // Marking a control gene and the background.
    dialog.SetClickedCell(4, 2);
    dialog.SetAsControlGene(true);
    EXPECT_TRUE(table->item(0, 4)->text().endsWith(" (C)"));
    dialog.SetAsBackground(true);
    EXPECT_EQ(table->item(2, 0)->text(), "2 (B)");
    dialog.SetClickedCell(4, 7);
    dialog.SetAsBackground(false);
    EXPECT_EQ(table->item(2, 0)->text(), "2") << "any row clears the background";
    SaveScreenshot(dialog, "luminex_dialog");

    messages.shown.clear();
    // The two inputs behave as numbers cut toward zero: -1.6 becomes -1 and is refused as
    // negative, while -0.6 becomes 0 and is accepted, which leaves the threshold at 0.
    dialog.CountEdit()->setText("-1.6");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please input a number!");
    dialog.CountEdit()->setText("-0.6");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(LuminexSuspectCount(), 0);
    LuminexSuspectCount() = savedSuspect;
}

// A file the reader refuses: its reason is shown, and the dialog no longer
// shows (nor accepts) the export loaded before.
TEST_F(MLPAWindow, TheLuminexDialogShowsWhyAFileWasRefused)
{
    ClLuminex luminex(&LuminexSuspectCount());
    TDlgLuminexData dialog(nullptr, luminex);
    dialog.show();
    // A good file is loaded first, so the table has contents that the refused file must clear.
    ASSERT_TRUE(dialog.LoadFile(TestDataPath("luminex/luminex_xPONENT_example01.csv")));
    std::string text = ReadFileText(TestDataPath("luminex/luminex_xPONENT_example01.csv"));
    const std::size_t at = text.find("\"7(1,G1)\",");
    ASSERT_NE(at, std::string::npos);
    // The text found starts with the opening quote, and seven characters, 7(1,G1), follow it.
    // Offset 8 is therefore the closing quote, and removing that one character leaves the cell
    // open.
    text.erase(at + 8, 1);
    folder.WriteText("open-quote.csv", text);
    EXPECT_FALSE(dialog.LoadFile(folder.File("open-quote.csv")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Line 60: a quoted cell is not closed.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_FALSE(dialog.IsLoaded());
    // The 97 rows of the first file are gone. OK is then refused as it is before any file has been
    // loaded.
    EXPECT_EQ(dialog.SampleTable()->rowCount(), 1) << "the header row only";
    messages.shown.clear();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please load sample data first!");
    SaveScreenshot(dialog, "luminex_dialog_refused_file");
    dialog.reject();
}

// The Luminex analysis runs on a project that starts empty, with all three dialogs answered by
// hooks, so the fixture's shared project is left alone.
TEST_F(MLPAWindow, TheWindowOnLuminexData)
{
    ClProject imported;
    int shown = 0;
    // The first request loads the file and answers as OK. Any later one answers false, as Cancel
    // would, so the analysis cannot go on asking for data.
    MLPADialogs().LuminexData = [&](ClLuminex &luminex, QWidget *) {
        if (++shown == 1) {
            EXPECT_TRUE(luminex.LoadFile(TestDataPath("luminex/luminex_xPONENT_example01.csv")));
        }
        return shown == 1;
    };
    MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *) {
        options.CompareType = ctMLPARatio;
        return true;
    };
    bool opened = false;
    MLPADialogs().Window = [&](ClProject &p, QWidget *) {
        TDlgMLPAAnalysis luminexWindow(nullptr, p);
        luminexWindow.resize(1600, 1000);
        luminexWindow.BuildAnalysisView();
        luminexWindow.show();
        QApplication::processEvents();
        luminexWindow.ArrangePlots();
        QApplication::processEvents();
        // One plot for each of the 96 samples. The result is kept in a variable outside the hook,
        // so the test also fails when the hook is never called.
        opened = luminexWindow.Plots().size() == 96;
        EXPECT_EQ(luminexWindow.Plots()[0]->Chart().Model().BottomAxis().GetTitle(), "Probe");
        SaveScreenshot(luminexWindow, "mlpa_window_luminex_1600x1000");
        // The plots do not have to follow a resize by themselves here: the events are handled
        // first, and the plots are then arranged for the smaller view.
        luminexWindow.resize(940, 640);
        QApplication::processEvents();
        luminexWindow.ArrangePlots();
        QApplication::processEvents();
        SaveScreenshot(luminexWindow, "mlpa_window_luminex_940x640");
        return true;
    };
    RunLuminexMLPAAnalysis(imported);
    EXPECT_TRUE(opened);
}

// The position, in the unit's probes of the dye, of the probe whose compare
// peak is the peak; -1 when none is.
int ProbeItemOf(const ClTraceCompareUnit &unit, int dye, const St_AllelePeak *peak)
{
    // DyeDataIndex[dye] holds indexes into the unit's compare data. The result is the position
    // within that list and not the index itself, because the plots' item lists count the same way.
    // Peaks are matched by address, so an equal peak of another sample is not mistaken for this
    // one.
    const std::vector<int> &indexes = unit.DyeDataIndex[dye];
    const auto &data = unit.GetCompareDataList();
    for (size_t i = 0; i < indexes.size(); ++i) {
        const St_CompareData *datum = data.GetItem(indexes[i]);
        if (datum->ComparePeak && datum->ComparePeak->Peak == peak)
            return int(i);
    }
    return -1;
}

// The sample of the report's current cell as the grid view shows it.
ClSample *ReportCurrentSample(TTraceCompareReportFrame &report)
{
    // The report's grid takes the column first and the row second, the reverse of the Qt model.
    // Null is returned when no cell is current or the cell carries no object.
    const QModelIndex current = report.grdReport->currentIndex();
    if (!current.isValid())
        return nullptr;
    const St_AlleleCellData *cell = report.GetReport().Grid.GetObject(current.column(), current.row());
    return cell ? cell->Sample : nullptr;
}

// A double-click on a probe's cell in the report opens that sample and
// selects the probe's point in its plot; choosing a sample in the list moves
// the report to it.
TEST_F(MLPAWindow, TheReportAndThePlotsFollowEachOther)
{
    // Checks both directions: the list moves the report's current cell, and a double-click in the
    // report changes the window's unit and the selected point.
    Open(ctMLPARatio);
    auto *report = dynamic_cast<TTraceCompareReportFrame *>(window->Report());
    ASSERT_NE(report, nullptr);
    ClMLPACompareSet &set = GetMLPACompareSet(project->Samples);
    const int dye = window->CurrentDye();

    // The list moves the report.
    QTreeWidget *list = window->SampleList();
    // The window opens on the first sample, so each of these two entries is a real change of the
    // selection.
    for (const int entry : {3, 1}) {
        list->setCurrentItem(list->topLevelItem(entry));
        QApplication::processEvents();
        EXPECT_EQ(ReportCurrentSample(*report), project->Samples.GetItem(entry)) << "entry " << entry;
    }

    // A probe cell of the third sample, outside the fixed cells.
    ClSample *sample = project->Samples.GetItem(2);
    ClTraceCompareUnit *unit = set.FindUnit(sample);
    ASSERT_NE(unit, nullptr);
    const ClReportGrid &grid = report->GetReport().Grid;
    // Stays -1 until a fitting cell is found, which also ends both loops.
    int row = -1, col = -1, item = -1;
    for (int r = grid.FixedRows; r < grid.GetRowCount() && item < 0; ++r)
        for (int c = grid.FixedCols; c < grid.GetColCount() && item < 0; ++c)
            if (const St_AlleleCellData *cell = grid.GetObject(c, r);
                cell && cell->Sample == sample && cell->AllelePeak) {
                // A peak of another dye is no probe of the current one and gives -1, so the search
                // goes on and the row and column are overwritten by the next candidate.
                item = ProbeItemOf(*unit, dye, cell->AllelePeak);
                row = r;
                col = c;
            }
    ASSERT_GE(item, 0) << "a probe of the sample in the report";
    QTableView *view = report->grdReport;
    const QModelIndex index = view->model()->index(row, col);
    // The cell has to be inside the view before its rectangle is taken, since the mouse events go
    // to viewport coordinates.
    view->scrollTo(index);
    QApplication::processEvents();
    const QPoint at = view->visualRect(index).center();
    // A double-click by hand begins with a plain click, which makes the cell current; both are
    // sent in that order.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_EQ(window->CurrentUnit(), unit) << "the report opened the sample";
    const int k = window->FindPlotIndex(unit);
    ASSERT_GE(k, 0);
    const ClMLPABasicPlot &plot = window->Plots()[size_t(k)]->Plot();
    ASSERT_GE(plot.GetSelectedIndex(), 0) << "a point is selected";
    // A plot has two series of points, normal and abnormal, and each has a list that leads from a
    // point back to its probe. The list has to belong to the series in which the point is
    // selected.
    const std::vector<int> &items =
        plot.GetSelectedSeries() == plot.Series1 ? plot.PointItems : plot.AbnormalPointItems;
    ASSERT_LT(size_t(plot.GetSelectedIndex()), items.size());
    EXPECT_EQ(items[size_t(plot.GetSelectedIndex())], item) << "the point of the probe";
    SaveScreenshot(*window, "mlpa-window-report-linked_1600x1000");
    window->resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(*window, "mlpa-window-report-linked_940x640");
}

// Choosing a sample in the list brings its column whole into the report's
// view, right of the fixed columns, which leave the samples room: the
// reference's long header widens its column within half the view only.
TEST_F(MLPAWindow, TheChosenSamplesColumnLiesWholeRightOfTheFixedColumns)
{
    // Both sizes are tried, as the room left beside the fixed columns depends on the width of the
    // view.
    for (const QSize size : {QSize(1600, 1000), QSize(940, 640)}) {
        SCOPED_TRACE(size.width());
        Open(ctMLPARatio, size.width(), size.height());
        auto *report = dynamic_cast<TTraceCompareReportFrame *>(window->Report());
        ASSERT_NE(report, nullptr);
        QTableView *view = report->grdReport;
        const ClReportGrid &grid = report->GetReport().Grid;
        ASSERT_EQ(grid.FixedCols, 3);
        int fixed = 0, built = 0;
        for (int c = 0; c < grid.FixedCols; ++c)
            fixed += view->columnWidth(c);
        // The widths the three fixed columns are built with come to 35 + 60 + 55 = 150. They may
        // grow up to half the view, but in a narrow view these 150 remain allowed.
        for (const int width : {35, 60, 55})
            built += width;
        // The fixed columns are drawn by a view of their own, which must cover exactly their
        // width, or it would hide part of a sample column or leave a gap.
        EXPECT_EQ(report->FrozenView(1)->width(), fixed);
        EXPECT_LE(fixed, std::max(view->viewport()->width() / 2, built));
        EXPECT_GE(view->columnWidth(2), 55);
        QTreeWidget *list = window->SampleList();
        // Far right, back to the first, and the neighbours of the control K6.
        for (const int entry : {4, 0, 6, 2, 3, 1}) {
            SCOPED_TRACE(entry);
            list->setCurrentItem(list->topLevelItem(entry));
            QApplication::processEvents();
            ClSample *sample = project->Samples.GetItem(entry);
            // Row 0 is the header, whose cells carry the sample, so the first match right of the
            // fixed columns is the sample's column.
            int col = -1;
            for (int c = grid.FixedCols; c < grid.GetColCount() && col < 0; ++c)
                if (const St_AlleleCellData *head = grid.GetObject(c, 0); head && head->Sample == sample)
                    col = c;
            ASSERT_GE(col, 0);
            EXPECT_EQ(ReportCurrentSample(*report), sample);
            // The position is relative to the viewport, with the fixed columns over its left part.
            // A column starting left of their total width would be partly covered, and one ending
            // beyond the viewport's width would be cut.
            const int left = view->columnViewportPosition(col), width = view->columnWidth(col);
            EXPECT_EQ(width, grid.GetColWidth(col));
            EXPECT_GE(left, fixed);
            EXPECT_LE(left + width, view->viewport()->width());
        }
        const std::string name = "mlpa-window-chosen-column_" + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height());
        SaveScreenshot(*window, name.c_str());
    }
}

// The largest and smallest trace and reference-curve values over the markers
// of the dye inside the chart's X window.
struct St_ShownValues {
    // The limits start reversed, so the first value replaces them. If no point lies over a marker,
    // TraceMax stays below TraceMin, and the caller's check notices it.
    float TraceMax = -1e9f, TraceMin = 1e9f, CurveMax = -1e9f;
};
// Reads the values straight from the trace's matrix and the curve's points, independent of the
// chart's own range calculation, which is what the result is compared with.
St_ShownValues ShownOverMarkers(TMLPAChartFrame &chart, int dye)
{
    St_ShownValues v;
    double from = 0, to = 0;
    chart.GetHorizontalRange(from, to);
    const DynMatrix &m = *chart.GetMatrix();
    for (ClLocus *locus : chart.GetSample()->Panel->Loci.GetVector()) {
        if (locus->DyeIndex != dye)
            continue;
        float low = 0, high = 0;
        locus->GetRange(low, high);
        for (int k = 0; k < m.GetColCount(); ++k) {
            const double x = chart.GetXValue(k);
            // A point counts only where the marker's range and the visible X window overlap; a
            // marker wholly outside the window adds nothing.
            if (x < std::max(double(low), from) || x > std::min(double(high), to))
                continue;
            v.TraceMax = std::max(v.TraceMax, m.GetRow(dye)[k]);
            v.TraceMin = std::min(v.TraceMin, m.GetRow(dye)[k]);
            // The curve can have fewer points than the trace, so the index is checked before it is
            // read.
            if (size_t(k) < chart.CurveY().size())
                v.CurveMax = std::max(v.CurveMax, float(chart.CurveY()[size_t(k)]));
        }
    }
    return v;
}

// For every sample the trace's vertical range holds its markers' trace and
// the reference curve over them, with a top of at least 100.
TEST_F(MLPAWindow, TheTraceRangeHoldsTheReferenceCurve)
{
    // Every sample is selected in turn, and the limits found by ShownOverMarkers() are compared
    // with the chart's left axis.
    Open(ctMLPARatio);
    TMLPAViewerFrame *viewer = window->Viewer();
    int taller = 0;
    for (int i = 0; i < project->Samples.GetCount(); ++i) {
        SCOPED_TRACE(project->Samples.GetItem(i)->GetDisplayName(false));
        window->SelectUnit(GetMLPACompareSet(project->Samples).FindUnit(project->Samples.GetItem(i)));
        QApplication::processEvents();
        ASSERT_EQ(viewer->GetChartCount(), 1);
        auto *chart = dynamic_cast<TMLPAChartFrame *>(viewer->GetChart(0));
        ASSERT_NE(chart, nullptr);
        // Rendering the chart makes it paint itself, so the axis range is read after a complete
        // drawing pass.
        chart->Chart().grab();
        const St_ShownValues v = ShownOverMarkers(*chart, window->CurrentDye());
        ASSERT_GT(v.TraceMax, v.TraceMin);
        double yMin = 0, yMax = 0;
        chart->GetLeftRange(yMin, yMax);
        EXPECT_LE(yMin, v.TraceMin);
        EXPECT_GE(yMax, v.TraceMax);
        EXPECT_GE(yMax, v.CurveMax) << "the reference curve is not cut off";
        EXPECT_GE(yMax, 100.0);
        // Counts the samples whose reference curve rises above their own trace. Without one of
        // them the check on the curve would prove nothing.
        taller += v.CurveMax > v.TraceMax ? 1 : 0;
    }
    EXPECT_GT(taller, 0) << "some sample's reference is taller than the sample";

    // A window off every marker still gets an upright range up to at least 100.
    auto *chart = dynamic_cast<TMLPAChartFrame *>(viewer->GetChart(0));
    ASSERT_NE(chart, nullptr);
    // The markers begin at about 140 bp, so no marker lies between 20 and 60 bp and the range
    // cannot be taken from one.
    chart->SetAxisRange(20, 60, 0, 0);
    int yMin = 0, yMax = 0;
    ASSERT_TRUE(chart->CalcYRange(yMin, yMax));
    EXPECT_LE(yMin, 0);
    EXPECT_GE(yMax, 100);
}

// The texts of a generated page, and whether some shaded cell holds text.
std::vector<std::string> PageTexts(const St_PrintedPage &page)
{
    // Every printed line is an entry of its own, so a text that was wrapped over two lines is not
    // found as a whole.
    std::vector<std::string> texts;
    for (const St_PageItem &item : page.Items)
        for (const std::string &line : item.Lines)
            texts.push_back(line);
    return texts;
}

int ShadedCells(const St_PrintedPage &page)
{
    // Counts the shapes filled with the grey used behind shaded cells. The callers compare with a
    // minimum only.
    int n = 0;
    for (const St_PageItem &item : page.Items)
        if (item.Kind == St_PageItem::En_Kind::Shape && item.Brush == QColor(192, 192, 192))
            ++n;
    return n;
}

// The light red of the reference curve.
bool IsCurvePixel(QRgb p) { return std::abs(qRed(p) - 247) < 12 && std::abs(qGreen(p) - 101) < 24 && std::abs(qBlue(p) - 101) < 24; }

// Runs a print item's paint function on an image, one unit of its rectangle to a pixel. The image
// is filled with white first, because a new QImage has undefined contents.
QImage PaintedImage(const PrintPaintFn &paint, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Where the curve lies in the image: its topmost and lowest rows and its pixel count.
struct St_CurveRows {
    // Extent() means something only when Count is above 0; without any curve pixel it is negative.
    // The callers check Count first.
    int Top = 0, Bottom = -1, Count = 0;
    int Extent() const { return Bottom - Top; }
};
St_CurveRows CurveRows(const QImage &image)
{
    St_CurveRows rows;
    // Starts below the last row, so the first curve pixel sets it; Bottom starts at -1 in the same
    // way.
    rows.Top = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsCurvePixel(image.pixel(x, y))) {
                rows.Top = std::min(rows.Top, y);
                rows.Bottom = std::max(rows.Bottom, y);
                ++rows.Count;
            }
    return rows;
}

// The page's trace image: its largest picture.
const St_PageItem *TraceItem(const St_PrintedPage &page)
{
    // Pictures without a paint function are passed over. Null is returned when the page has none
    // to offer, which the caller checks before painting.
    const St_PageItem *trace = nullptr;
    for (const St_PageItem &item : page.Items)
        if (item.Kind == St_PageItem::En_Kind::Image && item.Paint &&
            (!trace || item.Rect.width() * item.Rect.height() > trace->Rect.width() * trace->Rect.height()))
            trace = &item;
    return trace;
}

// Prints the first two samples with statistics and summary through the hooks of the print and
// preview dialogs, and examines the generated pages.
TEST_F(MLPAWindow, ThePrintoutToPDF)
{
    Open(ctMLPARatio);
    // Page names carry a running number, so it is started afresh for the first page to be named
    // Pg1.
    ResetMLPAPageNames();
    bool statistics = true, summary = true;
    const St_MLPAPrintDialogs saved = MLPAPrintDialogs();
    // The option record takes the addresses of the two flags, so they have to live until
    // PrintMLPAReport() has returned.
    MLPAPrintDialogs().Options = [&](St_MLPAPrintOption &option, bool, QWidget *) {
        option.PrintStatistics = &statistics;
        option.PrintSummary = &summary;
        // Mode 1 prints the samples marked below, here the first two; mode 0 prints every one.
        option.SampleMode = 1;
        for (int i = 0; i < option.Samples.Count(); ++i)
            option.Samples[i].Selected = i < 2;
        option.DyeMode = 0;
        option.OutputMode = 0;
        return true;
    };
    std::vector<St_PrintedPage> pages;
    St_PageSetup setup;
    // Stands in for the preview window. The pages and the setup are copied out because they are
    // checked after the printing call has returned.
    MLPAPrintDialogs().Preview = [&](TFrmPrintPreview &, ClPrintReport &report, std::function<void()>,
                                     std::function<void()>) {
        ASSERT_TRUE(report.Generate());
        pages = report.Pages();
        setup = report.Page;
        std::string error;
        EXPECT_TRUE(WritePdf(folder.File("mlpa.pdf"), pages, setup, &error)) << error;
        if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
            WritePdf(std::string(dir) + "/mlpa_print.pdf", pages, setup, &error);
    };
    PrintMLPAReport(*project, window->CurrentUnit(), window->Viewer()->GetController(), window.get());
    MLPAPrintDialogs() = saved;
    // Checked before any page is indexed, as the lines below read pages 0 to 2.
    ASSERT_EQ(pages.size(), 3u) << "two sample pages and one summary page";
    const std::string k1 = "Multi_K1__230907PRT1-4test_A04_Dx", k2 = "Multi_K2__230907PRT1-4test_B04_Dx";
    EXPECT_EQ(pages[0].Name, "MLPA_Pg1_" + k1);
    EXPECT_EQ(pages[1].Name, "MLPA_Pg2_" + k2);
    EXPECT_EQ(pages[2].Name, "MLPA_Pg3_Stat");
    const std::vector<std::string> texts = PageTexts(pages[0]);
    const auto has = [&](const std::string &text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has("MLPA Analysis Report"));
    EXPECT_TRUE(has("Loss < 0.75 <= Equivalent <= 1.30 < Gain"));
    EXPECT_TRUE(has("Control:"));
    EXPECT_TRUE(has("Multi_K6__230907PRT1-4test_F04_Dx.fsa")) << "the control's file name";
    EXPECT_TRUE(has("Probe Name"));
    EXPECT_GE(ShadedCells(pages[0]), 4) << "K1's gains are shaded";
    const std::vector<std::string> stat = PageTexts(pages[2]);
    EXPECT_NE(std::find(stat.begin(), stat.end(), "MLPA Analysis Summary"), stat.end());
    EXPECT_NE(std::find(stat.begin(), stat.end(), "# / Mean / SE"), stat.end());
    EXPECT_GE(ShadedCells(pages[2]), 8) << "the gains of both samples";
    EXPECT_FLOAT_EQ(setup.UsableWidth(), 259.4f);
    EXPECT_FLOAT_EQ(setup.UsableLength(), 195.9f);
    // The sample pages' traces carry the reference curve.
    for (size_t p = 0; p < 2; ++p) {
        const St_PageItem *trace = TraceItem(pages[p]);
        ASSERT_NE(trace, nullptr);
        // The page's own paint function is run again on an image and the curve is found by its
        // colour, so the test sees what is really drawn. A few stray pixels would not reach 200.
        EXPECT_GT(CurveRows(PaintedImage(trace->Paint, QSize(1338, 500))).Count, 200) << "page " << p + 1;
    }
}

// The printed trace keeps a fixed vertical range and fits an automatic one
// to the reference curve as well as the trace.
TEST_F(MLPAWindow, ThePrintedTraceFollowsTheVerticalScaleMode)
{
    // The same request is painted twice and differs only in the vertical scale, so a change in the
    // curve's height comes from the scale alone.
    Open(ctMLPARatio);
    ClTraceCompareUnit *unit = window->CurrentUnit();
    ASSERT_NE(unit, nullptr);
    St_MLPATraceRequest request;
    request.Sample = unit->GetSample();
    request.Unit = unit;
    request.Dye = window->CurrentDye();
    // This size window takes in all the markers, which lie between about 140 and 281 bp.
    request.XMin = 130;
    request.XMax = 290;
    request.Width = 669;
    request.Height = 300;
    // The curve's rows by scale mode and top.
    const auto curve = [&](int mode, float yMax) {
        // Mode 1 is the automatic range and mode 0 the fixed one from YMin to YMax. Without a
        // painter the result has a Count of 0, which the checks below catch.
        request.YScaleMode = mode;
        request.YMin = 0;
        request.YMax = yMax;
        const PrintPaintFn paint = MLPATracePainter(request);
        return paint ? CurveRows(PaintedImage(paint, QSize(669, 300))) : St_CurveRows();
    };
    const St_CurveRows automatic = curve(1, 0), fixed = curve(0, 40000);
    ASSERT_GT(automatic.Count, 50) << "the curve is drawn";
    ASSERT_GT(fixed.Count, 50);
    // The curve's tallest probes reach about 3700 of the automatic range's
    // 10500, and a tenth of that of a fixed range to 40000.
    EXPECT_GT(automatic.Extent(), 40);
    // 3700 of 10500 is about 35 % of the height and 3700 of 40000 about 9 %, a ratio of 3.8. A
    // factor of 3 leaves room for line width and rounding.
    EXPECT_GT(automatic.Extent(), 3 * fixed.Extent()) << "a fixed range to 40000 keeps the curve low";
}

// With Letter, A4 and A5 saved, every item of the first preview's pages and
// of the pages "&Ok" prints lies inside the saved paper's printable area; the
// ratio column's head holds the sample's whole name inside its cell, and a
// long probe label prints whole inside its cell too.
TEST_F(MLPAWindow, ThePagesLieInsideThePrintableAreaOfTheSavedPaper)
{
    // Goes through three sets of probe labels, and for each of them through the saved papers,
    // checking both the previewed pages and the printed file.
    Open(ctMLPARatio);
    St_Allele &bin = *project->CurrentPanel->Loci.GetItem(3)->GetItem(0); // prt4_1, a control probe, printed bold
    // The labels belong to the panel of the shared project, so they are changed in place and have
    // to be put back at the end.
    const std::string recordedLabel = bin.GetLabel();
    const St_MLPAPrintDialogs savedDialogs = MLPAPrintDialogs();
    bool statistics = true, summary = true;
    // Read by the options hook at each call, so the check can switch the output between its two
    // runs without installing a new hook.
    int output = 0;
    MLPAPrintDialogs().Options = [&](St_MLPAPrintOption &option, bool, QWidget *) {
        option.PrintStatistics = &statistics;
        option.PrintSummary = &summary;
        option.SampleMode = 0;
        option.DyeMode = 0;
        option.OutputMode = uint8_t(output);
        return true;
    };
    // Every bin of the panel, with its label as recorded.
    std::vector<std::pair<St_Allele *, std::string>> bins;
    for (int m = 0; m < project->CurrentPanel->Loci.GetCount(); ++m)
        for (int b = 0; b < project->CurrentPanel->Loci.GetItem(m)->GetCount(); ++b) {
            St_Allele *each = project->CurrentPanel->Loci.GetItem(m)->GetItem(b);
            bins.emplace_back(each, each->GetLabel());
        }
    const struct {
        const char *what, *probe, *copy;
        bool everyBin; // every probe label long: a table taller than the room on A5
    } cases[] = {
        {"the runs as recorded", nullptr, "mlpa_printed_", false},
        {"a long probe label", "MGMT-PROMOTER_2", "mlpa_printed_long_", false},
        {"every probe label long", "MGMT-PROMOTER_2", "mlpa_printed_longest_", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Also undoes the previous case: labels not made long are set back to the recorded ones.
        // Counting from 10 keeps the long ones distinct, METHYL-PROMO_10 for the first bin and
        // METHYL-PROMO_11 for the second.
        for (size_t k = 0; k < bins.size(); ++k)
            bins[k].first->SetLabel(c.everyBin ? "METHYL-PROMO_" + std::to_string(10 + k) : bins[k].second);
        // Comes after the loop, because the loop has just written this bin's label as well.
        bin.SetLabel(c.probe ? c.probe : recordedLabel);
        // Makes sure the label is stored as given; otherwise a shortened text could pass the
        // search in the cells.
        ASSERT_EQ(bin.GetLabel(), c.probe ? c.probe : recordedLabel);
        CheckPrintsOnSavedPapers(
            [&](int chosen) {
                output = chosen;
                PrintMLPAReport(*project, window->CurrentUnit(), window->Viewer()->GetController(), window.get());
            },
            [&](const std::string &paper, const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
                const std::string &printed) {
                // Seven runs and the summary make 8 pages. On A5 one page more is needed.
                ASSERT_EQ(pages.size(), paper == "A5" ? 9u : 8u) << "a page per run and the summary";
                const std::string pdf = folder.File("preview " + paper + ".pdf");
                std::string error;
                ASSERT_TRUE(WritePdf(pdf, pages, setup, &error)) << error;
                // The words are read back from the written PDF and matched with the cells of the
                // first page, so a text that is cut or leaves its cell is missing from the result.
                const std::vector<std::string> cells = CheckCellWords(pdf, 1, pages[0], setup);
                std::vector<std::string> texts = {"Multi_K1__230907PRT1-4test_A04_Dx", bin.GetLabel()};
                if (c.everyBin)
                    for (const auto &each : bins)
                        texts.push_back(each.first->GetLabel());
                for (const std::string &text : texts)
                    EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end()) << text << " in its cell";
                if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR")) {
                    const QString copy = QString(dir) + "/" + c.copy + QString::fromStdString(paper) + ".pdf";
                    // QFile::copy() does not overwrite, so a copy from an earlier run has to be
                    // removed first.
                    QFile::remove(copy);
                    QFile::copy(QString::fromStdString(printed), copy);
                }
            });
    }
    // Gives every bin its recorded label back, the single long one included, as the list was
    // filled before any change.
    for (const auto &[each, label] : bins)
        each->SetLabel(label);
    MLPAPrintDialogs() = savedDialogs;
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
}

// The preview's Options ask the dialog again and make the pages of what it
// chose: every run's page first, then those of the first two runs.
TEST_F(MLPAWindow, ThePreviewsOptionsMakeThePagesOfTheChosenRuns)
{
    // The options hook answers differently by its flag, so the page count tells which of the two
    // requests made the pages: seven for every run, two for the chosen ones.
    Open(ctMLPARatio);
    ResetMLPAPageNames();
    const St_MLPAPrintDialogs saved = MLPAPrintDialogs();
    bool statistics = false, summary = false;
    std::vector<bool> asked;
    MLPAPrintDialogs().Options = [&](St_MLPAPrintOption &option, bool printing, QWidget *) {
        asked.push_back(printing);
        option.PrintStatistics = &statistics;
        option.PrintSummary = &summary;
        // The flag is true for the print dialog and false when the preview asks. The first answer
        // prints all runs, the second those marked below.
        option.SampleMode = printing ? 0 : 1;
        for (int i = 0; i < option.Samples.Count(); ++i)
            option.Samples[i].Selected = i < 2;
        option.DyeMode = 0;
        option.OutputMode = 0;
        return true;
    };
    TFrmPrintPreview preview;
    std::vector<std::string> names;
    ClDesktopScript script;
    // Each step waits until its condition holds and then acts. Paging takes time, so the steps
    // test for finished paging together with the expected count, and the first result of seven
    // pages cannot pass for the second.
    script.Add("the preview of every run", [&] {
        return preview.isVisible() && preview.State.Status == En_PagingStatus::Done && preview.State.PageCount == 7;
    }, [&] { preview.OptionsClicked(); });
    script.Add("the pages of the two chosen runs", [&] {
        return preview.State.Status == En_PagingStatus::Done && preview.State.PageCount == 2;
    }, [&] {
        // Copied before the preview is closed, while its report can still be asked for.
        names = preview.Report()->PageNames;
        preview.close();
    });
    // The script runs the printing call and works its steps while the preview is open; the last
    // step closes it and lets the call return.
    script.Run([&] { PrintMLPAReport(*project, window->CurrentUnit(), window->Viewer()->GetController(), window.get()); });
    MLPAPrintDialogs() = saved;
    EXPECT_EQ(asked, std::vector<bool>({true, false})) << "the print dialog, then the one of the preview";
    // The numbers start at Pg1 again, although seven pages were named for the first report.
    EXPECT_EQ(names, std::vector<std::string>({"MLPA_Pg1_Multi_K1__230907PRT1-4test_A04_Dx",
                                               "MLPA_Pg2_Multi_K2__230907PRT1-4test_B04_Dx"}));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
}

// First the size of the summary table, taken from the print form directly, then a print request
// that leaves no dye to print.
TEST_F(MLPAWindow, ThePrintSummaryGeometryAndNothingToPrint)
{
    Open(ctMLPARatio);
    TMLPAPrintForm form(*project, window->CurrentUnit());
    St_MLPAPrintOption option;
    // Only the first of the five dyes is shown, and the options are filled from these flags.
    const bool shown[5] = {true, false, false, false, false};
    FillMLPAPrintOptions(option, GetMLPACompareSet(project->Samples), window->CurrentUnit(), project->CurrentPanel,
                         shown);
    // Prepare() takes over the options and has to succeed before the pages are generated.
    ASSERT_TRUE(form.Prepare(option));
    ASSERT_TRUE(form.Generate());
    EXPECT_EQ(form.Summary.Columns, 8);
    EXPECT_EQ(form.Summary.Rows, 49) << "a header row and 48 probe rows";

    const St_MLPAPrintDialogs saved = MLPAPrintDialogs();
    bool previewed = false;
    MLPAPrintDialogs().Options = [](St_MLPAPrintOption &o, bool, QWidget *) {
        // Mode 1 prints the marked dyes. With none marked no page comes about, so the message has
        // to appear and the preview must not be called.
        o.DyeMode = 1;
        for (int k = 0; k < o.Dyes.Count(); ++k)
            o.Dyes[k].Selected = false;
        o.OutputMode = 0;
        return true;
    };
    MLPAPrintDialogs().Preview = [&](TFrmPrintPreview &, ClPrintReport &, std::function<void()>,
                                     std::function<void()>) { previewed = true; };
    PrintMLPAReport(*project, window->CurrentUnit(), window->Viewer()->GetController(), window.get());
    MLPAPrintDialogs() = saved;
    EXPECT_FALSE(previewed);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "Nothing to print");
    EXPECT_TRUE(window->isEnabled()) << "the window takes input again";
}

} // namespace

// A probe's peak deleted with the Delete key in the viewer's chart is compared
// again at once: the unit's probe loses the peak and the report no longer
// shows it.
TEST_F(MLPAWindow, APeakDeletedInTheViewerLeavesTheComparisonAndTheReport)
{
    // Follows one peak, by its address, through the probe data, the report and the chart. The
    // deletion stays in the shared project, so a test placed after this one would start without
    // the peak.
    Open(ctMLPARatio);
    auto *report = dynamic_cast<TTraceCompareReportFrame *>(window->Report());
    ASSERT_NE(report, nullptr);
    ClMLPACompareSet &set = GetMLPACompareSet(project->Samples);
    const int dye = window->CurrentDye();
    ClSample *sample = project->Samples.GetItem(2);
    // With the reference, deleting a peak would touch the ratios of all the units; here it
    // concerns this sample's probe alone.
    ASSERT_NE(sample, set.GetReferenceSample());
    ClTraceCompareUnit *unit = set.FindUnit(sample);
    ASSERT_NE(unit, nullptr);
    // The first probe of the dye that has a peak to compare; probes without one are passed over.
    St_AllelePeak *peak = nullptr;
    for (const int index : unit->DyeDataIndex[dye])
        if (const St_CompareData *datum = unit->GetCompareDataList().GetItem(index); datum->ComparePeak && !peak)
            peak = datum->ComparePeak->Peak;
    ASSERT_NE(peak, nullptr);
    // Searches the cells outside the fixed rows and columns. The grid is fetched anew at each
    // call, as the report may have been rebuilt in between.
    const auto reportShows = [&] {
        const ClReportGrid &grid = report->GetReport().Grid;
        for (int r = grid.FixedRows; r < grid.GetRowCount(); ++r)
            for (int c = grid.FixedCols; c < grid.GetColCount(); ++c)
                if (const St_AlleleCellData *cell = grid.GetObject(c, r); cell && cell->AllelePeak == peak)
                    return true;
        return false;
    };
    // Shown before the deletion, so that its absence afterwards means something.
    ASSERT_TRUE(reportShows());
    window->Viewer()->ShowPeak(sample, peak, 0, false);
    QApplication::processEvents();
    auto *chart = dynamic_cast<TAlleleChartWidget *>(window->Viewer()->FindChart(sample));
    ASSERT_NE(chart, nullptr);
    // The Delete key acts on the chart's selected peak, so ShowPeak() must have selected this one.
    ASSERT_EQ(chart->GetSelectedPeak(), peak);
    chart->Chart().setFocus();
    QTest::keyClick(&chart->Chart(), Qt::Key_Delete);
    QApplication::processEvents();
    // Deleting only marks the peak, so the pointer can still be read and compared here.
    ASSERT_TRUE(peak->Deleted);
    EXPECT_EQ(ProbeItemOf(*unit, dye, peak), -1) << "the probe keeps the deleted peak";
    EXPECT_FALSE(reportShows()) << "the report shows the deleted peak";
}
