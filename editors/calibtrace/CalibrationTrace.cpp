/*
 * Holds the logic behind the calibration trace: it loads a sample's trace, keeps the editable
 * peaks, and turns edits into matched points and newly called sizes. The peak list, the fixed
 * sizes and the sample's matched points describe the same peaks, linked by index or by scan
 * number, and have to be changed together. Mouse and menu commands change them, rebuild the
 * markers in the view, record the old points in the history and then apply the calibration to the
 * sample. Zoom functions keep the scan axis, the size axis and the vertical ranges in step.
 * Drawing is left to the owner, which is told through callbacks.
 */
#include "editors/calibtrace/CalibrationTrace.h"

#include "analysis/core/CalibrationRefit.h"
#include "analysis/core/SizeMatching.h"
#include "app/project/Project.h"
#include "app/project/SampleArray.h"
#include "model/sample/ProjectHooks.h"
#include "model/sample/Sample.h"
#include "moduleseam/Module.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"
#include "security/history/OperationHistory.h"
#include "settings/FragConfig.h"
#include "views/core/DyeTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const TColorValue Green = MakeColor(0, 128, 0);
const TColorValue Yellow = MakeColor(255, 255, 0);
const TColorValue Red = MakeColor(255, 0, 0);
const TColorValue Grey = MakeColor(128, 128, 128);
const TColorValue Black = MakeColor(0, 0, 0);

// Views and menus handle at most five dyes.
constexpr int MaxOtherDyes = 5;

// Accepts the ends in either order, so a mapping with a negative slope still gives Min below Max.
void SetRange(St_AxisRange &range, double a, double b)
{
    range.Min = std::min(a, b);
    range.Max = std::max(a, b);
}

// Static, because Options() hands out a reference that has to outlive the call.
const St_DataProcOption &DefaultOptions()
{
    static const St_DataProcOption options;
    return options;
}

int EnabledCount(const ClSizeStandard *standard)
{
    return standard ? int(EnabledSizes(*standard).size()) : 0;
}

} // namespace

// Sizes are compared as whole tenths to avoid float equality: 139.96 gives 1400.1, cut to 1400.
// Negative values mean "no size" in this code, so callers test the sign before converting.
int SizeTenths(double size)
{
    return int(std::trunc(size * 10 + 0.5));
}

// Whole sizes lose their decimal: 1000 becomes "100", 1395 becomes "139.5".
std::string SizeLabelText(int tenths)
{
    char text[48];
    if (tenths % 10 == 0)
        std::snprintf(text, sizeof text, "%d", tenths / 10);
    else
        std::snprintf(text, sizeof text, "%.1f", tenths * 0.1);
    return text;
}

// One line per point, scan and size separated by a tab; the size stays in tenths.
std::string CalibrationPointsText(const std::vector<St_Point> &points)
{
    std::string text;
    for (const St_Point &p : points)
        text += std::to_string(p.x) + '\t' + std::to_string(p.y) + '\n';
    return text;
}

// Call it after the edit with a copy of the points taken before it. Nothing is stored, and false
// comes back, when recording is off or the points are the same.
bool RecordCalibrationEdit(ClSample &sample, const std::vector<St_Point> &before)
{
    if (!FragConfig.DoDataEditHistoryRecord || before == sample.MatchedPoints)
        return false;
    auto *item = new St_CalibrationEditHistoryItem;
    StampHistoryUser(*item);
    item->SetOperation(GetOperationName(OpEditCalibration));
    item->SetModule("Calibration");
    item->OldValue = before;
    sample.CalibrationEditHistory.Add(item);
    return true;
}

// Turns the matched points into sizes and alleles. The steps depend on each other: score, sized
// data, mapping onto the size axis, copy to the allele data, allele calling, and last the enabled
// state that follows from the score.
void ApplySampleCalibration(ClSample &sample, const St_DataProcOption &options, int analysisType,
                            const ClSizeData *processed, ClSampleArray *samples)
{
    sample.Status.SizeCallScore = int16_t(SizeMatchQuality(sample.MatchedPoints, EnabledCount(sample.SizeStandard)));
    ClSizeData &sized = sample.SizeData;
    // Ready processed data spares a second run over the raw traces; without it the sample is
    // processed here.
    if (processed)
        sized.CopySizeDataFrom(*processed);
    else
        sample.ProcessRawData(options, StageSized);
    // A calibration that cannot be mapped onto the size axis has failed.
    if (!sized.MapScansToSizes(sample.Status.StandardDye, options.SizeAlignMethod, sample.MatchedPoints))
        sample.Status.SizeCallScore = 0;
    // After the mapping the data lies on the size axis, so its bounds come from y, the size in
    // tenths, and not from the scan x.
    if (sample.MatchedPoints.size() > 2) {
        sized.DataStart = sample.MatchedPoints.front().y;
        sized.DataEnd = sample.MatchedPoints.back().y;
    }
    // The copy has to come before Clear, which empties the sized data it reads from.
    sample.CopySizedToAllele();
    sized.Clear();
    sample.CallAlleles(options, analysisType, nullptr, nullptr);
    // A score of 0 disables the sample, including one set to 0 by a failed mapping. A score of 1
    // or more enables a disabled sample again.
    if (sample.Status.SizeCallScore < 1)
        sample.Disable("Size Call Failed", 0);
    else if (sample.Status.Disabled)
        sample.Enable();
    // Hooks run last so that they see the finished alleles and status; without a sample list they
    // are skipped.
    if (samples) {
        const std::vector<ClSample *> recalibrated{&sample};
        RunPipelineHooks(En_PipelinePoint::AfterRecalibration, {samples, &options, analysisType, &recalibrated, 0});
    }
}

ClCalibrationTrace::ClCalibrationTrace(ClSampleArray *samples) : m_samples(samples)
{
    BuildOtherDyeItems();
}

// The standard's dye is left out because its trace is always the main one. With five dyes and
// standard dye 4 the items are dyes 0 to 3, so an item's index need not equal its dye number.
void ClCalibrationTrace::BuildOtherDyeItems()
{
    m_view.OtherDyes.clear();
    if (!m_samples)
        return;
    const int count = std::min(m_samples->DyeCount, MaxOtherDyes);
    for (int dye = 0; dye < count; ++dye) {
        if (dye == m_samples->StandardDye)
            continue;
        St_OtherDye item;
        item.Dye = dye;
        item.Name = DyeName(dye);
        item.Colour = DyeChartColor(dye);
        m_view.OtherDyes.push_back(item);
    }
}

// Read on each call instead of being stored, so a change of the current project is followed.
const St_DataProcOption &ClCalibrationTrace::Options() const
{
    return g_CurrentProject ? g_CurrentProject->Options : DefaultOptions();
}

int ClCalibrationTrace::AnalysisType() const
{
    return g_CurrentProject ? g_CurrentProject->AnalysisType : 0;
}

int ClCalibrationTrace::StandardDye() const
{
    return m_sample ? m_sample->Status.StandardDye : 0;
}

bool ClCalibrationTrace::MayEdit() const
{
    return CheckAccessRight(OpEditCalibration, true);
}

// Common end of the edits: the project becomes modified and the owner learns which sample it was.
void ClCalibrationTrace::SampleChanged()
{
    if (!m_sample)
        return;
    MarkProjectModified();
    if (OnSampleChanged)
        OnSampleChanged(m_sample);
}

void ClCalibrationTrace::Repaint()
{
    if (OnRepaint)
        OnRepaint();
}

// Positions outside the matrix read as 0, so callers need not check the column themselves.
float ClCalibrationTrace::TraceValue(int column) const
{
    const int dye = StandardDye();
    if (dye >= m_trace.GetRowCount() || column < 0 || column >= m_trace.GetColCount())
        return 0;
    return m_trace.GetRow(dye)[column];
}

// Converts a pixel to a scan. With the plot's left edge at 50, a width of 500 and an axis from
// 1000 to 3000, pixel 175 gives 1000 + 125 * 2000 / 500 = 1500. A plot without width returns the
// axis minimum instead of dividing by zero.
double ClCalibrationTrace::BottomValueAt(int x) const
{
    const int width = m_plot.Width();
    if (width <= 0)
        return m_view.Bottom.Min;
    return m_view.Bottom.Min + double(x - m_plot.Left) * m_view.Bottom.Span() / width;
}

// Pixels grow downwards and values upwards, hence the distance is taken from the plot's bottom.
double ClCalibrationTrace::LeftValueAt(int y) const
{
    const int height = m_plot.Height();
    if (height <= 0)
        return m_view.Left.Min;
    return m_view.Left.Min + double(m_plot.Bottom - y) * m_view.Left.Span() / height;
}

// The link between a peak and its size is the exact scan number, so whoever moves a peak must move
// its matched point too. The result -1 means the peak has no size.
int ClCalibrationTrace::MatchedTenthsAt(int scan) const
{
    if (!m_sample)
        return -1;
    for (const St_Point &p : m_sample->MatchedPoints)
        if (p.x == scan)
            return p.y;
    return -1;
}

// --- Display ---

void ClCalibrationTrace::ShowSample(ClSample *sample)
{
    // Null keeps the sample that is shown, so the later steps can rely on a valid pointer.
    if (!sample)
        return;
    m_sample = sample;
    ShowExpectedSizes(sample->SizeStandard);
    if (!m_preprocessed || (sample->IsMegaBace() && sample->Status.MegaBaceCorrected)) {
        m_trace = sample->RawData.Traces.GetMatrix();
    } else {
        // The processed data is kept in m_processed and marked with its sample, so that
        // ApplyCalibration can reuse it. The sample's own working copy is then emptied.
        sample->ProcessRawData(Options(), StageSized);
        m_trace = sample->SizeData.Traces.GetMatrix();
        m_processed.CopySizeDataFrom(sample->SizeData);
        m_processedSample = sample;
        sample->SizeData.Clear();
    }
    m_view.TraceColour = DyeChartColor(StandardDye());
    ++m_view.TraceRevision;
    // The dye traces belong to the previous matrix, so each is marked unfilled before those
    // switched on are taken up again.
    for (St_OtherDye &item : m_view.OtherDyes)
        item.Filled = false;
    RefreshOtherDyeTraces();

    // Editing starts from the matched points only; peaks added earlier without a size are gone
    // after this. m_fixedSizes runs parallel to m_peaks, with -1 for a peak whose size is not
    // fixed.
    m_peaks.clear();
    for (const St_Point &p : sample->MatchedPoints)
        m_peaks.push_back(p.x);
    m_fixedSizes.assign(m_peaks.size(), -1.0f);
    m_selectedPeak = m_selectedIndex = m_clickedScan = -1;
    m_dragging = m_boxSelecting = false;
    m_view.Candidates.clear();

    // The markers come before the zoom, because fitting the vertical axis reads their heights.
    RebuildPeakMarkers();
    ZoomToCalibration(*sample);
    if (m_synchronize)
        SyncSizeAxis();
    Repaint();
}

// Rebuilds the bars of the size chart from the standard. Without a standard the chart is left
// empty and its axes stay as they are.
void ClCalibrationTrace::ShowExpectedSizes(const ClSizeStandard *standard)
{
    m_view.SizeBars.clear();
    m_view.IdPeaks.clear();
    if (!standard)
        return;
    m_view.SizeTitle = "Expected Size - " + GetSizeStandardName(*standard);
    const std::vector<float> &sizes = standard->Sizes;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A size beyond the end of the flag list counts as enabled, so a short or empty list
        // disables nothing.
        const bool enabled = i >= standard->SIZESTDFLAG.size() || standard->SIZESTDFLAG[i] != 0;
        m_view.SizeBars.push_back({sizes[i], 100, enabled ? Red : Grey});
        // IDPeakIndex counts from one: the value 1 marks sizes[0], and 0 marks none.
        if (standard->IDPeakIndex == int(i) + 1)
            m_view.IdPeaks.push_back({sizes[i], 100, Red});
    }
    if (!sizes.empty()) {
        // The margin is 5 percent of the range, cut to a whole number: sizes from 50 to 500 give
        // 22 and an axis from 28 to 522. The first and last entries are taken as the extremes.
        const double m = std::trunc((sizes.back() - sizes.front()) * 0.05);
        SetRange(m_view.SizeTop, sizes.front() - m, sizes.back() + m);
    }
    FitSizeChartY();
}

// Fits to the highest visible bar, with room on both sides: for a bar of 100 the axis runs from
// -20 to 120.
void ClCalibrationTrace::FitSizeChartY()
{
    double b = -1e10;
    for (const St_TraceMarker &bar : m_view.SizeBars)
        if (bar.X >= m_view.SizeTop.Min && bar.X <= m_view.SizeTop.Max)
            b = std::max(b, bar.Y);
    SetRange(m_view.SizeLeft, 0.5 * b - 0.7 * b, 0.5 * b + 0.7 * b);
}

// Finds the lowest and highest values of the drawn traces within the visible scans and sets the
// left axis around them. It depends on the bottom axis and the peak markers, so both have to be up
// to date first.
void ClCalibrationTrace::FitTraceY()
{
    const int columns = TraceColumns();
    if (columns <= 0)
        return;
    // Only whole scans inside the axis count, hence the rounding inwards; the clamp keeps both
    // ends within the matrix.
    const int first = std::clamp(int(std::ceil(m_view.Bottom.Min)), 0, columns - 1);
    const int last = std::clamp(int(std::floor(m_view.Bottom.Max)), 0, columns - 1);
    double lo = 1e10, hi = -1e10;
    std::vector<const float *> rows;
    if (StandardDye() < m_trace.GetRowCount())
        rows.push_back(m_trace.GetRow(StandardDye()));
    for (const St_OtherDye &item : m_view.OtherDyes)
        if (item.On && item.Filled && item.Dye < m_trace.GetRowCount())
            rows.push_back(m_trace.GetRow(item.Dye));
    for (const float *row : rows)
        for (int i = first; i <= last; ++i) {
            lo = std::min(lo, double(row[i]));
            hi = std::max(hi, double(row[i]));
        }
    // Still the starting values: no trace was read, so the axis is left alone.
    if (lo > hi)
        return;
    // In this mode peaks far higher than the calibration do not squeeze it: the top is held to 1.1
    // times the highest marker.
    if (!m_fitYByMaxData) {
        if (!m_view.Peaks.empty()) {
            double top = m_view.Peaks.front().Y;
            for (const St_TraceMarker &marker : m_view.Peaks)
                top = std::max(top, marker.Y);
            hi = std::min(hi, 1.1 * top);
        }
        // The lower end is raised to the lowest standard-dye value between the first and last
        // matched points, so dips outside the calibration are ignored.
        if (m_sample && m_sample->MatchedPoints.size() > 1) {
            const int from = std::clamp(m_sample->MatchedPoints.front().x, 0, columns - 1);
            const int to = std::clamp(m_sample->MatchedPoints.back().x, 0, columns - 1);
            double low = 1e10;
            for (int i = from; i < to; ++i)
                low = std::min(low, double(TraceValue(i)));
            if (from < to)
                lo = std::max(lo, low);
        }
    }
    // Values from 0 to 1000 give a margin of 200 and an axis from -210 to 1210. The extra 10 keeps
    // the axis open when the trace is flat.
    const double margin = 0.2 * (hi - lo);
    SetRange(m_view.Left, lo - margin - 10, hi + margin + 10);
}

// With five or more points the view spans the calibration plus a tenth on each side: points from
// 1000 to 5000 show scans 600 to 5400. With fewer the whole trace is shown.
void ClCalibrationTrace::ZoomToCalibration(const ClSample &sample)
{
    const std::vector<St_Point> &points = sample.MatchedPoints;
    if (points.size() > 4) {
        const double f = points.front().x, l = points.back().x;
        SetRange(m_view.Bottom, (f + l) / 2 - 0.6 * (l - f), (f + l) / 2 + 0.6 * (l - f));
        FitTraceY();
    } else {
        ChartUndoZoom();
    }
}

namespace {

// size(s) = b0 + k s through the first and last matched points; false with
// fewer than two points or both at one scan.
bool LinearSizeMap(const std::vector<St_Point> &points, double &k, double &b0)
{
    // The y values are tenths, hence the factor 0.1. Points (1000, 500) and (5000, 4500) give k =
    // 0.1 and b0 = -50, so scan 3000 maps to size 250. Points between the ends have no influence.
    if (points.size() < 2)
        return false;
    const double s1 = points.front().x, s2 = points.back().x;
    const double z1 = points.front().y * 0.1, z2 = points.back().y * 0.1;
    if (s2 == s1)
        return false;
    k = (z2 - z1) / (s2 - s1);
    b0 = (z1 * s2 - s1 * z2) / (s2 - s1);
    return true;
}

} // namespace

// Sets the size axis from the scan axis. Without a usable line both stay independent and nothing
// changes.
void ClCalibrationTrace::SyncSizeAxis()
{
    double k = 0, b0 = 0;
    if (!m_sample || !LinearSizeMap(m_sample->MatchedPoints, k, b0))
        return;
    SetRange(m_view.SizeTop, b0 + k * m_view.Bottom.Min, b0 + k * m_view.Bottom.Max);
}

// The reverse of SyncSizeAxis. A nearly flat line is refused because the mapping divides by its
// slope.
void ClCalibrationTrace::SyncScanAxis()
{
    double k = 0, b0 = 0;
    if (!m_sample || !LinearSizeMap(m_sample->MatchedPoints, k, b0) || std::fabs(k) <= 1e-6)
        return;
    SetRange(m_view.Bottom, (m_view.SizeTop.Min - b0) / k, (m_view.SizeTop.Max - b0) / k);
}

// Must follow each change of m_peaks or of the selected peak. The markers are more than drawing:
// UpdateCalibration and PrepareManualCalibration read their scans back from them.
void ClCalibrationTrace::RebuildPeakMarkers()
{
    m_view.Peaks.clear();
    const int columns = TraceColumns();
    if (columns <= 0)
        return;
    for (int scan : m_peaks) {
        // A marker outside the trace is moved to its edge, but its colour is still decided by the
        // original scan.
        const int x = std::clamp(scan, 0, columns - 1);
        m_view.Peaks.push_back({double(x), TraceValue(x), scan == m_selectedPeak ? Yellow : Green});
    }
}

// Only a dye that has a row in the current matrix becomes filled; FitTraceY ignores the others.
void ClCalibrationTrace::RefreshOtherDyeTraces()
{
    for (St_OtherDye &item : m_view.OtherDyes)
        if (item.On && !item.Filled && item.Dye < m_trace.GetRowCount())
            item.Filled = true;
    Repaint();
}

// Runs after the scan axis has changed, so the size axis follows it; ChartSizeZoom does the same
// in the other direction.
void ClCalibrationTrace::ChartZoom()
{
    if (m_synchronize)
        SyncSizeAxis();
    FitTraceY();
    Repaint();
}

void ClCalibrationTrace::ChartUndoZoom()
{
    // Without a trace the axis keeps its range, since the last column would be -1.
    if (TraceColumns() > 0)
        SetRange(m_view.Bottom, 0, TraceColumns() - 1);
    if (m_synchronize)
        SyncSizeAxis();
    FitTraceY();
    Repaint();
}

void ClCalibrationTrace::ChartSizeZoom()
{
    FitSizeChartY();
    if (m_synchronize) {
        SyncScanAxis();
        FitTraceY();
    }
    Repaint();
}

// Reserves about 30 pixels for the name and the size labels, as a percentage: height 300 gives 10,
// height 40 would give 75 and is held to 50. Very small heights are ignored, which also excludes a
// division by zero.
void ClCalibrationTrace::ChartResize(int height)
{
    if (height > 9)
        m_view.TopMarginPercent = std::min(3000 / height, 50);
}

void ClCalibrationTrace::SetSynchronize(bool on)
{
    m_synchronize = on;
    if (on)
        SyncSizeAxis();
    Repaint();
}

void ClCalibrationTrace::SetPreprocessed(bool on)
{
    m_preprocessed = on;
    // ShowSample zooms to the calibration, so the user's scan range is saved and put back. The
    // vertical fit and the size axis then have to be redone for it. The selection and the fixed
    // sizes are reset by the reload.
    const St_AxisRange bottom = m_view.Bottom;
    ShowSample(m_sample);
    m_view.Bottom = bottom;
    FitTraceY();
    if (m_synchronize)
        SyncSizeAxis();
    Repaint();
}

void ClCalibrationTrace::SetFitYByMaxData(bool on)
{
    m_fitYByMaxData = on;
    FitTraceY();
    Repaint();
}

void ClCalibrationTrace::ToggleOtherDye(int item)
{
    if (item < 0 || item >= int(m_view.OtherDyes.size()))
        return;
    m_view.OtherDyes[size_t(item)].On = !m_view.OtherDyes[size_t(item)].On;
    RefreshOtherDyeTraces();
}

void ClCalibrationTrace::ShowAllOtherDyes(bool on)
{
    for (St_OtherDye &item : m_view.OtherDyes)
        item.On = on;
    RefreshOtherDyeTraces();
}

// Shows one other dye at a time, going round: the one after the first that is on. With none on,
// first stays -1 and item 0 is chosen; with four items, item 3 leads back to item 0.
void ClCalibrationTrace::ShowNextOtherDye()
{
    std::vector<St_OtherDye> &items = m_view.OtherDyes;
    if (items.empty())
        return;
    int first = -1;
    for (int i = 0; i < int(items.size()) && first < 0; ++i)
        if (items[size_t(i)].On)
            first = i;
    for (St_OtherDye &item : items)
        item.On = false;
    items[size_t((first + 1) % int(items.size()))].On = true;
    RefreshOtherDyeTraces();
}

// --- Mouse ---

bool ClCalibrationTrace::MouseDown(const St_TraceMouse &mouse)
{
    bool cancel = mouse.Ctrl;
    m_pressX = mouse.X;
    m_pressY = mouse.Y;
    // The area above the plot is not excluded, so a press there can still select a peak.
    if (mouse.X < m_plot.Left || mouse.X > m_plot.Right || mouse.Y > m_plot.Bottom)
        return cancel;
    // The box is drawn only from the first move on; MouseUp searches it.
    if (mouse.Shift) {
        m_boxSelecting = true;
        m_view.BoxVisible = false;
        return true;
    }
    // The tolerance is ten scans in pixels but at least 3. A width of 500 over 2000 scans is 0.25
    // pixels per scan, so 10 scans make 2 pixels and the tolerance becomes 3.
    const double span = m_view.Bottom.Span();
    const double pixelsPerScan = span > 0 ? m_plot.Width() / span : 0;
    const int tolerance = std::max(3, int(std::trunc(10 * pixelsPerScan)));
    m_clickedScan = int(std::trunc(BottomValueAt(mouse.X)));
    m_selectedPeak = m_selectedIndex = -1;
    int best = 100000;
    bool drag = false;
    for (int i = 0; i < int(m_peaks.size()); ++i) {
        const int distance = int(std::trunc(std::fabs(double(m_clickedScan - m_peaks[size_t(i)])) * pixelsPerScan));
        // The nearest peak within the tolerance wins, and at equal pixel distance the later one.
        if (distance <= tolerance && distance <= best) {
            best = distance;
            m_selectedPeak = m_peaks[size_t(i)];
            m_selectedIndex = i;
            drag = drag || (mouse.Left && mouse.Ctrl);
        }
    }
    // Dragging moves a matched point: only with the right to edit calibrations.
    if (drag && !mouse.DoubleClick && m_sample && MayEdit()) {
        // The copy is the old value for the history; MouseMove changes the matched points directly
        // while dragging.
        m_dragging = true;
        m_pointsBeforeDrag = m_sample->MatchedPoints;
    }
    // A double click edits the size and must not leave a drag running. The editor starts with the
    // matched size, or with -1 for a peak without one.
    if (mouse.DoubleClick && m_selectedPeak >= 0) {
        m_dragging = false;
        cancel = true;
        float size = -1.0f;
        const int tenths = MatchedTenthsAt(m_selectedPeak);
        if (tenths >= 0)
            size = float(tenths * 0.1);
        bool fixed = true;
        if (SizeEditor && SizeEditor(m_selectedPeak, size, fixed))
            SetFixedSize(size, fixed);
    }
    RebuildPeakMarkers();
    Repaint();
    return cancel;
}

void ClCalibrationTrace::MouseMove(const St_TraceMouse &mouse)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f/%.0f", BottomValueAt(mouse.X), LeftValueAt(mouse.Y));
    m_view.MouseText = text;
    if (m_boxSelecting) {
        m_view.BoxVisible = true;
        m_view.BoxX0 = m_pressX;
        m_view.BoxY0 = m_pressY;
        m_view.BoxX1 = mouse.X;
        m_view.BoxY1 = mouse.Y;
        Repaint();
    }
    // Dragging needs Ctrl held during the move as well as at the press.
    if (m_dragging && mouse.Ctrl && m_sample && m_selectedIndex >= 0 && m_selectedIndex < int(m_peaks.size())) {
        const int moved = int(std::trunc(BottomValueAt(mouse.X)));
        const size_t i = size_t(m_selectedIndex);
        const int lower = i > 0 ? m_peaks[i - 1] : 0;
        const int upper = i + 1 < m_peaks.size() ? m_peaks[i + 1] : m_sample->RawData.Traces.GetColCount();
        // A peak stays more than 10 scans away from its neighbours: between 1000 and 1200 it can
        // go from 1011 to 1189. This keeps m_peaks sorted and its indexes valid. Moves outside the
        // limits are ignored.
        if (lower < moved - 10 && moved + 10 < upper) {
            const int old = m_peaks[i];
            m_selectedPeak = moved;
            m_peaks[i] = moved;
            RebuildPeakMarkers();
            // The matched point follows its peak, found by the old scan. A peak without a size has
            // no point, and only its marker moves.
            for (St_Point &p : m_sample->MatchedPoints)
                if (p.x == old) {
                    p.x = moved;
                    break;
                }
            Repaint();
        }
    }
}

// Finds the trace's peaks inside a box given in scans and values. A rise through bottom starts a
// new peak, the highest scan is tracked, and the fall through bottom or the end of the box closes
// it. With bottom 100 and values 80, 150, 300, 200, 90 from scan 499, the peak is scan 501. The
// range is empty when x1 is not beyond x0.
std::vector<int> ClCalibrationTrace::BoxSearch(int x0, int x1, int top, int bottom) const
{
    std::vector<int> candidates;
    const int columns = TraceColumns();
    double best = -1000000;
    int bestScan = -1;
    bool armed = true;
    for (int r = x0 + 1; r < x1 && r < columns; ++r) {
        if (r < 1)
            continue;
        const double v = TraceValue(r), p = TraceValue(r - 1);
        // Until the next rise, values outside the box are skipped; once armed, a peak higher than
        // the top still counts.
        if (!((bottom <= v && v <= top) || armed))
            continue;
        if (v >= bottom && bottom > p) {
            best = -1000000;
            bestScan = -1;
            armed = true;
        }
        if (v > best && armed) {
            best = v;
            bestScan = r;
        }
        const bool ends = (v <= bottom && bottom < p) || r == x1 - 1 || r == columns - 1;
        if (!ends || bestScan <= 0)
            continue;
        // A maximum closer than 10 scans to an existing peak is taken as that same peak and not
        // offered again.
        bool near = false;
        for (int peak : m_peaks)
            near = near || std::abs(peak - bestScan) < 10;
        if (near)
            continue;
        // Maxima within 7 scans of the last candidate are merged with it, and the higher one
        // stays.
        if (candidates.empty() || bestScan > candidates.back() + 7) {
            candidates.push_back(bestScan);
            armed = false;
        } else if (TraceValue(bestScan) >= TraceValue(candidates.back())) {
            candidates.back() = bestScan;
        }
    }
    return candidates;
}

bool ClCalibrationTrace::MouseUp(const St_TraceMouse &mouse)
{
    // A right click opens the menu only when the mouse hardly moved sideways, so a right-button
    // drag does not.
    const bool openMenu = mouse.Right && std::abs(mouse.X - m_pressX) < 2;
    if (m_boxSelecting) {
        const int x0 = int(std::trunc(BottomValueAt(m_pressX)));
        const int x1 = int(std::trunc(BottomValueAt(mouse.X)));
        const int top = int(std::trunc(LeftValueAt(m_pressY)));
        const int bottom = int(std::trunc(LeftValueAt(mouse.Y)));
        const std::vector<int> found = BoxSearch(x0, x1, top, bottom);
        m_view.BoxVisible = false;
        if (!found.empty()) {
            // The candidates are painted before the question, so the user can see what would be
            // added.
            for (int scan : found)
                m_view.Candidates.push_back({double(scan), TraceValue(scan), Yellow});
            Repaint();
            if (AskConfirm("Add the peaks to calibration?"))
                for (int scan : found) {
                    // AddPeak takes its scan from m_clickedScan, so it is set anew for each peak.
                    m_clickedScan = scan;
                    AddPeak();
                }
        }
        m_view.Candidates.clear();
        Repaint();
    }
    // The history entry comes before the new sizes are called. A drag that changed no matched
    // point leaves no entry.
    if (m_dragging) {
        m_dragging = false;
        if (m_sample)
            RecordCalibrationEdit(*m_sample, m_pointsBeforeDrag);
        ApplyCalibration();
    }
    m_dragging = m_boxSelecting = false;
    return openMenu;
}

// --- Commands ---

St_TracePopup ClCalibrationTrace::PopupState()
{
    // Decides which menu entries apply, and also stores the selected peak's size in m_sizeToFix,
    // which FixSize offers in the editor. It therefore has to run before FixSize.
    St_TracePopup state;
    if (m_selectedIndex >= 0 && m_selectedIndex < int(m_peaks.size())) {
        state.DeleteEnabled = state.FixEnabled = true;
        const int tenths = MatchedTenthsAt(m_selectedPeak);
        if (m_fixedSizes[size_t(m_selectedIndex)] >= 0) {
            state.FixCaption = "Unfix Size";
        } else if (tenths >= 0) {
            state.FixCaption = "Fix Size";
            m_sizeToFix = float(tenths * 0.1);
        } else {
            // A peak with neither a fixed nor a matched size has nothing to fix.
            state.FixEnabled = false;
        }
    } else {
        state.AddEnabled = m_clickedScan >= 0 && m_clickedScan < TraceColumns();
    }
    return state;
}

// Keeps m_peaks sorted and m_fixedSizes aligned with it. Adding 2500 to 1000, 2000, 3000 gives
// index 2, and a selection at 2 moves to 3. The index is taken first because the insertion
// invalidates the iterator.
void ClCalibrationTrace::InsertPeak(int scan)
{
    const auto at = std::upper_bound(m_peaks.begin(), m_peaks.end(), scan);
    const auto index = at - m_peaks.begin();
    m_peaks.insert(at, scan);
    m_fixedSizes.insert(m_fixedSizes.begin() + index, -1.0f);
    if (m_selectedIndex >= index)
        ++m_selectedIndex;
}

// The new peak has no size yet: the sample's calibration is unchanged until UpdateCalibration
// matches it, so no history entry is made.
void ClCalibrationTrace::AddPeak()
{
    if (!m_sample || m_clickedScan < 0 || m_clickedScan >= TraceColumns())
        return;
    InsertPeak(m_clickedScan);
    RebuildPeakMarkers();
    Repaint();
}

// Removes the peak, its fixed size and, if it had one, its matched point. Only the loss of a
// matched point alters the sample, so only then is the edit recorded and reported.
void ClCalibrationTrace::DeletePeak()
{
    if (!m_sample || m_selectedIndex < 0 || m_selectedIndex >= int(m_peaks.size()) || !MayEdit())
        return;
    const std::vector<St_Point> before = m_sample->MatchedPoints;
    m_peaks.erase(m_peaks.begin() + m_selectedIndex);
    m_fixedSizes.erase(m_fixedSizes.begin() + m_selectedIndex);
    std::vector<St_Point> &points = m_sample->MatchedPoints;
    const auto matched = std::find_if(points.begin(), points.end(), [&](const St_Point &p) { return p.x == m_selectedPeak; });
    const bool removed = matched != points.end();
    if (removed)
        points.erase(matched);
    m_selectedPeak = m_selectedIndex = -1;
    RebuildPeakMarkers();
    if (removed) {
        RecordCalibrationEdit(*m_sample, before);
        SampleChanged();
    }
    Repaint();
}

// Toggles: a fixed size is released at once, otherwise the editor asks and SetFixedSize checks the
// answer. Releasing leaves the matched points as they are.
void ClCalibrationTrace::FixSize()
{
    if (!m_sample || m_selectedIndex < 0 || m_selectedIndex >= int(m_peaks.size()))
        return;
    float &fixed = m_fixedSizes[size_t(m_selectedIndex)];
    if (fixed >= 0) {
        fixed = -1.0f;
    } else {
        float size = m_sizeToFix;
        bool isFixed = true;
        if (SizeEditor && SizeEditor(m_selectedPeak, size, isFixed))
            SetFixedSize(size, isFixed);
    }
    RebuildPeakMarkers();
    Repaint();
}

// Drops the peaks without a size and releases the fixed sizes. The selection is looked up again by
// scan, since its index may have moved.
void ClCalibrationTrace::ResetPeaks()
{
    if (!m_sample)
        return;
    std::vector<int> kept;
    for (int scan : m_peaks)
        if (MatchedTenthsAt(scan) >= 0)
            kept.push_back(scan);
    m_peaks = kept;
    m_fixedSizes.assign(m_peaks.size(), -1.0f);
    const auto at = std::find(m_peaks.begin(), m_peaks.end(), m_selectedPeak);
    if (at == m_peaks.end())
        m_selectedPeak = m_selectedIndex = -1;
    else
        m_selectedIndex = int(at - m_peaks.begin());
    RebuildPeakMarkers();
    Repaint();
}

// Matches all current peaks to the standard afresh, including added ones, and gives up the fixed
// sizes. Without a standard, or with fewer than two peaks, the old points are kept and only
// applied again.
void ClCalibrationTrace::UpdateCalibration()
{
    if (!m_sample || !MayEdit())
        return;
    const std::vector<St_Point> before = m_sample->MatchedPoints;
    std::vector<int> scans, heights;
    for (const St_TraceMarker &marker : m_view.Peaks) {
        scans.push_back(int(std::trunc(marker.X)));
        heights.push_back(int(std::trunc(marker.Y)));
    }
    if (m_sample->SizeStandard && scans.size() >= 2) {
        std::vector<St_Point> points;
        MatchPeaksToStandard(m_sample->SizeStandard, scans, heights, points);
        m_sample->MatchedPoints = points;
    }
    m_fixedSizes.assign(m_peaks.size(), -1.0f);
    RecordCalibrationEdit(*m_sample, before);
    ApplyCalibration();
}

std::string ClCalibrationTrace::CopyCalibrationText() const
{
    return m_sample ? CalibrationPointsText(m_sample->MatchedPoints) : std::string();
}

// Fills the manual calibration with the enabled standard sizes and the current peaks, using -1 for
// a peak without a size.
bool ClCalibrationTrace::PrepareManualCalibration()
{
    if (!m_sample || !MayEdit())
        return false;
    std::vector<float> standard;
    if (m_sample->SizeStandard)
        standard = EnabledSizes(*m_sample->SizeStandard);
    std::vector<int> peaks;
    std::vector<float> sizes;
    for (const St_TraceMarker &marker : m_view.Peaks) {
        const int scan = int(std::trunc(marker.X));
        const int tenths = MatchedTenthsAt(scan);
        peaks.push_back(scan);
        sizes.push_back(tenths >= 0 ? float(tenths) / 10 : -1.0f);
    }
    m_manual.SetData(standard, peaks, sizes);
    return true;
}

// Replaces the peaks and derives the points from them; a negative or absent size leaves a peak
// without a point. It needs a current sample, and callers set m_fixedSizes to the new peaks
// beforehand.
void ClCalibrationTrace::SetPeaksAndMatchedPoints(const std::vector<int> &peaks, const std::vector<float> &sizes)
{
    m_peaks = peaks;
    std::vector<St_Point> &points = m_sample->MatchedPoints;
    points.clear();
    for (size_t i = 0; i < peaks.size(); ++i)
        if (i < sizes.size() && sizes[i] >= 0)
            points.emplace_back(peaks[i], SizeTenths(sizes[i]));
    RebuildPeakMarkers();
}

void ClCalibrationTrace::ManualCalibrationApply()
{
    if (!m_sample)
        return;
    std::vector<int> peaks;
    std::vector<float> sizes;
    m_manual.GetData(peaks, sizes);
    // Empty or unequal lists are refused, because peaks and sizes are paired by index.
    if (peaks.empty() || peaks.size() != sizes.size() || !MayEdit())
        return;
    const std::vector<St_Point> before = m_sample->MatchedPoints;
    m_fixedSizes.assign(peaks.size(), -1.0f);
    SetPeaksAndMatchedPoints(peaks, sizes);
    RecordCalibrationEdit(*m_sample, before);
    ApplyCalibration();
}

// A scan that is not among the peaks leaves the index at -1, so the commands that need a selected
// peak do nothing.
void ClCalibrationTrace::ManualCalibrationSelectPeak(int scan)
{
    m_selectedPeak = scan;
    const auto at = std::find(m_peaks.begin(), m_peaks.end(), scan);
    m_selectedIndex = at == m_peaks.end() ? -1 : int(at - m_peaks.begin());
    RebuildPeakMarkers();
    Repaint();
}

// Fixes or releases the selected peak's size. A valid fix matches the other peaks to the standard
// again around the fixed ones, then records and applies the result.
void ClCalibrationTrace::SetFixedSize(float size, bool fixed)
{
    if (!m_sample || m_selectedIndex < 0 || m_selectedIndex >= int(m_peaks.size()) || !MayEdit())
        return;
    const size_t selected = size_t(m_selectedIndex);
    const std::vector<float> standard =
        m_sample->SizeStandard ? EnabledSizes(*m_sample->SizeStandard) : std::vector<float>();
    const int tenths = SizeTenths(size);
    // The size has to be one of the enabled standard sizes, compared in tenths.
    bool valid = false;
    for (float s : standard)
        valid = valid || SizeTenths(s) == tenths;
    // Sizes must rise with the scans. If peak 3 is fixed at 200, fixing peak 1 at 250 conflicts,
    // and so does an equal size.
    bool conflict = false;
    for (size_t j = 0; j < m_fixedSizes.size(); ++j) {
        const float other = m_fixedSizes[j];
        if (j == selected || other < 0)
            continue;
        if ((j > selected && SizeTenths(other) <= tenths) || (j < selected && SizeTenths(other) >= tenths))
            conflict = true;
    }
    if (fixed && valid && !conflict) {
        m_fixedSizes[selected] = size;
        const int columns = TraceColumns();
        std::vector<int> trace(size_t(std::max(columns, 0)));
        for (int i = 0; i < columns; ++i)
            trace[size_t(i)] = int(std::trunc(TraceValue(i)));
        // Copies from before the matching, since the peak list that comes back can differ; fixed
        // sizes are then carried over by scan, not by index.
        const std::vector<int> oldPeaks = m_peaks;
        const std::vector<float> oldFixed = m_fixedSizes;
        const int first = std::clamp(int(m_sample->RawData.DataStart), 0, std::max(columns - 1, 0));
        // A negative DataEnd stands for the end of the trace.
        const int last = m_sample->RawData.DataEnd < 0 ? columns - 1 : std::min(int(m_sample->RawData.DataEnd), columns - 1);
        std::vector<int> peaks = m_peaks;
        std::vector<float> assigned = m_fixedSizes;
        RematchStandardWithFixedPoints(trace, first, last, standard, peaks, assigned, true);

        std::vector<float> newFixed(peaks.size(), -1.0f);
        std::vector<bool> kept(peaks.size(), false);
        for (size_t k = 0; k < peaks.size(); ++k) {
            const auto at = std::find(oldPeaks.begin(), oldPeaks.end(), peaks[k]);
            if (at != oldPeaks.end()) {
                newFixed[k] = oldFixed[size_t(at - oldPeaks.begin())];
                kept[k] = true;
            }
        }
        // Peaks that are new and got no size are dropped, while the user's own peaks stay even
        // without one. Going backwards keeps the indexes still to be visited valid.
        for (size_t k = peaks.size(); k-- > 0;)
            if (!kept[k] && (k >= assigned.size() || assigned[k] < 0)) {
                peaks.erase(peaks.begin() + long(k));
                newFixed.erase(newFixed.begin() + long(k));
                if (k < assigned.size())
                    assigned.erase(assigned.begin() + long(k));
            }
        // Set before the peaks are replaced, so both lists again have one entry per peak.
        m_fixedSizes = newFixed;
        const auto at = std::find(peaks.begin(), peaks.end(), m_selectedPeak);
        if (at != peaks.end())
            m_selectedIndex = int(at - peaks.begin());
        const std::vector<St_Point> before = m_sample->MatchedPoints;
        SetPeaksAndMatchedPoints(peaks, assigned);
        if (m_selectedIndex >= int(m_peaks.size()))
            m_selectedIndex = -1;
        RecordCalibrationEdit(*m_sample, before);
        ApplyCalibration();
    } else {
        // Reached by a release or a refused fix; only the refusal shows an error. Either way the
        // peak is no longer fixed, and the matched points stay.
        if (fixed)
            ShowError("Invalid value!");
        m_fixedSizes[selected] = -1.0f;
        SampleChanged();
    }
}

void ClCalibrationTrace::ApplyCalibration()
{
    if (!m_sample)
        return;
    // The processing does not depend on the matched points, so it runs once per sample and later
    // edits reuse the result.
    if (m_processedSample != m_sample) {
        m_sample->ProcessRawData(Options(), StageSized);
        m_processed.CopySizeDataFrom(m_sample->SizeData);
        m_processedSample = m_sample;
    }
    ApplySampleCalibration(*m_sample, Options(), AnalysisType(), &m_processed, m_samples);
    SampleChanged();
    Repaint();
}

// Computes texts and pixel positions only; the caller draws them and supplies the text measuring.
St_TraceOverlay ClCalibrationTrace::BuildOverlay(const TTextWidth &width) const
{
    St_TraceOverlay overlay;
    if (!m_sample)
        return overlay;
    const St_TracePlot &plot = m_plot;
    const std::string name = m_sample->GetDisplayName(false);
    overlay.Name.PointSize = 9;
    if (m_sample->Status.Disabled) {
        overlay.Name.Text = "Disabled - " + name;
        overlay.Name.Colour = Grey;
    } else {
        overlay.Name.Text = name;
        overlay.Name.Colour = Black;
    }
    // Horizontally centred on the chart, 30 pixels above the plot.
    overlay.Name.X = (plot.ChartWidth - width(overlay.Name.Text, 9)) / 2;
    overlay.Name.Y = plot.Top - 30;

    const double span = m_view.Bottom.Span();
    // Positions are divided by the span, so a practically empty axis gets the name alone.
    if (span >= 0.001) {
        for (const St_Point &p : m_sample->MatchedPoints) {
            St_TraceLabel label;
            label.Text = SizeLabelText(p.y);
            label.PointSize = 8;
            label.Colour = Black;
            // Sizes fixed by the user are shown in red, compared in tenths as elsewhere.
            for (float fixed : m_fixedSizes)
                if (fixed >= 0 && SizeTenths(fixed) == p.y)
                    label.Colour = Red;
            const int textWidth = width(label.Text, 8);
            // With the left edge at 50, a width of 500 and an axis from 1000 to 3000, scan 1500
            // lies at pixel 175; a text 20 wide then starts at 165.
            label.X = plot.Left + int(std::trunc((p.x - m_view.Bottom.Min) * plot.Width() / span)) - textWidth / 2;
            label.Y = plot.Top - 15;
            // A label that would stick out of the plot on either side is left out.
            if (label.X > plot.Left && label.X + textWidth < plot.Right)
                overlay.SizeLabels.push_back(label);
        }
        // The mark shows where AddPeak would put a peak, so it appears only while no peak is
        // selected.
        if (m_selectedPeak < 0 && m_clickedScan >= 0) {
            const int x = plot.Left + int(std::trunc((m_clickedScan - m_view.Bottom.Min) * plot.Width() / span));
            if (x > plot.Left && x < plot.Right) {
                overlay.ClickMark = true;
                overlay.ClickX = x;
            }
        }
        const int32_t ends[2] = {m_sample->RawData.DataStart, m_sample->RawData.DataEnd};
        for (int k = 0; k < 2; ++k) {
            const int x = plot.Left + int(std::trunc((ends[k] - m_view.Bottom.Min) * plot.Width() / span));
            if (x > plot.Left && x < plot.Right)
                overlay.RangeLines.push_back(x);
        }
    }
    return overlay;
}
