/*
 * Supplies the data behind a review of size calibration: a sortable score table, statistics on the
 * standard's disabled sizes, and the geometry of charts and plots. ClCalibrationReview::Build
 * makes the columns first, then one row per sample, the statistics, their grid texts and last the
 * sort. A row holds a sample index and no pointer, so sorting can move rows while SampleOfRow
 * still finds the sample. Size columns and statistics take their order from the first sample's
 * standard. After a sample changes, RefreshSample rebuilds its row and the statistics without
 * sorting again.
 */
#include "editors/calibration/CalibrationReview.h"

#include "analysis/core/Interpolation.h"
#include "analysis/text/TextConvert.h"
#include "app/project/SampleArray.h"
#include "model/sample/ProjectHooks.h"
#include "panels/model/SizeStandard.h"
#include "security/core/AccessRights.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::string SizeText(float size) { return FloatToText(size, 1); }

std::string SizeCaption(float size) { return SizeText(size) + " bps"; }

// One digit after the point in exponent form keeps tiny variances readable: 0.0123 becomes
// "1.2e-02", where SizeText would give "0.0".
std::string ExponentText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1e", double(value));
    return buffer;
}

// The standard's disabled sizes, in the order of its disabled list.
std::vector<float> DisabledSizes(const ClSizeStandard *standard)
{
    // Indexes outside the standard's size list are skipped, and a null standard gives an empty
    // list, so callers need no check of their own.
    std::vector<float> sizes;
    if (!standard)
        return sizes;
    for (int32_t index : standard->DisabledList)
        if (index >= 0 && size_t(index) < standard->Sizes.size())
            sizes.push_back(standard->Sizes[size_t(index)]);
    return sizes;
}

// The size of the peak linked to disabled size k, or null.
const float *LinkedSize(const ClSample &sample, size_t k)
{
    const auto &links = sample.AlleleData.StandardLinks;
    if (k >= links.size() || !links[k])
        return nullptr;
    // Points into the linked peak, so it is valid only as long as that peak is; callers use it at
    // once and don't keep it.
    return &links[k]->Size;
}

int ScoreValue(const std::string &text)
{
    try {
        return TextToInt(text);
    } catch (const EStringToIntegerConvertError &) {
        // Text that is no number sorts below any score above -1000, so such rows come first in
        // ascending order.
        return -1000;
    }
}

} // namespace

// The first sample's standard stands for the whole array. The result is null when there are no
// samples, and may be null when the first sample has none.
const ClSizeStandard *ReviewedStandard(const ClSampleArray &samples)
{
    if (samples.GetCount() == 0)
        return nullptr;
    return samples.GetItem(0)->SizeStandard;
}

St_DisabledSizeStatistics ComputeDisabledSizeStatistics(const ClSampleArray &samples)
{
    St_DisabledSizeStatistics statistics;
    const size_t n = DisabledSizes(ReviewedStandard(samples)).size();
    statistics.Mean.assign(n, 0.0f);
    statistics.Variance.assign(n, 0.0f);
    statistics.Maximum.assign(n, 0.0f);
    // The extremes start beyond the expected sizes, 0 for the maximum and 10000 for the minimum,
    // so the first peak replaces both. A size without any linked peak keeps these start values.
    statistics.Minimum.assign(n, 10000.0f);
    std::vector<std::vector<float>> collected(n);
    for (int i = 0; i < samples.GetCount(); ++i) {
        const ClSample &sample = *samples.GetItem(i);
        // Disabled samples count in neither the mean and variance nor the extremes, though they
        // still have a row in the table.
        if (sample.Status.Disabled)
            continue;
        for (size_t k = 0; k < n; ++k)
            if (const float *size = LinkedSize(sample, k)) {
                collected[k].push_back(*size);
                statistics.Maximum[k] = std::max(statistics.Maximum[k], *size);
                statistics.Minimum[k] = std::min(statistics.Minimum[k], *size);
            }
    }
    // MeanAndVariance returns the variance and fills the mean through its last argument.
    for (size_t k = 0; k < n; ++k)
        statistics.Variance[k] =
            MeanAndVariance(collected[k].data(), int(collected[k].size()), statistics.Mean[k]);
    return statistics;
}

std::vector<std::vector<std::string>> DisabledSizeGridTexts(const ClSizeStandard *standard,
                                                            const St_DisabledSizeStatistics &statistics)
{
    const std::vector<float> sizes = DisabledSizes(standard);
    // Statistics computed for another number of disabled sizes give an empty grid, which also
    // keeps the loop below within the vectors.
    if (sizes.empty() || statistics.Mean.size() != sizes.size())
        return {};
    // The second row holds the variance (n - 1), which stored reports show too.
    std::vector<std::vector<std::string>> grid = {
        {"DISABLED SIZE"}, {"STD AVG"}, {"VARIANCE"}, {"STD MAX-MIN"}};
    for (size_t k = 0; k < sizes.size(); ++k) {
        grid[0].push_back(SizeCaption(sizes[k]));
        grid[1].push_back(SizeText(statistics.Mean[k]));
        grid[2].push_back(ExponentText(statistics.Variance[k]));
        // With no linked peak the difference is 0 - 10000; the lower bound of 0 shows it as "0.0".
        grid[3].push_back(SizeText(std::max(0.0f, statistics.Maximum[k] - statistics.Minimum[k])));
    }
    return grid;
}

// maxRows limits the rows that fit the client height, not the rows in total. Seven charts with at
// most 3 columns and 2 rows in 900 x 600 give 3 columns, 3 rows and charts of 300 x 300, so the
// third row lies below the visible area.
St_ChartGridLayout LayoutChartGrid(int chartCount, int maxColumns, int maxRows, int clientWidth, int clientHeight)
{
    St_ChartGridLayout layout;
    if (chartCount <= 0 || maxColumns <= 0 || maxRows <= 0)
        return layout;
    layout.Columns = std::min(maxColumns, chartCount);
    // Rounds up: 7 charts in 3 columns give (7 + 2) / 3 = 3 rows.
    layout.Rows = (chartCount + layout.Columns - 1) / layout.Columns;
    layout.ChartHeight = clientHeight / std::min(layout.Rows, maxRows);
    layout.ChartWidth = clientWidth / layout.Columns;
    // Charts lower than 10 pixels make the layout invalid, but its numbers are filled in all the
    // same, so callers should look at Valid. A count or limit of zero or less returns the default
    // layout earlier.
    layout.Valid = layout.ChartHeight >= 10 && clientWidth >= 10;
    return layout;
}

St_ChartPlace ChartPlaceAt(const St_ChartGridLayout &layout, int clientWidth, int position)
{
    if (layout.Columns <= 0)
        return {};
    // Multiplying before dividing spreads the rounding over the columns: at a width of 1001 with 3
    // columns the third chart starts at 2002 / 3 = 667, where twice the chart width of 333 would
    // give 666.
    return {clientWidth * (position % layout.Columns) / layout.Columns, layout.ChartHeight * (position / layout.Columns),
            layout.ChartWidth, layout.ChartHeight};
}

int ChartRowTop(const St_ChartGridLayout &layout, int position)
{
    if (layout.Columns <= 0 || position < 0)
        return 0;
    // The division comes first and drops the remainder, which gives the row: position 5 in 3
    // columns of height 300 is row 1, with its top at 300.
    return position / layout.Columns * layout.ChartHeight;
}

// Sizes arrive in tenths of a base pair and leave in base pairs. Both arrays must hold count
// values; a count of zero or less returns the default plot without reading them.
St_CalibrationPlot PlanCalibrationPlot(const float *scans, const float *tenths, int count)
{
    St_CalibrationPlot plot;
    if (count <= 0)
        return plot;
    double scanLow = scans[0], scanHigh = scans[0];
    double sizeLow = tenths[0] / 10.0, sizeHigh = sizeLow;
    for (int i = 0; i < count; ++i) {
        const double size = tenths[i] / 10.0;
        plot.Scans.push_back(scans[i]);
        plot.Sizes.push_back(size);
        scanLow = std::min(scanLow, double(scans[i]));
        scanHigh = std::max(scanHigh, double(scans[i]));
        sizeLow = std::min(sizeLow, size);
        sizeHigh = std::max(sizeHigh, size);
    }
    // Both margins are a share of the highest value, not of the span. Scans from 1000 to 5000 give
    // an axis from 750 to 5250, and sizes from 50 to 500 one from 10 to 540. The lower end can
    // fall below zero, as with sizes from 20 to 500, where it is -20.
    plot.ScanMinimum = scanLow - 0.05 * scanHigh;
    plot.ScanMaximum = 1.05 * scanHigh;
    plot.SizeMinimum = sizeLow - 0.08 * sizeHigh;
    plot.SizeMaximum = 1.08 * sizeHigh;
    return plot;
}

St_CalibrationPlot PlanCalibrationPlot(const ClSample &sample)
{
    std::vector<float> scans, tenths;
    for (const St_Point &point : sample.MatchedPoints) {
        scans.push_back(float(point.x));
        tenths.push_back(float(point.y));
    }
    return PlanCalibrationPlot(scans.data(), tenths.data(), int(scans.size()));
}

const std::vector<St_CalibrationHelpEntry> &CalibrationHelpEntries()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid. The second text of an entry carries HTML markup and needs a view that renders
    // it.
    static const std::vector<St_CalibrationHelpEntry> entries = {
        {"Zoom In", "<font color='red'>Draw a box</font> from left to right while holding the left mouse."},
        {"Zoom Out", "<font color='red'>Draw a box</font> from right to left while holding the left mouse."},
        {"Scroll Graphics", "<font color='red'>Move mouse</font> left or right while holding the right mouse."},
        {"", ""},
        {"Add a Peak", "<font color='red'>Right click</font> at the peak center and select 'Add',<br>Or "
                       "<font color='red'>hold Shift key and draw a box </font> with the top and bottom lines "
                       "covering the peak top."},
        {"Add Peaks", "<font color='red'>Hold Shift key and draw a box </font> with the top and bottom lines "
                      "covering the peak tops. Please don\u2019t cover the noise portion."},
        {"Delete a Peak", "<font color='red'>Right click</font> at the peak and select 'Delete Peak'."},
        {"", ""},
        {"Set a Size Value", "<font color='red'>Right click</font> at the peak and select 'Fix Size' (or double "
                             "click on the peak) to input the size such as 300 bps. The program will redo size "
                             "call according to the current fixed size peaks"},
        {"Auto Calibration", "<font color='red'>Right click</font> and select 'Update Calibration' to do size peak "
                             "match with the current selected peaks."},
        {"Manual Calibration", "Click at the toolbar icon of 'Manual Calibration' to input/change all of the sizes"},
    };
    return entries;
}

void ClChangedSamples::Add(ClSample *sample)
{
    if (!sample)
        return;
    if (!Contains(sample))
        m_samples.push_back(sample);
    // Outside the test on purpose of the list: a repeated change to a listed sample adds no second
    // entry but still marks the project modified.
    MarkProjectModified();
}

bool ClChangedSamples::Contains(const ClSample *sample) const
{
    return std::find(m_samples.begin(), m_samples.end(), sample) != m_samples.end();
}

int CompareScoreRows(const St_ScoreRow &a, const St_ScoreRow &b, int column, bool ascending)
{
    // Column 0 is the running number and has no order of its own. It and columns missing from
    // either row compare equal, so the stable sort leaves such rows where they are.
    if (column <= 0 || size_t(column) >= a.Cells.size() || size_t(column) >= b.Cells.size())
        return 0;
    int order;
    if (column == ClCalibrationReview::ScoreColumn)
        order = ScoreValue(a.Cells[size_t(column)]) - ScoreValue(b.Cells[size_t(column)]);
    else
        order = std::strcoll(a.Cells[size_t(column)].c_str(), b.Cells[size_t(column)].c_str());
    // Only the sign matters to SortBy. Equal rows give 0 in both directions and therefore keep
    // their relative order when the direction is reversed.
    return ascending ? order : -order;
}

void ClCalibrationReview::Build()
{
    // A rebuild starts a new list of changed samples; whoever needs the old list must read it
    // before calling Build.
    m_changed.Clear();
    m_columns = {{"No.", 30}, {"Sample Name", 130}, {"Score", 40}};
    const ClSizeStandard *standard = m_samples ? ReviewedStandard(*m_samples) : nullptr;
    // Has to come before the rows, because BuildRow makes one size cell for each column after the
    // first three.
    for (float size : DisabledSizes(standard))
        m_columns.push_back({SizeCaption(size), 58});
    m_listWidth = ListMargin;
    for (const St_ScoreColumn &column : m_columns)
        m_listWidth += column.Width;
    m_rows.clear();
    if (m_samples)
        for (int i = 0; i < m_samples->GetCount(); ++i) {
            St_ScoreRow row;
            row.SampleIndex = i;
            BuildRow(row, *m_samples->GetItem(i));
            m_rows.push_back(std::move(row));
        }
    m_statistics = m_samples ? ComputeDisabledSizeStatistics(*m_samples) : St_DisabledSizeStatistics();
    m_grid = DisabledSizeGridTexts(standard, m_statistics);
    // Sorts in whichever direction was last in use, since only ClickColumn changes it, and
    // renumbers the rows.
    SortBy(ScoreColumn);
}

void ClCalibrationReview::BuildRow(St_ScoreRow &row, const ClSample &sample) const
{
    // The number is the sample's place in the array, which holds only until the rows are sorted.
    // assign also drops the old cells, so an existing row can be built again.
    row.Cells.assign(1, std::to_string(row.SampleIndex + 1));
    row.Cells.push_back(sample.GetDisplayName(false));
    row.Cells.push_back(std::to_string(sample.Status.SizeCallScore));
    // Column k shows disabled size k - 3, so column 3 takes link 0. A size without a linked peak
    // gets an empty cell, which keeps later cells under their columns.
    for (size_t k = 3; k < m_columns.size(); ++k) {
        const float *size = LinkedSize(sample, k - 3);
        row.Cells.push_back(size ? SizeText(*size) : std::string());
    }
}

bool ClCalibrationReview::ClickColumn(int column)
{
    if (column == NumberColumn || column < 0 || size_t(column) >= m_columns.size())
        return false;
    // A second click on the same column reverses the order; a click on another column keeps the
    // current direction. False means that nothing was sorted.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    SortBy(column);
    return true;
}

void ClCalibrationReview::SortBy(int column)
{
    m_sortColumn = column;
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const St_ScoreRow &a, const St_ScoreRow &b) {
        return CompareScoreRows(a, b, m_sortColumn, m_ascending) < 0;
    });
    Renumber();
}

// Numbers follow the position on screen, so the top row is 1 after every sort. The link to the
// sample is SampleIndex, which stays unchanged.
void ClCalibrationReview::Renumber()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].Cells[0] = std::to_string(i + 1);
}

int ClCalibrationReview::RowOfSample(const ClSample *sample) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (SampleOfRow(int(i)) == sample)
            return int(i);
    return -1;
}

ClSample *ClCalibrationReview::SampleOfRow(int row) const
{
    if (!m_samples || row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    const int index = m_rows[size_t(row)].SampleIndex;
    // The index is checked against the array as it is now, because samples may have been removed
    // since the rows were built.
    return index >= 0 && index < m_samples->GetCount() ? m_samples->GetItem(index) : nullptr;
}

// Disabled wins over current here, so a disabled current sample has a grey row. TitleColor tests
// in the opposite order and shows the same sample in red.
En_ReviewColor ClCalibrationReview::RowColor(int row) const
{
    const ClSample *sample = SampleOfRow(row);
    if (sample && sample->Status.Disabled)
        return En_ReviewColor::Grey;
    return sample && sample == m_current ? En_ReviewColor::Red : En_ReviewColor::Black;
}

En_ReviewColor ClCalibrationReview::TitleColor(const ClSample *sample) const
{
    if (sample && sample == m_current)
        return En_ReviewColor::Red;
    return sample && sample->Status.Disabled ? En_ReviewColor::Grey : En_ReviewColor::Blue;
}

void ClCalibrationReview::RefreshSample(const ClSample *sample)
{
    const int row = RowOfSample(sample);
    if (row < 0)
        return;
    St_ScoreRow &entry = m_rows[size_t(row)];
    // BuildRow would put the sample's array position here; the number shown is kept because the
    // row does not move.
    const std::string number = entry.Cells[0];
    BuildRow(entry, *sample);
    entry.Cells[0] = number;
    m_statistics = ComputeDisabledSizeStatistics(*m_samples);
    m_grid = DisabledSizeGridTexts(ReviewedStandard(*m_samples), m_statistics);
}

bool ClCalibrationReview::MarkFailed(int row)
{
    ClSample *sample = SampleOfRow(row);
    // The access right is asked for only once the row is known to have a sample, and nothing is
    // changed when it is denied.
    if (!sample || !MayEditCalibration())
        return false;
    sample->Status.SizeCallScore = 0;
    sample->Disable(FailedReason, 0);
    // The cell is updated by hand so that the table agrees with the new score without a call to
    // BuildRow; the row keeps its place until the next sort.
    m_rows[size_t(row)].Cells[ScoreColumn] = "0";
    MarkSampleChanged(sample);
    return true;
}

bool ClCalibrationReview::MayEditCalibration() { return CheckAccessRight(EditCalibrationOperation, true); }

void ClCalibrationReview::MarkSampleChanged(ClSample *sample) { m_changed.Add(sample); }
