// The Mendelian conflict check: parents mode over trios and duos, X- and
// Y-linked markers, suspect calls, sibships, and codes after samples go.

#include "modules/pedigree/core/ConflictCheck.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Persons with samples at one marker of the given title, linked by hand.
class ConflictFamily {
public:
    // The fixed first marker takes index 0 and stays free of conflict; the marker under test is
    // index 1, which is why the tests read their codes there.
    explicit ConflictFamily(const std::string &title) : panel(MakeTestPanel({"D3S1358", title})) {}

    // Calls "12/14", "" untyped (no sample); "-" a sample without calls.
    St_IndNode *Add(const std::string &calls, uint8_t sex, St_IndNode *father = nullptr, St_IndNode *mother = nullptr)
    {
        auto person = std::make_unique<St_PedPerson>();
        person->base.sex = sex;
        if (!calls.empty()) {
            std::vector<std::string> alleles;
            // Skipping the split for "-" leaves no alleles, so the person has a sample that is
            // merely uncalled at the tested marker.
            if (calls != "-")
                for (std::size_t start = 0; start <= calls.size();) {
                    // For "12/14" the slash is found at 2, then the search runs out and the length
                    // 5 is used, which cuts "14"; start becomes 6 and ends the loop.
                    const std::size_t slash = std::min(calls.find('/', start), calls.size());
                    alleles.push_back(calls.substr(start, slash - start));
                    start = slash + 1;
                }
            // Every sample carries the call 1 at the first marker, so relatives agree there. The
            // person gets a borrowed pointer, while the sample stays in the family's list.
            samples.push_back(MakeCalledSample("s.fsa", panel.get(), std::vector<std::vector<std::string>>{{"1"}, alleles}));
            person->sample = samples.back().get();
        }
        auto node = std::make_unique<St_IndNode>(person.get());
        node->father = father;
        node->mother = mother;
        persons.push_back(std::move(person));
        nodes.push_back(std::move(node));
        return nodes.back().get();
    }

    std::vector<St_IndNode *> Nodes() const
    {
        std::vector<St_IndNode *> list;
        for (const auto &node : nodes)
            list.push_back(node.get());
        return list;
    }

    // Declared first and so destroyed last, since the samples are built on a pointer to it.
    std::unique_ptr<ClPanel> panel;
    // Holds typed persons only, so an index here can lag behind the one in persons when someone
    // was added without a sample.
    std::vector<std::unique_ptr<ClSample>> samples;
    std::vector<std::unique_ptr<St_PedPerson>> persons;
    std::vector<std::unique_ptr<St_IndNode>> nodes;
};

TEST(ConflictCheck, MarkerInheritance)
{
    struct Case {
        const char *title;
        int code;
    };
    // The first two letters decide, in upper or lower case: XY goes before a plain X, and a Y in
    // second place gives Y-linked. An X in second place, as in DXS101, counts as autosomal.
    for (const Case &c : {Case{"DXS101", miAutosomal}, Case{"XS101", miXLinked}, Case{"xq", miXLinked}, Case{"?y438", miYLinked},
                          Case{"DYS19", miYLinked}, Case{"XY", miAmelogenin}, Case{"xYs", miAmelogenin},
                          Case{"AMEL", miAutosomal}, Case{"D8S1179", miAutosomal}, Case{"", miAutosomal}})
        EXPECT_EQ(GetMarkerInheritance(c.title), c.code) << c.title;
}

TEST(ConflictCheck, ParentsMode)
{
    struct Case {
        const char *title;
        const char *child;
        uint8_t sex;
        const char *father;
        const char *mother;
        int code;
    };
    // One child allele must come from each typed parent, in whichever order: 12/14 fits 12/13 with
    // 14/15 but not with 15/16. A single call counts twice, so 12 needs a 12 in both parents. For
    // boys the X call is compared with the mother and the Y call with the father, and a girl with
    // a Y call is a conflict. More alleles than the sex and marker allow are suspect, even without
    // typed parents.
    const Case cases[] = {
        {"D8S1179", "12/14", 1, "12/13", "14/15", ccNone},
        {"D8S1179", "12/14", 1, "12/13", "15/16", ccConflict},
        {"D8S1179", "14/12", 2, "12/13", "14/15", ccNone},
        {"D8S1179", "12/14/15", 1, "12/13", "14/15", ccSuspect},
        {"D8S1179", "12/14/15", 1, "", "", ccSuspect},
        {"D8S1179", "12/14", 1, "12/13", "", ccNone},
        {"D8S1179", "16/17", 1, "12/13", "", ccConflict},
        {"D8S1179", "12", 1, "12/13", "14/15", ccConflict},
        {"D8S1179", "12", 1, "12/13", "12/15", ccNone},
        {"D8S1179", "-", 1, "12/13", "12/15", ccSuspect},
        {"D8S1179", "12/14", 1, "", "", ccNone},
        // A parent without a call at the marker is untyped there.
        {"D8S1179", "12/14", 1, "12/13", "-", ccNone},
        {"D8S1179", "16/17", 1, "12/13", "-", ccConflict},
        {"D8S1179", "12/14", 1, "-", "15/16", ccConflict},
        {"D8S1179", "12/14", 1, "-", "-", ccNone},
        {"XS101", "14", 1, "12/13", "-", ccNone},
        {"DYS19", "13", 1, "-", "", ccNone},
        {"XS101", "14", 1, "12/13", "14/15", ccNone},
        {"XS101", "13", 1, "13/16", "14/15", ccConflict},
        {"xs101", "14/15", 1, "12/13", "14/15", ccSuspect},
        {"XS101", "13/14", 2, "13/16", "14/15", ccNone},
        {"DYS19", "13", 2, "13", "", ccConflict},
        {"DYS19", "13/14", 2, "13", "", ccConflict},
        {"DYS19", "13", 1, "14", "", ccConflict},
        {"DYS19", "13", 1, "13", "", ccNone},
        {"DYS19", "13", 1, "", "12/13", ccNone},
        {"DYS19", "13/14", 1, "13", "", ccSuspect},
        {"XY", "X/Y", 1, "X/Y", "X", ccNone},
        {"XY", "X", 2, "X/Y", "X", ccConflict},
    };
    for (const Case &c : cases) {
        ConflictFamily family(c.title);
        St_IndNode *father = family.Add(c.father, 1);
        St_IndNode *mother = family.Add(c.mother, 2);
        St_IndNode *child = family.Add(c.child, c.sex, father, mother);
        ClConflictChecker checker(family.Nodes());
        // The sample passed in supplies the panel and so the list of markers; the calls come from
        // the nodes given to the checker.
        checker.CheckAllMarkers(family.samples.front().get());
        SCOPED_TRACE(std::string(c.title) + " child " + c.child + " father " + c.father + " mother " + c.mother);
        ASSERT_EQ(child->conflicts.parents.size(), 2u);
        EXPECT_EQ(child->conflicts.parents[1], c.code);
        EXPECT_EQ(child->conflict, c.code == ccConflict);
        EXPECT_EQ(child->suspect, c.code == ccSuspect);
        EXPECT_EQ(child->conflicts.parents[0], ccNone);
    }
}

TEST(ConflictCheck, AllelesMatchByLabelOrPosition)
{
    ConflictFamily family("D8S1179");
    St_IndNode *father = family.Add("12/13", 1);
    St_IndNode *mother = family.Add("14/15", 2);
    family.Add("", 1, father, mother);
    // The child's 14 sits 0.2 bp off the mother's; an off-ladder peak matches by position only.
    auto sample = MakeCalledSample("c.fsa", family.panel.get(),
                                   std::vector<std::vector<St_TestCall>>{{{"1", -1, 0}}, {{"12", -1, 0}, {"OL", 142, 0}}});
    family.persons.back()->sample = sample.get();
    ClConflictChecker checker(family.Nodes());
    checker.CheckAllMarkers(family.samples.front().get());
    EXPECT_EQ(family.nodes.back()->conflicts.parents[1], ccNone);

    // A mother's peak of undetermined quality does not count.
    family.samples[1]->AlleleData.ActiveMarkerPeaks[1][0]->QualityClass = 2;
    checker.CheckAllMarkers(family.samples.front().get());
    EXPECT_EQ(family.nodes.back()->conflicts.parents[1], ccConflict);

    // Without a good call the mother is untyped; the father's 12 suffices.
    family.samples[1]->AlleleData.ActiveMarkerPeaks[1][1]->QualityClass = 2;
    checker.CheckAllMarkers(family.samples.front().get());
    EXPECT_EQ(family.nodes.back()->conflicts.parents[1], ccNone);
}

TEST(ConflictCheck, CodesFollowSamplesThatGo)
{
    ConflictFamily family("D8S1179");
    St_IndNode *father = family.Add("12/13", 1);
    St_IndNode *mother = family.Add("15/16", 2);
    St_IndNode *child = family.Add("12/14", 1, father, mother);
    ClConflictChecker checker(family.Nodes());
    const ClSample *first = family.samples.front().get();
    checker.CheckAllMarkers(first);
    ASSERT_EQ(child->conflicts.parents[1], ccConflict);

    family.persons[1]->sample = nullptr; // the mother's sample goes: the father's 12 explains the child
    checker.CheckAllMarkers(first);
    EXPECT_EQ(child->conflicts.parents[1], ccNone);
    family.persons[0]->sample = nullptr;
    checker.CheckAllMarkers(first);
    EXPECT_EQ(child->conflicts.parents[1], ccNone);
    // Putting both samples back restores the conflict, so the next check has to clear an old code
    // rather than find one already clear.
    family.persons[0]->sample = family.samples[0].get();
    family.persons[1]->sample = family.samples[1].get();
    checker.CheckAllMarkers(first);
    family.persons[2]->sample = nullptr;
    checker.CheckAllMarkers(first);
    EXPECT_EQ(child->conflicts.parents[1], ccNone);
    EXPECT_EQ(child->conflict, 0);

    checker.CheckAllMarkers(nullptr); // no first sample: nothing changes
    ClSample noPanel;
    checker.CheckAllMarkers(&noPanel);
    EXPECT_EQ(child->conflicts.parents.size(), 2u);
}

TEST(ConflictCheck, Sibships)
{
    struct Case {
        std::vector<const char *> siblings;
        int code;
    };
    // Two parents hold at most four alleles, and each child takes one from each. 1/2, 3/4 and 1/3
    // fit parents 1/4 and 2/3; a further 2/5 brings a fifth allele. Single calls 1, 2 and 3 would
    // each need both parents to carry them, which is three alleles for two places.
    const Case cases[] = {
        {{"1/2", "3/4", "1/3"}, 0},
        {{"1/2", "3/4", "5/6"}, 1},
        {{"1/2", "3/4", "1/2/3"}, 1},
        {{"1/2", "1/2", "1"}, 0},
        {{"1", "2", "3"}, 1},
        {{"1/2", "", "3/4"}, 0},
        {{"1/2", "3/4", "1/3", "2/4"}, 0},
        {{"1/2", "3/4", "1/3", "2/5"}, 1},
    };
    for (const Case &c : cases) {
        ConflictFamily family("D8S1179");
        St_IndNode *father = family.Add("", 1);
        St_IndNode *mother = family.Add("", 2);
        std::vector<St_IndNode *> siblings;
        for (const char *calls : c.siblings)
            siblings.push_back(family.Add(calls, 1, father, mother));
        ClConflictChecker checker(family.Nodes());
        checker.mode = pcmSiblings;
        checker.CheckAllMarkers(family.samples.front().get());
        for (St_IndNode *sibling : siblings) {
            // The verdict falls on the whole sibship, so siblings whose own calls look fine get
            // the same code. The father, who is not a sibling here, keeps 0.
            EXPECT_EQ(sibling->conflicts.siblings[1], c.code) << c.siblings.size() << " " << c.siblings[0];
            EXPECT_EQ(sibling->conflict, c.code);
        }
        EXPECT_EQ(father->conflicts.siblings[1], 0);
    }
}

TEST(ConflictCheck, SibshipsFollowTheFather)
{
    ConflictFamily family("D8S1179");
    St_IndNode *mother = family.Add("", 2);
    St_IndNode *fatherA = family.Add("", 1);
    St_IndNode *fatherB = family.Add("", 1);
    // Just a and d share both parents, and their 1/2 and 7/8 make four alleles, which two parents
    // can hold. Grouped by the mother alone, the four children would show eight and conflict.
    St_IndNode *a = family.Add("1/2", 1, fatherA, mother);
    St_IndNode *b = family.Add("3/4", 1, fatherB, mother);
    St_IndNode *c = family.Add("5/6", 1, nullptr, mother);
    St_IndNode *d = family.Add("7/8", 1, fatherA, mother);
    ClConflictChecker checker(family.Nodes());
    checker.mode = pcmSiblings;
    checker.CheckAllMarkers(family.samples.front().get());
    EXPECT_EQ(a->conflicts.siblings[1], 0);
    EXPECT_EQ(d->conflicts.siblings[1], 0);
    EXPECT_EQ(b->conflicts.siblings[1], 0);
    EXPECT_EQ(c->conflicts.siblings[1], 0);
    // Switching modes changes the flags, not the codes.
    St_IndNode *e = family.Add("9/10", 1, fatherA, mother);
    // The first checker was given its nodes before this child existed, so a new one takes the
    // longer list. With 9/10 the sibship of fatherA has six alleles, too many for two parents.
    ClConflictChecker more(family.Nodes());
    more.mode = pcmSiblings;
    more.CheckAllMarkers(family.samples.front().get());
    EXPECT_EQ(e->conflict, 1);
    more.mode = pcmParents;
    // Works from the codes already stored, without a new check; in parents mode the siblings'
    // codes no longer count for the flag.
    more.UpdateConflictFlags();
    EXPECT_EQ(e->conflict, 0);
    EXPECT_EQ(e->conflicts.siblings[1], 1);
}

} // namespace
