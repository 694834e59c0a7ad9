/*
 * Draws one sample's allele peaks, markers and labels over its trace, keeps the peak table beside
 * it and carries out the user's allele edits, while a controller spreads table and scale settings
 * over a group of charts. UpdateView and channel changes rebuild the table rows from the sample's
 * peaks, and BuildOverlay turns the same peaks into a list of shapes and texts. Clicks and table
 * rows set one selected peak, which the overlay, the menu state and the edit commands share. Edits
 * change the peak and its row, then end in PeaksChanged, which repaints and marks the project
 * modified.
 */
#include "views/allele/AlleleChartFrame.h"

#include "analysis/text/CommentTags.h"
#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/sample/ProjectHooks.h"
#include "model/sample/Sample.h"
#include "model/sites/PeakSite.h"
#include "moduleseam/AnalysisTypes.h"
#include "panels/model/Panel.h"
#include "settings/FragConfig.h"
#include "views/alleleedit/AlleleEditCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// One set of hooks serves all charts. Each is tested before it is called, and an edit command
// whose editor has not been set returns without doing anything.
TAlleleEditorHook g_alleleEditor;
TCommentEditorHook g_commentEditor;
TWarningHook g_warning;
TEditHistoryHook g_history;

const TColorValue CheckOrange = MakeColor(223, 148, 34);

} // namespace

// Returns the hook that was set before, so a caller can put it back afterwards.
TAlleleEditorHook SetAlleleEditorHook(TAlleleEditorHook hook) { return std::exchange(g_alleleEditor, std::move(hook)); }
TCommentEditorHook SetCommentEditorHook(TCommentEditorHook hook)
{
    return std::exchange(g_commentEditor, std::move(hook));
}
TWarningHook SetChartWarningHook(TWarningHook hook) { return std::exchange(g_warning, std::move(hook)); }
TEditHistoryHook SetEditHistoryHook(TEditHistoryHook hook) { return std::exchange(g_history, std::move(hook)); }

TAlleleChartFrame::TAlleleChartFrame(IChartSurface &surface) : TSampleChartFrame(surface, StageAllele) {}

// The top of the range comes from the tallest allele peak in view rather than from the trace, so a
// high signal that is no allele peak does not flatten the rest. The trace still sets the lower
// end, and the upper one if no peak is in view. Returns false, with yMin and yMax untouched, when
// there is nothing to measure.
bool TAlleleChartFrame::CalcYRange(int &yMin, int &yMax)
{
    if (!m_autoYByAllele)
        return TSampleChartFrame::CalcYRange(yMin, yMax);
    const DynMatrix *matrix = GetMatrix();
    if (GetSeriesCount() == 0 || !matrix || matrix->GetColCount() == 0)
        return false;
    double axisMin = 0;
    double axisMax = 0;
    GetHorizontalRange(axisMin, axisMax);
    int firstShown = -1;
    for (int s = 0; s < GetSeriesCount() && firstShown < 0; ++s)
        if (IsSeriesActive(s) && IsSeriesLoaded(s))
            firstShown = s;
    const int points = matrix->GetColCount();
    const int lo = std::max(0, int(axisMin));
    // With no active and loaded series the upper end becomes 0.
    const int hi = std::min(int(axisMax + 1), firstShown >= 0 ? int(GetXValue(points - 1)) : 0);
    int m = 10000;
    int top = -10000;
    for (int s = 0; s < GetSeriesCount() && s < matrix->GetRowCount(); ++s) {
        if (!IsSeriesActive(s) || !IsSeriesLoaded(s))
            continue;
        const float *row = matrix->GetRow(s);
        // Starts close to the first visible point on the basis of ten points to a unit of x: for
        // lo = 100 the scan begins at index 999. The checks on x below then decide exactly.
        for (int k = std::max(0, int(lo * 10) - 1); k < points; ++k) {
            const double x = GetXValue(k);
            if (x < lo)
                continue;
            if (x > hi)
                break;
            m = std::min(m, int(row[k]));
            top = std::max(top, int(row[k]));
        }
    }
    int tallest = -10000;
    bool any = false;
    for (const St_AllelePeak *peak : GetDisplayPeaks()) {
        if (peak->Deleted || !IsDyeShown(peak->Dye))
            continue;
        // Compares in whole tenths, so a size of 152.34 becomes 1523. Peaks exactly on either end
        // of the range still count.
        const int position = int(peak->Size * 10 + 0.5f);
        if (position < lo * 10 || position > hi * 10)
            continue;
        tallest = std::max(tallest, int(peak->Height));
        any = true;
    }
    if (any)
        top = tallest;
    // An eighth of the span is left free below and the height of about 30 pixels above. With a
    // lowest value of 0, a top of 800 and a plot 400 pixels high, yMin is -100, the span becomes
    // 800 * 20 / 400 = 40 and yMax is 860.
    int span = top - m;
    m -= span / 8;
    const int h = Surface().GetPlotRect().Height;
    // A plot without height cannot be divided by, so a fifth of the span stands in for the pixel
    // measure.
    span = h < 1 ? span / 5 : span * 20 / h;
    yMin = m;
    yMax = int(span * 1.5 + top);
    return true;
}

// The range starts at 0.8 of the position of StartScan and is as wide as the position of EndScan,
// cut off at the end of the data. Without a sample or matrix the caller's values stay as they are.
void TAlleleChartFrame::GetXRange(float &from, float &to)
{
    const DynMatrix *matrix = GetMatrix();
    if (!GetSample() || !matrix)
        return;
    from = float(0.8 * GetXValue(StartScan));
    to = float(from + GetXValue(EndScan));
    const float limit = float(GetXValue(matrix->GetColCount()));
    if (to > limit)
        to = limit;
}

// The y axis is refitted after the base class has moved the x range, since the per-allele scale
// depends on the peaks in view. The other overrides that change the view follow the same order. It
// is skipped while the ordinary automatic y scale is on.
void TAlleleChartFrame::ZoomIn()
{
    TSampleChartFrame::ZoomIn();
    if (m_autoYByAllele && !GetAutoY())
        AutoScaleY();
}

void TAlleleChartFrame::ZoomOut()
{
    TSampleChartFrame::ZoomOut();
    if (m_autoYByAllele && !GetAutoY())
        AutoScaleY();
}

// With per-allele scaling on, the y limits given here are replaced at once by the refit. A caller
// that wants its own y limits has to switch that scaling off first.
void TAlleleChartFrame::SetAxisRange(double xMin, double xMax, double yMin, double yMax)
{
    TSampleChartFrame::SetAxisRange(xMin, xMax, yMin, yMax);
    if (m_autoYByAllele && !GetAutoY())
        AutoScaleY();
}

void TAlleleChartFrame::ShowChannels(const char *flags, int count)
{
    if (!GetSample())
        return;
    TSampleChartFrame::ShowChannels(flags, count);
    if (m_autoYByAllele && !GetAutoY())
        AutoScaleY();
    // The table lists the peaks of shown dyes, so it must follow every change of the channels.
    RebuildPeakTable();
}

void TAlleleChartFrame::ChartScrolled()
{
    ChartScroll();
    if (m_autoYByAllele && !GetAutoY())
        AutoScaleY();
}

void TAlleleChartFrame::ChartZoomUndone(const void *sender)
{
    ChartUndoZoom(sender);
    if (m_autoYByAllele && !GetAutoY())
        AutoScaleY();
}

// The selection and the range hold plain pointers into the sample's data. They are dropped before
// the sample is exchanged, so none of them outlives it.
bool TAlleleChartFrame::SetData(ClSample *sample)
{
    m_selectedPeak = nullptr;
    m_selectedSite = nullptr;
    m_rangePeaks.clear();
    return TSampleChartFrame::SetData(sample);
}

void TAlleleChartFrame::UpdateView()
{
    ClSample *sample = GetSample();
    // One factor for each marker of the panel, all back to 1. DrawMarkers and MagnifyMarkers index
    // this list by the marker's position in the panel.
    m_multipliers.assign(sample && sample->Panel ? size_t(sample->Panel->Loci.GetCount()) : 0, 1);
    TSampleChartFrame::UpdateView();
    // 1 stands for a ladder or a sample that is its own reference, 2 for a size call score of
    // zero, 0 for the rest. A ladder stays 1 even when its score is zero.
    m_titleKind = 0;
    if (sample) {
        if (sample->ReferenceSample == sample || sample->Status.SampleType == SampleType_Ladder)
            m_titleKind = 1;
        else if (sample->Status.SizeCallScore == 0)
            m_titleKind = 2;
    }
    TitleChanged();
    RebuildPeakTable();
}

bool TAlleleChartFrame::IsPeakShown(const St_AllelePeak *peak) const { return !AssignedPeaksOnly || peak->IsAssigned(); }

// Passing peaks get -1 and peaks to check get 0. The rest get 1 if the sample has a panel; without
// one there is nothing to judge them against, and they get -1 like the passing ones.
int TAlleleChartFrame::GetPeakClass(const St_AllelePeak *peak) const
{
    switch (peak->GetQuality()) {
    case qcPass: return -1;
    case qcCheck: return 0;
    default: return GetSample() && GetSample()->Panel ? 1 : -1;
    }
}

St_AllelePeakTable *TAlleleChartFrame::GetPeakTable() const
{
    return GetSample() ? &GetSample()->AlleleData.AllelePeaks : nullptr;
}

const std::vector<St_AllelePeak *> &TAlleleChartFrame::GetDisplayPeaks() const
{
    // The function returns a reference, so the empty list has to outlive the call.
    static const std::vector<St_AllelePeak *> none;
    return GetSample() ? GetSample()->AlleleData.PassingPeaks : none;
}

void TAlleleChartFrame::DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out)
{
    ClSample *sample = GetSample();
    if (!DrawMarkerBoxes || !sample || !sample->Panel)
        return;
    ClPanel &panel = *sample->Panel;
    // The current marker is drawn last: where the boxes of several dyes
    // overlap, the row names it.
    std::vector<int> order;
    // The first pass collects all markers but the current one, the second just that one. With no
    // current marker the first pass takes them all.
    for (bool last : {false, true})
        for (int i = 0; i < panel.Loci.GetCount(); ++i)
            if ((panel.Loci.GetItem(i) == m_currentLocus) == last)
                order.push_back(i);
    for (int i : order) {
        ClLocus *locus = panel.Loci.GetItem(i);
        if (locus->DyeIndex >= GetSeriesCount() || !IsDyeShown(locus->DyeIndex))
            continue;
        St_SurfaceRect box;
        const bool drawn = DrawMarkerBox(g, *locus, metrics, false, true, out, &box);
        // The factors may be fewer than the markers, and a marker without one counts as not
        // magnified.
        const int multiplier = size_t(i) < m_multipliers.size() ? m_multipliers[size_t(i)] : 1;
        if (drawn && multiplier > 1) {
            St_OverlayItem mark;
            mark.Kind = St_OverlayItem::Text;
            mark.Caption = std::to_string(multiplier) + "X";
            // Centres the caption on the box: a box from 100 with width 60 and a text 14 wide puts
            // it at 123. The box has been filled in when the marker was drawn, which is why the
            // drawn flag is tested first.
            mark.X1 = box.Left + box.Width / 2 - metrics.TextWidth(mark.Caption, 8) / 2;
            mark.Y1 = g.Plot.Top + 5;
            mark.Pen = OverlayColors::Blue;
            mark.Filled = false;
            out.push_back(mark);
        }
        if (ShowBinMarks)
            DrawBinMarks(g, *locus, out);
    }
}

// A negative mode applies the current layout again, and anything above 2 is taken as 2.
void TAlleleChartFrame::SetTableMode(int mode)
{
    if (mode >= 0)
        m_tableMode = std::min(mode, 2);
    ApplyTableLayout(m_tableMode);
}

// Taken afresh from the surface for every use, so drawing, hit testing and range selection convert
// between pixels and sizes in the same way.
St_OverlayGeometry TAlleleChartFrame::Geometry() const
{
    St_OverlayGeometry g;
    g.Plot = Surface().GetPlotRect();
    GetHorizontalRange(g.AxisMin, g.AxisMax);
    g.ChartHeight = ChartPixelHeight();
    g.AxisLabelsShown = AxisLabelsShown;
    return g;
}

// The items are in the order they are to be painted: peak bars lie at the back, then markers and
// labels, with the range band and the base letters over them. A bottom margin of -1 says that no
// margin is asked for.
TOverlayList TAlleleChartFrame::BuildOverlay(const ITextMetrics &metrics, double &bottomMarginPercent)
{
    TOverlayList out;
    bottomMarginPercent = -1;
    if (!GetSample())
        return out;
    const St_OverlayGeometry g = Geometry();
    DrawPeakBars(g, metrics, out);
    DrawMarkers(g, metrics, out);
    bottomMarginPercent = DrawAlleleLabels(g, metrics, out);
    DrawPeakLabels(g, metrics, out);
    if (HasRangeSelection()) {
        St_OverlayItem band;
        band.Kind = St_OverlayItem::Hatch;
        band.X1 = m_rangeLeft;
        band.X2 = m_rangeRight;
        band.Y1 = g.Plot.Top + 1;
        band.Y2 = g.Plot.Bottom() - 1;
        band.Pen = OverlayColors::Aqua;
        out.push_back(band);
    }
    if (g_CurrentProject && IsAnalysisType(g_CurrentProject->AnalysisType, En_AnalysisType::SNaPshot))
        DrawBaseLetters(g, metrics, out);
    return out;
}

void TAlleleChartFrame::DrawPeakBars(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) const
{
    if (!DrawPeakBarsAndLabels || !g.IsDrawable())
        return;
    const ClSample *sample = GetSample();
    const double p = g.PixelsPerBp();
    // A bar is half a base pair wide but at least 2 pixels, so it stays visible when zoomed out:
    // 12 pixels per base pair give 6, and 3 give 1, raised to 2.
    int width = int(p * 0.5);
    if (width <= 1)
        width = 2;
    width = std::min(width, g.Plot.Width);
    for (const St_AllelePeak *peak : GetDisplayPeaks()) {
        if (!IsDyeShown(peak->Dye) || !IsPeakShown(peak) || peak->Size <= g.AxisMin || peak->Size >= g.AxisMax)
            continue;
        // The selected peak keeps its bar even when it is deleted or in the standard dye. A peak
        // just deleted therefore stays visible and can be restored.
        const bool selected = peak == m_selectedPeak;
        if (!selected && (peak->Deleted || (!IncludeStandardDye && peak->Dye == sample->Status.StandardDye)))
            continue;
        const int x = g.XPixel(peak->Size);
        St_OverlayItem bar;
        bar.X1 = x - width / 2;
        bar.X2 = bar.X1 + width;
        bar.Y1 = g.Plot.Top;
        bar.Y2 = g.Plot.Bottom();
        bar.Fill = selected ? OverlayColors::Aqua : OverlayColors::LightGrey;
        out.push_back(bar);
    }
    if (!ShowSiteMark)
        return;
    // A selected peak takes precedence over a selected site. Size 0 means that neither is
    // selected.
    const double size = m_selectedPeak ? m_selectedPeak->Size : m_selectedSite ? m_selectedSite->GetSize() : 0;
    if (size <= 0)
        return;
    const int x = g.XPixel(size);
    const int bottom = g.Plot.Bottom();
    St_OverlayItem mark;
    mark.Kind = St_OverlayItem::Triangle;
    mark.X1 = x;
    mark.Y1 = bottom - 15;
    mark.X2 = x - 4;
    mark.X3 = x + 4;
    mark.Y2 = bottom - 8;
    mark.Fill = OverlayColors::Red;
    mark.Pen = OverlayColors::Red;
    out.push_back(mark);
    // A peak has its own label, so the box under the plot is drawn for a site alone. It shows the
    // bin's label, or the size with one decimal if the site has no bin.
    if (!m_selectedPeak && m_selectedSite) {
        const std::string text = m_selectedSite->HasBin() ? m_selectedSite->Bin->GetLabel()
                                                           : FloatToText(m_selectedSite->GetSize(), 1);
        const int w = metrics.TextWidth(text, 8) + 4;
        const int h = metrics.TextHeight(text, 8) + 2;
        St_OverlayItem box;
        box.X1 = x - w / 2;
        box.X2 = box.X1 + w;
        box.Y1 = bottom + 3;
        box.Y2 = box.Y1 + h;
        box.Fill = OverlayColors::LightGrey;
        box.Framed = true;
        box.Pen = OverlayColors::Black;
        out.push_back(box);
        St_OverlayItem caption;
        caption.Kind = St_OverlayItem::Text;
        caption.X1 = box.X1 + 2;
        caption.Y1 = box.Y1 + 1;
        caption.Filled = false;
        caption.Caption = text;
        out.push_back(caption);
    }
}

// Allele labels are laid out for a single dye, the first one shown. The standard dye is passed
// over unless it is to be included, and -1 means that no dye qualifies.
int TAlleleChartFrame::LabelDye() const
{
    const ClSample *sample = GetSample();
    if (!sample)
        return -1;
    for (int dye = 0; dye < GetSeriesCount(); ++dye)
        if (IsDyeShown(dye) && (IncludeStandardDye || dye != sample->Status.StandardDye))
            return dye;
    return -1;
}

// Returns the bottom margin, in percent of the chart height, that the label rows need, or -1 when
// labels are off or the chart is too small to draw.
double TAlleleChartFrame::DrawAlleleLabels(const St_OverlayGeometry &g, const ITextMetrics &metrics,
                                           TOverlayList &out) const
{
    if (!DrawPeakBarsAndLabels || g.ChartHeight < 10 || !g.IsDrawable())
        return -1;
    const int pointSize = FragConfig.IsAlleleLabelLarger ? 10 : 8;
    // In position 2 the size, height, area and score become extra lines of the allele label.
    // DrawPeakLabels returns early for the same value, so they are not shown twice.
    const bool fieldsInLabel = FragConfig.PeakLabelPosition == 2;
    const bool fields[4] = {FragConfig.IsShowPeakLabelSize, FragConfig.IsShowPeakLabelHeight,
                            FragConfig.IsShowPeakLabelArea, FragConfig.IsShowPeakLabelScore};
    int fieldCount = 0;
    if (fieldsInLabel)
        for (bool on : fields)
            fieldCount += on;
    const int dye = LabelDye();
    St_LabelLayout layout;
    if (dye >= 0) {
        std::vector<St_AllelePeak *> peaks;
        SelectDyePeaks(dye, GetDisplayPeaks(), peaks, false);
        // Peaks that are not shown keep their entry and are marked as such, so the labels match
        // the dye's peaks one to one.
        std::vector<St_LabelInput> labels(peaks.size());
        for (size_t k = 0; k < peaks.size(); ++k) {
            const St_AllelePeak *peak = peaks[k];
            St_LabelInput &label = labels[k];
            label.Peak = peak;
            label.Shown = IsPeakShown(peak);
            label.PeakClass = GetPeakClass(peak);
            label.Lines.push_back(peak->GetLabel());
            if (fieldsInLabel) {
                if (fields[0])
                    label.Lines.push_back(peak->GetSizeText());
                if (fields[1])
                    label.Lines.push_back(std::to_string(peak->Height));
                if (fields[2])
                    label.Lines.push_back(std::to_string(peak->Area));
                if (fields[3])
                    label.Lines.push_back(FloatToText(peak->Score, 1));
            }
        }
        layout = LayoutAlleleLabels(g, labels, metrics, pointSize, fieldCount, FragConfig.MaxAlleleLabelLayer);
        DrawAlleleLabelBoxes(g, labels, layout, pointSize, out);
    } else {
        // An empty layout still supplies the row figures from which the margin is worked out.
        layout = LayoutAlleleLabels(g, {}, metrics, pointSize, fieldCount, FragConfig.MaxAlleleLabelLayer);
    }
    return AlleleLabelMarginPercent(layout.MaxRow, layout.RowPitch, g.ChartHeight);
}

void TAlleleChartFrame::DrawPeakLabels(const St_OverlayGeometry &g, const ITextMetrics &metrics,
                                       TOverlayList &out) const
{
    const int position = FragConfig.PeakLabelPosition;
    const bool fields[4] = {FragConfig.IsShowPeakLabelSize, FragConfig.IsShowPeakLabelHeight,
                            FragConfig.IsShowPeakLabelArea, FragConfig.IsShowPeakLabelScore};
    if (position == 2 || !(fields[0] || fields[1] || fields[2] || fields[3]) || !g.IsDrawable())
        return;
    double yMin = 0;
    double yMax = 0;
    GetLeftRange(yMin, yMax);
    // An empty y range would make the conversion to pixels below divide by zero.
    if (yMax - yMin <= 0)
        return;
    const St_SurfaceRect &plot = g.Plot;
    // Pixels count downwards, so values are subtracted from the bottom edge. With the bottom at
    // 300, a height of 200 and a range of 0 to 1000, a peak of 250 lies at pixel 250.
    auto yPixel = [&](double v) { return plot.Bottom() - int((v - yMin) * plot.Height / (yMax - yMin)); };
    std::vector<St_PeakLabel> labels;
    for (const St_AllelePeak *peak : GetDisplayPeaks()) {
        if (!IsDyeShown(peak->Dye) || peak->Size < g.AxisMin || peak->Size > g.AxisMax)
            continue;
        St_PeakLabel label;
        label.PeakX = g.XPixel(peak->Size);
        label.PeakTop = yPixel(peak->Height);
        if (fields[0])
            label.Lines.push_back(peak->GetSizeText());
        if (fields[1])
            label.Lines.push_back(std::to_string(peak->Height));
        if (fields[2])
            label.Lines.push_back(std::to_string(peak->Area));
        if (fields[3])
            label.Lines.push_back(FloatToText(peak->Score, 1));
        labels.push_back(std::move(label));
    }
    // The upper and lower pixel limits are passed in that order, which is why yMax comes before
    // yMin.
    DrawPeakLabelBoxes(std::move(labels), position, yPixel(yMax), yPixel(yMin), metrics,
                       TColorValue(FragConfig.PeakLabelColor), out);
}

void TAlleleChartFrame::DrawBaseLetters(const St_OverlayGeometry &g, const ITextMetrics &metrics,
                                        TOverlayList &out) const
{
    const ClSample *sample = GetSample();
    if (!sample || !g.IsDrawable())
        return;
    static constexpr char Letters[] = "GACT";
    for (const St_AllelePeak *peak : GetDisplayPeaks()) {
        const int dye = peak->Dye;
        // The bounds on the dye keep the lookup in Letters inside its four bases. A deleted peak
        // keeps its letter as long as it is the selected one, in line with its bar.
        if (dye < 0 || dye > 3 || dye == sample->Status.StandardDye || !IsDyeShown(dye) ||
            (peak->Deleted && peak != m_selectedPeak))
            continue;
        const std::string letter(1, Letters[dye]);
        const int x = g.XPixel(peak->Size);
        const int left = x - metrics.TextWidth(letter, 8) / 2;
        // Leaves a letter out when its left edge or the peak itself falls outside the plot, so it
        // does not run into the axis.
        if (left < g.Plot.Left || x > g.Plot.Right())
            continue;
        St_OverlayItem text;
        text.Kind = St_OverlayItem::Text;
        text.X1 = left;
        text.Y1 = g.Plot.Top + 4;
        text.Pen = DyeChartColor(dye);
        text.Filled = false;
        text.Caption = letter;
        out.push_back(text);
    }
}

// Replaces the drawn points of one dye by a magnified copy. Requests with an empty range, no panel
// or a dye outside the matrix are ignored.
void TAlleleChartFrame::MagnifyMarkers(int from, int to, int dye)
{
    ClSample *sample = GetSample();
    const DynMatrix *matrix = GetMatrix();
    if (from >= to || dye < 0 || !sample || !sample->Panel || !matrix || dye >= matrix->GetRowCount())
        return;
    // Keeps the factors already set and gives markers that have none a factor of 1.
    m_multipliers.resize(size_t(sample->Panel->Loci.GetCount()), 1);
    std::vector<float> scaled;
    ComputeMarkerMagnification(*sample->Panel, dye, matrix->GetRow(dye), matrix->GetColCount(), from, to,
                               m_multipliers, scaled);
    // The old points go first. The spacing is taken from the first two points, which relies on the
    // x values being evenly spaced.
    Surface().ClearSeriesPoints(dye);
    Surface().LoadSeries(dye, scaled.data(), int(scaled.size()), GetXValue(1) - GetXValue(0));
}

// Rows are grouped by dye in channel order and numbered from 1 again within each dye. The table is
// told of the change even when there are no rows, so it can clear itself.
void TAlleleChartFrame::RebuildPeakTable()
{
    m_rows.clear();
    const St_AllelePeakTable *table = GetPeakTable();
    if (table) {
        for (int dye = 0; dye < GetSeriesCount(); ++dye) {
            if (!IsDyeShown(dye))
                continue;
            std::vector<St_AllelePeak *> peaks;
            SelectDyePeaks(dye, GetDisplayPeaks(), peaks, false);
            int number = 0;
            for (St_AllelePeak *peak : peaks) {
                St_RowInfo row;
                row.Peak = peak;
                row.TableIndex = table->IndexOf(peak);
                row.Caption = std::to_string(++number);
                m_rows.push_back(std::move(row));
                // The row has to be in the list by now, because UpdatePeakRow finds it by
                // searching for the peak.
                UpdatePeakRow(peak);
            }
        }
    }
    PeakTableChanged();
}

int TAlleleChartFrame::RowOf(const St_AllelePeak *peak) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Peak == peak)
            return int(i);
    return -1;
}

// Writes the peak's texts and colours into its row. A null peak, or one without a row because its
// dye is hidden, is ignored, so the edit commands can call this without checking.
void TAlleleChartFrame::UpdatePeakRow(St_AllelePeak *peak)
{
    const int index = peak ? RowOf(peak) : -1;
    if (index < 0)
        return;
    St_RowInfo &row = m_rows[size_t(index)];
    peak->GetTableRow(row.Cells);
    row.Colours.assign(PeakTableColumnCount, OverlayColors::Black);
    // A deleted peak is grey throughout, so the dye and quality colours below must not be applied
    // to it.
    if (peak->Deleted) {
        row.Colours.assign(PeakTableColumnCount, OverlayColors::Grey);
        return;
    }
    row.Colours[ptcDye] = DyeChartColor(peak->Dye);
    if (row.Cells.size() > size_t(ptcQuality)) {
        const std::string &quality = row.Cells[ptcQuality];
        // The colour follows the text of the cell, so these words must match the ones the peak
        // writes into its row. Any other text stays black.
        if (quality == "Pass")
            row.Colours[ptcQuality] = OverlayColors::Green;
        else if (quality == "Check")
            row.Colours[ptcQuality] = CheckOrange;
        else if (quality == "Undetermined")
            row.Colours[ptcQuality] = OverlayColors::Red;
    }
}

// One line for each row, starting with its number, with tabs between the cells. Hidden columns are
// included, and there is no heading line.
std::string TAlleleChartFrame::CopyTableText() const
{
    std::string text;
    for (const St_RowInfo &row : m_rows) {
        text += row.Caption;
        for (const std::string &cell : row.Cells) {
            text += '\t';
            text += cell;
        }
        text += '\n';
    }
    return text;
}

std::vector<int> TAlleleChartFrame::ColumnWidths() const
{
    std::vector<std::string> titles;
    std::vector<int> widths;
    GetPeakTableColumns(titles, widths);
    // A hidden column keeps its place with width 0, so column indices mean the same whether or not
    // columns are hidden.
    for (size_t i = 0; i < widths.size() && i < PeakTableColumnVisible.size(); ++i)
        if (!PeakTableColumnVisible[i])
            widths[i] = 0;
    return widths;
}

void TAlleleChartFrame::ToggleColumn(int column)
{
    if (column < 0 || column >= PeakTableColumnCount)
        return;
    PeakTableColumnVisible[size_t(column)] = !PeakTableColumnVisible[size_t(column)];
    ApplyColumnVisibility();
    // The controller leaves out the chart it is given, as this one has just been brought up to
    // date. A chart with another kind of controller, or none, changes by itself.
    if (auto *group = dynamic_cast<ClTableChartController *>(GetController()))
        group->ApplyColumnVisibility(this);
}

// Returns true if the view had to move and false if the size was in view already. In the second
// case the callers repaint themselves.
bool TAlleleChartFrame::ScrollToSize(float size)
{
    double a = 0;
    double b = 0;
    GetHorizontalRange(a, b);
    if (size >= a && size <= b)
        return false;
    const double d = b - a;
    // The width of the view is kept and the size lands a tenth in from the side it came from. With
    // 100 to 200 in view, size 80 gives 70 to 170 and size 250 gives 160 to 260.
    if (size < a)
        Surface().SetAxisRange(HorizontalAxis(), size - 0.1 * d, size + 0.9 * d);
    else
        Surface().SetAxisRange(HorizontalAxis(), size - 0.9 * d, size + 0.1 * d);
    ChartScroll();
    return true;
}

// A peak with a row is selected through that row, so that table, chart and report stay together. A
// peak without one is just scrolled to. Null clears the selection.
void TAlleleChartFrame::SelectPeak(St_AllelePeak *peak)
{
    m_selectedPeak = peak;
    m_selectedSite = nullptr;
    if (!peak) {
        TableSelectionChanged(-1);
        RepaintChart();
        return;
    }
    const int row = RowOf(peak);
    if (row >= 0) {
        SelectRow(row);
        TableSelectionChanged(row);
        return;
    }
    if (!ScrollToSize(peak->Size))
        RepaintChart();
}

void TAlleleChartFrame::SelectAllele(St_PeakSite *site)
{
    // A peak and a site are not selected together, so choosing a site gives up the peak, and
    // SelectPeak does the reverse.
    m_selectedPeak = nullptr;
    m_selectedSite = site;
    if (!site || !ScrollToSize(site->GetSize()))
        RepaintChart();
    if (site)
        LocateSiteInReport(site);
}

void TAlleleChartFrame::SelectRow(int row)
{
    // A selection made here counts as coming from the table. PressAt, which also ends up here,
    // sets the flag again afterwards.
    m_fromChart = false;
    if (row < 0 || size_t(row) >= m_rows.size()) {
        m_selectedPeak = nullptr;
        m_peakSelected = false;
        RepaintChart();
        return;
    }
    m_selectedPeak = m_rows[size_t(row)].Peak;
    m_peakSelected = true;
    if (!ScrollToSize(m_selectedPeak->Size))
        RepaintChart();
    LocateInReport(m_selectedPeak);
}

// Finds the peak nearest to a pixel column, whatever its height, or null if none is close enough.
St_AllelePeak *TAlleleChartFrame::HitTest(int x) const
{
    const St_OverlayGeometry g = Geometry();
    if (!g.IsDrawable())
        return nullptr;
    // The reach is 0.3 base pairs but at least 4 pixels: 20 pixels per base pair give 6. The
    // comparison below is strict, so a peak exactly that far away is not hit, and of two equally
    // near peaks the one in the lower dye wins.
    const int tolerance = std::max(4, int(0.3 * g.PixelsPerBp() + 0.5));
    St_AllelePeak *best = nullptr;
    int bestDistance = tolerance;
    for (int dye = 0; dye < GetSeriesCount(); ++dye) {
        if (!IsDyeShown(dye))
            continue;
        for (St_AllelePeak *peak : GetDisplayPeaks()) {
            if (peak->Dye != dye)
                continue;
            const int distance = std::abs(g.XPixel(peak->Size) - x);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = peak;
            }
        }
    }
    return best;
}

bool TAlleleChartFrame::InPlot(int x, int y) const
{
    const St_SurfaceRect plot = Surface().GetPlotRect();
    return plot.Width >= 1 && x >= plot.Left && x <= plot.Right() && y >= plot.Top && y <= plot.Bottom();
}

bool TAlleleChartFrame::PressAt(int x, int y)
{
    if (!InPlot(x, y))
        return false;
    St_AllelePeak *hit = HitTest(x);
    if (hit)
        SelectPeak(hit);
    // Set after SelectPeak, which clears the flag on its way through SelectRow. MenuState reads it
    // to tell a click in the chart from one in the table, and allows inserting just after a click
    // that hit no peak.
    m_fromChart = true;
    m_peakSelected = hit != nullptr;
    return hit != nullptr;
}

void TAlleleChartFrame::SetRangeSelection(int x1, int x2)
{
    const St_SurfaceRect plot = Surface().GetPlotRect();
    // The two ends may come in either order and may lie outside the plot when the mouse was
    // dragged beyond it.
    m_rangeLeft = std::clamp(std::min(x1, x2), plot.Left, plot.Right());
    m_rangeRight = std::clamp(std::max(x1, x2), plot.Left, plot.Right());
    m_rangePeaks.clear();
    if (!HasRangeSelection())
        return;
    const St_OverlayGeometry g = Geometry();
    const double p = g.PixelsPerBp();
    if (p <= 0)
        return;
    // Turns pixels back into sizes: with an axis from 100, a plot starting at pixel 50 and 10
    // pixels per base pair, pixel 80 is size 103.
    const double from = g.AxisMin + (m_rangeLeft - plot.Left) / p;
    const double to = g.AxisMin + (m_rangeRight - plot.Left) / p;
    const int standardDye = GetSample() ? GetSample()->Status.StandardDye : -1;
    // Takes the peaks of shown dyes strictly between the two ends, and leaves out the standard dye
    // under the same rule as the bars.
    for (St_AllelePeak *peak : GetDisplayPeaks())
        if (IsDyeShown(peak->Dye) && (IncludeStandardDye || peak->Dye != standardDye) && peak->Size > from &&
            peak->Size < to)
            m_rangePeaks.push_back(peak);
    RepaintChart();
}

// Does not repaint. The edit commands that call it go on to PeaksChanged, which does.
void TAlleleChartFrame::ClearRangeSelection()
{
    m_rangeLeft = m_rangeRight = 0;
    m_rangePeaks.clear();
}

void TAlleleChartFrame::SetCurrentLocus(ClLocus *locus)
{
    m_currentLocus = locus;
    RepaintChart();
}

void TAlleleChartFrame::SetShowBinMarks(bool show)
{
    ShowBinMarks = show;
    RepaintChart();
}

TAlleleChartFrame::St_MenuState TAlleleChartFrame::MenuState() const
{
    St_MenuState state;
    const bool s = m_selectedPeak != nullptr;
    const bool d = s && m_selectedPeak->Deleted;
    const bool c = s && m_selectedPeak->Confirmed;
    const bool r = HasRangeSelection();
    int shown = 0;
    for (int dye = 0; dye < GetSeriesCount(); ++dye)
        shown += IsDyeShown(dye);
    state.EditAllele = s && !d && !r;
    state.EditComments = s && !r;
    // A new peak needs a position from a click in the chart and one definite dye, hence exactly
    // one channel may be shown.
    state.InsertAllele = m_fromChart && !s && shown == 1 && !r;
    // A range may hold deleted, confirmed and untouched peaks at once, so all four actions are
    // offered for it. For a single peak its own state decides.
    state.Delete = (s && !d) || r;
    state.Undelete = (s && d) || r;
    state.Confirm = (s && !d && !c) || r;
    state.Unconfirm = (s && !d && c) || r;
    state.TableItems = !m_fromChart;
    return state;
}

// A range with peaks in it goes before the selected peak. The state is checked here for the single
// peak alone, and an empty result tells the caller that there is nothing to do.
std::vector<St_AllelePeak *> TAlleleChartFrame::EditTargets(bool forDelete, bool forUndelete) const
{
    if (HasRangeSelection() && !m_rangePeaks.empty())
        return m_rangePeaks;
    if (!m_selectedPeak || (forDelete && m_selectedPeak->Deleted) || (forUndelete && !m_selectedPeak->Deleted))
        return {};
    return {m_selectedPeak};
}

St_PeakEditLog TAlleleChartFrame::PeakEditLog() const { return {}; }

// The common end of every edit. The listener gets a pointer into the caller's own list, which is
// valid during the call and not after it.
void TAlleleChartFrame::PeaksChanged(int kind, std::vector<St_AllelePeak *> &peaks)
{
    m_edited = true;
    RepaintChart();
    PeakTableChanged();
    if (OnPeaksChanged)
        OnPeaksChanged(this, kind, peaks.data(), int(peaks.size()));
    MarkProjectModified();
}

void TAlleleChartFrame::DeleteClick() { DeleteTargets(true); }

void TAlleleChartFrame::UndeleteClick() { DeleteTargets(false); }

void TAlleleChartFrame::DeleteTargets(bool del)
{
    const En_AlleleEditOperation kind = del ? aeDeleteAllele : aeUndeleteAllele;
    ClSample *sample = GetSample();
    if (!sample || !MayEditAlleles(kind))
        return;
    // A copy of the targets, needed because ClearRangeSelection empties the range before the list
    // is last used.
    std::vector<St_AllelePeak *> targets = EditTargets(del, !del);
    if (targets.empty())
        return;
    for (St_AllelePeak *peak : targets) {
        // When undeleting a range, peaks that are not deleted are passed over, and their rows need
        // no update.
        if (del)
            DeleteAllelePeak(*sample, *peak, Caller, PeakEditLog());
        else if (peak->Deleted)
            UndeleteAllelePeak(*sample, *peak, Caller, PeakEditLog());
        else
            continue;
        UpdatePeakRow(peak);
    }
    // The peaks of the active loci are collected again, since the deleted flags have just changed.
    sample->AlleleData.CollectActiveLocusPeaks();
    ClearRangeSelection();
    // Keeps the first deleted peak selected, so the menu offers to undelete it and its bar stays
    // on the chart.
    if (del)
        m_selectedPeak = targets.front();
    PeaksChanged(kind, targets);
}

// Needs a sample, which both callers check first. The peaks' current state is not looked at here.
void TAlleleChartFrame::ApplyConfirm(bool confirm, const std::vector<St_AllelePeak *> &targets)
{
    ClSample &sample = *GetSample();
    for (St_AllelePeak *peak : targets) {
        if (confirm)
            ConfirmAllelePeak(sample, *peak, Caller, PeakEditLog());
        else
            UnconfirmAllelePeak(sample, *peak, Caller, PeakEditLog());
        UpdatePeakRow(peak);
    }
}

void TAlleleChartFrame::ConfirmSelected(bool confirm)
{
    const uint8_t edit = confirm ? aeConfirmAllele : aeUnconfirmAllele;
    if (!GetSample() || !MayEditAlleles(edit))
        return;
    std::vector<St_AllelePeak *> targets = EditTargets(false, false);
    if (targets.empty())
        return;
    ApplyConfirm(confirm, targets);
    ClearRangeSelection();
    PeaksChanged(edit, targets);
}

void TAlleleChartFrame::ConfirmEvery(bool confirm)
{
    const uint8_t edit = confirm ? aeConfirmAllele : aeUnconfirmAllele;
    if (!GetSample() || !MayEditAlleles(edit))
        return;
    // Works from the table rows, so peaks of hidden dyes are not touched. Deleted peaks and those
    // already in the wanted state are left out.
    std::vector<St_AllelePeak *> targets;
    for (const St_RowInfo &row : m_rows)
        if (!row.Peak->Deleted && (row.Peak->Confirmed != 0) != confirm)
            targets.push_back(row.Peak);
    ApplyConfirm(confirm, targets);
    PeaksChanged(edit, targets);
    LocateInReport(m_selectedPeak);
}

void TAlleleChartFrame::ConfirmClick() { ConfirmSelected(true); }
void TAlleleChartFrame::UnconfirmClick() { ConfirmSelected(false); }
void TAlleleChartFrame::ConfirmAllClick() { ConfirmEvery(true); }
void TAlleleChartFrame::UnconfirmAllClick() { ConfirmEvery(false); }

void TAlleleChartFrame::EditAlleleClick()
{
    ClSample *sample = GetSample();
    if (!sample || !MayEditAlleles(aeEditAllele) || !m_selectedPeak || !g_alleleEditor)
        return;
    // The editor works on a copy, so cancelling leaves the peak as it was.
    St_AllelePeak edited = *m_selectedPeak;
    if (!g_alleleEditor(edited, sample->Panel, nullptr, false))
        return;
    St_AllelePeak &peak = *m_selectedPeak;
    // Called while the peak still has its old values, because the assignment below overwrites all
    // of them.
    EditAllelePeak(*sample, peak, edited.MarkerName, edited.AlleleName, Caller, PeakEditLog());
    // The link to the reference peak is read after the edit and put back after the assignment,
    // which would otherwise replace it with the one from the copy.
    St_AllelePeak *reference = peak.ReferencePeak;
    peak = edited;
    peak.ReferencePeak = reference;
    UpdatePeakRow(&peak);
    std::vector<St_AllelePeak *> touched{&peak};
    PeaksChanged(aeEditAllele, touched);
}

void TAlleleChartFrame::EditCommentsClick()
{
    ClSample *sample = GetSample();
    if (!sample || !MayEditAlleles(aeCommentAllele) || !m_selectedPeak || !g_commentEditor)
        return;
    // The editor gets the readable part of the stored comment. The peak itself is changed only
    // after the editor returns true.
    std::string text = GetCommentText(m_selectedPeak->Comment);
    if (!g_commentEditor(text))
        return;
    CommentAllelePeak(*sample, *m_selectedPeak, text, Caller, PeakEditLog());
    UpdatePeakRow(m_selectedPeak);
    std::vector<St_AllelePeak *> touched{m_selectedPeak};
    PeaksChanged(aeCommentAllele, touched);
}

// Creates a peak at a clicked pixel column in the first shown dye. It suggests marker and allele
// names from the panel, lets the user change them and then inserts the peak.
void TAlleleChartFrame::InsertAlleleClick(int x)
{
    ClSample *sample = GetSample();
    if (!sample || !MayEditAlleles(aeInsertAllele) || !g_alleleEditor)
        return;
    const int dye = [this] {
        for (int d = 0; d < GetSeriesCount(); ++d)
            if (IsDyeShown(d))
                return d;
        return -1;
    }();
    const St_OverlayGeometry g = Geometry();
    if (dye < 0 || !g.IsDrawable())
        return;
    const double size = g.AxisMin + (x - g.Plot.Left) / g.PixelsPerBp();
    St_AllelePeak peak;
    peak.Dye = dye;
    peak.Size = float(size);
    if (ClPanel *panel = sample->Panel) {
        for (int i = 0; i < panel->Loci.GetCount(); ++i) {
            ClLocus *locus = panel->Loci.GetItem(i);
            float low = 0;
            float high = 0;
            // The first marker of the same dye whose bins reach over the size gives the name, and
            // the search ends there. Markers without a bin extent are passed over.
            if (locus->DyeIndex != dye || !locus->GetBinExtent(low, high) || !(low < size && size < high))
                continue;
            peak.SetMarkerName(locus->GetMarkerTitle().c_str());
            for (int b = 0; b < locus->GetCount(); ++b) {
                const St_Allele *bin = locus->GetItem(b);
                // A bin at 120 with 0.5 to each side takes sizes between 119.5 and 120.5, both
                // ends excluded. The loop runs on, so where bins overlap the last match gives the
                // name.
                if (bin->Size - bin->Left_Binning < size && size < bin->Size + bin->Right_Binning)
                    peak.SetAlleleName(bin->GetLabel().c_str());
            }
            break;
        }
    }
    // Outside every bin the size rounded to a whole number serves as the name: 120.6 becomes 121.
    if (peak.AlleleName[0] == 0)
        peak.SetAlleleName(std::to_string(int(size + 0.5)).c_str());
    if (!g_alleleEditor(peak, sample->Panel, "Insert Allele Peak", true))
        return;
    const St_InsertOutcome outcome = InsertAllelePeak(*sample, peak, Caller);
    if (outcome.Result == En_InsertResult::OutOfRange) {
        if (g_warning)
            g_warning(OutOfDataRangeText);
        return;
    }
    if (!outcome.Peak)
        return;
    // The rows are rebuilt before the new peak is selected, because SelectPeak looks for its row.
    RebuildPeakTable();
    SelectPeak(outcome.Peak);
    std::vector<St_AllelePeak *> touched{outcome.Peak};
    PeaksChanged(aeInsertAllele, touched);
}

void TAlleleChartFrame::ViewHistoryClick()
{
    ClSample *sample = GetSample();
    if (!sample || !m_selectedPeak || !g_history)
        return;
    St_AlleleEditHistory *found = AllelePeakHistory(*sample, PeakEditLog(), *m_selectedPeak);
    if (!found)
        return;
    St_AlleleEditHistory &history = *found;
    // The records still belong to the history. The list just lends them to the dialog.
    std::vector<St_ABT_RecoverableOperationHistoryItem *> records;
    for (int i = 0; i < history.GetCount(); ++i)
        records.push_back(history.GetItem(i));
    // Made before the peak changes, from its present values. If nothing is chosen, the pointer
    // frees it on return.
    auto recovery = std::make_unique<St_AlleleEditHistoryItem>(aeRecover, Caller, *m_selectedPeak);
    auto *chosen = dynamic_cast<St_AlleleEditHistoryItem *>(g_history(records, recovery.get()));
    if (!chosen)
        return;
    // The old values are copied out before the history is changed, so nothing below depends on the
    // chosen record.
    const St_AllelePeak old = chosen->OldValue;
    // From here on the history holds the recovery record, which is why the pointer lets go of it.
    history.Add(recovery.release());
    St_AllelePeak &peak = *m_selectedPeak;
    // As with an edit, the peak's present link to its reference survives the return to the old
    // values.
    St_AllelePeak *reference = peak.ReferencePeak;
    peak = old;
    peak.ReferencePeak = reference;
    sample->AlleleData.CollectActiveLocusPeaks();
    UpdatePeakRow(&peak);
    std::vector<St_AllelePeak *> touched{&peak};
    PeaksChanged(aeEditAllele, touched);
}

// A chart that joins takes over the group's table mode and scaling. Other kinds of chart are added
// without them.
int ClTableChartController::AddChart(TParentChartFrame *chart)
{
    const int count = ClChartController::AddChart(chart);
    if (auto *allele = dynamic_cast<TAlleleChartFrame *>(chart)) {
        allele->SetTableMode(m_tableMode);
        allele->SetAutoYByAllele(m_autoYByAllele);
    }
    return count;
}

// Picks the allele charts out of the group, so the settings below pass over charts of other kinds.
std::vector<TAlleleChartFrame *> ClTableChartController::AlleleCharts() const
{
    std::vector<TParentChartFrame *> charts;
    GetCharts(charts);
    std::vector<TAlleleChartFrame *> out;
    for (TParentChartFrame *chart : charts)
        if (auto *allele = dynamic_cast<TAlleleChartFrame *>(chart))
            out.push_back(allele);
    return out;
}

void ClTableChartController::ApplyTableMode()
{
    for (TAlleleChartFrame *chart : AlleleCharts())
        chart->SetTableMode(m_tableMode);
}

void ClTableChartController::NextTableMode()
{
    // Goes through the modes 0, 1 and 2 and back to 0.
    m_tableMode = (m_tableMode + 1) % 3;
    ApplyTableMode();
}

void ClTableChartController::MatchChartHeights(TAlleleChartFrame *chart)
{
    for (TAlleleChartFrame *other : AlleleCharts())
        if (other != chart)
            other->SetChartHeight(chart->GetChartHeight());
}

void ClTableChartController::ApplyColumnVisibility(TAlleleChartFrame *chart)
{
    for (TAlleleChartFrame *other : AlleleCharts())
        if (other != chart)
            other->ApplyColumnVisibility();
}

// Every chart gets the new setting first. Then the group's current x range is read and set again,
// with no chart named as the sender, unless both kinds of automatic scaling are off.
void ClTableChartController::SetAutoYByAllele(bool on)
{
    m_autoYByAllele = on;
    for (TAlleleChartFrame *chart : AlleleCharts())
        chart->SetAutoYByAllele(on);
    if (on || GetAutoY()) {
        float from = 0;
        float to = 0;
        GetXRange(from, to);
        SetXRange(from, to, nullptr);
    }
}

// Applies the ranges from the axis settings and updates the caller's two flags to match the
// controller.
void ApplyAlleleAxisRanges(ClTableChartController &controller, const St_AxisRanges &ranges, bool &autoY,
                           bool &autoYByAllele)
{
    if (!ranges.SetY) {
        // Without fixed y limits some automatic scaling has to be on. Per-allele scaling is kept
        // if it was chosen, otherwise the ordinary one is switched on.
        if (!autoYByAllele) {
            autoY = true;
            controller.SetAutoY(true);
        }
        controller.SetXRange(float(ranges.XFrom), float(ranges.XTo), nullptr);
        return;
    }
    autoY = false;
    autoYByAllele = false;
    // Both kinds of automatic scaling go off before the ranges are set. With per-allele scaling
    // still on, each allele chart would refit its y axis and lose the limits given here.
    controller.SetAutoYByAllele(false);
    controller.SetAutoY(false);
    controller.SetAxisRanges(float(ranges.XFrom), float(ranges.XTo), float(ranges.YFrom), float(ranges.YTo));
}
