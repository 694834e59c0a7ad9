/*
 * Reads rounded trace values for report cells and derives a cell's dye and data point from its
 * marker or peak. Without one they stay -1, which GetIntensity answers with 0.
 */
#include "reports/allele/ReportCells.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

int St_CellData::GetIntensity(int layer) const
{
    if (!Sample || Dye < 0 || Point < 0 || layer < 0 || layer > StageAllele)
        return 0;
    const DynMatrix &traces = Sample->GetData(uint8_t(layer)).Traces;
    if (Dye >= traces.GetRowCount() || Point >= traces.GetColCount())
        return 0;
    return int(traces.GetRow(Dye)[Point] + 0.5f);
}

St_AlleleCellData::St_AlleleCellData(ClSample *sample, ClLocus *marker)
    : St_CellData(sample, marker ? int(marker->DyeIndex) : -1, -1), Marker(marker)
{
}

// The cast cuts off the fraction: a size of 20.25 gives point 202.
St_AlleleCellData::St_AlleleCellData(ClSample *sample, St_AllelePeak *peak, bool icon)
    : St_CellData(sample, peak ? int(peak->Dye) : -1, peak ? int(peak->Size * 10.0f) : -1), AllelePeak(peak),
      ShowQualityIcon(icon)
{
}
