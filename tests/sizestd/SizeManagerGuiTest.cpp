/*
 * Drives the size standard manager and its small size dialog as a user would, with real widgets,
 * mouse clicks, keys and menus. The fixture fills the shared library with three standards, loads a
 * project of real runs and makes one dialog that the global pointer also refers to. Tests set the
 * project, select a standard and show the window, then read the trees, the table and the charts.
 * Modal windows are handled by a callback registered before the call that opens them. Messages go
 * to a recording sink whose answers are queued in advance.
 */
#include "common/AbifTestTraces.h"
#include "common/CaptionFit.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "project/RealPlate.h"
#include "sample/SampleFixtures.h"

#include "app/project/Project.h"
#include "editors/listedit_qt/ListEditFrame.h"
#include "editors/sizestd_qt/DlgSizeEditor.h"
#include "editors/sizestd_qt/DlgSizeManager.h"
#include "editors/sizestd_qt/SizeEditChart.h"
#include "panels/library/SizeManager.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "views/chart_qt/Chart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Registration happens while the program's globals are set up, so the environment is ready before
// the first test runs. The test framework owns the object; the variable exists just to make the
// call happen.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("sizestd_gui_tests"));

namespace {

class SizeManagerGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FragConfig.DoSecurityProtect = false;
        ClSizeManager &library = GetSizeManager();
        // The library is shared by the whole process, so what an earlier test left is dropped
        // before the temporary folder is loaded.
        library.FilePaths.Clear();
        library.Standards.Clear();
        library.LoadAllSizeStandards(folder.Path().string());
        // The number in each name is its count of sizes. Tests reach the tree's entries by index,
        // 1 for Ladder 14 and 2 for LIZ 20, so a standard added here can shift them.
        AddStandard("Kit 16", MakeIdentifilerStandard()->Sizes);
        AddStandard("Ladder 14", {60, 80, 100, 120, 140, 160, 180, 200, 225, 250, 275, 300, 325, 350});
        AddStandard("LIZ 20", {20, 40, 60, 80, 100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300,
                               314, 320});
        std::vector<int16_t> flags;
        ASSERT_TRUE(project.LoadSampleFiles(IdentifilerPlatePaths(1), flags));
        project.SetStandardColor(4);
        dialog = std::make_unique<TSizeManagerDlg>();
        // The functions that open the manager by themselves work through this global, so it has to
        // point to the fixture's dialog. The unique pointer keeps the ownership.
        SizeManagerDlg = dialog.get();
        dialog->resize(1280, 820);
    }
    void TearDown() override
    {
        // The dialog shows standards that the library holds, so it is destroyed before the library
        // is emptied.
        dialog.reset();
        GetSizeManager().FilePaths.Clear();
        GetSizeManager().Standards.Clear();
    }

    static void AddStandard(std::string name, const std::vector<float> &sizes)
    {
        ClSizeStandard *standard = GetSizeManager().CreateSizeStandard(name);
        standard->Sizes = sizes;
        // The flags run parallel to the sizes, one per size, so both lists must have the same
        // length.
        standard->SIZESTDFLAG.assign(sizes.size(), 1);
        ASSERT_TRUE(GetSizeManager().SaveSizeStandard(standard));
    }

    QString CurrentStandardText() const
    {
        QTreeWidgetItem *item = dialog->treeSizeStd->currentItem();
        return item ? item->text(0) : QString();
    }

    // A failed assertion leaves just this helper, not the test that called it. Callers therefore
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void Show()
    {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::processEvents();
    }

    // The text has to match exactly, including a trailing space such as the one in "Match All ".
    // The result is null when no entry matches.
    QAction *MenuAction(QMenu *menu, const QString &text) const
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    TempFolder folder;
    ClRecordingMessageSink messages;
    ClProject project;
    std::unique_ptr<TSizeManagerDlg> dialog;
};

TEST_F(SizeManagerGuiTest, ShowsTheStandardOnTheFirstRunWithItsMatchedPeaks)
{
    dialog->SetProject(&project);
    dialog->SelectSizeStandard("Kit 16");
    ASSERT_NO_FATAL_FAILURE(Show());
    QTreeWidgetItem *root = dialog->treeSizeStd->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Size Standards");
    EXPECT_EQ(root->childCount(), 3);
    EXPECT_EQ(CurrentStandardText(), "Kit 16");
    QTreeWidgetItem *samples = dialog->treeSamples->topLevelItem(0);
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->text(0), "Samples");
    EXPECT_EQ(samples->childCount(), 4);
    TSizeEditChartFrame &frame = *dialog->SizeEditor;
    EXPECT_EQ(frame.GetSampleCount(), 1);
    EXPECT_EQ(frame.GetDye(), 4);
    // At least 14 of the 16 sizes must find a peak. The bound leaves room for small changes in
    // peak matching, while a score of 0 is still refused below.
    EXPECT_GE(frame.srsPeaks->Count(), 14);
    EXPECT_TRUE(frame.lbScore->text().startsWith("Match Score = "));
    EXPECT_NE(frame.lbScore->text(), "Match Score = 0");
    EXPECT_EQ(frame.lvSizeTable->GetItemCount(), 16);
    // A saved standard writes "0" for an empty comment.
    EXPECT_EQ(frame.lvSizeTable->ItemAt(8)->texts, (std::vector<std::string>{"250.0", "1", "0"}));
    EXPECT_EQ(frame.sizeSeries->Count(), 5200);
    EXPECT_EQ(frame.pnlSizeName->text(), "Kit 16");
    EXPECT_TRUE(dialog->pnlDialog->isVisible()); // dialog mode until a caller sets it
    SaveScreenshot(*dialog, "size_manager");
    EXPECT_TRUE(messages.shown.empty());
}

// The copy-number runs' names ("Multi_K1__230907PRT1-4test_A04_Dx.fsa") and a
// standard named for its runs are wider than the browser's 220 pixels at the
// desktop's font: the browser widens to the trees' names.
TEST_F(SizeManagerGuiTest, TheTreesShowEveryNameWhole)
{
    // The standard is added before the project is set and the window shown, so its long name is
    // there when the browser works out its width.
    AddStandard("GS600 LIZ v2 (copy-number runs)", {60, 80, 100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250});
    ClProject runs;
    std::vector<int16_t> flags;
    ASSERT_TRUE(runs.LoadSampleFiles(CopyNumberRunPaths(), flags));
    dialog->SetProject(&runs);
    dialog->SelectSizeStandard("GS600 LIZ v2 (copy-number runs)");
    ASSERT_NO_FATAL_FAILURE(Show());
    ASSERT_EQ(dialog->treeSamples->topLevelItem(0)->childCount(), 7);
    // The result is compared with an empty list rather than by its size, so a failure prints the
    // names that were cut.
    for (QTreeWidget *tree : {dialog->treeSizeStd, dialog->treeSamples})
        EXPECT_EQ(CutTexts(*tree, true), std::vector<std::string>());
    // The browser may widen for the names, but the editor must still keep more than half of the
    // window.
    EXPECT_GT(dialog->SizeEditor->width(), dialog->width() / 2);
    SaveScreenshot(*dialog, "size_manager_long_names");
    // The runs are local to this test and are destroyed before the fixture's dialog, so the dialog
    // has to let go of them first.
    dialog->SetProject(nullptr);
}

TEST_F(SizeManagerGuiTest, MatchAllFromTheMenuSelectsTheKitStandard)
{
    dialog->SetProject(&project);
    // The test starts from a standard other than the expected one, so the change to Kit 16 can
    // come only from the menu action.
    dialog->SelectSizeStandard("LIZ 20");
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(CurrentStandardText(), "LIZ 20");
    QAction *matchAll = MenuAction(dialog->MainMenuMatch, "Match All ");
    ASSERT_NE(matchAll, nullptr);
    matchAll->trigger();
    QApplication::processEvents();
    EXPECT_EQ(CurrentStandardText(), "Kit 16");
    EXPECT_EQ(dialog->SizeEditor->pnlSizeName->text(), "Kit 16");
    // Matching reaches beyond the view: the project takes the chosen standard and becomes
    // modified.
    EXPECT_EQ(project.SizeStandard.Name, "Kit 16");
    EXPECT_TRUE(project.Modified);
    EXPECT_GE(dialog->SizeEditor->srsPeaks->Count(), 14);
    SaveScreenshot(*dialog, "size_manager_match_all");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SizeManagerGuiTest, ClicksOnTheSizeChartAndTableEditsKeepTheSizesInOrder)
{
    dialog->SetProject(&project);
    dialog->SelectSizeStandard("Kit 16");
    ASSERT_NO_FATAL_FAILURE(Show());
    TSizeEditChartFrame &frame = *dialog->SizeEditor;
    ClChart &sizeChart = *frame.ChartSize;
    const St_PlotRect plot = sizeChart.Model().GetPlotRect();
    // The axis gives the pixel for 200 bp, and the click lands 3 pixels beside it to show that a
    // near hit is enough. The size has index 7 and its table row is named 8, since rows count from
    // 1.
    const int x = static_cast<int>(sizeChart.Model().TopAxis().ValueToPixel(200.0));
    QTest::mouseClick(&sizeChart, Qt::LeftButton, {}, QPoint(x + 3, (plot.Top + plot.Bottom) / 2));
    QApplication::processEvents();
    EXPECT_EQ(frame.Editor().SelectedSize(), 7);
    ASSERT_NE(frame.lvSizeTable->GetCurrentItem(), nullptr);
    EXPECT_EQ(frame.lvSizeTable->GetCurrentItem()->name, "8");

    // The selected 200 bp becomes 520 bp: it moves to the end, still selected.
    std::string text = "520";
    // The edit callback is called directly with the old and the new text, so no cell editor has to
    // be opened. It returns true when the value is accepted.
    ASSERT_TRUE(frame.lvSizeTable->OnCellEdited(frame.lvSizeTable->ItemAt(7), 1, "200.0", text));
    QApplication::processEvents();
    // The sizes are sorted again after the edit: 520 takes the last row, 15, and 250 moves up from
    // row 8 to row 7. The selection follows the size and not the row.
    EXPECT_EQ(frame.lvSizeTable->ItemAt(15)->texts[0], "520.0");
    EXPECT_EQ(frame.lvSizeTable->ItemAt(7)->texts[0], "250.0");
    EXPECT_EQ(frame.Editor().SelectedSize(), 15);
    // The star after the name marks changes that are not saved.
    EXPECT_EQ(frame.pnlSizeName->text(), "Kit 16 *");

    // Switching standards asks to save; No keeps the edit unsaved.
    messages.answers = {En_MsgResult::No};
    dialog->treeSizeStd->setCurrentItem(dialog->treeSizeStd->topLevelItem(0)->child(1));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Size Standard 'Kit 16' has been changed, save the changes?");
    EXPECT_EQ(frame.pnlSizeName->text(), "Ladder 14");
}

TEST_F(SizeManagerGuiTest, TheWizardChoosesAStandardWithOkAndTheEditorHasNoButtons)
{
    std::string name = "Ladder 14";
    // The callback must be in place before the chooser opens, since that call returns only after
    // the window is closed.
    WhenShown([this](QWidget &shown) {
        EXPECT_TRUE(dialog->pnlDialog->isVisible());
        EXPECT_EQ(CurrentStandardText(), "Ladder 14");
        dialog->treeSizeStd->setCurrentItem(dialog->treeSizeStd->topLevelItem(0)->child(2));
        SaveScreenshot(shown, "size_manager_chooser");
        static_cast<QDialog &>(shown).accept();
    });
    // The name goes in as the standard to select and comes back as the one chosen, but this relies
    // on the dialog being accepted.
    EXPECT_TRUE(ChooseSizeStandardInManager(&project, name));
    EXPECT_EQ(name, "LIZ 20");

    WhenShown([this](QWidget &shown) {
        EXPECT_FALSE(dialog->pnlDialog->isVisible());
        static_cast<QDialog &>(shown).reject();
    });
    // Without a project there are no samples to list, yet the editor still offers its five dyes.
    ShowSizeTemplateEditor(nullptr);
    EXPECT_EQ(dialog->treeSamples->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(dialog->SizeEditor->GetDyeCount(), 5);
}

TEST_F(SizeManagerGuiTest, MenusOfTheChartsInsertAndDeleteSizesAndTheArrowKeysBrowse)
{
    dialog->SetProject(&project);
    dialog->SelectSizeStandard("Ladder 14");
    ASSERT_NO_FATAL_FAILURE(Show());
    TSizeEditChartFrame &frame = *dialog->SizeEditor;
    // This refers to the library's own object, so the edits made through the dialog can be read
    // from it directly.
    ClSizeStandard &ladder = *GetSizeManager().FindSizeStandard("Ladder 14");

    // A right click on the size chart at about 212 bp: "Insert Size" proposes 210.
    ClChart &sizeChart = *frame.ChartSize;
    const St_PlotRect plot = sizeChart.Model().GetPlotRect();
    // The point lies between the ladder's 200 and 225, away from any size, so the menu opens with
    // nothing selected and the entries that need a size are disabled.
    const QPoint at(static_cast<int>(sizeChart.Model().TopAxis().ValueToPixel(212.0)), (plot.Top + plot.Bottom) / 2);
    QTest::mousePress(&sizeChart, Qt::RightButton, {}, at);
    QTest::mouseRelease(&sizeChart, Qt::RightButton, {}, at);
    ASSERT_TRUE(frame.pmnEditSize->isVisible());
    EXPECT_FALSE(frame.miDeleteSize->isEnabled()); // no size selected
    EXPECT_FALSE(frame.miSetValuetoColumn->isEnabled());
    // The menu is closed before its action is triggered by hand, so the size dialog does not open
    // on top of a popup.
    frame.pmnEditSize->hide();
    float proposed = 0.0f;
    WhenShown([&proposed](QWidget &shown) {
        auto &edit = static_cast<TSizeEditorDlg &>(shown);
        proposed = edit.edSize->text().toFloat();
        edit.edSize->setText("212.5");
        edit.accept();
    });
    // The entry is taken by its position, and the check of its text stops the test if the menu has
    // been rearranged.
    QAction *insert = frame.pmnEditSize->actions()[2];
    ASSERT_EQ(insert->text(), "Insert Size");
    insert->trigger();
    EXPECT_FLOAT_EQ(proposed, 210.0f);
    ASSERT_EQ(ladder.Sizes.size(), 15u);
    // The new size is put in order and not at the end: after 200 at index 7 and before 225, so at
    // index 8.
    EXPECT_FLOAT_EQ(ladder.Sizes[8], 212.5f);
    EXPECT_EQ(frame.lvSizeTable->GetItemCount(), 15);
    EXPECT_EQ(frame.pnlSizeName->text(), "Ladder 14 *");

    // Selected from the table and deleted from the menu.
    frame.SelectSize(8, 0);
    frame.miDeleteSizeClick();
    EXPECT_EQ(ladder.Sizes.size(), 14u);
    EXPECT_EQ(frame.lvSizeTable->GetItemCount(), 14);
    // Deleting clears the selection, so no neighbouring size is left selected by accident.
    EXPECT_EQ(frame.Editor().SelectedSize(), -1);

    // The arrow keys walk the samples one by one.
    QTreeWidgetItem *samples = dialog->treeSamples->topLevelItem(0);
    dialog->treeSamples->setFocus();
    // The walk starts at the first sample, so Down, Down, Up must show samples 1, 2 and 1. The
    // tree's order is thus the project's order.
    dialog->treeSamples->setCurrentItem(samples->child(0));
    QTest::keyClick(dialog->treeSamples, Qt::Key_Down);
    EXPECT_EQ(dialog->Model().ShownSample(), project.Samples.GetItem(1));
    QTest::keyClick(dialog->treeSamples, Qt::Key_Down);
    EXPECT_EQ(dialog->Model().ShownSample(), project.Samples.GetItem(2));
    QTest::keyClick(dialog->treeSamples, Qt::Key_Up);
    EXPECT_EQ(dialog->Model().ShownSample(), project.Samples.GetItem(1));
    EXPECT_EQ(frame.ChartModel().GetTitle(), QString::fromStdString(project.Samples.GetItem(1)->GetDisplayName(true)));
    // The ladder was edited and never saved. The queued No answers a save question that may come
    // while the dialog is being destroyed.
    messages.answers = {En_MsgResult::No};
}

TEST_F(SizeManagerGuiTest, WithoutAProjectOnlyTheSamplesRootIsShown)
{
    dialog->SetProject(nullptr);
    dialog->SetDialogMode(false);
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(dialog->treeSamples->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(dialog->SizeEditor->GetDyeCount(), 5);
    EXPECT_EQ(dialog->SizeEditor->GetDye(), 4);
    EXPECT_EQ(dialog->SizeEditor->GetSampleCount(), 0);
    EXPECT_EQ(dialog->SizeEditor->lbScore->text(), "Match Score = 0");
    EXPECT_FALSE(dialog->pnlDialog->isVisible());
    const QList<int> sizes = dialog->browser->sizes();
    // The second pane should take a third of the browser's height, within 5 percent. With panes of
    // 400 and 200, 200 * 3 / 600 gives 1.0.
    EXPECT_NEAR(sizes[1] * 3.0 / (sizes[0] + sizes[1]), 1.0, 0.05);
    SaveScreenshot(*dialog, "size_manager_no_project");
}

TEST_F(SizeManagerGuiTest, TheActionHelpListsItsEntries)
{
    std::vector<QString> captions;
    for (QAction *action : dialog->PopActionHelp->actions())
        captions.push_back(action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(captions, (std::vector<QString>{"List All Actions", "-", "Zoom In", "Zoom Out", "Scroll Graphics", "-",
                                              "Insert Size", "Delete Size", "Edit Size", "-", "Browse Sample"}));
    QString title;
    WhenShown([&title](QWidget &shown) {
        title = shown.windowTitle();
        static_cast<QDialog &>(shown).reject();
    });
    // Separators count as entries, so index 2 is "Zoom In", the first one after the line.
    dialog->PopActionHelp->actions()[2]->trigger();
    EXPECT_EQ(title, "Size Editor Action Help");
}

TEST(SizeEditorDialogGuiTest, RefusesAWrongSizeAndStaysOpen)
{
    ClRecordingMessageSink messages;
    St_SizeValues values{150.0f, true, "kit"};
    WhenShown([&messages](QWidget &shown) {
        auto &dialog = static_cast<TSizeEditorDlg &>(shown);
        EXPECT_EQ(dialog.windowTitle(), "Edit Size");
        EXPECT_EQ(dialog.edSize->text(), "150.0");
        EXPECT_EQ(dialog.edtComments->text(), "kit");
        // The last character is the letter o and not a zero, so the text is no number. Accepting
        // it must show one message and keep the dialog open.
        dialog.edSize->setText("15o");
        dialog.accept();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Please input a float number");
        EXPECT_TRUE(dialog.isVisible());
        SaveScreenshot(dialog, "size_edit_dialog");
        dialog.edSize->setText("160.5");
        dialog.chkEnabled->setChecked(false);
        dialog.accept();
    });
    // The call returns true only through the second, valid accept. Size and enabled state are then
    // written back, and the untouched comment comes back as it went in.
    ASSERT_TRUE(EditSizeValues(values, nullptr));
    EXPECT_FLOAT_EQ(values.Size, 160.5f);
    EXPECT_FALSE(values.Enabled);
    EXPECT_EQ(values.Comment, "kit");
}

} // namespace
