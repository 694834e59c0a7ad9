#pragma once
// The MLPA printout on the band-and-page layer: Letter landscape, a sample
// page per printed sample and dye (header table, probe table with the
// sample's ratios, the MLPA trace, the ratio or regression plot, run data,
// statistics and the authorisation block), then the summary pages of every
// printed dye (the probes' statistics and every sample's ratio).

#include "modules/tracecompare/mlpa/MLPAPrintModel.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "reports/print/PrintCells.h"
#include "reports/print/PrintLayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClProject;
class ClSample;
struct St_MLPAPrintOption;

// The trace of a sample page: the sample and its compare unit in one dye, on
// the printout's axis settings, at the image's size in pixels (96 per inch).
struct St_MLPATraceRequest {
    ClSample *Sample = nullptr;
    ClTraceCompareUnit *Unit = nullptr;
    int Dye = 0;
    float XMin = -1, XMax = -1;
    int YScaleMode = 1; // 0 fixed, 1 automatic, 2 automatic by alleles
    float YMin = 0, YMax = 1000;
    int Width = 0, Height = 0;
};
// Draws the MLPA trace chart of a request; the painter is kept with the page.
using TMLPATracePainter = std::function<PrintPaintFn(const St_MLPATraceRequest &request)>;

class TMLPAPrintForm {
public:
    TMLPAPrintForm(ClProject &project, ClTraceCompareUnit *current);
    ~TMLPAPrintForm();
    TMLPAPrintForm(const TMLPAPrintForm &) = delete;
    TMLPAPrintForm &operator=(const TMLPAPrintForm &) = delete;

    // Builds the report for the options; false when they leave no sample or
    // no dye to print. The pages are laid out for the report's page when they
    // are generated.
    bool Prepare(const St_MLPAPrintOption &option);
    // Generates the pages; their names are in Report.PageNames.
    bool Generate();

    ClPrintReport Report;
    ClMLPAPrintModel Model;
    // The sample pages' trace charts; without one the trace stays blank.
    TMLPATracePainter TracePainter;

    // Controls of the sample page, for the page's texts.
    ClAnalysisHeader *Header() const { return m_header.get(); }
    St_QRCell *ControlCell = nullptr, *ClassificationCell = nullptr, *NormalizationCell = nullptr;
    ClPrintLabel *FileNameLabel = nullptr;
    ClPrintImage *TraceImage = nullptr, *ResultImage = nullptr;
    ClPrintBand *MainBand = nullptr, *SummaryBand = nullptr;
    ClPointerArray<St_QRCell> ProbeNameColumn, BinSizeColumn, RatioColumn;
    ClPointerArray<St_QRCell> SummaryCells; // row by row, fixed columns then sample columns
    // The summary table's rows and columns on the page laid out last.
    St_MLPASummaryGeometry Summary;

private:
    void ClearCells();
    // New, empty sample and summary bands.
    void ResetBands();
    void BuildSamplePage();
    // The bands sized to the report's page, the sample page laid out on it,
    // the summary table built for it and the page sequence.
    void LayOutPage();
    void LayOutSamplePage(float width);
    // The probe table from its top-left corner; returns its bottom.
    float LayOutProbeTable(float left, float top);
    void BuildSummaryTable();
    void FillSamplePage(const St_MLPAPrintPage &page);
    void FillSummaryPage(const St_MLPAPrintPage &page);

    ClProject &m_project;
    const St_MLPAPrintOption *m_option = nullptr;
    bool m_prepared = false;
    std::unique_ptr<ClAnalysisHeader> m_header;
    St_AltHeightQRCell *m_members = nullptr; // "Synthetic Used:", a cell of the header
    std::unique_ptr<ClAuthorisationBlock> m_authorisation;
    std::vector<ClPrintLabel *> m_runLabels;
    ClPointerArray<St_QRCell> m_numberColumn;
    ClPrintLabel *m_summaryTitle = nullptr, *m_summaryColor = nullptr;
    std::vector<St_MLPAPrintPage> m_pages;
    size_t m_next = 0;
    int m_summaryColumns = 0;
};
