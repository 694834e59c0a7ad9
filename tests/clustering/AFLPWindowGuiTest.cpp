// The AFLP cluster window in its forms, on the nine real AFLP runs: the
// main-window action, the dendrogram beside the gel and the names, the
// dendrogram against scipy's linkage of the window's band table, the cut
// picked with Ctrl on the dendrogram and the re-cut, the settings dialog and
// what its changes rebuild, the pairwise and subcluster report windows with
// their saved tables, the saved picture and the screenshots.

#include "AFLPRunFixtures.h"

#include "app/project/Project.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "common/TempProgramFolder.h"
#include "common/TestFiles.h"
#include "tests/modules/ModuleActions.h"
#include "moduleseam/Module.h"
#include "modules/clustering/ui/ClusteringModule.h"
#include "modules/clustering/ui/DlgAFLPCluster.h"
#include "platform/messages/Messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

// All tests share one project, built once for the suite, while each test opens its own window over
// that project's samples. Settings a test changes go into its window's view, so a test starts from
// the defaults it asserts as long as nothing writes to the shared project.
class AFLPWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TempProgramFolder;
        runs = new St_AFLPRuns;
        project = new ClProject;
        project->SetPanel(runs->panel.get());
        project->AnalysisType = AFLPAnalysisType;
        // release() empties the fixture's unique pointers, so the run set no longer frees the
        // samples handed to the project; the null pointers left behind are then dropped by
        // clear().
        for (auto &sample : runs->samples)
            project->Samples.Add(sample.release());
        runs->samples.clear();
    }
    // The project goes first because it still points at the panel, which the run set owns. The
    // folder was made first and goes last.
    static void TearDownTestSuite()
    {
        delete project;
        delete runs;
        delete folder;
    }
    std::unique_ptr<TdlgAFLPCluster> Open(int width = 870, int height = 621)
    {
        auto window = std::make_unique<TdlgAFLPCluster>(project->Samples);
        window->resize(width, height);
        // The handler looks up shownReport when a report opens, not when the window is made, so a
        // test may set or change shownReport after Open().
        window->ShowReport = [this](QDialog &report) { shownReport(report); };
        window->show();
        QApplication::processEvents();
        return window;
    }
    // Picks the similarity at pixel x of the dendrogram with Ctrl.
    static void PickCut(TdlgAFLPCluster &window, int x)
    {
        window.DendrogramPress(x, 30, Qt::LeftButton, Qt::ControlModifier);
        window.DendrogramRelease();
    }

    static inline TempProgramFolder *folder = nullptr;
    static inline St_AFLPRuns *runs = nullptr;
    static inline ClProject *project = nullptr;
    // The empty default lets a report open in a test that doesn't look at it; calling a
    // std::function without a target would throw.
    std::function<void(QDialog &)> shownReport = [](QDialog &) {};
};

// The action runs on a null project, on a project without a panel and on the full project. The
// three runs must give exactly one message and one opened window, so the remaining run passes
// without either.
TEST_F(AFLPWindowTest, TheActionNeedsAPanel)
{
    RegisterModule(RegisterClusteringModule);
    const St_ModuleAction *action = FindModuleAction("actAFLPCluster");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "Clustering Analysis");
    EXPECT_EQ(action->Menu, "Applications");
    // ClusteringWindows() hands out shared state, so the opener is replaced only for this test and
    // the saved copy is put back before the module is unregistered.
    const St_ClusteringWindows saved = ClusteringWindows();
    int shown = 0;
    ClusteringWindows().AFLPWindow = [&](ClProject &, QWidget *) { ++shown; };
    ClRecordingMessageSink sink;
    ClProject empty;
    for (ClProject *target : {static_cast<ClProject *>(nullptr), &empty, project}) {
        St_ActionContext context;
        context.Project = target;
        action->Run(context);
    }
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Clustering analysis cannot run without a panel!");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_EQ(shown, 1);
    ClusteringWindows() = saved;
    UnregisterModule("Clustering");
}

TEST_F(AFLPWindowTest, DendrogramGelAndNamesOfTheNineRuns)
{
    const auto window = Open();
    ClAFLPClusterView &view = window->View();
    ASSERT_EQ(view.samples.size(), 9u);
    EXPECT_FALSE(view.bins.empty());
    ASSERT_EQ(view.profiles.size(), 9u);
    EXPECT_EQ(view.profiles[0].size(), view.bins.size());
    // The leaves, top to bottom, are the nine samples once each.
    ASSERT_EQ(view.leafOrder.size(), 9u);
    // Nine entries with nine distinct values mean that no sample is drawn twice and none is left
    // out.
    EXPECT_EQ(std::set<int>(view.leafOrder.begin(), view.leafOrder.end()).size(), 9u);
    EXPECT_EQ(view.leafOrder, AFLPLeafOrder(*view.set));
    // Dendrogram to the scale of the Euclidean distance, at least 3 pixels per step.
    EXPECT_FLOAT_EQ(view.scaleOrigin, 0);
    // A distance scale starts at 0 at the leaves and grows by 0.01 a step. A similarity scale
    // starts at 1 and falls, as the settings test checks.
    EXPECT_FLOAT_EQ(view.scaleStep, 0.01f);
    EXPECT_GE(view.pixelsPerStep, 3.0f);
    EXPECT_EQ(view.tree.originY, ClAFLPClusterView::TopMargin);
    // Row r of the names belongs to sample leafOrder[r], not to sample r, and the names take the
    // dendrogram's own top so that the rows line up.
    const St_AFLPDrawing names = view.DrawSampleNames(0, view.tree.originY);
    ASSERT_EQ(names.labels.size(), 9u);
    for (size_t r = 0; r < 9; ++r)
        EXPECT_EQ(names.labels[r].text, view.samples[size_t(view.leafOrder[r])]->GetSampleName());
    // The gel window covers the markers with 50 points either side.
    EXPECT_GT(view.gelEnd, view.gelStart);
    EXPECT_GE(view.gelStart, 0);
    EXPECT_LT(view.gelEnd, view.pointCount);
    // The gel picture holds bright bands.
    int bright = 0;
    // Counting pixels whose blue channel is above 128 shows that bands were really painted; a
    // black picture would count 0.
    for (int y = 0; y < window->GelImage.height(); ++y)
        for (int x = 0; x < window->GelImage.width(); ++x)
            bright += qBlue(window->GelImage.pixel(x, y)) > 128;
    EXPECT_GT(bright, 100);
    const QImage picture = window->RenderPicture();
    // The saved picture is the result panel with a fixed surplus of 10 pixels in width and 45 in
    // height.
    EXPECT_EQ(picture.width(), window->pnlShownResult->width() + 10);
    EXPECT_EQ(picture.height(), window->pnlShownResult->height() + 45);
}

// The positions in samples of the leaves under a dendrogram node.
void CollectLeaves(const ClsAFLPClusterNode &node, const std::vector<ClSample *> &samples, std::vector<int> &leaves)
{
    // A node without children is a leaf; the loop below then has nothing to visit. A sample that
    // isn't in the list is recorded as -1 instead of being dropped, so the number of leaves stays
    // right.
    if (node.children.empty()) {
        const auto at = std::find(samples.begin(), samples.end(), ClsAFLPClusterTree::LeafSample(node));
        leaves.push_back(at != samples.end() ? int(at - samples.begin()) : -1);
    }
    for (const ClsAFLPClusterNode *child : node.children)
        CollectLeaves(*child, samples, leaves);
}

// The window's own band table goes to a script that computes the cophenetic height of each pair of
// samples, which is the height at which the two first share a cluster. The heights are then
// compared with the joins as drawn, so clustering, layout and scale are checked together for each
// measure and linkage.
TEST_F(AFLPWindowTest, DendrogramEqualsScipyLinkageOfItsBandTable)
{
    const char *python = "/usr/bin/python3";
    // The import is tried first, so a machine without scipy skips the test instead of failing it.
    if (std::system((std::string(python) + " -c 'import scipy.cluster' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-scipy is not installed";
    const auto window = Open();
    ClAFLPClusterView &view = window->View();
    const size_t n = view.samples.size();
    ASSERT_EQ(view.profiles.size(), n);
    // The window's band table, one sample a line in samples order, through scipy.
    TempFolder temp;
    std::string table;
    for (const TAFLPProfile &profile : view.profiles) {
        // Each band value becomes one digit, so the format holds only for values from 0 to 9; a
        // profile 1, 0, 1 is written as "101".
        for (int32_t band : profile)
            table += char('0' + band);
        table += '\n';
    }
    WriteFileText(temp.File("bands.txt"), table);
    const std::string command = std::string(python) + " " + PLEXO_SOURCE_DIR +
                                "/tests/clustering/data/aflp_cophenetic.py " + temp.File("bands.txt") + " " +
                                temp.File("cophenetic.txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The key is measure, linkage, then the two sample positions. The lookup below sorts its pair
    // with min and max, so the smaller position has to come first here too.
    std::map<std::tuple<int, int, int, int>, double> cophenetic;
    std::istringstream lines(ReadFileText(temp.File("cophenetic.txt")));
    int m = 0, code = 0, i = 0, j = 0;
    double height = 0;
    while (lines >> m >> code >> i >> j >> height)
        cophenetic[{m, code, i, j}] = height;
    // Three measures times three linkages give 9 blocks of n(n-1)/2 pairs; with nine samples that
    // is 9 * 36 = 324 lines. A repeated key would leave the map short.
    ASSERT_EQ(cophenetic.size(), 9 * n * (n - 1) / 2);

    // The script's codes are the linkage codes: "Single" joins by the farthest
    // pair as scipy's 'complete' does, "Complete" by the nearest as 'single'.
    for (int measure = 0; measure < AFLPMeasureCount; ++measure)
        for (int linkage = 0; linkage < 3; ++linkage) {
            SCOPED_TRACE("measure " + std::to_string(measure) + ", linkage " + AFLPLinkageName(linkage));
            // The handler takes the place of the settings dialog, and returning true counts as
            // accepting it. isDissimilarity has to change together with the measure, since it
            // tells whether small or large values mean alike.
            window->EditOption = [&](St_AFLPClusterOption &option) {
                option.measure = measure;
                option.isDissimilarity = measure == AFLPDistanceMeasure;
                option.linkage = linkage;
                return true;
            };
            window->tbOptionClick();
            const ClsAFLPClusterTree &tree = view.tree;
            ASSERT_EQ(tree.levels.size(), size_t(tree.levelCount));
            ASSERT_EQ(tree.levels[0].size(), n);
            // rows[r] is the sample drawn in row r, taken from the leaf level. It turns samples
            // back into rows for the adjacency check below.
            std::vector<int> rows;
            for (const ClsAFLPClusterNode *leaf : tree.levels[0])
                CollectLeaves(*leaf, view.samples, rows);
            // Every two samples meet in one joined node, drawn (within a pixel) at
            // the height at which scipy merges them; the leaves under a node
            // stand in adjacent rows.
            size_t pairs = 0;
            // Level 0 holds the leaves, so the joins start at level 1.
            for (size_t k = 1; k < tree.levels.size(); ++k)
                for (const ClsAFLPClusterNode *node : tree.levels[k]) {
                    ASSERT_EQ(node->children.size(), 2u);
                    std::vector<int> under[2];
                    for (size_t c = 0; c < 2; ++c)
                        CollectLeaves(*node->children[c], view.samples, under[c]);
                    std::vector<int> all = under[0];
                    all.insert(all.end(), under[1].begin(), under[1].end());
                    std::vector<size_t> at;
                    for (int sample : all)
                        at.push_back(size_t(std::find(rows.begin(), rows.end(), sample) - rows.begin()));
                    std::sort(at.begin(), at.end());
                    // Sorted rows are adjacent when last - first + 1 equals their number: rows 3,
                    // 4, 5 give 3 for three leaves, while rows 3 and 5 give 3 for two. A gap would
                    // mean crossing lines in the dendrogram.
                    EXPECT_EQ(at.back() - at.front() + 1, at.size()) << "rows of a node's leaves";
                    // The value the pointer reads at the node's vertical line, as a height.
                    const double reading = view.ValueAt(tree.originX - node->x);
                    // The script's heights are distances, so a similarity is turned round: a
                    // reading of 0.8 stands for a height of 0.2.
                    const double shown = measure == AFLPDistanceMeasure ? reading : 1 - reading;
                    // One sample from each child is a pair that meets in this node for the first
                    // time, so over the whole tree each pair is visited once. The final count
                    // relies on this.
                    for (int a : under[0])
                        for (int b : under[1]) {
                            ++pairs;
                            const auto peer = cophenetic.find(
                                {measure, linkage, std::min(a, b), std::max(a, b)});
                            ASSERT_NE(peer, cophenetic.end()) << a << " " << b;
                            // One pixel is worth 0.01 / pixelsPerStep; at 3 pixels a step that is
                            // about 0.0033. The extra 1e-5 covers rounding.
                            EXPECT_NEAR(shown, peer->second, 0.01 / tree.pixelsPerStep + 1e-5) << a << " " << b;
                        }
                }
            EXPECT_EQ(pairs, n * (n - 1) / 2);
        }
}

// Follows the cut from the unset state through the pick to the re-cut. The window reads the value
// under the pointer, keeps it as cutValue, and only miClusterClick() copies it into the options
// and divides the tree anew.
TEST_F(AFLPWindowTest, CtrlPicksTheCutAndClusterReCutsThere)
{
    const auto window = Open();
    ClAFLPClusterView &view = window->View();
    // No cut yet: no menu.
    EXPECT_FALSE(view.CutMenuAllowed());
    // -1 stands for no cut, both for the line's position and for cutValue.
    EXPECT_EQ(view.CutLineX(), -1);
    // Without Ctrl a press picks nothing.
    window->DendrogramPress(view.tree.originX - 40, 30, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view.cutValue, -1.0f);
    // The tree grows leftwards from originX, so subtracting half of maxX lands about halfway
    // between the leaves and the root, where the cut is sure to cross branches.
    const int x = view.tree.originX - 6 - view.tree.maxX / 2;
    PickCut(*window, x);
    EXPECT_NEAR(view.cutValue, view.ValueAt(x), 1e-6);
    EXPECT_GT(view.cutValue, 0);
    EXPECT_LT(view.cutValue, 1);
    EXPECT_TRUE(view.CutMenuAllowed());
    // The line is placed from the stored value, not from the clicked pixel, so turning pixel to
    // value and back may shift it by one.
    EXPECT_NEAR(view.CutLineX(), x, 1);
    // The pointer's value follows the mouse.
    window->DendrogramMove(x - 10, 30, Qt::NoModifier);
    EXPECT_NEAR(view.cursorValue, view.ValueAt(x - 10), 1e-6);
    EXPECT_FALSE(window->pbCurSimilarity->text().isEmpty());

    const size_t before = view.set->children.size();
    window->miClusterClick();
    // Re-cutting at a picked value switches the options from a number of blocks to a threshold.
    // minSimilarity holds that threshold for distances as well, where it acts as a maximum.
    EXPECT_EQ(view.option.byBlockNumber, 0);
    EXPECT_FLOAT_EQ(view.option.minSimilarity, view.cutValue);
    EXPECT_EQ(view.leafOrder.size(), 9u);
    // The distance cut halfway up the tree leaves more than the two blocks of the default.
    EXPECT_GT(view.set->children.size(), before);
    int row = -1, column = -1;
    // In each block with several members the extreme pair must stay within the cut, or the block
    // should have been divided further. A block of one has no pair to measure.
    for (const ClsAFLPClusterUnit *child : view.set->children)
        if (child->children.size() > 1) {
            EXPECT_LE(child->FindExtremePair(false, row, column), view.cutValue + 1e-6);
        }
}

// Each step changes one kind of setting through the same handler and then looks at what was
// rebuilt: blocks only, scale, or bins.
TEST_F(AFLPWindowTest, SettingsRebuildOnlyForMarkersLinkageOrMeasure)
{
    const auto window = Open();
    ClAFLPClusterView &view = window->View();
    int edits = 0;
    std::function<void(St_AFLPClusterOption &)> change;
    // The handler calls whatever change holds at that moment, so change has to be set before each
    // click. The counter shows that each click asks for the options once.
    window->EditOption = [&](St_AFLPClusterOption &option) {
        ++edits;
        change(option);
        return true;
    };
    // QImage shares its pixels until one copy is written to, so this copy keeps the old picture
    // for the comparison even if the window paints a new one.
    const QImage gel = window->GelImage;
    change = [](St_AFLPClusterOption &option) { option.blockNumber = 3; };
    window->tbOptionClick();
    EXPECT_EQ(view.set->children.size(), 3u);
    EXPECT_EQ(window->GelImage, gel) << "a re-cut keeps the gel picture";
    change = [](St_AFLPClusterOption &option) {
        option.measure = 0;
        option.isDissimilarity = 0;
    };
    window->tbOptionClick();
    EXPECT_FLOAT_EQ(view.scaleOrigin, 1);
    EXPECT_FLOAT_EQ(view.scaleStep, -0.01f);
    change = [](St_AFLPClusterOption &option) {
        // With all markers off but the first, the band table must shrink to exactly that marker's
        // bins.
        option.markerSelected.assign(option.markerSelected.size(), false);
        option.markerSelected[0] = true;
    };
    window->tbOptionClick();
    EXPECT_EQ(view.bins.size(), size_t(runs->panel->Loci.GetItem(0)->GetCount()));
    EXPECT_EQ(edits, 3);

    // The dialog itself: an invalid field keeps it open.
    St_AFLPClusterOption option = view.option;
    TdlgAFLPClusterSettings dialog(option);
    EXPECT_EQ(dialog.windowTitle(), "Clustering Analysis Settings");
    dialog.show();
    // The block number is chosen first so that its field is the one in force; 0 blocks is then
    // refused with a message, and the dialog stays open for correction.
    dialog.rbBlockNumber->click();
    dialog.edtBlock->setText("0");
    ClRecordingMessageSink sink;
    dialog.accept();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Invalid value!");
    EXPECT_TRUE(dialog.isVisible());
    // Switching the kind of measure also picks a measure that fits it and renames the threshold
    // field: a distance has a maximum, a percentage a minimum.
    dialog.rbMeasureDissimilarity->click();
    EXPECT_EQ(dialog.rbSimilarity->text(), "Max Distance");
    EXPECT_TRUE(dialog.rbEuclidean->isChecked());
    dialog.rbMeasureSimilarity->click();
    dialog.rbSameGenotype->click();
    EXPECT_EQ(dialog.rbSimilarity->text(), "Min Percentage");
    // With a valid number the same accept() closes the dialog and the choices arrive in the option
    // passed to the constructor.
    dialog.edtBlock->setText("4");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(option.blockNumber, 4);
    EXPECT_EQ(option.measure, 0);
}

TEST_F(AFLPWindowTest, ReportWindowsAndTheirSavedTables)
{
    const auto window = Open();
    ClAFLPClusterView &view = window->View();
    TempFolder temp;
    std::string pairwiseText, groupCaption;
    int groupRows = 0;
    // One handler serves both kinds of report and tells them apart by dynamic_cast. It runs while
    // the click is being handled, so what the test needs later is copied into the outer variables.
    shownReport = [&](QDialog &dialog) {
        if (auto *pairwise = dynamic_cast<TdlgClusterReport *>(&dialog)) {
            EXPECT_EQ(pairwise->windowTitle(), "Clustering Report - Euclidian Distance");
            // Nine samples and one header line give 10 rows and 10 columns.
            EXPECT_EQ(pairwise->sgReport->rowCount(), 10);
            EXPECT_EQ(pairwise->sgReport->columnCount(), 10);
            EXPECT_TRUE(pairwise->MeasureItems[2]->isChecked());
            // Choosing another measure refills the open window. Cell (1, 1) compares a sample with
            // itself, which gives a share of 1.
            pairwise->MeasureItems[0]->trigger();
            EXPECT_EQ(pairwise->windowTitle(), "Clustering Report - Percentage of Same Genotype");
            EXPECT_EQ(pairwise->sgReport->item(1, 1)->text(), "1.000");
            pairwise->ChooseFile = [&] { return temp.File("pairwise.txt"); };
            pairwise->tbSaveClick();
            pairwiseText = ReadFileText(temp.File("pairwise.txt"));
            EXPECT_EQ(pairwiseText, AFLPTableText(pairwise->Report.GetSaveTable()));
            ClRecordingMessageSink sink;
            // The folder "missing" is not created, so the file can't be opened. The sink starts
            // after the good save and therefore counts only this failure.
            pairwise->ChooseFile = [&] { return temp.File("missing/pairwise.txt"); };
            pairwise->tbSaveClick();
            // A failing ASSERT here leaves only the lambda, not the test, so the checks after the
            // click still run.
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, "Failed to save file!");
        } else if (auto *group = dynamic_cast<TdlgGroupReport *>(&dialog)) {
            groupCaption = group->windowTitle().toStdString();
            groupRows = group->SnapshotGrid->rowCount();
            EXPECT_EQ(group->SnapshotGrid->item(2, 1)->text(), "Summary");
            group->ChooseFile = [&] { return temp.File("groups.txt"); };
            group->Save1Click();
            EXPECT_EQ(ReadFileText(temp.File("groups.txt")), AFLPTableText(group->Report.table));
            ClRecordingMessageSink sink;
            group->ChooseFile = [&] { return temp.File("missing/groups.txt"); };
            group->Save1Click();
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, "Failed to save file!");
        }
    };
    window->tbReportClick();
    // n + 1 lines of n + 1 tab-terminated cells, file names in the headers.
    std::istringstream lines(pairwiseText);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        ASSERT_FALSE(line.empty());
        // getline removes the line feed and leaves the carriage return, so this proves CR LF line
        // ends. Ten tabs show that the last cell of a line is closed by a tab too.
        EXPECT_EQ(line.back(), '\r');
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 10);
    }
    EXPECT_EQ(count, 10);
    // The corner cell is a single blank rather than empty. rfind with position 0 tests the start
    // of the text only.
    EXPECT_EQ(pairwiseText.rfind(" \t", 0), 0u);
    EXPECT_NE(pairwiseText.find(view.samples[size_t(view.leafOrder[0])]->GetDisplayName(false)), std::string::npos);
    EXPECT_EQ(view.option.reportMeasure, 0) << "the next opening starts with the chosen measure";

    // The subcluster report works from a cut, so one is picked first.
    PickCut(*window, view.tree.originX - 6 - view.tree.maxX / 2);
    window->miSnapshotClick();
    EXPECT_EQ(groupCaption, "Subcluster Report");
    const std::vector<int> groups = CollectAFLPGroups(*view.set);
    // The table holds a row for each of the nine samples, one for each group and two more: four
    // groups would give 9 + 2 + 4 = 15.
    EXPECT_EQ(groupRows, 9 + 2 + int(groups.size()));
}

TEST_F(AFLPWindowTest, PairwiseValuesOnOneLineAndTheMeasureNamedWhole)
{
    const auto window = Open();
    const struct {
        int width, height;
        const char *name;
    } sizes[] = {{1600, 1000, "aflp_pairwise_1600"}, {940, 640, "aflp_pairwise_940"}};
    int shown = 0;
    shownReport = [&](QDialog &dialog) {
        auto *pairwise = dynamic_cast<TdlgClusterReport *>(&dialog);
        ASSERT_NE(pairwise, nullptr);
        // Each opening takes the next size, so the two clicks at the end match the two entries; a
        // third click would read past the array.
        const auto &size = sizes[shown++];
        pairwise->resize(size.width, size.height);
        pairwise->show();
        QApplication::processEvents();
        for (int measure : {2, 0, 1}) {
            SCOPED_TRACE(measure);
            pairwise->MeasureItems[size_t(measure)]->trigger();
            QApplication::processEvents();
            QTableWidget &grid = *pairwise->sgReport;
            EXPECT_FALSE(grid.wordWrap());
            // Every value on one line within its column (less the grid line and
            // the cell's text margins), no column below 40 pixels.
            const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) +
                                (grid.showGrid() ? 1 : 0);
            for (int c = 0; c < grid.columnCount(); ++c) {
                EXPECT_GE(grid.columnWidth(c), 40) << c;
                for (int r = 0; r < grid.rowCount(); ++r) {
                    // A cell without an item counts as empty text, but its column must still keep
                    // the minimum width.
                    const QString text = grid.item(r, c) != nullptr ? grid.item(r, c)->text() : QString();
                    EXPECT_LE(grid.fontMetrics().horizontalAdvance(text) + margins, grid.columnWidth(c))
                        << r << " " << c << " " << text.toStdString();
                    EXPECT_LE(grid.fontMetrics().height(), grid.rowHeight(r)) << r;
                }
            }
            // The measure's name stands whole on the measure button.
            const QString title = QString::fromStdString(AFLPReportTitle(measure));
            EXPECT_EQ(pairwise->tbOption->text(), title);
            EXPECT_TRUE(pairwise->windowTitle().endsWith(title));
            EXPECT_GE(pairwise->tbOption->width(), pairwise->tbOption->fontMetrics().horizontalAdvance(title));
            EXPECT_TRUE(pairwise->tbOption->isVisible());
        }
        // Going back to measure 2 gives both screenshots the same content, and the next opening
        // starts from that measure.
        pairwise->MeasureItems[2]->trigger();
        QApplication::processEvents();
        SaveScreenshot(*pairwise, size.name);
    };
    window->tbReportClick();
    window->tbReportClick();
    EXPECT_EQ(shown, 2);
}

// The chosen filter number travels with the file name, and the first bytes of the saved file show
// which format was really written.
TEST_F(AFLPWindowTest, PictureSavedByFilterAndScreenshotsWithTheCutLine)
{
    TempFolder temp;
    const struct {
        int width, height;
        const char *name;
    } sizes[] = {{1600, 1000, "aflp_window_1600"}, {940, 640, "aflp_window_940"}};
    for (const auto &size : sizes) {
        const auto window = Open(size.width, size.height);
        ClAFLPClusterView &view = window->View();
        PickCut(*window, view.tree.originX - 6 - view.tree.maxX / 3);
        QApplication::processEvents();
        SaveScreenshot(*window, size.name);
        // The second value is the number of the chosen filter, 1 for BMP and 2 for PNG.
        const std::pair<std::string, int> files[] = {{temp.File(std::string(size.name) + ".BMP"), 1},
                                                     {temp.File(std::string(size.name) + ".PNG"), 2}};
        for (const auto &file : files) {
            // file is captured by reference, which holds because the click calls the handler
            // within the same pass of the loop.
            window->ChoosePicture = [&] { return file; };
            window->tbSaveClick();
            const std::string bytes = ReadFileText(file.first);
            ASSERT_GT(bytes.size(), 8u);
            // A BMP starts with the letters BM, a PNG with byte 0x89 followed by P. The hex escape
            // ends before P, since P is no hex digit.
            EXPECT_EQ(bytes.substr(0, 2), file.second == 1 ? "BM" : "\x89P");
        }
        SaveScreenshot(window->RenderPicture(), (std::string(size.name) + "_saved").c_str());
        // Only when the variable is set are the pictures also saved to its folder, through the
        // window's own save path; getenv returns null otherwise.
        if (const char *shots = std::getenv("PLEXO_SCREENSHOT_DIR"))
            for (const auto &file : files) {
                window->ChoosePicture = [&] {
                    return std::make_pair(std::string(shots) + "/" + std::filesystem::path(file.first).filename().string(),
                                          file.second);
                };
                window->tbSaveClick();
            }
        ClRecordingMessageSink sink;
        window->ChoosePicture = [&] { return std::make_pair(temp.File("missing/tree.PNG"), 2); };
        window->tbSaveClick();
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "Failed to save file!");
    }
}

} // namespace

// Google Test takes ownership of the environment object and sets it up before the first suite, so
// it is not deleted here.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("aflp_window_gui_tests"));
    return RUN_ALL_TESTS();
}
