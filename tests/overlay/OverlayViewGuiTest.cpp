/*
 * Drives the overlay dialog through its real widgets: clicks, menu actions, slider moves and key
 * presses go in, and the lists, buttons, chart axes and recorded messages are read back. The
 * fixture cuts a plate of the wanted size from the called runs, loads it and waits until the
 * window is exposed. Checking samples draws nothing by itself; the OK button applies the marks, so
 * the tests select all and apply before they look at lines. The last test enters through the
 * project's sample array instead of the fixture.
 */
#include "OverlayFixtures.h"

#include "app/project/SampleArray.h"
#include "platform/messages/Messages.h"
#include "tests/common/CaptionFit.h"
#include "tests/common/QtTestSupport.h"
#include "tests/common/TempFolder.h"
#include "views/chart_qt/Chart.h"
#include "views/overlay_qt/OverlayViewDlg.h"
#include "views/overlay_qt/Sample3DOverlayChartFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Finds the first action whose text matches exactly, including the ampersand of a shortcut as in
// "&Hide All". Returns null when the menu has no such action.
QAction *ActionNamed(QMenu *menu, const char *text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class OverlayViewDialog : public ::testing::Test {
protected:
    void Open(int count)
    {
        samples = CalledPlateCopies(count);
        // The plate comes back empty when there are no called runs; the count is checked before
        // the dialog is built.
        ASSERT_EQ(static_cast<int>(samples.size()), count);
        dialog = std::make_unique<TOverlayViewDlg>();
        dialog->resize(1200, 760);
        dialog->LoadSamples(PointersOf(samples));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void SelectAllAndApply()
    {
        ActionNamed(dialog->popListEdit, "Select all")->trigger();
        // Selecting all differs from the applied choice, which is what enables OK. A disabled
        // button would swallow the click.
        ASSERT_TRUE(dialog->btnOK->isEnabled());
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    }

    std::vector<std::unique_ptr<ClSample>> samples;
    // Declared after the samples and so destroyed before them, since the dialog was loaded with
    // plain pointers to them.
    std::unique_ptr<TOverlayViewDlg> dialog;
};

TEST_F(OverlayViewDialog, NinetySixSamplesIn2DWithOffsetAndIn3D)
{
    Open(96);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Overlay View");
    ASSERT_EQ(dialog->lstSampleList->count(), 96);
    EXPECT_EQ(dialog->lstSampleList->item(0)->text().toStdString(), "Identifiler LADDER-1.fsa");
    // Both buttons wait for an edit: freshly loaded marks equal the applied choice.
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    EXPECT_FALSE(dialog->btnCancel->isEnabled());
    EXPECT_GT(dialog->cbMarker->count(), 10) << "NONE and the kit's markers";
    EXPECT_EQ(dialog->cbMarker->itemText(0).toStdString(), "NONE");
    SaveScreenshot(*dialog, "overlay_view_loaded");
    SelectAllAndApply();
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    // One dye is shown after loading, so 96 samples give 96 lines. The last is copy 96, the fourth
    // run again, since 95 % 4 = 3.
    EXPECT_EQ(dialog->lstLineList->count(), 96);
    EXPECT_EQ(dialog->lstLineList->item(95)->text().toStdString(), "96. MIX05case2_victim-96.fsa-Color Blue");

    // Green markers, stacked 2D with an offset of 8 %.
    dialog->tbShowDye->click();
    EXPECT_TRUE(dialog->View().GetDyeShown()[1]);
    dialog->tbOverlay3DPercent->setValue(8);
    EXPECT_EQ(dialog->edOverlay3DPercent->text().toStdString(), "8");
    ClChartModel &chart = dialog->overlayChartFrame->Chart->Model();
    EXPECT_FALSE(chart.IsView3D());
    // One step of the offset is position × 0.0105 of the largest value. The first sample lies 95
    // steps up, at 8 % nearly 8 times the largest value, and the fitted axis must reach beyond
    // that.
    EXPECT_GT(chart.LeftAxis().GetMaximum(), 95 * 8 * dialog->View().GetLargestValue() * 0.0105);
    SaveScreenshot(*dialog, "overlay_view_96_2d");

    // Each line in its own hue, 3D.
    dialog->miUseDyeColor->trigger();
    QTest::mouseClick(dialog->cbShow3D, Qt::LeftButton);
    EXPECT_TRUE(chart.IsView3D());
    // Switching to 3D replaces the 2D offset of 8 with the slider's own 3D start value and page
    // step.
    EXPECT_EQ(dialog->tbOverlay3DPercent->value(), 15);
    EXPECT_EQ(dialog->tbOverlay3DPercent->pageStep(), 11);
    EXPECT_EQ(dialog->Label2->text().toStdString(), " 3D Percent ");
    EXPECT_GT(chart.Get3DDepth(), 50);
    SaveScreenshot(*dialog, "overlay_view_96_3d");

    // A marker of the panel zooms to it.
    dialog->cbMarker->setCurrentIndex(3);
    // The axis now spans the marker's neighbourhood instead of the whole run.
    EXPECT_LT(chart.BottomAxis().GetSpan(), 150);
    SaveScreenshot(*dialog, "overlay_view_96_3d_marker");
    QTest::mouseClick(dialog->cbShow3D, Qt::LeftButton);
    dialog->tbOverlay3DPercent->setValue(30);
    SaveScreenshot(*dialog, "overlay_view_96_2d_marker");
}

// A line's row ("96. MIX05case2_victim-96.fsa-Color Blue") is wider than the
// lists' 220-pixel pane at the desktop's font: the pane widens to the rows.
TEST_F(OverlayViewDialog, EveryRowOfBothListsShowsWhole)
{
    Open(96);
    SelectAllAndApply();
    ASSERT_EQ(dialog->lstLineList->count(), 96);
    const struct {
        int page;
        QListWidget *list;
    } cases[] = {{0, dialog->lstSampleList}, {1, dialog->lstLineList}};
    // Each list is brought to the front and its pending events are handled before it is measured,
    // so that the row widths belong to a page that is laid out.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        dialog->pcList->setCurrentIndex(c.page);
        QApplication::processEvents();
        EXPECT_EQ(CutTexts(*c.list, true), std::vector<std::string>());
    }
    // The pane may grow with its rows but must leave more than half of the dialog to the chart.
    EXPECT_GE(dialog->pcList->width(), 220);
    EXPECT_GT(dialog->overlayChartFrame->width(), dialog->width() / 2);
    SaveScreenshot(*dialog, "overlay_view_line_list");
}

TEST_F(OverlayViewDialog, MoreThan384CheckedSamplesKeepTheFirst384AndWarnOnce)
{
    Open(400);
    // The sink is not handed to the dialog: being in scope is enough for it to catch the messages.
    ClRecordingMessageSink messages;
    SelectAllAndApply();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Only 384 samples can be open in overlay view!");
    EXPECT_EQ(dialog->lstSampleList->item(383)->checkState(), Qt::Checked);
    // Applying takes the marks off rows 384 to 399, so the list shows what is really drawn.
    for (int row = 384; row < 400; ++row)
        EXPECT_EQ(dialog->lstSampleList->item(row)->checkState(), Qt::Unchecked) << row;
    EXPECT_EQ(dialog->lstLineList->count(), 384);
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    // Checking one of the others again is an edit; Cancel takes it back.
    dialog->lstSampleList->item(390)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog->btnCancel->isEnabled());
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog->lstSampleList->item(390)->checkState(), Qt::Unchecked);
    // The edit and its cancelling add no second warning.
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(OverlayViewDialog, DyeMenuPercentEditAndPictureFile)
{
    Open(4);
    ClRecordingMessageSink messages;
    SelectAllAndApply();
    const QList<QAction *> actions = dialog->popShowColor->actions();
    // Five dyes, the separator, "Show All" and "Hide All".
    ASSERT_EQ(actions.size(), 8);
    EXPECT_EQ(actions[2]->text().toStdString(), "Yellow");
    EXPECT_TRUE(actions[5]->isSeparator());
    // Toggles the fourth dye on beside the first, which is shown from the start: 4 samples × 2
    // dyes give 8 lines. "Show All" later gives 4 × 5 = 20.
    actions[3]->trigger();
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_EQ(dialog->lstLineList->count(), 8);
    ActionNamed(dialog->popShowColor, "&Hide All")->trigger();
    EXPECT_EQ(dialog->lstLineList->count(), 0);
    EXPECT_FALSE(actions[0]->isChecked());
    ActionNamed(dialog->popShowColor, "&Show All")->trigger();
    EXPECT_EQ(dialog->lstLineList->count(), 20);

    // Text that is no integer brings a message, while 120 is taken without one and cut to 100, in
    // the slider and in the edit field.
    dialog->edOverlay3DPercent->setText("x1");
    QTest::keyClick(dialog->edOverlay3DPercent, Qt::Key_Return);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please enter an integer");
    dialog->edOverlay3DPercent->setText("120");
    QTest::keyClick(dialog->edOverlay3DPercent, Qt::Key_Return);
    EXPECT_EQ(dialog->tbOverlay3DPercent->value(), 100);
    EXPECT_EQ(dialog->edOverlay3DPercent->text().toStdString(), "100");

    // Ctrl-click on a line shows it in the line list.
    const int row = dialog->View().GetSelectedLine();
    EXPECT_EQ(row, -1);
    dialog->lstLineList->setCurrentRow(4);
    // Choosing a row highlights its line by drawing it two pixels wide.
    EXPECT_EQ(dialog->View().GetHighlightedLine()->GetPenWidth(), 2);
    dialog->pcList->setCurrentIndex(1);
    SaveScreenshot(*dialog, "overlay_view_line_list");

    TempFolder folder;
    const std::string path = folder.File("overlay.bmp");
    ASSERT_TRUE(dialog->SaveChartPicture(path));
    EXPECT_GT(std::filesystem::file_size(path), 100000u);
    // The subfolder was not created, so the picture cannot be written. This is the second message;
    // the first came from "x1", and the successful save added none.
    EXPECT_FALSE(dialog->SaveChartPicture(folder.File("missing/overlay.bmp")));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown.back().caption, "Error");
}

TEST(OverlayViewEntry, ShowsTheEnabledSamplesOfTheProject)
{
    ClSampleArray array;
    std::vector<std::unique_ptr<ClSample>> copies = CalledPlateCopies(3);
    // The pointers are released into the array, and copies is left with empty ones.
    for (auto &sample : copies)
        array.Add(sample.release());
    // Disables the second copy. The third keeps its suffix -3, as the names were given before.
    array.GetItem(1)->Disable("bad run", 0);
    std::vector<std::string> rows;
    // Set up before the dialog is opened, because the rows are compared as soon as ShowOverlayView
    // returns. The handler reads them from the shown window and then rejects the dialog to close
    // it.
    WhenShown([&](QWidget &shown) {
        auto *dialog = dynamic_cast<TOverlayViewDlg *>(&shown);
        ASSERT_NE(dialog, nullptr);
        for (int row = 0; row < dialog->lstSampleList->count(); ++row)
            rows.push_back(dialog->lstSampleList->item(row)->text().toStdString());
        dialog->reject();
    });
    ShowOverlayView(array, nullptr);
    EXPECT_EQ(rows, (std::vector<std::string>{"Identifiler LADDER-1.fsa", "Negative Control-3.fsa"}));
}

} // namespace
