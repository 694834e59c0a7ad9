#include "RecordingPanelEditor.h"

#include "model/sample/Sample.h"
#include "panels/markers/MarkerCreation.h"
#include "panels/markers/MarkerSample.h"
#include "panels/markers/SummaryCurves.h"
#include "panels/model/Panel.h"

#include <algorithm>

void ClRecordingPanelEditor::SetPanel(ClPanel *panel)
{
    Panel = panel;
    Marker.clear();
    Modified = false;
}

void ClRecordingPanelEditor::SetModified(bool modified, bool refresh)
{
    Modified = modified;
    Calls.push_back(std::string("SetModified(") + (modified ? "true" : "false") + (refresh ? ", refresh)" : ")"));
}

void ClRecordingPanelEditor::SetDyeCount(int count)
{
    DyeCount = count;
    Samples.clear();
}

void ClRecordingPanelEditor::AddSample(ClSample *sample, bool) { Samples.push_back(sample); }

void ClRecordingPanelEditor::RemoveSample(ClSample *sample, bool) { std::erase(Samples, sample); }

void ClRecordingPanelEditor::BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight)
{
    panel->Loci.Clear();
    if (Samples.empty())
        return;
    const std::vector<St_MarkerSample> samples = MarkerSamplesOf(Samples);
    ClMatrix<float> average, maximum;
    BuildSummaryCurves(samples, average, maximum);
    int start = 10000, end = 0;
    for (const ClSample *sample : Samples) {
        int32_t first = 0, last = 0;
        sample->GetDataRange(first, last, StageAllele);
        start = std::min(start, int(first));
        end = std::max(end, int(last));
    }
    const int standardDye = Samples.front()->Status.StandardDye;
    for (int dye = 0; dye < average.GetRowCount(); ++dye) {
        if (dye == standardDye)
            continue;
        ClPointerArray<ClLocus> markers;
        CreateMarkersForDye(samples, average.GetRow(dye), maximum.GetRow(dye), average.GetColCount(), start, end,
                            dye, markers, analysisType, minPeakHeight);
        for (const ClLocus *marker : markers.GetVector())
            panel->Loci.AddCopy(marker);
    }
    panel->SortLoci();
}
