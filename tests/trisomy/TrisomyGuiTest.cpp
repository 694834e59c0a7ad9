// The trisomy module in its forms over the four real Identifiler runs: the
// action, the entry's checks, the window with its sample list, view, report
// and statistics plot, and the settings dialogs.
#include "modules/trisomy/ui/DlgQuantitativeAnalysis.h"
#include "modules/trisomy/ui/DlgTrisomy.h"
#include "modules/trisomy/ui/TrisomyAnalysisSettingsDlg.h"
#include "modules/trisomy/ui/TrisomyMarkerStatChartFrame.h"
#include "modules/trisomy/print/TrisomyPrintOption.h"
#include "modules/trisomy/ui/TrisomyModule.h"
#include "modules/trisomy/ui/TrisomyPrint.h"
#include "platform/ini/IniFile.h"
#include "modules/trisomy/ui/TrisomyReportFrame.h"
#include "modules/trisomy/ui/TrisomyViewFrame.h"
#include "TrisomyRuns.h"

#include "app/project/Project.h"
#include "common/AbifTestTraces.h"
#include "common/QtTestSupport.h"
#include "model/sample/Sample.h"
#include "moduleseam/Module.h"
#include "tests/modules/ModuleActions.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "sample/SampleFixtures.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/QcPlotWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

// Drives the trisomy window, its report, its statistics plot and the settings dialogs through real
// widgets, over a project the tests share. After each click or key the tests look at the objects
// behind the widgets: current unit and marker, report grid, statistic and global configuration.
// Dialogs are reached through replaceable functions, so a test can answer them in code or count
// the calls. The fixture saves these functions and the configuration, starts each test on defaults
// and puts both back afterwards.
class TrisomyGuiTest : public ClIdentifilerProjectTest {
protected:
    void SetUp() override
    {
        saved = TrisomyDialogs();
        config = TrisomyConfig;
        TrisomyConfig = St_TrisomyConfig();
        // Answers the settings dialog in code: it hands out the Classic record and returns true,
        // as OK would.
        TrisomyDialogs().Settings = [](St_TrisomyAnalysisSettings &s, QWidget *) {
            s = TrisomyConfig.TrisomySettings.Analysis;
            return true;
        };
    }
    void TearDown() override
    {
        // Several tests install functions that refer to their own local variables, so these must
        // not stay in place after the test.
        TrisomyDialogs() = saved;
        TrisomyConfig = config;
    }

    // The window after its settings and first run, shown.
    static std::unique_ptr<TDlgTrisomyAnalysis> OpenWindow(int width = 1600, int height = 1000)
    {
        auto window = std::make_unique<TDlgTrisomyAnalysis>(nullptr, *project);
        // The settings are chosen before Initialize, which does the first run with them.
        EXPECT_TRUE(window->EditSettings());
        window->Initialize();
        window->resize(width, height);
        window->show();
        // Lets the pending show and resize events run, so that the layout is settled before a test
        // reads positions or sizes.
        QApplication::processEvents();
        return window;
    }

    St_TrisomyDialogs saved;
    St_TrisomyConfig config;
};

} // namespace

TEST_F(TrisomyGuiTest, TheActionAndTheEntryStopsWithTheirMessages)
{
    // The action can be looked up only after its module is registered; the test takes the module
    // out again at its end.
    RegisterModule(RegisterTrisomyAnalysisModule);
    const St_ModuleAction *action = FindModuleAction("actTrisomy");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "Trisomy Analysis");
    EXPECT_EQ(action->Def.Rule, En_ActionRule::Called);
    EXPECT_EQ(action->Menu, "Applications");
    int windows = 0, asked = 0;
    // Counts the windows that would have been opened instead of showing them.
    TrisomyDialogs().Window = [&](TDlgTrisomyAnalysis &) { ++windows; };
    {
        ClRecordingMessageSink sink;
        action->Run(St_ActionContext{});
        EXPECT_TRUE(sink.shown.empty()) << "without a project the action does nothing";
    }
    {
        ClProject empty;
        // A sink of its own for this block, so the message count starts at zero.
        ClRecordingMessageSink sink;
        EXPECT_FALSE(RunTrisomyAnalysis(empty));
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "Trisomy analysis cannot be run without a panel!");
        EXPECT_EQ(sink.shown[0].caption, "Error");
        EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
    }
    struct Case {
        const char *what;
        bool ok, throws;
        int windows;
        // Null means that no message may appear.
        const char *message;
    } cases[] = {{"cancel", false, false, 0, nullptr},
                 {"ok", true, false, 1, nullptr},
                 {"error", true, true, 0, "Unexpected error encountered!"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        windows = 0;
        TrisomyDialogs().Settings = [&](St_TrisomyAnalysisSettings &, QWidget *) {
            ++asked;
            // The exception must not leave RunTrisomyAnalysis but turn into the error message of
            // this case.
            if (c.throws)
                throw std::runtime_error("broken");
            return c.ok;
        };
        ClRecordingMessageSink sink;
        // Of the three cases only the one that throws returns true; a cancelled and a completed
        // call both return false.
        EXPECT_EQ(RunTrisomyAnalysis(*project), c.throws);
        EXPECT_EQ(windows, c.windows);
        ASSERT_EQ(sink.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(sink.shown[0].text, c.message);
            EXPECT_EQ(sink.shown[0].caption, "Error");
        }
    }
    // Each case asks for the settings once, the cancelled and the failing one included.
    EXPECT_EQ(asked, 3);

    // The quantitative action tells the main window whether peaks changed.
    const St_ModuleAction *quantitative = FindModuleAction("actQuantitativeAnalysis");
    ASSERT_NE(quantitative, nullptr);
    EXPECT_STREQ(quantitative->Def.Caption, "Quantitative Analysis");
    for (bool filter : {false, true}) {
        SCOPED_TRACE(filter);
        TrisomyDialogs().QuantitativeWindow = [&](TDlgQuantitativeAnalysis &window) {
            if (filter) {
                // Changed, with the shared project's peaks put back for the other tests.
                EXPECT_TRUE(window.Session().FilterPeaks());
                window.Session().RestoreBackups();
                // The restore has taken the edit back, so the mark is set by hand to give the
                // action a change to pass on.
                window.Session().DataChanged = true;
            }
        };
        bool changed = false;
        St_ActionContext context;
        context.Project = project;
        // The action reports through this pointer, and the flag starts as false in each round.
        context.Changed = &changed;
        quantitative->Run(context);
        EXPECT_EQ(changed, filter);
    }
    UnregisterModule("Trisomy");
}

TEST_F(TrisomyGuiTest, TheWindowShowsEveryEnabledSampleWithItsReportAndStatistics)
{
    ASSERT_EQ(ran, 1);
    auto window = OpenWindow();
    EXPECT_EQ(window->windowTitle(), "Trisomy Analysis - Corrected Ratio");
    ASSERT_EQ(window->lvSamples->topLevelItemCount(), 4);
    // The list numbers its rows from 1, so the second row shows 2.
    EXPECT_EQ(window->lvSamples->topLevelItem(1)->text(0), "2");
    EXPECT_EQ(window->lvSamples->topLevelItem(1)->text(1), "Positive Control.fsa");
    EXPECT_EQ(window->GetCurrentUnit(), window->GetTrisomy().GetItem(0));
    EXPECT_EQ(window->GetCurrentMarker(), project->Panel.Loci.GetItem(0));
    // Compares addresses: the plot must work on the analysis' own statistic, so that an edit made
    // there reaches the analysis.
    EXPECT_EQ(window->TrisomyMarkerStatChart->GetMarkerStat(), &window->GetTrisomy().GetMarkerStat(0));
    ASSERT_EQ(window->View()->GetChartCount(), 1);
    EXPECT_EQ(window->View()->QcPlot()->isVisible(), false) << "no gel image";

    // The report: horizontal Classic layout, a row per unit.
    ClTrisomyReport &report = window->Report()->GetReport();
    const int markers = project->Panel.Loci.GetCount();
    // Two header rows and one row for each of the four units.
    EXPECT_EQ(report.Grid.GetRowCount(), 2 + 4);
    // Two leading columns, then five for each marker.
    EXPECT_EQ(report.Grid.GetColCount(), 2 + 5 * markers);
    // The grid takes the column first, then the row. Row 3 is the second unit, as the units start
    // at row 2.
    EXPECT_EQ(report.Grid.GetText(1, 3), "Positive Control.fsa");
    std::ostringstream header;
    report.WriteHeader(header);
    EXPECT_EQ(header.str(), "Trisomy Analysis\n");
    EXPECT_EQ(report.GetDefaultFileName(), "Trisomy");

    // Selecting a row shows that unit alone and marks its points.
    window->lvSamples->setCurrentItem(window->lvSamples->topLevelItem(2));
    ClTrisomyUnit *third = window->GetTrisomy().GetItem(2);
    EXPECT_EQ(window->GetCurrentUnit(), third);
    ASSERT_EQ(window->View()->GetChartCount(), 1);
    EXPECT_EQ(window->View()->UnitOf(window->View()->AlleleChart(0)->GetSample()), third);
    // One change in the list must reach the chart view, the plot and the report's current cell;
    // the plot speaks of the unit by index, the others by pointer.
    EXPECT_EQ(window->TrisomyMarkerStatChart->GetSelectedUnit(), 2);
    EXPECT_EQ(report.TrisomyCell(report.Grid.Col, report.Grid.Row)->Unit, third);

    SaveScreenshot(*window, "trisomy_window_1600");
    window->resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(*window, "trisomy_window_940");
}

TEST_F(TrisomyGuiTest, TheReportPopupSortsTheUnitsByTheClickedColumn)
{
    auto window = OpenWindow();
    TTrisomyReportFrame &frame = *window->Report();
    ClTrisomyReport &report = frame.GetReport();
    EXPECT_TRUE(frame.Sort1->menuAction()->isVisible());
    // The peak heights of the first marker (the fourth content of its block).
    const int col = 2 + 3;
    // Reads the column anew on each call, because a sort moves the rows. An empty cell counts as
    // 0.
    const auto heights = [&] {
        std::vector<int> values;
        for (int row = 2; row < report.Grid.GetRowCount(); ++row)
            values.push_back(std::atoi(report.Grid.GetText(col, row).c_str()));
        return values;
    };
    const auto names = [&] {
        std::vector<std::string> values;
        for (int row = 2; row < report.Grid.GetRowCount(); ++row)
            values.push_back(report.Grid.GetText(1, row));
        return values;
    };
    std::vector<int> sorted = heights();
    // The first round sorts downwards, and the list is reversed for the second. Only the values
    // are compared, so units of equal height may stand in either order.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    std::vector<std::string> before = names();
    // Both name lists are sorted before they are compared, so this check ignores the order and
    // fails only if a unit is lost or doubled.
    std::sort(before.begin(), before.end());
    for (bool ascending : {false, true}) {
        // The popup sorts by the clicked column, so a cell of that column is clicked first. The Qt
        // model takes row before column, the other way round from the report grid.
        const QRect cell = frame.grdReport->visualRect(frame.grdReport->model()->index(3, col));
        QTest::mouseClick(frame.grdReport->viewport(), Qt::LeftButton, {}, cell.center());
        (ascending ? frame.Ascend1 : frame.Decend1)->trigger();
        QApplication::processEvents();
        if (ascending)
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(heights(), sorted) << ascending;
        std::vector<std::string> after = names();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before) << "every unit once";
        // The grid shows the core's order, and a row's cells its own unit's.
        for (int row = 2; row < report.Grid.GetRowCount(); ++row)
            EXPECT_EQ(frame.grdReport->model()->index(row, 1).data().toString().toStdString(),
                      report.TrisomyCell(col, row)->Unit->GetSample()->GetDisplayName(true));
    }
    SaveScreenshot(*window, "trisomy_sorted_1600");
    window->resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(*window, "trisomy_sorted_940");
}

TEST_F(TrisomyGuiTest, AltArrowsMoveTheReportCellAndDoubleClicksSelectUnitAndMarker)
{
    auto window = OpenWindow();
    ClTrisomyReport &report = window->Report()->GetReport();
    // Starts on the first unit's row, which leaves room to move down.
    window->Report()->LocateCell(window->GetTrisomy().GetItem(0));
    const int row = report.Grid.Row;
    QApplication::setActiveWindow(window.get());
    // The key goes to the sample list, which has its own use for the arrow; with Alt it must move
    // the report cell instead.
    QTest::keyClick(window->lvSamples, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(report.Grid.Row, row + 1);
    EXPECT_EQ(window->GetCurrentUnit(), window->GetTrisomy().GetItem(1)) << "the moved cell selects its unit";
    // With Shift the key is the focused control's; the window itself leaves it.
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(report.Grid.Row, row + 1);
    QTest::keyClick(window.get(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(report.Grid.Row, row);

    // A sample cell: the unit, then no marker (the zoom is undone).
    std::vector<std::string> events;
    auto *frame = window->Report();
    // Replaces the window's own handlers, so the double clicks below only record what is reported
    // and in which order.
    frame->OnUnitSelected = [&](ClTrisomyUnit *unit) {
        events.push_back("unit " + std::to_string(window->GetTrisomy().IndexOfUnit(unit)));
    };
    frame->OnMarkerSelected = [&](ClLocus *locus) { events.push_back(locus ? locus->GetMarkerTitle() : "none"); };
    // Column 1 holds the sample name and belongs to no marker; row 4 is unit 4 - 2 = 2.
    report.SetCurrentCell(1, 4);
    // The current cell was set in the report itself, so the table is brought in line before the
    // double click.
    frame->ShowGrid();
    emit frame->grdReport->doubleClicked(frame->grdReport->model()->index(4, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"unit 2", "none"}));
    events.clear();
    // Column 17 is the first of marker 3's block, after the two leading columns and three blocks
    // of five. Row 2 is unit 0.
    report.SetCurrentCell(2 + 5 * 3, 2);
    frame->ShowGrid();
    emit frame->grdReport->doubleClicked(frame->grdReport->model()->index(2, 2 + 5 * 3));
    EXPECT_EQ(events, (std::vector<std::string>{"unit 0", project->Panel.Loci.GetItem(3)->GetMarkerTitle()}));
}

TEST_F(TrisomyGuiTest, TheQstrReportShowsItsTrisomyTypesWholeBesideTheFixedColumns)
{
    // The style chosen here and the record handed out below must belong together, or the window
    // would run with one style's values and report in the other's layout.
    TrisomyConfig.AnalysisStyle = 1;
    TrisomyDialogs().Settings = [](St_TrisomyAnalysisSettings &s, QWidget *) {
        s = TrisomyConfig.QSTRTrisomySettings.Analysis;
        return true;
    };
    const struct {
        int width, height;
    } sizes[] = {{1600, 1000}, {940, 640}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.width);
        auto window = OpenWindow(size.width, size.height);
        TTrisomyReportFrame &frame = *window->Report();
        const ClReportGrid &grid = frame.GetReport().Grid;
        QTableView &table = *frame.grdReport;
        // The column search below relies on the vertical layout, with its captions in row 0.
        ASSERT_TRUE(GetTrisomySettings().Report.Vertical);
        int typeColumn = -1;
        for (int c = grid.FixedCols; c < grid.GetColCount(); ++c)
            if (grid.GetText(c, 0) == "Trisomy Type")
                typeColumn = c;
        // A caption that was not found leaves -1 and stops the test here, before the loop that
        // moves towards it.
        ASSERT_GT(typeColumn, grid.FixedCols) << "after \"#Allele\"";
        // Total width of the fixed columns, which is also the left edge of the scrolled part in
        // the window.
        int fixed = 0;
        for (int c = 0; c < grid.FixedCols; ++c)
            fixed += table.columnWidth(c);
        // The first free column touches the fixed ones only while nothing is scrolled away.
        EXPECT_EQ(table.columnViewportPosition(grid.FixedCols), fixed) << "opens scrolled fully left";

        // Moved to the trisomy types, the column starts right of the fixed
        // columns and shows its caption and its texts whole where it fits.
        QApplication::setActiveWindow(window.get());
        // Goes there key by key, so the scrolling that follows the current cell is tested too.
        while (grid.Col < typeColumn)
            QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
        // The caption row is measured in bold, in which the same text is wider.
        QFont bold = table.font();
        bold.setBold(true);
        // Counts the cells really checked with this text. The loop skips empty cells and those
        // below the visible part, so without the count it could pass having looked at nothing.
        int unknown = 0;
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            const QRect cell = table.visualRect(table.model()->index(row, typeColumn));
            const QString text = QString::fromStdString(grid.GetText(typeColumn, row));
            if (text.isEmpty() || cell.bottom() > table.viewport()->height())
                continue;
            SCOPED_TRACE(text.toStdString());
            unknown += text == "Unknown";
            // A cell further left would lie partly hidden under the fixed columns.
            EXPECT_GE(cell.left(), fixed);
            // The right edge can be asked for only where the column fits beside the fixed ones; in
            // the narrow window it may be wider than the room left.
            if (fixed + cell.width() <= table.viewport()->width()) {
                EXPECT_LE(cell.right(), table.viewport()->width());
            }
            const QFontMetrics metrics(row == 0 ? bold : table.font());
            EXPECT_GE(cell.width(), metrics.horizontalAdvance(text) + 3) << "the text stands 3 pixels in";
        }
        EXPECT_GT(unknown, 0) << "the ladder's markers";
        SaveScreenshot(*window, size.width == 1600 ? "trisomy_qstr_types_1600" : "trisomy_qstr_types_940");
    }
}

TEST_F(TrisomyGuiTest, AClickOnAPointSelectsItsUnitWithoutRescaling)
{
    auto window = OpenWindow();
    TTrisomyMarkerStatChartFrame *plot = window->TrisomyMarkerStatChart;
    // The first marker with a point of the mixture (unit 3, label "4").
    int m = 0;
    // A unit need not have a point at every marker, so the test looks for the first marker that
    // has one for unit 3.
    for (; m < window->GetTrisomy().GetMarkerStatCount(); ++m)
        if (!FindIndices(window->GetTrisomy().GetMarkerStat(m).unitIndex, 3).empty())
            break;
    ASSERT_LT(m, window->GetTrisomy().GetMarkerStatCount());
    // The plot shows the points of the current marker, so this comes before the search in its
    // series.
    window->SelectMarker(project->Panel.Loci.GetItem(m));
    int index = 0;
    while (index < plot->serPoints->Count() && plot->serPoints->GetLabel(index) != "4")
        ++index;
    ASSERT_LT(index, plot->serPoints->Count());
    ClChartModel &chart = plot->Chart1->Model();
    // A range set by hand, which a rescale on the click would replace. It is read back after the
    // click.
    chart.LeftAxis().SetMinMax(0.2, 1.7);
    plot->Chart1ClickSeries(plot->serPoints, index);
    EXPECT_EQ(window->GetCurrentUnit(), window->GetTrisomy().GetItem(3));
    EXPECT_EQ(plot->GetSelectedUnit(), 3);
    EXPECT_GT(plot->serSelPoint->Count(), 0);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().GetMinimum(), 0.2);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().GetMaximum(), 1.7);
    // The index alone would name a point, so the handler has to look at which series was clicked.
    plot->Chart1ClickSeries(plot->serFitLine, 0);
    EXPECT_EQ(plot->GetSelectedUnit(), 3) << "only the points series selects";
    SaveScreenshot(*plot, "trisomy_statplot");
}

TEST_F(TrisomyGuiTest, TheMarkerStatisticsDialogStoresTheCoefficientAndReanalyses)
{
    auto window = OpenWindow();
    TTrisomyMarkerStatChartFrame *plot = window->TrisomyMarkerStatChart;
    // The window opens on the first marker, so its statistic is already in the plot.
    St_TrisomyMarkerStat *stat = plot->GetMarkerStat();
    ASSERT_NE(stat, nullptr);
    // Expected value for the two cases that must leave the coefficient alone.
    const float slope = stat->slope;
    int changed = 0;
    plot->OnStatChanged = [&](St_TrisomyMarkerStat *s) {
        EXPECT_EQ(s, stat);
        ++changed;
    };
    // Cancel closes without looking at the bad text, and OK refuses it and stays open. The valid
    // 0.01 per base pair is stored as 0.001 per tenth. The change count runs on over the cases, so
    // it is 1 only after the last.
    struct Case {
        const char *text;
        bool ok;
        const char *message;
        float slope;
        int changed;
    } cases[] = {{"abc", false, nullptr, slope, 0}, {"abc", true, "Invalid value.", slope, 0}, {"0.01", true, nullptr, 0.001f, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ClRecordingMessageSink sink;
        // Set up before the dialog is opened, because the click below returns only once the dialog
        // is closed.
        WhenShown([&](QWidget &shown) {
            auto &dlg = static_cast<TTrisomyMarkerStatSettingsDlg &>(shown);
            // Qt reports a focus widget only for the active window, and the focus is checked after
            // the refusal.
            QApplication::setActiveWindow(&dlg);
            dlg.edtCoef->setText(c.text);
            (c.ok ? dlg.btnOk : dlg.btnCancel)->click();
            if (c.message) {
                EXPECT_TRUE(dlg.isVisible());
                EXPECT_EQ(QApplication::focusWidget(), dlg.edtCoef);
                // The refused dialog is still open and has to be closed for the waiting call to
                // return.
                dlg.btnCancel->click();
            }
        });
        plot->tbSettingsClick();
        ASSERT_EQ(sink.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(sink.shown[0].text, c.message);
        }
        EXPECT_FLOAT_EQ(stat->slope, c.slope);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(TrisomyGuiTest, TheAnalysisSettingsDialogSwitchesStylesAndChecksItsNumbers)
{
    St_TrisomyAnalysisSettings target(0);
    TTrisomyAnalysisSettingsDlg dlg(nullptr, &target);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    EXPECT_EQ(dlg.edtMinPeakHeight->text(), "100");
    EXPECT_FALSE(dlg.GroupBox1->isVisible());
    // Typed but not confirmed; the style switch must keep it for the return to Classic.
    dlg.edtMinPeakHeight->setText("120");
    dlg.rbQSTR->click();
    // From here to the area button, the dialog must show the other style's own defaults and not
    // the typed 120.
    EXPECT_EQ(dlg.edtMinPeakHeight->text(), "50");
    EXPECT_EQ(dlg.edtMinHeightRatio->text(), "30.00");
    EXPECT_EQ(dlg.edtLower->text(), "0.80");
    EXPECT_EQ(dlg.edtUpper->text(), "1.40");
    EXPECT_TRUE(dlg.rbPeakArea->isChecked());
    dlg.rbClassic->click();
    EXPECT_EQ(dlg.edtMinPeakHeight->text(), "120") << "the Classic values as they were left";
    EXPECT_TRUE(dlg.rbPeakHeight->isChecked());
    dlg.rbAdjusted->click();
    // No fit line is drawn for corrected ratios, so its box is disabled until raw ratios are
    // chosen again.
    EXPECT_FALSE(dlg.cbShowFitLine->isEnabled());
    dlg.rbInitial->click();
    EXPECT_TRUE(dlg.cbShowFitLine->isEnabled());

    struct Case {
        // Each case spoils one field: letters, a number with a letter behind it, and an empty
        // text.
        QLineEdit *edit;
        const char *text;
    } cases[] = {{dlg.edtMinHeightRatio, "abc"}, {dlg.edtUpper, "1.4x"}, {dlg.edtMinPeakHeight, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString before = c.edit->text();
        c.edit->setText(c.text);
        ClRecordingMessageSink sink;
        dlg.btnOk->click();
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "Invalid value!");
        EXPECT_EQ(sink.shown[0].caption, "Error");
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), c.edit);
        // The good text goes back in, so that the next case has a single bad field and the focus
        // check is clear.
        c.edit->setText(before);
    }
    // Classic still holds the typed 120 here. OK stores only the shown style, so the global
    // Classic record must keep 100.
    dlg.rbQSTR->click();
    dlg.edtMinPeakHeight->setText("60");
    SaveScreenshot(dlg, "trisomy_settings");
    dlg.btnOk->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FLOAT_EQ(target.MinPeakHeight, 60);
    EXPECT_EQ(target.QuantifyByMethod, 1);
    EXPECT_EQ(TrisomyConfig.AnalysisStyle, 1);
    EXPECT_FLOAT_EQ(TrisomyConfig.QSTRTrisomySettings.Analysis.MinPeakHeight, 60);
    EXPECT_FLOAT_EQ(TrisomyConfig.TrisomySettings.Analysis.MinPeakHeight, 100) << "the other style is not stored";

    // Cancel closes without a check.
    TTrisomyAnalysisSettingsDlg cancelled(nullptr, &target);
    cancelled.show();
    cancelled.edtLower->setText("abc");
    ClRecordingMessageSink sink;
    cancelled.btnCancel->click();
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_FALSE(cancelled.isVisible());
    // Still the 60 stored by the first dialog; the cancelled one shares the target but writes
    // nothing to it.
    EXPECT_FLOAT_EQ(target.MinPeakHeight, 60);
}

TEST_F(TrisomyGuiTest, SettingsChangesRerunAndReportSettingsReachTheGrid)
{
    auto window = OpenWindow();
    // Installed after the window was opened, so it answers the settings click below and not the
    // first run.
    TrisomyDialogs().Settings = [](St_TrisomyAnalysisSettings &s, QWidget *) {
        s.IsUseCorrectedRatio = false;
        return true;
    };
    window->tbSettingsClick();
    EXPECT_EQ(window->windowTitle(), "Trisomy Analysis - Raw Ratio");

    ClTrisomyReport &report = window->Report()->GetReport();
    const int markers = project->Panel.Loci.GetCount();
    // A copy of the report dialog's function. The fixture's TearDown does not cover this one, so
    // the test puts it back itself.
    const auto saved = TrisomyReportSettingsDialog();
    struct Case {
        const char *what;
        std::function<bool(St_TrisomyReportSettings &)> dialog;
        int result, rows, cols;
    } cases[] = {
        {"cancel", [](St_TrisomyReportSettings &s) { s.Vertical = true; return false; }, -1, 6, 2 + 5 * markers},
        {"unchanged", [](St_TrisomyReportSettings &) { return true; }, 0, 6, 2 + 5 * markers},
        {"vertical", [](St_TrisomyReportSettings &s) { s.Vertical = true; return true; }, 1, 1 + 4 * markers, 3 + 5},
    };
    // The cases run in this order on one window, so each starts from the settings the one before
    // left. The cancelled case asks for the vertical layout and must still show 2 + 4 = 6 rows.
    // The vertical layout has one caption row and a row per unit and marker, with 3 + 5 columns.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TrisomyReportSettingsDialog() = c.dialog;
        window->Report()->spbReportSetting->click();
        EXPECT_EQ(report.Grid.GetRowCount(), c.rows);
        EXPECT_EQ(report.Grid.GetColCount(), c.cols);
    }
    EXPECT_TRUE(GetTrisomySettings().Report.Vertical);
    TrisomyReportSettingsDialog() = saved;
}

TEST_F(TrisomyGuiTest, OutOfRangeChoicesInTheSettingsFileOpenTheDialogsOnTheirDefaults)
{
    // The values are written to this object and read back from it; the test never saves it.
    ClIniFile ini("trisomy-gui-never-saved.ini");
    ini.WriteInteger("Trisomy", "PR_ShowSizeRange", 7);
    ini.WriteInteger("Trisomy", "LayoutType", 9);
    ini.WriteInteger("Trisomy", "QuantifyByMethod", 5);
    // Values outside the range do not make the reading fail; it still returns true.
    ASSERT_TRUE(TrisomyConfig.TrisomySettings.ReadFromIni(&ini, "Trisomy"));
    const St_TrisomySettings defaults(0);

    St_TrisomyAnalysisSettings target(0);
    TTrisomyAnalysisSettingsDlg analysis(nullptr, &target);
    // Compared with the default record and not with a fixed button, so the check follows a change
    // of the defaults.
    EXPECT_EQ(analysis.rbRatio->isChecked(), defaults.Analysis.LayoutType == 0);
    EXPECT_EQ(analysis.rbPeakHeight->isChecked(), defaults.Analysis.QuantifyByMethod == 0);

    TDlgTrisomyPrintOption print(nullptr, false);
    St_TrisomyPrintOption option(&TrisomyConfig.TrisomySettings.Print);
    print.SetOptions(option);
    // Indexed by the stored choice, which must therefore lie between 0 and 2; the 7 written above
    // would reach past the end.
    QRadioButton *ranges[] = {print.RadioButton1, print.RadioButton2, print.RadioButton3};
    EXPECT_TRUE(ranges[defaults.Print.PR_ShowSizeRange]->isChecked());
    // The start size can be typed only with choice 2.
    EXPECT_EQ(print.edStartSize->isEnabled(), defaults.Print.PR_ShowSizeRange == 2);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("trisomy_gui_tests"));
    // Runs after the Qt environment has been handed over to the test framework, which then owns it
    // and sets it up before the first test. The result becomes the exit code.
    return RUN_ALL_TESTS();
}
