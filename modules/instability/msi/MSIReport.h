#pragma once
// The MSI report without its window: per group a reference row and one row
// per compared sample, one column per listed compare site; sample cells hold
// "-1" (loss), "0" (equivalent) or "1" (gain). Rows stand for units.

#include "modules/instability/msi/MSIAnalysis.h"
#include "reports/allele/AlleleReport.h"
#include "reports/settings/ReportSettings.h"

#include "analysis/core/ColorArithmetic.h"

#include <string>
#include <vector>

extern const char *const MSIReportTitle; // "MSI Analysis Report"

struct St_MSIReportSettings : St_ReportSettings {
    bool AbideByPanel = true;
    bool ShowEquivalent = false;
    bool ShowGain = true;
    bool ShowLoss = true;
};

// A cell of the report: the row's unit and, in a sample's site cell, its record.
struct St_MSICellData : St_AlleleCellData {
    // A name cell (dye and point -1) or a reference cell without a peak.
    St_MSICellData(ClTraceCompareUnit *unit, int dye, int point);
    // A reference cell with its peak.
    St_MSICellData(ClTraceCompareUnit *unit, St_AllelePeak *peak);
    // A sample's cell of the record: the sample peak's point, else the site's.
    St_MSICellData(ClTraceCompareUnit *unit, St_CompareData *record);

    ClTraceCompareUnit *Unit = nullptr;
    St_CompareData *Record = nullptr;
};

// The project's full path cut before the extension of its file name, with "_MSI_Report.txt".
std::string GetMSIReportFileName(const std::string &projectPath);
// The status text of a record: empty for a deleted sample peak or a hidden class.
std::string MSIStatusText(const St_CompareData &record, const St_MSIReportSettings &settings);

// How a cell is drawn; Custom false keeps the default drawing.
enum class En_MSICellBack { Grid, ButtonFace, SkyBlue };
struct St_MSICellStyle {
    bool Custom = false;
    bool Bold = false;
    TColorValue Colour = 0;
    En_MSICellBack Back = En_MSICellBack::Grid;
};

class ClMSIReport : public ClAlleleReport {
public:
    ClMSIReport();

    void SetSet(ClMSISet *set) { m_set = set; }
    ClMSISet *GetSet() const { return m_set; }

    // The units of every group, the disabled ones only with the preference on.
    int CollectSamples() override;
    void BuildReport() override;
    const std::vector<St_AllelePeak *> &GetSamplePeaks(ClSample *sample) const override;
    void WriteHeader(std::ostream &out) const override;
    std::string ReportKey() const override { return "MSI_Report"; }
    std::string GetDefaultFileName() const override;

    // The listed sites of the group, in site order.
    std::vector<St_CompareSite *> ListSites(const ClMSIGroup &group) const;
    St_MSICellStyle CellStyle(int col, int row) const;
    const std::vector<ClTraceCompareUnit *> &GetUnits() const { return Units; }

    St_MSIReportSettings Settings;
    std::vector<ClTraceCompareUnit *> Units;

private:
    ClMSISet *m_set = nullptr;
};
