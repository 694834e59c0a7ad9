// The pedigree drawing lists (symbols, mating and sibship lines), its
// placement in the frame, the hit test, the marker lists of a person, and the
// window's list texts, sample binding by name and person search.

#include "modules/pedigree/core/PedDrawing.h"
#include "modules/pedigree/core/PedManager.h"
#include "modules/pedigree/core/PedWindow.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A graph laid out as the frame lays it out: 30-pixel symbols and gaps.
struct St_DrawnFamily {
    // Declared before the graph on purpose of lifetime: members are destroyed in reverse order, so
    // the family outlives the graph that was given its pointer.
    std::unique_ptr<ClPedigree> family;
    ClPedGraph graph{2, 2};

    // Spacing and pedigree are set before Arrange, which gives the nodes the positions that the
    // tests read.
    explicit St_DrawnFamily(const std::vector<St_TestPerson> &persons) : family(MakeTestFamily(persons))
    {
        graph.SetSpacing(30, 30);
        graph.SetPedigree(family.get());
        graph.Arrange();
    }
    // Takes the person number counted from 1, as in the parent columns, and turns it into the
    // graph's index from 0. The cast relies on the items being St_GraphNode objects.
    St_GraphNode *Node(int number) const { return static_cast<St_GraphNode *>(graph.GetItem(number - 1)); }
};

// The drawing code reads two global switches. Resetting them after each test, even one that
// stopped at a failed assertion, keeps a changed switch from reaching the next test.
class DrawingSwitches : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_ShowPersonName = false;
        g_PedConflictMode = 0;
    }
};

// Looks for one exact segment, colour included, wherever it stands in the list, so the tests do
// not depend on the drawing order.
bool HasSegment(const std::vector<St_PedSegment> &segments, const St_PedSegment &wanted)
{
    return std::find(segments.begin(), segments.end(), wanted) != segments.end();
}

} // namespace

// Horizontally, a 90-wide graph in a 300-wide frame starts at (300 - 90) / 2 = 105. Vertically,
// 150 + 50 fits into 400, so the offset is 50; 370 + 50 does not, so it is centred at (400 - 370)
// / 2 = 15. For 395 centring would give 2, which is raised to 5. A graph of 500 gets offset 20 and
// a box of 520.
TEST(PedigreePlacement, CentresOrGrowsAsTheFrameAllows)
{
    struct Case {
        int32_t graphWidth, graphHeight, frameWidth, frameHeight;
        St_PedPlacement expected;
    } cases[] = {
        // Narrower than the frame: centred; fits with 50 above: 50 down.
        {90, 150, 300, 400, {105, 50, 300, 400}},
        // Wider: starts at 0 and the box grows to the graph.
        {500, 150, 300, 400, {0, 50, 500, 400}},
        // Taller: 20 from the top, box 20 taller than the graph.
        {90, 500, 300, 400, {105, 20, 300, 520}},
        // Fits only with less than 50 above: centred vertically.
        {90, 370, 300, 400, {105, 15, 300, 400}},
        // ... but at least 5 down.
        {90, 395, 300, 400, {105, 5, 300, 400}},
    };
    for (const Case &c : cases) {
        const St_PedPlacement p = PlacePedDrawing(c.graphWidth, c.graphHeight, c.frameWidth, c.frameHeight);
        EXPECT_EQ(p.offsetX, c.expected.offsetX) << c.graphWidth << "x" << c.graphHeight;
        EXPECT_EQ(p.offsetY, c.expected.offsetY) << c.graphWidth << "x" << c.graphHeight;
        EXPECT_EQ(p.width, c.expected.width) << c.graphWidth << "x" << c.graphHeight;
        EXPECT_EQ(p.height, c.expected.height) << c.graphWidth << "x" << c.graphHeight;
    }
}

TEST_F(DrawingSwitches, SymbolsFollowSexAffectionDeathAndMarks)
{
    St_DrawnFamily drawn({{"Adam", 1, 0, 0}, {"Eve", 2, 0, 0}, {"Pat", 0, 1, 2}, {"Lena", 2, 1, 2}});
    // Affection 1 gives a white fill and 2 a hatched one; persons left at the default get no fill.
    // Living status 2 is what sets the deceased mark.
    drawn.Node(2)->person->affection = 1;
    drawn.Node(4)->person->affection = 2;
    drawn.Node(4)->person->base.livingStatus = 2;
    drawn.Node(3)->conflict = 1;
    drawn.Node(3)->suspect = 1;
    drawn.Node(2)->selected = 1;

    // The offsets 10 and 50 must show up in every symbol rectangle, and the last argument is the
    // node under the mouse, which gets the blue wide pen without being selected.
    const St_PedDrawing drawing = BuildPedDrawing(drawn.graph, 10, 50, drawn.Node(1));
    // Stops the test here if the count is wrong, because the loop below indexes four symbols.
    ASSERT_EQ(drawing.symbols.size(), 4u);
    struct Expect {
        En_PedShape shape;
        En_PedFill fill;
        uint32_t pen;
        int width;
        bool deceased, suspect;
    } expected[] = {
        {En_PedShape::Square, En_PedFill::None, PedBlue, 2, false, false},    // hover
        {En_PedShape::Circle, En_PedFill::White, PedBlue, 2, false, false},   // selected, unaffected
        {En_PedShape::SquareAndCircle, En_PedFill::None, PedRed, 1, false, true}, // unknown sex, conflict
        {En_PedShape::Circle, En_PedFill::Hatched, PedBlack, 1, true, false}, // affected, deceased
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const St_PedSymbol &s = drawing.symbols[i];
        EXPECT_EQ(s.shape, expected[i].shape) << i;
        EXPECT_EQ(s.fill, expected[i].fill) << i;
        EXPECT_EQ(s.penColour, expected[i].pen) << i;
        EXPECT_EQ(s.penWidth, expected[i].width) << i;
        EXPECT_EQ(s.deceased, expected[i].deceased) << i;
        EXPECT_EQ(s.suspectMark, expected[i].suspect) << i;
        EXPECT_EQ(s.labelColour, PedGrey) << i; // no sample
        EXPECT_EQ(s.rect.left, drawn.Node(int(i) + 1)->left + 10);
        EXPECT_EQ(s.rect.top, drawn.Node(int(i) + 1)->top + 50);
    }
    // With names switched off the label is the person number.
    EXPECT_EQ(drawing.symbols[0].label, "1");
    g_ShowPersonName = true;
    EXPECT_EQ(BuildPedDrawing(drawn.graph, 0, 0, nullptr).symbols[3].label, "Lena");
    drawn.Node(1)->person->base.name = "Adelbert";
    // Names are cut to four characters, so Adelbert becomes Adel, while Lena above just fits.
    EXPECT_EQ(BuildPedDrawing(drawn.graph, 0, 0, nullptr).symbols[0].label, "Adel");

    // The chart corner's symbol-only mode keeps the outline and the cross only.
    const St_PedSymbol only = MakePedSymbol(*drawn.Node(4), 0, 0, true, true);
    EXPECT_EQ(only.penColour, PedBlack);
    EXPECT_EQ(only.penWidth, 1);
    EXPECT_EQ(only.fill, En_PedFill::None);
    EXPECT_TRUE(only.deceased);
    // Node 3 still has its conflict and suspect marks set, yet neither the red pen nor the suspect
    // mark may appear in this mode.
    const St_PedSymbol marked = MakePedSymbol(*drawn.Node(3), 0, 0, false, true);
    EXPECT_FALSE(marked.suspectMark);
    EXPECT_EQ(marked.penColour, PedBlack);
}

TEST_F(DrawingSwitches, ATrioDrawsTheGapLineTheSibshipAndTheDescent)
{
    St_DrawnFamily drawn({{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"C1", 1, 1, 2}, {"C2", 2, 1, 2}});
    const St_GraphNode &f = *drawn.Node(1), &m = *drawn.Node(2), &c1 = *drawn.Node(3), &c2 = *drawn.Node(4);
    const St_PedDrawing drawing = BuildPedDrawing(drawn.graph, 0, 0, nullptr);
    // The layout may put either parent on the left, so the sides are taken from the positions.
    const St_GraphNode &left = f.left < m.left ? f : m, &right = f.left < m.left ? m : f;
    const int32_t midY = (f.top + f.bottom) / 2;
    // The mating line spans the gap between the two symbols.
    EXPECT_TRUE(HasSegment(drawing.segments, {right.left, midY, left.right, midY, PedBlack, false}) ||
                HasSegment(drawing.segments, {left.right, midY, right.left, midY, PedBlack, false}));
    // The sibship bar lies halfway between the parents' bottom and the children's top. One child's
    // top serves for both, as siblings share a row.
    const int32_t sibY = (c1.top + f.bottom) / 2;
    const int32_t c1x = (c1.left + c1.right) / 2, c2x = (c2.left + c2.right) / 2;
    EXPECT_TRUE(HasSegment(drawing.segments, {c1x, sibY, c1x, c1.top, PedBlack, false}));
    EXPECT_TRUE(HasSegment(drawing.segments, {c2x, sibY, c2x, c1.top, PedBlack, false}));
    EXPECT_TRUE(HasSegment(drawing.segments, {std::min(c1x, c2x), sibY, std::max(c1x, c2x), sibY, PedBlack, false}));
    // The descent line stands at the larger of two middles, that of the parents' gap and that of
    // the sibship bar: with middles at 75 and 60 it would stand at 75.
    const int32_t descent = std::max((left.right + right.left) / 2, (std::min(c1x, c2x) + std::max(c1x, c2x)) / 2);
    EXPECT_TRUE(HasSegment(drawing.segments, {descent, midY, descent, sibY, PedBlack, false}));
    for (const St_PedSegment &segment : drawing.segments)
        EXPECT_EQ(segment.colour, PedBlack);
}

TEST_F(DrawingSwitches, MarksOfBadFamiliesAreRed)
{
    // Two mates of the same sex, and a child under a parent of the wrong sex.
    St_DrawnFamily drawn({{"A", 1, 0, 0, 2}, {"B", 1, 0, 0, 1}, {"C", 2, 1, 0}});
    // Set by hand, so the test covers how the mark is drawn and not how the mismatch is found.
    drawn.Node(3)->parentSexMismatch = 1;
    const St_PedDrawing drawing = BuildPedDrawing(drawn.graph, 0, 0, nullptr);
    const St_GraphNode &c = *drawn.Node(3);
    const int32_t cx = (c.left + c.right) / 2;
    bool redMating = false, redDescent = false;
    for (const St_PedSegment &segment : drawing.segments) {
        // Segments are told apart by geometry: a red horizontal one counts as the mating line, a
        // red one on the child's middle that ends at its top as the descent.
        redMating = redMating || (segment.colour == PedRed && segment.y1 == segment.y2);
        redDescent = redDescent || (segment.colour == PedRed && segment.x1 == cx && segment.y2 == c.top);
    }
    EXPECT_TRUE(redMating);
    EXPECT_TRUE(redDescent);
    // A single parent starts its descent at its bottom.
    St_DrawnFamily single({{"P", 2, 0, 0}, {"K", 1, 0, 1}});
    const St_PedDrawing lone = BuildPedDrawing(single.graph, 0, 0, nullptr);
    const St_GraphNode &p = *single.Node(1);
    const int32_t x = (p.left + p.right) / 2;
    // With no mating line to start from, the line begins at the parent's bottom edge and runs to
    // the level halfway to the child's top.
    EXPECT_TRUE(HasSegment(lone.segments, {x, p.bottom, x, (single.Node(2)->top + p.bottom) / 2, PedBlack, false}));
}

TEST(PedigreeHitTest, EdgesBelongToTheSymbol)
{
    St_DrawnFamily drawn({{"A", 1, 0, 0}});
    const St_GraphNode &a = *drawn.Node(1);
    EXPECT_EQ(a.right - a.left, 30);
    // Points are in window coordinates, shifted by the offsets 7 and 50 that are passed to the
    // test. Left, right, top and bottom edges all count as hits, so one pixel further out is the
    // first miss.
    struct Case {
        int32_t x, y;
        bool hit;
    } cases[] = {{a.left + 7, a.top + 50, true},         {a.right + 7, a.bottom + 50, true},
                 {a.left + 6, a.top + 50, false},        {a.right + 8, a.top + 50, false},
                 {a.left + 7, a.top + 49, false},        {a.left + 7, a.bottom + 51, false}};
    for (const Case &c : cases)
        EXPECT_EQ(PedNodeAt(drawn.graph, c.x, c.y, 7, 50) != nullptr, c.hit) << c.x << "," << c.y;
}

TEST_F(DrawingSwitches, MarkerListsFollowTheConflictMode)
{
    auto panel = MakeTestPanel({"D8S1179", "D21S11", "TH01", "AMEL"});
    St_DrawnFamily drawn({{"A", 1, 0, 0}});
    St_GraphNode &a = *drawn.Node(1);
    // Entries are in panel order: 1 is a conflict, 2 a suspect and 0 nothing. Mode 0 reads the
    // parents list, so D8S1179 and AMEL conflict and D21S11 is suspect.
    a.conflicts.parents = {1, 2, 0, 1};
    // One entry shorter than the panel: AMEL has no value here and must be treated as having no
    // conflict. Mode 1 reads this list and finds just TH01.
    a.conflicts.siblings = {0, 0, 1};
    St_PedMarkerLists lists = CollectPedMarkerLists(a, panel.get());
    EXPECT_EQ(lists.conflicts, (std::vector<std::string>{"D8S1179", "AMEL"}));
    EXPECT_EQ(lists.suspects, (std::vector<std::string>{"D21S11"}));
    g_PedConflictMode = 1;
    lists = CollectPedMarkerLists(a, panel.get());
    EXPECT_EQ(lists.conflicts, (std::vector<std::string>{"TH01"}));
    EXPECT_TRUE(lists.suspects.empty());
    EXPECT_EQ(PedMarkerNumber(panel.get(), "TH01"), 3);
    // Marker numbers count from 1, and a name the panel lacks also yields 1, so the result alone
    // does not tell whether the marker was found.
    EXPECT_EQ(PedMarkerNumber(panel.get(), "vWA"), 1);
}

TEST(PedigreeWindowTexts, FamilyAndMarkerItems)
{
    ClPedManager manager;
    ClPedigree *named = manager.AddFamily();
    named->number = 1;
    named->SetName("Smith");
    ClPedigree *plain = manager.AddFamily();
    plain->number = 2;
    // The name is appended only when there is one; the number appears twice, as list number and in
    // the family text.
    EXPECT_EQ(PedFamilyItems(manager), (std::vector<std::string>{"1 - Family 1 - Smith", "2 - Family 2"}));
    auto panel = MakeTestPanel({"D8S1179", "TH01"});
    // The All Markers entry comes first, so a marker's place in the list equals its number from 1.
    // Without a panel even that entry is missing.
    EXPECT_EQ(PedMarkerItems(panel.get()), (std::vector<std::string>{"All Markers", "1 - D8S1179", "2 - TH01"}));
    EXPECT_TRUE(PedMarkerItems(nullptr).empty());
}

TEST(PedigreeWindowTexts, SampleImagesByStateAndSizing)
{
    auto panel = MakeTestPanel({"TH01"});
    auto sample = MakeCalledSample("/runs/a.fsa", panel.get(), std::vector<std::vector<std::string>>{{"6"}});
    // Unsized; a disabled sample shows 9 whatever its sizing.
    EXPECT_EQ(PedSampleImageIndex(*sample), sample->GetSizingQuality() == 0 ? 7 : 2);
    sample->Status.Disabled = 1;
    EXPECT_EQ(PedSampleImageIndex(*sample), 9);
    // The folder part of the path is stripped for display.
    EXPECT_EQ(PedSampleName(*sample), "a.fsa");
}

TEST(PedigreeWindowTexts, SamplesBindByFileNameAndUnknownNamesStay)
{
    auto panel = MakeTestPanel({"TH01"});
    auto a = MakeCalledSample("/runs/a.fsa", panel.get(), std::vector<std::vector<std::string>>{{"6"}});
    auto b = MakeCalledSample("/runs/Sample 01.fsa", panel.get(), std::vector<std::vector<std::string>>{{"7"}});
    auto family = MakeTestFamily({{"P1", 1, 0, 0}, {"P2", 2, 0, 0}, {"P3", 1, 1, 2}});
    family->GetPerson(0)->base.sampleFileName = "Sample 01.fsa";
    family->GetPerson(1)->base.sampleFileName = "gone.fsa";
    family->GetPerson(2)->BindSample(a.get(), 0);
    // Cleared after the bind, so P3 enters with a sample but no file name. Assigning goes by name
    // alone and must therefore remove the old binding.
    family->GetPerson(2)->base.sampleFileName.clear();
    AssignSamplesByName(*family, {a.get(), b.get()});
    EXPECT_EQ(family->GetPerson(0)->sample, b.get());
    EXPECT_EQ(family->GetPerson(1)->sample, nullptr);
    // The unmatched name is kept, so that a later assignment can still find the sample once it is
    // in the list.
    EXPECT_EQ(family->GetPerson(1)->base.sampleFileName, "gone.fsa");
    EXPECT_EQ(family->GetPerson(2)->sample, nullptr);
}

TEST(PedigreePersonSearch, NextContinuesAfterTheHitAndStartsOver)
{
    auto family = MakeTestFamily({{"Anna", 2, 0, 0}, {"Bert", 1, 0, 0}, {"Hanna", 2, 0, 0}, {"Otto", 1, 0, 0}});
    // One search object serves all steps and remembers the last text and hit, so the order of the
    // rows matters.
    ClPersonSearch search;
    struct Step {
        const char *text;
        bool restart;
        int hit;
    } steps[] = {
        {"nna", true, 0}, {"nna", false, 2}, {"nna", false, -1}, // none after the last,
        {"nna", false, 0},                                         // then it starts over
        {"4", false, 3},                                         // a new text starts at 0; numbers match
        {"ANNA", true, -1},                                      // case-sensitive
        {"", true, -1},
    };
    for (const Step &step : steps) {
        if (step.restart)
            search.Restart();
        EXPECT_EQ(search.Next(*family, step.text), step.hit) << step.text;
    }
}
