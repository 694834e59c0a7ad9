#pragma once
// The MSI printout without its window: one landscape page per compared
// sample with the header table, the authorisation block, the sample's
// electropherogram strips (drawn by the caller's painter) and the marker table
// with each marker's call and its gained and lost peaks. Rows that do not fit
// above the page's bottom continue on pages of their own, each with the
// header table, the authorisation block and the table's header row.

#include "modules/instability/msi/MSIForms.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "reports/print/PrintLayer.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
class ClProject;

extern const char *const MSIPrintTitle; // "MSI Analysis Report"

// "MSI < -0.50 or MSI > 0.50" of the bounds.
std::string MSIClassificationText(const St_MSIOptions &options);
// "Peak Area Ratio" when quantifying by area, else "Peak Height Ratio".
std::string MSIReportTypeText(const St_MSIOptions &options);
// The units printed: every group, or the marked ones in groups mode 1; each
// group's reference unit only when the reference is printed.
std::vector<ClMSIUnit *> MSIPrintUnits(const ClMSISet &set, const St_MSIPrintOption &option);
struct St_MSIPrintMarker {
    ClLocus *Locus = nullptr;
    int PanelIndex = 0;
};
// The printed markers: every panel marker, or the marked ones in markers mode
// 1; more than one are sorted by name (ordinal).
std::vector<St_MSIPrintMarker> MSIPrintMarkers(const ClPanel *panel, const St_MSIPrintOption &option);
// The dyes that carry a printed marker, in dye order.
std::vector<int> MSIPrintDyes(const std::vector<St_MSIPrintMarker> &markers);

// The strips of one page: the unit, the dyes in order, the image's size in
// pixels and whether each strip carries its difference histogram.
struct St_MSITraceRequest {
    ClMSIUnit *Unit = nullptr;
    std::vector<int> Dyes;
    int Width = 0, Height = 0;
    bool ShowHistogram = true;
    float XMin = 0, XMax = 0;
};
using TMSITracePainter = std::function<QImage(const St_MSITraceRequest &request)>;

class ClMSIPrintForm {
public:
    static constexpr float RowHeight = 4.2f;
    static constexpr float MSIColumnWidth = 12.0f;
    static constexpr float TraceDotsPerMm = 6.0f;

    ClMSIPrintForm();
    ~ClMSIPrintForm();
    ClMSIPrintForm(const ClMSIPrintForm &) = delete;
    ClMSIPrintForm &operator=(const ClMSIPrintForm &) = delete;

    // False without a set.
    bool SetData(ClProject *project, ClMSISet *set, ClMSIUnit *current);
    // The option lists of this print: "Group n" (the current unit's group
    // marked) and every panel marker (marked); the X range stays.
    void FillOptionLists(St_MSIPrintOption &option) const;
    // Units, markers, cells; also the re-layout after a page-setup change.
    void PrepareReport(const St_MSIPrintOption &option);
    void Reset();

    ClPrintReport Report;
    ClPrintBand *MainBand = nullptr;
    TMSITracePainter PaintTraces;
    // Seconds of the report time; 0 takes the clock.
    int64_t ReportTime = 0;

    const std::vector<ClMSIUnit *> &Units() const { return m_units; }
    const std::vector<St_MSIPrintMarker> &Markers() const { return m_markers; }
    // The marker table: header row, then one row per printed marker.
    const std::vector<St_QRCell *> &MarkerColumn() const { return m_markerCells; }
    const std::vector<St_QRCell *> &MSIColumn() const { return m_msiCells; }
    const std::vector<St_QRCell *> &CommentColumn() const { return m_commentCells; }
    ClAnalysisHeader &Header() { return *m_header; }
    ClAuthorisationBlock &Authorisation() { return *m_authorisation; }
    ClPrintImage *TraceImage() const { return m_image; }

private:
    void BuildCells();
    void FreeCells();
    void LayOutPage();
    // The marker table's rows under their texts from the page's first row on:
    // a row grows with its comments; the rows past the page's bottom are left
    // for the next page.
    void LayOutTable();
    bool NeedData();
    void FillPage(ClMSIUnit &unit);
    // A page of the same unit with the table's header row and the rows that
    // did not fit, without the electropherograms.
    void ContinueTable();

    ClProject *m_project = nullptr;
    ClMSISet *m_set = nullptr;
    ClMSIUnit *m_current = nullptr;
    St_MSIPrintOption m_option;
    std::vector<ClMSIUnit *> m_units;
    std::vector<St_MSIPrintMarker> m_markers;
    std::vector<int> m_dyes;
    std::unique_ptr<ClAnalysisHeader> m_header;
    St_ControlHeaderCells m_cells; // filled per page
    std::unique_ptr<ClAuthorisationBlock> m_authorisation;
    ClPointerArray<St_QRCell> m_tableCells; // owns the marker table's cells
    std::vector<St_QRCell *> m_markerCells, m_msiCells, m_commentCells;
    std::vector<QColor> m_rowColours;
    float m_tableLeft = 0, m_tableTop = 0, m_markerWidth = 15, m_commentWidth = 10;
    ClMSIUnit *m_pageUnit = nullptr; // the unit of the page being filled
    size_t m_firstRow = 1;           // its first marker row
    size_t m_nextRow = 0;            // the first row left for a following page
    ClPrintImage *m_image = nullptr;
    int m_counter = 0;
};

// The repeat suffix of MSI page names, kept for the program run.
ClPageNameRepeat &MSIPageNameRepeat();
// "MSI_" and the sample's display name without its extension, with the repeat suffix.
std::string MSIPageName(const ClSample &sample);
