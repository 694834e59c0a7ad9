// Written pedigree files read by the LINKAGE peers: plink 1.9, and its Mendel
// check against the conflict check in parents mode; fastlink's unknown on the
// written parameter file. Each is skipped when its program is not installed.

#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "modules/pedigree/core/ConflictCheck.h"
#include "modules/pedigree/core/PedManager.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

bool HavePlink()
{
    // The shell's command -v exits with 0 when the program is on the path; its output is thrown
    // away.
    return std::system("command -v plink1.9 >/dev/null 2>&1") == 0;
}

// Runs plink1.9 with the arguments; its screen output goes to log.
int RunPlink(const std::string &arguments, const std::string &log)
{
    // Returns the raw status of system, so callers should test it against 0 and not read it as an
    // exit code. The log path is quoted for the shell; the arguments must bring their own quotes.
    return std::system(("plink1.9 " + arguments + " >'" + log + "' 2>&1").c_str());
}

constexpr int MarkerCount = 6;

// Two-allele markers M1, M2 ... with the bins "10" and "11".
std::unique_ptr<ClPanel> MakeBiallelicPanel(int markers)
{
    std::vector<std::string> names;
    for (int m = 1; m <= markers; ++m)
        names.push_back("M" + std::to_string(m));
    auto panel = MakeTestPanel(names);
    for (int m = 0; m < panel->Loci.GetCount(); ++m)
        for (const char *label : {"10", "11"}) {
            // The bin is handed over to the marker by Add and is not deleted here.
            auto *bin = new St_Allele;
            bin->SetLabel(label);
            panel->Loci.GetItem(m)->Add(bin);
        }
    return panel;
}

struct St_PeerPerson {
    std::string name;
    uint8_t sex;
    int father, mother;                 // 1-based; 0 none
    std::vector<std::string> genotypes; // per marker: "10/11", "11" (one call), "" none
};

// Holds one set of families in the form both sides need: Write puts it into files for the outside
// programs, and Conflicts runs the program's own check on the same data in memory. Families have
// to be added before either call, because both use the first sample as their reference.
class PeerFamily {
public:
    // An empty list is allowed and adds no family, so that a caller can add its own families
    // later.
    explicit PeerFamily(const std::vector<St_PeerPerson> &persons, int markers = MarkerCount)
        : markerCount(markers), panel(MakeBiallelicPanel(markers))
    {
        for (int m = 0; m < markerCount; ++m) {
            auto *locus = new St_LociDesc_NumAlleles;
            // Names are taken from the panel so that the parameter list and the panel agree in
            // name and order.
            locus->name = panel->Loci.GetItem(m)->GetMarkerTitle();
            locus->alleleCount = 2;
            locus->geneFrequencies = {0.5f, 0.5f};
            manager.parameters.lociDescriptions.Add(locus);
        }
        if (!persons.empty())
            AddFamily("FAM1", persons);
    }

    void AddFamily(const std::string &name, const std::vector<St_PeerPerson> &persons)
    {
        ClPedigree *family = manager.AddFamily();
        // Taken after the family was added, so numbers start at 1.
        family->number = manager.GetFamilyCount();
        family->SetName(name);
        for (const St_PeerPerson &p : persons) {
            St_PedPerson *person = family->AddPerson();
            person->base.name = p.name;
            person->base.sex = p.sex;
            person->father = p.father;
            person->mother = p.mother;
            std::vector<std::vector<std::string>> calls;
            // One list of calls is added per marker even when the genotype is empty, which keeps
            // the lists in step with the markers. 10/11 gives two calls, 11 gives one, and an
            // empty text gives none because getline fails at once.
            for (const std::string &genotype : p.genotypes) {
                calls.emplace_back();
                std::stringstream in(genotype);
                for (std::string allele; std::getline(in, allele, '/');)
                    calls.back().push_back(allele);
            }
            // The family name is part of the sample name, since persons such as P1 occur in many
            // families.
            samples.push_back(MakeCalledSample(name + "_" + p.name + ".fsa", panel.get(), calls));
            person->BindSample(samples.back().get(), 0);
        }
    }

    // Writes the .PRE and the .map plink needs; returns the .PRE path.
    std::string Write(const TempFolder &folder, const std::string &name)
    {
        // The genotypes are derived from the samples here and must be filled before the files are
        // saved.
        for (int f = 0; f < manager.GetFamilyCount(); ++f)
            FillGenotypesFromSamples(*manager.GetFamily(f), manager.parameters, samples.front().get());
        const std::string path = folder.File(name + ".PRE");
        EXPECT_TRUE(manager.SavePedigreeFiles(path, folder.File(name + ".smp"), folder.File(name + ".dat")));
        // Columns are chromosome, marker name, genetic distance and base position. Plink matches
        // these lines to the genotype columns by order, so the markers must run as in the .PRE
        // file. The stream is closed on return, before plink reads it.
        std::ofstream map(folder.File(name + ".map"));
        for (int m = 1; m <= markerCount; ++m)
            map << "1\tM" << m << "\t0\t" << m * 1000 << "\n";
        return path;
    }

    // (family, person, marker) of every conflict the check finds in parents mode.
    std::set<std::tuple<std::string, std::string, std::string>> Conflicts()
    {
        std::set<std::tuple<std::string, std::string, std::string>> found;
        for (int f = 0; f < manager.GetFamilyCount(); ++f) {
            // The checker works on the nodes of this graph, so the graph must stay alive until the
            // results are read.
            ClPedGraph graph(30, 30);
            graph.SetPedigree(manager.GetFamily(f));
            ClConflictChecker checker(graph.GetNodes());
            checker.mode = pcmParents;
            checker.CheckAllMarkers(samples.front().get());
            for (const St_IndNode *node : graph.GetNodes())
                for (int m = 0; m < markerCount; ++m)
                    if (node->conflicts.parents[std::size_t(m)] == ccConflict)
                        found.insert({manager.GetFamily(f)->GetName(), node->person->base.name, "M" + std::to_string(m + 1)});
        }
        return found;
    }

    // Members are destroyed from last to first: the manager, whose persons are bound to the
    // samples by pointer, goes before the samples, and these before the panel they were made with.
    // Keep this order.
    int markerCount;
    std::unique_ptr<ClPanel> panel;
    std::vector<std::unique_ptr<ClSample>> samples;
    ClPedManager manager;
};

// (family, child, marker) of every line of a .mendel file.
std::set<std::tuple<std::string, std::string, std::string>> ReadMendel(const std::string &path)
{
    // A set, so the order of plink's lines does not matter and the result can be compared directly
    // with that of Conflicts.
    std::set<std::tuple<std::string, std::string, std::string>> errors;
    std::istringstream mendel(ReadFileText(path));
    std::string line;
    std::getline(mendel, line); // heading
    while (std::getline(mendel, line)) {
        std::istringstream fields(line);
        std::string fid, kid, chr, snp;
        // The first four columns are family, child, chromosome and marker; the rest of the line is
        // ignored, and a line with fewer fields is skipped.
        if (fields >> fid >> kid >> chr >> snp)
            errors.insert({fid, kid, snp});
    }
    return errors;
}

std::string PlinkArguments(const TempFolder &folder, const std::string &name, const std::string &extra)
{
    // The file names are passed one by one because .PRE is not the extension plink would look for.
    // The name after --out is a prefix, so the results of a run named trios are in trios.mendel.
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
        // Six leading columns (family, person, father, mother, sex, affection) and two alleles per
        // marker: 6 + 2 x 6 = 18.
        ASSERT_EQ(columns.size(), 6u + 2u * MarkerCount) << line;
        for (std::size_t k = 6; k < columns.size(); k += 2)
            EXPECT_EQ(columns[k] == "0", columns[k + 1] == "0") << line; // no half-typed call
    }
    // Plink writes a log of its own to read.log, so the screen output needs a different name.
    const std::string log = folder.File("read.log.txt");
    EXPECT_EQ(RunPlink(PlinkArguments(folder, "read", "--freq"), log), 0) << ReadFileText(log);
    EXPECT_EQ(ReadFileText(log).find("Error"), std::string::npos) << ReadFileText(log);
    // A clean exit alone would not show that all three persons were read.
    EXPECT_NE(ReadFileText(log).find("3 people"), std::string::npos) << ReadFileText(log);

    // plink refuses the half-typed form the writer avoids.
    std::string halfTyped = pre;
    // Finds the row of F by its name, absent parents, sex 1 and affection 0; the first genotype
    // starts right after this text.
    const std::size_t first = halfTyped.find("F\t0\t0\t1\t0\t");
    ASSERT_NE(first, std::string::npos);
    const std::size_t genotype = first + std::string("F\t0\t0\t1\t0\t").size();
    // Four characters are two one-digit allele codes with their tabs. Only the second code becomes
    // 0, and the length stays the same, so the later columns do not move.
    halfTyped.replace(genotype, 4, "1\t0\t");
    WriteFileText(folder.File("half.PRE"), halfTyped);
    // The map is copied under the new name because PlinkArguments derives both input paths from
    // one name.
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
    family.Write(folder, "trios");
    const std::string log = folder.File("trios.log.txt");
    ASSERT_EQ(RunPlink(PlinkArguments(folder, "trios", "--mendel"), log), 0) << ReadFileText(log);

    const auto plink = ReadMendel(folder.File("trios.mendel"));
    const auto ours = family.Conflicts();
    // Each planted child needs an allele that one parent lacks: C1 is 11 at M2 while GF is 10, and
    // at M5 while GM is 10. K1 is 10 at M1 while W is 11. K2 is 11 at M3 while W is 10, and at M6
    // while C1 is 10. C1 is judged as a parent by its calls as they stand, so its own errors do
    // not spread to K1 and K2.
    const std::set<std::tuple<std::string, std::string, std::string>> planted{{"FAM1", "C1", "M2"},
                                                                              {"FAM1", "C1", "M5"},
                                                                              {"FAM1", "K1", "M1"},
                                                                              {"FAM1", "K2", "M3"},
                                                                              {"FAM1", "K2", "M6"}};
    // Checked against the planted list first, so that two checks agreeing on a wrong result would
    // still fail.
    EXPECT_EQ(ours, planted);
    EXPECT_EQ(plink, ours) << ReadFileText(folder.File("trios.mendel"));
}

// The Mendel errors of two-allele calls: a trio is checked when both parents
// are called, a duo (opposite homozygotes) when one is; missing calls and
// absent parents check nothing.
bool IsMendelError(const std::string &child, const std::string &father, const std::string &mother)
{
    if (child.empty())
        return false;
    // Relies on allele names of two characters: a text of length 2 is one call and counts as a
    // homozygote, otherwise the second allele starts at position 3, after the slash.
    const auto alleles = [](const std::string &g) {
        return g.size() == 2 ? std::pair{g.substr(0, 2), g.substr(0, 2)} : std::pair{g.substr(0, 2), g.substr(3, 2)};
    };
    const auto has = [&](const std::string &g, const std::string &a) {
        return alleles(g).first == a || alleles(g).second == a;
    };
    const auto [c0, c1] = alleles(child);
    // One allele must come from each parent, in either assignment. For child 10/11 with both
    // parents 10, each allele taken alone could be inherited, but nobody can give the 11, so it is
    // an error.
    if (!father.empty() && !mother.empty())
        return !((has(father, c0) && has(mother, c1)) || (has(father, c1) && has(mother, c0)));
    // If the father is empty the mother is taken, and if she is empty too the last line returns
    // false. With one called parent it is an error when that parent has neither allele, as with
    // child 11 and parent 10.
    const std::string &parent = father.empty() ? mother : father;
    return !parent.empty() && !has(parent, c0) && !has(parent, c1);
}

TEST(PlinkPeer, MendelErrorsWithMissingCallsMatchTheConflictCheck)
{
    if (!HavePlink())
        GTEST_SKIP() << "plink1.9 is not installed";
    TempFolder folder;
    constexpr int Families = 40, Markers = 20;
    // Fixed-seed generator of its own, so the families are the same everywhere.
    uint64_t state = 20261227;
    // A linear congruential generator; overflow of the unsigned state simply wraps. The low bits
    // of such a generator repeat quickly, so the upper 31 are used. Each call advances the shared
    // state, so adding, removing or reordering a call changes all data after it.
    const auto next = [&state](uint32_t range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33) % range;
    };
    const auto randomGenotype = [&] {
        static const char *const genotypes[] = {"10", "10/11", "11"};
        return std::string(genotypes[next(3)]);
    };
    PeerFamily pedigree({}, Markers);
    std::set<std::tuple<std::string, std::string, std::string>> expected;
    int missing = 0;
    for (int f = 0; f < Families; ++f) {
        const std::string name = "F" + std::to_string(f + 1);
        std::vector<St_PeerPerson> persons{{"P1", 1, 0, 0, {}}, {"P2", 2, 0, 0, {}}};
        const int children = 1 + int(next(3));
        // Every fourth family has its mother absent from the file: father-child duos.
        const bool duo = f % 4 == 3;
        for (int c = 0; c < children; ++c)
            persons.push_back({"C" + std::to_string(c + 1), uint8_t(1 + next(2)), 1, duo ? 0 : 2, {}});
        for (int m = 0; m < Markers; ++m) {
            // Both parents are drawn before the children, which take their alleles from the last
            // genotype added. A mother who will be left out is drawn as well, so that her children
            // still inherit from two parents.
            for (int p = 0; p < 2; ++p)
                persons[std::size_t(p)].genotypes.push_back(randomGenotype());
            for (int c = 0; c < children; ++c) {
                const auto pick = [&](const std::string &g) {
                    // A single call can only be passed on as it is; from 10/11 the offset 0 or 3
                    // picks the first or second allele.
                    return g.size() == 2 ? g : g.substr(3 * next(2), 2);
                };
                std::string a = pick(persons[0].genotypes.back()), b = pick(persons[1].genotypes.back());
                // Sorted so that a heterozygote is always written 10/11, as in the list of random
                // genotypes.
                if (a > b)
                    std::swap(a, b);
                // About one call in forty breaks the inheritance.
                persons[std::size_t(2 + c)].genotypes.push_back(next(40) == 0 ? randomGenotype()
                                                                              : a == b ? a : a + "/" + b);
            }
        }
        // Calls are blanked after the children were drawn, so a child may have inherited from a
        // call that is missing in the files.
        for (St_PeerPerson &person : persons)
            for (std::string &genotype : person.genotypes)
                if (next(20) == 0) {
                    genotype.clear();
                    ++missing;
                }
        if (duo)
            persons.erase(persons.begin() + 1);
        // The expected errors are taken from the final genotypes, after blanking and after the
        // mother was removed, because that is what both checks get to see. The children start one
        // place earlier in a duo.
        for (std::size_t c = duo ? 1 : 2; c < persons.size(); ++c)
            for (int m = 0; m < Markers; ++m)
                if (IsMendelError(persons[c].genotypes[std::size_t(m)], persons[0].genotypes[std::size_t(m)],
                                  duo ? std::string() : persons[1].genotypes[std::size_t(m)]))
                    expected.insert({name, persons[c].name, "M" + std::to_string(m + 1)});
        pedigree.AddFamily(name, persons);
    }
    // Guards against an empty test: without missing calls or expected errors the comparisons below
    // would prove little.
    ASSERT_GT(missing, 0);
    ASSERT_FALSE(expected.empty());

    pedigree.Write(folder, "missing");
    const std::string log = folder.File("missing.log.txt");
    // Plain --mendel looks at children with both parents called; --mendel-duos adds those with
    // one, which the expected set includes.
    ASSERT_EQ(RunPlink(PlinkArguments(folder, "missing", "--mendel --mendel-duos"), log), 0) << ReadFileText(log);
    const auto plink = ReadMendel(folder.File("missing.mendel"));
    const auto ours = pedigree.Conflicts();
    EXPECT_EQ(plink, expected) << ReadFileText(folder.File("missing.mendel"));
    EXPECT_EQ(ours, expected);
}

bool HaveUnknown() { return std::system("command -v unknown >/dev/null 2>&1") == 0; }

// The .PRE lines in the linked form the LINKAGE programs read: numeric ids in
// file order, then pointers to the first child and the next paternal and
// maternal sibling, sex and proband, the affection column dropped (the
// parameter file lists the marker loci only when it has no affection locus).
std::string LinkedPedigree(const std::string &pre, bool keepAffection)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(pre);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        // A row is added for every line and taken back if the line was blank, so row positions can
        // serve as person numbers.
        rows.emplace_back();
        for (std::string field; fields >> field;)
            rows.back().push_back(field);
        if (rows.back().empty())
            rows.pop_back();
    }
    // Keyed by the person's name alone, so the text must hold a single family or names that do not
    // repeat.
    std::map<std::string, int> id;
    for (std::size_t k = 0; k < rows.size(); ++k)
        id[rows[k][1]] = int(k) + 1;
    // 0 stays 0 for an absent parent; a parent name without a row of its own throws out_of_range.
    const auto idOf = [&](const std::string &name) { return name == "0" ? 0 : id.at(name); };
    std::ostringstream out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::vector<std::string> &r = rows[k];
        int firstChild = 0, nextPaternal = 0, nextMaternal = 0;
        // The search covers the whole file, since a child may stand before its parent, and accepts
        // the person as father or mother.
        for (std::size_t j = 0; j < rows.size(); ++j)
            if (!firstChild && (rows[j][2] == r[1] || rows[j][3] == r[1]))
                firstChild = int(j) + 1;
        // Siblings are chained forward only, from each child to the next one below it, so the
        // chain that begins at the first child reaches all of them and ends with 0. Absent parents
        // are skipped, or all founders would be linked as siblings.
        for (std::size_t j = k + 1; j < rows.size(); ++j) {
            if (!nextPaternal && r[2] != "0" && rows[j][2] == r[2])
                nextPaternal = int(j) + 1;
            if (!nextMaternal && r[3] != "0" && rows[j][3] == r[3])
                nextMaternal = int(j) + 1;
        }
        // The family number is fixed at 1 and the first person is the proband. For father, mother
        // and child in this order, the father's line begins 1 1 0 0 3 0 0 1 1.
        out << 1 << ' ' << k + 1 << ' ' << idOf(r[2]) << ' ' << idOf(r[3]) << ' ' << firstChild << ' '
            << nextPaternal << ' ' << nextMaternal << ' ' << r[4] << ' ' << (k == 0 ? 1 : 0);
        // Column 5 is the affection status and the alleles start at 6.
        for (std::size_t c = keepAffection ? 5 : 6; c < r.size(); ++c)
            out << ' ' << r[c];
        out << '\n';
    }
    return out.str();
}

TEST(FastlinkPeer, UnknownReadsTheParameterFileAndFindsTheSameIncompatibility)
{
    if (!HaveUnknown())
        GTEST_SKIP() << "fastlink's unknown is not installed";
    TempFolder folder;
    // A trio consistent at every marker but M4, where the child has an allele neither parent has.
    PeerFamily family({{"F", 1, 0, 0, {"10/11", "11", "10", "10", "10/11", "11"}},
                       {"M", 2, 0, 0, {"10", "10/11", "11", "10", "10/11", "10"}},
                       {"C", 2, 1, 2, {"10/11", "11", "10/11", "11", "11", "10/11"}}});
    family.Write(folder, "trio");
    const std::string dat = ReadFileText(folder.File("trio.dat"));
    // An affection locus (type 1) would take the affection column; these files have marker loci (type 3) only.
    bool affection = false;
    std::istringstream datLines(dat);
    for (std::string line; std::getline(datLines, line);)
        if (line.find(" # ") != std::string::npos)
            affection = affection || line.rfind("1 ", 0) == 0;
    // Unknown takes no file arguments and reads datafile.dat and pedfile.dat from the current
    // folder, hence the fixed names here and the cd below.
    WriteFileText(folder.File("datafile.dat"), dat);
    WriteFileText(folder.File("pedfile.dat"), LinkedPedigree(ReadFileText(folder.File("trio.PRE")), affection));
    const std::string log = folder.File("unknown.log");
    // Input comes from /dev/null so that a prompt cannot stop the test. The status is not checked;
    // the outcome is read from the log.
    std::system(("cd '" + folder.Path().string() + "' && unknown >'" + log + "' 2>&1 </dev/null").c_str());
    const std::string output = ReadFileText(log);
    // "Incompatibility detected in this family for locus N", in the family in which person 1 (F) is a parent.
    std::set<int> loci;
    const std::string mark = "Incompatibility detected in this family for locus";
    for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        loci.insert(std::atoi(output.c_str() + at + mark.size()));
    EXPECT_NE(output.find("the family in which person 1 is a parent"), std::string::npos) << output;

    ClPedGraph graph(30, 30);
    graph.SetPedigree(family.manager.GetFamily(0));
    ClConflictChecker checker(graph.GetNodes());
    checker.mode = pcmParents;
    checker.CheckAllMarkers(family.samples.front().get());
    std::set<int> ours;
    for (const St_IndNode *node : graph.GetNodes())
        for (int m = 0; m < MarkerCount; ++m)
            if (node->conflicts.parents[std::size_t(m)] == ccConflict)
                ours.insert(m + 1);
    // F and M are both 10 at M4 and the child is 11, so this result is known before the two
    // programs are compared.
    EXPECT_EQ(ours, (std::set<int>{4}));
    EXPECT_EQ(loci, ours) << output;
}

} // namespace
