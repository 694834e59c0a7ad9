#pragma once
// The LOH report without its window: one row per compared sample, numbered by
// its set, and per marker of the panel one column per chosen content (allele
// names, heights, areas, start and end, the LOH ratio). The window paints LOH
// cells in their dye's colour.

#include "analysis/core/ColorArithmetic.h"
#include "modules/instability/loh/LOHCompare.h"
#include "reports/allele/AlleleReport.h"
#include "reports/settings/ReportSettings.h"

#include <array>
#include <string>
#include <vector>

struct St_LOHReportSettings : St_ReportSettings {
    bool Reserved = false;
    bool ShowAlleleName = false;
    bool ShowPeakHeight = false;
    bool ShowPeakArea = false;
    bool ShowLOHRatio = true;
    bool ShowPeakStartEnd = false;
    bool ShowOnlyLOH = false; // cells of markers without LOH stay empty

    // The chosen contents in their fixed order.
    std::vector<int> Contents() const;
    // The six flags the settings dialog edits.
    std::array<bool, 6> Flags() const;
};

// "Allele Name", "Peak Height", "Peak Area", "Peak Start & End", "LOH Ratio".
extern const char *const LOHReportContentCaptions[5];

// The object of a report cell: a sample's label cells (no record), its data
// cells (the marker's locus result) and the marker header cells (no sample).
struct St_LOHCellData : St_AlleleCellData {
    St_LOHLocusData *Locus = nullptr; // not owned

    explicit St_LOHCellData(ClSample *sample) : St_AlleleCellData(sample, -1, -1) {}
    St_LOHCellData(ClSample *sample, St_LOHLocusData *locus);
    explicit St_LOHCellData(ClLocus *marker) : St_AlleleCellData(nullptr, marker) {}
};

class ClLOHReport : public ClAlleleReport {
public:
    ClLOHReport();

    void SetGroup(ClLOHCompareGroup *group) { m_group = group; }
    ClLOHCompareGroup *GetGroup() const { return m_group; }

    // The units of every set in order (only the enabled ones unless disabled
    // samples are shown in reports), ladders and controls included.
    int CollectSamples() override;
    void BuildReport() override;
    void WriteHeader(std::ostream &out) const override;
    std::string ReportKey() const override { return "LOH_Report"; }
    // The project's full path cut before its last ".", with "_LOH_Report.txt".
    std::string GetDefaultFileName() const override;

    // The text colour of a cell: black for the header cells, the marker dye's
    // colour for a cell of an LOH marker, grey for the other data cells.
    TColorValue CellColor(int col, int row) const;
    // The marker becomes the current one and the filter, which does not
    // restrict this grid: nothing is rebuilt.
    void SetCurrentMarker(ClLocus *marker);
    // The same, then the current cell moves to the marker's first column in the current row.
    void LocateMarker(ClLocus *marker);

    St_LOHReportSettings Settings;
    std::vector<ClLOHCompareUnit *> Units; // the collected rows

private:
    ClLOHCompareGroup *m_group = nullptr;
};
