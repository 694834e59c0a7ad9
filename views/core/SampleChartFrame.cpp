/*
 * Shows one sample's traces at a fixed stage, turning scan numbers into X values and fitting both
 * axes. SetData picks the sample and hands its traces to the parent chart; UpdateView then reads
 * the titles and the scan range, which GetXRange converts to axis values. Title, read-out and
 * active-state changes are reported through TitleChanged.
 */
#include "views/core/SampleChartFrame.h"

#include "model/sample/Sample.h"

TSampleChartFrame::TSampleChartFrame(IChartSurface &surface, int8_t stage) : TParentChartFrame(surface), m_stage(stage)
{
    SetHorizontalAxis(En_ChartAxis::Top);
}

// Scan 1234 stays 1234 at stage 0 and becomes 123.4 at a later stage.
double TSampleChartFrame::GetXValue(int scan) const { return m_stage <= 0 ? scan : scan * 0.1; }

bool TSampleChartFrame::CalcYRange(int &yMin, int &yMax)
{
    if (!TParentChartFrame::CalcYRange(yMin, yMax))
        return false;
    // The bottom moves down by an eighth of the new span: -40 to 120 becomes -70 to 200, since 240
    // / 8 = 30.
    if (yMax < 200) {
        yMax = 200;
        yMin -= (200 - yMin) / 8;
    }
    return true;
}

void TSampleChartFrame::GetXRange(float &from, float &to)
{
    // Starting at 80 percent of the first value leaves room on the left: 1000 gives 800.
    from = float(0.8 * GetXValue(StartScan));
    to = float(GetXValue(EndScan));
}

bool TSampleChartFrame::SetData(ClSample *sample)
{
    // After this call m_sample is not null, so the layer can be read; it is null before the first
    // SetData and after ClearData.
    m_sample = sample ? sample : &GetEmptySample();
    SetTraces(&m_sample->GetData(uint8_t(m_stage)).Traces);
    return true;
}

void TSampleChartFrame::ClearData()
{
    TParentChartFrame::ClearData();
    m_sample = nullptr;
}

void TSampleChartFrame::UpdateView()
{
    if (m_sample) {
        m_fileTitle = m_sample->GetDisplayName(true);
        m_nameTitle = m_sample->GetSampleName();
        int32_t start = 0;
        int32_t end = 0;
        m_sample->GetDataRange(start, end, uint8_t(m_stage));
        StartScan = start;
        EndScan = end;
        TitleChanged();
    }
    TParentChartFrame::UpdateView();
}

void TSampleChartFrame::ShowMousePosition(const std::string &text)
{
    m_mouseText = text;
    TitleChanged();
}

void TSampleChartFrame::SetActive(bool active)
{
    m_active = active;
    TitleChanged();
}

void TSampleChartFrame::UpdateSaturationMarks()
{
    if (!m_sample)
        return;
    std::vector<IChartSurface::St_Mark> saturate;
    std::vector<IChartSurface::St_Mark> cut;
    std::vector<IChartSurface::St_Mark> top;
    const ClMatrixData &layer = m_sample->GetData(uint8_t(m_stage));
    for (const ST_SaturatePeak &peak : layer.SaturatedPeaks) {
        if (!peak.Keep)
            continue;
        const double from = GetXValue(peak.FlatStart);
        const double to = GetXValue(peak.FlatEnd);
        saturate.push_back({from, to, -3, DyeChartColor(peak.Dye)});
        top.push_back({from, to, double(peak.Height), DyeChartColor(peak.Dye)});
    }
    for (const ST_PeakUnderSaturate &under : layer.PeaksUnderSaturation)
        if (under.Shown)
            cut.push_back({GetXValue(under.FlatStart), GetXValue(under.FlatEnd), double(under.Value),
                           DyeChartColor(under.Channel)});
    m_surface.SetMarks(IChartSurface::MarkSaturate, saturate);
    m_surface.SetMarks(IChartSurface::MarkCut, cut);
    m_surface.SetMarks(IChartSurface::MarkPeakTop, top);
}
