// The quantitative window on the seven real paralogue-ratio dosage runs: the
// dye menu, the filter through its settings dialog, the report and its file,
// the Shift-drag of the chart, the report's column resizing and the
// question on closing.
#include "modules/trisomy/ui/DlgQuantitativeAnalysis.h"
#include "modules/trisomy/ui/QuantitativeViewFrame.h"
#include "TrisomyRuns.h"

#include "app/project/SampleArray.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Drives the quantitative window as a user would and checks what the window, its session and the
// peaks hold afterwards. Filter goes through the settings dialog, while some tests call the
// session or the chart's mouse handlers directly. Filtering changes flags on the samples' own
// peaks, so a test that compares Flags takes a copy first. Closing a window with changes asks a
// question, so a recording message sink with a preset answer has to exist before reject is called.
class QuantitativeGuiTest : public ClDosageRunsTest {
protected:
    // Runs the filter with the dialog's fields as given.
    static void Filter(TDlgQuantitativeAnalysis &window, const char *count, bool deconvolute)
    {
        // Armed before the click below, because the dialog comes up inside tbFilterPeakClick and
        // has to be filled in and accepted there. The callers read the results as soon as Filter
        // returns.
        WhenShown([=](QWidget &shown) {
            auto &dlg = static_cast<TDlgQuantitativeSettings &>(shown);
            dlg.edPeakNumber->setText(count);
            (deconvolute ? dlg.rbDeconvolute : dlg.rbCurtain)->click();
            dlg.btOk->click();
        });
        window.tbFilterPeakClick();
    }
};

} // namespace

TEST_F(QuantitativeGuiTest, TheWindowFiltersReportsAndSavesItsReport)
{
    ASSERT_EQ(samples->GetCount(), 7);
    TDlgQuantitativeAnalysis window(nullptr, samples);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.lvSamples->topLevelItemCount(), 7);
    EXPECT_EQ(window.SelectedSample(), 0);
    ASSERT_EQ(window.DyeItems.size(), 5u);
    EXPECT_EQ(window.DyeItems[4]->text(), "Orange");
    // Four rows for each of the 7 samples, 28 in all, are there even before an analysis. Within a
    // sample's block, row 1 holds the sizes and row 3 the areas.
    EXPECT_EQ(window.grdReport->rowCount(), 7 * 4);
    EXPECT_FALSE(window.ToolButton1->isEnabled()) << "nothing to save before an analysis";

    Filter(window, "11", false);
    EXPECT_TRUE(window.ToolButton1->isEnabled());
    EXPECT_TRUE(window.IsDataChanged());
    EXPECT_EQ(window.grdReport->item(1, 0)->text(), "Size");
    EXPECT_EQ(window.grdReport->item(3, 0)->text(), "Area");
    ASSERT_NE(window.grdReport->item(1, 1), nullptr);

    // A click on a peak cell shows its sample and peak.
    window.grdReportClick(4 * 2 + 1, 1);
    // Row 4 * 2 + 1 = 9 is the Size row of the third block, so the sample with index 2 is
    // selected.
    EXPECT_EQ(window.SelectedSample(), 2);

    TempFolder folder;
    const std::string path = folder.File("quantitative.txt");
    struct Case {
        std::string path;
        // The second path lies in a folder that was not created, so opening the file fails. That
        // case must give exactly one message and leave no file, while a successful save stays
        // silent.
        bool saved;
    } cases[] = {{path, true}, {folder.File("missing/quantitative.txt"), false}};
    for (const Case &c : cases) {
        ClRecordingMessageSink sink;
        // Supplies the path in place of a file dialog, which would wait for a user.
        window.AskReportFile = [&] { return c.path; };
        window.ToolButton1->trigger();
        EXPECT_EQ(std::filesystem::exists(c.path), c.saved);
        ASSERT_EQ(sink.shown.size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            EXPECT_EQ(sink.shown[0].text, "Fail to save report");
            EXPECT_EQ(sink.shown[0].caption, "Error");
        }
    }
    // Read in binary mode, so the comparison with the report text covers the line ends as well.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              window.Session().ReportText());

    // Deconvolute: five rows a sample after the filter.
    Filter(window, "11", true);
    // Deconvolute adds a row to each block, which makes 35 rows and puts the fit height in row 3,
    // where Curtain had the area. Row numbers therefore depend on the method last used.
    EXPECT_EQ(window.grdReport->rowCount(), 7 * 5);
    EXPECT_EQ(window.grdReport->item(3, 0)->text(), "Fit Height");
    SaveScreenshot(window, "quantitative_window_1600");
    window.resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(window, "quantitative_window_940");

    // The sink must be alive when reject asks about the changed peaks; it answers No, so the test
    // does not wait for a user.
    ClRecordingMessageSink no;
    no.defaultAnswer = En_MsgResult::No;
    window.reject();
    window.Session().RestoreBackups();
}

TEST_F(QuantitativeGuiTest, TheReportColumnsResizeByDraggingTheirEdges)
{
    TDlgQuantitativeAnalysis window(nullptr, samples);
    window.resize(1600, 1000);
    window.show();
    Filter(window, "11", false);
    QApplication::processEvents();
    QTableWidget &grid = *window.grdReport;
    QWidget *viewport = grid.viewport();
    ASSERT_GE(grid.columnCount(), 3);
    const int y = grid.rowViewportPosition(1) + 5;
    // Column 1 ends just before this x: edge - 1 still lies in column 1 and edge + 1 already in
    // column 2. The test uses both, since the edge can be gripped from either side.
    const int edge = grid.columnViewportPosition(1) + grid.columnWidth(1);
    const int left = grid.columnViewportPosition(1);
    const int before0 = grid.columnWidth(0);

    // Over the edge of column 1 the cursor splits; away from it, it does not.
    QTest::mouseMove(viewport, QPoint(edge - 1, y));
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseMove(viewport, QPoint(left + 10, y));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

    // A drag from the edge sets the width to the mouse's distance from the
    // column's left edge; under 3 pixels it keeps the last one.
    QTest::mouseMove(viewport, QPoint(edge + 1, y));
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(edge + 1, y));
    QTest::mouseMove(viewport, QPoint(left + 140, y));
    EXPECT_EQ(grid.columnWidth(1), 140);
    QTest::mouseMove(viewport, QPoint(left + 2, y));
    EXPECT_EQ(grid.columnWidth(1), 140);
    // The drag is still on after the refused width of 2, so the next move takes effect again and
    // gives 90.
    QTest::mouseMove(viewport, QPoint(left + 90, y));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(left + 90, y));
    EXPECT_EQ(grid.columnWidth(1), 90);
    // Only the column whose edge was gripped changes; its left neighbour keeps its width.
    EXPECT_EQ(grid.columnWidth(0), before0);
    // After the release a move resizes nothing.
    QTest::mouseMove(viewport, QPoint(left + 200, y));
    EXPECT_EQ(grid.columnWidth(1), 90);
    SaveScreenshot(window, "quantitative_resized_1600");
    window.resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(window, "quantitative_resized_940");

    ClRecordingMessageSink no;
    no.defaultAnswer = En_MsgResult::No;
    window.reject();
    window.Session().RestoreBackups();
}

// Goes through the three answers. Cancel keeps the window open and the changes in place, No closes
// it and restores the peaks, and Yes closes it and keeps the changes. The windows share the same
// samples, so each round has to leave the peaks as it found them.
TEST_F(QuantitativeGuiTest, ClosingAsksAndNoRestoresEveryPeak)
{
    const std::vector<uint8_t> before = Flags();
    struct Case {
        En_MsgResult answer;
        bool closes, restored;
    } cases[] = {{En_MsgResult::Cancel, false, false}, {En_MsgResult::No, true, true}, {En_MsgResult::Yes, true, false}};
    for (const Case &c : cases) {
        TDlgQuantitativeAnalysis window(nullptr, samples);
        window.show();
        Filter(window, "11", false);
        // The filter must really have changed some flags, or the question and the restoring below
        // would not be tested.
        ASSERT_NE(Flags(), before);
        ClRecordingMessageSink sink;
        sink.defaultAnswer = c.answer;
        window.reject();
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "Some allele peaks have been changed, save the changes?");
        EXPECT_EQ(sink.shown[0].caption, "Confirm");
        EXPECT_EQ(sink.shown[0].buttons, En_MsgButtons::YesNoCancel);
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(Flags() == before, c.restored);
        EXPECT_EQ(window.IsDataChanged(), !c.restored);
        // Still works after Yes, as the backups outlive the accepted close. Without it the changes
        // kept by Cancel and Yes would carry over into the next round's starting state.
        window.Session().RestoreBackups();
        // Cancel left the window open; hide takes it down without passing through reject and
        // asking again.
        window.hide();
    }
    EXPECT_EQ(Flags(), before);
}

TEST_F(QuantitativeGuiTest, TheSettingsDialogChecksItsFields)
{
    struct Case {
        const char *number, *space, *boundary;
        bool curtain;
        // The index of the refused field in the order number, space, boundary, which is also the
        // order of the fields array below. A boundary of 100 is refused for Curtain but passes for
        // Deconvolute, which does not check it.
        int failing; // -1 accepted
    } cases[] = {
        {"11", "3.0", "15", true, -1}, {"abc", "3.0", "15", true, 0}, {"-1", "3.0", "15", true, 0},
        {"11", "0.5", "15", true, 1},  {"11", "x", "15", true, 1},   {"11", "3", "0", true, 2},
        {"11", "3", "100", true, 2},   {"11", "3", "100", false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.space + " " + c.boundary);
        St_QuantitativeOption option;
        TDlgQuantitativeSettings dlg(nullptr, &option);
        dlg.show();
        // QApplication::focusWidget reports a widget only in the active window, so the focus check
        // on a refused field needs this.
        QApplication::setActiveWindow(&dlg);
        dlg.edPeakNumber->setText(c.number);
        dlg.edPeakSpace->setText(c.space);
        dlg.edPeakBoundary->setText(c.boundary);
        (c.curtain ? dlg.rbCurtain : dlg.rbDeconvolute)->click();
        EXPECT_EQ(dlg.pnlCurtain->isVisible(), c.curtain);
        ClRecordingMessageSink sink;
        dlg.btOk->click();
        // A refused value keeps the dialog open, with the focus in the field to correct.
        EXPECT_EQ(dlg.isVisible(), c.failing >= 0);
        if (c.failing >= 0) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, "Invalid value!");
            QLineEdit *fields[] = {dlg.edPeakNumber, dlg.edPeakSpace, dlg.edPeakBoundary};
            EXPECT_EQ(QApplication::focusWidget(), fields[c.failing]);
        } else {
            dlg.GetOption(&option);
            EXPECT_EQ(option.PeakCount, 11);
            // The field is a percentage: 15 reads as 0.15. The accepted Deconvolute case has 100
            // in the field and still expects 0.15, so the typed boundary must not reach the option
            // there.
            EXPECT_FLOAT_EQ(option.PeakBoundary, c.curtain ? 0.15f : 0.15f);
            EXPECT_EQ(option.AnalysisMethod, c.curtain ? 0 : 1);
        }
    }
    St_QuantitativeOption option;
    option.AnalysisMethod = 7;
    // The dialog is neither shown nor accepted, so it is the constructor that has to write the
    // corrected method back into the caller's option.
    TDlgQuantitativeSettings odd(nullptr, &option);
    EXPECT_EQ(option.AnalysisMethod, 0) << "an unknown method reads as Curtain";
    EXPECT_TRUE(odd.rbCurtain->isChecked());
}

TEST_F(QuantitativeGuiTest, AShiftDragEitherWayPicksTheRegionAndAnEmptyOneDeletesNothing)
{
    TDlgQuantitativeAnalysis window(nullptr, samples);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    auto *chart = dynamic_cast<TQuantitativeChart *>(window.Viewer()->AlleleChart(0));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetShownDye(), 0);
    window.Viewer()->GetController()->SetXRange(130, 160, nullptr);
    QApplication::processEvents();
    // Pixels depend on the shown range, so they are taken only after the zoom has been processed.
    const int x140 = chart->XPixel(140), x155 = chart->XPixel(155), x131 = chart->XPixel(131),
              x132 = chart->XPixel(132);
    const std::vector<uint8_t> before = Flags();
    // Calls the chart's handlers directly with a fixed height, as only the x positions choose the
    // region. The cancel flag must come back true, the sign that the chart has taken the press for
    // itself.
    const auto drag = [&](int from, int to) {
        bool cancel = false;
        chart->ChartMouseDown(from, 100, Qt::LeftButton, Qt::ShiftModifier, cancel);
        EXPECT_TRUE(cancel);
        chart->ChartMouseMove(to, 120);
        chart->ChartMouseUp(to, 120);
    };
    // Both drags run from right to left, so the region's ends have to be put in order. This one
    // covers only 131 to 132 bp, where there is no peak.
    drag(x132, x131);
    EXPECT_EQ(Flags(), before) << "a region without peaks deletes nothing";
    drag(x155, x140);
    const auto &d = window.Session().FindAnalysis(samples->GetItem(0))->data[0];
    EXPECT_LT(d.RegionStart, d.RegionEnd);
    // Regions count in points of 0.1 bp, so 140 bp is point 1400. The slack of 2 points allows for
    // the rounding to whole pixels.
    EXPECT_NEAR(d.RegionStart, 1400, 2);
    EXPECT_TRUE(d.Curtained);
    ASSERT_FALSE(d.Peaks.empty());
    ASSERT_NE(window.grdReport->item(1, 1), nullptr);
    SaveScreenshot(*chart, "quantitative_chart");

    // Ctrl on a Curtain bound grabs it; the neighbour rule keeps it off the end.
    const int start = d.Starts[0];
    bool cancel = false;
    const DynMatrix &traces = samples->GetItem(0)->AlleleData.Traces;
    // The grab has to land on the mark itself, which sits on the trace at the bound, so y comes
    // from the trace value at that point.
    const int y = chart->YPixel(traces.GetRow(0)[start]);
    chart->ChartMouseDown(chart->XPixel(start * 0.1), y, Qt::LeftButton, Qt::ControlModifier, cancel);
    EXPECT_TRUE(cancel);
    // Kind 1 is a start bound. After the release GrabbedBound returns to -1, which means that
    // nothing is held.
    EXPECT_EQ(chart->GrabbedKind(), 1);
    chart->ChartMouseUp(chart->XPixel(start * 0.1), y);
    EXPECT_EQ(chart->GrabbedBound(), -1);

    ClRecordingMessageSink no;
    no.defaultAnswer = En_MsgResult::No;
    window.reject();
    EXPECT_EQ(Flags(), before);
}

// A Ctrl-drag of a Curtain bound on the chart widget moves the bound with the
// mouse, computes the peak's area from the new bounds and shows it in the
// report; a drag onto the peak's other bound stops two points short of it.
TEST_F(QuantitativeGuiTest, ACtrlDragMovesACurtainBoundAndTheAreaFollows)
{
    TDlgQuantitativeAnalysis window(nullptr, samples);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    // Filters through the session directly, without the settings dialog.
    window.Session().FilterPeaks();
    auto *chart = dynamic_cast<TQuantitativeChart *>(window.Viewer()->AlleleChart(0));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->GetShownDye(), 0);
    St_QuantitativeAnalysis *analysis = chart->Analysis();
    ASSERT_NE(analysis, nullptr);
    auto &d = analysis->data[0];
    ASSERT_FALSE(d.Starts.empty());
    ASSERT_EQ(d.Areas.size(), d.Starts.size());
    const std::vector<int> trace = IntegerTrace(*samples->GetItem(0), 0);
    const DynMatrix &traces = samples->GetItem(0)->AlleleData.Traces;
    // The first peak, zoomed in to.
    const size_t i = 0;
    const int start = d.Starts[i], end = d.Ends[i];
    // The bound is moved halfway to the end below, so the peak needs enough points to stay clearly
    // wider than the minimum.
    ASSERT_GT(end - start, 6);
    // Shows 3 bp on either side of the peak: bounds at 1400 and 1420 give a range of 137 to 145
    // bp. The closer zoom makes a pixel a smaller step, so the bound can be placed to within a
    // point.
    window.Viewer()->GetController()->SetXRange(float(start * 0.1 - 3), float(end * 0.1 + 3), nullptr);
    QApplication::processEvents();
    const float before = d.Areas[i];
    QWidget &widget = chart->Chart();
    // Fixed at the bound's first position, so the drag helper grips the bound only until it has
    // moved; the second drag takes a new position.
    const QPoint grab(chart->XPixel(start * 0.1), chart->YPixel(traces.GetRow(0)[start]));
    const int y = grab.y();
    const auto drag = [&](int toPoint) {
        const QPoint to(chart->XPixel(toPoint * 0.1), y);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::ControlModifier, grab);
        EXPECT_EQ(chart->GrabbedKind(), 1) << "the start bound is grabbed";
        // Stops halfway on the way, so the bound has to follow a series of moves and not just the
        // last one.
        QTest::mouseMove(&widget, (grab + to) / 2);
        QTest::mouseMove(&widget, to);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::ControlModifier, to);
        QApplication::processEvents();
    };
    const int target = start + (end - start) / 2;
    drag(target);
    EXPECT_NEAR(d.Starts[i], target, 1) << "the bound follows the mouse";
    EXPECT_EQ(d.Ends[i], end);
    // The area is computed again from the trace and the new bounds, so a value left over from
    // before the drag would fail.
    EXPECT_FLOAT_EQ(d.Areas[i], CurtainArea(trace, d.Starts[i], end));
    EXPECT_LT(d.Areas[i], before) << "a narrower peak has a smaller area";
    // The first sample's area row.
    ASSERT_EQ(window.grdReport->item(3, 0)->text(), "Area");
    ASSERT_NE(window.grdReport->item(3, int(i) + 1), nullptr);
    // Column 0 holds the row names, so peak i is in column i + 1. The report cuts the area to a
    // whole number.
    EXPECT_EQ(window.grdReport->item(3, int(i) + 1)->text(), QString::number(int(d.Areas[i])))
        << "the report shows the new area";
    EXPECT_EQ(chart->GrabbedBound(), -1);

    // Dragged past its end, the start stops where two points are left.
    const QPoint moved(chart->XPixel(d.Starts[i] * 0.1), chart->YPixel(traces.GetRow(0)[d.Starts[i]]));
    QTest::mousePress(&widget, Qt::LeftButton, Qt::ControlModifier, moved);
    EXPECT_EQ(chart->GrabbedKind(), 1);
    // Moves one point at a time to 5 points past the end, so the bound is led right up to its
    // limit before the mouse crosses it.
    for (int k = d.Starts[i]; k <= end + 5; ++k)
        QTest::mouseMove(&widget, QPoint(chart->XPixel(k * 0.1), moved.y()));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::ControlModifier, QPoint(chart->XPixel((end + 5) * 0.1), moved.y()));
    // The start must stay at least 2 points below the end, and the next check wants it no more
    // than 4 below. With an end at 1420 it has to stop between 1416 and 1418.
    EXPECT_LT(d.Starts[i] + 1, end);
    EXPECT_GE(d.Starts[i], end - 4);
    EXPECT_FLOAT_EQ(d.Areas[i], CurtainArea(trace, d.Starts[i], end));

    ClRecordingMessageSink no;
    no.defaultAnswer = En_MsgResult::No;
    window.reject();
}
