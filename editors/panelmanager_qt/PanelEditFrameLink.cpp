/*
 * Passes editor calls through to the frame's method of the same name, with the arguments in the
 * same order and results returned unchanged. The class keeps no state besides the frame reference,
 * so IsModified and GetTraceMode answer from the frame at the moment of the call. Anything added
 * to a forwarder here would not take effect for code that works on the frame through Frame().
 */
#include "editors/panelmanager_qt/PanelEditFrameLink.h"

#include "editors/paneledit_qt/PanelEditFrame.h"

void ClPanelEditFrameLink::SetPanel(ClPanel *panel) { m_frame.SetPanel(panel); }
void ClPanelEditFrameLink::SelectMarker(const std::string &name) { m_frame.SelectMarker(name); }
bool ClPanelEditFrameLink::IsModified() const { return m_frame.IsModified(); }
void ClPanelEditFrameLink::SetModified(bool modified, bool refresh) { m_frame.SetModified(modified, refresh); }
void ClPanelEditFrameLink::ShowInfo(bool panel) { m_frame.ShowInfo(panel); }
void ClPanelEditFrameLink::SetDyeCount(int count) { m_frame.SetDyeCount(count); }
void ClPanelEditFrameLink::AddSample(ClSample *sample, bool redraw) { m_frame.AddSample(sample, redraw); }
void ClPanelEditFrameLink::RemoveSample(ClSample *sample, bool redraw) { m_frame.RemoveSample(sample, redraw); }
void ClPanelEditFrameLink::UpdateSummaryCurves() { m_frame.UpdateSummaryCurves(); }
void ClPanelEditFrameLink::RebuildSeries() { m_frame.RebuildSeries(); }
int ClPanelEditFrameLink::GetTraceMode() const { return m_frame.GetTraceMode(); }
void ClPanelEditFrameLink::SetTraceMode(int mode) { m_frame.SetTraceMode(mode); }
void ClPanelEditFrameLink::BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight)
{
    m_frame.BuildPanelFromSamples(panel, analysisType, minPeakHeight);
}
void ClPanelEditFrameLink::UpdateBinHeights() { m_frame.UpdateBinHeights(); }
