// The allele report window on the real Identifiler project: every style
// drawn, the clipboard, the viewer following the report and back, and the
// settings, bin-column and peak info dialogs.
#include "ReportFixtures.h"
#include "editors/peakcolumns_qt/DlgPeakTableColumn.h"
#include "reports/ui/AlleleInfoDlg.h"
#include "reports/ui/AlleleReportFrame.h"
#include "reports/ui/AlleleReportSettingDlg.h"
#include "reports/ui/ReportBinSiteDialog.h"
#include "reports/allele/AlleleReportDialogs.h"

#include "analysis/text/TextConvert.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "reports/allele/ReportDrawing.h"
#include "settings/FragConfig.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Drives the allele report window and its dialogs through their real widgets, under a Qt
// environment registered here before the tests run. Each test gets a fresh frame, attached to the
// Identifiler project and refreshed in SetUp. A test then changes the core's settings or sends
// mouse and key events, and compares the views with the core's grid. Two steps join the sides:
// UpdateReport carries changed settings into the views, and TakeSelection carries the views'
// selection into the core. Tests that change FragConfig or the peak table column lists put the old
// values back themselves, as these outlast the dialog under test.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("allelereport_gui_tests"));

class AlleleReportGuiTest : public IdentifilerProjectSuite {
protected:
    // Runs before each test body; a failed assertion here keeps the body from running, so the
    // tests may use the project without checking it again.
    void SetUp() override
    {
        ASSERT_NE(project, nullptr);
        // A fixed window size keeps the viewport positions and the screenshots independent of the
        // default size.
        frame.resize(1100, 260);
        frame.AttachProject(project);
        frame.RefreshReport();
    }
    // The frame's own report, not a copy: what a test sets here reaches the views with the next
    // UpdateReport.
    ClAlleleReport &Core() { return frame.GetReport(); }

    // Declared ahead of the frame, so it is built before the frame and destroyed after it.
    ClRecordingMessageSink messages;
    TAlleleReportFrame frame;
};

// One frame goes through the styles in turn, so each pass also tests the change from the style
// before it.
TEST_F(AlleleReportGuiTest, DrawsEveryStyle)
{
    const struct {
        const char *name;
        int style;
        bool vertical;
    } styles[] = {{"report_allele_list", arsAlleleList, false}, {"report_marker_table", arsMarkerTable, false},
                  {"report_marker_table_vertical", arsMarkerTable, true}, {"report_bin_table", arsBinTable, false},
                  {"report_peak_table", arsPeakTable, false},           {"report_allele_count", arsAlleleCount, false}};
    for (const auto &s : styles) {
        Core().ReportSettings.Style = s.style;
        Core().ReportSettings.Vertical = s.vertical;
        frame.UpdateReport(false, false);
        // The Qt model takes its size from the core's grid; if the two differed, views would ask
        // for cells that do not exist or leave some out.
        EXPECT_EQ(frame.grdReport->model()->rowCount(), Core().Grid.GetRowCount());
        EXPECT_EQ(frame.grdReport->model()->columnCount(), Core().Grid.GetColCount());
        // The bin column width control has a use in the bin table alone, so it must switch off
        // again for the styles that follow.
        EXPECT_EQ(frame.spbBinColumn->isEnabled(), s.style == arsBinTable);
        // The fixed cells lie exactly over their rows and columns.
        for (int r = 0; r < 8 && r < Core().Grid.GetRowCount(); ++r)
            EXPECT_EQ(frame.FrozenView(1)->rowViewportPosition(r), frame.grdReport->rowViewportPosition(r)) << r;
        for (int c = 0; c < 8 && c < Core().Grid.GetColCount(); ++c)
            EXPECT_EQ(frame.FrozenView(0)->columnViewportPosition(c), frame.grdReport->columnViewportPosition(c)) << c;
        // Grabbing renders the frame without showing it, which runs the painting code for this
        // style.
        const QImage image = frame.grab().toImage();
        EXPECT_FALSE(image.isNull());
        SaveScreenshot(frame, s.name);
    }
    // Scrolled right, the fixed rows and columns stay.
    Core().ReportSettings.Style = arsAlleleList;
    frame.UpdateReport(false, false);
    // Nothing is checked after the scroll; the result is to be seen in the saved picture.
    frame.grdReport->horizontalScrollBar()->setValue(40);
    SaveScreenshot(frame, "report_allele_list_scrolled");
}

TEST_F(AlleleReportGuiTest, HeaderClicksSelectWholeColumnsAndRowsAndEdgesResizeColumns)
{
    // The frozen views count as visible, and have their final geometry, only after the window is
    // shown and its events are handled.
    frame.show();
    QApplication::processEvents();
    QTableView *top = frame.FrozenView(0), *left = frame.FrozenView(1);
    ASSERT_TRUE(top->isVisible());
    ASSERT_TRUE(left->isVisible());
    const int rows = Core().Grid.GetRowCount(), cols = Core().Grid.GetColCount();
    // The marker name over column 4 lies in the view of the fixed rows.
    const QPoint header(top->columnViewportPosition(4) + 5, top->rowViewportPosition(0) + 5);
    // Clicks go to the viewport and not to the view, because the positions come in viewport
    // coordinates.
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, header);
    // The click changes only the selection of the views; the core's Grid.Selection is stale until
    // this call.
    frame.TakeSelection();
    EXPECT_EQ(Core().Grid.Selection.Left, 4);
    EXPECT_EQ(Core().Grid.Selection.Right, 4);
    // A header click selects the data cells alone: the rows start below the header rows and run to
    // the last one.
    EXPECT_EQ(Core().Grid.Selection.Top, Core().HeaderRows);
    EXPECT_EQ(Core().Grid.Selection.Bottom, rows - 1);
    const QPoint name(left->columnViewportPosition(1) + 5, left->rowViewportPosition(2) + 5);
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, name);
    frame.TakeSelection();
    EXPECT_EQ(Core().Grid.Selection.Top, 2);
    EXPECT_EQ(Core().Grid.Selection.Bottom, 2);
    // The same rule for a row: the fixed name columns stay out of the selection.
    EXPECT_EQ(Core().Grid.Selection.Left, Core().HeaderCols);
    EXPECT_EQ(Core().Grid.Selection.Right, cols - 1);

    // Dragging the right edge of column 5 narrows it; below 3 pixels the last width stays.
    QWidget *grid = frame.grdReport->viewport();
    // The last pixel that still belongs to column 5. A column starting at 200 and 50 wide would
    // give 249.
    const int edge = frame.grdReport->columnViewportPosition(5) + frame.grdReport->columnWidth(5) - 1;
    const int y = frame.grdReport->rowViewportPosition(2) + 5;
    QTest::mouseMove(grid, QPoint(edge, y));
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(edge, y));
    // The new width is the pointer's distance from the column's left side, so 30 pixels from it
    // makes the column 30 wide.
    QTest::mouseMove(grid, QPoint(frame.grdReport->columnViewportPosition(5) + 30, y));
    EXPECT_EQ(frame.grdReport->columnWidth(5), 30);
    // Two pixels is under the limit of 3, so this move and the release at the same place leave the
    // 30 of the move before.
    QTest::mouseMove(grid, QPoint(frame.grdReport->columnViewportPosition(5) + 2, y));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(frame.grdReport->columnViewportPosition(5) + 2, y));
    EXPECT_EQ(frame.grdReport->columnWidth(5), 30);
    EXPECT_EQ(Core().Grid.GetColWidth(5), 30);
    // The frozen view repeats the column above the cells; with another width its headers would no
    // longer stand over their data.
    EXPECT_EQ(top->columnWidth(5), 30);
}

// The edge of a fixed column is dragged in the view of the fixed columns:
// every view and the core take the width, and that view narrows with it.
TEST_F(AlleleReportGuiTest, AFixedColumnResizesInTheViewOfTheFixedColumns)
{
    frame.show();
    QApplication::processEvents();
    QTableView *top = frame.FrozenView(0), *left = frame.FrozenView(1);
    ASSERT_TRUE(left->isVisible());
    // With a second fixed column, the right border of column 0 lies inside this view and can be
    // reached from both sides.
    ASSERT_GE(Core().Grid.FixedCols, 2);
    QWidget *viewport = left->viewport();
    const int y = left->rowViewportPosition(2) + 5;
    // The first pixel of column 1. The events below go one pixel further right, so they show that
    // the border is also caught from the neighbour's side, and that column 0 is still the one
    // resized.
    const int edge = left->columnViewportPosition(0) + left->columnWidth(0);
    const int narrower = left->columnWidth(0) - 10;
    // A target under 3 pixels would be ignored by the drag, and the width checks would then mean
    // nothing.
    ASSERT_GE(narrower, 3);
    frame.TakeSelection();
    const St_GridRect selected = Core().Grid.Selection;
    // The press happens in row 2. Had the selection begun there already, a row wrongly selected by
    // the press would go unnoticed.
    ASSERT_NE(selected.Top, 2);

    QTest::mouseMove(viewport, QPoint(edge + 1, y));
    // The pointer shape changes on hovering alone, before a button is pressed.
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(edge + 1, y));
    QTest::mouseMove(viewport, QPoint(left->columnViewportPosition(0) + narrower, y));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(left->columnViewportPosition(0) + narrower, y));
    for (QTableView *view : std::initializer_list<QTableView *>{frame.grdReport, top, left})
        EXPECT_EQ(view->columnWidth(0), narrower);
    EXPECT_EQ(Core().Grid.GetColWidth(0), narrower);
    // The frozen view must be just as wide as the fixed columns together, or it would cover data
    // cells or leave a gap beside them.
    int fixed = 0;
    for (int c = 0; c < Core().Grid.FixedCols; ++c)
        fixed += frame.grdReport->columnWidth(c);
    EXPECT_EQ(left->width(), fixed);
    // The press on the edge selected no row.
    frame.TakeSelection();
    EXPECT_EQ(Core().Grid.Selection.Top, selected.Top);
    EXPECT_EQ(Core().Grid.Selection.Bottom, selected.Bottom);
}

TEST_F(AlleleReportGuiTest, CopiesTheSelectionToTheClipboard)
{
    // Model indexes take the row first: this is rows 2 to 3 and columns 2 to 5, eight cells.
    frame.grdReport->selectionModel()->select(
        QItemSelection(frame.grdReport->model()->index(2, 2), frame.grdReport->model()->index(3, 5)),
        QItemSelectionModel::ClearAndSelect);
    // No TakeSelection is needed before it: copying brings the view's selection into the core
    // itself, which the check of Right below confirms.
    frame.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Core().CopySelection());
    EXPECT_EQ(Core().Grid.Selection.Right, 5);
}

TEST_F(AlleleReportGuiTest, TheViewerFollowsTheCursorAndTheReportFollowsTheViewer)
{
    std::vector<std::tuple<ClSample *, ClLocus *, int>> moves;
    // Stands in for the viewer, which answers a cursor move by telling the report its own
    // position. Without the guard that answer, which has no peak, would select the sample's row
    // and undo the move.
    frame.OnCursorMoved = [&](ClSample *s, ClLocus *m, int dye) {
        moves.emplace_back(s, m, dye);
        frame.FollowViewer(s, nullptr); // the viewer answering back is ignored while the report selects
    };
    ClSample *positive = FindSample(*project, "Positive Control.fsa");
    // The grid takes the column first and the row second, the reverse of the Qt model's index.
    const St_AlleleCellData *cell = Core().Grid.GetObject(4, 2);
    ASSERT_TRUE(cell && cell->AllelePeak);
    frame.FollowViewer(positive, cell->AllelePeak);
    EXPECT_EQ(frame.grdReport->currentIndex().row(), 2);
    EXPECT_EQ(frame.grdReport->currentIndex().column(), 4);
    QTest::keyClick(frame.grdReport, Qt::Key_Right, Qt::AltModifier);
    // Only the key press is recorded: following the viewer above moved the cursor from 2, 4
    // without reporting a move back.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(std::get<0>(moves[0]), positive);
    // Each marker has two columns, so the step from column 4 to column 5 changes the cell but
    // stays on the marker.
    EXPECT_EQ(std::get<1>(moves[0])->GetMarkerTitle(), "D21S11");
    EXPECT_EQ(std::get<2>(moves[0]), 0);
    EXPECT_EQ(frame.grdReport->currentIndex().column(), 5);
}

TEST_F(AlleleReportGuiTest, DrawingWaitsWhileSuspendedAndNarrowColumnsDrawSafely)
{
    // Column c gets a width of c pixels, 0 to 5, which leaves less room than a cell's text and
    // margins need.
    for (int c = 0; c < 6; ++c)
        frame.grdReport->setColumnWidth(c, c);
    EXPECT_FALSE(frame.grab().isNull());
    // A global pointer to the frame, set before drawing is paused and cleared below, since the
    // frame ends with the test.
    CurrentReportFrame = &frame;
    {
        // The pause lasts as long as this object: building it sets the flag, and leaving the block
        // clears it again.
        const ClReportDrawingPause pause;
        EXPECT_TRUE(ReportDrawingSuspended);
    }
    EXPECT_FALSE(ReportDrawingSuspended);
    CurrentReportFrame = nullptr;
}

TEST_F(AlleleReportGuiTest, SettingsDialogRulesAndItsSizeRangeCheck)
{
    // The dialog works on this object by reference; its widgets hold the choices until they are
    // accepted.
    St_AlleleReportSettings settings;
    TAlleleReportSettingDlg dialog(nullptr, settings);
    // The ids of the button group are the style constants, so a style's radio button is found by
    // its constant.
    dialog.styles->button(arsAlleleCount)->setChecked(true);
    // The dialog is never shown, so isVisible would be false for each child; isVisibleTo asks
    // whether the group would appear with the dialog.
    EXPECT_FALSE(dialog.grpFragOptions->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.chkShowUncertainOnly->isEnabled());
    EXPECT_TRUE(dialog.grpOrient->isEnabled()); // the count has both layouts
    dialog.styles->button(arsAlleleList)->setChecked(true);
    EXPECT_FALSE(dialog.grpOrient->isEnabled());
    dialog.styles->button(arsMarkerTable)->setChecked(true);
    dialog.rdHorizontal->setChecked(true);
    EXPECT_TRUE(dialog.grpOrient->isEnabled());
    // The horizontal marker table fixes what its cells show, so the choice of the allele name
    // opens only with the vertical layout.
    EXPECT_FALSE(dialog.chkShowAlleleName->isEnabled());
    dialog.rdVertical->setChecked(true);
    EXPECT_TRUE(dialog.chkShowAlleleName->isEnabled());

    dialog.styles->button(arsPeakTable)->setChecked(true);
    dialog.chkSizeRange->setChecked(true);
    dialog.edSizeFrom->setText("12a");
    dialog.edSizeTo->setText("300");
    // The text 12a is not a whole number, so accept shows a message and returns without closing or
    // storing.
    dialog.accept();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please input an integer");
    EXPECT_EQ(messages.shown[0].caption, "Value Error");
    EXPECT_EQ(settings.Style, arsMarkerTable); // still open, nothing stored
    // Only the wrong field is corrected; the dialog kept the rest of the input, such as the upper
    // limit of 300.
    dialog.edSizeFrom->setText("100");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.Style, arsPeakTable);
    EXPECT_TRUE(settings.UseSizeRange);
    EXPECT_EQ(settings.SizeFrom, 100);
    EXPECT_EQ(settings.SizeTo, 300);
}

TEST_F(AlleleReportGuiTest, ColumnsChooseThePlainOrTheGroupedPeakTableColumns)
{
    St_AlleleReportSettings settings;
    // Copies of the lists themselves, since the settings reach them through pointers and the
    // dialog writes to the same lists.
    const std::vector<int> plain = *settings.PeakTableColumns, grouped = *settings.GroupedPeakTableColumns;
    TAlleleReportSettingDlg dialog(nullptr, settings);
    // This box decides which of the two lists the Columns button edits.
    dialog.chkPTGroupByMarker->setChecked(true);
    // Set up before the click, because the function has to work on the dialog which that click
    // opens, and close it.
    WhenShown([](QWidget &open) {
        auto *columns = dynamic_cast<TDlgPeakTableColumn *>(&open);
        ASSERT_NE(columns, nullptr);
        columns->RemoveAllButton()->click();
        // After everything is removed, adding the first entry gives the list {0}, which no default
        // could be mistaken for if it held more columns.
        columns->AllList()->item(0)->setSelected(true);
        columns->AddButton()->click();
        columns->accept();
    });
    dialog.btnColumns->click();
    EXPECT_EQ(*settings.GroupedPeakTableColumns, grouped); // only on OK
    dialog.accept();
    EXPECT_EQ(*settings.GroupedPeakTableColumns, std::vector<int>{0});
    EXPECT_EQ(*settings.PeakTableColumns, plain);
    *settings.GroupedPeakTableColumns = grouped;
}

TEST_F(AlleleReportGuiTest, SaveAsDefaultChangesTheSettingsEvenWhenCancelled)
{
    St_AlleleReportSettings settings;
    const bool kept = FragConfig.AFLP_IsShowPeakHeight;
    TAlleleReportSettingDlg dialog(nullptr, settings);
    // Turning the present value round makes the change visible whichever value the configuration
    // starts with.
    dialog.chkPeakIntensity->setChecked(!kept);
    // Writes to the report's settings and to FragConfig at once, so the reject that follows has
    // nothing to take back.
    dialog.SaveDefaultClick();
    dialog.reject();
    EXPECT_EQ(settings.ShowIntensity, !kept);
    EXPECT_EQ(FragConfig.AFLP_IsShowPeakHeight, !kept);
    EXPECT_EQ(messages.shown.back().text, "Report settings have been saved!");
    // FragConfig is global. The checks above are EXPECTs, which do not leave the function, so this
    // line is reached even when one fails.
    FragConfig.AFLP_IsShowPeakHeight = kept;
}

TEST_F(AlleleReportGuiTest, BinColumnDialogFiltersByDyeAndMergesNeighbours)
{
    // The bin table is built first, so the dialog gets the sites behind the columns on view.
    Core().ReportSettings.Style = arsBinTable;
    frame.UpdateReport(false, false);
    // Passed by reference: the dialog reports through it, on accept, whether the columns were
    // customized.
    bool custom = false;
    TReportBinSiteDialog dialog(nullptr, custom, Core().BinSites, 5);
    const int all = dialog.lstBinCols->topLevelItemCount();
    EXPECT_EQ(all, Core().BinSites.GetCount());
    dialog.dyeButtons[0]->setChecked(false);
    const int withoutBlue = dialog.lstBinCols->topLevelItemCount();
    EXPECT_LT(withoutBlue, all);
    // The full list has to be back before rows are addressed by number, or rows 0 to 2 would be
    // those of the filtered list.
    dialog.dyeButtons[0]->setChecked(true);
    dialog.chkCustomize->setChecked(true);
    // Taken as numbers before the merge, which replaces the two sites: the lower end of the first
    // and the upper end of the second.
    const int low = dialog.Editor.Rows()[0].Site->Low, high = dialog.Editor.Rows()[1].Site->High;
    dialog.lstBinCols->topLevelItem(0)->setSelected(true);
    dialog.lstBinCols->topLevelItem(2)->setSelected(true);
    // Rows 0 and 2 have row 1 between them, and only neighbours may merge.
    EXPECT_FALSE(dialog.Editor.CanMerge(dialog.SelectedRows()));
    dialog.lstBinCols->topLevelItem(1)->setSelected(true);
    dialog.lstBinCols->topLevelItem(2)->setSelected(false);
    // Rows 0 and 1 are selected now, so two sites become one and the list is a row shorter.
    dialog.MergeBinsClick();
    ASSERT_EQ(dialog.lstBinCols->topLevelItemCount(), all - 1);
    const St_BinSite *merged = dialog.Editor.Rows()[0].Site;
    EXPECT_EQ(merged->Low, low);
    EXPECT_EQ(merged->High, high);
    // The middle in whole-number division: a range of 1200 to 1261 would give 1230.
    EXPECT_EQ(merged->Size, (low + high) / 2);
    // The merged range belongs to no single bin of the panel, so the site has none.
    EXPECT_EQ(merged->Bin, nullptr);
    const std::string mergedSize = FloatToText(merged->GetSize(), 1);
    // Unchecking hides a site but keeps it in the list, so it can be shown again.
    dialog.lstBinCols->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(dialog.Editor.Rows()[1].Site->IsShown());
    dialog.accept();
    EXPECT_TRUE(custom);
    SaveScreenshot(dialog, "report_bin_columns");

    Core().ReplaceBinSites(dialog.Editor.Sites, custom);
    frame.UpdateReport(false, false);
    // Two columns fewer than at first: one went in the merge, the other is hidden. From 100 sites,
    // 98 columns would remain.
    EXPECT_EQ(Core().Grid.GetColCount(), Core().HeaderCols + all - 2);
    // Without its bin the merged column is headed by its size.
    EXPECT_EQ(Core().Grid.GetText(2, 1), mergedSize);
}

TEST_F(AlleleReportGuiTest, HelpPopupListsTheActionsAndTheQualityReasons)
{
    std::vector<std::string> items;
    for (const QAction *a : frame.PopActionHelp->actions())
        items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    // The title and its separator, seven actions at 2 to 8, three entries at 9 to 11 that lead
    // into the second part, and nine reasons at 12 to 20.
    ASSERT_EQ(items.size(), 2u + 7u + 3u + 9u);
    EXPECT_EQ(items[0], "Report Table Actions:");
    EXPECT_EQ(items[1], "-");
    EXPECT_EQ(items[2], "Insert an Allele");
    EXPECT_EQ(items[9], "-");
    EXPECT_EQ(items[10], "Peak Quality Reasons:");
    EXPECT_EQ(items[12], "LS = Low Score");
    EXPECT_EQ(items.back(), "HI = High Intensity");
    const std::string html = HelpTopicsHtml(ReportActionHelp, 2);
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(html.rfind("<b>Insert an Allele:</b> <font", 0), 0u);
    EXPECT_NE(html.find("<br><br><b>Delete an Allele:</b>"), std::string::npos);
}

TEST_F(AlleleReportGuiTest, SettingsDialogShowsTheReportsSettings)
{
    St_AlleleReportSettings settings;
    settings.Style = arsBinTable;
    TAlleleReportSettingDlg dialog(nullptr, settings);
    EXPECT_EQ(dialog.windowTitle(), "Allele Report Settings");
    EXPECT_TRUE(dialog.grpAFLPOptions->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.edPositive->text(), "1");
    // Compared with the setting and not with a fixed value, so the check holds whether intensities
    // are shown or not.
    EXPECT_EQ(dialog.chkRawIntensity->isEnabled(), settings.ShowIntensity);
    dialog.adjustSize();
    SaveScreenshot(dialog, "report_settings");
}

TEST_F(AlleleReportGuiTest, PeakInfoShowsThePeaksFacts)
{
    ClSample *positive = FindSample(*project, "Positive Control.fsa");
    // Column 2, row 2 is the positive control's first call, in the first column after the fixed
    // ones.
    const St_AlleleCellData *cell = Core().Grid.GetObject(2, 2);
    ASSERT_TRUE(cell && cell->AllelePeak);
    // The facts are collected before the dialog is made; the dialog gets finished values and needs
    // no report.
    TAlleleInfoDlg dialog(nullptr, GetAllelePeakInfo(*positive, *cell->AllelePeak));
    EXPECT_EQ(dialog.windowTitle(), "Alelle Peak Info");
    EXPECT_EQ(dialog.edSample->text(), "Positive Control.fsa");
    EXPECT_EQ(dialog.edSample->toolTip(), "Positive Control.fsa");
    EXPECT_EQ(dialog.edDye->text(), "Blue");
    EXPECT_EQ(dialog.edMarker->text(), "D8S1179");
    EXPECT_EQ(dialog.edAllele->text(), "13");
    // One decimal place, so 139.46 would read 139.5.
    EXPECT_EQ(dialog.edSize->text(), QString::asprintf("%.1f", double(cell->AllelePeak->Size)));
    EXPECT_TRUE(dialog.edScore->isReadOnly());
    dialog.adjustSize();
    SaveScreenshot(dialog, "report_peak_info");
}

} // namespace
