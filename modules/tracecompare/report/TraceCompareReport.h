#pragma once
// The trace-compare report without its window: one line per comparison site
// and one per compared unit (vertical: sites are rows, units columns), each
// cell telling how the unit's sample compares with the reference there. The
// units reported are chosen first, so that the table, the display order and
// the sort all count the same lines.

#include "reports/allele/AlleleReport.h"
#include "reports/settings/ReportSettings.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class ClTraceCompareSet;
class ClTraceCompareUnit;
struct St_CompareData;
struct St_CompareSite;
struct St_TraceCompareOption;

// The value a cell of the MLPA types carries.
enum En_TCValueKind : uint8_t { tvkRatio = 1, tvkHeight = 2, tvkArea = 3, tvkProbability = 4 };
// "Peak Ratio", "Peak Height", "Peak Area", "Probability"; empty outside 1 to 4.
const char *GetTCValueKindName(int kind);

struct St_TCReportSettings : St_ReportSettings {
    St_TCReportSettings() { Vertical = true; }

    bool ShowEquivalent = false;
    bool ShowGain = true;
    bool ShowLoss = true;
    bool AbideByPanel = true;
    bool ShowStatus = false;
    bool ShowValue = true;
    uint8_t ValueKind = tvkRatio;
};

// A cell of the report: the allele cell with the comparison datum it shows.
struct St_TraceCompCellData : St_AlleleCellData {
    St_CompareData *CompareData = nullptr; // not owned

    using St_AlleleCellData::St_AlleleCellData;
    // Dye of the datum's site; point of its compare peak, else of the site.
    St_TraceCompCellData(ClSample *sample, St_CompareData *datum);
};

// The text of a unit's cell at a site ("" when the settings hide it).
std::string CompareCellText(const St_CompareData &datum, int compareType, const St_TCReportSettings &settings,
                            const St_CellData &cell);
// The text of the reference's cell at a site: the reference peak's height,
// area, "1" or size by the value kind; "" without a reference peak.
std::string ReferenceCellText(const St_CompareSite &site, const St_TCReportSettings &settings);

class ClTraceCompareReport : public ClAlleleReport {
public:
    ClTraceCompareReport();

    // The allele report's attach, then the project's trace-compare set.
    void AttachCompareProject(ClProject *project);
    void SetCompareSet(ClTraceCompareSet *set) { CompareSet = set; }
    ClTraceCompareSet *GetCompareSet() const { return CompareSet; }

    // The units of the report lines in set order: every unit of the set (the
    // enabled ones unless disabled samples are shown), less the reference's
    // unit and units whose signal is not valid. Samples holds their samples.
    int CollectSamples() override;
    void BuildReport() override;
    bool SamplesInColumns() const override { return TCSettings.Vertical; }
    void WriteHeader(std::ostream &out) const override;
    std::string ReportKey() const override { return "TraceCompareReport"; }
    // The project's path without the extension of its file name, with "_TraceCompareReport.txt".
    std::string GetDefaultFileName() const override;
    bool IsAbideByPanel() const;

    // The unit shown by a data line (a row, or a column when vertical); null elsewhere.
    ClTraceCompareUnit *UnitAt(int line) const;
    const std::vector<ClTraceCompareUnit *> &GetReportedUnits() const { return Units; }
    // What a double click on the current cell opens; false when it opens nothing.
    bool CurrentCellCursor(St_ReportCursor &cursor, bool newChart) const;

    St_TCReportSettings TCSettings;

private:
    struct St_ReportSite {
        St_CompareSite *Site = nullptr;
        int Candidate = 0; // index into the reference's sites and the units' data
        St_Allele *Bin = nullptr;
    };
    struct St_ReportLocus {
        ClLocus *Locus = nullptr;
        int FirstSite = 0;
    };

    void CollectSites(std::vector<St_ReportSite> &sites, std::vector<St_ReportLocus> &loci) const;
    void BuildCompareTable();
    St_AlleleCellData *ReferenceCell(St_ReportSite &site);
    // The unit's cell at the site; null when the unit has no datum there.
    St_AlleleCellData *DataCell(ClTraceCompareUnit &unit, const St_ReportSite &site, std::string &text);

    ClTraceCompareSet *CompareSet = nullptr;
    std::vector<ClTraceCompareUnit *> Units;
    // The reference the units were collected against.
    const ClSample *CollectedReference = nullptr;
};
