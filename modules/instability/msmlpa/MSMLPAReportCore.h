#pragma once
// The MS-MLPA report grid without its window: the allele report's grid,
// navigation and text output over the rows of an MS-MLPA set.

#include "modules/instability/msmlpa/MSMLPAReport.h"
#include "reports/allele/AlleleReport.h"
#include "reports/allele/ReportCells.h"

class ClMSMLPA_Set;

// A cell of a sample or a control: its unit, and the compare datum of a
// sample's site cell.
struct St_MSMLPA_CellData : St_AlleleCellData {
    St_MSMLPA_CellData(ClSample *sample, int dye, int point) : St_AlleleCellData(sample, dye, point) {}
    ClMSMLPA_Unit *Unit = nullptr;
    St_CompareData *Data = nullptr;
    bool IsReference = false;
};

class ClMSMLPAReport : public ClAlleleReport {
public:
    ClMSMLPAReport();
    void SetSet(ClMSMLPA_Set *set) { Set = set; }
    ClMSMLPA_Set *GetSet() const { return Set; }

    // Every unit's sample, or only the enabled units' with disabled samples hidden.
    int CollectSamples() override;
    void BuildReport() override;
    void WriteHeader(std::ostream &out) const override;
    std::string GetDefaultFileName() const override;
    std::string ReportKey() const override { return "MS-MLPA__Report"; }

    const St_MSMLPA_CellData *MSMLPACell(int col, int row) const;
    // The "Show Disabled Samples in Report" preference.
    bool ShowDisabledSamples() const;

    St_MSMLPA_ReportSettings Settings;

private:
    ClMSMLPA_Set *Set = nullptr;
};
