// Marker creation and adjustment on the real allelic ladder of the shared
// Identifiler runs, sized against its 16-fragment standard in the fifth dye.

#include "analysis/core/PeakFinding.h"
#include "analysis/core/Resampling.h"
#include "analysis/core/SizeMatching.h"
#include "common/AbifTestTraces.h"
#include "panels/markers/MarkerAdjustment.h"
#include "panels/markers/MarkerCreation.h"
#include "panels/markers/PanelMatching.h"
#include "panels/markers/SummaryCurves.h"
#include "panels/model/GeneMapperImport.h"
#include "panels/model/SizeStandard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Counted from 0. The ladder alleles lie in dyes 0 to 3, which is why the loops below stop before
// 4.
constexpr int StandardDye = 4;

// The ladder sized onto the 0.1 bp axis, its peaks scored, and the kit's panel.
struct St_SizedLadder {
    // One row per dye and one column per 0.1 bp, so column 1600 stands for 160.0 bp.
    ClMatrix<float> traces;
    // Owns the peaks. The sample holds plain pointers to them, which stay good while this vector
    // grows because each peak has its own allocation.
    std::vector<std::unique_ptr<St_AllelePeak>> peaks;
    // Points at traces and peaks of this same object, so it must not outlive it.
    St_MarkerSample sample;
    ClMatrix<float> average, maximum;
    ClPanel kit;

    // The order matters: the standard is matched first, its points then resample each channel,
    // peaks are searched on the resampled traces, and the summary curves are built once the sample
    // is filled. A failure throws, since nothing below could be tested without a sized ladder.
    St_SizedLadder()
    {
        const St_AbifTestRun run = LoadAbifTestRun(TestDataPath("runs/identifiler/Identifiler LADDER.fsa"));
        ClSizeStandard standard;
        standard.Sizes = {35, 50, 75, 100, 139, 150, 160, 200, 250, 300, 340, 350, 400, 450, 490, 500};
        standard.SIZESTDFLAG.assign(standard.Sizes.size(), 1);
        // The channels hold 16-bit values, while the matching works on a vector of int.
        const std::vector<int> standardTrace(run.channels.at(StandardDye).begin(),
                                             run.channels.at(StandardDye).end());
        std::vector<int> standardPeaks;
        std::vector<St_Point> points;
        int16_t score = 0;
        if (!MatchSizeStandard(standard, standardTrace, 0, int(standardTrace.size()), standardPeaks, points, score))
            throw std::runtime_error("the ladder does not size");
        std::vector<std::vector<int>> sized;
        // The points found in the standard's dye serve all channels. Each trace is replaced in
        // place by its resampled form.
        for (const std::vector<int16_t> &channel : run.channels) {
            std::vector<int> trace(channel.begin(), channel.end());
            if (!ResampleToSizeAxis(points, trace, SizeAlign_LocalSouthern))
                throw std::runtime_error("the ladder does not resample");
            sized.push_back(std::move(trace));
        }
        // The width of the first dye is used for all of them, so the resampled traces have to be
        // equally long.
        const int columns = int(sized[0].size());
        traces = ClMatrix<float>(int(sized.size()), columns, 0.0f);
        for (int dye = 0; dye < int(sized.size()); ++dye) {
            for (int i = 0; i < columns; ++i)
                traces.At(dye, i) = float(sized[size_t(dye)][size_t(i)]);
            // The standard keeps its row in traces but adds no peaks, as its fragments are not
            // alleles.
            if (dye == StandardDye)
                continue;
            std::vector<int> positions, heights;
            FindPeaks(sized[size_t(dye)], 0, columns, positions, heights, 150);
            RemoveClosePeaks(positions, heights, 8);
            std::vector<float> scores, probabilities;
            ScorePeaks(sized[size_t(dye)], 0, columns, positions, scores, probabilities);
            // Positions, heights and scores run in parallel, and index k joins them into one peak.
            for (size_t k = 0; k < positions.size(); ++k) {
                auto peak = std::make_unique<St_AllelePeak>();
                peak->Dye = dye;
                peak->Position = positions[k];
                peak->Height = heights[k];
                peak->Score = scores[k];
                peaks.push_back(std::move(peak));
            }
        }
        sample.SizedTraces = &traces;
        // Each peak goes into all three lists, so the ladder is treated as if every detected peak
        // had been accepted as an allele.
        for (const auto &peak : peaks) {
            sample.AllelePeaks.push_back(peak.get());
            sample.AcceptedPeaks.push_back(peak.get());
            sample.DetectedPeaks.push_back(peak.get());
        }
        sample.TypicalPeakWidth = 4.0f;
        BuildSummaryCurves({sample}, average, maximum);

        // The results of both imports are not looked at; if no panel was read, at(0) throws.
        ClGeneMapperImport import;
        import.ImportForeignPanelFile(TestDataPath("panels/Identifiler_Panels_v1.txt"));
        import.ImportForeignBinFile(TestDataPath("panels/Identifiler_Bins_v1.txt"));
        GMPanelToPanel(import.Panels.at(0), kit);
    }

    // The copy still points at the traces and peaks of this object.
    std::vector<St_MarkerSample> Samples() const { return {sample}; }
    int Count() const { return average.GetColCount(); }
};

// Built on the first call and shared by the tests that follow, so it is const and a test that
// changes a panel works on its own copy. If the constructor throws, the next call tries again.
const St_SizedLadder &Ladder()
{
    static const St_SizedLadder ladder;
    return ladder;
}

// Distance from a size to the nearest detected ladder peak of the dye.
float NearestPeak(const St_SizedLadder &ladder, int dye, float size)
{
    float best = 1e9f;
    for (const auto &peak : ladder.peaks)
        if (peak->Dye == dye)
            best = std::min(best, std::fabs(static_cast<float>(peak->Position) * 0.1f - size));
    return best;
}

// Distance from a size to the nearest bin of a marker.
float Nearest(const ClLocus &marker, float size)
{
    float best = 1e9f;
    for (const St_Allele *bin : marker.GetVector())
        best = std::min(best, std::fabs(bin->Size - size));
    return best;
}

// The estimated repeat is 4 bp, except where the ladder holds x.2 alleles:
// their 2 bp steps make up more than 5 % of the steps and the estimate is the
// common divisor, 2 bp. The amelogenin pair is left out (one distance only).
TEST(LadderMarkers, MarkersBuiltInTheKitRangesFindTheLadderAlleles)
{
    const St_SizedLadder &ladder = Ladder();
    int binsFound = 0, binsTotal = 0;
    for (const ClLocus *kitMarker : ladder.kit.Loci.GetVector()) {
        // Starts without bins and takes only title, dye and range from the kit, so the bins it
        // ends up with come from the peaks.
        ClLocus marker(kitMarker->MarkerTitle, kitMarker->DyeIndex, true);
        St_CreateMarkerOptions options;
        options.LowerBoundary = kitMarker->LowerBoundary;
        options.UpperBoundary = kitMarker->UpperBoundary;
        const int dye = kitMarker->DyeIndex;
        // The maximum curve goes before the average here, while CreateMarkersForDye takes them the
        // other way round. Both rows have the same type, so a mix-up would still compile.
        ASSERT_TRUE(CreateMarkerFromPeaks(&marker, ladder.Samples(), ladder.maximum.GetRow(dye),
                                          ladder.average.GetRow(dye), ladder.Count(), dye, options, 0, false))
            << kitMarker->MarkerTitle;
        bool twoBaseVariants = false;
        for (const St_Allele *bin : kitMarker->GetVector()) {
            const std::string label = bin->GetLabel();
            twoBaseVariants = twoBaseVariants || label.find(".2") != std::string::npos;
            ++binsTotal;
            if (Nearest(marker, bin->Size) <= 0.5f)
                ++binsFound;
        }
        if (kitMarker->GetMarkerTitle() != "AMEL") {
            EXPECT_EQ(marker.n_NucleotideRepeats, twoBaseVariants ? 2 : 4) << kitMarker->MarkerTitle;
            // The estimated repeat is also written back into the options.
            EXPECT_EQ(options.NucleotideRepeat, marker.n_NucleotideRepeats);
        }
        EXPECT_GE(marker.GetCount(), kitMarker->GetCount() / 2) << kitMarker->MarkerTitle;
    }
    // Ninety per cent in whole numbers, without a division: of 205 bins at least 185 must be
    // found, as 184 * 100 is less than 205 * 90.
    EXPECT_GE(binsFound * 100, binsTotal * 90) << binsFound << " of " << binsTotal;
}

TEST(LadderMarkers, AutomaticMarkersSitOnThePeakClusters)
{
    const St_SizedLadder &ladder = Ladder();
    for (int dye = 0; dye < 4; ++dye) {
        ClPointerArray<ClLocus> markers;
        ASSERT_TRUE(CreateMarkersForDye(ladder.Samples(), ladder.average.GetRow(dye), ladder.maximum.GetRow(dye),
                                        ladder.Count(), 0, ladder.Count(), dye, markers, 0, 100));
        ASSERT_GT(markers.GetCount(), 0) << dye;
        // Every ladder allele of the kit in this dye lies inside one of the markers.
        int inside = 0, total = 0;
        for (const ClLocus *kitMarker : ladder.kit.Loci.GetVector()) {
            if (kitMarker->DyeIndex != dye)
                continue;
            for (const St_Allele *bin : kitMarker->GetVector()) {
                ++total;
                // Leaves at the first marker that holds the bin, so overlapping markers cannot
                // count it twice.
                for (ClLocus *marker : markers.GetVector()) {
                    float lower, upper;
                    marker->GetRange(lower, upper);
                    if (bin->Size >= lower && bin->Size <= upper) {
                        ++inside;
                        break;
                    }
                }
            }
        }
        // Passes when nine alleles in ten lie inside a marker.
        EXPECT_GE(inside * 100, total * 90) << "dye " << dye << ": " << inside << " of " << total;
        for (const ClLocus *marker : markers.GetVector())
            EXPECT_EQ(marker->GetMarkerTitle().rfind(GetDyeName(dye), 0), 0u);
    }
}

TEST(LadderMarkers, AdjustMarkerBringsAShiftedMarkerBack)
{
    const St_SizedLadder &ladder = Ladder();
    for (const char *name : {"D8S1179", "D3S1358", "vWA", "FGA"}) {
        // The shift below must not reach the shared ladder, so it is done on a copy of the kit.
        ClPanel panel = ladder.kit;
        ClLocus *marker = panel.FindLocus(name);
        ASSERT_NE(marker, nullptr);
        // Read before the shift, as this is the size the marker has to come back to: from 3.0 bp
        // away to within 0.3 bp.
        const float original = marker->GetItem(0)->Size;
        marker->ShiftBins(3.0f);
        const int dye = marker->DyeIndex;
        ASSERT_TRUE(AdjustMarker(marker, ladder.Samples(), ladder.maximum.GetRow(dye), ladder.average.GetRow(dye),
                                 ladder.Count(), 50));
        EXPECT_NEAR(marker->GetItem(0)->Size, original, 0.3f) << name;
    }
}

TEST(LadderMarkers, AdjustBinsToPeaksPutsDisplacedBinsOnThePeaks)
{
    const St_SizedLadder &ladder = Ladder();
    for (const char *name : {"D21S11", "D8S1179", "vWA", "FGA", "TH01"}) {
        ClPanel panel = ladder.kit;
        ClLocus *marker = panel.FindLocus(name);
        ASSERT_NE(marker, nullptr);
        const int dye = marker->DyeIndex;
        // Moves the bins off their peaks first, so a call that changed nothing would not pass.
        for (St_Allele *bin : marker->GetVector())
            bin->Size += 0.4f;
        ASSERT_TRUE(AdjustBinsToPeaks(marker, ladder.Samples(), ladder.maximum.GetRow(dye),
                                      ladder.average.GetRow(dye), ladder.Count(), 0));
        int onPeak = 0;
        // Peaks lie on whole columns, and 0.05 bp is half a column, so a bin counted here sits on
        // the peak's own column.
        for (const St_Allele *bin : marker->GetVector())
            if (NearestPeak(ladder, dye, bin->Size) <= 0.05f)
                ++onPeak;
        EXPECT_GE(onPeak * 100, marker->GetCount() * 90) << name << ": " << onPeak << " of " << marker->GetCount();
    }
}

// The kit's bins were measured against the standard by another analysis, so
// they lie about 0.2 bp from this sizing's peaks. After a shift of 2.5 bp the
// correction brings every bin back within 1 bp of its kit size, and the bins
// end up at least as close to the ladder's peaks as the kit's own bins are.
TEST(LadderMarkers, MatchPanelToSamplesCorrectsAShiftedDye)
{
    const St_SizedLadder &ladder = Ladder();
    for (int dye = 0; dye < 4; ++dye) {
        ClPanel panel = ladder.kit;
        // Every bin in the panel gets a height, but only the markers of the dye under test are
        // shifted.
        for (ClLocus *marker : panel.Loci.GetVector()) {
            for (St_Allele *bin : marker->GetVector())
                bin->Height = 1000;
            if (marker->DyeIndex == dye)
                marker->ShiftBins(2.5f);
        }
        ASSERT_TRUE(MatchPanelToSamples(&panel, dye, ladder.Samples(), ladder.maximum.GetRow(dye),
                                        ladder.average.GetRow(dye), ladder.Count(), 80))
            << dye;
        double kitDistance = 0.0, correctedDistance = 0.0;
        int total = 0;
        for (const ClLocus *marker : panel.Loci.GetVector()) {
            if (marker->DyeIndex != dye)
                continue;
            // The unshifted marker of the same name and dye. Its bins are in the same order, so
            // index k compares a bin with itself.
            const ClLocus *kitMarker = ladder.kit.FindLocus(marker->GetMarkerTitle(), dye);
            for (int k = 0; k < marker->GetCount(); ++k) {
                const float corrected = marker->GetItem(k)->Size, kitSize = kitMarker->GetItem(k)->Size;
                // Tighter than the 2.5 bp shift, so a dye left uncorrected would fail here.
                EXPECT_NEAR(corrected, kitSize, 1.0f) << marker->GetMarkerTitle() << " bin " << k;
                kitDistance += NearestPeak(ladder, dye, kitSize);
                correctedDistance += NearestPeak(ladder, dye, corrected);
                ++total;
            }
        }
        // Compares mean distances with 0.01 bp of slack. A dye without markers would give 0 / 0,
        // and that comparison fails too.
        EXPECT_LE(correctedDistance / total, kitDistance / total + 0.01) << "dye " << dye;
    }
}

} // namespace
