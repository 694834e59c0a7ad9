/*
 * Builds small SNP projects in memory, so that tests know each bin, peak and slope in advance. The
 * factories first fill the panel with dye-0 markers and set the analysis type; samples are added
 * afterwards and point at that panel. Adding a sample writes each peak twice, as a peak record and
 * as a triangle on a flat trace, then groups the peaks by locus. The project owns the panel and
 * the samples, so the raw pointers it hands out are good only while it lives.
 */
#include "SNPFixtures.h"

#include "modules/clustering/snp/SNPlexCluster.h"

#include <cmath>
#include <cstring>

namespace {

// At ten points per base pair this covers sizes up to just under 1000 bp. A peak must fit with
// both flanks, because the trace is written by index without a range check.
constexpr int TracePoints = 10000;

ClLocus *AddLocus(ClPanel &panel, const std::string &name, const std::vector<float> &sizes)
{
    auto *locus = new ClLocus(name.c_str(), 0, true);
    for (size_t b = 0; b < sizes.size(); ++b) {
        auto *bin = new St_Allele;
        bin->Size = sizes[b];
        bin->DefSize = sizes[b];
        bin->Left_Binning = 0.5f;
        bin->Right_Binning = 0.5f;
        // The label is the bin letter followed by the marker name, so the second bin of M0 is
        // "BM0".
        bin->SetLabel(std::string(1, char('A' + b)) + name);
        locus->Add(bin);
    }
    panel.Loci.Add(locus);
    return locus;
}

} // namespace

ClSNPTestProject ClSNPTestProject::SNPlex(const std::vector<int> &binCounts)
{
    ClSNPTestProject project;
    project.analysisType = SNPlexAnalysisType;
    for (size_t m = 0; m < binCounts.size(); ++m) {
        std::vector<float> sizes;
        for (int b = 0; b < binCounts[m]; ++b)
            sizes.push_back(100.0f + 20.0f * float(m) + 10.0f * float(b));
        AddLocus(*project.panel, "M" + std::to_string(m), sizes);
    }
    return project;
}

ClSNPTestProject ClSNPTestProject::SNaPshot(int snpCount)
{
    ClSNPTestProject project;
    project.analysisType = SNaPshotAnalysisType;
    for (int m = 0; m < snpCount; ++m) {
        AddLocus(*project.panel, "snp" + std::to_string(m) + "a", {100.0f + 20.0f * float(m)});
        AddLocus(*project.panel, "snp" + std::to_string(m) + "b", {110.0f + 20.0f * float(m)});
    }
    return project;
}

float ClSNPTestProject::BinSize(int marker, int bin) const
{
    return panel->Loci.GetItem(marker)->GetItem(bin)->Size;
}

ClSample &ClSNPTestProject::AddSample(const std::vector<St_TrianglePeak> &peaks)
{
    auto sample = std::make_unique<ClSample>();
    sample->Panel = panel.get();
    ClAlleleData &data = sample->AlleleData;
    data.Panel = panel.get();
    data.Traces.GetMatrix().Resize(1, TracePoints);
    float *trace = data.Traces.GetRow(0);
    for (int i = 0; i < TracePoints; ++i)
        trace[i] = 0;
    for (const St_TrianglePeak &t : peaks) {
        auto *peak = new St_AllelePeak;
        peak->Dye = 0;
        peak->Size = t.size;
        peak->Position = int(std::lround(t.size * 10));
        peak->Height = t.height;
        peak->Start = peak->Position - t.flank;
        peak->End = peak->Position + t.flank;
        peak->QualityClass = qcPass;
        peak->Deleted = t.deleted ? 1 : 0;
        std::strncpy(peak->Comment, t.comment, sizeof peak->Comment - 1);
        trace[peak->Position] = float(t.height);
        for (int k = 1; k <= t.flank; ++k) {
            // Height 500 with flank 5 gives 400, 300, 200, 100 and 0, a slope of 100 per point.
            const float v = float(t.height) * float(t.flank - k) / float(t.flank);
            trace[peak->Position - k] = v;
            trace[peak->Position + k] = v;
        }
        data.AllelePeaks.Add(peak);
    }
    data.GroupPeaksByLocus();
    samples.push_back(std::move(sample));
    // The sample lives on the heap, so this reference survives later growth of the vector.
    return *samples.back();
}

std::vector<ClSample *> ClSNPTestProject::Samples() const
{
    std::vector<ClSample *> list;
    for (const auto &s : samples)
        list.push_back(s.get());
    return list;
}
