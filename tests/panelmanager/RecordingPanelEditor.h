/*
 * Setters overwrite public fields that the getters hand back, while other requests append text to
 * Calls in the order they arrive. No panel is built and nothing is drawn.
 */
#pragma once
// Test support: a panel editor without a window that records what the panel
// manager asks of it.

#include "editors/panelmanager/PanelEditorLink.h"

#include <string>
#include <vector>

class ClRecordingPanelEditor : public IPanelEditor {
public:
    void SetPanel(ClPanel *panel) override;
    void SelectMarker(const std::string &name) override { Marker = name; }
    bool IsModified() const override { return Modified; }
    void SetModified(bool modified, bool refresh) override;
    void ShowInfo(bool panel) override { Calls.push_back(panel ? "ShowInfo(panel)" : "ShowInfo(marker)"); }
    void SetDyeCount(int count) override;
    void AddSample(ClSample *sample, bool redraw) override;
    void RemoveSample(ClSample *sample, bool redraw) override;
    void UpdateSummaryCurves() override { ++CurveUpdates; }
    // Leaves no trace, so a test cannot tell whether it was called.
    void RebuildSeries() override {}
    int GetTraceMode() const override { return TraceMode; }
    void SetTraceMode(int mode) override { TraceMode = mode; }
    void BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight) override;
    void UpdateBinHeights() override { Calls.push_back("UpdateBinHeights"); }

    // Held without ownership, like the pointers in Samples.
    ClPanel *Panel = nullptr;
    std::string Marker;
    bool Modified = false;
    int DyeCount = 0;
    int TraceMode = 0;
    // Counted apart from Calls, so its order relative to the logged requests is not kept.
    int CurveUpdates = 0;
    std::vector<ClSample *> Samples;
    // Grows until a test clears it; SetPanel does not.
    std::vector<std::string> Calls;
};
