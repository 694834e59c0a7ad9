// The project tree, the navigator over a real project and the tree paging.
#include "app/navigator/ProjectNavigator.h"
#include "app/navigator/TreePaging.h"
#include "app/project/ProgressModel.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The tree is root, then first with its child deep (&a), then second (&a) with its child other
// (&b). A level-by-level search would answer second for &a; going down one branch before the next
// gives deep.
TEST(TreeItemTest, FindByDataSearchesPreOrderFromTheStartItem)
{
    int a = 0, b = 0;
    ClTreeItem root;
    ClTreeItem *first = root.Children.New();
    first->Parent = &root;
    ClTreeItem *deep = first->Children.New();
    deep->Data = &a;
    ClTreeItem *second = root.Children.New();
    second->Data = &a;
    ClTreeItem *other = second->Children.New();
    other->Data = &b;
    EXPECT_EQ(root.FindByData(&a), deep);
    EXPECT_EQ(second->FindByData(&a), second);
    EXPECT_EQ(root.FindByData(&b), other);
    // Root was given no Data, so a search for null matches the start item itself.
    EXPECT_EQ(root.FindByData(nullptr), &root);
    int missing = 0;
    EXPECT_EQ(root.FindByData(&missing), nullptr);
}

// A copied item's Data points at the item it was copied from, not at that item's own Data. The
// source tree must therefore outlive any use made of those pointers.
TEST(TreeItemTest, CopyItemTreeMirrorsShapeAndLeadsToTheSource)
{
    ClTreeItem source;
    source.Text = "Project";
    ClTreeItem *stage = source.Children.New();
    stage->Text = "Raw Data";
    stage->Kind = ItemKind_Stage;
    stage->Open = true;
    stage->Prefix = "LD: ";
    stage->State = ItemState_Check;
    ClTreeItem destination;
    // Three children are there beforehand, so that the count of 1 after the copy proves the old
    // ones are dropped and not added to.
    destination.Children.New();
    destination.Children.New();
    destination.Children.New();
    CopyItemTree(&source, &destination);
    ASSERT_EQ(destination.Children.GetCount(), 1);
    const ClTreeItem *copy = destination.Children.GetItem(0);
    EXPECT_EQ(destination.Data, &source);
    EXPECT_EQ(copy->Data, stage);
    EXPECT_EQ(copy->Text, "Raw Data");
    EXPECT_EQ(copy->Kind, ItemKind_Stage);
    EXPECT_TRUE(copy->Open);
    // The source has a prefix and a check state, so these two lines show that neither is carried
    // over, while Text, Kind and Open are.
    EXPECT_EQ(copy->Prefix, "");
    EXPECT_EQ(copy->State, ItemState_Raw);
    CopyItemTree(&source, nullptr);
}

// A later key decides only when the earlier ones tie: {3, 0, 9} beats {2, 0, 0} on the first, {0,
// 0, 1} beats {0, 0, 0} on the third. The rows with a negative key on either side expect false,
// for 5 against -1 in both directions, so a false result does not mean that the reverse is true.
TEST(GroupInfoOrderTest, GreaterThanTable)
{
    // The last two rows go to the ends of the 32-bit range, where deciding by the difference of
    // two keys would overflow.
    struct Case {
        St_GroupInfo left, right;
        bool greater;
    } cases[] = {
        {{2, 1, 0}, {2, 0, 0}, true},    {{2, 0, 0}, {2, 1, 0}, false}, {{5, 0, 0}, {-1, 0, 0}, false},
        {{-1, 0, 0}, {5, 0, 0}, false},  {{3, 3, 3}, {3, 3, 3}, false}, {{3, 0, 9}, {2, 0, 0}, true},
        {{1, 9, 9}, {2, 0, 0}, false},   {{0, 0, 1}, {0, 0, 0}, true},  {{0, 5, 0}, {0, -1, 3}, false},
        {{INT32_MAX, 0, 0}, {INT32_MIN + 1, 0, 0}, false}, {{0, 0, 0}, {INT32_MIN, 0, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.left > c.right, c.greater)
            << c.left.GroupNumber << "," << c.left.SecondKey << "," << c.left.ThirdKey << " > "
            << c.right.GroupNumber << "," << c.right.SecondKey << "," << c.right.ThirdKey;
}

// std::sort needs a comparison that is false for equal texts and not true both ways round;
// anything else is undefined behaviour. Descending order is where this breaks easily: negating the
// ascending result would make "A01" less than itself.
TEST(NodeOrderTest, SortOfNodeTextsIsAStrictOrder)
{
    // Some texts differ just in case or in a trailing space, and one is empty. Which of a pair
    // comes first is left open here.
    const std::vector<std::string> texts = {"A01", "a01", "B12", "", "A01 ", "LD: x"};
    for (bool ascending : {true, false})
        for (const std::string &a : texts) {
            EXPECT_FALSE(NodeTextLess(a, a, ascending));
            for (const std::string &b : texts)
                EXPECT_FALSE(NodeTextLess(a, b, ascending) && NodeTextLess(b, a, ascending)) << a << " / " << b;
        }
}

// A navigator of bare items: a stage of samples with some open, some disabled.
class ClScriptedNavigator : public ClNavigatable {
public:
    // At most 32 samples, the length of data: each sample item takes the address of one element as
    // its Data.
    explicit ClScriptedNavigator(int samples)
    {
        ClTreeItem *root = AddItem(nullptr, ItemKind_Root, "Untitled", nullptr);
        stage = AddItem(root, ItemKind_Stage, "Allele Call", nullptr);
        for (int i = 0; i < samples; ++i)
            AddItem(stage, ItemKind_Sample, "S" + std::to_string(i), &data[static_cast<std::size_t>(i)]);
    }
    void BuildTree() override {}
    void UpdateItemStates() override {}
    bool SelectItem(ClTreeItem *, int) override { return false; }
    // Records the call but leaves the Open flags alone, so a second paging call in the same test
    // starts from the same open run. An empty list is recorded too, as an empty text, and returns
    // 0.
    int OpenItems(const std::vector<ClTreeItem *> &items) override
    {
        opened.push_back(Names(items));
        return items.empty() ? 0 : 1;
    }
    int CloseItems(const std::vector<ClTreeItem *> &items) override
    {
        closed.push_back(Names(items));
        return 1;
    }
    bool IsGrouped() override { return grouped; }
    // Records which item was handed over to stand for its group; the group's members are not
    // looked up.
    int OpenGroup(ClTreeItem *item) override
    {
        groups.push_back(item->Text);
        return 1;
    }
    int GetChartsPerPage() override { return page; }
    // Overwrites the caller's list with the fixed items; samples opened through Open are not among
    // them.
    void GetOpenItems(std::vector<ClTreeItem *> &items) override { items = fixed; }

    ClTreeItem *Sample(int i) { return stage->Children.GetItem(i); }
    // Sets the flags directly, past OpenItems, so nothing lands in opened.
    void Open(std::initializer_list<int> indices)
    {
        for (int i : indices)
            Sample(i)->Open = true;
    }

    // Joins the texts with single spaces, so that one string comparison checks both the content
    // and the order of a call.
    static std::string Names(const std::vector<ClTreeItem *> &items)
    {
        std::string text;
        for (const ClTreeItem *item : items)
            text += (text.empty() ? "" : " ") + item->Text;
        return text;
    }

    ClTreeItem *stage = nullptr;
    // Used for the addresses alone, which give the sample items distinct Data; the values play no
    // part.
    int data[32] = {};
    // Places on a page before the fixed charts are taken off.
    int page = 4;
    bool grouped = false;
    std::vector<ClTreeItem *> fixed;
    std::vector<std::string> opened, closed, groups;
};

// Runs with 10 samples and a page of 4 show the arithmetic. End starts at 10 - 4 = 6 and opens S6
// to S9; with 3 samples the start would fall below 0 and becomes S0. Page up from S6 goes to 6 - 4
// = 2, and from S2 it is held at S0 in the same way.
TEST(TreePagingTest, PageKeysTable)
{
    struct Case {
        const char *name;
        int samples;
        std::vector<int> open;
        std::vector<int> disabled;
        En_PageKey key;
        bool withLadder;
        const char *expected; // nullptr: nothing opened
    } cases[] = {
        {"page down with nothing open shows the first page", 10, {}, {}, En_PageKey::PageDown, false, "S0 S1 S2 S3"},
        {"page down goes on after the open run", 10, {0, 1, 2, 3}, {}, En_PageKey::PageDown, false, "S4 S5 S6 S7"},
        {"page down is cut at the end", 10, {4, 5, 6, 7}, {}, En_PageKey::PageDown, false, "S8 S9"},
        {"page down at the last candidate does nothing", 10, {8, 9}, {}, En_PageKey::PageDown, false, nullptr},
        {"page up at the first candidate does nothing", 10, {0, 1}, {}, En_PageKey::PageUp, false, nullptr},
        {"page up goes back one page", 10, {6, 7, 8, 9}, {}, En_PageKey::PageUp, false, "S2 S3 S4 S5"},
        {"page up stops at 0", 10, {2, 3}, {}, En_PageKey::PageUp, false, "S0 S1 S2 S3"},
        {"end shows the last page", 10, {}, {}, En_PageKey::End, false, "S6 S7 S8 S9"},
        {"end with fewer candidates starts at the first", 3, {}, {}, En_PageKey::End, false, "S0 S1 S2"},
        {"home shows the first page", 10, {5}, {}, En_PageKey::Home, false, "S0 S1 S2 S3"},
        {"disabled samples never enter a page", 10, {}, {1, 2}, En_PageKey::PageDown, false, "S0 S3 S4 S5"},
        {"a fixed ladder leaves three samples a page", 10, {}, {}, En_PageKey::PageDown, true, "S1 S2 S3"},
        {"the ladder is no candidate", 10, {1, 2, 3}, {}, En_PageKey::PageDown, true, "S4 S5 S6"},
    };
    // A new navigator for each row keeps open flags and recorded calls out of the next row.
    for (const Case &c : cases) {
        ClScriptedNavigator navigator(c.samples);
        for (int i : c.open)
            navigator.Sample(i)->Open = true;
        // Disabled samples are left out before the page is counted: without S1 and S2 the first
        // page is still four long, S0 S3 S4 S5.
        for (int i : c.disabled)
            navigator.Sample(i)->State = ItemState_Disabled;
        // The ladder S0 takes one of the four places, leaving 4 - 1 = 3, and is itself left out of
        // the paged samples, so the first page begins at S1.
        if (c.withLadder) {
            navigator.fixed = {navigator.Sample(0)};
            navigator.Sample(0)->Open = true;
        }
        PageByKey(navigator, navigator.Sample(0), c.key, false);
        // An expected text demands exactly one OpenItems call. Null demands none at all; a call
        // with an empty list would be recorded and fail here.
        if (c.expected) {
            ASSERT_EQ(navigator.opened.size(), 1u) << c.name;
            EXPECT_EQ(navigator.opened[0], c.expected) << c.name;
        } else {
            EXPECT_TRUE(navigator.opened.empty()) << c.name;
        }
    }
}

// Without groups, Ctrl makes the page as long as the open run: with S0 and S1 open the next page
// is S2 S3, not four samples. With groups, one sample is passed to OpenGroup instead: S2, the one
// after the open run, or S9, the last, for End.
TEST(TreePagingTest, CtrlPagesByOpenCountOrByGroup)
{
    ClScriptedNavigator navigator(10);
    navigator.Open({0, 1});
    PageByKey(navigator, navigator.stage, En_PageKey::PageDown, true);
    ASSERT_EQ(navigator.opened.size(), 1u);
    EXPECT_EQ(navigator.opened[0], "S2 S3");

    navigator.grouped = true;
    PageByKey(navigator, navigator.stage, En_PageKey::PageDown, true);
    PageByKey(navigator, navigator.stage, En_PageKey::End, true);
    EXPECT_EQ(navigator.groups, (std::vector<std::string>{"S2", "S9"}));
}

// The commands accept a sample or its stage and work on that stage's samples; at the root nothing
// is opened, so three selecting calls leave two records. SelectPage starts at the given sample:
// from S2 with four a page it takes S2 to S5.
TEST(TreePagingTest, MenuCommandsOnTheStageGroup)
{
    ClScriptedNavigator navigator(6);
    navigator.Sample(3)->State = ItemState_Disabled;
    SelectPage(navigator, navigator.Sample(2));
    SelectAll(navigator, navigator.Sample(0));
    UnselectAll(navigator, navigator.stage);
    SelectAll(navigator, navigator.Roots.GetItem(0));
    ASSERT_EQ(navigator.opened.size(), 2u);
    EXPECT_EQ(navigator.opened[0], "S2 S3 S4 S5"); // the page may hold disabled siblings
    EXPECT_EQ(navigator.opened[1], "S0 S1 S2 S3 S4 S5");
    ASSERT_EQ(navigator.closed.size(), 1u);

    navigator.Open({4, 5});
    // The count covers the item's siblings too, so asking through S0, itself closed, finds S4 and
    // S5.
    EXPECT_EQ(CountOpenItems(navigator.Sample(0)), 2);
    EXPECT_EQ(CountOpenItems(navigator.Roots.GetItem(0)), 0);

    std::vector<std::string> passed;
    // The callback gets the names of all six samples, the disabled S3 included, and answers with
    // indices. Their order is kept, 5 before 1, and 99, which lies beyond the list, is dropped.
    SearchFile(navigator, navigator.Sample(1), [&](const std::string &, const std::vector<std::string> &names,
                                                   std::vector<int> &chosen) {
        passed = names;
        chosen = {5, 1, 99};
        return true;
    });
    EXPECT_EQ(passed.size(), 6u);
    EXPECT_EQ(navigator.opened.back(), "S5 S1");
    // Earlier calls are already recorded, so the check is that the root adds none, even when the
    // callback returns true.
    const std::size_t before = navigator.opened.size();
    SearchFile(navigator, navigator.Roots.GetItem(0), [](const std::string &, const std::vector<std::string> &,
                                                         std::vector<int> &) { return true; });
    EXPECT_EQ(navigator.opened.size(), before);
}

// A navigator over the four real Identifiler runs.
class ProjectNavigatorTest : public ::testing::Test {
protected:
    // ProgressDlg is not part of the fixture and is shared between tests, so it is closed first. A
    // failed ASSERT here makes GoogleTest skip the test body, which may therefore rely on the
    // project being there. The null host means that there is no place for stage views.
    void SetUp() override
    {
        ProgressDlg->Close();
        navigator = std::make_unique<ClProjectNavigator>(nullptr);
        std::vector<int16_t> flags;
        ASSERT_TRUE(navigator->CreateProject(IdentifilerRunPaths(), flags));
    }
    // An item's position within its stage matches the sample's position in Project.Samples, so
    // SampleItem(s, i) and Sample(i) belong together.
    ClTreeItem *SampleItem(int stage, int index) { return navigator->StageItems[stage]->Children.GetItem(index); }
    ClSample *Sample(int index) { return navigator->Project.Samples.GetItem(index); }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    // Declared last and so destroyed first, while the message sink and the folder still exist.
    std::unique_ptr<ClProjectNavigator> navigator;
};

// All three stages get their four sample items at creation, although the project has reached just
// stage 0. CopyTree keeps to the reached stages, which is why one child comes back below the root
// and not three.
TEST_F(ProjectNavigatorTest, TreeOfANewProject)
{
    EXPECT_EQ(navigator->RootItem->Text, "Untitled");
    ASSERT_EQ(navigator->StageItems.size(), 3u);
    EXPECT_EQ(navigator->StageItems[1]->Text, "Allele Call");
    for (ClTreeItem *stage : navigator->StageItems)
        ASSERT_EQ(stage->Children.GetCount(), 4);
    EXPECT_EQ(SampleItem(2, 3)->Data, Sample(3));
    EXPECT_EQ(navigator->GetCurrentStage(), 0);

    ClPointerArray<ClTreeItem> copy;
    ASSERT_TRUE(navigator->CopyTree(copy));
    ASSERT_EQ(copy.GetCount(), 1);
    ASSERT_EQ(copy.GetItem(0)->Children.GetCount(), 1); // stage 0: root and "Raw Data"
    EXPECT_EQ(copy.GetItem(0)->Children.GetItem(0)->Text, "Raw Data");

    EXPECT_EQ(navigator->GetStageIndex(navigator->RootItem), -1);
    EXPECT_EQ(navigator->GetStageIndex(SampleItem(1, 2)), 1);
    // The root belongs to no stage, so selecting it turns the current stage from 0 to -1 and
    // leaves no current view.
    navigator->SelectItem(navigator->RootItem, 0);
    EXPECT_EQ(navigator->GetCurrentStage(), -1);
    EXPECT_EQ(navigator->GetCurrentView(), nullptr);
}

// The raw stage shows raw or disabled whatever the score. The allele stage grades it: 95 passes,
// 60 needs a check, 0 and -1 both count as not sized. Disabled wins over a good score at both
// stages.
TEST_F(ProjectNavigatorTest, StatesAndPrefixesTable)
{
    struct Case {
        uint8_t type;
        bool ownLadder;
        bool disabled;
        int16_t score;
        int16_t rawState, alleleState;
        const char *prefix;
    } cases[] = {
        {SampleType_Normal, false, false, 95, ItemState_Raw, ItemState_Passed, ""},
        {SampleType_Normal, false, false, 60, ItemState_Raw, ItemState_Check, ""},
        {SampleType_Normal, false, false, 0, ItemState_Raw, ItemState_NotSized, ""},
        {SampleType_Normal, false, false, -1, ItemState_Raw, ItemState_NotSized, ""},
        {SampleType_Normal, false, true, 95, ItemState_Disabled, ItemState_Disabled, ""},
        {SampleType_Ladder, false, false, 95, ItemState_Raw, ItemState_Passed, "LD: "},
        {SampleType_PositiveControl, false, false, 95, ItemState_Raw, ItemState_Passed, "PC: "},
        {SampleType_NegativeControl, false, false, 95, ItemState_Raw, ItemState_Passed, "NC: "},
        {SampleType_PositiveControl, true, false, 95, ItemState_Raw, ItemState_Passed, "LD: "},
    };
    ClSample *sample = Sample(1);
    // The same sample serves all rows, so each pass must write all four inputs, or a value from
    // the row before would leak in.
    for (const Case &c : cases) {
        sample->Status.SampleType = c.type;
        // A sample that is its own reference counts as a ladder: the positive control in the last
        // row gets "LD: " and not "PC: ".
        sample->ReferenceSample = c.ownLadder ? sample : nullptr;
        sample->Status.Disabled = c.disabled;
        sample->Status.SizeCallScore = c.score;
        navigator->UpdateItemStates();
        EXPECT_EQ(SampleItem(0, 1)->State, c.rawState) << int(c.type) << " " << c.score;
        EXPECT_EQ(SampleItem(1, 1)->State, c.alleleState) << int(c.type) << " " << c.score;
        EXPECT_EQ(SampleItem(1, 1)->Prefix, c.prefix) << int(c.type);
    }
}

// ToggleSampleEnabled returns 1 when the change went through and 0 when it did not. Disabling
// takes its reason from the input sink, so an answer must be queued before the call.
TEST_F(ProjectNavigatorTest, DisablingAtStageZeroAsksTheReasonAndMarksEveryStage)
{
    ClRecordingInputSink inputs;
    inputs.answers.push_back(std::string("bad injection"));
    std::vector<ClTreeItem *> changed;
    navigator->OnItemChanged = [&](ClTreeItem *item) { changed.push_back(item); };
    EXPECT_EQ(navigator->ToggleSampleEnabled(Sample(2), false), 1);
    EXPECT_TRUE(Sample(2)->Status.Disabled);
    EXPECT_EQ(Sample(2)->DisableReason, "bad injection");
    EXPECT_EQ(SampleItem(0, 2)->State, ItemState_Disabled);
    EXPECT_EQ(SampleItem(1, 2)->State, ItemState_Disabled);
    // The shown stage comes last.
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed.back(), SampleItem(0, 2));

    // An empty answer stands for a cancelled question: the sample stays enabled and 0 comes back.
    // Enabling Sample(2) again afterwards has no answer queued for it.
    inputs.answers.push_back(std::nullopt);
    EXPECT_EQ(navigator->ToggleSampleEnabled(Sample(1), false), 0);
    EXPECT_FALSE(Sample(1)->Status.Disabled);
    EXPECT_EQ(navigator->ToggleSampleEnabled(Sample(2), true), 1);
    EXPECT_FALSE(Sample(2)->Status.Disabled);
}

// Items are placed by their sample's Index, so reversing the vector is not enough: Renumber must
// first give the samples their new numbers. Left unsorted, the items would then read 3, 2, 1, 0.
TEST_F(ProjectNavigatorTest, ResortPutsItemsAtTheirSamplesIndex)
{
    std::reverse(navigator->Project.Samples.GetVector().begin(), navigator->Project.Samples.GetVector().end());
    navigator->Project.Samples.Renumber(0);
    navigator->ResortSamples();
    for (ClTreeItem *stage : navigator->StageItems)
        for (int i = 0; i < stage->Children.GetCount(); ++i)
            EXPECT_EQ(static_cast<ClSample *>(stage->Children.GetItem(i)->Data)->Index, i);
}

// A refused run returns false, says so in its first progress line and leaves the project at stage
// 0.
TEST_F(ProjectNavigatorTest, RunWithAStandardColourTheSamplesLackIsNotReady)
{
    navigator->Project.StdColor = 7;
    EXPECT_FALSE(navigator->RunProject());
    ASSERT_FALSE(ProgressDlg->Lines().empty());
    EXPECT_EQ(ProgressDlg->Lines().front().Shown(), "Checking options......Not Ready!");
    EXPECT_EQ(navigator->Project.GetStage(), 0);
    EXPECT_FALSE(navigator->EditRunOptions(true)); // no editor installed: nothing confirmed
}

} // namespace

namespace {

// The panel is given to the project but not put into the library, so the run must fall back on the
// project's own copy. The log line, the unchanged locus count and the called alleles together show
// that it did.
TEST_F(ProjectNavigatorTest, RunKeepsTheProjectsPanelWhenTheLibraryLacksIt)
{
    const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    const std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    ClProject &project = navigator->Project;
    // Both objects stay owned by the test, which passes bare pointers and keeps them alive past
    // the run and the name comparisons.
    project.ChangePanel(panel.get());
    project.SetSizeStandard(standard.get());
    project.SetStandardColor(4);
    project.Options = IdentifilerOptions();
    project.AnalysisType = IdentifilerAnalysisType;
    project.SetReferenceSample(0);
    // Taken before the run and required to be above 0, so that the later comparison cannot pass
    // with a panel that was empty all along.
    const int loci = project.Panel.Loci.GetCount();
    ASSERT_GT(loci, 0);

    ASSERT_TRUE(navigator->RunProject());
    EXPECT_EQ(project.GetStage(), 1);
    EXPECT_EQ(navigator->GetCurrentStage(), 1);
    ASSERT_NE(project.CurrentPanel, nullptr);
    EXPECT_EQ(project.Panel.GetPanelName(), panel->GetPanelName());
    EXPECT_EQ(project.Panel.Loci.GetCount(), loci);
    // The line may stand anywhere in the log, but its text must match in full, panel name
    // included.
    bool logged = false;
    for (const St_LogLine &line : ProgressDlg->Lines())
        logged |= line.Text == "Panel \"" + panel->GetPanelName() +
                                   "\" is not in the panel library: the project's own copy is used.";
    EXPECT_TRUE(logged);
    // Called against the kept panel: the positive control has alleles.
    bool called = false;
    for (const ClSample *sample : project.Samples.GetVector())
        called |= sample->AlleleData.AllelePeaks.GetCount() > 0;
    EXPECT_TRUE(called);
    // The tree now reaches the allele stage.
    ClPointerArray<ClTreeItem> copy;
    ASSERT_TRUE(navigator->CopyTree(copy));
    // Stages 0 and 1 are reached now, hence two children where a new project gives one.
    EXPECT_EQ(copy.GetItem(0)->Children.GetCount(), 2);
}

} // namespace

namespace {

// A stage view that records what the navigator asks of it.
class ClRecordingView : public IStageView {
public:
    // The handler is the way back to the navigator: Open and CloseChartByData call it, so the tree
    // can follow the charts.
    void SetChartsChanged(TChartsChangedEvent handler) override { changed = std::move(handler); }
    void SetReportFrame(IReportFrame *frame) override { report = frame; }
    // Leaves the old host before joining the new one, so the view is not placed in two. A null
    // target just detaches it.
    void AttachTo(IViewHost *target) override
    {
        if (host)
            host->RemoveView(this);
        host = target;
        if (host)
            host->PlaceView(this);
    }
    void RefreshAll() override { ++refreshes; }
    std::vector<ClSample *> OpenInitialCharts() override
    {
        for (ClSample *sample : initial)
            Open(sample);
        return initial;
    }
    bool OpenChart(ClSample *sample) override
    {
        Open(sample);
        return true;
    }
    // A sample without a chart is ignored and not reported. Otherwise the chart leaves the list
    // before the handler runs, so a handler that asks for the open samples sees the new state.
    void CloseChartByData(ClSample *sample, bool) override
    {
        auto it = std::find(open.begin(), open.end(), sample);
        if (it == open.end())
            return;
        open.erase(it);
        if (changed)
            changed(this, sample, 0);
    }
    std::vector<ClSample *> GetFixedCharts() override { return fixed; }
    // Replaces the whole list and calls no handler, unlike Open and CloseChartByData.
    void ShowCharts(const std::vector<ClSample *> &samples) override { open = samples; }
    void BeginUpdate() override {}
    void UpdateLayout() override {}
    void EndUpdate() override {}
    void ShowSelected(bool) override {}
    void BuildGelImage() override { ++gels; }
    std::vector<ClSample *> GetOpenSamples() override { return open; }
    void ShowGelImage(bool) override {}
    void ShowReport(bool) override {}

    // Passes 1 for opened, where CloseChartByData passes 0 for closed. A test can call it directly
    // to play a chart opened from within the view.
    void Open(ClSample *sample)
    {
        open.push_back(sample);
        if (changed)
            changed(this, sample, 1);
    }

    TChartsChangedEvent changed;
    IReportFrame *report = nullptr;
    // Not owned; null while the view is detached.
    IViewHost *host = nullptr;
    std::vector<ClSample *> open, fixed, initial;
    int refreshes = 0, gels = 0;
};

class ClRecordingHost : public IViewHost {
public:
    void PlaceView(IStageView *view) override { shown = view; }
    // Clears shown only if this view is the one on screen; a view that leaves after another was
    // placed must not wipe its successor.
    void RemoveView(IStageView *view) override
    {
        if (shown == view)
            shown = nullptr;
    }
    IStageView *shown = nullptr;
};

class NavigatorViewsTest : public ::testing::Test {
protected:
    // The factory has to be installed before the navigator exists, so that its stages get
    // recording views.
    void SetUp() override
    {
        ProgressDlg->Close();
        SetStageViewFactory([this](int stage, ClProject &) {
            auto view = std::make_unique<ClRecordingView>();
            // Ownership goes to the caller; the bare pointer kept here lets a test look into the
            // view and is valid only while that view lives.
            views[stage] = view.get();
            return std::unique_ptr<IStageView>(std::move(view));
        });
        navigator = std::make_unique<ClProjectNavigator>(&host);
        std::vector<int16_t> flags;
        ASSERT_TRUE(navigator->CreateProject(IdentifilerRunPaths(), flags));
    }
    // The order matters: the navigator goes while the factory is still set, then the factory is
    // emptied, because its lambda holds this fixture's address and would dangle in the next test.
    void TearDown() override
    {
        navigator.reset();
        SetStageViewFactory({});
    }
    ClTreeItem *SampleItem(int index) { return navigator->StageItems[0]->Children.GetItem(index); }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClRecordingHost host;
    // Indexed by stage and filled by the factory; null for a stage whose view was not made.
    ClRecordingView *views[3] = {};
    std::unique_ptr<ClProjectNavigator> navigator;
};

// A view is shown only for a reached stage. After creation that is stage 0, placed and refreshed
// once; the root has no stage and empties the host.
TEST_F(NavigatorViewsTest, TheShownStagesViewFollowsTheSelection)
{
    EXPECT_EQ(host.shown, views[0]);
    EXPECT_EQ(views[0]->refreshes, 1);
    EXPECT_TRUE(navigator->StageItems[0]->Open);
    navigator->SelectItem(navigator->RootItem, 0);
    EXPECT_EQ(host.shown, nullptr);
    navigator->SelectItem(SampleItem(1), 0);
    EXPECT_EQ(host.shown, views[0]);
    // The allele stage is not reached: selecting its sample shows no view.
    navigator->SelectItem(navigator->StageItems[1]->Children.GetItem(0), 0);
    EXPECT_EQ(host.shown, nullptr);
    // The current stage follows the selection, not the progress of the project, so it is 1
    // although no view is shown.
    EXPECT_EQ(navigator->GetCurrentStage(), 1);
}

// With 1 as its second argument SelectItem toggles the sample's chart and returns whether it is
// open afterwards; with 0 it just selects.
TEST_F(NavigatorViewsTest, DoubleClickTogglesTheChartAndTheViewReportsBack)
{
    std::vector<ClTreeItem *> changed;
    navigator->OnItemChanged = [&](ClTreeItem *item) { changed.push_back(item); };
    ClSample *sample = navigator->Project.Samples.GetItem(2);
    EXPECT_TRUE(navigator->SelectItem(SampleItem(2), 1));
    EXPECT_EQ(views[0]->open, (std::vector<ClSample *>{sample}));
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), SampleItem(2));
    EXPECT_FALSE(navigator->SelectItem(SampleItem(2), 1));
    EXPECT_TRUE(views[0]->open.empty());

    // A disabled sample's chart is closed and never opened.
    sample->Status.Disabled = 1;
    // Opening straight in the view gets past the navigator's check for disabled samples. The
    // item's Open flag still follows, since the view reports the chart through its handler.
    views[0]->Open(sample);
    EXPECT_TRUE(SampleItem(2)->Open);
    EXPECT_FALSE(navigator->SelectItem(SampleItem(2), 1));
    EXPECT_TRUE(views[0]->open.empty());
    EXPECT_FALSE(navigator->SelectItem(SampleItem(2), 1));
    EXPECT_TRUE(views[0]->open.empty());

    // A page shows the fixed charts and the items.
    views[0]->fixed = {navigator->Project.Samples.GetItem(0)};
    // The result matches the one item asked for, while the view shows two charts: the fixed first
    // sample and the requested one.
    EXPECT_EQ(navigator->OpenItems({SampleItem(3)}), 1);
    EXPECT_EQ(views[0]->open.size(), 2u);
    EXPECT_EQ(navigator->OpenItems({}), 0);
    std::vector<ClTreeItem *> fixedItems;
    // The list holds the items of the fixed charts alone: item 3 is on screen too but is not
    // returned.
    navigator->GetOpenItems(fixedItems);
    EXPECT_EQ(fixedItems, (std::vector<ClTreeItem *>{SampleItem(0)}));
}

// With the numbers 1, 2, 1, -1 the item of sample 2 stands for group 1, so samples 0 and 2 are
// shown and 2 is returned. Once sample 0 is disabled, sample 2 is left alone and the result is 1.
TEST_F(NavigatorViewsTest, OpenGroupShowsTheEnabledSamplesOfTheGroup)
{
    ClSampleArray &samples = navigator->Project.Samples;
    const int groups[] = {1, 2, 1, -1};
    for (int i = 0; i < 4; ++i)
        samples.GetItem(i)->GroupInfo.GroupNumber = groups[i];
    EXPECT_EQ(navigator->OpenGroup(SampleItem(2)), 2);
    EXPECT_EQ(views[0]->open, (std::vector<ClSample *>{samples.GetItem(0), samples.GetItem(2)}));
    samples.GetItem(0)->Status.Disabled = 1;
    EXPECT_EQ(navigator->OpenGroup(SampleItem(2)), 1);
    EXPECT_EQ(navigator->OpenGroup(SampleItem(3)), 1); // the samples in no group
    // A stage item stands for no sample and so for no group: nothing is opened.
    EXPECT_EQ(navigator->OpenGroup(navigator->StageItems[0]), 0);
}

} // namespace
