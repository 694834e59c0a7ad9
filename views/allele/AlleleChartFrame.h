#pragma once
// The chart of one sample at the allele stage: the sized traces on a
// base-pair axis with the panel's markers and bins, the allele labels under
// the plot and the peak table of the shown dyes; the selection of a peak or
// of an expected allele site, the range selection and the edits of calls.
// Headless: the Qt frame paints the overlay list and shows the table rows.

#include "model/base/PeakRecords.h"
#include "views/allele/AlleleOverlay.h"
#include "views/core/ChartController.h"
#include "views/core/RawDataCommands.h"
#include "views/core/SampleChartFrame.h"

#include <functional>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
class ClSample;
struct St_PeakEditLog;
struct St_PeakSite;
class TAlleleChartFrame;
class St_ABT_RecoverableOperationHistoryItem;

// (chart, edit kind, touched peaks, count): after every edit of calls.
using TPeaksChangedEvent = std::function<void(TAlleleChartFrame *, int, St_AllelePeak **, int)>;
// The allele editor: edits the peak in place; true on OK.
using TAlleleEditorHook = std::function<bool(St_AllelePeak &peak, ClPanel *panel, const char *caption, bool insert)>;
// The comment editor: edits the text in place; true on OK.
using TCommentEditorHook = std::function<bool(std::string &text)>;
// A warning box with the text.
using TWarningHook = std::function<void(const std::string &text)>;
// The edit-history view: the peak's records and its current value; the record
// to recover, or null.
using TEditHistoryHook = std::function<St_ABT_RecoverableOperationHistoryItem *(
    const std::vector<St_ABT_RecoverableOperationHistoryItem *> &records,
    const St_ABT_RecoverableOperationHistoryItem *current)>;
// Each returns the previous hook.
TEditHistoryHook SetEditHistoryHook(TEditHistoryHook hook);
TAlleleEditorHook SetAlleleEditorHook(TAlleleEditorHook hook);
TCommentEditorHook SetCommentEditorHook(TCommentEditorHook hook);
TWarningHook SetChartWarningHook(TWarningHook hook);

class TAlleleChartFrame : public TSampleChartFrame {
public:
    static constexpr const char *Caller = "AlleleChart";

    struct St_RowInfo {
        St_AllelePeak *Peak = nullptr;
        int TableIndex = -1;
        std::string Caption;              // number within the dye
        std::vector<std::string> Cells;   // the 15 peak-table cells
        std::vector<TColorValue> Colours; // text colour per cell
    };

    // Which commands of the edit menu apply now.
    struct St_MenuState {
        bool EditAllele = false, EditComments = false, InsertAllele = false, Delete = false, Undelete = false,
             Confirm = false, Unconfirm = false, TableItems = false;
    };

    explicit TAlleleChartFrame(IChartSurface &surface);

    bool CalcYRange(int &yMin, int &yMax) override;
    void GetXRange(float &from, float &to) override;
    void ZoomIn() override;
    void ZoomOut() override;
    void SetAxisRange(double xMin, double xMax, double yMin, double yMax) override;
    void ShowChannels(const char *flags, int count) override;
    bool SetData(ClSample *sample) override;
    void UpdateView() override;
    // The chart's own pan, box zoom and undo zoom, with the Y fit by alleles.
    void ChartScrolled();
    void ChartZoomUndone(const void *sender);

    virtual bool IsPeakShown(const St_AllelePeak *peak) const;
    // -1 pass, 0 check, 1 undetermined or unknown with a panel.
    virtual int GetPeakClass(const St_AllelePeak *peak) const;
    virtual St_AllelePeakTable *GetPeakTable() const;
    virtual const std::vector<St_AllelePeak *> &GetDisplayPeaks() const;
    // Where the edits of GetPeakTable()'s peaks are recorded: the sample's own
    // histories unless a chart edits a table of its own.
    virtual St_PeakEditLog PeakEditLog() const;
    virtual void DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out);
    // 0 chart only, 1 chart and table, 2 table only; negative re-applies.
    virtual void SetTableMode(int mode);
    int GetTableMode() const { return m_tableMode; }

    // --- overlays ---
    St_OverlayGeometry Geometry() const;
    // Everything drawn over the traces; the margin the label rows need is
    // written to bottomMarginPercent (-1: leave it).
    TOverlayList BuildOverlay(const ITextMetrics &metrics, double &bottomMarginPercent);
    void DrawPeakBars(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) const;
    // Returns the bottom margin in percent (-1: leave it).
    double DrawAlleleLabels(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) const;
    // Size, height, area and score boxes in the "Peak Top" and "Peak Right" positions.
    void DrawPeakLabels(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) const;
    // The dye letters of SNaPshot projects over their peaks.
    void DrawBaseLetters(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out) const;
    // The first shown dye that is not the standard dye (unless included); -1.
    int LabelDye() const;
    // Scales up the weaker markers of the dye over points [from, to).
    void MagnifyMarkers(int from, int to, int dye);
    const std::vector<int> &MarkerMultipliers() const { return m_multipliers; }

    // --- peak table ---
    void RebuildPeakTable();
    void UpdatePeakRow(St_AllelePeak *peak);
    const std::vector<St_RowInfo> &Rows() const { return m_rows; }
    int RowOf(const St_AllelePeak *peak) const;
    // Row number then the 15 cells, tab-separated, one line per row.
    std::string CopyTableText() const;
    // Column visibility: flag i shows column i + 1 with its default width.
    std::vector<int> ColumnWidths() const;
    // Toggles the column flag and applies it here and on the group's charts.
    void ToggleColumn(int column);
    virtual void ApplyColumnVisibility() { PeakTableChanged(); }

    // --- selection ---
    bool ScrollToSize(float size);
    void SelectPeak(St_AllelePeak *peak);
    void SelectAllele(St_PeakSite *site);
    // A row picked in the table (-1 deselects).
    void SelectRow(int row);
    St_AllelePeak *GetSelectedPeak() const { return m_selectedPeak; }
    St_PeakSite *GetSelectedSite() const { return m_selectedSite; }
    // The peak under the pixel x of a press, or null.
    St_AllelePeak *HitTest(int x) const;
    // Whether the pixel lies in the plot (a plot under 1 pixel wide holds none).
    bool InPlot(int x, int y) const;
    // A press in the plot: selects the peak under it; true when one was hit.
    bool PressAt(int x, int y);
    bool SelectionFromChart() const { return m_fromChart; }

    // --- range selection (pixels) ---
    void SetRangeSelection(int x1, int x2);
    void ClearRangeSelection();
    bool HasRangeSelection() const { return m_rangeRight > m_rangeLeft; }
    const std::vector<St_AllelePeak *> &RangePeaks() const { return m_rangePeaks; }
    int RangeLeft() const { return m_rangeLeft; }
    int RangeRight() const { return m_rangeRight; }

    // --- edits ---
    St_MenuState MenuState() const;
    void DeleteClick();
    void UndeleteClick();
    void ConfirmClick();
    void UnconfirmClick();
    void ConfirmAllClick();
    void UnconfirmAllClick();
    void EditAlleleClick();
    void EditCommentsClick();
    // Insert at the axis value of the pixel x (the last press).
    void InsertAlleleClick(int x);
    // The selected peak's history; a chosen record's old value is recovered
    // and the recovery appended to the history.
    void ViewHistoryClick();
    bool IsEdited() const { return m_edited; }

    // Height of the chart above the table, in pixels (0 headless).
    virtual int GetChartHeight() const { return 0; }
    virtual void SetChartHeight(int height) {}

    void SetAutoYByAllele(bool on) { m_autoYByAllele = on; }
    bool GetAutoYByAllele() const { return m_autoYByAllele; }
    void SetCurrentLocus(ClLocus *locus);
    ClLocus *GetCurrentLocus() const { return m_currentLocus; }
    void SetShowBinMarks(bool show);
    // The display name with its " -- Allelic Ladder" or " -- Call Size
    // Failed" suffix and the colour of the title (0 none, 1 blue, 2 red).
    int TitleSuffixKind() const { return m_titleKind; }

    TPeaksChangedEvent OnPeaksChanged;
    bool DrawMarkerBoxes = true;
    bool DrawPeakBarsAndLabels = true;
    bool AssignedPeaksOnly = false;
    bool IncludeStandardDye = false;
    bool ShowBinMarks = true;
    bool ShowSiteMark = true;
    // False when the horizontal axis shows no labels: marker boxes then stand right above the plot.
    bool AxisLabelsShown = true;

protected:
    // Chart height in pixels (for the label margin); the Qt frame overrides.
    virtual int ChartPixelHeight() const { return Surface().GetPlotRect().Height; }
    // The table rows or columns changed.
    virtual void PeakTableChanged() {}
    // The table's selected row changed by program.
    virtual void TableSelectionChanged(int row) {}
    // Layout of chart and table for the mode.
    virtual void ApplyTableLayout(int mode) {}
    // The current allele report follows a peak or a site.
    virtual void LocateInReport(St_AllelePeak *peak) {}
    virtual void LocateSiteInReport(St_PeakSite *site) {}
    // After the sample's table changed by an edit.
    void PeaksChanged(int kind, std::vector<St_AllelePeak *> &peaks);

private:
    bool IsDyeShown(int dye) const { return IsSeriesActive(dye); }
    bool AutoYAny() const { return GetAutoY() || m_autoYByAllele; }
    std::vector<St_AllelePeak *> EditTargets(bool forDelete, bool forUndelete) const;
    // Deletes (del) or undeletes the edit targets.
    void DeleteTargets(bool del);
    void ApplyConfirm(bool confirm, const std::vector<St_AllelePeak *> &targets);
    // Confirms or unconfirms the edit targets, or every shown peak not yet in that state.
    void ConfirmSelected(bool confirm);
    void ConfirmEvery(bool confirm);

    bool m_fromChart = false;
    bool m_peakSelected = false;
    bool m_edited = false;
    std::vector<St_RowInfo> m_rows;
    int m_rangeLeft = 0;
    int m_rangeRight = 0;
    std::vector<St_AllelePeak *> m_rangePeaks;
    bool m_autoYByAllele = false;
    int m_tableMode = 0;
    St_AllelePeak *m_selectedPeak = nullptr;
    St_PeakSite *m_selectedSite = nullptr;
    ClLocus *m_currentLocus = nullptr;
    std::vector<int> m_multipliers;
    int m_titleKind = 0;
};

// A group of allele charts sharing the chart/table mode and auto-Y by alleles.
class ClTableChartController : public ClChartController {
public:
    int AddChart(TParentChartFrame *chart) override;
    void ApplyTableMode();
    void NextTableMode();
    int GetTableMode() const { return m_tableMode; }
    // The other allele charts take the chart height of the given one.
    void MatchChartHeights(TAlleleChartFrame *chart);
    // The other allele charts take the column flags of the given one.
    void ApplyColumnVisibility(TAlleleChartFrame *chart);
    void SetAutoYByAllele(bool on);
    bool GetAutoYByAllele() const { return m_autoYByAllele; }
    std::vector<TAlleleChartFrame *> AlleleCharts() const;

private:
    int m_tableMode = 0;
    bool m_autoYByAllele = false;
};

// The set-axis dialog's result in the allele view. Without Y: auto-Y is
// switched on unless auto-Y by alleles is, then the X range is applied. With
// Y: both auto fits off and the four ranges applied. The flags are the menu's
// check marks, in and out.
void ApplyAlleleAxisRanges(ClTableChartController &controller, const St_AxisRanges &ranges, bool &autoY,
                           bool &autoYByAllele);
