// The data import dialog and the run wizard driven with the real Identifiler
// runs, the kit's panel and the 16-fragment size standard in the libraries.
#include "app/dialogs_qt/DlgDataImport.h"
#include "app/dialogs_qt/DlgOptionsForm.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include "common/AbifTestTraces.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("import_wizard_gui_tests"));


// canonical() resolves links and dots, so that the paths compare equal as text with those the
// dialog returns; it throws if the folder is missing.
std::string IdentifilerFolder()
{
    return fs::canonical(TestDataPath("runs/identifiler")).string();
}

// Puts one panel and one size standard into the program-wide libraries for each test. They are
// written as XML into the temporary folder and read back by the managers, so the wizard can offer
// them by name in its boxes.
class ImportAndWizardTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The managers outlive a test, so leftovers go first; otherwise the load counts of 1 below
        // could not be relied on.
        ClearLibraries();
        const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
        const std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
        panelName = panel->PanelName;
        standardName = standard->Name;
        fs::create_directories(folder.File("Panel"));
        fs::create_directories(folder.File("SizeStd"));
        ASSERT_TRUE(panel->SaveToFile(folder.File("Panel/BXPanel_Identifiler.xml")));
        ASSERT_TRUE(standard->SaveToFile(folder.File("SizeStd/BXSize_LIZ.xml")));
        ASSERT_EQ(GetPanelManager().LoadAllPanels(folder.Path().string()), 1);
        ASSERT_EQ(GetSizeManager().LoadAllSizeStandards(folder.Path().string()), 1);
        ProgressDlg->Close();
        savedRecent = FragConfig.RecentDirs;
    }
    void TearDown() override
    {
        ClearLibraries();
        // The import test adds a folder to this global list, so the state saved in SetUp() comes
        // back.
        FragConfig.RecentDirs = savedRecent;
    }
    // Each library keeps its entries and its file names in separate lists, and both are emptied so
    // that they stay in step.
    static void ClearLibraries()
    {
        GetPanelManager().Clear();
        GetPanelManager().FileNames.Clear();
        GetSizeManager().Standards.Clear();
        GetSizeManager().FilePaths.Clear();
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    std::string panelName, standardName;
    std::vector<std::string> savedRecent;
};

TEST_F(ImportAndWizardTest, ImportTheRunsOfAFolder)
{
    TDlgDataImport dialog;
    dialog.SetGroupingAvailable(false);
    WhenShown([this](QWidget &d) {
        auto &import = static_cast<TDlgDataImport &>(d);
        // "Please select a file first!" while the list is empty.
        QTest::mouseClick(import.btnOk, Qt::LeftButton);
        EXPECT_TRUE(import.isVisible());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Please select a file first!");
        EXPECT_EQ(messages.shown[0].caption, "Plexotrace");

        // "Add Folder..." through the folder picker.
        auto *poll = new QTimer(&import);
        int tries = 0;
        // The folder picker is modal and holds up the click that opens it, so a timer has to work
        // it from within its event loop. It looks every 10 ms and gives up after 200 misses, about
        // two seconds. The counter can be captured by reference because the click blocks while the
        // picker is open.
        QObject::connect(poll, &QTimer::timeout, [poll, &tries] {
            auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!picker && ++tries < 200)
                return;
            poll->stop();
            ASSERT_NE(picker, nullptr);
            picker->setDirectory(QString::fromStdString(IdentifilerFolder()));
            picker->selectFile(QString::fromStdString(IdentifilerFolder()));
            QMetaObject::invokeMethod(picker, "accept");
            // If accept left the picker open, rejecting it lets the blocked click return; the
            // count of 4 below then fails in place of a hang.
            if (picker->isVisible())
                QMetaObject::invokeMethod(picker, "reject");
        });
        poll->start(10);
        QTest::mouseClick(import.btnAddDir, Qt::LeftButton);
        ASSERT_EQ(import.lstFile->count(), 4);
        EXPECT_EQ(import.lstFile->item(0)->toolTip().toStdString(), IdentifilerFolder() + "/Identifiler LADDER.fsa");
        // The same file in other letters is listed once.
        import.AddFiles({IdentifilerFolder() + "/IDENTIFILER LADDER.FSA"}, true);
        EXPECT_EQ(import.lstFile->count(), 4);

        import.resize(300, import.height());
        // The names are shortened to the width of the list, so the pending layout events have to
        // be handled before the text is read.
        QApplication::processEvents();
        EXPECT_TRUE(import.lstFile->item(0)->text().contains("..."))
            << import.lstFile->item(0)->text().toStdString() << " " << import.lstFile->viewport()->width();
        SaveScreenshot(import, "data_import");

        import.lstFile->setCurrentRow(1); // "MIX05case2_victim.fsa"
        QTest::mouseClick(import.btnRemove, Qt::LeftButton);
        EXPECT_EQ(import.lstFile->count(), 3);
        // With row 1 removed, the selection stays at index 1, which is now "Negative Control.fsa".
        EXPECT_EQ(import.lstFile->currentRow(), 1);
        QTest::mouseClick(import.btnOk, Qt::LeftButton);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    const std::vector<std::string> expected = {IdentifilerFolder() + "/Identifiler LADDER.fsa",
                                               IdentifilerFolder() + "/Negative Control.fsa",
                                               IdentifilerFolder() + "/Positive Control.fsa"};
    EXPECT_EQ(dialog.Result(), expected);
    ASSERT_FALSE(FragConfig.RecentDirs.empty());
    EXPECT_EQ(FragConfig.RecentDirs.back(), IdentifilerFolder());

    // Shown again: the same files in the same order.
    WhenShown([](QWidget &d) {
        auto &import = static_cast<TDlgDataImport &>(d);
        EXPECT_EQ(import.lstFile->count(), 3);
        import.reject();
    });
    dialog.exec();

    // The second run was rejected, yet Result() still gives the three files, so the project loads
    // three samples.
    ClProject project;
    std::vector<int16_t> flags;
    project.LoadSampleFiles(dialog.Result(), flags);
    EXPECT_EQ(project.Samples.GetCount(), 3);
}

TEST_F(ImportAndWizardTest, WizardSetsUpTheRun)
{
    ClProject project;
    std::vector<int16_t> flags;
    project.LoadSampleFiles(IdentifilerRunPaths(), flags);
    ASSERT_EQ(project.Samples.GetCount(), 4);
    // Colours are counted from 0, so with five dyes the index 4 chosen below is the last valid
    // one.
    ASSERT_EQ(project.Samples.DyeCount, 5);

    TDlgOptions dialog(&project);
    dialog.SetWizardMode(true);
    dialog.ShowPage(0);
    EXPECT_EQ(dialog.windowTitle(), "Run Wizard");
    WhenShown([&](QWidget &) {
        SaveScreenshot(dialog, "wizard_template_empty");
        dialog.rdoTemplate->click();
        dialog.edtTemplateName->clear();
        // The empty name is refused with a message, and the wizard stays on page 0 until a name is
        // typed.
        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        EXPECT_EQ(dialog.pages->currentIndex(), 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Please complete the template name!");

        QTest::keyClicks(dialog.edtTemplateName, "Identifiler");
        dialog.cboPanel->setCurrentIndex(dialog.cboPanel->findText(QString::fromStdString(panelName)));
        dialog.cboSizeStd->setCurrentIndex(dialog.cboSizeStd->findText(QString::fromStdString(standardName)));
        dialog.cboStdColor->setCurrentIndex(4);
        // Setting the index in code does not emit activated, so the signal is sent by hand on the
        // next line; its handler then sets the intensity to 50.
        dialog.cboAnalysisType->setCurrentIndex(6);
        emit dialog.cboAnalysisType->activated(6); // as the user's choice: the HID defaults
        EXPECT_EQ(dialog.spnIntensity->value(), 50);
        QTest::mouseClick(dialog.btnSaveTemplate, Qt::LeftButton);
        ASSERT_EQ(dialog.lstTemplate->count(), 1);
        EXPECT_EQ(dialog.lstTemplate->item(0)->text(), "Identifiler");
        SaveScreenshot(dialog, "wizard_template");

        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        ASSERT_EQ(dialog.pages->currentIndex(), 1);
        EXPECT_EQ(dialog.lblTitle->text(), "Data Process - HID Analysis");
        // Overrides the 50 that came with the analysis type; this 150 has to reach
        // project.Options.
        dialog.spnIntensity->setValue(150);
        SaveScreenshot(dialog, "wizard_data_process");

        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        ASSERT_EQ(dialog.pages->currentIndex(), 2);
        EXPECT_EQ(dialog.btnNext->text(), "Ok");
        // Five entries: NONE and one for each of the four samples.
        ASSERT_EQ(dialog.cboLadder->count(), 5);
        EXPECT_EQ(dialog.cboLadder->itemText(0), "NONE");
        EXPECT_TRUE(dialog.cboLadder->isEnabled());
        dialog.cboLadder->setCurrentIndex(dialog.cboLadder->findText("Identifiler LADDER.fsa"));
        // Not a number, so the last page refuses Ok and stays open until 0.5 is entered.
        dialog.edtRejectScore->setText("one");
        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages.shown.back().text, "Invalid float number!");
        dialog.edtRejectScore->setText("0.5");
        SaveScreenshot(dialog, "wizard_additional");
        QTest::mouseClick(dialog.btnNext, Qt::LeftButton);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(project.Panel.PanelName, panelName);
    // CurrentPanel points at the panel held inside the project, not at the one in the library. The
    // samples are checked for the same address below, so their pointers depend on the project
    // staying alive.
    EXPECT_EQ(project.CurrentPanel, &project.Panel);
    EXPECT_EQ(project.SizeStandard.Name, standardName);
    EXPECT_EQ(project.StdColor, 4);
    EXPECT_EQ(project.Samples.StandardDye, 4);
    EXPECT_EQ(project.AnalysisType, 6);
    // A position among the samples, not in the box: there entry 0 is NONE, so the ladder sits
    // further down.
    EXPECT_EQ(project.ReferenceSample, 0);
    EXPECT_EQ(project.TargetStage, 2);
    EXPECT_EQ(project.Options.nIntensity, 150);
    EXPECT_FLOAT_EQ(project.Options.RejectScore, 0.5f);
    EXPECT_EQ(project.GetTemplateName(), "Identifiler");
    for (const ClSample *sample : project.Samples.GetVector())
        EXPECT_EQ(sample->Panel, &project.Panel);
}

TEST_F(ImportAndWizardTest, ClassicFaceAndTheMissingColour)
{
    ClProject project;
    std::vector<int16_t> flags;
    project.LoadSampleFiles({IdentifilerRunPaths()[1]}, flags);
    ASSERT_EQ(project.Samples.GetCount(), 1);
    project.Samples.DyeCount = 4; // as a four-dye run
    TDlgOptions dialog(&project);
    dialog.SetWizardMode(false);
    WhenShown([&](QWidget &) {
        EXPECT_EQ(dialog.windowTitle(), "Project Option Settings");
        EXPECT_TRUE(dialog.btnOk->isVisible());
        EXPECT_FALSE(dialog.btnNext->isVisible());
        // With four dyes the valid colours are 0 to 3. Index 4 is 'Orange', so Ok shows the
        // message and the dialog stays open.
        dialog.cboStdColor->setCurrentIndex(4);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages.shown.back().text,
                  "Cannot select the standard color 'Orange' that the samples do not have!");
        SaveScreenshot(dialog, "options_classic");
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Cancel leaves the stage at 0, where the accepted wizard set it to 2.
    EXPECT_EQ(project.TargetStage, 0);
}

} // namespace
