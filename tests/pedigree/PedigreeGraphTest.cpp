// The pedigree graph and its layout: links, generation layers, order in a
// layer, edits, write-back, and x positions.

#include "modules/pedigree/core/PedTree.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Test fixture that builds the pedigree, sets 30 by 30 spacing, hands the pedigree to the graph
// and arranges it, so each test starts from a finished layout. A person row reads name, sex,
// father, mother, mate; the last three are 1-based row numbers, with 0 for none.
class Graph {
public:
    explicit Graph(const std::vector<St_TestPerson> &persons) : Graph(MakeTestFamily(persons)) {}
    // Initialisation follows the member order, so the family is filled before the graph is built
    // and the body can pass its raw pointer on.
    explicit Graph(std::unique_ptr<ClPedigree> pedigree) : family(std::move(pedigree)), graph(2, 2)
    {
        graph.SetSpacing(30, 30);
        graph.SetPedigree(family.get());
        graph.Arrange();
    }

    // Looks a node up by name. The first match wins, so names within a test must differ, and null
    // means no such node, which the deletion tests rely on.
    St_IndNode *Node(const std::string &name) const
    {
        for (St_IndNode *node : graph.GetNodes())
            if (node->person->base.name == name)
                return node;
        return nullptr;
    }

    // Names per layer, left to right.
    std::vector<std::vector<std::string>> Layers() const
    {
        std::vector<std::vector<std::string>> names;
        for (const auto &layer : graph.layers) {
            names.emplace_back();
            for (const St_IndNode *node : layer)
                names.back().push_back(node->person->base.name);
        }
        return names;
    }

    // Declared before the graph so that it is destroyed after it: the graph keeps a pointer to
    // this pedigree and CommitToPedigree writes into it.
    std::unique_ptr<ClPedigree> family;
    ClPedGraph graph;
};

using Names = std::vector<std::vector<std::string>>;

TEST(PedigreeGraph, LayersAndOrder)
{
    struct Case {
        const char *title;
        std::vector<St_TestPerson> persons;
        Names layers;
    };
    // Father stands left of mother even when she is listed first. W has no parents, yet her mate
    // number 3 puts her beside S in layer 1 instead of in layer 0 with the founders.
    const Case cases[] = {
        {"one person", {{"A", 1, 0, 0}}, {{"A"}}},
        {"trio", {{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"C", 2, 1, 2}}, {{"F", "M"}, {"C"}}},
        {"woman listed first", {{"M", 2, 0, 0}, {"F", 1, 0, 0}, {"C", 1, 2, 1}}, {{"F", "M"}, {"C"}}},
        {"married-in founder",
         {{"GF", 1, 0, 0}, {"GM", 2, 0, 0}, {"S", 1, 1, 2}, {"W", 2, 0, 0, 3}, {"K", 1, 3, 4}},
         {{"GF", "GM"}, {"S", "W"}, {"K"}}},
        {"unrelated founders by number", {{"B", 1, 0, 0}, {"A", 2, 0, 0}, {"C", 1, 0, 0}}, {{"B", "A", "C"}}},
        {"two couples",
         {{"F1", 1, 0, 0}, {"M1", 2, 0, 0}, {"F2", 1, 0, 0}, {"M2", 2, 0, 0}, {"S", 1, 1, 2}, {"D", 2, 3, 4},
          {"K", 2, 5, 6}},
         {{"F1", "M1", "F2", "M2"}, {"S", "D"}, {"K"}}},
    };
    for (const Case &c : cases) {
        Graph g(c.persons);
        EXPECT_EQ(g.Layers(), c.layers) << c.title;
    }
}

TEST(PedigreeGraph, LinksFromPersons)
{
    Graph g({{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"C", 2, 1, 2}, {"X", 0, 0, 0, 1}});
    St_IndNode *f = g.Node("F"), *m = g.Node("M"), *c = g.Node("C"), *x = g.Node("X");
    EXPECT_EQ(c->father, f);
    EXPECT_EQ(c->mother, m);
    EXPECT_EQ(f->children, std::vector<St_IndNode *>{c});
    // M gets here through the shared child C, since neither parent names a mate; X gets here
    // through its own mate number 1.
    EXPECT_EQ(f->mates, (std::vector<St_IndNode *>{m, x}));
    // Each node has a record with its own parent and child links, which must mirror the links
    // between the nodes.
    EXPECT_EQ(c->record->father, f->record);
    EXPECT_EQ(c->record->mother, m->record);
    EXPECT_EQ(f->record->children, std::vector<ClSampleFreq *>{c->record});
    // The graph works on copies.
    EXPECT_NE(c->person, g.family->GetPerson(2));
    EXPECT_EQ(g.graph.familyGroup.persons.GetCount(), 4);
    EXPECT_EQ(g.graph.persons.GetCount(), 4);
    EXPECT_EQ(c->parentSexMismatch, 0);

    // A mother marked male is flagged; numbers out of range are none.
    Graph odd({{"F", 1, 0, 0}, {"M", 1, 0, 0}, {"C", 2, 1, 2}, {"Y", 1, 9, -3}});
    // M has sex 1 but fills C's mother column, so the flag is set on the child, not on the parent.
    EXPECT_EQ(odd.Node("C")->parentSexMismatch, 1);
    // Only four persons exist, so father number 9 leads nowhere and the link stays null.
    EXPECT_EQ(odd.Node("Y")->father, nullptr);

    // Parents given without mates become mates.
    Graph parents({{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"C", 2, 1, 2}});
    EXPECT_EQ(parents.Node("F")->spouse, parents.Node("M"));
    // The derived mate is also written to the person as a number: item 0 is F, and 2 is M's
    // 1-based number.
    EXPECT_EQ(parents.graph.persons.GetItem(0)->mate, 2);
}

TEST(PedigreeGraph, AncestorCyclesEnd)
{
    // A file may name two persons as each other's father.
    Graph g({{"A", 1, 2, 0}, {"B", 1, 1, 0}, {"C", 2, 1, 0}});
    // Reaching this line is the main check: A and B are each other's father, so a layering that
    // kept climbing would hang in the constructor. No particular layers are demanded.
    EXPECT_EQ(g.graph.GetCount(), 3);
    EXPECT_FALSE(g.graph.layers.empty());
}

TEST(PedigreeGraph, AncestorChains)
{
    // W married into two lines: her chain is S1's line, then S2's without S2.
    Graph g({{"GF1", 1, 0, 0},
             {"GM1", 2, 0, 0},
             {"S1", 1, 1, 2},
             {"GF2", 1, 0, 0},
             {"GM2", 2, 0, 0},
             {"S2", 1, 4, 5},
             {"W", 2, 0, 0},
             {"K1", 1, 3, 7},
             {"K2", 2, 6, 7},
             {"H", 1, 0, 0},
             {"D", 2, 0, 0, 10},
             {"Q", 1, 0, 0}});
    struct Case {
        const char *node;
        std::vector<std::string> chain;
    };
    // Chains run from oldest to the node itself and climb through fathers, so GM1 is missing from
    // S1's chain. K2 extends the chain of its mother W, which is why S1 appears in it and its own
    // father S2 does not. D's mate H has no parents and adds nothing.
    for (const Case &c : {Case{"GF1", {"GF1"}}, Case{"S1", {"GF1", "S1"}}, Case{"S2", {"GF2", "S2"}},
                          Case{"W", {"GF1", "S1", "GF2", "W"}}, Case{"K1", {"GF1", "S1", "GF2", "W", "K1"}},
                          Case{"K2", {"GF1", "S1", "GF2", "W", "K2"}}, Case{"D", {"D"}}, Case{"Q", {"Q"}}}) {
        std::vector<std::string> names;
        for (const St_IndNode *node : GetAncestorChain(g.Node(c.node)))
            names.push_back(node->person->base.name);
        EXPECT_EQ(names, c.chain) << c.node;
        // The length counts the node itself, so a founder has length 1, and the root is the first
        // entry of the chain.
        EXPECT_EQ(GetChainLength(g.Node(c.node)), int32_t(c.chain.size())) << c.node;
        EXPECT_EQ(GetChainRoot(g.Node(c.node)), g.Node(c.chain.front())) << c.node;
    }
    EXPECT_TRUE(GetAncestorChain(nullptr).empty());
    EXPECT_EQ(GetChainLength(nullptr), 0);
}

TEST(PedigreeGraph, LineOfTwentyThousandGenerations)
{
    // Each person the child of the one before: one person per layer.
    constexpr int Generations = 20000;
    // A walk that recursed once per generation would go 20000 calls deep here.
    Graph g(MakeLineFamily(Generations));
    ASSERT_EQ(g.graph.layers.size(), std::size_t(Generations));
    // Steps of 997 sample 21 layers, from 0 to 19940, instead of checking all of them.
    for (int k = 0; k < Generations; k += 997) {
        ASSERT_EQ(g.graph.layers[std::size_t(k)].size(), 1u) << k;
        EXPECT_EQ(g.graph.layers[std::size_t(k)][0], g.graph.GetItem(k)) << k;
    }
    St_IndNode *last = g.graph.GetItem(Generations - 1);
    EXPECT_EQ(GetChainLength(last), Generations);
    EXPECT_EQ(GetChainRoot(last), g.graph.GetItem(0));
    // Layers and the gaps between them are 30 high each: 20000 layers plus 19999 gaps give 39999 *
    // 30.
    EXPECT_EQ(g.graph.GetHeight(), (2 * Generations - 1) * 30);
}

TEST(PedigreeGraph, RelaxPutsChildrenBelowParents)
{
    Graph g({{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"C", 2, 1, 2}});
    // Flattening all three into layer 0 breaks the rule that a child lies below its parents;
    // relaxing must move C down and leave F where it is.
    g.Node("C")->layer = 0;
    g.Node("F")->layer = 0;
    g.Node("M")->layer = 0;
    g.graph.RelaxLayers();
    EXPECT_EQ(g.Node("C")->layer, 1);
    EXPECT_EQ(g.Node("F")->layer, 0);
}

TEST(PedigreeGraph, Editing)
{
    Graph g({{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"C", 2, 1, 2}, {"U", 0, 0, 0}});
    EXPECT_EQ(g.graph.AddMate(g.Node("U"), nullptr), nullptr);
    EXPECT_EQ(g.graph.AddChild(g.Node("U"), nullptr), nullptr);
    // U has sex 0, so no mate is made for it, whereas the same call for C, who has sex 2, yields a
    // mate of sex 1.
    EXPECT_EQ(g.graph.CreateMateNode(g.Node("U"), nullptr), nullptr);

    St_IndNode *created = g.graph.CreateMateNode(g.Node("C"), nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->person->base.sex, 1);
    // The new person already carries C's number, 3, as its mate.
    EXPECT_EQ(created->person->mate, 3);
    St_IndNode *husband = g.graph.AddMate(g.Node("C"), created);
    EXPECT_EQ(husband, created);
    EXPECT_EQ(g.Node("C")->spouse, husband);
    St_IndNode *child = g.graph.AddChild(g.Node("C"), g.graph.CreateChildNode(g.Node("C"), nullptr));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->mother, g.Node("C"));
    // Links are turned back into person numbers first, then the new nodes enter the layers, and
    // only then is the whole graph arranged again.
    g.graph.WriteBackLinks();
    g.graph.InsertIntoLayers(husband);
    g.graph.InsertIntoLayers(child);
    g.graph.Arrange();
    EXPECT_EQ(g.graph.GetCount(), 6);
    EXPECT_EQ(child->layer, 2);
    EXPECT_EQ(husband->layer, 1);
    EXPECT_EQ(child->person->mother, 3);

    // Deleting C takes its child and its parentless husband (layer 1) along.
    std::vector<std::string> deleted;
    // The name is copied inside the callback, while the node still exists.
    g.graph.OnNodeDeleting = [&](St_IndNode *node) { deleted.push_back(node->person->base.name); };
    g.graph.DeleteNodeWithBranch(g.Node("C"));
    EXPECT_EQ(deleted.size(), 3u);
    EXPECT_EQ(g.graph.GetCount(), 3);
    EXPECT_TRUE(g.Node("F")->children.empty());
    EXPECT_TRUE(g.Node("M")->record->children.empty());
    // Renumbers the remaining persons before the commit: with C gone, U moves from number 4 to 3,
    // found at index 2.
    g.graph.WriteBackLinks();
    g.graph.CommitToPedigree();
    ASSERT_EQ(g.family->GetPersonCount(), 3);
    EXPECT_EQ(g.family->GetPerson(2)->base.name, "U");
    EXPECT_EQ(g.family->GetPerson(2)->number, 3);
    EXPECT_EQ(g.family->GetPerson(0)->mate, 2);
    EXPECT_EQ(g.graph.familyGroup.persons.GetCount(), 3);

    // Founder mates in layer 0 stay.
    Graph couple({{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"C", 2, 1, 2}});
    couple.graph.DeleteNodeWithBranch(couple.Node("F"));
    // C went along with F, leaving only M.
    EXPECT_EQ(couple.graph.GetCount(), 1);
    EXPECT_NE(couple.Node("M"), nullptr);
    EXPECT_EQ(couple.Node("M")->spouse, nullptr);
    couple.graph.DeleteNodeWithBranch(couple.Node("M"));
    // The last remaining node is not deleted, so the count stays at 1.
    EXPECT_EQ(couple.graph.GetCount(), 1);
}

TEST(PedigreeGraph, NewTopNodeGetsItsOwnLayer)
{
    Graph g({{"F", 1, 0, 0}, {"C", 1, 1, 0}});
    St_PedPerson grandfather;
    grandfather.base.name = "G";
    grandfather.base.sex = 1;
    St_IndNode *g0 = g.graph.AddNewNode(g.graph.CreateNode(&grandfather));
    // Only the node link is set here; WriteBackLinks then carries it into the persons before the
    // layers are touched.
    SetFather(g.Node("F"), g0);
    g.graph.WriteBackLinks();
    g.graph.InsertIntoLayers(g0);
    // F was in layer 0 and C in layer 1. Inserting a parent above F opens a new first layer and
    // shifts both down by one, without a call to Arrange.
    ASSERT_EQ(g.graph.layers.size(), 3u);
    EXPECT_EQ(g.graph.layers[0], std::vector<St_IndNode *>{g0});
    EXPECT_EQ(g.Node("F")->layer, 1);
    EXPECT_EQ(g.Node("C")->layer, 2);
}

TEST(PedigreeLayout, Positions)
{
    Graph one({{"A", 1, 0, 0}});
    EXPECT_EQ(one.Node("A")->x, 0);
    EXPECT_EQ(one.graph.GetWidth(), 30);
    EXPECT_EQ(one.graph.GetHeight(), 30);
    auto *node = dynamic_cast<St_GraphNode *>(one.Node("A"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->right - node->left, 30);

    Graph three({{"GF", 1, 0, 0}, {"GM", 2, 0, 0}, {"F", 1, 1, 2}, {"M", 2, 0, 0}, {"C", 2, 3, 4}, {"D", 1, 3, 4}});
    // Three layers and two gaps of 30 each.
    EXPECT_EQ(three.graph.GetHeight(), 150);
    // Two children centred under the couple; neighbours at least 60 px apart.
    const St_IndNode *f = three.Node("F"), *m = three.Node("M"), *c = three.Node("C"), *d = three.Node("D");
    EXPECT_EQ((f->x + m->x) / 2, (c->x + d->x) / 2);
    for (const auto &layer : three.graph.layers)
        for (std::size_t j = 1; j < layer.size(); ++j)
            EXPECT_GE(layer[j]->x - layer[j - 1]->x, 60);
    // Starts at the largest value so that the first node replaces it. The leftmost node must end
    // up at x 0.
    int32_t lowest = INT32_MAX;
    for (const St_IndNode *n : three.graph.GetNodes())
        lowest = std::min(lowest, n->x);
    EXPECT_EQ(lowest, 0);
    auto *child = dynamic_cast<St_GraphNode *>(three.Node("C"));
    // Layer 2 times a pitch of 60, box plus gap, gives 120; the bottom at 150 equals the graph
    // height.
    EXPECT_EQ(child->top, 2 * 2 * 30);
    EXPECT_EQ(child->bottom, child->top + 30);

    // A second mate stands beside the first; its children centre between the two mates.
    Graph second({{"F", 1, 0, 0}, {"M1", 2, 0, 0}, {"M2", 2, 0, 0}, {"A", 1, 1, 2}, {"B", 2, 1, 3}});
    const St_IndNode *m1 = second.Node("M1"), *m2 = second.Node("M2"), *b = second.Node("B");
    EXPECT_EQ(second.Node("F")->mates.size(), 2u);
    // Absolute distance, because either mate may stand on the left.
    EXPECT_GE(std::abs(m2->x - m1->x), 60);
    // B need not sit exactly midway between its parents F and M2, only at least as close to that
    // midpoint as to M1.
    EXPECT_LE(std::abs(b->x - (second.Node("F")->x + m2->x) / 2), std::abs(b->x - m1->x));
}

TEST(PedigreeLayout, ArrangeLayersStopsAfterFiftyRounds)
{
    Graph g({{"F", 1, 0, 0}, {"M", 2, 0, 0}, {"A", 1, 1, 2}, {"B", 1, 1, 2}, {"C", 1, 1, 2}});
    // The constructor has already arranged this graph, so this is a further run on a finished
    // layout.
    EXPECT_LE(g.graph.ArrangeLayers(), 50);
    // Placing a node that is already in the layout must not add or drop one.
    g.graph.PlaceNode(g.Node("B"));
    EXPECT_EQ(g.graph.GetCount(), 5);
}

} // namespace
