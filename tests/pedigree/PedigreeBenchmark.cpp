// Speed of the pedigree core: graph, layout and conflict check of a large
// family, pedigree files of 10 000 persons, one family of 100 000 persons,
// the layout of a line of 20 000 generations, and both kinship methods.

#include "common/TempFolder.h"
#include "modules/pedigree/core/ConflictCheck.h"
#include "modules/pedigree/core/Kinship.h"
#include "modules/pedigree/core/PedManager.h"
#include "tests/pedigree/KinshipTestSupport.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// Sets the length of the marker name list, the calls per sample, and the genotype columns per
// person, which are twice this number.
constexpr int Markers = 16;

// Six generations: every couple has children, two of whom marry in a founder;
// the last generation is filled up to the person count.
std::unique_ptr<ClPedigree> MakeLargeFamily(int personCount)
{
    // Persons are numbered from 1 in list order, and parent number 0 means a founder. The couples
    // hold these numbers, father first.
    std::vector<St_TestPerson> persons{{"", 1, 0, 0}, {"", 2, 0, 0}};
    std::vector<std::pair<int, int>> couples{{1, 2}};
    for (int generation = 1; generation < 6; ++generation) {
        const bool last = generation == 5;
        std::vector<std::pair<int, int>> next;
        // Rounds up so that the last generation can reach the total. For 200 persons the earlier
        // generations give 2, 9, 23, 51 and 107 persons and leave 16 couples; (200 - 107 + 16 - 1)
        // / 16 is 6 children, and the loop's size check stops at 200 instead of 203.
        const int perCouple = last ? (personCount - int(persons.size()) + int(couples.size()) - 1) / int(couples.size()) : 5;
        for (const auto &[father, mother] : couples)
            for (int c = 0; c < perCouple && int(persons.size()) < personCount; ++c) {
                const uint8_t sex = c % 2 ? 2 : 1;
                persons.push_back({"", sex, father, mother});
                // The size right after the push is the new person's number, because numbering
                // starts at 1. It must be read before the spouse is added.
                const int child = int(persons.size());
                // Children 0 and 1 are a son and a daughter, so both sexes marry; 3 - sex gives
                // the spouse the opposite sex. The spouse is a founder, which keeps the marriages
                // free of shared ancestors.
                if (!last && c < 2) {
                    persons.push_back({"", uint8_t(3 - sex), 0, 0});
                    const int spouse = int(persons.size());
                    next.push_back(sex == 1 ? std::make_pair(child, spouse) : std::make_pair(spouse, child));
                }
            }
        couples = next;
    }
    return MakeTestFamily(persons);
}

std::vector<std::string> MarkerNames()
{
    std::vector<std::string> names;
    for (int m = 0; m < Markers; ++m)
        names.push_back("D" + std::to_string(m + 1));
    return names;
}

void BM_LargeFamilyGraphLayoutCheck(benchmark::State &state)
{
    auto family = MakeLargeFamily(200);
    auto panel = MakeTestPanel(MarkerNames());
    // Owns the samples for the whole run, since the persons hold plain pointers to them.
    std::vector<std::unique_ptr<ClSample>> samples;
    for (int p = 0; p < family->GetPersonCount(); ++p) {
        std::vector<std::vector<std::string>> calls;
        // Calls follow from the person and marker index, not from the parents, so the checker
        // meets both matching and clashing families. Person 5 at marker 1 gets 12 and 12, a
        // homozygous call.
        for (int m = 0; m < Markers; ++m)
            calls.push_back({std::to_string(10 + (p + m) % 4), std::to_string(12 + (p * 3 + m) % 4)});
        samples.push_back(MakeCalledSample("s" + std::to_string(p) + ".fsa", panel.get(), calls));
        family->GetPerson(p)->sample = samples.back().get();
    }
    // The graph is built anew in every pass, so its construction is timed along with the layout
    // and the check. The family and the samples are prepared outside the timing.
    for (auto _ : state) {
        ClPedGraph graph(2, 2);
        graph.SetSpacing(30, 30);
        graph.SetPedigree(family.get());
        graph.Arrange();
        ClConflictChecker checker(graph.GetNodes());
        checker.CheckAllMarkers(samples.front().get());
        benchmark::DoNotOptimize(graph.GetWidth());
    }
    state.counters["persons"] = family->GetPersonCount();
}
BENCHMARK(BM_LargeFamilyGraphLayoutCheck)->Unit(benchmark::kMillisecond);

void BM_WriteAndRead10000Persons(benchmark::State &state)
{
    TempFolder folder;
    ClPedManager manager;
    // Makes 1000 families of 10: persons 1 and 2 are the parents, the other eight their children.
    // Sample file names run from 0 to 9999 without repeats, and a person carries 32 genotype
    // entries.
    for (int f = 0; f < 1000; ++f) {
        ClPedigree *family = manager.AddFamily();
        family->number = f + 1;
        family->SetName("F" + std::to_string(f + 1));
        for (int p = 0; p < 10; ++p) {
            St_PedPerson *person = family->AddPerson();
            person->base.name = "P" + std::to_string(p + 1);
            person->base.sex = uint8_t(1 + p % 2);
            person->father = p >= 2 ? 1 : 0;
            person->mother = p >= 2 ? 2 : 0;
            person->base.sampleFileName = "Sample " + std::to_string(f * 10 + p) + ".fsa";
            for (int k = 0; k < 2 * Markers; ++k)
                person->fileGenotype.push_back({"", {std::to_string(1 + (p + k) % 9)}});
        }
    }
    const std::string path = folder.File("big.PRE"), map = folder.File("big.smp");
    for (auto _ : state) {
        if (!manager.SavePedigreeFiles(path, map, ""))
            state.SkipWithError("save failed");
        // A fresh manager per pass keeps loaded families from piling up over the run.
        ClPedManager back;
        benchmark::DoNotOptimize(back.LoadPedigreeFiles(path, map));
    }
}
BENCHMARK(BM_WriteAndRead10000Persons)->Unit(benchmark::kMillisecond);

// One family of 100 000 persons: couples of founders, each with three children.
void BM_LoadOneFamilyOf100000Persons(benchmark::State &state)
{
    TempFolder folder;
    const std::string path = folder.File("one.PRE");
    {
        // Binary mode keeps the CR LF as written on every platform. The enclosing block closes the
        // stream, so the file is complete before the first load.
        std::ofstream out(path, std::ios::binary);
        for (int p = 1; p <= 100000; ++p) {
            // Integer division finds the start of the block of five. For p = 8, 7 / 5 * 5 is 5 and
            // 7 % 5 is 2, so P8 is a child of P6 and P7.
            const int couple = (p - 1) / 5 * 5; // persons couple+1, couple+2 are the parents
            const bool child = (p - 1) % 5 >= 2;
            out << "F1\tP" << p << '\t' << (child ? "P" + std::to_string(couple + 1) : "0") << '\t'
                << (child ? "P" + std::to_string(couple + 2) : "0") << '\t' << (p % 2 ? 1 : 2) << "\t1\t1\t2\t\r\n";
        }
    }
    for (auto _ : state) {
        ClPedManager manager;
        // Checks the family count and the person count, so that a load that stops early is not
        // reported as a fast one.
        if (manager.LoadPedigreeFiles(path, "") != 1 || manager.GetFamily(0)->GetPersonCount() != 100000)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadOneFamilyOf100000Persons)->Unit(benchmark::kMillisecond);

// Graph and layout of a line of 20 000 generations.
void BM_LayOutLineOf20000Generations(benchmark::State &state)
{
    // Built once outside the loop; the passes time the graph and its layout on a very deep family
    // instead of a wide one.
    auto family = MakeLineFamily(20000);
    for (auto _ : state) {
        ClPedGraph graph(2, 2);
        graph.SetSpacing(30, 30);
        graph.SetPedigree(family.get());
        graph.Arrange();
        benchmark::DoNotOptimize(graph.GetHeight());
    }
}
BENCHMARK(BM_LayOutLineOf20000Generations)->Unit(benchmark::kMillisecond);

void BM_TrioIndex16Loci(benchmark::State &state)
{
    St_KinshipOption settings = MakeTestSettings(MarkerNames(), 2);
    ClFamilyGroupFreq group;
    // The group keeps a pointer to the settings, so the local object must outlive it.
    group.settings = &settings;
    ClSampleFreq *father = AddTestRecord(group, 1, "14/15", 1);
    ClSampleFreq *mother = AddTestRecord(group, 2, "12/13");
    // Every child takes one allele from the father's 14/15 and one from the mother's 12/13, so
    // none of the trios is an exclusion.
    for (const char *child : {"12/14", "13/15", "12/15"}) {
        ClSampleFreq *record = AddTestRecord(group, 3, child);
        record->SetFather(father);
        record->SetMother(mother);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(group.ComputeKinship());
}
BENCHMARK(BM_TrioIndex16Loci)->Unit(benchmark::kMicrosecond);

void BM_LikelihoodRatio3Untyped16Loci(benchmark::State &state)
{
    // A tested grandfather, the untyped grandmother and two untyped sons,
    // each son with a typed wife and a typed child: three untyped relevant
    // persons. Tables of the four alleles seen.
    St_KinshipOption settings = MakeTestSettings(MarkerNames(), 1);
    // The four frequencies sum to 0.5, which leaves half of the probability outside the table.
    for (St_LocusFreq &locus : settings.defaultPopulation.loci)
        locus.alleles = {{"12", 0.1f}, {"13", 0.1f}, {"14", 0.2f}, {"16", 0.1f}};
    ClFamilyGroupFreq group;
    group.settings = &settings;
    ClSampleFreq *grandfather = AddTestRecord(group, 1, "14/16", 1);
    ClSampleFreq *grandmother = AddTestRecord(group, 2, "");
    int id = 3;
    // The wives explain 12 in the first child and 13 in the second, so both untyped sons must have
    // passed on 14, which the grandfather carries. Ids run on from 3: son, wife and child are 3,
    // 4, 5 and then 6, 7, 8.
    for (const auto &[wifeGenotype, childGenotype] : {std::pair{"12/13", "12/14"}, std::pair{"13/16", "13/14"}}) {
        ClSampleFreq *son = AddTestRecord(group, id++, "");
        ClSampleFreq *wife = AddTestRecord(group, id++, wifeGenotype);
        ClSampleFreq *child = AddTestRecord(group, id++, childGenotype);
        son->SetFather(grandfather);
        son->SetMother(grandmother);
        child->SetFather(son);
        child->SetMother(wife);
    }
    // Fills the untyped list before the counter reads its size; the call stands outside the timed
    // loop.
    group.PrepareFamilyGroup();
    state.counters["untyped"] = double(group.untyped.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(group.ComputeKinship());
}
BENCHMARK(BM_LikelihoodRatio3Untyped16Loci)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to the program's main function, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
