/*
 * Drives the marker and GeneMapper import dialogs as a user would, with clicks, typed text and
 * focus changes, and checks the controls, the messages and the results handed back. File choosers
 * are replaced by functions that return prepared paths, and a ClRecordingMessageSink collects
 * messages so that they can be counted and compared. The import tests load real kit files in the
 * order the dialog needs, panels before bins, and then read the list and GetPanels. One Qt
 * environment, registered before the tests start, serves them all.
 */
#include "common/CaptionFit.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"

#include "panels/ui/DlgCreateMarker.h"
#include "panels/ui/DlgImportGeneMapperPanel.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

namespace {

// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it; the pointer is kept only because a global
// call needs something to initialise.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("panels_ui_tests"));

std::string KitFile(const std::string &name) { return std::string(PLEXO_TEST_DATA_DIR) + "/panels/" + name; }

// The dialog's "..." buttons choose these files, one per click, in turn.
void ChooseInTurn(TDlgImportGeneMapperPanel &dialog, std::vector<std::string> files)
{
    // The lambda owns the list and shortens it on each call, hence mutable. It must not be called
    // more often than there are files, because front() on an empty vector is undefined.
    dialog.ChooseFile = [files = std::move(files)]() mutable {
        std::string file = files.front();
        files.erase(files.begin());
        return file;
    };
}

// The edits for repeat and bin width are enabled only by the choice that needs them. The first
// dialog starts with these choices off and turns them on one by one.
TEST(CreateMarkerDialog, ControlsFollowTheOptions)
{
    St_CreateMarkerOptions options;
    options.LowerBoundary = 123.46f;
    options.UpperBoundary = 160.0f;
    options.NucleotideRepeat = 4;
    TCreateMarkerDlg dialog;
    dialog.SetOptions("D8", options, 0);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Create Marker");
    EXPECT_EQ(dialog.edMarkerName->text(), "D8");
    // Boundaries are shown with one decimal, so 123.46 becomes 123.5.
    EXPECT_EQ(dialog.edLowerBoundary->text(), "123.5");
    EXPECT_FALSE(dialog.edLowerBoundary->isEnabled());
    EXPECT_EQ(dialog.edNucleotideRepeat->value(), 4);
    EXPECT_FALSE(dialog.edNucleotideRepeat->isEnabled());
    EXPECT_FALSE(dialog.chkAutoBin->isEnabled());
    EXPECT_FALSE(dialog.edFixBinWidth->isEnabled());

    QTest::mouseClick(dialog.rdManualSetNP, Qt::LeftButton);
    EXPECT_TRUE(dialog.edNucleotideRepeat->isEnabled());
    QTest::mouseClick(dialog.chkFixBinWidth, Qt::LeftButton);
    EXPECT_TRUE(dialog.edFixBinWidth->isEnabled());
    SaveScreenshot(dialog, "create_marker");

    TCreateMarkerDlg aflp;
    // The last argument changes what is offered: with 2 instead of 0, the first group and the
    // automatic labels are disabled.
    aflp.SetOptions("A", options, 2);
    aflp.show();
    EXPECT_FALSE(aflp.GroupBox1->isEnabled());
    EXPECT_FALSE(aflp.chkAutoLabel->isEnabled());
}

// OK checks the name and then the bin width, and closes the dialog only when both pass. The sink
// keeps its messages through the test, so the counts of 1 and 2 show that each refusal gives
// exactly one.
TEST(CreateMarkerDialog, OkChecksBeforeClosing)
{
    ClRecordingMessageSink sink;
    St_CreateMarkerOptions options;
    TCreateMarkerDlg dialog;
    dialog.SetOptions("", options, 0);
    dialog.show();
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Please input a name for the marker!");

    dialog.edMarkerName->setText("M1");
    // The width is checked here because fixed width is switched on; 200 is refused and 1.5 is
    // accepted further down.
    dialog.chkFixBinWidth->click();
    dialog.edFixBinWidth->setText("200");
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[1].text, "Invalid bin width value!");

    dialog.edFixBinWidth->setText("1.5");
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::string name;
    dialog.GetOptions(name, options);
    EXPECT_EQ(name, "M1");
    EXPECT_EQ(options.FixBinWidth, 1);
    EXPECT_FLOAT_EQ(options.BinWidth, 1.5f);
}

// Runs the action on the modal dialog once it is shown.
void OnModal(std::function<void(TCreateMarkerDlg &)> action)
{
    // Has to be called before the function that shows the dialog, since that one blocks until the
    // dialog closes. The timer fires in the dialog's own event loop, when it is the active modal
    // widget. The action is captured by value, as OnModal has returned by then.
    QTimer::singleShot(0, [action] {
        auto *dialog = dynamic_cast<TCreateMarkerDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

TEST(CreateMarkerDialog, ShowFunctionsCopyBackOnlyOnOk)
{
    St_CreateMarkerOptions options;
    options.NucleotideRepeat = 3;
    std::string name = "Old";
    OnModal([](TCreateMarkerDlg &dialog) {
        dialog.edMarkerName->setText("New");
        dialog.btnCancel->click();
    });
    // The new name was typed before Cancel and has to be lost with the dialog.
    EXPECT_FALSE(ShowCreateMarkerDialog(name, options, 0));
    EXPECT_EQ(name, "Old");

    OnModal([](TCreateMarkerDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Update Marker Alleles");
        // Updating alleles keeps the marker's name, so its edit is locked and the name below is
        // still "Old".
        EXPECT_FALSE(dialog.edMarkerName->isEnabled());
        // Choosing the manual repeat is what sets AutoDetectNP to 0 in the options handed back.
        dialog.rdManualSetNP->click();
        dialog.edNucleotideRepeat->setValue(6);
        dialog.btnOk->click();
    });
    EXPECT_TRUE(ShowUpdateMarkerAllelesDialog(name, options, 0));
    EXPECT_EQ(name, "Old");
    EXPECT_EQ(options.NucleotideRepeat, 6);
    EXPECT_EQ(options.AutoDetectNP, 0);
}

TEST(ImportGeneMapperDialog, ChooseFilesTickAndImport)
{
    ClRecordingMessageSink sink;
    TDlgImportGeneMapperPanel dialog;
    // One file for each of the two browse clicks below: the panels first, then the bins.
    ChooseInTurn(dialog, {KitFile("Identifiler_Panels_v1.txt"), KitFile("Identifiler_Bins_v1.txt")});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Import Panels from GeneMapper");
    EXPECT_TRUE(dialog.rdLoadBin->isChecked());

    dialog.btnBrowsePanel->click();
    ASSERT_EQ(dialog.lvPanels->topLevelItemCount(), 1);
    QTreeWidgetItem *row = dialog.lvPanels->topLevelItem(0);
    EXPECT_EQ(row->text(0), "Identifiler_Panels_v1");
    // Without bins the counts are left empty rather than shown as 0.
    EXPECT_EQ(row->text(1), "");
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    // A panel without bins cannot be ticked.
    row->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->checkState(0), Qt::Unchecked);

    dialog.btnBrowseBin->click();
    // The row is fetched again after each load, because the list may have been filled anew and the
    // old pointer would then be invalid.
    row = dialog.lvPanels->topLevelItem(0);
    // The kit has 16 markers with 205 bins in all. Having bins now, the panel is ticked without a
    // click.
    EXPECT_EQ(row->text(1), "16");
    EXPECT_EQ(row->text(2), "205");
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    SaveScreenshot(dialog, "import_genemapper");

    // Automatic bins replace those of the file, so the count changes. Switching back has to
    // restore 205 without asking for a file, since the chooser has none left.
    dialog.rdAutoBin->click();
    EXPECT_TRUE(dialog.edtBin->isReadOnly());
    EXPECT_FALSE(dialog.btnBrowseBin->isEnabled());
    EXPECT_NE(dialog.lvPanels->topLevelItem(0)->text(2), "205");
    dialog.rdLoadBin->click();
    EXPECT_FALSE(dialog.edtBin->isReadOnly());
    EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->text(2), "205");

    dialog.miDeselectAllClick();
    EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // Select ticks the highlighted rows only, so the row has to be selected first.
    dialog.lvPanels->topLevelItem(0)->setSelected(true);
    dialog.miSelectClick();
    EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->checkState(0), Qt::Checked);
    dialog.btnOK->click();
    ASSERT_EQ(dialog.GetPanels().size(), 1u);
    EXPECT_EQ(dialog.GetPanels()[0].Selected, 1);
    EXPECT_TRUE(sink.shown.empty());
}

// A bin file that fails after a good one has emptied every bin list: the list
// shows the panels without bins and unticked, and OK imports what it shows.
TEST(ImportGeneMapperDialog, AFailedBinFileLeavesTheListAsItNowStands)
{
    TempFolder folder;
    struct St_Case {
        const char *Why;
        std::string Path;
        const char *Message;
    };
    // Three ways to fail, each with a different text: the file cannot be opened, the path is a
    // folder, or a readable bin file belongs to a different kit.
    const St_Case cases[] = {
        {"a missing file", folder.File("missing.txt"), "cannot open the file: No such file or directory"},
        {"a folder", folder.Path().string(), "not a regular file: a directory"},
        {"another kit's bins", KitFile("PowerPlex_ESX17_Bins_IDX_v2.0.txt"), "holds no bin of the imported panels"},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.Why);
        ClRecordingMessageSink sink;
        TDlgImportGeneMapperPanel dialog;
        // The second file loads well, so that the third has bins to take away.
        ChooseInTurn(dialog, {KitFile("Identifiler_Panels_v1.txt"), KitFile("Identifiler_Bins_v1.txt"), c.Path});
        dialog.show();
        dialog.btnBrowsePanel->click();
        dialog.btnBrowseBin->click();
        ASSERT_EQ(dialog.lvPanels->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->text(2), "205");
        EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->checkState(0), Qt::Checked);
        // No message so far, so the one counted below comes from the failed file.
        ASSERT_TRUE(sink.shown.empty());

        dialog.btnBrowseBin->click();
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_NE(sink.shown[0].text.find(c.Message), std::string::npos) << sink.shown[0].text;
        // The edit shows the path that failed, not the last one that worked.
        EXPECT_EQ(dialog.edtBin->text().toStdString(), c.Path);
        ASSERT_EQ(dialog.lvPanels->topLevelItemCount(), 1);
        QTreeWidgetItem *row = dialog.lvPanels->topLevelItem(0);
        EXPECT_EQ(row->text(0), "Identifiler_Panels_v1");
        EXPECT_EQ(row->text(1), "");
        EXPECT_EQ(row->text(2), "");
        EXPECT_EQ(row->checkState(0), Qt::Unchecked);
        // Still a panel without bins: it cannot be ticked.
        dialog.miSelectAllClick();
        EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // One picture is enough, so it is taken only for the bins of the other kit.
        if (c.Path.find("ESX17") != std::string::npos)
            SaveScreenshot(dialog, "import_genemapper_failed_bins");

        dialog.btnOK->click();
        // OK still closes with the panel in the list, but not selected and with no bins left over
        // from the good file.
        ASSERT_EQ(dialog.GetPanels().size(), 1u);
        EXPECT_EQ(dialog.GetPanels()[0].Selected, 0);
        EXPECT_EQ(CountBins(dialog.GetPanels()[0]), 0);
    }
}

// The panel names of the real kits, beside their check boxes and images, are
// wider than the list's 150-pixel column at the desktop's font: the columns
// take the width of their texts and the dialog the width of its columns.
TEST(ImportGeneMapperDialog, EveryNameAndCountOfTheKitsShowsWhole)
{
    const std::pair<const char *, const char *> kits[] = {
        {"Identifiler_Panels_v1.txt", "Identifiler_Bins_v1.txt"},
        {"PowerPlex_Fusion_Panels_IDX_v1.0.txt", "PowerPlex_Fusion_Bins_IDX_v1.0.txt"},
        {"PowerPlex_ESX17_Panels_IDX_v2.0.txt", "PowerPlex_ESX17_Bins_IDX_v2.0.txt"}};
    for (const auto &[panels, bins] : kits) {
        SCOPED_TRACE(panels);
        ClRecordingMessageSink sink;
        TDlgImportGeneMapperPanel dialog;
        ChooseInTurn(dialog, {KitFile(panels), KitFile(bins)});
        dialog.show();
        dialog.btnBrowsePanel->click();
        dialog.btnBrowseBin->click();
        // Lets pending layout and resize events run, so that the widths measured below are final.
        QApplication::processEvents();
        ASSERT_EQ(dialog.lvPanels->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->checkState(0), Qt::Checked);
        // Comparing with an empty list instead of testing for emptiness makes a failure print the
        // texts that are cut.
        EXPECT_EQ(CutTexts(*dialog.lvPanels, true), std::vector<std::string>());
        // The columns may grow with their texts but do not go below 150 pixels. The dialog
        // likewise grows in width from 500, while its height stays at 380.
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(dialog.lvPanels->columnWidth(c), 150) << c;
        EXPECT_GE(dialog.width(), 500);
        EXPECT_EQ(dialog.height(), 380);
        EXPECT_TRUE(sink.shown.empty());
        dialog.reject();
    }
}

// A path typed into either edit is read as one chosen with "...": on Return,
// which leaves the dialog open, or, for the panel path, on leaving the edit.
// Leaving the bin edit reads nothing: the typed bin path is read with the
// panels.
TEST(ImportGeneMapperDialog, TypedPathsAreReadAsChosenOnes)
{
    struct St_Case {
        const char *How;
        bool ByReturn;
    };
    for (const St_Case &c : {St_Case{"Return", true}, St_Case{"leaving the edit", false}}) {
        SCOPED_TRACE(c.How);
        ClRecordingMessageSink sink;
        TDlgImportGeneMapperPanel dialog;
        int chooserCalls = 0;
        // Stands in for the file chooser and counts its calls. Typed paths must not open it, so
        // the count has to be 0 at the end.
        dialog.ChooseFile = [&chooserCalls] {
            ++chooserCalls;
            return std::string();
        };
        dialog.show();
        dialog.activateWindow();
        // Focus changes reach the edits only in an active window, and leaving an edit is one of
        // the events under test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Types a path into an edit and then confirms it in the way of the current case, by Return
        // or by moving the focus to the list.
        const auto enter = [&](QLineEdit *edit, const std::string &path) {
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, QString::fromStdString(path));
            if (c.ByReturn)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                dialog.lvPanels->setFocus();
        };
        enter(dialog.edtPanel, KitFile("Identifiler_Panels_v1.txt"));
        ASSERT_EQ(dialog.lvPanels->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->text(0), "Identifiler_Panels_v1");
        EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->text(1), "");
        enter(dialog.edtBin, KitFile("Identifiler_Bins_v1.txt"));
        QTreeWidgetItem *row = dialog.lvPanels->topLevelItem(0);
        // Return in the bin edit reads the file at once. After merely leaving the edit, the counts
        // are still empty.
        EXPECT_EQ(row->text(1), c.ByReturn ? "16" : "");
        EXPECT_EQ(row->text(2), c.ByReturn ? "205" : "");
        if (!c.ByReturn) {
            // The panels read again take the bins of the typed path.
            const std::filesystem::path panels = KitFile("Identifiler_Panels_v1.txt");
            // The extra "." changes the text of the path but not the file it names, so the panel
            // edit holds something new when it is left.
            enter(dialog.edtPanel, (panels.parent_path() / "." / panels.filename()).string());
            row = dialog.lvPanels->topLevelItem(0);
            EXPECT_EQ(row->text(1), "16");
            EXPECT_EQ(row->text(2), "205");
        }
        // Both ways end alike, with the bins read and the panel ticked.
        EXPECT_EQ(row->checkState(0), Qt::Checked);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(chooserCalls, 0);
        dialog.btnOK->click();
        ASSERT_EQ(dialog.GetPanels().size(), 1u);
        EXPECT_EQ(dialog.GetPanels()[0].Selected, 1);
        EXPECT_TRUE(sink.shown.empty());
    }
}

// Leaving the bin edit is no event: a bin path typed before any panel was read,
// or one that names no file, gives no message and reads nothing.
TEST(ImportGeneMapperDialog, LeavingTheBinEditReadsNothing)
{
    // A path that names no file, which would give a message if leaving the edit read it.
    const std::string missing = (std::filesystem::temp_directory_path() / "no-such-bins.txt").string();
    for (const std::string &path : {KitFile("Identifiler_Bins_v1.txt"), missing}) {
        SCOPED_TRACE(path);
        ClRecordingMessageSink sink;
        TDlgImportGeneMapperPanel dialog;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.edtBin->setFocus();
        QTest::keyClicks(dialog.edtBin, QString::fromStdString(path));
        // The focus leaves the bin edit for three different widgets, because the reading must not
        // depend on where it goes. The edit gets the focus back before each move.
        for (QWidget *next : {static_cast<QWidget *>(dialog.edtPanel), static_cast<QWidget *>(dialog.lvPanels),
                              static_cast<QWidget *>(dialog.rdLoadBin)}) {
            dialog.edtBin->setFocus();
            next->setFocus();
            QApplication::processEvents();
        }
        // The text after << is evaluated only when the check fails, and then there is at least one
        // message, so front() is not called on an empty list.
        EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
        EXPECT_EQ(dialog.lvPanels->topLevelItemCount(), 0);
        // The typed path stays in the edit, ready for when panels are read.
        EXPECT_EQ(dialog.edtBin->text().toStdString(), path);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(ImportGeneMapperDialog, CancelSelectsNothing)
{
    TDlgImportGeneMapperPanel dialog;
    ChooseInTurn(dialog,
                 {KitFile("PowerPlex_ESX17_Panels_IDX_v2.0.txt"), KitFile("PowerPlex_ESX17_Bins_IDX_v2.0.txt")});
    dialog.show();
    dialog.btnBrowsePanel->click();
    dialog.btnBrowseBin->click();
    EXPECT_EQ(dialog.lvPanels->topLevelItem(0)->checkState(0), Qt::Checked);
    dialog.btnCancel->click();
    // Loading the bins has ticked the panel. Cancel clears that mark but keeps the panel in
    // GetPanels, so callers have to look at Selected and not at the number of panels.
    EXPECT_EQ(dialog.GetPanels()[0].Selected, 0);
}

} // namespace
