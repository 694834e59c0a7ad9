/*
 * Lets code that knows only IPanelEditor drive a TPanelEditFrame, for which a forward declaration
 * is enough here.
 */
#pragma once
// The panel manager's editor: the panel editor chart frame.

#include "editors/panelmanager/PanelEditorLink.h"

class TPanelEditFrame;

class ClPanelEditFrameLink : public IPanelEditor {
public:
    explicit ClPanelEditFrameLink(TPanelEditFrame &frame) : m_frame(frame) {}

    // Const protects only the reference, so a const link still gives out a frame that can be
    // changed.
    TPanelEditFrame &Frame() const { return m_frame; }

    void SetPanel(ClPanel *panel) override;
    void SelectMarker(const std::string &name) override;
    bool IsModified() const override;
    void SetModified(bool modified, bool refresh) override;
    void ShowInfo(bool panel) override;
    void SetDyeCount(int count) override;
    void AddSample(ClSample *sample, bool redraw) override;
    void RemoveSample(ClSample *sample, bool redraw) override;
    void UpdateSummaryCurves() override;
    void RebuildSeries() override;
    int GetTraceMode() const override;
    void SetTraceMode(int mode) override;
    void BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight) override;
    void UpdateBinHeights() override;

private:
    // Borrowed, not owned: the frame must outlive the link, and the link cannot be pointed at
    // another one later.
    TPanelEditFrame &m_frame;
};
