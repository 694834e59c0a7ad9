#pragma once
// The allele report without its window: it collects the project's samples,
// builds the table of its style (Allele List, Marker Table, Bin Table, Peak
// Table, Allele Count) into a report grid with one cell object per cell,
// sorts, copies and saves it, moves its cursor, follows the viewer's and
// runs the peak and bin-column commands. The window shows the grid.

#include "reports/allele/AlleleReportSettings.h"
#include "reports/allele/ReportGrid.h"

#include "model/base/PointerArray.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ClProject;
class ClSample;
class ClLocus;
struct St_AllelePeak;

// What the report asks the viewer to show when a cell is opened, and what
// it reports when its cursor moves: the cell's sample, peak, site, marker and dye.
struct St_ReportCursor {
    ClSample *Sample = nullptr;
    St_AllelePeak *Peak = nullptr;
    St_PeakSite *Site = nullptr;
    ClLocus *Marker = nullptr;
    int Dye = -1;
    int OpenMode = 0; // 2: open another chart
};

// Sort by marker: the negated counts of doubtful and of check peaks, and the
// lowest score of the accepted peaks.
struct St_MarkerScore {
    int Doubtful = 0;
    int Checks = 0;
    float LowestScore = 10000.0f;
    bool operator>(const St_MarkerScore &o) const;
};

class ClAlleleReport {
public:
    static constexpr int DyeFlagCount = 5;
    static constexpr const char *CallerText = "AlleleReport";

    ClAlleleReport();
    virtual ~ClAlleleReport() = default;
    ClAlleleReport(const ClAlleleReport &) = delete;
    ClAlleleReport &operator=(const ClAlleleReport &) = delete;

    // Attaching forgets the previous project; the marker filter is the viewer's marker.
    void AttachProject(ClProject *project, ClLocus *viewerMarker = nullptr);
    void DetachProject();
    ClProject *GetProject() const { return Project; }

    virtual int CollectSamples();
    // The analysis type's style unless the user chose another one while the project has a panel.
    void ChooseStyle();
    // Row order from the collected samples, then the table.
    void RefreshReport();
    virtual void BuildReport();
    // Rebuild, optionally sorting first and keeping the scroll position and selection.
    void UpdateReport(bool resort, bool keepPosition);
    void SortReport();
    // A module's report whose rows are not one per sample sorts its own rows.
    virtual void SortByColumn(int col, bool ascending);
    bool SortByMarker(bool ascending, std::vector<int> &rowOrder);
    // Copies the viewer's dye flags (channels 0 to 4) and rebuilds; clears the marker filter.
    void UpdateDyeVisibility(const std::array<bool, DyeFlagCount> &flags);
    void SetMarkerFilter(ClLocus *marker);
    ClLocus *GetMarkerFilter() const { return MarkerFilter; }
    virtual bool SamplesInColumns() const;
    virtual const std::vector<St_AllelePeak *> &GetSamplePeaks(ClSample *sample) const;
    bool IsRejectedLowScore(const St_AllelePeak &peak) const;

    // The header lines of a save; a module's report writes its own.
    virtual void WriteHeader(std::ostream &out) const;
    // The text of a save: the header lines, then the whole table as CopyText gives it.
    std::string GetReportText() const;
    std::string CopySelection() const;
    // The report's key in its file names ("AlleleReport").
    virtual std::string ReportKey() const { return "AlleleReport"; }
    // The project's path without the extension of its file name, with "_" and the key.
    virtual std::string GetDefaultFileName() const;
    // Written atomically, with CR LF line ends when CrLfLineEnds is set; false
    // with the reason on failure.
    bool SaveReport(const std::string &path, std::string &error) const;

    // Cell navigation.
    St_AlleleCellData *GetCellObject(int row, int col) const;
    void SetCurrentCell(int col, int row);
    // Opens the current cell in the viewer (double-click, Enter, Alt+arrows).
    void OpenCurrentCell(bool newChart);
    // 1 left, 2 right, 3 up, 4 down; then opens the cell.
    void MoveCurrentCell(int direction);
    // The viewer selected a sample or a peak (null) / a called allele at a site.
    void LocateCell(ClSample *sample, St_AllelePeak *peak);
    void LocateSiteCell(ClSample *sample, St_PeakSite *site);
    // The marker of the cell (its own, or that of its column's header).
    ClLocus *MarkerAt(int col, int row) const;

    // Peak commands on the selection; true when something changed.
    bool DeletePeaks();
    bool ConfirmPeaks();
    // On the current cell: a bin site without a peak.
    bool CanInsertPeak() const;
    bool InsertPeak();
    // Removes the shown sites of the selected columns (rows when vertical).
    bool DeleteBinSites();
    // Replaces the bin sites after the bin-column dialog, then rebuilds.
    void ReplaceBinSites(const ClPointerArray<St_BinSite> &sites, bool custom);

    // Called when a cell is opened: the viewer shows it.
    std::function<void(const St_ReportCursor &)> OnOpenCell;
    // Called after a peak command changed peaks: the viewer redisplays its samples.
    std::function<void()> OnPeaksChanged;
    // Called before a rebuild when the current cell belongs to a sample: the viewer clears its peak selection.
    std::function<void()> OnClearPeakSelection;
    // Called when the report locates a peak cell.
    std::function<void(St_AllelePeak *)> OnPeakSelected;

    ClReportGrid Grid;
    St_AlleleReportSettings ReportSettings;
    ClPointerArray<St_BinSite> BinSites;
    std::vector<ClSample *> Samples;
    std::vector<int> RowOrder;
    std::array<bool, DyeFlagCount> DyeVisible{true, true, true, true, true};
    int HeaderRows = 1, HeaderCols = 2;
    int SortColumn = 0;
    int SortMode = 0; // 0 by the current column, 2 by marker
    bool SortAscending = true;
    bool MarkerSortAscending = true;
    int CurrentCol = -1, CurrentRow = -1;
    int ColumnUnit = 50;
    ClLocus *SortMarker = nullptr;
    bool Selecting = false;
    bool CrLfLineEnds = false;

protected:
    bool ClearGrid();
    St_AlleleCellData *NewCell(std::unique_ptr<St_AlleleCellData> cell);
    St_AlleleCellData *SampleCell(ClSample *sample);
    St_AlleleCellData *MessageCell(ClSample *sample);
    std::vector<ClLocus *> TableMarkers() const;
    bool HasPanel() const;
    int AnalysisType() const;
    bool IsAllelicLadder(const ClSample *sample) const;
    bool PassesListFilter(const ClSample &sample, const St_AllelePeak &peak) const;
    std::vector<St_AllelePeak *> MarkerPeaks(ClSample *sample, const ClLocus &marker) const;
    int BinTolerance() const;
    std::vector<int> FindBinPositions(int dye, float low, float high, int tolerance) const;
    void BuildBinSites();
    std::vector<St_BinSite *> ShownBinSites() const;
    void SelectCell(int col, int row);
    void SelectWhole(bool column, int index);
    void ScrollIntoView();
    bool ApplyToSelection(uint8_t kind, const char *question);

    void BuildAlleleList();
    void BuildPeakTable();
    void BuildGroupedPeakTable();
    void BuildMarkerTableVertical();
    void BuildMarkerTableHorizontal();
    void BuildAlleleCount();
    void BuildBinTable();

    ClProject *Project = nullptr;
    ClLocus *MarkerFilter = nullptr;
    std::vector<std::unique_ptr<St_AlleleCellData>> Cells;
    int VisibleRows = 30, VisibleWidth = 500; // set by the window
public:
    // The whole data rows that show below the fixed rows, and the width in
    // pixels of the window, fixed columns included.
    void SetVisibleExtent(int rows, int width)
    {
        VisibleRows = rows > 0 ? rows : 1;
        VisibleWidth = std::max(width, 0);
    }
};
