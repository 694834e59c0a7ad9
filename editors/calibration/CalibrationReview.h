#pragma once
// The calibration review without its window: the score list of the samples
// with the sizes measured at the standard's disabled fragments, the
// statistics over those sizes, the chart grid's layout, marking samples
// failed and the list of the samples the review changed.

#include <string>
#include <vector>

class ClSample;
class ClSampleArray;
class ClSizeStandard;

// Operation of the rights check that guards every calibration edit.
inline constexpr int EditCalibrationOperation = 10;

// Colours of list rows and chart titles.
enum class En_ReviewColor { Black, Red, Grey, Blue };

struct St_ScoreColumn {
    std::string Caption;
    int Width = 0;
};

// One sample's row: cells in column order ("No.", file name, score, one per
// disabled size).
struct St_ScoreRow {
    int SampleIndex = -1; // position in the sample list
    std::vector<std::string> Cells;
};

// Per disabled size of the first sample's standard: the mean, the variance
// (n - 1), the largest and the smallest size measured there over the samples
// that are not disabled.
struct St_DisabledSizeStatistics {
    std::vector<float> Mean;
    std::vector<float> Variance;
    std::vector<float> Maximum;
    std::vector<float> Minimum;
};

// The standard of the list's first sample, or null.
const ClSizeStandard *ReviewedStandard(const ClSampleArray &samples);
St_DisabledSizeStatistics ComputeDisabledSizeStatistics(const ClSampleArray &samples);
// The texts of the statistics grid, rows of disabled count + 1 cells; empty
// when the standard has no disabled size.
std::vector<std::vector<std::string>> DisabledSizeGridTexts(const ClSizeStandard *standard,
                                                            const St_DisabledSizeStatistics &statistics);
inline constexpr int StatisticsCaptionWidth = 120;
inline constexpr int StatisticsColumnWidth = 68;

// The grid of small charts: at most the maximum columns side by side, at
// most the maximum rows filling the visible height, further rows below.
struct St_ChartGridLayout {
    int Columns = 0;
    int Rows = 0;
    int ChartWidth = 0;
    int ChartHeight = 0;
    // False when there is nothing to place or no room (below 10 pixels).
    bool Valid = false;
};
struct St_ChartPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
St_ChartGridLayout LayoutChartGrid(int chartCount, int maxColumns, int maxRows, int clientWidth, int clientHeight);
// The place of the chart at a position of the list's order.
St_ChartPlace ChartPlaceAt(const St_ChartGridLayout &layout, int clientWidth, int position);
// The scroll offset that puts the chart row of the position at the top.
int ChartRowTop(const St_ChartGridLayout &layout, int position);

// The layout settings of the chart grid ("Options").
struct St_ChartGridSettings {
    static constexpr int Lowest = 1;
    static constexpr int Highest = 5;
    int MaxRows = 3;
    int MaxColumns = 3;
    bool AutoSizeFit = true;
};

// The points of a small calibration chart (scan, size in base pairs) and
// its axes.
struct St_CalibrationPlot {
    std::vector<double> Scans;
    std::vector<double> Sizes;
    double ScanMinimum = 0;
    double ScanMaximum = 0;
    double SizeMinimum = 0;
    double SizeMaximum = 0;
};
// Sizes in tenths of a base pair; empty for count <= 0.
St_CalibrationPlot PlanCalibrationPlot(const float *scans, const float *tenths, int count);
St_CalibrationPlot PlanCalibrationPlot(const ClSample &sample);

// The help menu's entries; an empty title is a separator.
struct St_CalibrationHelpEntry {
    const char *Title;
    const char *Text;
};
const std::vector<St_CalibrationHelpEntry> &CalibrationHelpEntries();
inline constexpr const char *CalibrationHelpCaption = "Calibration Action Help";

// The samples whose calibration or status the review changed, each once, in
// the order of their first change; every change marks the project modified.
class ClChangedSamples {
public:
    void Clear() { m_samples.clear(); }
    void Add(ClSample *sample);
    bool Contains(const ClSample *sample) const;
    bool Empty() const { return m_samples.empty(); }
    const std::vector<ClSample *> &Samples() const { return m_samples; }

private:
    std::vector<ClSample *> m_samples;
};

class ClCalibrationReview {
public:
    static constexpr int NumberColumn = 0;
    static constexpr int NameColumn = 1;
    static constexpr int ScoreColumn = 2;
    static constexpr const char *FailedReason = "Size Call Failed";
    static constexpr int ListMargin = 5;

    explicit ClCalibrationReview(ClSampleArray *samples) : m_samples(samples) {}

    ClSampleArray *Samples() const { return m_samples; }

    // Empties the changed samples, builds the columns, rows and statistics
    // and sorts by score in the current direction (highest first at start).
    void Build();

    const std::vector<St_ScoreColumn> &Columns() const { return m_columns; }
    // The rows in the list's current order, numbered 1, 2, ...
    const std::vector<St_ScoreRow> &Rows() const { return m_rows; }
    // Width of the score panel: the margin plus every column's width.
    int ListWidth() const { return m_listWidth; }
    const St_DisabledSizeStatistics &Statistics() const { return m_statistics; }
    const std::vector<std::vector<std::string>> &StatisticsGrid() const { return m_grid; }

    // A click on a column header: "No." does nothing (false); the column of
    // the last sort turns the direction, any other keeps it.
    bool ClickColumn(int column);
    void SortBy(int column);
    int SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_ascending; }

    int RowOfSample(const ClSample *sample) const;
    ClSample *SampleOfRow(int row) const;

    ClSample *Current() const { return m_current; }
    void SetCurrent(ClSample *sample) { m_current = sample; }
    En_ReviewColor RowColor(int row) const;
    En_ReviewColor TitleColor(const ClSample *sample) const;

    // The row's cells and the statistics again from the sample.
    void RefreshSample(const ClSample *sample);

    // "Mark As Failed" on the sample of the row: after the rights check, the
    // score becomes 0 and the sample is disabled as failed. False when
    // refused or without such a row.
    bool MarkFailed(int row);
    // The rights check of "Unmark Failed", which recalibrates the current sample.
    static bool MayEditCalibration();

    void MarkSampleChanged(ClSample *sample);
    const ClChangedSamples &Changed() const { return m_changed; }

    St_ChartGridSettings Layout;

private:
    void BuildRow(St_ScoreRow &row, const ClSample &sample) const;
    void Renumber();

    ClSampleArray *m_samples;
    ClSample *m_current = nullptr;
    std::vector<St_ScoreColumn> m_columns;
    std::vector<St_ScoreRow> m_rows;
    int m_listWidth = 0;
    St_DisabledSizeStatistics m_statistics;
    std::vector<std::vector<std::string>> m_grid;
    int m_sortColumn = -1;
    bool m_ascending = false;
    ClChangedSamples m_changed;
};

// Compares two rows for the list's sort: nothing (0) for "No." or a column
// past the last; names as locale strings, scores as integers (-1000 for a
// text that is not one), other columns as locale strings; negated when
// descending.
int CompareScoreRows(const St_ScoreRow &a, const St_ScoreRow &b, int column, bool ascending);
