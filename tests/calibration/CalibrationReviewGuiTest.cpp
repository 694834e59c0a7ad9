// The calibration review on real widgets over the real Identifiler runs
// (pictures saved when PLEXO_SCREENSHOT_DIR names a folder): the score list,
// the statistics of the disabled fragments, the chart grid, marking samples
// failed and the size toolbar that opens the review.
#include "CalibrationPlate.h"
#include "common/QtTestSupport.h"
#include "editors/calibration_qt/CaliSettingDlg.h"
#include "editors/calibration_qt/CalibrationChartFrame.h"
#include "editors/calibration_qt/CalibrationDlg.h"
#include "editors/calibtrace_qt/CalibrationTraceFrame.h"
#include "model/sample/Sample.h"
#include "settings/FragConfig.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/chart_qt/Chart.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Gives each test a new dialog over the one plate held for the whole program. Scores and flags
// changed by a test therefore stay for the next, which is why the tests compare with values read
// from the samples instead of fixed scores, and why a sample marked failed is unmarked again.
class CalibrationReview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on a plate that
        // was not sized.
        ASSERT_TRUE(plate.Ran);
        dialog = std::make_unique<TCalibrationDlg>(nullptr, &plate.Project->Samples);
        dialog->resize(1400, 900);
        dialog->show();
        // Lets the window settle at its size before the charts are made, since the tests compare
        // chart places with the scroll area's viewport.
        QApplication::processEvents();
        dialog->ShowCharts();
        QApplication::processEvents();
    }

    QTreeWidget &List() const { return *dialog->lvScore; }
    QString Cell(int row, int column) const { return List().topLevelItem(row)->text(column); }
    // Column 1, the sample name, stands for the colour of the whole row.
    QColor RowColour(int row) const { return List().topLevelItem(row)->foreground(1).color(); }
    ClSample *SampleOfRow(int row) const { return dialog->Review().SampleOfRow(row); }
    QRect ChartPlace(int row) const { return dialog->ChartOf(SampleOfRow(row))->geometry(); }
    QColor TitleColour(int row) const
    {
        return dialog->ChartOf(SampleOfRow(row))->Title()->palette().color(QPalette::WindowText);
    }
    void ClickHeader(int column) const
    {
        // Clicks the middle of the section with a real mouse event, so the header's own handling
        // of clicks is tested too. The position is in viewport coordinates, hence the click goes
        // to the viewport and not to the header itself.
        QHeaderView *header = List().header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    St_CalibrationPlate &plate = CalibrationPlate();
    std::unique_ptr<TCalibrationDlg> dialog;
};

} // namespace

// Registered while globals are initialised, before the tests start. GoogleTest owns the
// environment; the pointer exists just to give the call a place to run.
[[maybe_unused]] ::testing::Environment *const g_calibrationQt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("calibration_review_gui_tests"));

TEST_F(CalibrationReview, OpensOnTheBestScoredSampleWithTheStatisticsOfTheDisabledFragments)
{
    EXPECT_EQ(dialog->windowTitle(), "Calibration Charts");
    const int count = plate.Project->Samples.GetCount();
    // Fatal, because the checks below index rows up to this count.
    ASSERT_EQ(List().topLevelItemCount(), count);
    QStringList captions;
    for (int column = 0; column < List().columnCount(); ++column)
        captions << List().headerItem()->text(column);
    EXPECT_EQ(captions, (QStringList{"No.", "Sample Name", "Score", "250.0 bps", "340.0 bps"}));
    // The list opens sorted by score, highest first; equal scores may stand next to each other.
    for (int row = 1; row < count; ++row)
        EXPECT_GE(Cell(row - 1, 2).toInt(), Cell(row, 2).toInt());
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(dialog->CurrentSample(), SampleOfRow(0));
    EXPECT_EQ(dialog->Trace->CurrentSample(), SampleOfRow(0));
    EXPECT_EQ(RowColour(0), QColor(Qt::red));
    EXPECT_EQ(TitleColour(0), QColor(Qt::red));
    // Samples that are not current have black rows but blue chart titles; red marks the current
    // one in both places.
    for (int row = 1; row < count; ++row) {
        EXPECT_EQ(RowColour(row), QColor(Qt::black));
        EXPECT_EQ(TitleColour(row), QColor(Qt::blue));
        EXPECT_EQ(dialog->ChartOf(SampleOfRow(row))->Title()->text(),
                  QString::fromStdString(SampleOfRow(row)->GetDisplayName(false)));
    }
    QTableWidget &grid = *dialog->grdStatDisabledSize;
    EXPECT_TRUE(grid.isVisible());
    // One heading row and one heading column surround the values, so columns 1 and 2 belong to the
    // fragments of 250 and 340 bp.
    ASSERT_EQ(grid.rowCount(), 4);
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.item(0, 1)->text(), "250.0 bps");
    EXPECT_EQ(grid.item(2, 0)->text(), "VARIANCE");
    EXPECT_EQ(grid.item(1, 2)->text().toStdString(), dialog->Review().StatisticsGrid()[1][2]);
    // Four charts in the default 3 x 3 grid: the fourth starts the second row.
    ASSERT_EQ(dialog->Charts().size(), size_t(count));
    const QSize client = dialog->ScrollBox1->viewport()->size();
    EXPECT_EQ(ChartPlace(0).topLeft(), QPoint(0, 0));
    // The product is taken before the division, as in the layout: a width of 1001 gives 667, while
    // twice the rounded chart width would give 666.
    EXPECT_EQ(ChartPlace(2).left(), client.width() * 2 / 3);
    EXPECT_EQ(ChartPlace(3).topLeft(), QPoint(0, client.height() / 2));
    // Three rows are allowed, but four charts at three a row fill two, so each gets half the
    // height and not a third.
    EXPECT_EQ(ChartPlace(3).size(), QSize(client.width() / 3, client.height() / 2));
    // The small chart draws one point for each matched fragment.
    EXPECT_EQ(dialog->ChartOf(SampleOfRow(0))->Series()->Count(), int(SampleOfRow(0)->MatchedPoints.size()));
    SaveScreenshot(*dialog, "calibration_review");
}

TEST_F(CalibrationReview, HeaderClicksSortTheListAndTheChartsFollow)
{
    ClSample *best = SampleOfRow(0);
    // Kept as text before the click, because Cell reads the list as it stands after sorting.
    const QString bestScore = Cell(0, 2);
    ClickHeader(2); // the score column again: ascending
    EXPECT_TRUE(dialog->Review().Ascending());
    const int last = List().topLevelItemCount() - 1;
    // Compares the score and not the sample, since samples with equal scores may change places.
    EXPECT_EQ(Cell(last, 2), bestScore);
    for (int row = 1; row <= last; ++row)
        EXPECT_LE(Cell(row - 1, 2).toInt(), Cell(row, 2).toInt());
    // "No." counts rows and does not travel with the sample: the last row of four shows 4 in
    // either direction.
    EXPECT_EQ(Cell(last, 0).toInt(), last + 1);
    EXPECT_EQ(ChartPlace(last).topLeft(), QPoint(0, dialog->ScrollBox1->viewport()->height() / 2));
    // Looked up again because sorting moved the sample; the selection follows the sample, not the
    // row number.
    const int bestRow = dialog->Review().RowOfSample(best);
    EXPECT_EQ(RowColour(bestRow), QColor(Qt::red)); // still current
    // With three charts a row, the remainder picks the column: row 3 starts again at the left
    // edge.
    EXPECT_EQ(ChartPlace(bestRow).left(), dialog->ScrollBox1->viewport()->width() * (bestRow % 3) / 3);
    // A click on another column changes the sort column and keeps the direction. The strict
    // comparison also needs the sample names to differ.
    ClickHeader(1); // names, still ascending
    for (int row = 1; row <= last; ++row)
        EXPECT_LT(Cell(row - 1, 1), Cell(row, 1));
    ClickHeader(0); // "No." does not sort
    EXPECT_EQ(dialog->Review().SortColumn(), 1);
    // Selecting a row shows its sample.
    dialog->SelectRow(last);
    EXPECT_EQ(dialog->CurrentSample(), SampleOfRow(last));
    EXPECT_EQ(dialog->Trace->CurrentSample(), SampleOfRow(last));
    EXPECT_EQ(RowColour(last), QColor(Qt::red));
    EXPECT_EQ(TitleColour(last), QColor(Qt::red));
}

TEST_F(CalibrationReview, TheLayoutOptionsPutEveryChartInOneFullHeightRow)
{
    // The handler has to be set before the action is triggered, because it is what fills in and
    // closes the options dialog.
    WhenShown([](QWidget &shown) {
        auto *options = dynamic_cast<TCaliSettingDlg *>(&shown);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->windowTitle(), "Options");
        EXPECT_EQ(options->speMaxRow->value(), 3);
        EXPECT_EQ(options->speMaxCol->maximum(), 5);
        SaveScreenshot(*options, "calibration_layout_options");
        options->speMaxRow->setValue(1);
        options->speMaxCol->setValue(5);
        options->accept();
    });
    dialog->tbSetting->trigger();
    EXPECT_EQ(dialog->Review().Layout.MaxRows, 1);
    EXPECT_EQ(dialog->Review().Layout.MaxColumns, 5);
    const QSize client = dialog->ScrollBox1->viewport()->size();
    const int count = List().topLevelItemCount();
    // Five columns are allowed, but the width is shared by the charts there are: four charts get a
    // quarter each, and a single row takes the full height.
    for (int row = 0; row < count; ++row)
        EXPECT_EQ(ChartPlace(row), QRect(client.width() * row / count, 0, client.width() / count, client.height()));
    // One chart a screen: selecting a row scrolls its chart to the top.
    WhenShown([](QWidget &shown) {
        // The reference cast throws if another kind of window appears, so the handler cannot carry
        // on with the wrong one. The row limit is still 1 from the first change.
        dynamic_cast<TCaliSettingDlg &>(shown).speMaxCol->setValue(1);
        dynamic_cast<QDialog &>(shown).accept();
    });
    dialog->tbSetting->trigger();
    // With one column and one row a screen, the third chart starts two full viewport heights down,
    // beyond what is visible until its row is selected.
    EXPECT_EQ(ChartPlace(2), QRect(0, 2 * client.height(), client.width(), client.height()));
    dialog->SelectRow(2);
    EXPECT_EQ(dialog->ScrollBox1->verticalScrollBar()->value(), 2 * client.height());
    // Cancel changes nothing.
    WhenShown([](QWidget &shown) {
        dynamic_cast<TCaliSettingDlg &>(shown).speMaxRow->setValue(4);
        dynamic_cast<QDialog &>(shown).reject();
    });
    dialog->tbSetting->trigger();
    EXPECT_EQ(dialog->Review().Layout.MaxRows, 1);
}

TEST_F(CalibrationReview, ADoubleClickOnASmallChartMakesItsSampleCurrent)
{
    // Row 2 is not current when the dialog opens, so the double click has to move both the
    // selection and the red title. The title of row 0 must go back to blue.
    TCalibrationChart *chart = dialog->ChartOf(SampleOfRow(2));
    QTest::mouseDClick(chart->Chart(), Qt::LeftButton, {}, chart->Chart()->rect().center());
    EXPECT_EQ(dialog->CurrentSample(), SampleOfRow(2));
    EXPECT_TRUE(List().topLevelItem(2)->isSelected());
    EXPECT_EQ(TitleColour(2), QColor(Qt::red));
    EXPECT_EQ(TitleColour(0), QColor(Qt::blue));
}

TEST_F(CalibrationReview, TheHelpMenuListsTheActions)
{
    QStringList items;
    for (QAction *action : dialog->PopActionHelp->actions())
        items << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(items, (QStringList{"List All", "-", "Zoom In", "Zoom Out", "Scroll Graphics", "-", "Add a Peak",
                                  "Add Peaks", "Delete a Peak", "-", "Set a Size Value", "Auto Calibration",
                                  "Manual Calibration"}));
    WhenShown([](QWidget &shown) {
        EXPECT_EQ(shown.windowTitle(), "Calibration Action Help");
        dynamic_cast<QDialog &>(shown).accept();
    });
    // Separators count as actions, so "Delete a Peak" has index 8 although it is the seventh entry
    // with a text.
    dialog->PopActionHelp->actions().at(8)->trigger(); // "Delete a Peak"
}

TEST_F(CalibrationReview, MarkAsFailedAndUnmarkFailedNeedTheRightAndMarkTheSampleChanged)
{
    const int row = 1;
    ClSample *sample = SampleOfRow(row);
    const int score = sample->Status.SizeCallScore;
    dialog->SelectRow(row);
    // Marking acts on the current sample. Stopping here keeps a wrong selection from changing
    // another sample of the shared plate.
    ASSERT_EQ(dialog->CurrentSample(), sample);

    // The message sink belongs to the shared plate and may still hold messages from earlier tests.
    plate.Messages.shown.clear();
    FragConfig.DoSecurityProtect = true; // no user database: refused
    dialog->miMarkFailed->trigger();
    dialog->miUnmarkFailed->trigger();
    // Reset before the next fatal check, which could leave the test early and keep the protection
    // on for the tests that follow.
    FragConfig.DoSecurityProtect = false;
    // Each refused action reports once: one message for marking, one for unmarking.
    ASSERT_EQ(plate.Messages.shown.size(), 2u);
    EXPECT_NE(plate.Messages.shown[0].text.find("\"Edit Calibration\" is refused."), std::string::npos);
    EXPECT_EQ(sample->Status.SizeCallScore, score);
    EXPECT_FALSE(sample->Status.Disabled);
    EXPECT_TRUE(dialog->ChangedSamples().empty());

    // Cleared first, so that the flag found set below can come from the marking alone.
    plate.Project->Modified = false;
    dialog->miMarkFailed->trigger();
    EXPECT_EQ(Cell(row, 2), "0");
    EXPECT_EQ(sample->Status.SizeCallScore, 0);
    EXPECT_TRUE(sample->IsDisabledByUser());
    EXPECT_EQ(sample->DisableReason, "Size Call Failed");
    // Grey wins over the red of the current row while the sample is disabled.
    EXPECT_EQ(RowColour(row), QColor(Qt::gray));
    EXPECT_EQ(dialog->ChangedSamples(), std::vector<ClSample *>{sample});
    EXPECT_TRUE(plate.Project->Modified);
    SaveScreenshot(*dialog, "calibration_review_marked_failed");

    // "Unmark Failed" recalibrates the current sample from its peaks.
    dialog->miUnmarkFailed->trigger();
    // Recalibrating gives a score of at least 1 again, which also leaves the sample usable for
    // later tests.
    EXPECT_GE(sample->Status.SizeCallScore, 1);
    EXPECT_FALSE(sample->Status.Disabled);
    EXPECT_EQ(Cell(row, 2).toInt(), sample->Status.SizeCallScore);
    EXPECT_EQ(RowColour(row), QColor(Qt::red));
    // The sample was changed twice, by marking and by unmarking, but is listed once.
    EXPECT_EQ(dialog->ChangedSamples(), std::vector<ClSample *>{sample});
}

TEST_F(CalibrationReview, F5OnTheTraceChartRecalibratesAndTheDialogTakesTheChange)
{
    ClSample *sample = dialog->CurrentSample();
    ASSERT_NE(sample, nullptr);
    ClChart *chart = dialog->Trace->TraceChart();
    chart->setFocus();
    // Shows that the recalibration hangs on F5 and not on just any key reaching the chart.
    QTest::keyClick(chart, Qt::Key_A); // other keys pass
    EXPECT_TRUE(dialog->ChangedSamples().empty());
    QTest::keyClick(chart, Qt::Key_F5);
    EXPECT_EQ(dialog->ChangedSamples(), std::vector<ClSample *>{sample});
    EXPECT_GE(sample->Status.SizeCallScore, 1);
    // The sample is still expected in row 0, where it stood when the dialog opened, with its new
    // score in the cell.
    EXPECT_EQ(Cell(0, 2).toInt(), sample->Status.SizeCallScore);
    // The small chart must be filled again from the new matched points, or it would show the
    // calibration from before the key press.
    EXPECT_EQ(dialog->ChartOf(sample)->Series()->Count(), int(sample->MatchedPoints.size()));
}

TEST_F(CalibrationReview, TheToolbarSetsTheTraceFramesModes)
{
    // The starting states matter here, because each trigger below toggles from them.
    EXPECT_FALSE(dialog->btSynchronize->isChecked());
    EXPECT_TRUE(dialog->btnPreprocessed->isChecked());
    EXPECT_TRUE(dialog->miFitYMatched->isChecked());
    dialog->btSynchronize->trigger();
    EXPECT_TRUE(dialog->Trace->IsSynchronized());
    dialog->btnPreprocessed->trigger();
    EXPECT_FALSE(dialog->Trace->IsPreprocessed());
    // A second trigger switches the mode back on, so both directions are covered.
    dialog->btnPreprocessed->trigger();
    EXPECT_TRUE(dialog->Trace->IsPreprocessed());
    // The two fit modes exclude each other: choosing one must clear the check mark of the other.
    dialog->miFitYMax->trigger();
    EXPECT_TRUE(dialog->Trace->IsFitYByMaxData());
    EXPECT_FALSE(dialog->miFitYMatched->isChecked());
    dialog->miFitYMatched->trigger();
    EXPECT_FALSE(dialog->Trace->IsFitYByMaxData());
    // Compares pointers: the toolbar button opens the trace frame's own menu, not a copy.
    EXPECT_EQ(dialog->tbOtherColors->menu(), dialog->Trace->OtherDyeMenu());
}

TEST(CalibrationReviewOfNoSamples, ShowsAnEmptyListAndNoCharts)
{
    ClSampleArray samples;
    TCalibrationDlg dialog(nullptr, &samples);
    dialog.resize(900, 600);
    // The dialog must be shown for the check of the hidden grid to mean anything, since children
    // of a hidden window are never visible.
    dialog.show();
    dialog.ShowCharts();
    QApplication::processEvents();
    EXPECT_EQ(dialog.lvScore->topLevelItemCount(), 0);
    // Without samples there are no fragment columns, which leaves "No.", "Sample Name" and
    // "Score".
    EXPECT_EQ(dialog.lvScore->columnCount(), 3);
    EXPECT_FALSE(dialog.grdStatDisabledSize->isVisible());
    EXPECT_TRUE(dialog.Charts().empty());
    EXPECT_EQ(dialog.CurrentSample(), nullptr);
    // There is no current sample, so both actions must do nothing instead of using a null pointer.
    dialog.miMarkFailed->trigger();
    dialog.miUnmarkFailed->trigger();
    EXPECT_TRUE(dialog.ChangedSamples().empty());
    SaveScreenshot(dialog, "calibration_review_empty");
}

TEST(CalibrationReviewOfTheSizeToolbar, OpensOverTheViewsSamplesAndAChangeRefreshesTheView)
{
    St_CalibrationPlate &plate = CalibrationPlate();
    ASSERT_TRUE(plate.Ran);
    std::vector<int> changes;
    TAlleleViewerFrame view(nullptr, &plate.Project->Samples);
    // Records every change the view reports, so a refresh can be seen as new entries in the list.
    view.Initialize([&](TChartContainFrame *, void *, int change) { changes.push_back(change); });
    view.RefreshAll();
    InstallCalibrationReview();
    // Declared outside the handler because the dialog is gone by the time the sample is checked.
    ClSample *failed = nullptr;
    const auto review = [&](bool markFailed) {
        // The flag is captured by value, so the handler does not depend on the parameter of the
        // enclosing lambda.
        WhenShown([&, markFailed](QWidget &shown) {
            auto *dialog = dynamic_cast<TCalibrationDlg *>(&shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->lvScore->topLevelItemCount(), plate.Project->Samples.GetCount());
            if (markFailed) {
                dialog->SelectRow(2);
                failed = dialog->CurrentSample();
                // Marking and unmarking leaves the sample enabled but listed as changed, which is
                // enough to make the view refresh.
                dialog->miMarkFailed->trigger();
                dialog->miUnmarkFailed->trigger();
            }
            dialog->accept();
        });
        view.AlleleToolBar()->CalibrationItem()->trigger();
    };
    // Taken after RefreshAll, whose own reports must not count as a reaction to the review.
    size_t before = changes.size();
    review(false);
    EXPECT_EQ(changes.size(), before); // nothing changed: the view is left alone
    before = changes.size();
    review(true);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->Status.Disabled);
    // Fatal, because the last entry tells something about this review just when a new one was
    // added.
    ASSERT_GT(changes.size(), before);
    EXPECT_EQ(changes.back(), 2); // the view refreshed everything
    // Takes out the review installed above, so it does not stay in place after this test.
    SetCalibrationReview({});
}
