// Families and persons: titles, default names, copies and sample binding.

#include "modules/pedigree/core/GeneticRecords.h"
#include "modules/pedigree/core/PedManager.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a family in memory, so that the tests need no pedigree file. Persons are added in list
// order, so personNames[i] ends up at GetPerson(i), and an empty string leaves that person
// unnamed.
ClPedigree MakeFamily(int number, const std::string &name, const std::vector<std::string> &personNames)
{
    ClPedigree family;
    family.number = number;
    family.SetName(name);
    for (const std::string &personName : personNames)
        family.AddPerson()->base.name = personName;
    return family;
}

TEST(PedigreeFamily, TitleAndNames)
{
    struct Case {
        int number;
        const char *name;
        const char *title;
    };
    // An empty name drops the " - " separator as well, leaving just the number.
    for (const Case &c : {Case{3, "", "Family 3"}, Case{3, "Oak", "Family 3 - Oak"}, Case{2, "Oak", "Family 2 - Oak"}}) {
        ClPedigree family = MakeFamily(c.number, c.name, {});
        EXPECT_EQ(family.GetTitle(), c.title);
    }

    ClPedigree family = MakeFamily(2, "", {"", "Ann", ""});
    // Only empty names are filled in: the family takes its number, 2, and the third person gets
    // "3". "Ann" keeps her name but still counts, so the last person does not become "2".
    family.FillDefaultNames();
    EXPECT_EQ(family.GetName(), "2");
    EXPECT_EQ(family.GetPerson(0)->base.name, "1");
    EXPECT_EQ(family.GetPerson(1)->base.name, "Ann");
    EXPECT_EQ(family.GetPerson(2)->base.name, "3");

    ClPedigree named = MakeFamily(1, std::string(80, 'f'), {"A", ""});
    // The 80 characters are cut to the limit, not refused.
    EXPECT_EQ(named.GetName().size(), ClPedigree::MaxNameLength);
    // "0" stands for no name: it answers an index below the range, one past the end, and person 1,
    // who exists but is unnamed. GetPerson is stricter and throws past the end.
    for (int index : {-1, 2, 1})
        EXPECT_EQ(named.GetPersonName(index), "0") << index;
    EXPECT_EQ(named.GetPersonName(0), "A");
    EXPECT_THROW(named.GetPerson(2), std::out_of_range);
}

TEST(PedigreeFamily, PersonsAndCopies)
{
    St_PersonInfo blank;
    EXPECT_EQ(blank.base.livingStatus, 0);
    EXPECT_EQ(blank.base.sex, 0);
    EXPECT_TRUE(blank.base.id.empty());

    ClPedigree family = MakeFamily(1, "F", {"a", "b", "c", "d"});
    // AddPerson numbers the newcomer after the four present, while AppendPerson leaves the number
    // at 0 for the caller to set.
    EXPECT_EQ(family.AddPerson()->number, 5);
    EXPECT_EQ(family.AppendPerson()->number, 0);

    St_PedPerson *source = family.GetPerson(1);
    source->father = 1;
    source->fileGenotype = {{"", {"12"}}, {"", {"14"}}};
    source->binding = 0;
    ClPedigree other = MakeFamily(2, "G", {});
    // The copies follow the order of the list given, not that of the source family, so "b" comes
    // first. Its father value is carried over unchanged, not adapted to the new positions.
    other.CopyPersons(std::vector<St_PedPerson *>{source, family.GetPerson(0)});
    ASSERT_EQ(other.GetPersonCount(), 2);
    EXPECT_EQ(other.GetPerson(0)->base.name, "b");
    EXPECT_EQ(other.GetPerson(0)->father, 1);
    EXPECT_EQ(other.GetPerson(0)->fileGenotype.size(), 2u);
    EXPECT_NE(other.GetPerson(0), source);

    // The list passed in is the one being replaced, so the copies must be made before the old
    // persons are dropped.
    other.CopyPersons(other.persons); // its own persons
    EXPECT_EQ(other.GetPersonCount(), 2);
    EXPECT_EQ(other.GetPerson(1)->base.name, "a");
    other.CopyPersons(std::vector<St_PedPerson *>{});
    EXPECT_EQ(other.GetPersonCount(), 0);

    ClPedManager manager;
    manager.AddFamily();
    manager.AddFamily();
    manager.NewFile();
    EXPECT_EQ(manager.GetFamilyCount(), 0);
}

TEST(PedigreeBinding, SampleGivesNameSexAndGenotype)
{
    auto panel = MakeTestPanel({"D8S1179", "AMEL", "TH01"});
    // The inner lists follow the panel's marker order, so the second one is the AMEL call; an
    // empty list is a marker without alleles.
    auto male = MakeCalledSample("/runs/one/Sample 01.fsa", panel.get(), std::vector<std::vector<std::string>>{{"12", "14"}, {"X", "Y"}, {}});
    auto unsexed = MakeCalledSample("/runs/two/S02.fsa", panel.get(), std::vector<std::vector<std::string>>{{"13"}, {}, {"9.3"}});

    St_PedPerson person;
    // Starting from 2 makes the change to 1 by the X, Y call visible.
    person.base.sex = 2;
    person.fileGenotype = {{"", {"1"}}};
    person.BindSample(male.get(), 0);
    EXPECT_EQ(person.binding, 0);
    EXPECT_EQ(person.sample, male.get());
    EXPECT_EQ(person.base.sampleFileName, "Sample 01.fsa");
    EXPECT_EQ(person.base.sex, 1);
    ASSERT_EQ(person.sampleGenotype.size(), 3u);
    EXPECT_EQ(person.sampleGenotype[0].marker, "D8S1179");
    EXPECT_EQ(person.sampleGenotype[0].alleles, (std::vector<std::string>{"12", "14"}));
    // TH01 has no alleles but keeps its entry, so indexes still match the panel's markers.
    EXPECT_TRUE(person.sampleGenotype[2].alleles.empty());

    // The same sample again: nothing is rebuilt.
    male->AlleleData.ActiveMarkerPeaks[0].clear();
    // With the peaks of marker 0 gone, a rebuild would leave no alleles there; the two still
    // present show the early return.
    person.BindSample(male.get(), 0);
    EXPECT_EQ(person.sampleGenotype[0].alleles.size(), 2u);

    // A second sample without an amelogenin call keeps the sex.
    person.BindSample(unsexed.get(), 0);
    EXPECT_EQ(person.base.sampleFileName, "S02.fsa");
    EXPECT_EQ(person.base.sex, 1);
    EXPECT_EQ(person.sampleGenotype[2].alleles, std::vector<std::string>{"9.3"});

    // Null unbinds: the binding becomes -1 despite the 0 passed in, and whatever came from the
    // sample is cleared, except the sex. The genotype read from file is separate and survives.
    person.BindSample(nullptr, 0);
    EXPECT_EQ(person.binding, -1);
    EXPECT_EQ(person.sample, nullptr);
    EXPECT_TRUE(person.base.sampleFileName.empty());
    EXPECT_TRUE(person.sampleGenotype.empty());
    EXPECT_EQ(person.base.sex, 1);
    EXPECT_EQ(person.fileGenotype.size(), 1u);

    ClSample noPanel;
    noPanel.Path = "/x/np.fsa";
    // Without a panel there are no markers to list, yet the binding itself is still made.
    person.BindSample(&noPanel, 0);
    EXPECT_EQ(person.binding, 0);
    EXPECT_TRUE(person.sampleGenotype.empty());
}

TEST(PedigreeBinding, AmelogeninCall)
{
    auto panel = MakeTestPanel({"D8S1179", "amel"});
    struct Case {
        std::vector<std::string> amel;
        uint8_t sex;
    };
    // X with Y gives 1, X alone gives 2, and no alleles give 0, meaning undecided. Neither the
    // marker name nor the allele letters depend on case.
    for (const Case &c : {Case{{"X", "Y"}, 1}, Case{{"X"}, 2}, Case{{"X", "y"}, 1}, Case{{}, 0}}) {
        auto sample = MakeCalledSample("s.fsa", panel.get(), std::vector<std::vector<std::string>>{{"12"}, c.amel});
        EXPECT_EQ(CallAmelogenin(sample.get()), c.sex) << c.amel.size();
    }
    auto noAmel = MakeTestPanel({"D8S1179"});
    // The X sits on another marker here, so it must not count as a sex call.
    auto sample = MakeCalledSample("s.fsa", noAmel.get(), std::vector<std::vector<std::string>>{{"X"}});
    EXPECT_EQ(CallAmelogenin(sample.get()), 0);
    EXPECT_EQ(CallAmelogenin(nullptr), 0);
}

} // namespace
