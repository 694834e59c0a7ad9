/*
 * Stores the last state set and logs some calls as text, so tests can compare plain fields and
 * strings.
 */
#include "RecordingPanelEditor.h"

#include "panels/model/Panel.h"

#include <algorithm>

void ClRecordingPanelEditor::SetPanel(ClPanel *panel)
{
    Panel = panel;
    // A new panel drops the old marker and modified flag, so SelectMarker must follow this call.
    Marker.clear();
    Modified = false;
}

void ClRecordingPanelEditor::SetModified(bool modified, bool refresh)
{
    Modified = modified;
    // Gives "SetModified(true, refresh)" or, without refresh, "SetModified(true)".
    Calls.push_back(std::string("SetModified(") + (modified ? "true" : "false") + (refresh ? ", refresh)" : ")"));
}

void ClRecordingPanelEditor::SetDyeCount(int count)
{
    DyeCount = count;
    Samples.clear();
}

void ClRecordingPanelEditor::AddSample(ClSample *sample, bool) { Samples.push_back(sample); }

// Erases every entry equal to the pointer; an absent sample changes nothing.
void ClRecordingPanelEditor::RemoveSample(ClSample *sample, bool) { std::erase(Samples, sample); }

void ClRecordingPanelEditor::BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight)
{
    Calls.push_back("BuildPanelFromSamples(" + panel->GetPanelName() + ", " + std::to_string(analysisType) + ", " +
                    std::to_string(minPeakHeight) + ")");
}
