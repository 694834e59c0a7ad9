// Curtain and Deconvolute on the seven real paralogue-ratio dosage runs, sized
// with the 60-600 bp part of their standard and called without bins.
#include "modules/trisomy/model/QuantitativeAnalysis.h"
#include "TrisomyRuns.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks Curtain and Deconvolute on real runs against known copy numbers and against areas
// computed again from the traces. The suite loads, sizes and calls the runs once, and the tests
// share them. Analyse sets an assay's window as the region and runs one method on one dye; PeakAt
// and AreaQuotient then turn the result into a ratio of two peak areas. The tests compare these
// ratios between runs and look at the bounds, areas and fits themselves.
constexpr int kPeakDye = 0;

// Published copy numbers of locus 1 and 2 for the runs K1 .. K7.
constexpr int kLocus1Copies[7] = {4, 4, 3, 5, 4, 3, 2};
constexpr int kLocus2Copies[7] = {6, 5, 5, 3, 2, 2, 2};

struct St_Assay {
    const char *name;
    float startBp, endBp;   // window of the assay
    float variableBp, fixedBp; // copy-variable and fixed-copy peak
};
constexpr St_Assay kAssays[] = {
    {"prt1", 140, 155, 140.8f, 151.0f},
    {"prt3", 220, 250, 232.6f, 228.2f},
    {"prt2", 190, 200, 198.0f, 195.0f},
};

// The runs are loaded once for the suite because every test reads the same ones. The raw static
// pointers own their objects until TearDownTestSuite deletes them.
class QuantitativeRealRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        standard = MakeDosageStandard().release();
        panel = new ClPanel;
        for (const St_Assay &assay : kAssays) {
            auto *marker = new ClLocus(assay.name, kPeakDye, true);
            marker->LowerBoundary = assay.startBp;
            marker->UpperBoundary = assay.endBp;
            panel->Loci.Add(marker);
        }
        for (const auto &path : DosageRunPaths()) {
            auto sample = std::make_unique<ClSample>();
            // A file that cannot be read is left out here; the tests then fail on their check for
            // 7 samples.
            if (!sample->LoadSampleFile(path.string()))
                continue;
            sized += AnalyseDosageRun(*sample, panel, standard);
            samples.push_back(sample.release());
        }
    }
    static void TearDownTestSuite()
    {
        // The samples go first, since they were analysed against the panel and the standard.
        for (ClSample *sample : samples)
            delete sample;
        samples.clear();
        delete panel;
        delete standard;
    }

    // The analysed dye of a run over the assay's window.
    static St_QuantitativeAnalysis::St_DeconvolutedData Analyse(ClSample *sample, const St_Assay &assay, int method)
    {
        St_QuantitativeAnalysis analysis(sample);
        // Regions count in points of 0.1 bp: the window of prt1, 140 to 155 bp, becomes points
        // 1400 to 1550.
        analysis.data[kPeakDye].RegionStart = int(assay.startBp * 10);
        analysis.data[kPeakDye].RegionEnd = int(assay.endBp * 10);
        St_QuantitativeOption option;
        option.AnalysisMethod = uint8_t(method);
        AnalyzeDyePeaks(sample, &analysis, &option, kPeakDye);
        // Returns a copy, as the analysis ends with this method. Its Peaks are pointers, so the
        // sample has to stay alive while the copy is in use.
        return analysis.data[kPeakDye];
    }

    // Index of the analysed peak within 0.5 bp of the size, or -1.
    static int PeakAt(const St_QuantitativeAnalysis::St_DeconvolutedData &d, float sizeBp)
    {
        // The two peaks of an assay lie at least 3 bp apart in the table, so a tolerance of 0.5 bp
        // cannot take one for the other.
        for (size_t i = 0; i < d.Peaks.size(); ++i)
            if (std::fabs(d.Peaks[i]->Size - sizeBp) <= 0.5f)
                return int(i);
        return -1;
    }

    // Curtain area of the copy-variable over the fixed-copy peak; a missing
    // peak counts as 0.
    static float AreaQuotient(ClSample *sample, const St_Assay &assay)
    {
        const auto d = Analyse(sample, assay, 0);
        const int variable = PeakAt(d, assay.variableBp), fixed = PeakAt(d, assay.fixedBp);
        const float top = variable < 0 ? 0.0f : d.Areas[size_t(variable)];
        const float bottom = fixed < 0 ? 0.0f : d.Areas[size_t(fixed)];
        // Without a fixed-copy peak there is nothing to divide by, and the quotient is 0 instead
        // of infinite.
        return bottom > 0 ? top / bottom : 0.0f;
    }

    static inline ClSizeStandard *standard = nullptr;
    static inline ClPanel *panel = nullptr;
    static inline std::vector<ClSample *> samples;
    static inline int sized = 0;
};

TEST_F(QuantitativeRealRunTest, CurtainQuotientsOrderTheRunsAsTheirCopyNumbers)
{
    ASSERT_EQ(samples.size(), 7u);
    ASSERT_EQ(sized, 7);
    // The first two assays are both compared with the copy numbers of locus 1.
    for (const St_Assay &assay : {kAssays[0], kAssays[1]}) {
        SCOPED_TRACE(assay.name);
        float quotients[7];
        std::string line;
        for (int k = 0; k < 7; ++k) {
            quotients[k] = AreaQuotient(samples[size_t(k)], assay);
            EXPECT_TRUE(std::isfinite(quotients[k]));
            line += " K" + std::to_string(k + 1) + "=" + std::to_string(quotients[k]);
        }
        // Puts the seven quotients into the test report, so they can be read even when the test
        // passes.
        RecordProperty(assay.name, line);
        for (int a = 0; a < 7; ++a)
            for (int b = 0; b < 7; ++b) {
                // Only pairs with different copy numbers are compared. K7 with 2 copies must lie
                // below K3 with 3, while K3 and K6, both with 3, may fall either way.
                if (kLocus1Copies[a] < kLocus1Copies[b]) {
                    EXPECT_LT(quotients[a], quotients[b]) << "K" << a + 1 << " K" << b + 1;
                }
            }
        EXPECT_EQ(quotients[6], 0.0f); // K7 lacks the copy-variable peak
    }
    // The assay of locus 2 whose peaks lie 3.1 bp apart, reported beside them.
    std::string line;
    float quotients[7];
    for (int k = 0; k < 7; ++k) {
        quotients[k] = AreaQuotient(samples[size_t(k)], kAssays[2]);
        // Every run has both peaks here, so a missing peak counted as 0 cannot produce the order.
        EXPECT_GT(quotients[k], 0.0f);
        line += " K" + std::to_string(k + 1) + "=" + std::to_string(quotients[k]);
    }
    RecordProperty("prt2", line);
    for (int a = 0; a < 7; ++a)
        for (int b = 0; b < 7; ++b) {
            if (kLocus2Copies[a] < kLocus2Copies[b]) {
                EXPECT_LT(quotients[a], quotients[b]) << "K" << a + 1 << " K" << b + 1;
            }
        }
}

TEST_F(QuantitativeRealRunTest, CurtainAreasAndDeconvolutionOnTheRealTraces)
{
    ASSERT_EQ(samples.size(), 7u);
    for (ClSample *sample : samples) {
        SCOPED_TRACE(sample->GetDisplayName(false));
        const auto curtain = Analyse(sample, kAssays[2], 0);
        ASSERT_TRUE(curtain.Curtained);
        ASSERT_GE(curtain.Peaks.size(), 2u);
        // Valley i lies left of peak i and valley i + 1 right of it, so 2 peaks have 3 valleys.
        EXPECT_EQ(curtain.Valleys.size(), curtain.Peaks.size() + 1);
        const std::vector<int> trace = IntegerTrace(*sample, kPeakDye);
        for (size_t i = 0; i < curtain.Peaks.size(); ++i) {
            EXPECT_LE(curtain.Starts[i], curtain.Peaks[i]->Position);
            EXPECT_GE(curtain.Ends[i], curtain.Peaks[i]->Position);
            EXPECT_GT(curtain.Areas[i], 0.0f);
            EXPECT_FLOAT_EQ(curtain.Areas[i], CurtainArea(trace, curtain.Starts[i], curtain.Ends[i]));
            if (i + 1 < curtain.Peaks.size()) {
                // The valley belongs to the left peak at most: with a valley at 1965 the left peak
                // ends by 1965 and the right one starts from 1966. No point counts in both areas.
                EXPECT_LE(curtain.Ends[i], curtain.Valleys[i + 1]);
                EXPECT_GE(curtain.Starts[i + 1], curtain.Valleys[i + 1] + 1);
            }
        }
        // 3.1 bp apart the tails barely touch: fit heights stay near the
        // observed ones, and never above them.
        const auto fitted = Analyse(sample, kAssays[2], 1);
        ASSERT_TRUE(fitted.Deconvoluted);
        // Widths are in points, so the fitted width must lie between 0.1 and 3 bp.
        EXPECT_GT(fitted.Widths[0], 1.0f);
        EXPECT_LT(fitted.Widths[0], 30.0f);
        for (size_t i = 0; i < fitted.Peaks.size(); ++i) {
            // A neighbour's tail can only add to the observed height, so the fit may not exceed
            // it. For an observed height of 1000 the fit must be above 800 and at most 1000.
            EXPECT_LE(fitted.FitHeights[i], fitted.Peaks[i]->Height);
            EXPECT_GT(fitted.FitHeights[i], 0.8 * fitted.Peaks[i]->Height);
        }
    }
}

} // namespace
