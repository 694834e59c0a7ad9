// The kinship computation: trio indices, transmissions with mutations,
// relevance marking, candidate genotypes and both methods over whole groups.

#include "modules/pedigree/core/Kinship.h"
#include "modules/pedigree/core/PedTree.h"
#include "tests/pedigree/KinshipTestSupport.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One locus "TH01" with p12 = 0.1, p14 = 0.2.
St_LocusGeneTypes MakeLocus(const St_LocusFreq &table, const std::vector<std::string> &alleles)
{
    // The result points to the table and copies its frequencies, so the table must outlive it and
    // any change to a frequency has to be made before the call. A name the table lacks gets the
    // default frequency, 0.01 in the test table.
    St_LocusGeneTypes locus;
    locus.name = table.name;
    locus.frequencyLocus = &table;
    for (const std::string &name : alleles) {
        const St_AlleleFreq *known = FindAllele(&table, name);
        locus.alleles.push_back(known ? *known : St_AlleleFreq(name, table.defaultFrequency));
    }
    return locus;
}

TEST(Kinship, TrioIndex)
{
    const St_LocusFreq table = MakeTestLocus("TH01");
    const float mu = 0.002f, mpe = 0.5f;
    struct Case {
        const char *title;
        std::vector<std::string> mother; // {"-"}: no mother
        std::vector<std::string> child;
        std::vector<std::string> father;
        bool questioned;
        bool computed;
        double index;
        double exclusion;
    };
    // In the first trio the father must have given 14: he passes it with 0.5 against p14 = 0.2, so
    // 2.5, and 1 / 0.2 = 5 if he is homozygous. Without a mother it is 1 / (4 x 0.2) = 1.25. The
    // exclusion is (1 - 0.2) squared = 0.64. With both parents questioned, 0.5 x 0.5 is divided by
    // the genotype probability 2 x 0.1 x 0.2, giving 6.25. A father who does not fit gives the
    // mutation rate over the exclusion power, and -1 means that neither parent fits.
    const Case cases[] = {
        {"trio", {"12", "13"}, {"12", "14"}, {"14", "15"}, false, true, 2.5, 0.64},
        {"homozygous father", {"12", "13"}, {"12", "14"}, {"14", "14"}, false, true, 5.0, 0.64},
        {"duo", {"-"}, {"12", "14"}, {"14", "15"}, false, true, 1.25, 0.0},
        {"exclusion", {"12", "13"}, {"12", "14"}, {"15", "16"}, false, true, double(mu) / double(mpe), 0.64},
        {"neither parent", {"12", "13"}, {"17", "18"}, {"15", "16"}, false, true, -1.0, 0.0},
        {"questioned", {"12", "13"}, {"12", "14"}, {"14", "15"}, true, true, 6.25, 0.64},
        {"questioned duo", {"-"}, {"12", "14"}, {"14", "15"}, true, true, 1.0, 0.0},
        {"empty mother, father shares", {}, {"12", "14"}, {"14", "15"}, false, true, double(mu) / double(mpe), 0.0},
        {"empty mother, father shares none", {}, {"12", "14"}, {"15", "16"}, false, true, -1.0, 0.0},
        {"three alleles", {"12", "13"}, {"12", "14", "15"}, {"14", "15"}, false, false, 1.0, 0.0},
        {"untyped father", {"12", "13"}, {"12", "14"}, {}, false, false, 1.0, 0.0},
    };
    for (const Case &c : cases) {
        const bool noMother = c.mother.size() == 1 && c.mother[0] == "-";
        const St_LocusGeneTypes mother = MakeLocus(table, noMother ? std::vector<std::string>{} : c.mother);
        const St_LocusGeneTypes child = MakeLocus(table, c.child);
        const St_LocusGeneTypes father = MakeLocus(table, c.father);
        // A null mother means a duo, but a mother without alleles still counts as a parent who
        // shares nothing, so the same child and father give 1.25 in one case and 0.004 in the
        // other.
        const St_TrioIndex trio = ComputeTrioIndex(noMother ? nullptr : &mother, &child, &father, mu, mpe, c.questioned);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(trio.computed, c.computed);
        // Index and exclusion are not compared when nothing was computed, so the values in the
        // last two cases are placeholders.
        if (!trio.computed)
            continue;
        EXPECT_NEAR(trio.index, c.index, 1e-6);
        EXPECT_NEAR(trio.exclusion, c.exclusion, 1e-6);
    }

    // A zero frequency cannot be divided by.
    St_LocusFreq zero = table;
    // The frequency is cleared before the genotypes are made, because they copy it. The father's
    // allele is 14, so the index would be 0.5 / 0.
    zero.alleles[2].frequency = 0.0; // p14
    const St_LocusGeneTypes mother = MakeLocus(zero, {"12", "13"}), child = MakeLocus(zero, {"12", "14"}),
                            father = MakeLocus(zero, {"14", "15"});
    const St_TrioIndex trio = ComputeTrioIndex(&mother, &child, &father, mu, mpe, false);
    EXPECT_FALSE(trio.computed);
    EXPECT_TRUE(trio.zeroDenominator);
    const St_LocusGeneTypes excluded = MakeLocus(table, {"15", "16"});
    const St_LocusGeneTypes typedChild = MakeLocus(table, {"12", "14"}), typedMother = MakeLocus(table, {"12", "13"});
    // The other divisor is the exclusion power: this father is excluded, and the mutation rate
    // would be divided by 0.
    EXPECT_TRUE(ComputeTrioIndex(&typedMother, &typedChild, &excluded, mu, 0.0f, false).zeroDenominator);
}

TEST(Kinship, Transmission)
{
    St_KinshipOption settings = MakeTestSettings({"TH01"}, 1);
    const St_LocusFreq &table = settings.defaultPopulation.loci[0];
    const St_LocusGeneTypes parent = MakeLocus(table, {"12", "13"});
    const St_LocusGeneTypes decimal = MakeLocus(table, {"14", "16"});
    struct Case {
        const St_LocusGeneTypes *parent;
        const char *allele;
        bool mutation, gender, step;
        bool maternal;
        double probability;
        int steps;
    };
    const double mean = 0.002, step = 0.1;
    // A parent with two alleles passes one of them with 0.5. Allele 15 is two steps from 13, its
    // nearest: without mutation it gets 0, with mutation the mean rate, and with step rates 0.002
    // x 0.1 = 0.0002. With separate rates per parent the maternal flag picks 0.001 or 0.003. A
    // partial repeat such as 14.2 and the residual count as one step, and a huge number is held at
    // 1000 steps. With no parent the allele's own frequency is returned, 0.2 for 14.
    const Case cases[] = {
        {&parent, "12", false, false, false, true, 0.5, 0},
        {&parent, "15", false, false, false, true, 0.0, 0},
        {&parent, "15", true, false, false, true, mean, 2},
        {&parent, "15", true, false, true, true, mean * step, 2},
        {&parent, "15", true, true, false, true, 0.001, 2},
        {&parent, "15", true, true, false, false, 0.003, 2},
        {&decimal, "14.2", true, false, false, true, mean, 1},
        {&parent, "Residual", true, false, false, true, mean, 1},
        {&parent, "1e30", true, false, false, true, mean, 1000},
        {nullptr, "14", true, false, false, true, 0.2, 0},
    };
    for (const Case &c : cases) {
        // The settings are shared by the cases, so all three switches are set each time; otherwise
        // a case would inherit those of the one before.
        settings.IfConsiderMutation = c.mutation;
        settings.IfConsiderGenderDiff = c.gender;
        settings.IfConsiderSTRStepDiff = c.step;
        const St_AlleleFreq *known = FindAllele(&table, c.allele);
        const St_AlleleFreq allele = known ? *known : St_AlleleFreq(c.allele, table.defaultFrequency);
        const St_StepProbability result = GetTransmissionProbability(c.parent, allele, c.maternal, &settings);
        EXPECT_NEAR(result.probability, c.probability, 1e-7) << c.allele;
        EXPECT_EQ(result.steps, c.steps) << c.allele;
    }
}

TEST(Kinship, RelevanceAndCandidates)
{
    St_KinshipOption settings = MakeTestSettings({"TH01", "AMEL"}, 1);
    ClFamilyGroupFreq group;
    group.settings = &settings;
    ClSampleFreq *g = AddTestRecord(group, 1, "12/13", 1);
    ClSampleFreq *w = AddTestRecord(group, 2, "");
    ClSampleFreq *p = AddTestRecord(group, 3, "");
    ClSampleFreq *s = AddTestRecord(group, 4, "");
    ClSampleFreq *c = AddTestRecord(group, 5, "12/14/15");
    p->SetFather(g);
    p->SetMother(w);
    c->SetFather(p);
    c->SetMother(s);
    group.PrepareFamilyGroup();
    EXPECT_EQ(group.tested, std::vector<ClSampleFreq *>{g});
    // Order of creation: g, w, p, s, c. The untyped parents p and s are not marked relevant
    // although they are in the triple checked below.
    const bool relevant[] = {true, true, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(group.GetSampleFreq(i)->relevant != 0, relevant[i]) << i;
    ASSERT_EQ(group.triples.size(), 1u);
    // A triple is ordered child, mother, father, the reverse of the order in which the links were
    // set.
    EXPECT_EQ(group.triples[0], (std::array<ClSampleFreq *, 3>{c, s, p}));
    EXPECT_EQ(group.untyped, std::vector<ClSampleFreq *>{w});

    // Three relative alleles and the residual give 10 genotypes; none at AMEL.
    c->loci[0].alleles.pop_back();
    // The helper gives a person the same genotype at each locus of the table, so TH01 and AMEL
    // differ here just in how their candidates are made.
    ClFamilyGroupFreq trio;
    trio.settings = &settings;
    ClSampleFreq *father = AddTestRecord(trio, 1, "14/15", 1);
    ClSampleFreq *child = AddTestRecord(trio, 2, "12/16");
    ClSampleFreq *mother = AddTestRecord(trio, 3, "12/13");
    ClSampleFreq *other = AddTestRecord(trio, 4, "12/14");
    child->SetFather(father);
    child->SetMother(mother);
    other->SetFather(father);
    trio.PrepareFamilyGroup();
    EXPECT_EQ(trio.PrepareLocusCandidates("TH01"), 3);
    // Four alleles with the residual form 4 x 5 / 2 = 10 unordered pairs, homozygotes included; at
    // AMEL the three alleles alone form 3 x 4 / 2 = 6.
    EXPECT_EQ(father->FindLocus("TH01")->candidateGenotypes.size(), 10u);
    EXPECT_EQ(father->FindLocus("TH01")->candidateAlleles.back().name, "Residual");
    EXPECT_EQ(trio.PrepareLocusCandidates("AMEL"), 3);
    EXPECT_EQ(father->FindLocus("AMEL")->candidateGenotypes.size(), 6u);
}

// Builds the group with one locus per settings locus and the given genotypes;
// links are (child, father, mother) by index, -1 none.
struct St_GroupPerson {
    // Alleles separated by a slash, empty for untyped; used at every locus of the settings table.
    const char *genotype;
    uint8_t testMark;
    // Zero-based positions in the same list, father before mother. A parent may stand later in the
    // list than the child.
    int father, mother;
};

std::vector<ClSampleFreq *> BuildGroup(ClFamilyGroupFreq &group, const std::vector<St_GroupPerson> &persons)
{
    std::vector<ClSampleFreq *> records;
    // Ids are the list positions plus one. The settings pointer of the group must be set before
    // this, because a record takes its table from it.
    for (std::size_t i = 0; i < persons.size(); ++i)
        records.push_back(AddTestRecord(group, int(i) + 1, persons[i].genotype, persons[i].testMark));
    // Links need a second pass: in a list such as mother, child, father, the child names a record
    // that does not exist yet during the first.
    for (std::size_t i = 0; i < persons.size(); ++i) {
        if (persons[i].father >= 0)
            records[i]->SetFather(records[static_cast<std::size_t>(persons[i].father)]);
        if (persons[i].mother >= 0)
            records[i]->SetMother(records[static_cast<std::size_t>(persons[i].mother)]);
    }
    return records;
}

TEST(Kinship, PedigreeLikelihoodRatio)
{
    struct Case {
        const char *title;
        std::vector<St_GroupPerson> persons;
        std::vector<std::string> tableAlleles; // empty: the full test table
        double ratio;
        int result;
    };
    // The alleged father gives 0.5 / 0.2 = 2.5. In the second case the untyped son has the 14 of
    // his parent with 0.5 and passes it on with 0.5, so the ratio is 0.25 / 0.2 = 1.25.
    const Case cases[] = {
        {"trio, alleged father tested", {{"12/13", 0, -1, -1}, {"12/14", 0, 2, 0}, {"14/15", 1, -1, -1}}, {}, 2.5, 0},
        {"paternal grandparents tested",
         {{"14/16", 1, -1, -1}, {"15/17", 1, -1, -1}, {"", 0, 0, 1}, {"12/13", 0, -1, -1}, {"12/14", 0, 2, 3}},
         {"12", "14", "15", "16", "17"},
         1.25,
         0},
    };
    for (const Case &c : cases) {
        St_KinshipOption settings = MakeTestSettings({"TH01"}, 1);
        // The table is cut before the group is built, since the records copy their frequencies
        // from it. The mother's 13 is not in the list and so falls to the default frequency; the
        // ratio does not depend on it.
        if (!c.tableAlleles.empty()) {
            auto &alleles = settings.defaultPopulation.loci[0].alleles;
            alleles.erase(std::remove_if(alleles.begin(), alleles.end(),
                                         [&](const St_AlleleFreq &a) {
                                             return std::find(c.tableAlleles.begin(), c.tableAlleles.end(), a.name) ==
                                                    c.tableAlleles.end();
                                         }),
                          alleles.end());
        }
        ClFamilyGroupFreq group;
        group.settings = &settings;
        const std::vector<ClSampleFreq *> records = BuildGroup(group, c.persons);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(group.ComputeKinship(), c.result);
        ASSERT_EQ(group.likelihoodRatios.size(), 1u);
        EXPECT_NEAR(group.likelihoodRatios[0], c.ratio, 1e-5);
        EXPECT_NEAR(group.combinedIndex, c.ratio, 1e-5);
        // The probability follows from the index with even prior odds: 2.5 / 3.5 is about 0.714
        // and 1.25 / 2.25 about 0.556.
        EXPECT_NEAR(group.relationshipProbability, c.ratio / (c.ratio + 1.0), 1e-5);
        EXPECT_EQ(group.exclusionPower, 0.0);
        ClSampleFreq *first = group.tested.front();
        EXPECT_NEAR(first->combinedIndex, c.ratio, 1e-5);
        EXPECT_EQ(first->numerators.size(), 1u);
        // The computation leaves the observed genotypes in place.
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i]->FindLocus("TH01")->alleles.size(), std::string(c.persons[i].genotype).empty() ? 0u : 2u);
    }
}

TEST(Kinship, PedigreeLikelihoodLimits)
{
    // Mutations needed at more loci than allowed: the index becomes 0.
    St_KinshipOption settings = MakeTestSettings({"A", "B", "C"}, 1);
    settings.IfConsiderMutation = true;
    settings.MaxMutationLocus = 2;
    ClFamilyGroupFreq group;
    group.settings = &settings;
    // The child 17/18 shares no allele with either parent, and the genotype is the same at A, B
    // and C, so all three loci need a mutation while two are allowed.
    BuildGroup(group, {{"12/13", 0, -1, -1}, {"17/18", 0, 2, 0}, {"14/15", 1, -1, -1}});
    EXPECT_EQ(group.ComputeKinship(), 3);
    EXPECT_EQ(group.combinedIndex, 0.0);
    EXPECT_EQ(group.relationshipProbability, 0.0);
    // The group reads the settings through its pointer, so the new limit takes effect without
    // building it again. Three loci are no longer more than the limit.
    settings.MaxMutationLocus = 3;
    EXPECT_EQ(group.ComputeKinship(), 3);
    EXPECT_GT(group.combinedIndex, 0.0);

    // No triple: -1, results as set before the method.
    ClFamilyGroupFreq lonely;
    lonely.settings = &settings;
    BuildGroup(lonely, {{"12/13", 1, -1, -1}});
    EXPECT_EQ(lonely.ComputeKinship(), -1);
    // These are the values of a group with nothing computed: a neutral index of 1, not 0, which
    // would mean an exclusion.
    EXPECT_EQ(lonely.combinedIndex, 1.0);
    EXPECT_EQ(lonely.exclusionPower, 1.0);

    // Zero frequencies leave the locus not computable instead of dividing by zero.
    St_KinshipOption zero = MakeTestSettings({"A"}, 1);
    // The table is cleared before the group is built, because the records copy its frequencies.
    for (St_AlleleFreq &allele : zero.defaultPopulation.loci[0].alleles)
        allele.frequency = 0.0;
    zero.defaultPopulation.loci[0].defaultFrequency = 0.0f;
    ClFamilyGroupFreq zeros;
    zeros.settings = &zero;
    BuildGroup(zeros, {{"12/13", 0, -1, -1}, {"12/14", 0, 2, 0}, {"14/15", 1, -1, -1}});
    EXPECT_EQ(zeros.ComputeKinship(), 1);
    EXPECT_EQ(zeros.notComputableLoci, std::vector<std::string>{"A"});
    // A ratio of -1 marks the locus that could not be computed; real ratios are not negative.
    EXPECT_EQ(zeros.likelihoodRatios[0], -1.0f);

    // A family whose untyped relatives give more combinations than the limit is refused.
    St_KinshipOption wide = MakeTestSettings({"A"}, 1);
    // With the seven alleles of the test locus the table has 47, which form 47 x 48 / 2 = 1128
    // genotypes for one person and over a million combinations for two.
    for (int a = 0; a < 40; ++a)
        wide.defaultPopulation.loci[0].alleles.emplace_back(std::to_string(100 + a), 0.001f);
    ClFamilyGroupFreq big;
    big.settings = &wide;
    // Untyped grandparents with no typed relative take every table allele.
    BuildGroup(big, {{"", 0, -1, -1}, {"", 0, -1, -1}, {"", 0, 0, 1}, {"", 0, -1, -1}, {"12/13", 1, 2, 3},
                     {"14/15", 0, 2, 3}});
    EXPECT_EQ(big.ComputeKinship(), 1);
    // A refused locus is reported like one with zero frequencies, by its name and in the return
    // value.
    EXPECT_EQ(big.notComputableLoci, std::vector<std::string>{"A"});
}

TEST(Kinship, TrioMethodNeedsThreeTriples)
{
    St_KinshipOption settings = MakeTestSettings({"A", "B", "C"}, 2);
    // The trio method takes exactly three triples, so counts on both sides of three are tried. In
    // each of them the index, probability and exclusion power keep their neutral starting values.
    for (int triples : {1, 2, 4}) {
        ClFamilyGroupFreq group;
        group.settings = &settings;
        // The parents come first so that every added child can name them as 0 and 1.
        std::vector<St_GroupPerson> persons{{"14/15", 1, -1, -1}, {"12/13", 0, -1, -1}};
        for (int t = 0; t < triples; ++t)
            persons.push_back({"12/14", 0, 0, 1});
        BuildGroup(group, persons);
        EXPECT_EQ(group.ComputeKinship(), -1) << triples;
        EXPECT_EQ(group.combinedIndex, 1.0);
        EXPECT_EQ(group.relationshipProbability, 0.5);
        EXPECT_EQ(group.exclusionPower, 1.0);
    }
    ClFamilyGroupFreq group;
    group.settings = &settings;
    BuildGroup(group, {{"14/15", 1, -1, -1}, {"12/13", 0, -1, -1}, {"12/14", 0, 0, 1}, {"13/15", 0, 0, 1}, {"12/15", 0, 0, 1}});
    EXPECT_EQ(group.ComputeKinship(), 0);
    // Per locus 2.5 for 12/14, 5 for 13/15 and 12/15 (p15 = 0.1); three loci.
    EXPECT_NEAR(group.combinedIndex, std::pow(2.5 * 5.0 * 5.0, 3), 1.0);
    // This method works on whole trios and leaves the likelihood ratios per locus empty.
    EXPECT_TRUE(group.likelihoodRatios.empty());

    ClFamilyGroupFreq failing;
    failing.settings = &settings;
    // A child with three alleles cannot be computed as a trio, and it has them at all three loci,
    // so the return value is 3. The index -1 sets this apart from the 1 of a group the method does
    // not accept.
    BuildGroup(failing, {{"14/15", 1, -1, -1}, {"12/13", 0, -1, -1}, {"12/14/16", 0, 0, 1}, {"13/15", 0, 0, 1}, {"12/15", 0, 0, 1}});
    EXPECT_EQ(failing.ComputeKinship(), 3);
    EXPECT_EQ(failing.combinedIndex, -1.0);
    EXPECT_EQ(failing.relationshipProbability, 0.0);
}

TEST(Kinship, GraphComputesWithSettings)
{
    St_KinshipOption settings = MakeTestSettings({"TH01"}, 1);
    // Fields are name, sex, father and mother, with parents counted from 1: the child's father is
    // the third person and its mother the first.
    auto family = MakeTestFamily({{"M", 2, 0, 0}, {"C", 1, 3, 1}, {"F", 1, 0, 0}});
    family->kinshipSettings = &settings;
    family->GetPerson(0)->sampleGenotype = {{"TH01", {"12", "13"}}};
    family->GetPerson(1)->sampleGenotype = {{"TH01", {"12", "14"}}};
    family->GetPerson(2)->sampleGenotype = {{"TH01", {"14", "15"}}};
    family->GetPerson(2)->base.testMark = 1;
    ClPedGraph graph(30, 30);
    // Settings, genotypes and the test mark must be in place by now, because SetPedigree builds
    // the records and runs the computation.
    graph.SetPedigree(family.get());
    ASSERT_EQ(graph.familyGroup.tested.size(), 1u);
    EXPECT_NEAR(graph.familyGroup.tested.front()->combinedIndex, 2.5, 1e-5);

    // Without settings there is no table and no method: the records are still made, but nobody is
    // typed or tested.
    family->kinshipSettings = nullptr;
    graph.SetPedigree(family.get());
    EXPECT_TRUE(graph.familyGroup.tested.empty());
    EXPECT_EQ(graph.familyGroup.GetSampleFreq(0)->typed, 0);
}

} // namespace
