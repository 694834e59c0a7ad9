// The whole road of the real Identifiler runs: processing, size calling,
// ladder matching and allele calling against the kit's panel.

#include "SampleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Genotype = std::map<std::string, std::set<std::string>>;

// The three runs are analysed once for the whole suite and shared by its tests through static
// members. A test that changes one of them has to leave it as the others expect it.
class SamplePipelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Ownership passes from the smart pointers to the static raw pointers here;
        // TearDownTestSuite deletes them.
        panel = LoadIdentifilerPanel().release();
        standard = MakeIdentifilerStandard().release();
        const St_DataProcOption options = IdentifilerOptions();
        ladder = LoadRun("Identifiler LADDER.fsa", SampleType_Ladder, panel, standard).release();
        // This has to come before any allele calling: the match moves the bins of the shared
        // panel, and the calls of all three runs are then made against the moved bins. The pass
        // ends with a reset, which is why the ladder is analysed once more in the loop below.
        referenceMatched = MatchReferenceLadder(*ladder, options);
        positive = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel, standard).release();
        negative = LoadRun("Negative Control.fsa", SampleType_NegativeControl, panel, standard).release();
        for (ClSample *s : {ladder, positive, negative})
            sized[s] = AnalyseSample(*s, options, IdentifilerAnalysisType);
    }
    static void TearDownTestSuite()
    {
        // The samples hold pointers to the panel and the standard, so they go first.
        for (ClSample *s : {ladder, positive, negative})
            delete s;
        delete standard;
        delete panel;
        sized.clear();
    }

    // Collects the allele names per marker, leaving out the size standard's dye and undetermined
    // peaks. Names are kept in a set, so a name called twice at one marker counts once, and a
    // marker without a usable call has no entry at all.
    static Genotype CalledAlleles(const ClSample &s)
    {
        Genotype calls;
        for (const St_AllelePeak *p : s.AlleleData.AllelePeaks.GetVector())
            if (p->Dye != s.Status.StandardDye && p->QualityClass != qcUndetermined)
                calls[p->MarkerName].insert(p->AlleleName);
        return calls;
    }

    static inline ClPanel *panel = nullptr;
    static inline ClSizeStandard *standard = nullptr;
    static inline ClSample *ladder = nullptr, *positive = nullptr, *negative = nullptr;
    static inline bool referenceMatched = false;
    static inline std::map<const ClSample *, bool> sized;
};

TEST_F(SamplePipelineTest, EveryRunIsSizedOnTheStandardsFragmentsFromSeventyFiveBasePairs)
{
    for (const ClSample *s : {ladder, positive, negative}) {
        // Setup stored a result for each of these samples, so the lookup does not insert a default
        // false.
        EXPECT_TRUE(sized[s]) << s->Path;
        EXPECT_TRUE(s->IsSized()) << s->Path;
        EXPECT_GE(s->Status.SizeCallScore, 70) << s->Path;
        // Fourteen of the sixteen fragments become calibration points, as 35 and 50 bp are not
        // among them. The y values are sizes in tenths of a base pair: the first point, 75 bp,
        // reads 750 and the last, 500 bp, reads 5000.
        ASSERT_EQ(s->MatchedPoints.size(), 14u) << s->Path;
        EXPECT_EQ(s->MatchedPoints.front().y, 750);
        EXPECT_EQ(s->MatchedPoints.back().y, 5000);
        // Scan positions must rise strictly with the fragment size, otherwise the calibration
        // would give two sizes for one scan.
        for (size_t i = 1; i < s->MatchedPoints.size(); ++i)
            EXPECT_GT(s->MatchedPoints[i].x, s->MatchedPoints[i - 1].x);
        // The allele layer holds the sized traces; the sized layer was emptied.
        EXPECT_FALSE(s->SizeData.HasData());
        EXPECT_EQ(s->AlleleData.Traces.GetRowCount(), 5);
        EXPECT_GT(s->AlleleData.Traces.GetColCount(), 5000);
        // Histories are matched to peaks by index, so both lists need the same length after
        // calling.
        EXPECT_EQ(s->AlleleEditHistories.size(), size_t(s->AlleleData.AllelePeaks.GetCount()));
    }
}

TEST_F(SamplePipelineTest, LadderCallsEveryControlBinWithItsLabel)
{
    // Without a matched reference ladder the bins have not been fitted, and the checks below would
    // say nothing about the calls.
    ASSERT_TRUE(referenceMatched);
    int controlBins = 0;
    for (ClLocus *locus : panel->Loci.GetVector())
        for (const St_Allele *bin : locus->GetVector()) {
            if (!bin->Control)
                continue;
            ++controlBins;
            int found = 0;
            // A bin counts as found when a peak agrees in marker, label and allele name. Exactly
            // one such peak is expected, so both a missed bin and a doubled call fail.
            for (const St_AllelePeak *p : ladder->AlleleData.AllelePeaks.GetVector())
                if (std::strcmp(p->MarkerName, locus->MarkerTitle) == 0 && p->GetLabel() == bin->GetLabel() &&
                    p->AlleleName == bin->GetLabel())
                    ++found;
            EXPECT_EQ(found, 1) << locus->MarkerTitle << " " << bin->GetLabel();
        }
    // Guards against a panel whose bins lost their control mark: the loop above would then check
    // nothing and still pass.
    EXPECT_GT(controlBins, 150);
    for (const St_AllelePeak *p : ladder->AlleleData.AllelePeaks.GetVector()) {
        // Peaks of the standard's dye are not allele calls; they stay in the unknown class and are
        // left out of the checks that follow.
        if (p->Dye == ladder->Status.StandardDye) {
            EXPECT_EQ(p->QualityClass, qcUnknown);
            continue;
        }
        EXPECT_EQ(p->QualityClass, qcPass) << p->MarkerName << " " << p->AlleleName;
        EXPECT_NE(std::string(p->AlleleName), "OL");
        EXPECT_NE(std::string(p->Comment).find("<Ladder>"), std::string::npos);
        EXPECT_LE(std::abs(p->Difference), 0.5f) << p->MarkerName << " " << p->AlleleName;
    }
}

TEST_F(SamplePipelineTest, PositiveControlGivesTheControlsProfile)
{
    // The maps are compared whole, so an additional marker or allele fails just like a missing
    // one. A marker with a single name, such as D21S11 with 30, has the same allele on both
    // chromosomes or, after the set has merged them, two peaks of one name.
    const Genotype expected = {
        {"D8S1179", {"13"}},      {"D21S11", {"30"}},   {"D7S820", {"10", "11"}}, {"CSF1PO", {"10", "12"}},
        {"D3S1358", {"14", "15"}}, {"TH01", {"8", "9.3"}}, {"D13S317", {"11"}},     {"D16S539", {"11", "12"}},
        {"D2S1338", {"19", "23"}}, {"D19S433", {"14", "15"}}, {"vWA", {"17", "18"}}, {"TPOX", {"8"}},
        {"D18S51", {"15", "19"}}, {"AMEL", {"1"}},      {"D5S818", {"11"}},       {"FGA", {"23", "24"}},
    };
    EXPECT_EQ(CalledAlleles(*positive), expected);
    for (const St_AllelePeak *p : positive->AlleleData.AllelePeaks.GetVector()) {
        if (p->Dye == positive->Status.StandardDye)
            continue;
        EXPECT_NE(std::string(p->AlleleName), "OL") << p->MarkerName << " " << p->Size;
        // A clear peak passes; a flagged one carries its reasons.
        if (p->QualityReasons.empty())
            EXPECT_EQ(p->QualityClass, qcPass) << p->MarkerName << " " << p->AlleleName;
        else
            EXPECT_NE(p->QualityClass, qcUndetermined) << p->MarkerName << " " << p->AlleleName;
    }
}

TEST_F(SamplePipelineTest, NegativeControlCarriesNoLadderAllele)
{
    // Labels of all loci go into one set, control bins or not. A peak therefore fails if its name
    // is a label anywhere in the panel, even at another marker.
    std::set<std::string> ladderNames;
    for (const ClLocus *locus : panel->Loci.GetVector())
        for (const St_Allele *bin : locus->GetVector())
            ladderNames.insert(bin->GetLabel());
    for (const St_AllelePeak *p : negative->AlleleData.AllelePeaks.GetVector()) {
        if (p->Dye == negative->Status.StandardDye)
            continue;
        EXPECT_EQ(ladderNames.count(p->AlleleName), 0u) << p->MarkerName << " " << p->AlleleName;
        EXPECT_TRUE(p->QualityClass == qcUndetermined || p->QualityClass == qcCheck) << p->Size;
    }
}

// Calls alleles again on the shared positive control, first for one dye and then for one locus.
// Equal peak counts show that the new peaks replace the old ones instead of being added to them.
TEST_F(SamplePipelineTest, RecallingOneDyeOrOneMarkerKeepsTheOtherCalls)
{
    const Genotype before = CalledAlleles(*positive);
    const int peaks = positive->AlleleData.AllelePeaks.GetCount();
    const St_DataProcOption options = IdentifilerOptions();
    // One entry per dye: only index 2 is selected, and index 4 is the dye of the size standard.
    const uint8_t yellowOnly[5] = {0, 0, 1, 0, 0};
    EXPECT_TRUE(positive->CallAlleles(options, IdentifilerAnalysisType, nullptr, yellowOnly));
    EXPECT_EQ(CalledAlleles(*positive), before);
    EXPECT_EQ(positive->AlleleData.AllelePeaks.GetCount(), peaks);
    ClLocus *th01 = panel->FindLocus("TH01");
    ASSERT_NE(th01, nullptr);
    // Here the locus limits the call and the dye mask is null.
    EXPECT_TRUE(positive->CallAlleles(options, IdentifilerAnalysisType, th01, nullptr));
    EXPECT_EQ(CalledAlleles(*positive), before);
    EXPECT_EQ(positive->AlleleData.AllelePeaks.GetCount(), peaks);
    EXPECT_EQ(positive->AlleleEditHistories.size(), size_t(peaks));
}

TEST_F(SamplePipelineTest, StandardLinksPointAtStandardDyePeaks)
{
    // All fragments are enabled: the standard's list of disabled fragments is empty.
    EXPECT_TRUE(positive->AlleleData.StandardLinks.empty());
    // Works on a copy, so the standard shared by the suite keeps all its fragments enabled.
    ClSizeStandard partly = *standard;
    partly.SIZESTDFLAG[0] = partly.SIZESTDFLAG[5] = 0; // 35 bp (no peak) and 150 bp
    partly.UpdateDisabledList();
    positive->AlleleData.LinkStandardPeaks(&partly, positive->Status.StandardDye);
    // There is one link per disabled fragment, in the order of the sizes. Index 0 is 35 bp, which
    // has no peak and gives a null link; index 5 is 150 bp and links to the peak sized within 0.2
    // of it.
    ASSERT_EQ(positive->AlleleData.StandardLinks.size(), 2u);
    EXPECT_EQ(positive->AlleleData.StandardLinks[0], nullptr);
    ASSERT_NE(positive->AlleleData.StandardLinks[1], nullptr);
    EXPECT_EQ(positive->AlleleData.StandardLinks[1]->Dye, positive->Status.StandardDye);
    EXPECT_NEAR(positive->AlleleData.StandardLinks[1]->Size, 150.0f, 0.2f);
    // Linking against the full standard again empties the list, so that later tests find the
    // shared sample as it was.
    positive->AlleleData.LinkStandardPeaks(standard, positive->Status.StandardDye);
}

} // namespace

// In every shared run the 75 bp fragment is the weakest standard peak of the
// data (and the weakest segment maximum of the data-start estimate): the
// automatic data start lies before it, so it is a calibration point.
TEST(DataStartTest, TheSeventyFiveBasePairFragmentStaysInsideTheData)
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    const St_DataProcOption options = IdentifilerOptions();
    ASSERT_TRUE(options.IsAutoStartEnd);
    for (const char *run : IdentifilerRuns) {
        // All four runs, the ladder included, are loaded as normal samples, since only the raw
        // data and the size call matter here.
        auto sample = LoadRun(run, SampleType_Normal, panel.get(), standard.get());
        sample->ProcessRawData(options, StageSized);
        // A start above zero shows that the estimate did cut off the beginning of the trace; the
        // upper limit keeps the cut in front of the 75 bp peak.
        EXPECT_GT(sample->RawData.DataStart, 0) << run;
        EXPECT_LT(sample->RawData.DataStart, 300) << run << ": the 75 bp peak lies at scans 300-317";
        ASSERT_TRUE(sample->CallSizes(options)) << run;
        ASSERT_EQ(sample->MatchedPoints.size(), 14u) << run;
        EXPECT_EQ(sample->MatchedPoints.front().y, 750) << run;
        EXPECT_EQ(sample->MatchedPoints.back().y, 5000) << run;
    }
}

// Without the 250 bp fragment the ladder is sized a little off and three loci
// (D7S820 finds 9 of its 10 ladder peaks) cannot be fitted: their bins stay,
// the others still move, and the match fails with the loci named.
TEST(LadderMatchTest, ALocusThatCannotBeMatchedIsNamedAndTheMatchFails)
{
    auto panel = LoadIdentifilerPanel();
    // A second load of the same files serves as the untouched reference. Its loci and bins have
    // the same order as those of the first, so they can be compared index by index.
    const auto original = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    // Turns the position of 250 bp into an index, here 8, because the flags run parallel to the
    // sizes.
    const auto at250 = std::find(standard->Sizes.begin(), standard->Sizes.end(), 250.0f) - standard->Sizes.begin();
    standard->SIZESTDFLAG[size_t(at250)] = 0;
    standard->UpdateDisabledList();
    const St_DataProcOption options = IdentifilerOptions();
    auto ladder = LoadRun("Identifiler LADDER.fsa", SampleType_Ladder, panel.get(), standard.get());
    ladder->ProcessRawData(options, StageSized);
    ASSERT_TRUE(ladder->CallSizes(options));
    EXPECT_FALSE(ladder->MatchLadder());
    // The comparison covers the order as well as the names.
    const std::vector<std::string> unmatched = {"D7S820", "D16S539", "FGA"};
    EXPECT_EQ(ladder->AlleleData.UnmatchedLoci, unmatched);
    EXPECT_EQ(ladder->AlleleData.LadderMatched, 0);

    int moved = 0;
    for (int l = 0; l < panel->Loci.GetCount(); ++l) {
        const ClLocus &locus = *panel->Loci.GetItem(l), &before = *original->Loci.GetItem(l);
        bool changed = false;
        // One bin with a different size is enough to count the locus as moved.
        for (int b = 0; b < locus.GetCount(); ++b)
            changed = changed || locus.GetItem(b)->Size != before.GetItem(b)->Size;
        if (std::find(unmatched.begin(), unmatched.end(), locus.GetMarkerTitle()) != unmatched.end())
            EXPECT_FALSE(changed) << locus.GetMarkerTitle() << " keeps its bins";
        else
            moved += changed ? 1 : 0;
    }
    // The three named loci add nothing to the count, so each of the remaining ones must have
    // moved.
    EXPECT_EQ(moved, panel->Loci.GetCount() - 3) << "every other locus is still fitted";
}
