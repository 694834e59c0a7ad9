#pragma once
// The rows of the MS-MLPA report without its window: the settings record, the
// value text of a sample at a probe site, the listed sites of a group and the
// two layouts as a table of cells that the report frame copies into its grid.

#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "reports/settings/ReportSettings.h"

#include <array>
#include <string>
#include <vector>

class ClLocus;
struct St_AllelePeak;
struct St_MSMLPA_DisplaySettings;

extern const char *const MSMLPAReportTitle; // "MS-MLPA_ Analysis Report"

struct St_MSMLPA_ReportSettings : St_ReportSettings {
    bool ShowNormal = true;
    bool ShowStatus = false;
    bool ShowRatio = true;
    bool ShowRatioInPercentage = false;
};

// Orientation and percentage from the stored display values.
St_MSMLPA_ReportSettings MakeMSMLPAReportSettings(const St_MSMLPA_DisplaySettings &display);
// The project's full path cut before its last "." (of the file name), with
// "_MS-MLPA__Report.txt"; the bare suffix for an untitled project.
std::string GetMSMLPAReportFileName(const std::string &projectPath);

// The text of the unit's datum: empty for a deleted peak, or for a normal
// status while normal peaks are hidden; else the status code and/or the
// ratio, joined by "$" ("+$0.63", "1$57.5%", "0.85").
std::string MSMLPAValueText(const ClMSMLPA_Unit &unit, int index, const St_MSMLPA_ReportSettings &settings);
// The bin's label, or the size text when it is empty.
std::string MSMLPASiteLabel(const St_CompareSite &site);
// Indexes of the group's sites that are tied to a bin, lie in a visible dye
// and, with a marker filter, within the marker's boundaries.
std::vector<int> ListMSMLPAReportSites(const ClMSMLPA_Group &group, const std::array<bool, 5> &dyeVisible,
                                       const ClLocus *markerFilter);

// One cell: its text and what it stands for; label cells have no site.
struct St_MSMLPA_ReportCell {
    std::string Text;
    ClMSMLPA_Unit *Unit = nullptr; // null: no cell object
    ClSample *Sample = nullptr;
    St_CompareData *Data = nullptr; // a sample's site cell
    St_CompareSite *Site = nullptr;
    St_AllelePeak *Peak = nullptr;
    int Dye = -1;
    int Point = -1; // tenths of a bp
    bool IsReference = false;
};

struct St_MSMLPA_ReportTable {
    int HeaderRows = 0, HeaderCols = 0;
    // Cells[row][col]; every row has the same length.
    std::vector<std::vector<St_MSMLPA_ReportCell>> Cells;
    int GetRowCount() const { return int(Cells.size()); }
    int GetColCount() const { return Cells.empty() ? 0 : int(Cells.front().size()); }
    const St_MSMLPA_ReportCell &At(int row, int col) const { return Cells.at(size_t(row)).at(size_t(col)); }
};

struct St_MSMLPA_ReportScope {
    std::array<bool, 5> DyeVisible{true, true, true, true, true};
    const ClLocus *MarkerFilter = nullptr;
    bool ShowDisabledSamples = false;
};

// The horizontal layout (a control line and one line per sample, numbered by
// group) or the vertical one (sites in rows, a column per reference and
// sample, sites of the first group); at least one data row and column.
St_MSMLPA_ReportTable BuildMSMLPAReportTable(const ClMSMLPA_Set &set, const St_MSMLPA_ReportSettings &settings,
                                             const St_MSMLPA_ReportScope &scope);
