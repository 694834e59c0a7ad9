#pragma once
// The LOH tests' scaled copy of the positive control: the first allele at two
// markers scaled down in the allele-layer trace.

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <set>
#include <vector>

// The run's called peaks of the marker, in size order.
inline std::vector<St_AllelePeak *> MarkerPeaks(ClSample *sample, const ClLocus *locus)
{
    std::vector<St_AllelePeak *> peaks;
    for (St_AllelePeak *p : sample->AlleleData.AllelePeaks.GetVector())
        if (!p->Deleted && p->Dye == locus->DyeIndex && p->GetLabel() != "OL" && locus->GetMarkerTitle() == p->MarkerName)
            peaks.push_back(p);
    std::sort(peaks.begin(), peaks.end(), [](auto *a, auto *b) { return a->Size < b->Size; });
    return peaks;
}

// The first allele at the first two heterozygous markers whose alleles lie
// more than two repeats apart (out of the stutter window of the second, where
// the allele call would drop it), scaled to 30 % in the allele-layer trace.
// Returns the markers scaled (two unless the run has fewer such markers); the
// run is to be called again.
inline std::set<const ClLocus *> ScaleFirstAlleles(ClSample *scaled, const ClPanel &panel)
{
    std::set<const ClLocus *> markers;
    for (ClLocus *locus : panel.Loci.GetVector()) {
        const std::vector<St_AllelePeak *> peaks = MarkerPeaks(scaled, locus);
        if (peaks.size() != 2 || peaks[1]->Size - peaks[0]->Size <= 2.0f * float(locus->n_NucleotideRepeats) + 1.0f)
            continue;
        const int centre = peaks[0]->Position;
        const int half = std::min(30, (peaks[1]->Position - centre) / 2);
        float *trace = scaled->AlleleData.Traces.GetRow(locus->DyeIndex);
        for (int x = std::max(0, centre - half); x <= centre + half; ++x)
            trace[x] *= 0.3f;
        markers.insert(locus);
        if (markers.size() == 2)
            break;
    }
    return markers;
}
