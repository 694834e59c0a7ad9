// A person bound to the shared Identifiler positive control: the genotype
// columns saved from its calls, and the .PRE and .smp read back.

#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "modules/pedigree/core/PedManager.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

namespace {

// Loads and analyses the runs once for the whole suite, as the tests only need the finished calls.
// The static members are therefore shared, and a change made by one test would be seen by the
// next.
class PositiveControlPedigree : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        panel = LoadIdentifilerPanel().release();
        standard = MakeIdentifilerStandard().release();
        const St_DataProcOption options = IdentifilerOptions();
        // The panel and the size standard must exist before the runs that are loaded with them,
        // and the ladder is matched before the positive control is analysed.
        ladder = LoadRun("Identifiler LADDER.fsa", SampleType_Ladder, panel, standard).release();
        MatchReferenceLadder(*ladder, options);
        positive = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel, standard).release();
        AnalyseSample(*positive, options, IdentifilerAnalysisType);
    }
    static void TearDownTestSuite()
    {
        // The pointers were released from their owners and must be deleted by hand, samples before
        // the standard and panel they were loaded with.
        delete positive;
        delete ladder;
        delete standard;
        delete panel;
    }

    static ClPanel *panel;
    static ClSizeStandard *standard;
    static ClSample *ladder;
    static ClSample *positive;
};

ClPanel *PositiveControlPedigree::panel = nullptr;
ClSizeStandard *PositiveControlPedigree::standard = nullptr;
ClSample *PositiveControlPedigree::ladder = nullptr;
ClSample *PositiveControlPedigree::positive = nullptr;

// Joins the alleles of all markers into one list. With two per marker, those of marker m stand at
// 2m and 2m + 1, which the test relies on after checking the length.
std::vector<std::string> Tokens(const St_PedPerson &person)
{
    std::vector<std::string> tokens;
    for (const St_MarkerAlleleType &entry : person.fileGenotype)
        tokens.insert(tokens.end(), entry.alleles.begin(), entry.alleles.end());
    return tokens;
}

TEST_F(PositiveControlPedigree, SavedWithBinNumbersAndReadBack)
{
    ASSERT_NE(positive->Panel, nullptr);
    ClPedManager manager;
    for (int m = 0; m < panel->Loci.GetCount(); ++m) {
        auto *locus = new St_LociDesc_NumAlleles;
        locus->name = panel->Loci.GetItem(m)->GetMarkerTitle();
        locus->alleleCount = panel->Loci.GetItem(m)->GetCount();
        // Equal shares that add up to one: a marker with 8 bins gets 0.125 for each.
        locus->geneFrequencies.assign(static_cast<std::size_t>(locus->alleleCount), 1.0f / float(locus->alleleCount));
        manager.parameters.lociDescriptions.Add(locus);
    }
    ClPedigree *family = manager.AddFamily();
    family->number = 1;
    family->SetName("F1");
    St_PedPerson *person = family->AddPerson();
    person->base.name = "P1";
    person->BindSample(positive, 0);
    EXPECT_EQ(person->base.sampleFileName, "Positive Control.fsa");
    FillGenotypesFromSamples(*family, manager.parameters, positive);

    const std::vector<std::string> tokens = Tokens(*person);
    ASSERT_EQ(tokens.size(), 2u * std::size_t(panel->Loci.GetCount()));
    int typedMarkers = 0;
    for (int m = 0; m < panel->Loci.GetCount(); ++m) {
        const ClLocus &marker = *panel->Loci.GetItem(m);
        std::vector<std::string> called;
        // Keeps the order of the peak list, since the saved tokens are compared with the calls by
        // position.
        for (const St_AllelePeak *peak : positive->AlleleData.ActiveMarkerPeaks[std::size_t(m)])
            called.emplace_back(peak->AlleleName);
        const std::string &first = tokens[2 * std::size_t(m)], &second = tokens[2 * std::size_t(m) + 1];
        SCOPED_TRACE(marker.GetMarkerTitle());
        if (called.empty()) {
            // A marker without calls must still fill both places, or the tokens of later markers
            // would shift.
            EXPECT_EQ(first + " " + second, "0 0");
            continue;
        }
        ++typedMarkers;
        // Each token is the 1-based bin of a call; a single call is written twice.
        const auto label = [&](const std::string &token) { return marker.GetItem(std::stoi(token) - 1)->GetLabel(); };
        EXPECT_EQ(label(first), called[0]);
        EXPECT_EQ(label(second), called.size() == 1 ? called[0] : called[1]);
    }
    // Without a lower bound the loop would also pass if no marker had been called at all.
    EXPECT_GE(typedMarkers, 15);
    const int amel = panel->Loci.IndexOf(panel->FindLocus("AMEL"));
    ASSERT_GE(amel, 0);
    EXPECT_EQ(tokens[2 * std::size_t(amel)], tokens[2 * std::size_t(amel) + 1]); // X alone: homozygous

    TempFolder folder;
    const std::string path = folder.File("control.PRE");
    const std::string map = folder.File("control.smp");
    ASSERT_TRUE(manager.SavePedigreeFiles(path, map, folder.File("control.dat")));
    // One line per bound person, with family, person and file name separated by tabs and ended by
    // CR LF.
    EXPECT_EQ(ReadFileText(map), "F1\tP1\tPositive Control.fsa\r\n");

    // A fresh manager, so that whatever is compared below can only have come from the files.
    ClPedManager back;
    ASSERT_EQ(back.LoadPedigreeFiles(path, map), 1);
    const St_PedPerson &read = *back.GetFamily(0)->GetPerson(0);
    EXPECT_EQ(Tokens(read), tokens);
    EXPECT_EQ(read.base.sampleFileName, "Positive Control.fsa");
}

} // namespace
