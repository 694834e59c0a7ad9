// The pedigree module in its forms: the "&Pedigree" action and the kept
// window, opening and saving pedigree files through the window, the editing
// frame's commands, drops and image export, the person dialog's checks, and
// the file, file-format and loci description dialogs. The persons are bound
// to the shared Identifiler runs.

#include "modules/pedigree/ui/DlgLoadPedigree.h"
#include "modules/pedigree/ui/DlgLociDescription.h"
#include "modules/pedigree/ui/DlgPedigreeEdit.h"
#include "modules/pedigree/ui/DlgPedigreeFileFormat.h"
#include "modules/pedigree/ui/DlgPersonEdit.h"
#include "modules/pedigree/ui/PedEditFrame.h"
#include "modules/pedigree/ui/PedigreeDialogs.h"
#include "modules/pedigree/ui/PedigreeModule.h"
#include "modules/pedigree/ui/PedigreeViewerFrame.h"

#include "app/events/PXEvents.h"
#include "app/project/SampleArray.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "common/TestFiles.h"
#include "tests/modules/ModuleActions.h"
#include "moduleseam/Module.h"
#include "modules/pedigree/core/GeneticRecords.h"
#include "platform/messages/Messages.h"
#include "sample/SampleFixtures.h"
#include "tests/pedigree/PedigreeTestSupport.h"
#include "views/allele/AlleleOverlay.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/ui/QcPlotWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QStyle>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// The Identifiler ladder and positive control, analysed once for the program.
class SharedRuns {
public:
    // The runs are built on the first call, so loading and analysing them costs time once and only
    // in a program run that needs them. The same samples are then handed to every caller, so a
    // change a test makes to one of them is still there for the tests that run later.
    static SharedRuns &Get()
    {
        static SharedRuns runs;
        return runs;
    }
    // Panel and size standard are taken out of their smart pointers and are not deleted by this
    // class. They therefore outlive the two samples loaded with them, which go when the static
    // object is destroyed at program exit.
    ClPanel *panel;
    ClSizeStandard *standard;
    std::unique_ptr<ClSample> ladder, positive;

private:
    SharedRuns()
    {
        panel = LoadIdentifilerPanel().release();
        standard = MakeIdentifilerStandard().release();
        const St_DataProcOption options = IdentifilerOptions();
        ladder = LoadRun("Identifiler LADDER.fsa", SampleType_Ladder, panel, standard);
        MatchReferenceLadder(*ladder, options);
        positive = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel, standard);
        AnalyseSample(*positive, options, IdentifilerAnalysisType);
    }
};

// The dialogs of the window answered by the test; the messages recorded.
class PedigreeWindowTest : public ::testing::Test {
protected:
    // PedigreeDialogs() is one set of handlers shared by the whole program, so the current set is
    // copied before any handler is replaced. The new handlers capture this fixture and must not
    // stay installed after it; TearDown puts the copy back.
    void SetUp() override
    {
        saved = PedigreeDialogs();
        // The answer is read from the fixture's fields at the moment of the call. A test can thus
        // change loadPed or loadSmp between two openings, and loadAsked tells whether the window
        // got as far as asking for files.
        PedigreeDialogs().LoadFiles = [this](std::string &ped, std::string &smp, QWidget *) {
            ++loadAsked;
            ped = loadPed;
            smp = loadSmp;
            return loadAnswer;
        };
        PedigreeDialogs().SaveFiles = [this](St_PedFileNames &names, QWidget *) {
            ++saveAsked;
            // The names arrive holding the window's own proposal. It has to be copied here, before
            // the next line overwrites it with the test's answer, or the saving test could not
            // check what was proposed.
            suggested = names;
            names = saveNames;
            return saveAnswer;
        };
        PedigreeDialogs().EditNewFamily = [](const std::vector<ClSample *> *, ClPedigree &family, ClPedGraph *,
                                             QWidget *) {
            // Person 0 is used without a check, so the window must pass a family that already
            // holds its first person. The name is filled in as the real dialog would do it, and
            // true accepts the family.
            family.GetPerson(0)->base.name = "Founder";
            return true;
        };
    }
    void TearDown() override
    {
        PedigreeDialogs() = saved;
        // These two are globals that outlive the window. Left as a test set them, they would let
        // the next test start with names on the symbols or in the sibling mode.
        g_ShowPersonName = false;
        g_PedConflictMode = 0;
    }
    // A window over the two Identifiler runs; the positive control first,
    // so that its panel names the markers. The runs stay with the fixture.
    std::unique_ptr<TPedigreeEditDlg> MakeWindow()
    {
        SharedRuns &runs = SharedRuns::Get();
        // The array only borrows the shared runs. The order matters to the tests: row 0 of the
        // sample list is the positive control and row 1 the ladder.
        samples.GetVector() = {runs.positive.get(), runs.ladder.get()};
        auto window = std::make_unique<TPedigreeEditDlg>(nullptr, nullptr, &samples);
        return window;
    }
    // Emptying the vector keeps the array's own destructor from deleting runs that belong to
    // SharedRuns. Doing it in the destructor covers a test that stops early at a failed ASSERT as
    // well.
    ~PedigreeWindowTest() override { samples.GetVector().clear(); }
    // Opens the three-generation family below and its sample map in the window.
    void OpenFamily(TPedigreeEditDlg &window);

    St_PedigreeDialogs saved;
    ClSampleArray samples;
    TempFolder folder;
    // Messages pile up in shown until a test clears it, and questions are answered from answers.
    // Tests that count messages therefore clear shown just before the step they look at.
    ClRecordingMessageSink sink;
    std::string loadPed, loadSmp;
    bool loadAnswer = true;
    // saveNames is what the test answers, suggested what the window had proposed before that
    // answer.
    St_PedFileNames saveNames, suggested;
    bool saveAnswer = true;
    int loadAsked = 0, saveAsked = 0;
};

// A three-generation family; the map binds the child P3 to the positive
// control (a name with a blank, which only the map's tab rule keeps whole).
const char *const FamilyFile = "F1 P1 0 0 1 2 1 2\n"
                               "F1 P2 0 0 2 1 3 4\n"
                               "F1 P3 P1 P2 2 A 1 3\n"
                               "F1 P4 0 0 1 u 0 0\n"
                               "F1 P5 P4 P3 1 2 5 6\n"
                               "F2 Q1 0 0 1 1\n";
// Family, person and sample file, separated by tabs. The saving test expects this very line, with
// its carriage return, in the map the window writes.
const char *const FamilyMap = "F1\tP3\tPositive Control.fsa\r\n";

// Sets the names the replaced LoadFiles hands out and then presses Open, so loadAnswer must still
// be true. Both names stay set afterwards: pressing Open again without changing them reads the
// same two files, which the failed-save test makes use of.
void PedigreeWindowTest::OpenFamily(TPedigreeEditDlg &window)
{
    loadPed = folder.File("family.PRE");
    WriteFileText(loadPed, FamilyFile);
    loadSmp = folder.File("family.smp");
    WriteFileText(loadSmp, FamilyMap);
    window.tbOpenPedigreeClick();
}

} // namespace

TEST(PedigreeModule, TheActionKeepsOneWindowUntilFreed)
{
    // The action can be found only once the module is registered. The test unregisters it again at
    // its end, so that the registry is left as it was for the others.
    RegisterModule(RegisterPedigreeModule);
    const St_ModuleAction *action = FindModuleAction("actFamilyTree");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "&Pedigree");
    EXPECT_STREQ(action->Def.Hint, "Pedigree");
    EXPECT_EQ(action->Def.Rule, En_ActionRule::Always);
    EXPECT_EQ(action->Menu, "Applications");
    EXPECT_EQ(GetPedigreeWindow(), nullptr);
    // Without a project the window works on an empty sample list.
    action->Run(St_ActionContext{});
    TPedigreeEditDlg *first = GetPedigreeWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowTitle(), "Pedigree Edit");
    EXPECT_EQ(first->lstSamples->topLevelItemCount(), 0);
    first->close();
    EXPECT_FALSE(first->isVisible());
    // Closing hid the window without deleting it, so the second run has to bring back the very
    // same object. The pointer comparison would fail if a new window were built.
    action->Run(St_ActionContext{});
    EXPECT_EQ(GetPedigreeWindow(), first);
    EXPECT_TRUE(first->isVisible());
    // From here on the pointer held in first is dangling, so only GetPedigreeWindow() may be asked
    // about the window.
    FreePedigreeDialog();
    EXPECT_EQ(GetPedigreeWindow(), nullptr);
    UnregisterModule("Pedigree");
}


namespace {

// The whole text must match, while caption, buttons and position are ignored. Since earlier
// messages stay in the sink, a true answer says that the text was shown at some time since the
// last clear, not that it was the latest.
bool Shown(const ClRecordingMessageSink &sink, const std::string &text)
{
    for (const St_ShownMessage &message : sink.shown)
        if (message.text == text)
            return true;
    return false;
}

// Walks the shown family's graph and returns the first node whose person has exactly this name, or
// null. Nodes without a person are skipped. The node belongs to the graph, so the pointer must not
// be used once that node is deleted.
St_GraphNode *NodeNamed(TPedEditFrame &frame, const std::string &name)
{
    for (int i = 0; i < frame.graph.GetCount(); ++i) {
        auto *node = static_cast<St_GraphNode *>(frame.graph.GetItem(i));
        if (node->person && node->person->base.name == name)
            return node;
    }
    return nullptr;
}

// What file(1) says of the file's content.
std::string FileKind(const std::string &path)
{
    std::string kind;
    // The option -b leaves the file name out of the answer, so the tests can compare from the
    // first character. The quotes keep a path with blanks together as one argument. If the command
    // cannot be started the text stays empty and the comparison in the test fails.
    if (FILE *pipe = popen(("file -b '" + path + "'").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            kind += buffer;
        pclose(pipe);
    }
    return kind;
}

QPoint CentreOf(const TPedigreeFrame &frame, const St_GraphNode &node)
{
    // A node's bounds are in graph coordinates, and the frame's offsets turn them into those of
    // the paint box. With left 40, right 70 and offsetX 10 the x value is 55 + 10 = 65. The point
    // holds for the present layout only, so it is worked out again after a resize.
    return {(node.left + node.right) / 2 + frame.offsetX, (node.top + node.bottom) / 2 + frame.offsetY};
}

} // namespace

TEST_F(PedigreeWindowTest, OpeningBindsPersonsToTheRealRuns)
{
    auto window = MakeWindow();
    ASSERT_EQ(window->lstSamples->topLevelItemCount(), 2);
    EXPECT_EQ(window->lstSamples->topLevelItem(0)->text(2), "Positive Control.fsa");
    // Column 0 is the row's running number, column 1 the person bound to the sample, column 2 the
    // file name.
    EXPECT_EQ(window->lstSamples->topLevelItem(1)->text(0), "2");
    OpenFamily(*window);
    EXPECT_EQ(loadAsked, 1);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(window->windowTitle().toStdString(), "Pedigree Edit - " + loadPed);
    ASSERT_EQ(window->cbPedigrees->count(), 2);
    EXPECT_EQ(window->cbPedigrees->itemText(0), "1 - Family 1 - F1");
    EXPECT_EQ(window->pnlPedigrees->text(), "Family (1/2):");
    ASSERT_EQ(window->GetCurrentFamily(), window->manager.GetFamily(0));
    // The graph holds the five persons of F1 alone; Q1 belongs to F2, which is in the family box
    // but not drawn.
    EXPECT_EQ(window->editor->graph.GetCount(), 5);
    St_GraphNode *p3 = NodeNamed(*window->editor, "P3");
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(p3->person->sample, SharedRuns::Get().positive.get());
    // P3 is the third person of F1, hence "3". Nobody is bound to the ladder, so its cell in the
    // next check is blank.
    EXPECT_EQ(window->lstSamples->topLevelItem(0)->text(1), "3");
    EXPECT_EQ(window->lstSamples->topLevelItem(1)->text(1), "");
    // The markers of the first sample's panel, "All Markers" first.
    EXPECT_EQ(window->cdPedMarker->itemText(0), "All Markers");
    EXPECT_EQ(window->cdPedMarker->count(), SharedRuns::Get().panel->Loci.GetCount() + 1);
    // Names instead of numbers, in the list and on the symbols.
    window->tbSwitchNodeShow->setChecked(true);
    // The handler is called directly because setChecked from code emits no clicked signal. The
    // other tests call their handlers for the same reason.
    window->tbSwitchNodeShowClick();
    EXPECT_EQ(window->lstSamples->topLevelItem(0)->text(1), "P3");
    EXPECT_EQ(window->tbSwitchNodeShow->toolTip(), "Show Individual ID");
    // Searching hovers the person's node and selects its parents.
    window->edSearch->setText("P3");
    // The search sets the hovered node, the selection and the person's information text in one
    // step. The cast to St_GraphNode below is needed because father is held as the more general
    // node type, which has no selected flag of its own here.
    window->btnSearchClick();
    EXPECT_EQ(window->editor->GetHoverNode(), p3);
    EXPECT_TRUE(p3->selected);
    EXPECT_TRUE(static_cast<St_GraphNode *>(p3->father)->selected);
    EXPECT_NE(window->memoPersonInfo->toPlainText().indexOf("Sample File: Positive Control.fsa"), -1);
    window->edSearch->setText("nobody");
    window->btnSearchClick();
    EXPECT_TRUE(Shown(sink, "No individule is matched to the string!"));
}

TEST_F(PedigreeWindowTest, TheIndividualColumnShowsItsCaptionAndLabelsWhole)
{
    auto window = MakeWindow();
    QTreeWidget &list = *window->lstSamples;
    const QStyle &style = *list.style();
    // The header and the cells draw their texts inside these margins.
    const int headerMargins = 2 * style.pixelMetric(QStyle::PM_HeaderMargin, nullptr, list.header());
    // Qt's item views inset a cell's text on both sides by the focus frame margin plus one pixel.
    // With a margin of 2 that makes 2 * (2 + 1) = 6 pixels the column needs beyond the text's own
    // width.
    const int cellMargins = 2 * (style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const std::string proband = "P3 Proband of the Family";
    // The texts are functions so that they are read in the loop, after the long name has reached
    // the list. Caption and cell are each measured with the font of the widget that draws them,
    // since the header's may differ from the list's.
    const struct {
        const char *what;
        std::function<QString()> text;
        const QWidget &in;
        int margins;
    } cases[] = {
        {"caption", [&] { return list.headerItem()->text(1); }, *list.header(), headerMargins},
        {"name", [&] { return list.topLevelItem(0)->text(1); }, list, cellMargins},
    };
    window->resize(1600, 1000);
    window->show();
    OpenFamily(*window);
    // The name is written straight into the person, which tells the window nothing. Switching to
    // names afterwards makes the list write its labels again and choose the column width for the
    // long one.
    NodeNamed(*window->editor, "P3")->person->base.name = proband;
    window->tbSwitchNodeShow->setChecked(true);
    window->tbSwitchNodeShowClick();
    ASSERT_EQ(list.topLevelItem(0)->text(1).toStdString(), proband);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = c.text();
        EXPECT_GE(list.columnWidth(1), QFontMetrics(c.in.font()).horizontalAdvance(text) + c.margins)
            << text.toStdString();
    }
    EXPECT_GE(list.columnWidth(1), 60) << "the least width";
    QApplication::processEvents();
    SaveScreenshot(*window, "pedigree_samples_individual_1600");
    window->resize(940, 640);
    // The resize only takes full effect once pending layout and paint events have run, so they are
    // handled before the picture is taken.
    QApplication::processEvents();
    SaveScreenshot(*window, "pedigree_samples_individual_940");
}

TEST_F(PedigreeWindowTest, SelectedPersonsShowTheirChartsWithConflictBoxes)
{
    auto window = MakeWindow();
    OpenFamily(*window);
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();
    TPedEditFrame &frame = *window->editor;
    St_GraphNode *p3 = NodeNamed(frame, "P3");
    ASSERT_NE(p3, nullptr);
    QTreeWidgetItem *row = window->lstSamples->topLevelItem(0);
    // The row keeps its picture's index under UserRole + 1. An open chart raises that index by
    // one, so the value before the selection is kept for both the raised and the restored state.
    const int image = row->data(0, Qt::UserRole + 1).toInt();
    frame.SelectNode(p3, true, true);
    ASSERT_EQ(window->viewer->GetChartCount(), 1);
    EXPECT_EQ(window->pageEdit->currentWidget(), window->tabCharts);
    EXPECT_EQ(row->data(0, Qt::UserRole + 1).toInt(), image + 1);
    EXPECT_FALSE(window->viewer->QcPlot()->isVisible());
    // One chart takes the whole height.
    auto *chart = dynamic_cast<TPedigreeChartFrame *>(window->viewer->GetChart(0));
    ASSERT_NE(chart, nullptr);
    // A hidden scroll bar still reports a height though it takes no room, so it has to count as 0.
    // With a viewer of 600 and a visible bar of 16 the single chart must be 600 - 16 - 2 = 582
    // high.
    const int scrollBar = window->viewer->XScrollBar()->isHidden() ? 0 : window->viewer->XScrollBar()->height();
    EXPECT_EQ(chart->height(), window->viewer->height() - scrollBar - 2);

    // A conflict at the first marker boxes it in red, in the mode's codes.
    const ClPanel &panel = *SharedRuns::Get().panel;
    // The conflict lists hold one code for each marker of the panel, in panel order, 0 meaning no
    // conflict. Both lists are given their full length because the mode decides which of them the
    // chart reads.
    p3->conflicts.parents.assign(static_cast<std::size_t>(panel.Loci.GetCount()), 0);
    p3->conflicts.siblings.assign(static_cast<std::size_t>(panel.Loci.GetCount()), 0);
    int fga = 0;
    // FGA is found by its title. The loop stops at the last marker even when no title fits, so the
    // index is valid for a panel with at least one marker.
    while (fga + 1 < panel.Loci.GetCount() && panel.Loci.GetItem(fga)->GetMarkerTitle() != "FGA")
        ++fga;
    p3->conflicts.parents[static_cast<std::size_t>(fga)] = 1;
    const ClFixedTextMetrics metrics(1, 10);
    // Draws the markers anew into an empty list at each call, so the count follows the conflict
    // mode in force at that moment. Each framed red rectangle adds 1, anything else 0.
    auto redBoxes = [&] {
        TOverlayList items;
        chart->DrawMarkers(chart->Geometry(), metrics, items);
        int red = 0;
        for (const St_OverlayItem &item : items)
            red += item.Kind == St_OverlayItem::Rect && item.Framed && item.Fill == OverlayColors::Red;
        return red;
    };
    EXPECT_EQ(redBoxes(), 1);
    // Mode 0 reads the parents' codes, where FGA holds 1, and gives one box. Mode 1 reads the
    // siblings' codes, which are all 0, and gives none.
    g_PedConflictMode = 1;
    EXPECT_EQ(redBoxes(), 0);
    g_PedConflictMode = 0;
    // The codes and the mode were changed behind the window's back, so the chart must be told to
    // repaint before the pictures are taken.
    chart->RepaintChart();
    QApplication::processEvents();
    SaveScreenshot(*window, "pedigree_charts_1600x1000");
    window->resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(*window, "pedigree_charts_940x640");
    // Deselecting closes the chart and puts the image back.
    frame.SelectNode(p3, false, true);
    EXPECT_EQ(window->viewer->GetChartCount(), 0);
    EXPECT_EQ(row->data(0, Qt::UserRole + 1).toInt(), image);
}

TEST_F(PedigreeWindowTest, SavingWritesBinNumbersAndReopensTheSameBinding)
{
    auto window = MakeWindow();
    OpenFamily(*window);
    // Numbered-alleles loci for every panel marker.
    const ClPanel &panel = *SharedRuns::Get().panel;
    // One description is added per marker in panel order, so description m belongs to marker m.
    // Its allele count is the number of bins the panel has for that marker.
    for (int m = 0; m < panel.Loci.GetCount(); ++m) {
        auto *locus = new St_LociDesc_NumAlleles;
        locus->name = panel.Loci.GetItem(m)->GetMarkerTitle();
        locus->alleleCount = panel.Loci.GetItem(m)->GetCount();
        window->manager.parameters.lociDescriptions.Add(locus);
    }
    // The third name, for the parameter file, is left empty, so the window is asked to write just
    // the pedigree and the sample map.
    saveNames = {folder.File("saved.PRE"), folder.File("saved.smp"), ""};
    ASSERT_TRUE(window->tbSavePedigreeClick());
    EXPECT_EQ(suggested.pedigreeFile, loadPed);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_FALSE(window->IsModified());
    const std::string map = ReadFileText(saveNames.sampleMapFile);
    EXPECT_NE(map.find("F1\tP3\tPositive Control.fsa\r\n"), std::string::npos);
    // Persons without a sample keep their file columns.
    const std::string pre = ReadFileText(saveNames.pedigreeFile);
    // P1 was read as sex 1, status 2 and the alleles 1 and 2 for a single marker. These come back
    // unchanged, and the panel's next marker, for which the file had no columns, is filled with 0
    // and 0.
    EXPECT_NE(pre.find("F1\tP1\t0\t0\t1\t2\t1\t2\t0\t0\t"), std::string::npos);

    // A copy of P3's alleles as they were written, taken for comparison with the second window's.
    // Within this test the name hides the fixture's member saved, which holds the dialogs.
    const std::vector<St_MarkerAlleleType> saved = window->manager.GetFamily(0)->GetPerson(2)->fileGenotype;
    // The second window works on the same sample list while the first is still open. It gets its
    // families from the saved files alone, so what it shows was really written.
    auto reopened = MakeWindow();
    loadPed = saveNames.pedigreeFile;
    loadSmp = saveNames.sampleMapFile;
    reopened->tbOpenPedigreeClick();
    ASSERT_EQ(reopened->manager.GetFamilyCount(), 2);
    const St_PedPerson *child = reopened->manager.GetFamily(0)->GetPerson(2);
    EXPECT_EQ(child->sample, SharedRuns::Get().positive.get());
    ASSERT_EQ(child->fileGenotype.size(), saved.size());
    for (std::size_t k = 0; k < saved.size(); ++k)
        EXPECT_EQ(child->fileGenotype[k].alleles, saved[k].alleles) << k;
    // Without this check the comparison above would also pass if both sides held nothing but "0",
    // that is, if no call had reached the file at all.
    EXPECT_NE(saved[0].alleles.front(), "0");
}

TEST_F(PedigreeWindowTest, AFailedSaveIsReportedAndStopsTheOpen)
{
    auto window = MakeWindow();
    OpenFamily(*window);
    // Marks the family as changed without an actual edit, which is enough for the window to ask
    // before it opens another file.
    window->NodeChanged(nullptr);
    EXPECT_TRUE(window->IsModified());
    // The folder of the pedigree file does not exist, so the save fails at its first step. The
    // sample map's path could be written and plays no part in the failure.
    saveNames = {folder.File("no-such-folder/x.PRE"), folder.File("x.smp"), ""};
    sink.answers = {En_MsgResult::Yes};
    window->tbOpenPedigreeClick();
    ASSERT_GE(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0].text, "Data changed,do you want to save it?");
    EXPECT_EQ(sink.shown[0].buttons, En_MsgButtons::YesNoCancel);
    // The message is built from the path, the step that failed and the system's reason, so the
    // text names the pedigree file the test asked for.
    EXPECT_EQ(sink.shown[1].text, "Error happened when saving pedigree files!\n\n" + saveNames.pedigreeFile +
                                      ": create temporary file: No such file or directory");
    EXPECT_EQ(sink.shown[1].caption, "Error");
    // The count is still 1 from OpenFamily: after a failed save the window must not go on to ask
    // for the next file, or the unsaved changes would be lost. They are still marked as changed in
    // the next check.
    EXPECT_EQ(loadAsked, 1);
    EXPECT_TRUE(window->IsModified());
    // Cancel stops as well; No goes on without saving.
    sink.shown.clear();
    sink.answers = {En_MsgResult::Cancel};
    window->tbOpenPedigreeClick();
    EXPECT_EQ(loadAsked, 1);
    sink.answers = {En_MsgResult::No};
    window->tbOpenPedigreeClick();
    EXPECT_EQ(loadAsked, 2);
    // Of the three answers only Yes led to the save dialog; Cancel and No must not add to the
    // count.
    EXPECT_EQ(saveAsked, 1);
}

TEST_F(PedigreeWindowTest, LoadFailuresAndFamilySwitches)
{
    auto window = MakeWindow();
    loadPed = folder.File("empty.PRE");
    // The line stops after the sex column, one field short of the shortest line in FamilyFile, so
    // no person can be read from it.
    WriteFileText(loadPed, "F1 P1 0 0 1\n");
    window->tbOpenPedigreeClick();
    EXPECT_TRUE(Shown(sink, "No pedigree data has been read!"));
    loadPed = folder.File("missing.PRE");
    window->tbOpenPedigreeClick();
    EXPECT_TRUE(Shown(sink, "Error encountered when loading pedigree file!\n" + loadPed +
                                ": cannot open the file: No such file or directory"));
    EXPECT_EQ(window->windowTitle(), "Pedigree Edit");
    // Nothing has been loaded so far, so saving is refused with a message and has no family to
    // write.
    window->tbSavePedigreeClick();
    EXPECT_TRUE(Shown(sink, "No family exists!"));

    OpenFamily(*window);
    // An edit, then another family: No discards it.
    NodeNamed(*window->editor, "P1")->person->base.name = "Renamed";
    window->NodeChanged(nullptr);
    sink.shown.clear();
    sink.answers = {En_MsgResult::No};
    // The index is set first, since the handler reads the newly chosen family from the box. The
    // check for one message below also shows that the two steps together ask the question just
    // once.
    window->cbPedigrees->setCurrentIndex(1);
    window->cbPedigreesChange();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Family F1 changed,accept modification?");
    // The name was changed in the person itself, so finding "P1" here means that answering No put
    // the family's earlier data back, not merely that the mark was cleared.
    EXPECT_EQ(window->manager.GetFamily(0)->GetPerson(0)->base.name, "P1");
    EXPECT_EQ(window->pnlPedigrees->text(), "Family (2/2):");
    EXPECT_FALSE(window->IsModified());
    // A new family joins the file; a new file replaces it.
    window->miNewFamilyClick();
    EXPECT_EQ(window->manager.GetFamilyCount(), 3);
    EXPECT_EQ(window->manager.GetFamily(2)->GetName(), "3");
    EXPECT_TRUE(window->IsFileModified());
    sink.answers = {En_MsgResult::No};
    window->tbNewPedigreeClick();
    EXPECT_EQ(window->manager.GetFamilyCount(), 1);
    EXPECT_EQ(window->windowTitle(), "Pedigree Edit - New File");
    EXPECT_EQ(window->editor->graph.GetCount(), 1);
}

TEST_F(PedigreeWindowTest, ACustomLayoutFileIsReadThroughTheChooser)
{
    auto window = MakeWindow();
    loadPed = folder.File("custom.txt");
    WriteFileText(loadPed, "p1;f1;2\np2;f1;1\n");
    int asked = 0;
    // Stands in for the format dialog and describes the file as the user would. The handler refers
    // to a local counter, and TearDown removes it before another test can reach it.
    PedigreeDialogs().ChooseFileFormat = [&](St_PedigreeFileFormat &layout, std::istream &, QWidget *) {
        ++asked;
        layout.SetSeparators(";");
        // Each entry gives the role of the column at that place: column 0 is role 1, the person,
        // column 1 role 0, the family, column 2 role 4, the sex. The line "p1;f1;2" thus gives
        // person p1 of family f1 with sex 2.
        layout.roles = {1, 0, 4};
        return true;
    };
    window->tbOpenPedigreeClick();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(window->manager.GetFamilyCount(), 1);
    const ClPedigree &family = *window->manager.GetFamily(0);
    EXPECT_EQ(family.GetName(), "f1");
    ASSERT_EQ(family.GetPersonCount(), 2);
    EXPECT_EQ(family.GetPerson(0)->base.name, "p1");
    EXPECT_EQ(family.GetPerson(0)->base.sex, 2);
    // Cancelling the chooser reads nothing and keeps the family.
    PedigreeDialogs().ChooseFileFormat = [](St_PedigreeFileFormat &, std::istream &, QWidget *) { return false; };
    window->tbOpenPedigreeClick();
    EXPECT_TRUE(Shown(sink, "No pedigree data has been read!"));
    // The earlier family must survive a cancelled opening, so the window may drop its data only
    // after something has been read.
    EXPECT_EQ(window->manager.GetFamilyCount(), 1);
    EXPECT_EQ(window->GetCurrentFamily(), window->manager.GetFamily(0));
}

TEST_F(PedigreeWindowTest, TheConflictModeSwitchesCodesAndHints)
{
    auto window = MakeWindow();
    EXPECT_EQ(window->tbConflictMode->toolTip(), "Show Conflict With Parents");
    window->tbConflictModeClick();
    EXPECT_EQ(g_PedConflictMode, 1);
    EXPECT_EQ(window->tbConflictMode->toolTip(), "Show Conflict With Sibling");
    window->tbConflictModeClick();
    EXPECT_EQ(g_PedConflictMode, 0);
    // Without a panel the parameters are refused.
    ClSampleArray none;
    // The panel is taken from the samples, so an empty list leaves the window without one. It is a
    // separate window, because the first one has the runs of the fixture.
    TPedigreeEditDlg empty(nullptr, nullptr, &none);
    empty.tbLociDescriptionClick();
    EXPECT_TRUE(Shown(sink, "There is no panel in current project!"));
}

namespace {

// A small family over a test panel: a child whose mother's call at D2 cannot
// have given it either allele.
class ConflictFamilyTest : public PedigreeWindowTest {
protected:
    // The base set-up comes first, since opening the file below needs the replaced LoadFiles. The
    // file names its samples itself through the Smp: entries, so loadSmp stays empty and no map is
    // read.
    void SetUp() override
    {
        PedigreeWindowTest::SetUp();
        panel = MakeTestPanel({"D1", "D2", "D3"});
        using V = std::vector<std::vector<std::string>>;
        father = MakeCalledSample("/runs/father.fsa", panel.get(), V{{"12", "13"}, {"12", "13"}, {"8"}});
        // One inner list holds the calls of one marker. At D2 the child has 12 and 14: the
        // father's 12/13 explains the 12, but the mother's 15/16 explains neither. D1 and D3 fit
        // both parents, so D2 is the only conflict.
        mother = MakeCalledSample("/runs/mother.fsa", panel.get(), V{{"14", "15"}, {"15", "16"}, {"9"}});
        child = MakeCalledSample("/runs/child.fsa", panel.get(), V{{"12", "14"}, {"12", "14"}, {"8", "9"}});
        spare = MakeCalledSample("/runs/spare.fsa", panel.get(), V{{"12"}, {"13"}, {"8"}});
        // The order fixes the rows the tests ask for: father 0, mother 1, child 2, spare 3. The
        // spare is named by no person in the file and is free to be dropped on one.
        list.GetVector() = {father.get(), mother.get(), child.get(), spare.get()};
        loadPed = folder.File("trio.PRE");
        WriteFileText(loadPed, "T1 Dad 0 0 1 1 Smp: father.fsa\n"
                           "T1 Mum 0 0 2 1 Smp: mother.fsa\n"
                           "T1 Kid Dad Mum 1 2 Smp: child.fsa\n"
                           "T1 Sis Dad Mum 2 0\n"
                           "T1 Gran 0 0 2 1\n");
        window = std::make_unique<TPedigreeEditDlg>(nullptr, nullptr, &list);
        window->tbOpenPedigreeClick();
    }
    void TearDown() override
    {
        // The window goes first, because its nodes and charts refer to the samples. The list is
        // then emptied so that it does not delete what the smart pointers own, and the shared
        // dialogs are restored last.
        window.reset();
        list.GetVector().clear();
        PedigreeWindowTest::TearDown();
    }
    // Declared before the samples, so it is destroyed after them; they were made with a pointer to
    // it.
    std::unique_ptr<ClPanel> panel;
    std::unique_ptr<ClSample> father, mother, child, spare;
    ClSampleArray list;
    std::unique_ptr<TPedigreeEditDlg> window;
};

} // namespace

TEST_F(ConflictFamilyTest, TheChildIsMarkedAndItsMarkerListShown)
{
    TPedEditFrame &frame = *window->editor;
    St_GraphNode *kid = NodeNamed(frame, "Kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_TRUE(kid->conflict);
    EXPECT_FALSE(NodeNamed(frame, "Dad")->conflict);
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();
    const QPoint centre = CentreOf(frame, *kid);
    // The handler is called with paint box coordinates, as a real move over the symbol would do
    // it. Entering a symbol with a conflict opens the small list of the markers concerned.
    frame.PaintBoxMouseMove(centre.x(), centre.y());
    EXPECT_EQ(frame.GetHoverNode(), kid);
    ASSERT_TRUE(frame.pnlMarkerList->isVisible());
    ASSERT_EQ(frame.lstConflictList->count(), 1);
    EXPECT_EQ(frame.lstConflictList->item(0)->text(), "D2");
    EXPECT_FALSE(frame.pnlEmpty->isVisible());
    // The symbol is drawn red.
    const St_PedDrawing drawing = frame.GetDrawing();
    for (const St_PedSymbol &symbol : drawing.symbols)
        EXPECT_EQ(symbol.penColour, symbol.node == kid ? PedRed : PedBlack);
    QApplication::processEvents();
    SaveScreenshot(*window, "pedigree_window_1600x1000");
    window->resize(940, 640);
    QApplication::processEvents();
    // The pointer first leaves the symbol, so that the next move enters it afresh and the marker
    // list is placed for the smaller window.
    frame.PaintBoxMouseMove(0, 0);
    const QPoint moved = CentreOf(frame, *kid);
    frame.PaintBoxMouseMove(moved.x(), moved.y());
    QApplication::processEvents();
    SaveScreenshot(*window, "pedigree_window_940x640");
    // Clicking the marker selects the parents and picks the marker.
    frame.lstConflictList->setCurrentRow(0);
    frame.ListViewClick(frame.lstConflictList);
    EXPECT_TRUE(NodeNamed(frame, "Dad")->selected);
    EXPECT_TRUE(NodeNamed(frame, "Mum")->selected);
    // Entry 0 is "All Markers", so D1 is entry 1 and D2 entry 2, one more than the marker's place
    // in the panel.
    EXPECT_EQ(window->cdPedMarker->currentIndex(), 2);
    // The sibling mode finds no sibship conflict at D2.
    window->tbConflictModeClick();
    EXPECT_FALSE(kid->conflict);
}

TEST_F(ConflictFamilyTest, FourChartsFillThePageThreeAtATime)
{
    window->resize(1600, 1000);
    window->show();
    TPedEditFrame &frame = *window->editor;
    // The spare sample goes to Gran, so that four persons hold samples.
    window->lstSamples->setCurrentItem(window->lstSamples->topLevelItem(3));
    St_GraphNode *gran = NodeNamed(frame, "Gran");
    frame.PaintBoxDragDrop(window->lstSamples, CentreOf(frame, *gran).x(), CentreOf(frame, *gran).y());
    for (const char *name : {"Dad", "Mum", "Kid", "Gran"})
        frame.SelectNode(NodeNamed(frame, name), true, true);
    QApplication::processEvents();
    ASSERT_EQ(window->viewer->GetChartCount(), 4);
    const int scrollBar = window->viewer->XScrollBar()->isHidden() ? 0 : window->viewer->XScrollBar()->height();
    // At most three charts share the height, and a fourth lies below the visible part. With a
    // viewer of 620 and a bar of 18 a chart is (620 - 18 - 2) / 3 = 200 high, and the four start
    // at 1, 201, 401 and 601.
    const int height = (window->viewer->height() - scrollBar - 2) / 3;
    for (int i = 0; i < 4; ++i) {
        const QWidget *chart = TChartContainFrame::WidgetOf(window->viewer->GetChart(i));
        EXPECT_EQ(chart->height(), height) << i;
        EXPECT_EQ(chart->y(), 1 + i * height) << i;
    }
}

TEST_F(ConflictFamilyTest, ClicksSelectAndTheCloseQuestionHasItsBlank)
{
    window->resize(1600, 1000);
    window->show();
    QApplication::processEvents();
    TPedEditFrame &frame = *window->editor;
    St_GraphNode *kid = NodeNamed(frame, "Kid"), *sis = NodeNamed(frame, "Sis");
    // Ctrl and a left click toggle one symbol.
    QTest::mouseClick(frame.PedPaintBox, Qt::LeftButton, Qt::ControlModifier, CentreOf(frame, *sis));
    EXPECT_TRUE(sis->selected);
    QTest::mouseClick(frame.PedPaintBox, Qt::LeftButton, Qt::ControlModifier, CentreOf(frame, *sis));
    EXPECT_FALSE(sis->selected);
    // A double click selects the parents, or the siblings in the sibling mode.
    QTest::mouseDClick(frame.PedPaintBox, Qt::LeftButton, Qt::NoModifier, CentreOf(frame, *kid));
    EXPECT_TRUE(NodeNamed(frame, "Dad")->selected);
    EXPECT_FALSE(sis->selected);
    window->tbConflictModeClick();
    // The mode is now that of the siblings. The double click replaces the earlier selection
    // instead of adding to it, so Dad must lose his mark while Sis gains hers.
    QTest::mouseDClick(frame.PedPaintBox, Qt::LeftButton, Qt::NoModifier, CentreOf(frame, *kid));
    EXPECT_TRUE(sis->selected);
    EXPECT_FALSE(NodeNamed(frame, "Dad")->selected);
    window->tbConflictModeClick();

    window->NodeChanged(nullptr);
    sink.shown.clear();
    sink.answers = {En_MsgResult::No};
    window->close();
    // Closing offers Yes and No without Cancel, and its text has a blank after the comma, unlike
    // the question asked before opening a file. No closes the window without a save dialog.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Data changed, do you want to save it?");
    EXPECT_EQ(sink.shown[0].buttons, En_MsgButtons::YesNo);
    EXPECT_EQ(saveAsked, 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ConflictFamilyTest, AlleleEditsInAChartCheckAgainAndTellTheMainWindow)
{
    int told = 0;
    // A second window over the same samples, with a callback for the main window in its second
    // argument. It reads the file into a graph of its own, so the nodes used below must come from
    // watched and not from the fixture's window.
    TPedigreeEditDlg watched(nullptr, [&] { ++told; }, &list);
    watched.tbOpenPedigreeClick();
    TPedEditFrame &frame = *watched.editor;
    St_GraphNode *kid = NodeNamed(frame, "Kid");
    ASSERT_TRUE(kid->conflict);
    frame.SelectNode(kid, true, true);
    ASSERT_EQ(watched.viewer->GetChartCount(), 1);
    // The mother's D2 call becomes 14: the child's allele can come from her.
    mother->AlleleData.ActiveMarkerPeaks[1][0]->SetAlleleName("14");
    mother->AlleleData.ActiveMarkerPeaks[1][0]->Position = 140;
    // The data were changed directly, so the viewer is told by hand that its chart's alleles
    // changed. This has to check the whole family again, although the changed sample is the
    // mother's and the open chart the child's.
    watched.viewer->OnChartAllelesChanged(dynamic_cast<TAlleleChartFrame *>(watched.viewer->GetChart(0)));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(kid->conflict);
}

TEST_F(ConflictFamilyTest, DeletingAPersonClosesItsChart)
{
    TPedEditFrame &frame = *window->editor;
    St_GraphNode *kid = NodeNamed(frame, "Kid");
    frame.SelectNode(kid, true, true);
    ASSERT_EQ(window->viewer->GetChartCount(), 1);
    QTreeWidgetItem *row = window->lstSamples->topLevelItem(2);
    EXPECT_EQ(row->data(0, Qt::UserRole + 1).toInt(), PedSampleImageIndex(*child) + 1);
    // The delete command works on the hovered node, so that node has to be set first. After the
    // command kid is dangling and only the sample and its row may be looked at.
    frame.SetHoverNode(kid);
    frame.miDeleteNodeClick();
    EXPECT_EQ(window->viewer->GetChartCount(), 0);
    EXPECT_EQ(row->data(0, Qt::UserRole + 1).toInt(), PedSampleImageIndex(*child));
    EXPECT_EQ(row->text(1), "");
    EXPECT_TRUE(window->GetCurrentFamily()->modified);
    // The kept window goes with its open charts.
    frame.SelectNode(NodeNamed(frame, "Dad"), true, true);
    ASSERT_EQ(window->viewer->GetChartCount(), 1);
    // Destroying the window while a chart is open is the check itself. TearDown resets the pointer
    // again, which does nothing once it is null.
    window.reset();
}

TEST_F(ConflictFamilyTest, APanelChangeRefillsTheMarkersAndTheParametersUseThePanel)
{
    window->SelectMarker(2);
    EXPECT_EQ(window->cdPedMarker->currentIndex(), 2);
    // The event makes the window fill its marker box again: three markers and "All Markers" make 4
    // entries. The earlier choice, entry 2, is given up for entry 0, and Kid's conflict mark must
    // still stand.
    AppEvents.PanelChanged.Raise(panel.get());
    EXPECT_EQ(window->cdPedMarker->count(), 4);
    EXPECT_EQ(window->cdPedMarker->currentIndex(), 0);
    EXPECT_TRUE(NodeNamed(*window->editor, "Kid")->conflict);
    const ClPanel *given = nullptr;
    // Checks by address that the dialog gets the window's own parameters, so that changes made in
    // it reach the window, and the panel of the samples.
    PedigreeDialogs().LociDescription = [&](St_PedParameter &parameters, const ClPanel &shown, QWidget *) {
        given = &shown;
        EXPECT_EQ(&parameters, &window->manager.parameters);
        return true;
    };
    window->tbLociDescriptionClick();
    EXPECT_EQ(given, panel.get());
}

TEST_F(ConflictFamilyTest, DropsMoveSamplesAndGoneSamplesClearTheirCodes)
{
    TPedEditFrame &frame = *window->editor;
    St_GraphNode *kid = NodeNamed(frame, "Kid"), *sis = NodeNamed(frame, "Sis");
    frame.resize(800, 600);
    // Only a drag from the sample list is taken, and only over a symbol.
    window->lstSamples->setCurrentItem(window->lstSamples->topLevelItem(2));
    // The position is a valid one, over Sis, but the drag comes from the window itself. The next
    // call has the right source and a point outside every symbol, so each of the two conditions is
    // tried alone.
    EXPECT_FALSE(frame.PaintBoxDragOver(window.get(), CentreOf(frame, *sis).x(), CentreOf(frame, *sis).y()));
    EXPECT_FALSE(frame.PaintBoxDragOver(window->lstSamples, -100, -100));
    EXPECT_TRUE(frame.PaintBoxDragOver(window->lstSamples, CentreOf(frame, *sis).x(), CentreOf(frame, *sis).y()));
    frame.PaintBoxDragDrop(window->lstSamples, CentreOf(frame, *sis).x(), CentreOf(frame, *sis).y());
    EXPECT_EQ(sis->person->sample, child.get());
    // A sample belongs to one person at a time, so dropping it on Sis takes it from Kid.
    EXPECT_EQ(kid->person->sample, nullptr);
    EXPECT_TRUE(window->GetCurrentFamily()->modified);
    // The conflict went with the sample.
    EXPECT_FALSE(kid->conflict);
    // Sis has the same parents as Kid, so the child's calls clash with the mother's at D2 for her
    // as well. Kid has no calls left and loses the mark.
    EXPECT_TRUE(sis->conflict);
    EXPECT_EQ(window->lstSamples->topLevelItem(2)->text(1), QString::number(sis->GetNumber()));
}

TEST_F(ConflictFamilyTest, EditCommandsRefuseWhatCannotBeDone)
{
    TPedEditFrame &frame = *window->editor;
    frame.resize(800, 600);
    St_GraphNode *gran = NodeNamed(frame, "Gran");
    ASSERT_NE(gran, nullptr);
    frame.SetHoverNode(gran);
    frame.PopupMenu1Popup();
    EXPECT_FALSE(frame.miAddChild->isEnabled());
    EXPECT_FALSE(frame.miOpenParent->isEnabled());
    EXPECT_TRUE(frame.miAddMate->isEnabled());
    // The menu entry is disabled, but the handler can still be called and has to refuse by itself:
    // Gran has no mate to be the other parent.
    frame.miAddChildClick();
    EXPECT_TRUE(Shown(sink, "Add a mate first please"));
    // A cancelled mate leaves the graph as it was; an accepted one joins it.
    const int count = frame.graph.GetCount();
    // Mode 3 is the adding of a mate. Gran's sex is 2, so the new node must already come with sex
    // 1. The answer false cancels, and the node made for the dialog must not stay in the graph.
    PedigreeDialogs().EditPerson = [](const std::vector<ClSample *> *, St_GraphNode *node, int mode, ClPedGraph *,
                                      QWidget *) {
        EXPECT_EQ(mode, 3);
        EXPECT_EQ(node->GetSex(), 1);
        return false;
    };
    frame.miAddMateClick();
    EXPECT_EQ(frame.graph.GetCount(), count);
    PedigreeDialogs().EditPerson = [](const std::vector<ClSample *> *, St_GraphNode *node, int, ClPedGraph *,
                                      QWidget *) {
        node->person->base.name = "Grandad";
        return true;
    };
    frame.miAddMateClick();
    EXPECT_EQ(frame.graph.GetCount(), count + 1);
    ASSERT_NE(NodeNamed(frame, "Grandad"), nullptr);
    EXPECT_EQ(gran->spouse, NodeNamed(frame, "Grandad"));
    // Deleting a branch keeps the rest; the last node stays.
    frame.SetHoverNode(NodeNamed(frame, "Dad"));
    frame.miDeleteNodeClick();
    // Kid hangs below Dad and goes with him. The hovered node was deleted too, so the frame must
    // forget it, or a later command would work on a dangling pointer.
    EXPECT_EQ(NodeNamed(frame, "Kid"), nullptr);
    EXPECT_EQ(frame.GetHoverNode(), nullptr);
    // One deletion may take several nodes along, so the last index is worked out anew in each
    // round. The loop ends only because each command removes at least one node while more than one
    // is left.
    while (frame.graph.GetCount() > 1) {
        frame.SetHoverNode(static_cast<St_GraphNode *>(frame.graph.GetItem(frame.graph.GetCount() - 1)));
        frame.miDeleteNodeClick();
    }
    frame.SetHoverNode(static_cast<St_GraphNode *>(frame.graph.GetItem(0)));
    frame.miDeleteNodeClick();
    EXPECT_TRUE(Shown(sink, "Only one node is left. You can't delete it!"));
    EXPECT_EQ(frame.graph.GetCount(), 1);
}

TEST_F(ConflictFamilyTest, TheImageExportSavesPngAndBmpAndReportsFailures)
{
    TPedEditFrame &frame = *window->editor;
    frame.resize(600, 400);
    frame.RefreshView();
    // The chooser is shared by all pedigree frames and is not restored by the fixture's TearDown.
    // The replacement refers to locals of this test, so it must be put back before the test
    // returns.
    const auto savedChooser = TPedigreeFrame::ChooseImageFile();
    std::string chosen;
    int filter = 2;
    TPedigreeFrame::ChooseImageFile() = [&](QWidget *, std::string &path, int &filterIndex) {
        path = chosen;
        filterIndex = filter;
        return !chosen.empty();
    };
    chosen = folder.File("family.png");
    EXPECT_TRUE(frame.ExportImage());
    // The first eight bytes of a PNG file are its fixed signature. The bytes are checked here and
    // then the file command is asked, so the format does not rest on the name's ending.
    EXPECT_EQ(ReadFileText(chosen).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(FileKind(chosen).substr(0, 14), "PNG image data");
    chosen = folder.File("family.bmp");
    filter = 1;
    EXPECT_TRUE(frame.ExportImage());
    EXPECT_EQ(ReadFileText(chosen).substr(0, 2), "BM");
    EXPECT_EQ(FileKind(chosen).substr(0, 10), "PC bitmap,");
    EXPECT_TRUE(sink.shown.empty());
    chosen = folder.File("no-such-folder/family.bmp");
    EXPECT_FALSE(frame.ExportImage());
    EXPECT_TRUE(Shown(sink, "Failed to save file!"));
    chosen.clear();
    // An empty name makes the chooser answer false, as if cancelled. That counts as success, so a
    // caller can tell it from the failed write above.
    EXPECT_TRUE(frame.ExportImage());
    SaveScreenshot(frame.RenderImage(), "pedigree_export");
    TPedigreeFrame::ChooseImageFile() = savedChooser;
}


namespace {

// Runs the action on the modal dialog once shown, then presses the button
// (the dialog may refuse to close); Cancel closes whatever is left.
void WhenDialogShown(std::function<void(QDialog &)> action)
{
    // A timer of 0 fires as soon as the dialog's event loop runs, so this must be called before
    // the dialog is opened, once for each opening. The action is copied because this function has
    // returned by then; what the action itself refers to must live until the dialog closes.
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
        // A dialog that refused to close would otherwise keep its event loop running and the test
        // would hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The text is compared with its ampersand, as in "&Ok". Without a match the result is null, which
// the callers do not check.
QPushButton *ButtonNamed(QWidget &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A man with two wives and a child of the first, over two samples whose
// amelogenin calls say female and male.
class PersonDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = MakeTestPanel({"D1", "AMEL"});
        using V = std::vector<std::vector<std::string>>;
        female = MakeCalledSample("/runs/her.fsa", panel.get(), V{{"12"}, {"X"}});
        male = MakeCalledSample("/runs/him.fsa", panel.get(), V{{"12"}, {"X", "Y"}});
        samples = {female.get(), male.get()};
        // The numbers of the parents count from 1, so Kid, with 1 and 2, is the child of Man and
        // Wife; 0 stands for no parent.
        family = MakeTestFamily({{"Man", 1, 0, 0, 2}, {"Wife", 2, 0, 0, 1}, {"Second", 2, 0, 0, 1},
                                 {"Kid", 1, 1, 2}, {"Odd", 1, 0, 0, 0}});
        graph.SetSpacing(30, 30);
        graph.SetPedigree(family.get());
        // Second has no child with Man, so this link is set by hand. It gives Man two wives, which
        // the choice of a mother depends on, and must come before the graph is arranged.
        SetMate(graph.GetItem(0), graph.GetItem(2));
        graph.Arrange();
    }
    // Persons are numbered from 1 and graph items from 0, so Node(4) is item 3, Kid. The number is
    // not checked against the count.
    St_IndNode *Node(int number) { return graph.GetItem(number - 1); }

    std::unique_ptr<ClPanel> panel;
    std::unique_ptr<ClSample> female, male;
    std::vector<ClSample *> samples;
    std::unique_ptr<ClPedigree> family;
    ClPedGraph graph{2, 2};
    ClRecordingMessageSink sink;
};

} // namespace

TEST_F(PersonDialogTest, NamesMustBeGivenAndUnique)
{
    // The cases run in this order on the same person. "wife" is accepted because names differ by
    // case, and the last case then gives back "Kid", which is checked after the loop.
    struct Case {
        const char *name;
        const char *message; // null: accepted
    } cases[] = {
        {"", "Please enter the person's name."},
        {"Wife", "The name has been used. Please change another one."},
        {"wife", nullptr},
        {"Kid", nullptr}, // its own name
    };
    for (const Case &c : cases) {
        sink.shown.clear();
        bool stayedOpen = false;
        WhenDialogShown([&](QDialog &dialog) {
            auto *edit = static_cast<TPersonEditDlg &>(dialog).edName;
            edit->setText(c.name);
            ButtonNamed(dialog, "&Ok")->click();
            // Read inside the action, since the helper closes a dialog that is still open right
            // after it. Later the two cases could not be told apart.
            stayedOpen = dialog.isVisible();
        });
        const bool ok = EditPerson(&samples, Node(4), 0, &graph);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        EXPECT_EQ(stayedOpen, c.message != nullptr) << c.name;
        if (c.message) {
            ASSERT_EQ(sink.shown.size(), 1u) << c.name;
            EXPECT_EQ(sink.shown[0].text, c.message);
            EXPECT_EQ(sink.shown[0].caption, "");
        }
    }
    EXPECT_EQ(Node(4)->person->base.name, "Kid");
    // Mode 1 is refused for Kid. No action is prepared for a dialog here, so the call has to
    // return without opening one.
    EXPECT_FALSE(EditPerson(&samples, Node(4), 1, &graph));
}

TEST_F(PersonDialogTest, AChildOfAManWithTwoWivesTakesTheChosenMother)
{
    // The new node has its father but no mother yet. It is not part of the graph's children until
    // AddChild below, so the dialog's choice can still decide which wife it belongs to.
    St_IndNode *child = graph.CreateChildNode(Node(1), nullptr);
    WhenDialogShown([&](QDialog &dialog) {
        auto &person = static_cast<TPersonEditDlg &>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Add Child");
        EXPECT_TRUE(person.rbMale->isChecked());
        EXPECT_FALSE(person.cbFather->isEnabled());
        EXPECT_EQ(person.cbFather->currentText(), "1");
        ASSERT_EQ(person.cbMother->count(), 2);
        EXPECT_TRUE(person.cbMother->isEnabled());
        EXPECT_EQ(person.cbMother->currentIndex(), 0);
        // Entry 0 is Wife and entry 1 Second, who is person 3. The dialog sets the node's mother,
        // and AddChild then writes the number 3 into the person.
        person.cbMother->setCurrentIndex(1);
        person.edName->setText("Late");
        SaveScreenshot(dialog, "pedigree_person_dialog");
        person.accept();
    });
    ASSERT_TRUE(EditPerson(&samples, child, 2, &graph));
    EXPECT_EQ(child->mother, Node(3));
    graph.AddChild(Node(1), child);
    EXPECT_EQ(child->person->mother, 3);
    EXPECT_NE(std::find(Node(3)->children.begin(), Node(3)->children.end(), child), Node(3)->children.end());
}

TEST_F(PersonDialogTest, AFatherRecordedFemaleIsShownRedAndExchanged)
{
    // The recorded sexes of Kid's parents are turned round, while the links still name Man as
    // father and Wife as mother. The dialog must notice the clash and offer the exchange.
    Node(1)->person->base.sex = 2;
    Node(2)->person->base.sex = 1;
    WhenDialogShown([&](QDialog &dialog) {
        auto &person = static_cast<TPersonEditDlg &>(dialog);
        EXPECT_TRUE(person.btnExchangeParent->isVisible());
        EXPECT_NE(person.lbFather->styleSheet().indexOf("red"), -1);
        person.btnExchangeParent->click();
        person.accept();
    });
    ASSERT_TRUE(EditPerson(&samples, Node(4), 0, &graph));
    EXPECT_EQ(Node(4)->father, Node(2));
    EXPECT_EQ(Node(4)->mother, Node(1));
    // The exchange has to reach both the node links and the numbers kept in the person, since the
    // numbers are what a pedigree file stores.
    EXPECT_EQ(Node(4)->person->father, 2);
    EXPECT_EQ(Node(4)->person->mother, 1);
}

TEST_F(PersonDialogTest, TheSampleSexIsShownAtOnceAndAppliedOnlyOnOk)
{
    // An X alone among the amelogenin calls gives 2, female. Odd is recorded as male, so choosing
    // her sample must visibly change the sex.
    ASSERT_EQ(CallAmelogenin(female.get()), 2);
    // The cancelled run comes first, while Odd is still untouched. In the other order the sex and
    // sample left by OK would hide a change that Cancel failed to drop.
    for (const bool ok : {false, true}) {
        WhenDialogShown([&](QDialog &dialog) {
            auto &person = static_cast<TPersonEditDlg &>(dialog);
            // "None" and the two samples make three entries, so entry 1 is her.fsa.
            ASSERT_EQ(person.cbFileName->count(), 3);
            EXPECT_EQ(person.cbFileName->itemText(0), "None");
            EXPECT_EQ(person.cbFileName->itemText(1), "her.fsa");
            person.cbFileName->setCurrentIndex(1);
            person.cbFileNameChange();
            EXPECT_TRUE(person.rbFemale->isChecked());
            if (ok)
                person.accept();
            else
                person.reject();
        });
        EXPECT_EQ(EditPerson(&samples, Node(5), 0, &graph), ok);
        EXPECT_EQ(Node(5)->person->base.sex, ok ? 2 : 1) << ok;
        EXPECT_EQ(Node(5)->person->sample, ok ? female.get() : nullptr) << ok;
    }
    // An unchanged choice keeps a file name whose sample is not in the list.
    Node(2)->person->base.sampleFileName = "elsewhere.fsa";
    // accept is virtual, so calling it through QDialog still runs the person dialog's own checks
    // and storing.
    WhenDialogShown([](QDialog &dialog) { dialog.accept(); });
    ASSERT_TRUE(EditPerson(&samples, Node(2), 0, &graph));
    EXPECT_EQ(Node(2)->person->base.sampleFileName, "elsewhere.fsa");
}

TEST_F(PersonDialogTest, AMateKeepsTheOppositeSexAndANewFamilyItsName)
{
    St_IndNode *mate = graph.CreateMateNode(Node(5), nullptr);
    WhenDialogShown([](QDialog &dialog) {
        auto &person = static_cast<TPersonEditDlg &>(dialog);
        EXPECT_TRUE(person.rbFemale->isChecked());
        EXPECT_FALSE(person.rbMale->isEnabled());
        person.edName->setText("Mate");
        person.accept();
    });
    ASSERT_TRUE(EditPerson(&samples, mate, 3, &graph));
    EXPECT_EQ(mate->person->base.sex, 2);
    // The mate was filled in by the dialog but never added to the graph, so it still belongs to
    // the test.
    delete mate;

    ClPedigree fresh;
    fresh.SetName("7");
    // The family dialog edits the first person of the family, so one has to exist before it is
    // opened.
    fresh.AddPerson()->base.sex = 1;
    WhenDialogShown([](QDialog &dialog) {
        auto &person = static_cast<TFamilyEditDlg &>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "New Family (New Individual)");
        EXPECT_EQ(person.edFamilyName->text(), "7");
        person.edFamilyName->setText("Smith");
        person.edName->setText("Man"); // taken in the family shown
        ButtonNamed(dialog, "&Ok")->click();
        EXPECT_TRUE(dialog.isVisible());
        person.edName->setText("John");
        ButtonNamed(dialog, "&Ok")->click();
    });
    // The new family and the shown graph are separate, yet the name is checked against the graph:
    // "Man" is refused though fresh has no such person, and "John" is free.
    ASSERT_TRUE(EditNewFamily(&samples, fresh, &graph));
    EXPECT_EQ(fresh.GetName(), "Smith");
    EXPECT_EQ(fresh.GetPerson(0)->base.name, "John");
}

TEST(PedigreeFileDialog, DerivedNamesOptionsAndFilters)
{
    // Both options are static and keep the last choice for the next dialog, so the test sets them
    // at the start and puts them back after each part that turns one off.
    TLoadPedigreeDlg::UseSampleMap = true;
    TLoadPedigreeDlg::UseParameterFile = true;
    TLoadPedigreeDlg open(1, "/data/x/fam.ped", "");
    EXPECT_EQ(open.windowTitle(), "Load Pedigree File");
    EXPECT_FALSE(open.pnlLociDescript->isVisibleTo(&open));
    EXPECT_EQ(open.edSmpFile->text(), "");
    open.chkAutoSetSmp->setChecked(false);
    open.chkAutoSetSmpClick();
    // With Auto Load off the other names follow the pedigree file: folder and stem stay and the
    // ending changes, so /data/y/other.pre gives /data/y/other.smp and /data/y/other.dat.
    open.edPedFile->setText("/data/y/other.pre");
    EXPECT_EQ(open.edSmpFile->text(), "/data/y/other.smp");
    EXPECT_EQ(open.edLociDescript->text(), "/data/y/other.dat");
    EXPECT_FALSE(open.edSmpFile->isReadOnly());

    // Choosing a map turns Auto Load off; with the map option off none is given.
    const auto savedAsk = TLoadPedigreeDlg::AskFile();
    std::vector<TLoadPedigreeDlg::St_FileQuestion> asked;
    TLoadPedigreeDlg::AskFile() = [&](TLoadPedigreeDlg::St_FileQuestion &question, QWidget *) {
        // The question is copied before the answer is written into it, so the tests see what the
        // dialog asked and not what it was told.
        asked.push_back(question);
        question.path = "/maps/chosen.smp";
        return true;
    };
    open.chkAutoSetSmp->setChecked(true);
    open.chkAutoSetSmpClick();
    open.btnSmpFileClick();
    EXPECT_FALSE(open.chkAutoSetSmp->isChecked());
    EXPECT_EQ(open.GetSampleMapFile(), "/maps/chosen.smp");
    open.chkSmpFile->setChecked(false);
    open.chkSmpFileClick();
    // The name is held back by the option, whatever is in the field, and the static option follows
    // the box in the next check.
    EXPECT_EQ(open.GetSampleMapFile(), "");
    EXPECT_FALSE(TLoadPedigreeDlg::UseSampleMap);
    TLoadPedigreeDlg::UseSampleMap = true;

    // Filter 1 is for ped, 2 for pre and 3 for anything else, without regard to case. Without a
    // name filter 3 is chosen but ped is still the default ending; another ending, such as txt, is
    // kept as the default.
    struct Case {
        const char *name;
        int filterIndex;
        const char *extension;
    } cases[] = {{"", 3, "ped"}, {"/d/a.PED", 1, "ped"}, {"/d/a.Pre", 2, "pre"}, {"/d/a.txt", 3, "txt"}};
    for (const Case &c : cases) {
        TLoadPedigreeDlg save(0, c.name, "");
        EXPECT_EQ(save.windowTitle(), "Save Pedigree File");
        EXPECT_TRUE(save.pnlLociDescript->isVisibleTo(&save));
        asked.clear();
        save.btnPedFileClick();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].save);
        EXPECT_EQ(asked[0].filterIndex, c.filterIndex) << c.name;
        EXPECT_EQ(asked[0].defaultExtension, c.extension) << c.name;
    }
    // The replacement refers to the local list asked, so the earlier question must be back before
    // the test ends.
    TLoadPedigreeDlg::AskFile() = savedAsk;

    St_PedFileNames names{"/d/fam.pre", "/d/fam.smp", ""};
    WhenShown([](QWidget &dialog) {
        auto &files = static_cast<TLoadPedigreeDlg &>(dialog);
        SaveScreenshot(dialog, "pedigree_files_dialog");
        files.chkDatFile->setChecked(false);
        files.chkDatFileClick();
        files.accept();
    });
    ASSERT_TRUE(ShowSavePedigreeDialog(names));
    EXPECT_EQ(names.pedigreeFile, "/d/fam.pre");
    EXPECT_EQ(names.sampleMapFile, "/d/fam.smp");
    EXPECT_EQ(names.parameterFile, "");
    TLoadPedigreeDlg::UseParameterFile = true;
}

TEST(PedigreeFileFormatDialog, ACustomFileIsReadWithTheChosenColumns)
{
    TempFolder folder;
    const std::string path = folder.File("custom.txt");
    WriteFileText(path, "p1;f1;2\np2;f1;1\n");
    ClPedFile file;
    file.formatChooser = [](St_PedigreeFileFormat &layout, std::istream &in) {
        return ShowPedigreeFileFormatDialog(layout, in);
    };
    // Type 2 is the custom layout, which makes the reader call formatChooser before it reads any
    // rows. The chooser leads to the real dialog, so the prepared action answers it.
    file.fileType = 2;
    WhenShown([](QWidget &widget) {
        auto &dialog = static_cast<TdlgPedigreeFileFormat &>(widget);
        EXPECT_EQ(dialog.windowTitle(), "Pedigree File Format");
        EXPECT_TRUE(dialog.cbTab->isChecked());
        EXPECT_TRUE(dialog.cbSpace->isChecked());
        dialog.cbSemicolon->setChecked(true);
        // Ticking the box from code does not run its click handler. Calling it splits the preview
        // again with the semicolon, after which "f1" stands alone in the second column.
        dialog.cbTabClick();
        ASSERT_EQ(dialog.sgPreview->rowCount(), 2);
        EXPECT_EQ(dialog.sgPreview->item(0, 1)->text(), "f1");
        // Person, Family, Sex on the first three columns.
        const int roles[] = {1, 0, 4};
        for (int c = 0; c < 3; ++c) {
            // A role is given to the column of the current cell, so the cell has to be set before
            // each choice.
            dialog.sgPreview->setCurrentCell(0, c);
            dialog.miRoleClick(roles[c]);
        }
        EXPECT_EQ(dialog.sgPreview->horizontalHeaderItem(2)->text(), "Sex");
        dialog.sgPreview->setCurrentCell(0, 0);
        dialog.PopupMenu1Popup();
        // Column 0 holds role 1, the person, and the menu entry checked for it is number 2: the
        // entries lie one place after the role numbers.
        EXPECT_TRUE(dialog.roleItems[2]->isChecked());
        SaveScreenshot(dialog, "pedigree_format_dialog");
        dialog.accept();
    });
    ASSERT_EQ(file.ReadPedigreeFile(path, ""), 2);
    // A role given to a column leaves the column that held it.
    EXPECT_EQ(file.layout.roles, (std::vector<int32_t>{1, 0, 4, 3, -1, 5}));
    EXPECT_EQ(file.rows.GetItem(0)->personName, "p1");
    EXPECT_EQ(file.rows.GetItem(0)->familyName, "f1");
    EXPECT_EQ(file.rows.GetItem(0)->sex, 2);
    // Rejecting the format dialog must stop the reading, so no rows are counted although the file
    // itself is the same.
    WhenShown([](QWidget &widget) { static_cast<QDialog &>(widget).reject(); });
    EXPECT_EQ(file.ReadPedigreeFile(path, ""), 0);
}

TEST(LociDescriptionDialog, FrequenciesAreCheckedBeforeStoring)
{
    auto panel = std::make_unique<ClPanel>();
    for (const char *name : {"A", "B", "C"}) {
        auto *locus = new ClLocus(name, 0, true);
        for (int b = 0; b < 3; ++b)
            locus->New()->SetLabel(std::to_string(b + 10));
        panel->Loci.Add(locus);
    }
    St_PedParameter parameters;
    ClRecordingMessageSink sink;
    WhenShown([&](QWidget &widget) {
        auto &dialog = static_cast<TDlgLociDescription &>(widget);
        EXPECT_EQ(dialog.windowTitle(), "Loci Description");
        EXPECT_FALSE(dialog.strRecombination->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.lbRecombinationMessage->isVisibleTo(&dialog));
        // Recombination lies between two markers, so its table stays hidden behind a message until
        // this tick brings the second marker in.
        dialog.clbMarkerList->item(2)->setCheckState(Qt::Checked);
        dialog.clbMarkerList->setCurrentRow(2);
        EXPECT_TRUE(dialog.strRecombination->isVisibleTo(&dialog));
        ASSERT_EQ(dialog.vleAlleleFreq->rowCount(), 3);
        dialog.vleAlleleFreq->item(0, 1)->setText("x");
        // Three alleles start with equal shares of 0.33333. A text that is no number is refused at
        // once and the earlier value comes back.
        EXPECT_EQ(dialog.vleAlleleFreq->item(0, 1)->text(), "0.33333");
        dialog.vleAlleleFreq->item(0, 1)->setText("0.5");
        // 0.5 + 0.33333 + 0.33333 is 1.16666 and not 1, so the total turns red. Accepting is then
        // refused and the dialog stays open.
        EXPECT_NE(dialog.lbTotalFrequency->styleSheet().indexOf("red"), -1);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        // 0.33334 + 0.33333 + 0.33333 is exactly 1, so the second accept goes through and adds no
        // message.
        dialog.vleAlleleFreq->item(0, 1)->setText("0.33334");
        dialog.UpDown1->setValue(3);
        EXPECT_EQ(dialog.strPenetrance->columnCount(), 6);
        SaveScreenshot(dialog, "pedigree_loci_dialog");
        dialog.accept();
    });
    ASSERT_TRUE(ShowLociDescriptionDialog(parameters, *panel));
    ASSERT_EQ(sink.shown.size(), 1u);
    // The number counts the markers of the panel from 1: C is the third, although only two markers
    // are chosen.
    EXPECT_EQ(sink.shown[0].text, "Incorrect frequency in No.3 marker.");
    ASSERT_EQ(parameters.lociDescriptions.GetCount(), 2);
    EXPECT_EQ(parameters.lociDescriptions.GetItem(1)->name, "C");
    EXPECT_EQ(parameters.lociDescriptions.GetItem(0)->alleleCount, 3);
}

TEST(PedigreeModule, TheWindowIsFreedAfterItsProjectsSamplesWent)
{
    // The main window frees the pedigree window after the project's samples
    // are gone: nothing of the window may touch them then.
    auto panel = MakeTestPanel({"D1"});
    auto *samples = new ClSampleArray;
    using V = std::vector<std::vector<std::string>>;
    SharedRuns &runs = SharedRuns::Get();
    // This run is loaded apart from the shared one because the sample array will delete it.
    std::unique_ptr<ClSample> positive = LoadRun("Positive Control.fsa", SampleType_PositiveControl, runs.panel,
                                                 runs.standard);
    AnalyseSample(*positive, IdentifilerOptions(), IdentifilerAnalysisType);
    // The path is changed so that the entry "Smp: a.fsa" in the pedigree file finds this sample.
    positive->Path = "/runs/a.fsa";
    samples->Add(positive.release());
    samples->Add(MakeCalledSample("/runs/b.fsa", panel.get(), V{{"13"}}).release());
    TempFolder folder;
    const std::string ped = folder.File("f.PRE");
    WriteFileText(ped, "F P1 0 0 1 1 Smp: a.fsa\nF P2 0 0 2 1 Smp: b.fsa\nF P3 P1 P2 1 1\n");
    // No fixture stands behind this test, so it saves and restores the shared dialogs itself.
    const St_PedigreeDialogs saved = PedigreeDialogs();
    PedigreeDialogs().LoadFiles = [&](std::string &p, std::string &m, QWidget *) {
        p = ped;
        m.clear();
        return true;
    };
    ClRecordingMessageSink sink;
    TPedigreeEditDlg *window = ShowPedigreeWindow(samples, nullptr);
    window->tbOpenPedigreeClick();
    // Items 0 and 1 are P1 and P2, the two persons with samples. Their open charts give the window
    // pointers into data that is about to go.
    for (int i = 0; i < 2; ++i)
        window->editor->SelectNode(static_cast<St_GraphNode *>(window->editor->graph.GetItem(i)), true, true);
    ASSERT_EQ(window->viewer->GetChartCount(), 2);
    // The order of this and the next line is the point of the test. Deleting the array deletes its
    // samples while the charts are still open, so freeing the window may close them but not read a
    // sample.
    delete samples;
    FreePedigreeDialog();
    EXPECT_EQ(GetPedigreeWindow(), nullptr);
    PedigreeDialogs() = saved;
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("pedigree_gui_tests"));
    // GoogleTest owns the Qt environment added above and sets it up before the first test, so the
    // widgets have their application by then. The result becomes the exit code.
    return RUN_ALL_TESTS();
}
