#pragma once
// What the panel manager needs of the panel editor it hosts: showing a panel,
// its changed mark, the samples whose traces it draws and the operations that
// build or annotate a panel from them. The Qt frame implements it; tests use
// a recording editor.

#include <string>

class ClPanel;
class ClSample;

class IPanelEditor {
public:
    virtual ~IPanelEditor() = default;

    // Shows the panel (none: no panel) and clears the changed mark.
    virtual void SetPanel(ClPanel *panel) = 0;
    // Selects the shown panel's marker of that name; empty: no marker.
    virtual void SelectMarker(const std::string &name) = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified, bool refresh) = 0;
    // The information pane: the panel's (true) or the current marker's.
    virtual void ShowInfo(bool panel) = 0;

    // Sets the number of dye channels; the editor then shows no sample.
    virtual void SetDyeCount(int count) = 0;
    virtual void AddSample(ClSample *sample, bool redraw) = 0;
    virtual void RemoveSample(ClSample *sample, bool redraw) = 0;
    virtual void UpdateSummaryCurves() = 0;
    virtual void RebuildSeries() = 0;
    virtual int GetTraceMode() const = 0;
    virtual void SetTraceMode(int mode) = 0;

    // Replaces the panel's markers by those found on the shown samples.
    virtual void BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight) = 0;
    // Stores the shown samples' signal under every bin of the shown panel.
    virtual void UpdateBinHeights() = 0;
};
