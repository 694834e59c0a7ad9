/*
 * Keeps a list of shown samples without duplicates and derives the average and maximum curves from
 * it. A sample added or removed with redraw off leaves the curves as they were until
 * UpdateSummaryCurves runs, so callers that work in batches must call it before a command uses the
 * curves. Building a panel and storing bin heights both work on this list and these curves, handed
 * over in a command context.
 */
#include "editors/panelmanager/PanelEditStateLink.h"

#include "editors/panelcmd/PanelEditCommands.h"
#include "panels/markers/MarkerSample.h"
#include "panels/markers/SummaryCurves.h"
#include "panels/model/Panel.h"

#include <algorithm>

void ClPanelEditStateLink::SetPanel(ClPanel *panel)
{
    State.SetPanel(panel);
    State.SetModified(false, false);
}

void ClPanelEditStateLink::SelectMarker(const std::string &name)
{
    ClPanel *panel = State.GetPanel();
    // An empty name, or no panel, leaves no current marker.
    State.CurrentMarker = panel && !name.empty() ? panel->FindLocus(name, -1) : nullptr;
}

void ClPanelEditStateLink::SetDyeCount(int count)
{
    State.DyeCount = count;
    // The samples go before the curves are rebuilt, so the curves then come from an empty list.
    m_samples.clear();
    UpdateSummaryCurves();
}

void ClPanelEditStateLink::AddSample(ClSample *sample, bool redraw)
{
    if (std::find(m_samples.begin(), m_samples.end(), sample) == m_samples.end())
        m_samples.push_back(sample);
    if (redraw)
        UpdateSummaryCurves();
}

void ClPanelEditStateLink::RemoveSample(ClSample *sample, bool redraw)
{
    std::erase(m_samples, sample);
    if (redraw)
        UpdateSummaryCurves();
}

void ClPanelEditStateLink::UpdateSummaryCurves()
{
    BuildSummaryCurves(MarkerSamplesOf(m_samples), m_average, m_maximum);
}

void ClPanelEditStateLink::BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight)
{
    St_PanelCommandContext context(State);
    context.Samples = m_samples;
    context.Average = &m_average;
    context.Maximum = &m_maximum;
    ::BuildPanelFromSamples(context, panel, analysisType, minPeakHeight);
}

void ClPanelEditStateLink::UpdateBinHeights()
{
    St_PanelCommandContext context(State);
    context.Samples = m_samples;
    context.Average = &m_average;
    context.Maximum = &m_maximum;
    ::UpdateBinHeights(context);
}
