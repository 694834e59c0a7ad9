/*
 * Draws the traces of several samples over each other in one chart, as a 2D stack with an offset
 * per sample or with 3D depth. LoadSamples creates one series per sample and dye; later changes of
 * samples, dyes or drawing mode go through UpdateOverlay, which fills, activates and shifts the
 * series. Row checks stay pending until btnOKClick copies them into m_sampleChosen, whereas dye
 * checks act at once. The line list must be refilled before colours and depth are worked out,
 * because both depend on its length. Changed tells the owner which controls to refresh.
 */
#include "views/overlay/OverlayView.h"

#include "analysis/text/TextConvert.h"
#include "app/project/ProgressModel.h"
#include "app/shell/ErrorReport.h"
#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "views/core/DyeTables.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

std::string FileNameOf(const ClSample &sample)
{
    return std::filesystem::path(sample.Path).filename().string();
}

// The 2D offset added after each chosen sample, from the last one up.
double OffsetStep(int position, float largest)
{
    // At position 50 with a largest value of 1000 the step is 525. At position 100 it is 1050, a
    // little more than the highest peak, so neighbouring traces stand clear of each other.
    return position * static_cast<double>(largest) * 0.0105;
}

} // namespace

int OverlayDepthPercent(int percent, int lines)
{
    // More lines give more depth, up to the limit: 10 percent with 3 lines gives 6, while 40
    // percent with 20 lines would give 160 and is held at 100. No lines counts as one.
    return std::clamp(percent * std::max(lines, 1) / 5, 0, 100);
}

QColor OverlayLineHue(int j, int lines)
{
    // The callers' j runs from 1 to lines, so three lines get hues of about 120, 239 and 359
    // degrees. The check on lines avoids a division by zero.
    const float hue = lines > 0 ? 359.0f * static_cast<float>(j) / static_cast<float>(lines) : 0.0f;
    float r = 0, g = 0, b = 0;
    HsvToRgb(r, g, b, hue, 1.0f, 255.0f);
    return QColor(std::clamp(static_cast<int>(r), 0, 255), std::clamp(static_cast<int>(g), 0, 255),
                  std::clamp(static_cast<int>(b), 0, 255));
}

ClOverlayView::ClOverlayView(ClSample3DOverlayChart &frame) : m_frame(frame)
{
    g_ProgramPosition = 1;
    ClChartModel &chart = m_frame.ChartModel();
    chart.SetDepthOverActiveSeries(true);
    chart.SetBackColor(Qt::white);
    chart.SetBackWallColor(Qt::white);
    chart.SetTitle("Overlay View");
    chart.SetTitleVisible(false);
    chart.SetView3D(false);
    // Room above the plot for the marker boxes of the first dye.
    chart.SetMargins(1, 5, 2, 2);
    chart.OnMouseDown = [this](St_ChartMouseEvent &event) { ChartMouseDown(event); };
    chart.OnMouseMove = [this](St_ChartMouseEvent &event) { ChartMouseMove(event); };
    chart.OnMouseUp = [this](St_ChartMouseEvent &event) { ChartMouseUp(event); };
    chart.OnClickSeries = [this](ClChartSeries *series, int, St_ChartMouseEvent &event) {
        ChartClickSeries(series, event);
    };
    chart.OnUndoZoom = [this] { ChartUndoZoom(); };
    chart.OnBeforeDrawAxes = [this](QPainter &painter) { DrawPanelMarkers(painter); };
    chart.OnAfterDraw = [this](QPainter &painter) { DrawFileNames(painter); };
}

// The handlers capture this view, but the chart belongs to the frame, which is only held by
// reference and can outlive the view. Clearing them keeps the chart from calling into a destroyed
// object.
ClOverlayView::~ClOverlayView()
{
    ClChartModel &chart = m_frame.ChartModel();
    chart.OnMouseDown = nullptr;
    chart.OnMouseMove = nullptr;
    chart.OnMouseUp = nullptr;
    chart.OnClickSeries = nullptr;
    chart.OnUndoZoom = nullptr;
    chart.OnBeforeDrawAxes = nullptr;
    chart.OnAfterDraw = nullptr;
}

void ClOverlayView::Changed(unsigned what)
{
    if (OnControlsChanged)
        OnControlsChanged(what);
}

int ClOverlayView::SeriesIndexOf(int sample, int dye) const
{
    // Series are numbered backwards, so the first sample's first dye has the highest index. With 3
    // samples and 4 dyes, sample 0 dye 0 is 11 and sample 2 dye 3 is 0. Both arguments must be
    // within their counts.
    return m_dyeCount * (m_sampleCount - sample) - dye - 1;
}

const float *ClOverlayView::DyeRow(int sample, int dye, int &count) const
{
    // The returned pointer refers to the sample's own matrix and is not a copy. A sample with
    // fewer dyes than the first one gives null and a count of 0, so loops bounded by the count
    // never read it.
    const ClMatrix<float> &m = m_samples[static_cast<std::size_t>(sample)]->GetData(StageAllele).Traces.GetMatrix();
    if (dye >= m.GetRowCount()) {
        count = 0;
        return nullptr;
    }
    count = m.GetColCount();
    return m.GetRow(dye);
}

void ClOverlayView::LoadSamples(const std::vector<ClSample *> &samples)
{
    g_ProgramPosition = 11;
    m_samples.clear();
    // Null entries are dropped here, which lets the other methods dereference m_samples without a
    // test.
    for (ClSample *sample : samples)
        if (sample)
            m_samples.push_back(sample);
    m_sampleCount = static_cast<int>(m_samples.size());
    if (m_sampleCount == 0)
        return;
    // The first sample decides the dye count for the whole view; DyeRow copes with samples that
    // have fewer rows.
    m_dyeCount = std::min(ViewDyeCount, m_samples.front()->GetData(StageAllele).Traces.GetRowCount());
    m_largestPointCount = 0;
    for (const ClSample *sample : m_samples)
        m_largestPointCount = std::max(m_largestPointCount, sample->GetData(StageAllele).Traces.GetColCount());

    m_edited = false;
    m_frame.AutoFit = true;
    // The highlighted series belongs to the previous load, and HighlightLine would otherwise still
    // change its pen.
    m_highlighted = nullptr;
    m_activePage = 0;
    m_sampleChosen.assign(static_cast<std::size_t>(m_sampleCount), false);
    m_dyeShown.assign(static_cast<std::size_t>(m_dyeCount), false);
    if (m_dyeCount > 0)
        m_dyeShown[0] = true;
    m_shownDyeCount = 1;

    m_frame.CreateSeries(m_sampleCount * m_dyeCount);
    // No series has points yet. UpdateOverlay copies them when a line is first shown, so lines
    // that are never shown cost no copying.
    m_filled.assign(static_cast<std::size_t>(m_sampleCount * m_dyeCount), false);
    for (int k = 0; k < m_sampleCount; ++k)
        for (int d = 0; d < m_dyeCount; ++d) {
            ClFastLineSeries *series = m_frame.GetSeries(SeriesIndexOf(k, d));
            series->SetTitle(QString::fromStdString(FileNameOf(*m_samples[static_cast<std::size_t>(k)]) + "-Color " +
                                                    GetDyeName(d)));
            series->SetColor(OverlayDyeColor(d));
            series->SetTag(m_samples[static_cast<std::size_t>(k)]);
        }
    // Nothing is shown yet: the first overlay sets the whole X range.
    m_frame.ChartModel().BottomAxis().SetMinMax(0, 0);

    m_dyeItems.clear();
    for (int d = 0; d < m_dyeCount; ++d) {
        St_OverlayDyeItem item;
        item.Caption = GetDyeName(d);
        item.Image = d;
        item.Tag = d;
        item.Checked = m_dyeShown[static_cast<std::size_t>(d)];
        m_dyeItems.push_back(item);
    }
    m_dyeButtonImage = 0;
    FillSampleList();
    FillMarkerCombo();
    m_lineRows.clear();
    m_lineRowTexts.clear();
    m_selectedLine = -1;
    // All bits are set, so the owner refreshes every group of controls.
    Changed(~0u);
    g_ProgramPosition = 99;
}

// Rebuilds the pending checks from the applied choice, which is how btnCancelClick discards
// unconfirmed edits.
void ClOverlayView::FillSampleList()
{
    m_sampleRows.clear();
    m_rowChecked.clear();
    for (int k = 0; k < m_sampleCount; ++k) {
        m_sampleRows.push_back(FileNameOf(*m_samples[static_cast<std::size_t>(k)]));
        m_rowChecked.push_back(m_sampleChosen[static_cast<std::size_t>(k)]);
    }
    Changed(OverlayViewSampleList);
}

void ClOverlayView::FillMarkerCombo()
{
    // Entry 0 is "NONE" with a null locus. Both vectors must stay parallel, because cbMarkerChange
    // uses the item index to find the locus.
    m_markerItems.assign(1, "NONE");
    m_markerLoci.assign(1, nullptr);
    if (const ClPanel *panel = m_samples.front()->Panel)
        for (int i = 0; i < panel->Loci.GetCount(); ++i) {
            ClLocus *locus = panel->Loci.GetItem(i);
            m_markerItems.push_back(locus->GetMarkerTitle());
            m_markerLoci.push_back(locus);
        }
    m_markerIndex = 0;
    Changed(OverlayViewMarkers);
}

// Compares pending checks with the applied choice row by row, so checking a row and unchecking it
// again leaves the view unedited. Both vectors hold one entry per sample.
void ClOverlayView::UpdateEdited()
{
    m_edited = false;
    for (std::size_t row = 0; row < m_rowChecked.size(); ++row)
        if (m_rowChecked[row] != m_sampleChosen[row])
            m_edited = true;
    Changed(OverlayViewButtons);
}

void ClOverlayView::SetRowChecked(int row, bool checked)
{
    if (row < 0 || row >= static_cast<int>(m_rowChecked.size()))
        return;
    m_rowChecked[static_cast<std::size_t>(row)] = checked;
    UpdateEdited();
}

// Rows outside the list are skipped, and the list is refreshed once for the whole batch.
void ClOverlayView::CheckRows(const std::vector<int> &rows, bool checked)
{
    for (int row : rows)
        if (row >= 0 && row < static_cast<int>(m_rowChecked.size()))
            m_rowChecked[static_cast<std::size_t>(row)] = checked;
    Changed(OverlayViewSampleList);
    UpdateEdited();
}

void ClOverlayView::CheckAllRows(bool checked)
{
    std::fill(m_rowChecked.begin(), m_rowChecked.end(), checked);
    Changed(OverlayViewSampleList);
    UpdateEdited();
}

// The order matters: the choice decides the line list, the list length decides the hues and the 3D
// depth, and UpdateOverlay draws the result. The checks then equal the applied choice, so the
// edited flag is cleared.
void ClOverlayView::btnOKClick()
{
    ApplySampleSelection();
    FillLineList();
    ApplyLineColors();
    UpdateOverlay();
    m_edited = false;
    Changed(OverlayViewButtons);
}

void ClOverlayView::btnCancelClick()
{
    FillSampleList();
    m_edited = false;
    Changed(OverlayViewButtons);
}

void ClOverlayView::ApplySampleSelection()
{
    int chosen = 0;
    bool warned = false;
    for (std::size_t row = 0; row < m_rowChecked.size(); ++row) {
        bool take = m_rowChecked[row];
        // Rows are taken from the top until the limit is reached. Later checked rows are unchecked
        // in the list as well, so that it matches what is shown, and the message appears only
        // once.
        if (take && chosen >= MaxOverlaySamples) {
            m_rowChecked[row] = false;
            take = false;
            if (!warned) {
                ShowMessage("Only " + std::to_string(MaxOverlaySamples) + " samples can be open in overlay view!",
                            "Plexotrace Overlay", En_MsgIcon::Warning);
                warned = true;
            }
        }
        m_sampleChosen[row] = take;
        if (take)
            ++chosen;
    }
    Changed(OverlayViewSampleList);
}

void ClOverlayView::FillLineList()
{
    m_lineRows.clear();
    m_lineRowTexts.clear();
    ForEachShownLine([this](int k, int d) {
        const int index = SeriesIndexOf(k, d);
        // Each row keeps its series index, which links a list row to its line for highlighting and
        // clicks. The row is added before the text is made, so the numbering starts at 1.
        m_lineRows.push_back(index);
        m_lineRowTexts.push_back(std::to_string(m_lineRows.size()) + ". " +
                                 m_frame.GetSeries(index)->GetTitle().toStdString());
    });
    m_selectedLine = -1;
    Changed(OverlayViewLineList);
}

void ClOverlayView::ApplyLineColors()
{
    const int lines = static_cast<int>(m_lineRows.size());
    if (lines == 0)
        return;
    int j = 0;
    ForEachShownLine([&](int k, int d) {
        // Raised before use, so j equals the number shown in the line list.
        ++j;
        m_frame.GetSeries(SeriesIndexOf(k, d))->SetColor(UseDyeColor ? OverlayDyeColor(d) : OverlayLineHue(j, lines));
    });
}

void ClOverlayView::ApplyDyeSelection()
{
    bool changed = false;
    // The work below is done only if a check really differs from the applied state; the dye
    // controls are refreshed in either case.
    for (std::size_t d = 0; d < m_dyeItems.size() && d < m_dyeShown.size(); ++d)
        if (m_dyeShown[d] != m_dyeItems[d].Checked) {
            m_dyeShown[d] = m_dyeItems[d].Checked;
            changed = true;
        }
    Changed(OverlayViewDyes);
    if (changed) {
        FillLineList();
        ApplyLineColors();
        UpdateOverlay();
    }
}

void ClOverlayView::ShiftLines(int sample, float offset)
{
    for (int d = 0; d < m_dyeCount; ++d) {
        if (!m_dyeShown[static_cast<std::size_t>(d)])
            continue;
        ClFastLineSeries *series = m_frame.GetSeries(SeriesIndexOf(sample, d));
        int count = 0;
        const float *row = DyeRow(sample, d, count);
        // A series whose points do not match the row, such as one not filled yet, is left alone,
        // since its X values could not be reused.
        if (count != series->Count())
            continue;
        std::vector<double> ys(static_cast<std::size_t>(count));
        // The shift starts from the sample's own values and not from the plotted ones, so repeated
        // shifts do not add up and an offset of 0 restores the original trace.
        for (int n = 0; n < count; ++n)
            ys[static_cast<std::size_t>(n)] = static_cast<double>(row[n]) + offset;
        series->SetPoints(series->XValues(), std::move(ys));
    }
}

void ClOverlayView::UpdateOverlay()
{
    if (m_sampleCount == 0)
        return;
    const ClRunCursorSetup busy;
    ClChartModel &chart = m_frame.ChartModel();
    // Everything is switched off first and the chosen lines on again below. Lines that drop out
    // keep their points for the next time.
    for (int i = 0; i < m_frame.GetSeriesCount(); ++i)
        m_frame.GetSeries(i)->SetActive(false);
    ForEachShownLine([this](int k, int d) {
        const int index = SeriesIndexOf(k, d);
        ClFastLineSeries *series = m_frame.GetSeries(index);
        if (!m_filled[static_cast<std::size_t>(index)]) {
            int count = 0;
            const float *row = DyeRow(k, d, count);
            std::vector<double> xs(static_cast<std::size_t>(count)), ys(static_cast<std::size_t>(count));
            for (int n = 0; n < count; ++n) {
                // Ten points make one X unit: point 250 lies at 25.0.
                xs[static_cast<std::size_t>(n)] = n * 0.1;
                ys[static_cast<std::size_t>(n)] = row[n];
            }
            series->SetPoints(std::move(xs), std::move(ys));
            m_filled[static_cast<std::size_t>(index)] = true;
        }
        series->SetActive(true);
    });
    ClChartAxis &bottom = chart.BottomAxis();
    // An empty axis, as LoadSamples leaves it, gets the full width of the longest sample. Any
    // other range is kept, so a zoom survives a change of samples or dyes.
    if (bottom.GetMinimum() + 0.00001 > bottom.GetMaximum())
        bottom.SetMinMax(0, m_largestPointCount * 0.1);
    m_largestValue = 0;
    chart.SetView3D(m_show3D);
    if (m_show3D) {
        Set3DPercent(m_trackPosition);
        // In 3D the depth separates the lines, so offsets left over from 2D are taken out.
        for (int k = 0; k < m_sampleCount; ++k)
            if (m_sampleChosen[static_cast<std::size_t>(k)])
                ShiftLines(k, 0);
    } else {
        // The largest value covers only the lines shown and must be known before the first offset
        // is computed.
        ForEachShownLine([this](int k, int d) {
            int count = 0;
            const float *row = DyeRow(k, d, count);
            for (int n = 0; n < count; ++n)
                m_largestValue = std::max(m_largestValue, row[n]);
        });
        double offset = 0;
        // The last chosen sample sits on the zero line and each one before it is a step higher.
        // With a step of 105, three chosen samples get 210, 105 and 0 from first to last.
        for (int k = m_sampleCount - 1; k >= 0; --k) {
            if (!m_sampleChosen[static_cast<std::size_t>(k)])
                continue;
            ShiftLines(k, static_cast<float>(offset));
            offset += OffsetStep(m_trackPosition, m_largestValue);
        }
    }
    m_frame.AutoFitY();
}

void ClOverlayView::Set3DPercent(int position)
{
    const int lines = static_cast<int>(m_lineRows.size());
    // The more lines there are, the more slowly the slider acts: 20 lines give a step of 3, so
    // position 15 becomes 15 / 3 + 1 = 6, and the chart gets 6 * 20 / 5 = 24. Position 0 is
    // treated as 1.
    const int step = lines / 9 + 1;
    m_trackPageSize = step;
    m_3DPercent = std::min(100, static_cast<int>(std::trunc(std::max(position, 1) / static_cast<double>(step) + 1)));
    m_frame.ChartModel().Set3DPercent(OverlayDepthPercent(m_3DPercent, lines));
    Changed(OverlayViewDepth);
}

void ClOverlayView::ShowOnlyDye(int dye)
{
    for (St_OverlayDyeItem &item : m_dyeItems)
        item.Checked = item.Tag == dye;
    m_dyeButtonImage = dye;
    m_shownDyeCount = 1;
    ApplyDyeSelection();
}

void ClOverlayView::OnColorClick(int dye)
{
    if (dye < 0 || dye >= static_cast<int>(m_dyeItems.size()))
        return;
    St_OverlayDyeItem &item = m_dyeItems[static_cast<std::size_t>(dye)];
    item.Checked = !item.Checked;
    // The count follows each toggle. With exactly one dye left the button shows that dye's image,
    // otherwise, even with none, the image for several dyes.
    m_shownDyeCount += item.Checked ? 1 : -1;
    m_dyeButtonImage = OverlayImageSeveralDyes;
    if (m_shownDyeCount == 1)
        for (const St_OverlayDyeItem &shown : m_dyeItems)
            if (shown.Checked)
                m_dyeButtonImage = shown.Image;
    ApplyDyeSelection();
}

void ClOverlayView::miShowAllClick()
{
    for (St_OverlayDyeItem &item : m_dyeItems)
        item.Checked = true;
    m_dyeButtonImage = OverlayImageSeveralDyes;
    m_shownDyeCount = m_dyeCount;
    ApplyDyeSelection();
}

void ClOverlayView::miHideAllClick()
{
    for (St_OverlayDyeItem &item : m_dyeItems)
        item.Checked = false;
    m_dyeButtonImage = OverlayImageSeveralDyes;
    m_shownDyeCount = 0;
    ApplyDyeSelection();
}

void ClOverlayView::tbShowDyeClick()
{
    if (m_dyeItems.empty())
        return;
    // With a single dye shown, the next one follows and the last wraps to the first: of 5 dyes, 4
    // leads to 0. With none or several shown, the first dye is taken.
    int next = 0;
    if (m_shownDyeCount == 1)
        for (std::size_t d = 0; d < m_dyeItems.size(); ++d)
            if (m_dyeItems[d].Checked)
                next = static_cast<int>((d + 1) % m_dyeItems.size());
    ShowOnlyDye(next);
}

void ClOverlayView::cbMarkerChange(int index)
{
    if (index < 0 || index >= static_cast<int>(m_markerItems.size()))
        return;
    m_markerIndex = index;
    ClChartModel &chart = m_frame.ChartModel();
    if (ClLocus *locus = m_markerLoci[static_cast<std::size_t>(index)]) {
        // A locus whose dye is outside the view leaves the dye selection alone; only the X range
        // moves.
        if (locus->DyeIndex >= 0 && locus->DyeIndex < m_dyeCount)
            ShowOnlyDye(locus->DyeIndex);
        float lo = 0, hi = 0;
        locus->GetRange(lo, hi);
        // A tenth of the locus width is added on either side: 100 to 200 is shown as 90 to 210.
        const double margin = (hi - lo) * 0.1;
        chart.BottomAxis().SetMinMax(std::trunc(lo - margin), std::trunc(hi + margin));
    } else {
        chart.UndoZoom();
    }
    m_frame.AutoFitY();
    Changed(OverlayViewMarkers);
}

void ClOverlayView::cbShow3DClick(bool checked)
{
    m_show3D = checked;
    if (checked) {
        m_trackPosition = 15;
        m_offsetLabel = " 3D Percent ";
        // In 3D the slider handler called below sets only the depth, so the lines are redrawn here
        // to lose their 2D offsets. In 2D that handler redraws them itself.
        UpdateOverlay();
    } else {
        m_trackPosition = 0;
        m_offsetLabel = " 2D Offset  ";
    }
    tbOverlay3DPercentChange(m_trackPosition);
}

void ClOverlayView::tbOverlay3DPercentChange(int position)
{
    m_trackPosition = std::clamp(position, 0, 100);
    m_percentText = std::to_string(m_trackPosition);
    m_frame.ChartModel().SetView3D(m_show3D);
    // A new depth needs no new points, but a new 2D offset changes the Y values of the shown lines
    // and so takes a full update.
    if (m_show3D) {
        Set3DPercent(m_trackPosition);
    } else {
        m_trackPageSize = 1;
        UpdateOverlay();
    }
    Changed(OverlayViewDepth);
}

// Text that is no integer gives a message and false, and the slider stays where it was. A number
// out of range is accepted and limited, so "150" acts as 100.
bool ClOverlayView::edOverlay3DPercentKeyPress(const std::string &text)
{
    int value = 0;
    try {
        value = TextToInt(text);
    } catch (const EConvertError &) {
        ShowMessage("Please enter an integer", "", En_MsgIcon::Warning);
        return false;
    }
    tbOverlay3DPercentChange(std::clamp(value, 0, 100));
    return true;
}

void ClOverlayView::miAutoYClick()
{
    AutoY = !AutoY;
    m_frame.AutoFit = AutoY;
    if (AutoY)
        m_frame.AutoFitY();
    Changed(OverlayViewConfig);
}

void ClOverlayView::miMouseZoomClick()
{
    MouseZoom = !MouseZoom;
    m_frame.ChartModel().SetZoomEnabled(MouseZoom);
    Changed(OverlayViewConfig);
}

void ClOverlayView::miShowGridClick()
{
    ShowGrid = !ShowGrid;
    for (En_AxisPosition axis :
         {En_AxisPosition::Left, En_AxisPosition::Right, En_AxisPosition::Top, En_AxisPosition::Bottom})
        m_frame.ChartModel().Axis(axis).SetGridVisible(ShowGrid);
    Changed(OverlayViewConfig);
}

void ClOverlayView::miUseDyeColorClick()
{
    UseDyeColor = !UseDyeColor;
    ApplyLineColors();
    UpdateOverlay();
    Changed(OverlayViewConfig);
}

void ClOverlayView::miShowPanelClick()
{
    ShowPanel = !ShowPanel;
    UpdateOverlay();
    m_frame.ChartModel().Invalidate();
    Changed(OverlayViewConfig);
}

void ClOverlayView::miShowFileNamesin2DClick()
{
    ShowFileNames = !ShowFileNames;
    // The names are painted after the chart and change no series, so a repaint is enough.
    m_frame.ChartModel().Invalidate();
    Changed(OverlayViewConfig);
}

void ClOverlayView::HighlightLine(int row)
{
    // The old line gets its thin pen back first, so at most one line is thick. A row outside the
    // list, such as -1, just removes the highlight.
    if (m_highlighted)
        m_highlighted->SetPenWidth(1);
    m_highlighted = nullptr;
    if (row >= 0 && row < static_cast<int>(m_lineRows.size())) {
        m_highlighted = m_frame.GetSeries(m_lineRows[static_cast<std::size_t>(row)]);
        m_highlighted->SetPenWidth(2);
    }
}

void ClOverlayView::ChartClickSeries(ClChartSeries *series, St_ChartMouseEvent &event)
{
    // Only a click with Ctrl held selects a line; other clicks keep the chart's default handling.
    // A series missing from the line list is ignored.
    if (!(event.Modifiers & Qt::ControlModifier) || !series)
        return;
    const int index = m_frame.ChartModel().IndexOfSeries(series);
    const auto found = std::find(m_lineRows.begin(), m_lineRows.end(), index);
    if (found == m_lineRows.end())
        return;
    event.CancelDefault = true;
    m_selectedLine = static_cast<int>(found - m_lineRows.begin());
    m_activePage = 1;
    HighlightLine(m_selectedLine);
    Changed(OverlayViewLineList);
}

void ClOverlayView::ChartMouseDown(St_ChartMouseEvent &)
{
    m_mouseDown = true;
    // Automatic fitting is off while the button is held; ChartMouseUp sets it back to the AutoY
    // setting.
    m_frame.AutoFit = false;
}

void ClOverlayView::ChartMouseMove(St_ChartMouseEvent &)
{
    if (m_mouseDown)
        m_mouseMoved = true;
}

void ClOverlayView::ChartMouseUp(St_ChartMouseEvent &)
{
    m_frame.AutoFit = AutoY;
    // Only a press followed by movement leads to a new fit, so a plain click leaves the Y range as
    // it is.
    if (m_mouseDown && m_mouseMoved)
        m_frame.AutoFitY();
    m_mouseDown = false;
    m_mouseMoved = false;
}

void ClOverlayView::ChartUndoZoom()
{
    // Returns to the width of the longest loaded sample, chosen or not: 5000 points give 0 to 500.
    m_frame.ChartModel().BottomAxis().SetMinMax(0, m_largestPointCount * 0.1);
}

void ClOverlayView::DrawPanelMarkers(QPainter &painter)
{
    // The first sample's panel supplies the markers for the whole view, so without it nothing is
    // drawn.
    if (m_lineRows.empty() || !ShowPanel || m_samples.empty() || !m_samples.front()->Panel)
        return;
    const ClPanel &panel = *m_samples.front()->Panel;
    for (int i = 0; i < panel.Loci.GetCount(); ++i) {
        ClLocus *locus = panel.Loci.GetItem(i);
        // The range test comes before the lookup because the dye index of a locus may lie outside
        // m_dyeShown.
        if (locus->DyeIndex >= 0 && locus->DyeIndex < m_dyeCount && m_dyeShown[static_cast<std::size_t>(locus->DyeIndex)])
            m_frame.DrawLocusBox(painter, *locus);
    }
}

void ClOverlayView::DrawFileNames(QPainter &painter)
{
    // In 3D the samples have no offset baselines that the names could sit on.
    if (m_show3D || !ShowFileNames || m_lineRows.empty())
        return;
    const ClChartModel &chart = m_frame.ChartModel();
    const St_PlotRect plot = chart.GetPlotRect();
    // The saved state is restored at the end, so the font and pen set here do not affect later
    // painting.
    painter.save();
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics(font);
    // This walk must match the offset loop in UpdateOverlay, with the same order, step and largest
    // value, or the names would drift away from their traces.
    double offset = 0;
    for (int k = m_sampleCount - 1; k >= 0; --k) {
        if (!m_sampleChosen[static_cast<std::size_t>(k)])
            continue;
        const int y = chart.Axis(En_AxisPosition::Left).CalcPosValue(offset);
        // The name sits on its sample's baseline.
        if (y > plot.Top && y <= plot.Bottom)
            painter.drawText(plot.Left + 5, y - metrics.descent(),
                             QString::fromStdString(m_samples[static_cast<std::size_t>(k)]->GetDisplayName(false)));
        offset += OffsetStep(m_trackPosition, m_largestValue);
    }
    painter.restore();
}
