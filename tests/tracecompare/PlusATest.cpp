// Plus-A statistics and false plus-A restoration: the threshold and overlap
// rules, a constructed homozygous marker, and the four Identifiler runs called
// as analysis type 0.

#include "EngineTestSamples.h"
#include "IdentifilerRuns.h"

#include "modules/tracecompare/plusa/PlusAStatistics.h"
#include "panels/markers/RepeatEstimation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The expected thresholds follow the median plus three times the distance from the median to an
// upper percentile, with 0.2 as the floor. For 0.1 to 0.5 that is 0.3 + 3 x 0.2 = 0.9.
TEST(PlusA, Thresholds)
{
    struct Case {
        std::vector<float> all;
        std::vector<float> dominant;
        int records;
        float threshold;
    };
    // In spread 34 of 40 values are 0, so its median is 0, while the 30 equal values in many give
    // 0.3 with no spread. The expected 0.3 can therefore only come from the dominant group.
    std::vector<float> many(30, 0.3f), spread;
    for (int k = 0; k < 40; ++k)
        spread.push_back(k < 34 ? 0.0f : 0.5f);
    const Case cases[] = {
        {{0, 0, 0, 0}, {}, 4, 0.2f},                     // no left neighbours: 0, raised to 0.2
        {{0.1f, 0.1f, 0.1f, 0.1f}, {0.1f}, 4, 0.2f},     // P50 0.1 + 3 x 0: 0.1, raised
        {{0.1f, 0.1f, 0.1f, 0.3f, 0.3f, 0.3f}, {}, 6, 0.3f + 3 * 0.0f},
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {}, 5, 0.3f + 3 * (0.5f - 0.3f)},
        {spread, many, 40, 0.3f}, // a dominant group large and the spread wide: its own percentiles
        {{}, {}, 0, 0.2f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(PlusAThreshold(c.all, c.dominant, c.records), c.threshold, 1e-5) << c.all.size();
}

// Overlapping neighbours add to each other's measured height, weighted by exp(-d^2 / (2 sigma^2)).
// The correction works in place and has to find the heights that explain the measured ones.
TEST(PlusA, OverlapCorrection)
{
    struct Case {
        std::vector<float> positions;
        std::vector<float> heights;
        float sigma;
        bool cutOff;
        std::vector<float> expected;
    };
    // The weight is exp(-5.56), about 0.0039: small, yet large enough that the cut-off must not
    // drop it.
    const float w = std::exp(-100.0f / 18.0f); // 10 points apart, sigma 3
    const Case cases[] = {
        {{100, 110}, {1000, 500}, 0.0f, true, {1000, 500}},       // sigma 0 leaves the heights
        {{100, 110}, {1000, 500}, -1.0f, false, {1000, 500}},
        {{100}, {1000}, 3.0f, true, {1000}},
        {{100, 200}, {1000, 500}, 3.0f, true, {1000, 500}},        // g^2 c = 555: weight cut off
        {{100, 110}, {1000, 500}, 3.0f, true, {0, 0}},             // filled below
    };
    // The correction overwrites its input, so it works on a copy and leaves the table entry as it
    // was.
    for (const Case &c : cases) {
        std::vector<float> h = c.heights;
        DeconvolvePeakHeights(c.positions.data(), h.data(), int(h.size()), c.sigma, c.cutOff);
        // An expected first height of 0 marks the case that is checked by putting the result back
        // into the two equations instead of comparing fixed numbers.
        if (c.expected[0] == 0.0f) {
            // Converged: h0 = 1000 - w h1, h1 = 500 - w h0.
            EXPECT_NEAR(h[0] + w * h[1], 1000.0f, 0.01f);
            EXPECT_NEAR(h[1] + w * h[0], 500.0f, 0.01f);
            continue;
        }
        for (size_t k = 0; k < h.size(); ++k)
            EXPECT_FLOAT_EQ(h[k], c.expected[k]);
    }
    // Without the cut-off the weights are those the marker estimates always used.
    std::vector<float> p = {100, 110}, a = {1000, 500}, b = {1000, 500};
    // Calling without the last argument leaves the cut-off disabled; the results must agree
    // exactly, not just within a tolerance.
    DeconvolvePeakHeights(p.data(), a.data(), 2, 3.0f);
    DeconvolvePeakHeights(p.data(), b.data(), 2, 3.0f, true);
    EXPECT_EQ(a, b) << "the cut-off only matters where the weight is negligible";
}

// Samples with one marker of dye 0; each has an allele at 150 bp and, when
// given, a detected neighbour 1 bp to its left.
struct St_MarkerCase {
    ClPanel panel;
    std::vector<std::unique_ptr<ClSample>> samples;
    St_DataProcOption options;

    // Bin 10 at 149 bp is where a neighbour 1 bp left of the allele falls, so a restored peak can
    // take its name. The second marker has neither bins nor peaks and stands for one without
    // records.
    St_MarkerCase()
    {
        ClLocus *locus = AddTestLocus(panel, "M", 0);
        AddTestBin(*locus, "10", 149.0f);
        AddTestBin(*locus, "11", 150.0f);
        AddTestBin(*locus, "12", 152.0f);
        AddTestLocus(panel, "Empty", 1);
        panel.n_Ploidy = 2;
        options.DoPlusAPeakClear = 1;
        options.nNeighborPercentage = 25;
    }

    // The called table gets only the allele, while the neighbour exists only among the detected
    // candidates; that gap is what restoration can fill. A neighbour height of 0 adds no
    // neighbour.
    ClSample *Add(int neighbourHeight, float neighbourOffset = 1.0f)
    {
        samples.push_back(MakeTestSample(2000));
        ClSample &s = *samples.back();
        s.Panel = &panel;
        s.AlleleData.Panel = &panel;
        St_AllelePeak *allele = AddTestPeak(s, 0, 150.0f, 1000, 1000, "11");
        allele->SetMarkerName("M");
        s.AlleleData.GroupPeaksByLocus();
        // One candidate list per marker in panel order: index 0 is M, index 1 the empty marker.
        s.AlleleData.CandidateMarkerPeaks.assign(2, {});
        const auto detect = [&](float size, int height) {
            St_AllelePeak *p = s.AlleleData.CandidatePeaks.New();
            p->Dye = 0;
            p->Size = size;
            // Rounding matters since sizes such as 149.2 have no exact float value and truncation
            // could give point 1491.
            p->Position = int(std::lround(size * 10));
            p->Height = height;
            p->SetMarkerName("M");
            s.AlleleData.CandidateMarkerPeaks[0].push_back(p);
        };
        // The neighbour is entered before the allele, which keeps the list ascending by size.
        if (neighbourHeight > 0)
            detect(150.0f - neighbourOffset, neighbourHeight);
        detect(150.0f, 1000);
        return &s;
    }

    // Hands out plain pointers; the samples stay owned by this case and must outlive the call that
    // uses the list.
    std::vector<ClSample *> List() const
    {
        std::vector<ClSample *> list;
        for (const auto &s : samples)
            list.push_back(s.get());
        return list;
    }
};

// Counts restored peaks by their comment text and checks the score of each on the way. The check
// does not abort, so the count is complete even when a score is wrong.
int CountRestored(const ClSample &s)
{
    int n = 0;
    for (const St_AllelePeak *p : s.AlleleData.AllelePeaks.GetVector())
        if (std::strcmp(p->Comment, "False Plus-A") == 0) {
            EXPECT_FLOAT_EQ(p->Score, 1.0f);
            ++n;
        }
    return n;
}

TEST(PlusA, ConstructedHomozygousMarker)
{
    struct Case {
        int neighbour;
        float offset;
        bool clear;
        int restored;
    };
    // The allele is 1000 high, so the two floors are 200 and 250: 400 passes both and 150 fails
    // both. The offsets 0.8 and 1.3 lie within the accepted distance, 1.4 beyond it.
    const Case cases[] = {
        {400, 1.0f, true, 1},  // 40 % of the allele, above the 20 % floor and the 25 % of the tallest
        {400, 0.8f, true, 1},  {400, 1.3f, true, 1},
        {400, 1.4f, true, 0},  // not a candidate
        {150, 1.0f, true, 0},  // 15 %: a shadow
        {400, 1.0f, false, 0}, // restoration off
    };
    for (const Case &c : cases) {
        // Restoration changes the samples, so a fresh set is built for each case.
        St_MarkerCase m;
        // Ten samples without a neighbour keep the median left ratio at 0, so one target at 0.4
        // cannot lift the threshold above the 0.2 floor.
        for (int k = 0; k < 10; ++k)
            m.Add(0);
        ClSample *target = m.Add(c.neighbour, c.offset);
        m.options.DoPlusAPeakClear = c.clear ? 1 : 0;
        std::vector<St_PlusALocusResult> results;
        ComputePlusAStatistics(m.List(), m.options, &results);
        ASSERT_EQ(results.size(), 2u);
        // Ten plain samples and the target give one record apiece.
        EXPECT_EQ(results[0].RecordCount, 11);
        EXPECT_FLOAT_EQ(results[0].LeftThreshold, 0.2f);
        EXPECT_FLOAT_EQ(results[0].RightThreshold, 0.2f);
        EXPECT_FALSE(results[1].HasThresholds) << "a marker without records is left alone";
        EXPECT_EQ(CountRestored(*target), c.restored) << c.neighbour << " at " << c.offset;
        EXPECT_EQ(results[0].Restored, c.restored);
        if (c.restored) {
            // The restored peak at about 149 bp is expected in front of the allele at 150 bp, so
            // the table must be in size order again after the insertion.
            const St_AllelePeak *restored = target->AlleleData.AllelePeaks.GetItem(0);
            EXPECT_STREQ(restored->AlleleName, "10") << "named from its bin";
            EXPECT_EQ(target->AlleleData.MarkerPeaks[0].size(), 2u) << "the marker lists are rebuilt";
        }
        // A second run adds nothing twice.
        ComputePlusAStatistics(m.List(), m.options, &results);
        EXPECT_EQ(CountRestored(*target), c.restored);
        EXPECT_EQ(target->AlleleData.AllelePeaks.GetCount(), 1 + c.restored);
    }
}

TEST(PlusA, SkippedInputs)
{
    St_MarkerCase m;
    ClSample *ladder = m.Add(600);
    // A sample that is its own reference sample counts as the ladder. Its neighbour of 600 would
    // otherwise be high enough to be restored.
    ladder->ReferenceSample = ladder;
    ClSample *other = m.Add(600);
    other->AlleleData.MarkerPeaks.clear(); // another marker layout
    std::vector<St_PlusALocusResult> results;
    ComputePlusAStatistics(m.List(), m.options, &results);
    EXPECT_EQ(results[0].RecordCount, 0);
    EXPECT_EQ(CountRestored(*ladder) + CountRestored(*other), 0);
    // The results still hold the entries of the call before, so this also shows that an empty
    // input clears them.
    ComputePlusAStatistics({}, m.options, &results);
    EXPECT_TRUE(results.empty());
    // Only the first sample loses its panel, and that is enough for an empty result although the
    // second still has one.
    m.samples.front()->Panel = nullptr;
    ComputePlusAStatistics(m.List(), m.options, &results);
    EXPECT_TRUE(results.empty());
    // A sample whose median sigma is 0 keeps its heights uncorrected (no division by 0).
    St_MarkerCase z;
    for (int k = 0; k < 3; ++k)
        z.Add(500)->AlleleData.TypicalSigma = 0.0f;
    ComputePlusAStatistics(z.List(), z.options, &results);
    // All three samples still count as records; only the height correction is left out.
    EXPECT_EQ(results[0].RecordCount, 3);
}

class PlusAIdentifiler : public ::testing::Test {
protected:
    // The project is loaded once for the suite and shared, so changes a test makes to its samples
    // stay for any test that runs later.
    static void SetUpTestSuite() { project = new St_IdentifilerProject(1, 0); }
    static void TearDownTestSuite()
    {
        delete project;
        project = nullptr;
    }
    static St_IdentifilerProject *project;
};

St_IdentifilerProject *PlusAIdentifiler::project = nullptr;

// Records dye, position, name and comment of the called peaks in table order, which is enough to
// see a peak added, removed, renamed or moved. Heights are not part of it.
struct St_TableDigest {
    std::vector<std::tuple<int, int, std::string, std::string>> peaks;
    explicit St_TableDigest(const ClSample &s)
    {
        for (const St_AllelePeak *p : s.AlleleData.AllelePeaks.GetVector())
            peaks.emplace_back(p->Dye, p->Position, p->AlleleName, p->Comment);
    }
    bool operator==(const St_TableDigest &) const = default;
};

TEST_F(PlusAIdentifiler, ThresholdsRestorationAndRepeats)
{
    // A copy, so switching restoration on and off does not alter the project's own options.
    St_DataProcOption options = project->Options;
    const std::vector<ClSample *> samples = project->GetSamples();
    std::vector<St_TableDigest> before;
    for (const ClSample *s : samples)
        before.emplace_back(*s);

    // The run without restoration has to come first, because the run with it changes the tables
    // that before is compared with.
    options.DoPlusAPeakClear = 0;
    std::vector<St_PlusALocusResult> results;
    ComputePlusAStatistics(samples, options, &results);
    ASSERT_EQ(int(results.size()), project->Panel->Loci.GetCount());
    int withRecords = 0;
    for (size_t L = 0; L < results.size(); ++L) {
        if (!results[L].HasThresholds)
            continue;
        ++withRecords;
        EXPECT_GE(results[L].LeftThreshold, 0.2f) << L;
        EXPECT_GE(results[L].RightThreshold, 0.2f) << L;
        EXPECT_EQ(results[L].Restored, 0);
    }
    EXPECT_GE(withRecords, 15) << "the markers with called alleles";
    for (size_t k = 0; k < samples.size(); ++k)
        EXPECT_TRUE(St_TableDigest(*samples[k]) == before[k]) << "restoration off changes nothing";

    options.DoPlusAPeakClear = 1;
    ComputePlusAStatistics(samples, options, &results);
    int restored = 0, counted = 0;
    for (const St_PlusALocusResult &r : results)
        restored += r.Restored;
    for (const ClSample *s : samples)
        counted += CountRestored(*s);
    // The total reported per marker must equal the number of marked peaks in the tables, the
    // ladder's included.
    EXPECT_EQ(restored, counted);
    EXPECT_EQ(CountRestored(*project->Ladder()), 0) << "the ladder is skipped";
    std::vector<St_TableDigest> after;
    for (const ClSample *s : samples)
        after.emplace_back(*s);
    ComputePlusAStatistics(samples, options, &results);
    for (size_t k = 0; k < samples.size(); ++k)
        EXPECT_TRUE(St_TableDigest(*samples[k]) == after[k]) << "a second run adds none twice";
    // Puts the number into the test report as well; it is recorded rather than checked, as no
    // fixed count is expected.
    RecordProperty("RestoredPeaks", restored);
    std::cout << "restored false plus-A peaks on the four runs: " << restored << "\n";
}

} // namespace
