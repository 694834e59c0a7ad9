/*
 * Builds light views of samples for the marker code by collecting pointers to their traces and
 * peaks.
 */
#include "panels/markers/MarkerSample.h"

#include "model/sample/Sample.h"

St_MarkerSample MarkerSampleOf(const ClSample &sample)
{
    const ClAlleleData &layer = sample.AlleleData;
    St_MarkerSample view;
    // The view points into the sample, so it is valid just as long as the sample's traces and
    // peaks stay in place.
    view.SizedTraces = &layer.Traces.GetMatrix();
    for (const St_AllelePeak *peak : layer.AllelePeaks.GetVector())
        view.AllelePeaks.push_back(peak);
    for (const St_AllelePeak *peak : layer.PassingPeaks)
        view.AcceptedPeaks.push_back(peak);
    for (const St_AllelePeak *peak : layer.CandidatePeaks.GetVector())
        view.DetectedPeaks.push_back(peak);
    view.TypicalPeakWidth = layer.TypicalSigma;
    return view;
}

std::vector<St_MarkerSample> MarkerSamplesOf(const std::vector<ClSample *> &samples)
{
    std::vector<St_MarkerSample> views;
    // Null entries are skipped, so view indices can differ from sample indices.
    for (const ClSample *sample : samples)
        if (sample)
            views.push_back(MarkerSampleOf(*sample));
    return views;
}
