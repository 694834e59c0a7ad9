#pragma once
// The panel manager's editor over the panel editor's state alone: the panel
// shown, its changed mark and current marker, the samples shown with their
// summary curves, and the editor's commands that build a panel from them and
// store bin heights. It draws nothing.

#include "editors/panelmanager/PanelEditorLink.h"
#include "editors/paneledit/PanelEditState.h"
#include "wavemill/Matrix.h"

#include <vector>

class ClPanelEditStateLink : public IPanelEditor {
public:
    ClPanelEditState State;

    void SetPanel(ClPanel *panel) override;
    void SelectMarker(const std::string &name) override;
    bool IsModified() const override { return State.IsModified(); }
    void SetModified(bool modified, bool refresh) override { State.SetModified(modified, refresh); }
    void ShowInfo(bool) override {}
    void SetDyeCount(int count) override;
    void AddSample(ClSample *sample, bool redraw) override;
    void RemoveSample(ClSample *sample, bool redraw) override;
    void UpdateSummaryCurves() override;
    void RebuildSeries() override {}
    int GetTraceMode() const override { return m_traceMode; }
    void SetTraceMode(int mode) override { m_traceMode = mode; }
    void BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight) override;
    void UpdateBinHeights() override;

    const std::vector<ClSample *> &Samples() const { return m_samples; }

private:
    std::vector<ClSample *> m_samples;
    ClMatrix<float> m_average, m_maximum;
    int m_traceMode = 0;
};
