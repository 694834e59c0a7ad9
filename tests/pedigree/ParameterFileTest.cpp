// The LINKAGE parameter file, byte for byte, and the genotype columns saved
// from bound samples.

#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "modules/pedigree/core/PedManager.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a locus with numbered alleles and equal frequencies, so 4 alleles get 0.25 apiece and 2
// get 0.5. The count must be positive: it serves both as a divisor and, cast to an unsigned size,
// as the length of the frequency list.
St_LociDesc_NumAlleles *AddMarker(ClPedParameter &parameters, const std::string &name, int alleles)
{
    auto *locus = new St_LociDesc_NumAlleles;
    locus->name = name;
    locus->alleleCount = alleles;
    locus->geneFrequencies.assign(static_cast<std::size_t>(alleles), 1.0f / static_cast<float>(alleles));
    parameters.lociDescriptions.Add(locus);
    return locus;
}

// Adds a two-allele disease locus with one liability class. Its three penetrances stand for the
// genotypes 1/1, 1/2 and 2/2, so 0, 0, 1 describes a fully recessive trait. Unlike a marker, this
// locus gets no name, and the expected file text shows none for it.
void AddDisease(ClPedParameter &parameters)
{
    auto *disease = new St_LociDesc_Affection;
    disease->alleleCount = 2;
    disease->geneFrequencies = {0.99f, 0.01f};
    disease->liabilityClasses = 1;
    disease->penetrances = {{0.0f, 0.0f, 1.0f}};
    parameters.lociDescriptions.Add(disease);
}

TEST(ParameterFile, WorkedExample)
{
    TempFolder folder;
    ClPedParameter parameters;
    parameters.program = 5;
    AddDisease(parameters);
    AddMarker(parameters, "D1", 4);
    const std::string path = folder.File("loci.dat");
    ASSERT_TRUE(parameters.WriteLinkageParameterFile(path));
    // The whole text is compared, so trailing blanks and CR LF count. With no order set, the loci
    // are listed as 1 2; the disease block starts with type 1, the marker block with type 3 and
    // its name after the #. No recombination values were given, so that line holds just its label,
    // and the default last line ends without a line break.
    EXPECT_EQ(ReadFileText(path), "2 0 0 5  << NO. OF LOCI, RISK LOCUS, SEXLINKED (IF 1) PROGRAM\r\n"
                                  "0 0.000000 0.000000 0  << MUT LOCUS, MUT RATE, HAPLOTYPE FREQUENCIES (IF 1)\r\n"
                                  "1 2 \r\n"
                                  "1 2\r\n"
                                  "0.990000 0.010000   << GENE FREQUENCIES\r\n"
                                  "1  << NO. OF LIABILITY CLASSES\r\n"
                                  "0.000000 0.000000 1.000000 \r\n"
                                  "3 4 # D1\r\n"
                                  "0.250000 0.250000 0.250000 0.250000   << GENE FREQUENCIES\r\n"
                                  "0 0  << SEX DIFFERENCE, INTERFERENCE (IF 1 OR 2)\r\n"
                                  "  << RECOMB VALUES\r\n"
                                  "1 0.1 0.45  << REC VARIED, INCREMENT, FINISHING VALUE");
    // The test never sets lociCount itself; it must agree with the two descriptions added and with
    // the leading 2 of the file.
    EXPECT_EQ(parameters.lociCount, 2);
}

TEST(ParameterFile, OrderRecombinationAndLastLine)
{
    TempFolder folder;
    struct Case {
        std::vector<int32_t> order;
        const char *orderLine;
    };
    // An empty order falls back to the list order, and a full order such as 3 1 2 is written as
    // given. An order of two entries for three loci does not fit and also gives 1 2 3.
    for (const Case &c : {Case{{}, "1 2 3 \r\n"}, Case{{3, 1, 2}, "3 1 2 \r\n"}, Case{{2, 1}, "1 2 3 \r\n"}}) {
        ClPedParameter parameters;
        for (const char *name : {"A", "B", "C"})
            AddMarker(parameters, name, 2);
        parameters.locusOrder = c.order;
        parameters.recombination.values = {0.1f, 0.5f};
        parameters.lastLine = "custom end";
        const std::string path = folder.File("p.dat");
        ASSERT_TRUE(parameters.WriteLinkageParameterFile(path));
        const std::string text = ReadFileText(path);
        EXPECT_NE(text.find("HAPLOTYPE FREQUENCIES (IF 1)\r\n" + std::string(c.orderLine)), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n0.100000 0.500000   << RECOMB VALUES\r\ncustom end"), std::string::npos);
        // "custom end" is 10 characters long, so this comparison fails if anything, even a line
        // break, follows the last line.
        EXPECT_EQ(text.substr(text.size() - 10), "custom end");
    }
    ClPedParameter empty;
    const std::string path = folder.File("e.dat");
    ASSERT_TRUE(empty.WriteLinkageParameterFile(path));
    // Without loci the order line is empty but still present, and the sex difference line follows
    // it directly.
    EXPECT_NE(ReadFileText(path).find("(IF 1)\r\n\r\n0 0  << SEX"), std::string::npos);
    // A missing folder is reported as false; the writer does not create it.
    EXPECT_FALSE(empty.WriteLinkageParameterFile(folder.File("no/dir/e.dat")));
}

TEST(ParameterFile, SaveReportsEveryRequestedWrite)
{
    TempFolder folder;
    ClPedManager manager;
    ClPedigree *family = manager.AddFamily();
    family->SetName("F");
    family->AddPerson()->base.name = "A";
    struct Case {
        std::string map, parameters;
        bool result;
    };
    // An empty path means that file is not wanted and does not count as a failure. In the last row
    // the map cannot be written while the parameter path is good, so a result taken from the last
    // write alone would wrongly be true.
    const Case cases[] = {
        {"", "", true},
        {folder.File("m.smp"), folder.File("m.dat"), true},
        {"", folder.File("no/dir/m.dat"), false},
        {folder.File("no/dir/m.smp"), folder.File("m.dat"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(manager.SavePedigreeFiles(folder.File("m.ped"), c.map, c.parameters), c.result)
            << c.map << " " << c.parameters;
}

TEST(ParameterFile, GenotypeColumnsFromSamples)
{
    auto panel = MakeTestPanel({"D8S1179", "TH01", "AMEL"});
    ClLocus *d8 = panel->Loci.GetItem(0);
    // The position of a bin in the locus becomes the allele number in the file: 10 is 1, 11 is 2,
    // 12 is 3 and 14 is 5.
    for (const char *label : {"10", "11", "12", "13", "14"}) {
        auto *bin = new St_Allele;
        bin->SetLabel(label);
        d8->Add(bin);
    }
    auto homozygous = MakeCalledSample("a.fsa", panel.get(), std::vector<std::vector<std::string>>{{"12"}, {"6"}, {"X"}});
    auto heterozygous = MakeCalledSample("b.fsa", panel.get(), std::vector<std::vector<std::string>>{{"11", "14"}, {}, {}});

    ClPedParameter parameters;
    AddDisease(parameters);
    // The lower-case name must still find the panel's D8S1179. vWA is absent from the panel, so
    // its columns cannot come from a sample.
    AddMarker(parameters, "d8s1179", 5);
    AddMarker(parameters, "vWA", 3);
    auto family = MakeTestFamily({{"A", 1, 0, 0}, {"B", 2, 0, 0}, {"C", 1, 1, 2}, {"D", 1, 0, 0}});
    family->GetPerson(0)->BindSample(homozygous.get(), 0);
    family->GetPerson(1)->BindSample(heterozygous.get(), 0);
    // Two columns belong to a numbered-alleles locus and none to the disease: the first pair is
    // D8S1179, the second vWA.
    family->GetPerson(0)->fileGenotype = {{"", {"9"}}, {"", {"9"}}, {"", {"7"}}, {"", {"8"}}};
    family->GetPerson(2)->fileGenotype = {{"", {"1"}}, {"", {"2"}}, {"", {"3"}}, {"", {"4"}}, {"", {"5"}}};

    // Without a project sample nothing changes.
    FillGenotypesFromSamples(*family, parameters, nullptr);
    EXPECT_EQ(family->GetPerson(2)->fileGenotype.size(), 5u);

    FillGenotypesFromSamples(*family, parameters, homozygous.get());
    auto tokens = [&](int index) {
        std::vector<std::string> list;
        for (const auto &entry : family->GetPerson(index)->fileGenotype)
            list.insert(list.end(), entry.alleles.begin(), entry.alleles.end());
        return list;
    };
    // The single call 12 is written twice as 3 3, replacing 9 9, while the vWA pair 7 8 from the
    // file survives.
    EXPECT_EQ(tokens(0), (std::vector<std::string>{"3", "3", "7", "8"}));
    // Calls 11 and 14 become 2 and 5; with no file columns to keep, vWA is filled with zeros.
    EXPECT_EQ(tokens(1), (std::vector<std::string>{"2", "5", "0", "0"}));
    // C has no sample, so the file values stay, but the fifth column is cut because two loci need
    // four.
    EXPECT_EQ(tokens(2), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Neither a sample nor file columns: the row is padded with zeros to full width.
    EXPECT_EQ(tokens(3), (std::vector<std::string>{"0", "0", "0", "0"}));

    // No numbered-alleles locus: every column stays.
    ClPedParameter none;
    AddDisease(none);
    auto other = MakeTestFamily({{"A", 1, 0, 0}});
    other->GetPerson(0)->fileGenotype = {{"", {"1"}}, {"", {"2"}}, {"", {"3"}}};
    FillGenotypesFromSamples(*other, none, homozygous.get());
    EXPECT_EQ(other->GetPerson(0)->fileGenotype.size(), 3u);
}

} // namespace
