// The panel manager window, the new-panel and the select-ladder dialogs,
// driven offscreen.

#include "RecordingPanelEditor.h"
#include "common/AbifTestTraces.h"
#include "common/CaptionFit.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "project/RealPlate.h"

#include "settings/FragConfig.h"
#include "app/project/Project.h"
#include "editors/panelmanager/PanelEditStateLink.h"
#include "editors/panelmanager_qt/DlgNewPanel.h"
#include "editors/panelmanager_qt/DlgPanelManager.h"
#include "editors/panelmanager_qt/DlgSelectLadder.h"
#include "editors/paneledit_qt/PanelEditFrame.h"
#include "panels/library/PanelManager.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Google Test takes ownership of the registered environment, so nothing here deletes it.
// Registration happens while this variable is initialized, before the tests run; the pointer
// itself is not read afterwards, hence maybe_unused.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("panelmanager_gui_tests"));

// Looks the child up by its object name and its type, at any depth below the dialog. EXPECT_NE
// does not stop the test, so after a missing name or a wrong T the caller still receives null; the
// failure printed just before a crash then names the child.
template <class T>
T *Child(QWidget &dialog, const char *name)
{
    T *child = dialog.findChild<T *>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST(NewPanelDialogGui, ChoicesAndChecks)
{
    ClRecordingMessageSink messages;
    // With the fixed width off, the text of the width field does not matter: "junk" is accepted.
    // With it on, an empty text or 0.09 is refused, while 100 passes.
    const struct {
        const char *name;
        bool fix;
        const char *width;
        bool accepted;
    } cases[] = {
        {"", false, "0.5", false},
        {"Kit", true, "0.09", false},
        {"Kit", true, "", false},
        {"Kit", true, "100", true},
        {"Kit", false, "junk", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.width);
        messages.shown.clear();
        St_NewPanelRequest request;
        // Type codes and combo positions are different numbers: code 4 must appear as item 1,
        // while item 6, chosen further down, comes back as code 6.
        request.AnalysisType = 4;
        // The checks on the dialog's fields sit in a callback. If the dialog did not appear they
        // would be skipped silently, so this flag proves that they ran.
        bool checked = false;
        // The callback is registered before the dialog is opened because ShowNewPanelDialog
        // returns only once the dialog has been closed, and it is the callback that closes it.
        WhenShown([&](QWidget &d) {
            auto *type = Child<QComboBox>(d, "cbAnalysisType");
            EXPECT_EQ(type->currentIndex(), 1);
            EXPECT_EQ(type->currentText(), "Fragment (Plant)");
            EXPECT_FALSE(Child<QLineEdit>(d, "edFixBinWidth")->isEnabled());
            EXPECT_EQ(Child<QLineEdit>(d, "edFixBinWidth")->text(), "0.5");
            Child<QLineEdit>(d, "edPanelName")->setText(c.name);
            Child<QCheckBox>(d, "chkFixBinWidth")->setChecked(c.fix);
            EXPECT_EQ(Child<QLineEdit>(d, "edFixBinWidth")->isEnabled(), c.fix);
            Child<QLineEdit>(d, "edFixBinWidth")->setText(c.width);
            Child<QRadioButton>(d, "rdManualCreate")->setChecked(true);
            EXPECT_FALSE(Child<QRadioButton>(d, "rdAllSamples")->isEnabled());
            type->setCurrentIndex(6);
            auto *fold = Child<QToolButton>(d, "sbParaForm");
            fold->click();
            EXPECT_EQ(fold->text(), "<<");
            EXPECT_TRUE(Child<QWidget>(d, "pnlParas")->isVisible());
            SaveScreenshot(d, "new_panel_dialog");
            Child<QPushButton>(d, "OKBtn")->click();
            checked = true;
            // A refused OK leaves the dialog open. It must then be cancelled from here, otherwise
            // the call that opened it would not return and the test would hang.
            if (d.isVisible()) {
                EXPECT_FALSE(c.accepted);
                Child<QPushButton>(d, "CancelBtn")->click();
            }
        });
        const bool ok = ShowNewPanelDialog(request, nullptr);
        EXPECT_TRUE(checked);
        EXPECT_EQ(ok, c.accepted);
        // The two go together: a refused form must have shown a message, an accepted one must have
        // shown none.
        EXPECT_EQ(messages.shown.empty(), c.accepted);
        if (ok) {
            EXPECT_EQ(request.Name, c.name);
            EXPECT_EQ(request.AnalysisType, 6);
            EXPECT_EQ(request.Method, 0);
            EXPECT_EQ(request.FixBinWidth, c.fix);
            // The only accepted case with a fixed width has 100. Without it the request keeps 0.5,
            // although the field held "junk" when OK was pressed.
            EXPECT_EQ(request.BinWidth, c.fix ? 100.0f : 0.5f);
        } else {
            // Cancelling leaves the caller's request as it was: still 4, although the combo box
            // already stood on item 6.
            EXPECT_EQ(request.AnalysisType, 4);
        }
    }
}

TEST(SelectLadderDialogGui, PreselectsTheDefaultOrTheFirst)
{
    ClSampleArray samples;
    for (const char *name : {"ladder.fsa", "control.fsa", "case.fsa"})
        samples.AddNewSample()->Path = name;
    const std::vector<ClSample *> listed = samples.GetVector();
    ClSample stranger;
    // The stranger is not in the list, so the box falls back to its first item. The last case
    // preselects item 2 but cancels, which must give null and not the preselected sample.
    const struct {
        ClSample *preselected;
        int item;
        bool ok;
    } cases[] = {{listed[1], 1, true}, {&stranger, 0, true}, {listed[2], 2, false}};
    for (const auto &c : cases) {
        WhenShown([&](QWidget &d) {
            auto *combo = Child<QComboBox>(d, "cmbSamples");
            EXPECT_EQ(combo->count(), 3);
            EXPECT_EQ(combo->currentIndex(), c.item);
            EXPECT_EQ(combo->itemText(0), "ladder.fsa");
            SaveScreenshot(d, "select_ladder_dialog");
            Child<QPushButton>(d, c.ok ? "btnOk" : "btnCancel")->click();
        });
        EXPECT_EQ(SelectLadderSample(listed, c.preselected), c.ok ? listed[size_t(c.item)] : nullptr);
    }
}

// Members are built in the order of their declaration and destroyed in reverse. The temporary
// folder therefore exists before the constructor body loads the library from ProgramFolder(), and
// it outlives the library.
class PanelManagerGuiTest : public ::testing::Test {
protected:
    PanelManagerGuiTest()
    {
        library.LoadAllPanels(ProgramFolder());
        messages.defaultAnswer = En_MsgResult::Yes;
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClPanelManager library;
    ClRecordingPanelEditor editor;
};

TEST_F(PanelManagerGuiTest, TreesMenusAndChooserButtons)
{
    ClProject project;
    ASSERT_TRUE(LoadAndRunIdentifiler(project, IdentifilerPlatePaths(1)));
    ClPanel *kit = library.CreatePanel("Identifiler");
    *kit = project.Panel;
    // The assignment above copies the whole project panel, its name included, over the new library
    // entry. The name has to be set again for the tree and for lookups by name.
    kit->PanelName = "Identifiler";
    library.CreatePanel("Empty");
    auto *placeholder = new QLabel("editor");
    TPanelManagerDlg dialog(library, editor, placeholder, nullptr);
    dialog.Logic().FillPanelTree();
    dialog.SetSamples(&project.Samples, project.AnalysisType);
    dialog.RefreshTrees();

    // Panel tree: root, two panels, the kit's markers under the first.
    QTreeWidget *panels = dialog.treePanel;
    ASSERT_EQ(panels->topLevelItemCount(), 1);
    QTreeWidgetItem *root = panels->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Panels");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Identifiler");
    EXPECT_EQ(root->child(0)->childCount(), 16);
    EXPECT_EQ(panels->currentItem(), root->child(0));
    EXPECT_EQ(editor.Panel, kit);

    // Choosing a marker node selects it in the editor.
    panels->setCurrentItem(root->child(0)->child(3));
    EXPECT_EQ(dialog.Logic().GetCurrentMarker(), kit->Loci.GetItem(3));
    EXPECT_EQ(editor.Marker, kit->Loci.GetItem(3)->GetMarkerTitle());
    // The item is fetched from the tree again and not through root, so the line does not depend on
    // the items having survived the last selection.
    panels->setCurrentItem(panels->topLevelItem(0)->child(1));
    EXPECT_EQ(dialog.GetCurrentPanel(), library.FindPanel("Empty"));

    // Samples tree: all four runs, shown as they are sized.
    QTreeWidgetItem *samplesRoot = dialog.treeSamples->topLevelItem(0);
    ASSERT_NE(samplesRoot, nullptr);
    EXPECT_EQ(samplesRoot->text(0), "Samples");
    EXPECT_EQ(samplesRoot->childCount(), 4);
    EXPECT_EQ(editor.Samples.size(), dialog.Logic().ShownSamples().size());

    // The samples' context menu: de-select all, then select the chosen ones.
    Child<QAction>(dialog, "mnUnselAllSamples")->trigger();
    EXPECT_TRUE(editor.Samples.empty());
    // Selecting a row in the tree does not show the sample yet. The menu command then takes the
    // tree's selection over into the emptied list, so exactly this one sample reaches the editor.
    dialog.treeSamples->topLevelItem(0)->child(0)->setSelected(true);
    Child<QAction>(dialog, "mnSelSamples")->trigger();
    EXPECT_EQ(editor.Samples, std::vector<ClSample *>{project.Samples.GetItem(0)});
    Child<QAction>(dialog, "miSortBySizeScore")->trigger();
    EXPECT_EQ(dialog.Logic().GetSortMode(), 1);

    // Action help: separators for the rows without a title, "List All Actions" last.
    int separators = 0;
    for (QAction *action : dialog.PopActionHelp->actions())
        separators += action->isSeparator() ? 1 : 0;
    // ActionHelpTable counts five rows without a title; the menu has one separator more than the
    // table.
    EXPECT_EQ(separators, 6);
    EXPECT_EQ(dialog.PopActionHelp->actions().back()->text(), "List All Actions");
    EXPECT_FALSE(Child<QAction>(dialog, "miVirtualPanel")->isVisible());

    // Chooser mode shows OK and Cancel.
    dialog.SetChooserMode(true);
    dialog.show();
    EXPECT_TRUE(dialog.pnlDialog->isVisible());
    SaveScreenshot(dialog, "panel_manager_placeholder");
    dialog.BitBtn3->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.SetChooserMode(false);
    dialog.show();
    EXPECT_FALSE(dialog.pnlDialog->isVisible());

    // A changed panel: Cancel in the close question keeps the window open.
    editor.Modified = true;
    // Cancel leaves the changes pending, so the second reject() asks again and needs its own
    // queued answer. No then gives up the changes and lets the window close.
    messages.answers = {En_MsgResult::Cancel};
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    messages.answers = {En_MsgResult::No};
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

// The copy-number runs' names ("Multi_K1__230907PRT1-4test_A04_Dx.fsa") are
// wider than the browser's 260 pixels at the desktop's font: the browser
// widens to the trees' names.
TEST_F(PanelManagerGuiTest, TheTreesShowEveryNameWhole)
{
    ClProject project;
    std::vector<int16_t> flags;
    ASSERT_TRUE(project.LoadSampleFiles(CopyNumberRunPaths(), flags));
    ClPanel *kit = library.CreatePanel("PowerPlex_Fusion_Panels_IDX_v1.0");
    // A marker gives the panel a child row, so the tree under test has a nested level besides the
    // long panel name.
    kit->Loci.New()->Reset("D22S1045", 0, true);
    auto *placeholder = new QLabel("editor");
    TPanelManagerDlg dialog(library, editor, placeholder, nullptr);
    dialog.Logic().FillPanelTree();
    dialog.SetSamples(&project.Samples, project.AnalysisType);
    dialog.resize(1100, 720);
    dialog.show();
    // Column and splitter widths are only meaningful once the window has been laid out and
    // exposed; measuring earlier could report names as cut, or miss them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.treeSamples->topLevelItem(0)->childCount(), 7);
    for (QTreeWidget *tree : {dialog.treePanel, dialog.treeSamples})
        EXPECT_EQ(CutTexts(*tree, true), std::vector<std::string>()) << tree->objectName().toStdString();
    // Widening the browser must not push the editor aside: at a width of 1100 more than 550 pixels
    // have to remain for it.
    EXPECT_GT(placeholder->width(), dialog.width() / 2);
    SaveScreenshot(dialog, "panel_manager_long_names");
    dialog.reject();
}

} // namespace

namespace {

// The entries the program's other dialogs use: the chooser and the import with the right.
TEST_F(PanelManagerGuiTest, ChooserAndImportEntries)
{
    library.CreatePanel("First");
    library.CreatePanel("Second");
    TPanelManagerDlg dialog(library, editor, nullptr, nullptr);
    // The free functions called below take no dialog; they reach it through this global pointer.
    // The dialog is a local object, so the pointer is cleared at the end of the test.
    PanelManagerDlg = &dialog;
    // The lower-case name must still preselect "Second". The string is both input and output:
    // after OK it holds the library's own spelling of the chosen panel, "First".
    std::string name = "second";
    WhenShown([&](QWidget &d) {
        EXPECT_TRUE(Child<QWidget>(d, "pnlDialog")->isVisible());
        EXPECT_EQ(dialog.treePanel->currentItem()->text(0), "Second");
        dialog.treePanel->setCurrentItem(dialog.treePanel->topLevelItem(0)->child(0));
        dialog.BitBtn3->click();
    });
    EXPECT_TRUE(ChoosePanel(nullptr, 0, 100, name));
    EXPECT_EQ(name, "First");
    WhenShown([&](QWidget &) { dialog.BitBtn4->click(); });
    EXPECT_FALSE(ChoosePanel(nullptr, 0, 100, name));

    // As the editor: no OK and Cancel, the minimum peak height of the project kept for new panels.
    ClSampleArray samples;
    // The same dialog was a chooser a moment ago, so this also checks that ShowPanelEditor takes
    // the OK and Cancel buttons away again.
    WhenShown([&](QWidget &d) {
        EXPECT_FALSE(Child<QWidget>(d, "pnlDialog")->isVisible());
        EXPECT_EQ(dialog.Logic().GetSamples(), &samples);
        EXPECT_EQ(dialog.Logic().GetAnalysisType(), 3);
        EXPECT_EQ(dialog.Logic().MinPeakHeight, 250);
        dialog.reject();
    });
    ShowPanelEditor(&samples, 3, 250);

    dialog.Logic().Dialogs.ChoosePanelFiles = [](const std::string &) {
        ADD_FAILURE() << "no file is asked for";
        return std::vector<std::string>();
    };
    // The flag is global and would make later commands ask for the right, so it is set only around
    // this one call.
    FragConfig.DoSecurityProtect = true;
    EXPECT_FALSE(ImportPanelsWithRight(name));
    FragConfig.DoSecurityProtect = false;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("\"Edit Panel\" is refused."), std::string::npos);
    PanelManagerDlg = nullptr;
}

} // namespace

namespace {

// The menus end to end over the real runs: a panel made automatically in the
// new-panel dialog, whole-base-pair bins, then the ladder chosen in its dialog.
TEST_F(PanelManagerGuiTest, CreateAutoBinsAndMatchThroughTheMenus)
{
    ClProject project;
    ASSERT_TRUE(LoadAndRunIdentifiler(project, IdentifilerPlatePaths(1)));
    // The real state link takes the place of the recording editor, so the modified state checked
    // below is kept by program code and not by a test double.
    ClPanelEditStateLink link;
    TPanelManagerDlg dialog(library, link, nullptr, nullptr);
    dialog.SetSamples(&project.Samples, project.AnalysisType);
    WhenShown([](QWidget &d) {
        Child<QLineEdit>(d, "edPanelName")->setText("Made");
        Child<QRadioButton>(d, "rdAutoCreate")->setChecked(true);
        Child<QPushButton>(d, "OKBtn")->click();
    });
    Child<QAction>(dialog, "miCreatePanel")->trigger();
    ClPanel *panel = library.FindPanel("Made");
    ASSERT_NE(panel, nullptr);
    QTreeWidgetItem *node = dialog.treePanel->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), "Made");
    EXPECT_EQ(node->childCount(), panel->Loci.GetCount());
    // The markers are found automatically from the runs, so only a lower limit is checked here;
    // the exact number is compared with the panel itself one line above.
    EXPECT_GT(node->childCount(), 10);
    EXPECT_TRUE(node->isExpanded());

    messages.answers = {En_MsgResult::Yes};
    Child<QAction>(dialog, "AutoBuildBinsforMarkers1")->trigger();
    EXPECT_EQ(messages.shown.back().text, "This will clear all the old alleles of this panel, continue anyway?");
    // The first size is cut to a whole number and the next bin must lie one base pair above it. If
    // the first were 100, the second would have to be 101.
    const int firstBin = int(panel->Loci.GetItem(0)->GetItem(0)->Size);
    EXPECT_EQ(panel->Loci.GetItem(0)->GetItem(1)->Size, float(firstBin + 1));

    // Shows that the ladder dialog really opened; a command that ended early would otherwise leave
    // the check of the preselected name unnoticed.
    bool offered = false;
    WhenShown([&](QWidget &d) {
        EXPECT_EQ(Child<QComboBox>(d, "cmbSamples")->currentText(), "Identifiler LADDER.fsa");
        offered = true;
        Child<QPushButton>(d, "btnOk")->click();
    });
    Child<QAction>(dialog, "miMatchLadder")->trigger();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(dialog.Logic().IsShown(project.Samples.GetItem(0)));
    EXPECT_TRUE(link.IsModified());

    Child<QAction>(dialog, "miSaveChanges")->trigger();
    EXPECT_FALSE(link.IsModified());
    // The file is read into a separate panel, so the marker count comes from the disk and not from
    // the library's copy in memory.
    ClPanel back;
    ASSERT_TRUE(back.LoadFromFile((folder.Path() / "Panel" / "BXPanel_Made.xml").string()));
    EXPECT_EQ(back.Loci.GetCount(), panel->Loci.GetCount());
}

} // namespace

namespace {

// The manager over its own editor frame, with the real runs and the kit's panel.
TEST_F(PanelManagerGuiTest, ManagerWithTheEditorChart)
{
    ClProject project;
    ASSERT_TRUE(LoadAndRunIdentifiler(project, IdentifilerPlatePaths(1)));
    ClPanel *kit = library.CreatePanel("Identifiler");
    *kit = project.Panel;
    kit->PanelName = "Identifiler";
    // Given only the library, the dialog makes its own editor frame, unlike in the tests above,
    // where an editor is passed in.
    TPanelManagerDlg dialog(library);
    TPanelEditFrame *frame = dialog.PanelEditor();
    ASSERT_NE(frame, nullptr);
    dialog.resize(1400, 860);
    dialog.SetSamples(&project.Samples, project.AnalysisType);
    dialog.show();
    EXPECT_EQ(frame->GetPanel(), kit);
    EXPECT_EQ(frame->GetDyeCount(), project.Samples.DyeCount);
    EXPECT_EQ(frame->GetSampleCount(), int(dialog.Logic().ShownSamples().size()));
    EXPECT_EQ(frame->ToolBar->parentWidget(), dialog.pnlEditorToolBar);

    // A marker chosen in the tree becomes the editor's current marker.
    QTreeWidgetItem *panelNode = dialog.treePanel->topLevelItem(0)->child(0);
    dialog.treePanel->setCurrentItem(panelNode->child(2));
    // Pointers are compared, not names: the tree and the chart must refer to the same marker
    // object of the library's panel.
    EXPECT_EQ(frame->State.CurrentMarker, kit->Loci.GetItem(2));
    EXPECT_EQ(dialog.treePanel->topLevelItem(0)->child(0), panelNode) << "a selection keeps the tree's items";
    // Choosing the panel's own row clears the current marker but keeps the panel in the editor.
    dialog.treePanel->setCurrentItem(panelNode);
    EXPECT_EQ(frame->State.CurrentMarker, nullptr);
    EXPECT_EQ(frame->GetPanel(), kit);

    // The editor's changes reach the tree: a marker removed loses its node.
    ClLocus *last = kit->Loci.GetItem(kit->Loci.GetCount() - 1);
    // The marker leaves the panel before the editor gives notice, because the tree must match the
    // list as it stands at the time of the notice.
    kit->Loci.Delete(last);
    frame->OnMarkerChanged(last);
    EXPECT_EQ(dialog.treePanel->topLevelItem(0)->child(0)->childCount(), kit->Loci.GetCount());
    // Lets pending layout and paint events run, so that the screenshot shows the chart after the
    // removal.
    QApplication::processEvents();
    SaveScreenshot(dialog, "panel_manager_with_editor");
    // Clears the modified state so that closing asks nothing; the fixture's default answer, Yes,
    // would otherwise apply to the save question.
    frame->SetModified(false, false);
    dialog.reject();
}

} // namespace
