// Genetic records: population choice, allele frequencies, genotype
// probabilities, the residual allele, parental origins and record links.

#include "modules/pedigree/core/PedigreeModel.h"
#include "tests/pedigree/KinshipTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(GeneticRecords, PopulationAndFrequencies)
{
    St_KinshipOption settings = MakeTestSettings({"D8S1179", "TH01"}, 1);
    St_PopulationFreq other;
    other.name = "Other";
    other.loci.push_back(MakeTestLocus("d8s1179"));
    other.loci[0].alleles[0].frequency = 0.5;
    // The table is copied into settings here, so its locus and the changed frequency must be in
    // place first.
    settings.populations.push_back(other);

    struct Case {
        const char *population;
        const St_PopulationFreq *chosen;
    };
    // OTHER finds Other because case is ignored; an empty or unknown name falls back to the
    // default table. The cases hold addresses inside settings, so populations must not grow after
    // this point.
    for (const Case &c : {Case{"", &settings.defaultPopulation}, Case{"Nowhere", &settings.defaultPopulation},
                          Case{"OTHER", &settings.populations[0]}}) {
        ClSampleFreq record;
        record.settings = &settings;
        record.human.populationName = c.population;
        record.SelectPopulation();
        EXPECT_EQ(record.population, c.chosen) << c.population;
    }

    ClSampleFreq record;
    record.settings = &settings;
    record.SelectPopulation();
    // Loci come out in table order, so D8S1179 is first though given last, and vWA, which the
    // table lacks, is dropped. Both TH01 entries end in one locus with 14, 99 and 12, where 99 is
    // off the table and takes the default 0.01.
    record.CollectAlleleFrequencies({{"th01", {"14", "99"}}, {"vWA", {"16"}}, {"TH01", {"12"}}, {"D8S1179", {}}});
    ASSERT_EQ(record.loci.size(), 2u);
    EXPECT_EQ(record.loci[0].name, "D8S1179");
    EXPECT_TRUE(record.loci[0].alleles.empty());
    ASSERT_EQ(record.loci[1].alleles.size(), 3u);
    // 0.2f widened to double is about 3e-9 above 0.2, more than EXPECT_DOUBLE_EQ allows, so the
    // expected value is widened the same way.
    EXPECT_DOUBLE_EQ(record.loci[1].alleles[0].frequency, double(0.2f));
    EXPECT_DOUBLE_EQ(record.loci[1].alleles[1].frequency, double(0.01f));
    EXPECT_EQ(record.loci[1].alleles[2].name, "12");
    EXPECT_EQ(record.alleleCount, 5); // 2, then 3 after the second entry
    EXPECT_EQ(record.typed, 1);

    // A second collection starts over instead of adding to the counts from before.
    record.CollectAlleleFrequencies({{"vWA", {"16"}}});
    EXPECT_EQ(record.typed, 0);
    EXPECT_EQ(record.alleleCount, 0);

    ClSampleFreq unset;
    unset.CollectAlleleFrequencies({{"TH01", {"12"}}});
    EXPECT_TRUE(unset.loci.empty());
    EXPECT_EQ(unset.typed, 0);

    // Table alleles match case-insensitively.
    St_LocusFreq letters;
    letters.alleles.emplace_back("X", 0.3f);
    EXPECT_NE(FindAllele(&letters, "x"), nullptr);
    EXPECT_FLOAT_EQ(GetMeanMutationRate(&settings.defaultPopulation, "th01"), 0.002f);
    EXPECT_FLOAT_EQ(GetMeanPowerExclusion(&settings.defaultPopulation, "vWA"), 0.0f);
}

TEST(GeneticRecords, GenotypeProbabilityAndResidual)
{
    const St_AlleleFreq a("a", 0.1f), a2("a", 0.1f), b("b", 0.2f);
    struct Case {
        std::vector<St_AlleleFreq> alleles;
        double probability;
    };
    // One allele, or one name twice, is a homozygote: 0.1 squared is 0.01. Two names give 2 x 0.1
    // x 0.2 = 0.04. Three alleles or none give 0.
    for (const Case &c : {Case{{a}, 0.01}, Case{{a, a2}, 0.01}, Case{{a, b}, 0.04}, Case{{a, b, a}, 0.0}, Case{{}, 0.0}})
        EXPECT_NEAR(GetGenotypeProbability(c.alleles), c.probability, 1e-8) << c.alleles.size();

    struct Residual {
        std::vector<float> frequencies;
        double expected;
    };
    // The residual is what the frequencies leave of 1, but not less than the given minimum: 0.5 +
    // 0.7 exceeds 1 and gives 0.001, while 0.4 + 0.3 leaves 0.3.
    for (const Residual &c : {Residual{{0.5f, 0.7f}, 0.001}, Residual{{0.4f, 0.3f}, 0.3}, Residual{{}, 1.0}}) {
        std::vector<St_AlleleFreq> alleles;
        for (float f : c.frequencies)
            alleles.emplace_back("x", f);
        const St_AlleleFreq residual = MakeResidualAllele(alleles, 0.001);
        EXPECT_EQ(residual.name, "Residual");
        EXPECT_NEAR(residual.frequency, c.expected, 1e-6);
        EXPECT_TRUE(residual.text2.empty());
    }
}

TEST(GeneticRecords, ParentalOrigin)
{
    St_KinshipOption settings = MakeTestSettings({"TH01"}, 1);
    struct Case {
        const char *child, *mother, *father;
        std::vector<int32_t> origins;
    };
    // Origin 1 is the mother, 2 the father and 0 an allele neither explains. The single call 12
    // counts as two copies and so has two origins. With no parents linked the entries number the
    // alleles.
    const Case cases[] = {
        {"12/14", "12/13", "14/15", {1, 2}},
        {"14/12", "12/13", "14/15", {2, 1}},
        {"12", "12/13", "12/15", {1, 2}},
        {"16/17", "12/13", "14/15", {0, 0}},
        {"12/16", "12/13", "14/15", {1, 0}},
        {"12/14", "", "14/15", {0, 2}},
        {"12/13/14", nullptr, nullptr, {1, 2, 3}},
        {"", "12/13", "14/15", {}},
    };
    for (const Case &c : cases) {
        ClFamilyGroupFreq group;
        group.settings = &settings;
        ClSampleFreq *child = AddTestRecord(group, 1, c.child);
        // A null genotype leaves the parent unlinked, while an empty one links an untyped record.
        if (c.mother)
            child->SetMother(AddTestRecord(group, 2, c.mother));
        if (c.father)
            child->SetFather(AddTestRecord(group, 3, c.father));
        child->AssignParentalOrigin();
        EXPECT_EQ(child->loci[0].origins, c.origins) << c.child;
    }
}

TEST(GeneticRecords, LinksAndPersonCopy)
{
    ClFamilyGroupFreq group;
    ClSampleFreq *child = group.AddSampleFreq();
    ClSampleFreq *first = group.AddSampleFreq();
    ClSampleFreq *second = group.AddSampleFreq();
    child->SetFather(first);
    child->SetFather(second);
    EXPECT_EQ(child->father, second);
    // Setting another father moves the child's pointer but leaves the child in the former father's
    // list.
    EXPECT_EQ(first->children, std::vector<ClSampleFreq *>{child});
    // SetFather has already listed the child; adding it again must not make a duplicate.
    second->AddChild(child);
    EXPECT_EQ(second->children.size(), 1u);
    second->RemoveChild(child);
    second->RemoveChild(nullptr);
    EXPECT_TRUE(second->children.empty());
    second->id = 7;
    EXPECT_EQ(group.FindById(7), second);
    EXPECT_EQ(group.FindById(8), nullptr);

    St_KinshipOption settings = MakeTestSettings({"TH01"}, 1);
    group.settings = &settings;
    St_PedPerson person;
    person.base.name = "P";
    person.base.sex = 2;
    person.base.testMark = 0;
    person.sampleGenotype = {{"TH01", {"12", "14"}}};
    // An alternate is put in beforehand so that the count of 0 below shows that the copy clears
    // the list.
    child->alternates.New();
    child->CopyFromPerson(&person, group);
    EXPECT_EQ(child->human.name, "P");
    EXPECT_EQ(child->population, &settings.defaultPopulation);
    EXPECT_EQ(child->alternates.GetCount(), 0);
    EXPECT_EQ(child->typed, 1);
    child->CopyFromPerson(nullptr, group);
    EXPECT_EQ(child->human.name, "P");

    // Clear drops the records, so the pointers taken above are not used after it, but the group
    // keeps its settings.
    group.Clear();
    EXPECT_EQ(group.persons.GetCount(), 0);
    EXPECT_EQ(group.settings, &settings);
}

} // namespace
