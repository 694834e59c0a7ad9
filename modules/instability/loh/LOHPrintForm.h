#pragma once
// The LOH printout: a page per printed unit with the header table, the
// authorisation block, the electropherograms and ratio charts of the dyes that
// carry printed markers (one strip per dye, drawn by the caller's charts) and
// the marker table with its LOH markers shaded; markers that do not fit
// across the page continue the table on further pages of the unit. The
// table's values flow over lines inside their cells and its rows grow to
// them; the pictures end above the unit's first part while they keep half
// their height, else that part starts a page of its own.

#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHPrintOptions.h"
#include "reports/analysisprint/AnalysisPrintForm.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

class ClProject;

// Draws the strips of a page: a dye's electropherogram of the unit's sample
// with the control's trace over it in the given size range, and the unit's
// ratio chart of that dye over the printed markers.
class ILOHPrintCharts {
public:
    virtual ~ILOHPrintCharts() = default;
    virtual QImage TraceStrip(ClLOHCompareUnit &unit, int dye, float xMin, float xMax, QSize size) = 0;
    virtual QImage RatioStrip(ClLOHCompareUnit &unit, int dye, const std::vector<ClLocus *> &markers,
                              QSize size) = 0;
};

// "LOH < 0.70 or LOH > 1.30".
std::string LOHClassificationText(const St_LOHOption &option);
// "Peak Area Ratio" or "Peak Height Ratio".
std::string LOHReportTypeText(const St_LOHOption &option);
// "Group 1", "Group 2", ...: one entry per set, marked when it holds the unit;
// one entry per panel marker, marked.
void FillLOHPrintLists(const ClLOHCompareGroup &group, const ClLOHCompareUnit *current, St_LOHPrintOption &option);

class ClLOHPrintForm {
public:
    // Pixels per millimetre of the strip images.
    static constexpr double ImageResolution = 6.0;

    // measure: the text measure of the report (null: Qt's metrics).
    explicit ClLOHPrintForm(ILOHPrintCharts &charts, const ITextMeasure *measure = nullptr);
    ~ClLOHPrintForm();

    // False without a group.
    bool SetData(ClProject *project, ClLOHCompareGroup *group, ClLOHCompareUnit *current);
    // The units, markers and cells for the option; the page laid out for the
    // setup; the page names emptied for the pages generated next.
    void PrepareReport(const St_LOHPrintOption &option, const St_PageSetup &page);
    void ReleaseData();

    ClPrintReport &Report() { return m_report; }
    const std::vector<ClLOHCompareUnit *> &Units() const { return m_units; }
    const std::vector<ClLocus *> &Markers() const { return m_markers; }
    // The dyes that carry printed markers, in dye order.
    std::vector<int> PrintedDyes() const;
    // The marker table, row by row (the first column the captions), of the part last filled.
    std::vector<std::vector<std::string>> TableTexts() const;
    std::vector<std::vector<bool>> TableShading() const;
    int MarkersPerPart() const { return m_table.MarkersPerPart(); }
    const ClAnalysisHeader *Header() const { return m_header.get(); }
    St_QRCell *Classification() const { return m_cells.Classification; }
    ClPrintImage *TraceImage() const { return m_traceImage; }
    ClPrintImage *RatioImage() const { return m_ratioImage; }

private:
    void BuildCells();
    void LayOut();
    // The pictures' height and place over a marker table of the height that
    // closes the page.
    float PicturesHeight(float tableHeight) const;
    void PlacePictures(float tableHeight);
    bool NextPage();
    void FillPage(ClLOHCompareUnit &unit);
    void FillColumn(size_t column, size_t marker);
    void AddPageName(const ClLOHCompareUnit &unit);

    ILOHPrintCharts &m_charts;
    ClPrintReport m_report;
    ClPrintBand *m_band;
    // The marker table: the shown rows, each a caption cell and one flowing
    // cell per printed marker, in parts of as many markers as fit across the
    // page.
    ClMarkerTableParts m_table;
    ClProject *m_project = nullptr;
    ClLOHCompareGroup *m_group = nullptr;
    ClLOHCompareUnit *m_current = nullptr;
    St_LOHPrintOption m_option;
    std::unique_ptr<ClAnalysisHeader> m_header;
    std::unique_ptr<ClAuthorisationBlock> m_authorisation;
    St_ControlHeaderCells m_cells;
    std::vector<int> m_rowTypes; // -1 the marker names, else the locus text type
    ClPointerArray<St_QRCell> m_tableCells;
    std::vector<ClLOHCompareUnit *> m_units;
    std::vector<ClLocus *> m_markers;
    std::vector<int> m_markerIndex;
    ClPrintImage *m_traceImage = nullptr;
    ClPrintImage *m_ratioImage = nullptr;
    float m_headerWidth = 0, m_picturesTop = 0;
    float m_leastTableHeight = 0; // every row at its least height
    size_t m_page = 0;
    ClLOHCompareUnit *m_pageUnit = nullptr;
};
