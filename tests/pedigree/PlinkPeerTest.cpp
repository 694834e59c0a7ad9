// Written pedigree files read by plink 1.9, and its Mendel check against the
// conflict check in parents mode. Skipped when plink1.9 is not installed.

#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "modules/pedigree/core/ConflictCheck.h"
#include "modules/pedigree/core/PedManager.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

bool HavePlink()
{
    // The shell's command -v exits with 0 only when it finds the program, and its output is
    // discarded.
    return std::system("command -v plink1.9 >/dev/null 2>&1") == 0;
}

// Runs plink1.9 with the arguments; its screen output goes to log.
int RunPlink(const std::string &arguments, const std::string &log)
{
    // Gives back the raw status of std::system, so callers compare it with 0 and read nothing else
    // from it.
    return std::system(("plink1.9 " + arguments + " >'" + log + "' 2>&1").c_str());
}

// Sets the panel size, the lines of the .map and the expected columns of the .PRE together, as
// plink pairs map lines with genotype columns by position.
constexpr int MarkerCount = 6;

// Six two-allele markers M1..M6 with the bins "10" and "11".
std::unique_ptr<ClPanel> MakeBiallelicPanel()
{
    std::vector<std::string> names;
    for (int m = 1; m <= MarkerCount; ++m)
        names.push_back("M" + std::to_string(m));
    auto panel = MakeTestPanel(names);
    for (int m = 0; m < panel->Loci.GetCount(); ++m)
        for (const char *label : {"10", "11"}) {
            // The order of adding matters: the file names an allele by its 1-based bin, so "10" is
            // written as 1 and "11" as 2.
            auto *bin = new St_Allele;
            bin->SetLabel(label);
            panel->Loci.GetItem(m)->Add(bin);
        }
    return panel;
}

struct St_PeerPerson {
    const char *name;
    uint8_t sex;
    int father, mother;                 // 1-based; 0 none
    std::vector<std::string> genotypes; // per marker: "10/11", "11" (one call), "" none
};

// Holds one family with everything it points to. The members are destroyed in reverse order, so
// the manager goes before the samples its persons are bound to, and the samples before the panel
// they refer to.
class PeerFamily {
public:
    explicit PeerFamily(const std::vector<St_PeerPerson> &persons) : panel(MakeBiallelicPanel())
    {
        manager.AddFamily();
        ClPedigree *family = manager.GetFamily(0);
        family->number = 1;
        family->SetName("FAM1");
        for (const St_PeerPerson &p : persons) {
            St_PedPerson *person = family->AddPerson();
            person->base.name = p.name;
            person->base.sex = p.sex;
            person->father = p.father;
            person->mother = p.mother;
            std::vector<std::vector<std::string>> calls;
            for (const std::string &genotype : p.genotypes) {
                // An empty genotype still gets its list: getline fails at once on the empty text,
                // which leaves the marker without calls but in its place. "10/11" gives two calls,
                // "11" one.
                calls.emplace_back();
                std::stringstream in(genotype);
                for (std::string allele; std::getline(in, allele, '/');)
                    calls.back().push_back(allele);
            }
            samples.push_back(MakeCalledSample(std::string(p.name) + ".fsa", panel.get(), calls));
            // Binding the raw pointer holds while the vector grows, because only the unique_ptr
            // moves and not the sample it owns.
            person->BindSample(samples.back().get(), 0);
        }
        // One description per marker, in panel order and under the marker's own name, with equal
        // frequencies for the two bins.
        for (int m = 0; m < MarkerCount; ++m) {
            auto *locus = new St_LociDesc_NumAlleles;
            locus->name = panel->Loci.GetItem(m)->GetMarkerTitle();
            locus->alleleCount = 2;
            locus->geneFrequencies = {0.5f, 0.5f};
            manager.parameters.lociDescriptions.Add(locus);
        }
    }

    // Writes the .PRE and the .map plink needs; returns the .PRE path.
    std::string Write(const TempFolder &folder, const std::string &name)
    {
        // Takes the genotypes from the bound samples before the files are saved. The first sample
        // is passed along, so the family needs at least one person.
        FillGenotypesFromSamples(*manager.GetFamily(0), manager.parameters, samples.front().get());
        const std::string path = folder.File(name + ".PRE");
        EXPECT_TRUE(manager.SavePedigreeFiles(path, folder.File(name + ".smp"), folder.File(name + ".dat")));
        // The four columns are chromosome, marker name, genetic distance and base position, so M3
        // stands at 3000. The stream closes when Write returns, which completes the file before
        // plink is started.
        std::ofstream map(folder.File(name + ".map"));
        for (int m = 1; m <= MarkerCount; ++m)
            map << "1\tM" << m << "\t0\t" << m * 1000 << "\n";
        return path;
    }

    std::unique_ptr<ClPanel> panel;
    std::vector<std::unique_ptr<ClSample>> samples;
    ClPedManager manager;
};

std::string PlinkArguments(const TempFolder &folder, const std::string &name, const std::string &extra)
{
    // One name ties the files together: plink reads name.PRE and name.map, and --out makes it put
    // its results beside them, such as name.mendel.
    return "--noweb --allow-no-sex --ped '" + folder.File(name + ".PRE") + "' --map '" + folder.File(name + ".map") +
           "' --out '" + folder.File(name) + "' " + extra;
}

TEST(PlinkPeer, ReadsWrittenPedigreeFiles)
{
    if (!HavePlink())
        GTEST_SKIP() << "plink1.9 is not installed";
    TempFolder folder;
    // One-allele calls are written as homozygotes; markers without calls as "0 0".
    PeerFamily family({{"F", 1, 0, 0, {"10/11", "11", "10", "", "10/11", "11"}},
                       {"M", 2, 0, 0, {"10", "10/11", "", "11", "10/11", "10"}},
                       {"C", 2, 1, 2, {"10/11", "11", "10", "11", "11", "10/11"}}});
    family.Write(folder, "read");
    const std::string pre = ReadFileText(folder.File("read.PRE"));
    std::istringstream lines(pre);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> columns;
        for (std::string field; fields >> field;)
            columns.push_back(field);
        // Six leading columns and two per marker make 18 for the six markers.
        ASSERT_EQ(columns.size(), 6u + 2u * MarkerCount) << line;
        // Steps through the allele pairs; both must be "0" or neither.
        for (std::size_t k = 6; k < columns.size(); k += 2)
            EXPECT_EQ(columns[k] == "0", columns[k + 1] == "0") << line; // no half-typed call
    }
    const std::string log = folder.File("read.log.txt");
    EXPECT_EQ(RunPlink(PlinkArguments(folder, "read", "--freq"), log), 0) << ReadFileText(log);
    EXPECT_EQ(ReadFileText(log).find("Error"), std::string::npos) << ReadFileText(log);
    // Success alone would not show that every person was read, so the count in the log is checked
    // too.
    EXPECT_NE(ReadFileText(log).find("3 people"), std::string::npos) << ReadFileText(log);

    // plink refuses the half-typed form the writer avoids.
    std::string halfTyped = pre;
    // Finds the columns from the name to the sixth column in F's line; the text ends just where
    // F's first allele begins.
    const std::size_t first = halfTyped.find("F\t0\t0\t1\t0\t");
    ASSERT_NE(first, std::string::npos);
    const std::size_t genotype = first + std::string("F\t0\t0\t1\t0\t").size();
    // F is 10/11 at M1, written as "1\t2\t". Exactly these four characters are replaced, so the
    // second allele becomes missing and all later columns stay in place.
    halfTyped.replace(genotype, 4, "1\t0\t");
    WriteFileText(folder.File("half.PRE"), halfTyped);
    // PlinkArguments derives both input paths from one name, so the changed family needs its own
    // copy of the map.
    WriteFileText(folder.File("half.map"), ReadFileText(folder.File("read.map")));
    const std::string halfLog = folder.File("half.log.txt");
    EXPECT_NE(RunPlink(PlinkArguments(folder, "half", "--freq"), halfLog), 0);
    EXPECT_NE(ReadFileText(halfLog).find("Half-missing call"), std::string::npos) << ReadFileText(halfLog);
}

TEST(PlinkPeer, MendelErrorsMatchTheConflictCheck)
{
    if (!HavePlink())
        GTEST_SKIP() << "plink1.9 is not installed";
    TempFolder folder;
    // Three generations of complete trios; errors planted in C1 (M2, M5), K1 (M1), K2 (M3, M6).
    PeerFamily family({
        {"GF", 1, 0, 0, {"10/11", "10", "10/11", "11", "10/11", "10"}},
        {"GM", 2, 0, 0, {"10", "10/11", "11", "11", "10", "10"}},
        {"C1", 1, 1, 2, {"10/11", "11", "11", "11", "11", "10"}},
        {"C2", 2, 1, 2, {"10", "10/11", "10/11", "11", "10/11", "10"}},
        {"W", 2, 0, 0, {"11", "10/11", "10", "10/11", "10/11", "10/11"}},
        {"K1", 1, 3, 5, {"10", "10/11", "10/11", "11", "10/11", "10/11"}},
        {"K2", 2, 3, 5, {"11", "11", "11", "10/11", "10/11", "11"}},
    });
    // Each planted error is a child with two equal alleles of which one parent has none. K1 is 10
    // at M1 while the mother W is 11, and K2 is 11 at M6 while the father C1 is 10.
    family.Write(folder, "trios");
    const std::string log = folder.File("trios.log.txt");
    ASSERT_EQ(RunPlink(PlinkArguments(folder, "trios", "--mendel"), log), 0) << ReadFileText(log);

    // Both sides are reduced to pairs of child and marker name. As sets they compare without
    // regard to the order in which the errors were reported.
    std::set<std::pair<std::string, std::string>> plink;
    std::istringstream mendel(ReadFileText(folder.File("trios.mendel")));
    std::string line;
    std::getline(mendel, line); // heading
    while (std::getline(mendel, line)) {
        std::istringstream fields(line);
        std::string fid, kid, chr, snp;
        // Only the first four columns are needed; a line with fewer is passed over.
        if (fields >> fid >> kid >> chr >> snp)
            plink.insert({kid, snp});
    }

    ClPedGraph graph(30, 30);
    // The graph gets its family before its nodes go to the checker, and the mode is set before the
    // check runs, whose results are then read from the nodes.
    graph.SetPedigree(family.manager.GetFamily(0));
    ClConflictChecker checker(graph.GetNodes());
    checker.mode = pcmParents;
    checker.CheckAllMarkers(family.samples.front().get());
    std::set<std::pair<std::string, std::string>> ours;
    // Index m counts from 0 in panel order, so m + 1 gives the name used in the .map: index 4 is
    // M5.
    for (const St_IndNode *node : graph.GetNodes())
        for (int m = 0; m < MarkerCount; ++m)
            if (node->conflicts.parents[std::size_t(m)] == ccConflict)
                ours.insert({node->person->base.name, "M" + std::to_string(m + 1)});

    const std::set<std::pair<std::string, std::string>> planted{
        {"C1", "M2"}, {"C1", "M5"}, {"K1", "M1"}, {"K2", "M3"}, {"K2", "M6"}};
    // The checker is held against the planted errors first and plink against the checker second,
    // so a failure shows which of the two departs.
    EXPECT_EQ(ours, planted);
    EXPECT_EQ(plink, ours) << ReadFileText(folder.File("trios.mendel"));
}

} // namespace
