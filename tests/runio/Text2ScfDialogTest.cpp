/*
 * Drives the text conversion dialog TDlgText2SCF through its widgets and checks what it shows,
 * writes and reports. The fixture replaces the file and folder pickers with functions that answer
 * from its own members and records message boxes, so no test waits for a user. A typical test
 * writes text files, sets the answers, attaches them with Script, loads and then exports. Loaded
 * traces live in the global TextTraceList and not in the dialog, so the fixture empties that list
 * around each test.
 */
#include "model/ui/Dlg_Text2SCF.h"

#include "common/TempFolder.h"
#include "model/io/TextTrace.h"
#include "platform/messages/Messages.h"
#include "runio/RunioTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace {

class Text2ScfDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt keeps references to argc and argv for as long as the application object lives, so
        // they are static. A process may hold just one application object, hence the check for an
        // existing one.
        static int argc = 1;
        static char name[] = "runio_ui_tests";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    // Clearing on both sides protects a test from traces left by earlier code and leaves none for
    // later tests.
    void SetUp() override { TextTraceList.Clear(); }
    void TearDown() override { TextTraceList.Clear(); }

    std::string WriteText(const std::string &name, const std::string &text)
    {
        const std::string path = temp.File(name);
        // Names may contain folders, such as in/run1.txt, and opening a stream does not create
        // them.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path) << text;
        return path;
    }

    // A dialog whose pickers answer from the test.
    void Script(TDlgText2SCF &dialog)
    {
        // The list is read at the time of the click, so a test can change it between loads. An
        // empty list plays the part of a cancelled dialog.
        dialog.OpenTextFiles = [this] { return files; };
        // The folder argument works both ways: it brings in the start folder and carries the
        // choice out. Title and start folder are recorded before the answer, so cancelled pickers
        // are counted too; an empty chosenFolder means cancel.
        dialog.BrowseForFolder = [this](const std::string &title, std::string &folder) {
            titles.push_back(title);
            startFolders.push_back(folder);
            if (chosenFolder.empty())
                return false;
            folder = chosenFolder;
            return true;
        };
    }

    std::vector<std::string> RowTexts(const TDlgText2SCF &dialog, int row)
    {
        std::vector<std::string> texts;
        for (int c = 0; c < 6; ++c)
            texts.push_back(dialog.lvTextFile->topLevelItem(row)->text(c).toStdString());
        return texts;
    }

    TempFolder temp;
    ClRecordingMessageSink messages;
    std::vector<std::string> files;
    std::string chosenFolder;
    std::vector<std::string> titles, startFolders;
};

} // namespace

// Fixes the defaults the other tests build on: BX1 as the export type, a condense factor of 1, and
// a ratio field that stays disabled until chkAdjust is checked.
TEST_F(Text2ScfDialog, InitialState)
{
    TDlgText2SCF dialog;
    EXPECT_EQ(dialog.windowTitle(), "Convert Text to Binary File");
    EXPECT_EQ(dialog.width(), 637);
    EXPECT_EQ(dialog.height(), 453);
    EXPECT_EQ(dialog.lvTextFile->columnCount(), 6);
    EXPECT_EQ(dialog.lvTextFile->headerItem()->text(5), "Recommended Ratio");
    EXPECT_EQ(dialog.lvTextFile->columnWidth(1), 170);
    EXPECT_TRUE(dialog.chkIntensityAdjust->isChecked());
    EXPECT_FALSE(dialog.chkAdjust->isChecked());
    EXPECT_TRUE(dialog.chkAdjust->isEnabled());
    EXPECT_FALSE(dialog.edIntensityRatio->isEnabled());
    EXPECT_EQ(dialog.edIntensityRatio->text(), "1");
    EXPECT_EQ(dialog.udCondenseFrame->minimum(), 1);
    EXPECT_EQ(dialog.udCondenseFrame->maximum(), 100);
    EXPECT_EQ(dialog.udCondenseFrame->value(), 1);
    EXPECT_EQ(dialog.btnSave->text(), " &Export to BX1");
    EXPECT_EQ(dialog.btnLoad->text(), " &Load Text File");
    EXPECT_TRUE(dialog.BrindlecorexFiles1->isChecked());
    EXPECT_EQ(dialog.ExportType, 0);
}

TEST_F(Text2ScfDialog, EnabledStatesFollowTheCheckBoxes)
{
    TDlgText2SCF dialog;
    dialog.chkAdjust->click();
    EXPECT_TRUE(dialog.edIntensityRatio->isEnabled());
    dialog.chkIntensityAdjust->click();
    EXPECT_FALSE(dialog.chkAdjust->isEnabled());
    EXPECT_TRUE(dialog.edIntensityRatio->isEnabled()) << "follows chkAdjust's check, not its enabled state";
    // click() does nothing on a disabled button, so the check has to be removed with setChecked
    // while chkAdjust is disabled.
    dialog.chkAdjust->setChecked(false);
    dialog.chkIntensityAdjust->click();
    EXPECT_TRUE(dialog.chkAdjust->isEnabled());
    EXPECT_FALSE(dialog.edIntensityRatio->isEnabled());
}

// The unusable file is left out and the row numbers stay consecutive, so run2.txt becomes row 2.
// Row one has 3 channels, 2 frames and a maximum of 60000, which gives the ratio 30000 / 60000 =
// 0.50. A file without a header line counts as numbered columns, here a single one.
TEST_F(Text2ScfDialog, LoadShowsOneRowPerUsableFileAndCancelKeepsThem)
{
    files = {WriteText("a/run1.txt", "Blue,Green,Yellow\n1,2,60000\n3,4,5\n"), WriteText("a/bad.txt", "nothing\n"),
             WriteText("b/run2.txt", "7\n8\n9\n")};
    TDlgText2SCF dialog;
    Script(dialog);
    dialog.btnLoad->click();
    ASSERT_EQ(dialog.lvTextFile->topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(dialog, 0), (std::vector<std::string>{"1", "run1.txt", "3", "2", "60000", "0.50"}));
    EXPECT_EQ(RowTexts(dialog, 1), (std::vector<std::string>{"2", "run2.txt", "1", "3", "9", "1.00"}));
    files.clear();
    dialog.btnLoad->click();
    EXPECT_EQ(dialog.lvTextFile->topLevelItemCount(), 2);
    EXPECT_EQ(TextTraceList.GetCount(), 2);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Text2ScfDialog, ChoosingScfExportsAtOnceAndReports)
{
    // Two sources share the name run1.txt in different folders. In the common target folder the
    // second must become run1_2.txt.scf, or it would overwrite the first.
    files = {WriteText("in/run1.txt", "Blue,Green\n1,2\n3,4\n"), WriteText("in2/run1.txt", "Blue,Green\n5,6\n7,8\n"),
             WriteText("in/run3.txt", "Blue\n1\n")};
    chosenFolder = temp.File("out");
    std::filesystem::create_directories(chosenFolder);
    TDlgText2SCF dialog;
    Script(dialog);
    dialog.btnLoad->click();
    // The menu has to open without blocking, because the test goes on to trigger one of its
    // entries.
    dialog.btnExportTypeClick();
    EXPECT_TRUE(dialog.pmExportType->isVisible());
    // Picking a type changes the button caption and starts the export straight away, so the folder
    // picker and the report appear without a click on the export button.
    dialog.miSCFFiles->trigger();
    EXPECT_EQ(dialog.btnSave->text(), " &Export to SCF");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Export SCF Files to Folder");
    EXPECT_EQ(startFolders[0], temp.File("in"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "3 SCF files has been created!");
    EXPECT_TRUE(std::filesystem::exists(chosenFolder + "/run1.txt.scf"));
    EXPECT_TRUE(std::filesystem::exists(chosenFolder + "/run1_2.txt.scf"));
    EXPECT_TRUE(std::filesystem::exists(chosenFolder + "/run3.txt.scf"));

    // A second export starts in the folder of the first trace's output.
    messages.shown.clear();
    dialog.btnSave->click();
    EXPECT_EQ(startFolders[1], chosenFolder);

    dialog.show();
    const QString shot = QString::fromStdString(temp.File("dialog.png"));
    EXPECT_TRUE(dialog.grab().save(shot));
    // getenv returns null when the variable is unset. When it is set, a second copy of the picture
    // goes to the path it names.
    if (const char *keep = std::getenv("PLEXO_SCREENSHOT"))
        dialog.grab().save(keep);
}

// The ratio is not applied here, since chkAdjust is off, yet its text must still be a number. The
// check comes before the folder picker, so nothing is asked and nothing is written. The picker
// would answer with the source folder, which is where a stray file is looked for.
TEST_F(Text2ScfDialog, InvalidRatioStopsTheExportEvenWhenUnused)
{
    files = {WriteText("in/run1.txt", "Blue\n1\n")};
    chosenFolder = temp.File("in");
    TDlgText2SCF dialog;
    Script(dialog);
    dialog.btnLoad->click();
    dialog.edIntensityRatio->setText("abc");
    dialog.btnSave->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid float number!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    EXPECT_TRUE(titles.empty()) << "no folder picker";
    EXPECT_FALSE(std::filesystem::exists(temp.File("in/run1.txt.bx1")));
}

TEST_F(Text2ScfDialog, CancelledFolderPickerExportsNothing)
{
    files = {WriteText("in/run1.txt", "Blue\n1\n")};
    // chosenFolder stays empty, so the scripted picker reports a cancel. The dialog must then stay
    // silent, without even a report of zero files.
    TDlgText2SCF dialog;
    Script(dialog);
    dialog.btnLoad->click();
    dialog.btnSave->click();
    EXPECT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Export BX1 Files to Folder");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(temp.File("in/run1.txt.bx1")));
}

TEST_F(Text2ScfDialog, TracesSurviveClosingTheDialog)
{
    files = {WriteText("in/run1.txt", "Blue\n1\n")};
    {
        // The inner block destroys the first dialog while the global list keeps its trace. The
        // second dialog has loaded nothing itself, so its row can come only from that list.
        TDlgText2SCF dialog;
        Script(dialog);
        dialog.btnLoad->click();
    }
    TDlgText2SCF again;
    EXPECT_EQ(again.ExportType, 0);
    again.RefreshTextFileList();
    EXPECT_EQ(again.lvTextFile->topLevelItemCount(), 1);
}
