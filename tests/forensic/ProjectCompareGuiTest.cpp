// The project comparison window over the real Identifiler project: a saved
// copy with one peak deleted, its report, detail table and chart view, the
// settings dialog's checks, the option memory and the grouping library.
#include "modules/forensic/prjcompare_qt/DlgProjectCompare.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/AbifTestTraces.h"
#include "common/CaptionFit.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "model/sample/Sample.h"
#include "modules/forensic/prjcompare/ProjectCompareSettings.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"
#include "views/allele_qt/AlleleChartWidget.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The registration runs during static initialization, before main starts the tests. GoogleTest
// takes ownership of the environment, so nothing here deletes it; the pointer exists to give the
// call a place at namespace scope.
[[maybe_unused]] const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("prjcompare_gui_tests"));

// The reference project and, saved beside it, a copy whose positive control lost one peak.
class ProjectCompareGuiTest : public ::testing::Test {
protected:
    // Runs once for the suite, because two full analyses are too much work to repeat per test. The
    // tests share the reference project and the saved copy, so they must leave both as they find
    // them.
    static void SetUpTestSuite()
    {
        // The folder is made first and deleted last, so it is there for as long as the saved copy
        // and the objects made after it.
        folder = new TempProgramFolder;
        messages = new ClRecordingMessageSink;
        ProgressDlg->Close();
        reference = new ClProject;
        // The outcome is collected in ran instead of being asserted here; SetUp then stops each
        // test if a step failed.
        ran = LoadAndRunIdentifiler(*reference, IdentifilerRunPaths());
        // The copy is a local that dies with this function. The windows see it through the saved
        // file, so the Deleted mark has to survive writing and reading for the comparison to find
        // it.
        ClProject copy;
        ran = ran && LoadAndRunIdentifiler(copy, IdentifilerRunPaths());
        // The pointer deleted doubles as the found flag: null until the first marker of the
        // positive control that has a peak, after which the condition blocks further changes.
        // Exactly one peak is marked even if many markers have peaks.
        for (ClSample *sample : copy.Samples.GetVector())
            if (sample->GetDisplayName(false) == "Positive Control.fsa")
                for (const auto &peaks : sample->AlleleData.MarkerPeaks)
                    if (!deleted && !peaks.empty()) {
                        // The label is kept as a string of its own because the peak goes away with
                        // the local project, while the tests still need the text to build the
                        // expected cell.
                        deleted = new std::string(peaks.front()->GetLabel());
                        peaks.front()->Deleted = 1;
                    }
        copyPath = new std::string(folder->File("copy.BXF"));
        // The chain short-circuits: after a failed analysis, or with no peak found, no file is
        // written and ran ends up false.
        ran = ran && deleted && copy.WriteProjectFile(*copyPath);
    }
    // Deleting null does nothing, so this also works when no peak was found and deleted was left
    // empty.
    static void TearDownTestSuite()
    {
        delete reference;
        delete copyPath;
        delete deleted;
        delete messages;
        delete folder;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use the
        // shared pointers unchecked.
        ASSERT_TRUE(ran);
        // The sink and the remembered options outlive a single test. Without this reset, message
        // counts would add up, and the match mode stored by the settings test would change what a
        // later window compares.
        messages->shown.clear();
        PrjCompareConfig() = {};
    }

    // The texts of the report cells that carry the mark.
    static std::vector<std::string> MarkedCells(QTableWidget &grid, const char *mark)
    {
        // Cells are gathered row by row, left to right. QTableWidget returns null for a cell
        // without an item, hence the check before the text is read.
        std::vector<std::string> cells;
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.columnCount(); ++c)
                if (QTableWidgetItem *item = grid.item(r, c); item && item->text().contains(mark))
                    cells.push_back(item->text().toStdString());
        return cells;
    }

    // Pointers, so that the objects are built in SetUpTestSuite and not at program load, and are
    // destroyed in the order TearDownTestSuite chooses.
    static inline TempProgramFolder *folder = nullptr;
    static inline ClRecordingMessageSink *messages = nullptr;
    static inline ClProject *reference = nullptr;
    static inline std::string *copyPath = nullptr;
    static inline std::string *deleted = nullptr;
    static inline bool ran = false;
};

} // namespace

TEST_F(ProjectCompareGuiTest, TheCopyWithOnePeakDeletedShowsThatPeakOnlyAsDiff)
{
    TDlgProjectCompare window(*reference);
    // The callback answers with the path at once, so the click below loads the copy without anyone
    // choosing a file.
    window.ChooseProject = [] { return *copyPath; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Project Comparison");
    // click() returns after the connected slots have run, so the report can be read on the next
    // line without waiting.
    window.tbOpenProject->click();
    QTableWidget &report = *window.grdReport;
    EXPECT_EQ(report.horizontalHeaderItem(1)->text(), "Sample");
    EXPECT_EQ(report.horizontalHeaderItem(2)->text(), "Marker");
    EXPECT_EQ(report.horizontalHeaderItem(3)->text(), "Allele 1");
    // Comparing the whole list checks the count and the text together: one flagged cell, reading
    // the label followed by " #DIFF".
    EXPECT_EQ(MarkedCells(report, "#DIFF"), (std::vector<std::string>{*deleted + " #DIFF"}));
    EXPECT_TRUE(MarkedCells(report, "#LOSS").empty());
    EXPECT_EQ(MarkedCells(report, "Unmatched").size(), 0u);
    // The flagged cell is yellow and, chosen, fills the detail table and shows both charts.
    for (int r = 0; r < report.rowCount(); ++r)
        for (int c = 3; c < report.columnCount(); ++c)
            if (QTableWidgetItem *item = report.item(r, c); item && item->text().contains("#DIFF")) {
                EXPECT_EQ(item->background().color(), QColor(Qt::yellow));
                // Making the cell current stands in for the user's choice; the detail table and
                // charts checked below are what it brings up.
                report.setCurrentCell(r, c);
            }
    QTableWidget &detail = *window.grdDiffDeltail;
    // Row 0 holds the item names, row 1 the reference peak and row 2 the sample peak. The size is
    // asserted because the cells below are used without a null check.
    ASSERT_EQ(detail.rowCount(), 3);
    ASSERT_GT(detail.columnCount(), 1);
    EXPECT_EQ(detail.item(1, 0)->text(), "Ref");
    EXPECT_EQ(detail.item(2, 0)->text(), "Sam");
    // The column is looked up by its heading, since its position depends on the items being
    // compared. If there is no such column the flag stays false and the test fails as well.
    bool deletedDiffers = false;
    for (int c = 1; c < detail.columnCount(); ++c)
        if (detail.item(0, c)->text() == "Deleted")
            deletedDiffers = detail.item(2, c)->background().color() == QColor(Qt::yellow);
    EXPECT_TRUE(deletedDiffers);
    ASSERT_EQ(window.ChartView->GetChartCount(), 2);
    // These are prefixes: rfind with position 0 can match only at the start, so whatever follows
    // in the title is left open.
    const char *titles[] = {"R==> Positive Control.fsa - ", "S==> Positive Control.fsa - copy.BXF"};
    for (int chart = 0; chart < 2; ++chart) {
        auto *widget = dynamic_cast<TAlleleChartWidget *>(window.ChartView->GetChart(chart));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->TitleText().toStdString().rfind(titles[chart], 0), 0u) << widget->TitleText().toStdString();
    }
    // An empty list here also means that the one message expected after the grouping click comes
    // from that click.
    EXPECT_TRUE(messages->shown.empty());
    window.resize(1600, 1000);
    // Pending layout and paint events are handled first, so the picture shows the window at its
    // new size.
    QApplication::processEvents();
    SaveScreenshot(window, "prjcompare_1600x1000");
    window.resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(window, "prjcompare_940x640");

    // Without the grouping library the binder's message, and the report stays.
    window.tbGroup->click();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].text, "Failed to load DLL file 'Batchwise.dll'.");
    EXPECT_EQ(messages->shown[0].caption, "Error");
    EXPECT_EQ(messages->shown[0].icon, En_MsgIcon::Warning);
    EXPECT_EQ(MarkedCells(report, "#DIFF").size(), 1u);
}

// The sample column holds both file names of a pair, wider than its 100
// pixels at the desktop's font: every column takes the width its texts need.
TEST_F(ProjectCompareGuiTest, EveryTextOfTheReportAndOfTheDetailTableShowsWhole)
{
    TDlgProjectCompare window(*reference);
    window.ChooseProject = [] { return *copyPath; };
    // The size is set before the window is shown, since the check on the visible columns below
    // depends on the width of the viewport.
    window.resize(1600, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.tbOpenProject->click();
    QTableWidget &report = *window.grdReport;
    ASSERT_GT(report.rowCount(), 16);
    // The samples and markers show beside the chosen first peak.
    EXPECT_EQ(report.currentColumn(), 3);
    // Position 0 for the first column means that the table is not scrolled sideways. The next
    // check adds the position and width of column 3 to get its right edge, which must still lie
    // inside the viewport.
    EXPECT_EQ(report.columnViewportPosition(0), 0);
    EXPECT_LE(report.columnViewportPosition(3) + report.columnWidth(3), report.viewport()->width());
    EXPECT_EQ(report.item(0, 1)->text(), "Identifiler LADDER.fsa - Identifiler LADDER.fsa");
    ASSERT_GT(window.grdDiffDeltail->columnCount(), 1);
    // Comparing against an empty list, and not just testing for emptiness, makes a failure print
    // the texts that were cut.
    for (QTableWidget *grid : {&report, window.grdDiffDeltail})
        EXPECT_EQ(CutTexts(*grid), std::vector<std::string>()) << grid->objectName().toStdString();
    // The fixed widths act as lower limits: fitting the texts may widen a column but must not
    // narrow it.
    const int fixedWidths[] = {30, 100, 65};
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(report.columnWidth(c), fixedWidths[c]) << c;
    SaveScreenshot(window, "prjcompare_report_whole");
}

TEST_F(ProjectCompareGuiTest, SettingsAreCheckedOnOkAndRememberedForTheNextWindow)
{
    {
        // The inner block destroys this window before the second one is made, so the settings seen
        // in next have to come from PrjCompareConfig().
        TDlgProjectCompare window(*reference);
        struct Case {
            const char *name;
            int edit;
            const char *text;
            const char *message;
        };
        // The edit numbers index the dialog's fields. "1.5" is a good number but not a whole one,
        // so the height field refuses it, and an empty score is refused too.
        const Case cases[] = {{"size", 0, "0.2x", "Invalid float number!"},
                              {"height", 1, "1.5", "Invalid integer number!"},
                              {"score", 3, "", "Invalid integer number!"}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            messages->shown.clear();
            // The handler is registered before the click because the dialog opens, is filled in
            // and closes while the click is still running. Capturing c by reference is therefore
            // fine.
            WhenShown([&c](QWidget &dialog) {
                auto *settings = dynamic_cast<TDlgProjectCompareSettings *>(&dialog);
                ASSERT_NE(settings, nullptr);
                EXPECT_EQ(settings->windowTitle(), "Project Comparison Settings");
                // A field is enabled through its item, so ticking them makes the edited field one
                // that a user could type in.
                for (QCheckBox *item : settings->Items)
                    item->setChecked(true);
                settings->Edits[static_cast<std::size_t>(c.edit)]->setText(c.text);
                settings->findChild<QPushButton *>("btnOk")->click();
                // A refused OK leaves the dialog open for correction; Cancel then closes it, which
                // lets the click on tbSettings return.
                EXPECT_TRUE(settings->isVisible());
                settings->findChild<QPushButton *>("btnCancel")->click();
            });
            window.tbSettings->click();
            ASSERT_EQ(messages->shown.size(), 1u);
            EXPECT_EQ(messages->shown[0].text, c.message);
        }
        // The cancelled dialogs have left the options alone: the match mode is still the default.
        EXPECT_EQ(window.Compare().Options.MatchMode, cmmDyeSize);
        WhenShown([](QWidget &dialog) {
            auto *settings = dynamic_cast<TDlgProjectCompareSettings *>(&dialog);
            ASSERT_NE(settings, nullptr);
            settings->MatchModes[0]->setChecked(true);
            settings->Edits[1]->setText("25");
            EXPECT_TRUE(settings->Edits[0]->isEnabled()); // Size is ticked
            // The earlier dialogs ticked Height but were cancelled, so the tick is gone. The text
            // set in the disabled field is still taken over on OK: 25 percent becomes 0.25.
            EXPECT_FALSE(settings->Edits[1]->isEnabled()); // Height is not
            settings->findChild<QPushButton *>("btnOk")->click();
        });
        window.tbSettings->click();
        EXPECT_EQ(window.Compare().Options.MatchMode, cmmMarkerAllele);
        EXPECT_FLOAT_EQ(window.Compare().Options.HeightTolerance, 0.25f);
    }
    EXPECT_EQ(PrjCompareConfig().PeakIdenticalType, cmmMarkerAllele);
    TDlgProjectCompare next(*reference);
    EXPECT_EQ(next.Compare().Options.MatchMode, cmmMarkerAllele);
    EXPECT_FLOAT_EQ(next.Compare().Options.HeightTolerance, 0.25f);
}
