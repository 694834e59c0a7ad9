#pragma once
// The two trisomy printouts on the band-and-page layer. Classic: a landscape
// page per sample with the header, the authorisation block, the
// electropherograms and the ratio plot (a strip per dye each), and the marker
// table in parts of as many columns as fit, continued on further pages.
// QST*R: a page per sample with a table row per marker and the
// electropherograms, followed, with the ratio plot on, by a page with the
// ratio plot.

#include "modules/trisomy/print/TrisomyPrintOption.h"
#include "modules/trisomy/print/TrisomyPrintSymbols.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "reports/print/PrintLayer.h"

#include <memory>
#include <string>
#include <vector>

class ClProject;
class ClTrisomy;
class ClTrisomyUnit;
class IReportChartPainter;
struct St_QRCell;
struct St_QRImageCell;

// The option records of the two printouts, kept for the program's run.
St_TrisomyPrintOption &TrisomyPrintOption();
St_TrisomyPrintOption &QSTRTrisomyPrintOption();

// A page name as one file-name component: "Trisomy_" + the sample's display name without its extension + the suffix.
std::string TrisomyPageName(const std::string &sample, const std::string &suffix);

class ClTrisomyPrintFormBase {
public:
    // The page-name counter is the form's for the program's run.
    ClTrisomyPrintFormBase(St_TrisomyPrintOption &option, ClPageNameRepeat &names);
    virtual ~ClTrisomyPrintFormBase();
    ClTrisomyPrintFormBase(const ClTrisomyPrintFormBase &) = delete;
    ClTrisomyPrintFormBase &operator=(const ClTrisomyPrintFormBase &) = delete;

    bool SetData(ClProject *project, ClTrisomy *trisomy, ClTrisomyUnit *unit, St_TrisomyMarkerStat *stat);
    // The option record's sample and marker lists for the window's current
    // unit and marker, and the current size range.
    void FillOptionLists(float currentStart, float currentEnd, bool showBins);
    // The units, markers, symbols and population from the options, then the cells.
    void PrepareReport();
    void Reset();
    // The pages, generated.
    bool Generate();

    ClPrintReport Report;
    // Draws the electropherograms; the allele chart's unless replaced.
    std::shared_ptr<IReportChartPainter> Charts;

    const std::vector<ClTrisomyUnit *> &Units() const { return m_units; }
    const std::vector<St_TrisomyMarkerStat *> &Stats() const { return m_stats; }
    const std::vector<En_SymbolShape> &Shapes() const { return m_shapes; }
    const std::vector<int> &PlotSamples() const { return m_plotSamples; }

protected:
    virtual void BuildCells() = 0;
    virtual void ClearCells() = 0;
    // The report's handlers.
    virtual void BeforePrint() = 0;
    virtual bool NeedData() = 0;
    // Frees the header and the table's cells.
    void ClearHeaderAndTable();
    // A line (row or column) of the table: its head (bold heads flow over
    // lines, plain ones hold one), then an empty cell per printed marker:
    // image cells for the symbols when symbols is given (and kept there),
    // else cells that flow their text over lines, breaking after the values'
    // separators.
    std::vector<St_QRCell *> AddTableLine(ClPrintBand &band, const char *head, bool bold,
                                          std::vector<St_QRImageCell *> *symbols);
    struct St_HeaderPlace {
        float Width;  // of the header, left of the authorisation block
        float Bottom; // of the lower of the two
    };
    // The start of each print: no page yet and no page names; the
    // authorisation block at the top right of the width, the header beside it.
    St_HeaderPlace StartPrint(float width);
    // The header table of both reports, its cells empty until a page fills them.
    void BuildHeaderCells();
    // The header values of the unit's page.
    void FillHeader(ClTrisomyUnit &unit);
    // The dyes 0 to 4 with a printed marker, ascending.
    std::vector<int> MarkerDyes() const;
    // The size range of a dye's strip by PR_ShowSizeRange (bp).
    void DyeSizeRange(int dye, float &from, float &to) const;
    // One strip per dye of the electropherograms or the ratio plot into the images.
    void FillTraceStrips(ClTrisomyUnit &unit, const std::vector<ClPrintImage *> &strips, float width, float height);
    void FillPlotStrips(ClTrisomyUnit &unit, const std::vector<ClPrintImage *> &strips);
    // The next page's name for the unit.
    void AddPageName(ClTrisomyUnit &unit);
    std::string AlleleCountText(ClTrisomyUnit &unit, int m) const;
    St_TrisomyPrintSettings &Content() const { return *m_option.m_Content; }

    St_TrisomyPrintOption &m_option;
    ClProject *m_project = nullptr;
    ClTrisomy *m_trisomy = nullptr;
    ClTrisomyUnit *m_currentUnit = nullptr;
    St_TrisomyMarkerStat *m_currentStat = nullptr;
    int m_pageIndex = -1;
    std::vector<ClTrisomyUnit *> m_units;
    std::vector<int> m_unitIndices;
    std::vector<St_TrisomyMarkerStat *> m_stats;
    std::vector<int> m_statIndices;
    std::vector<En_SymbolShape> m_shapes;
    std::vector<std::vector<int>> m_dyeGroups;
    std::vector<int> m_plotSamples;
    std::unique_ptr<ClAnalysisHeader> m_header;
    std::unique_ptr<ClAuthorisationBlock> m_authorisation;
    St_QRCell *m_titleCell = nullptr, *m_sampleCell = nullptr, *m_projectCell = nullptr, *m_panelCell = nullptr,
              *m_classificationCell = nullptr, *m_reportTimeCell = nullptr, *m_reportTypeCell = nullptr,
              *m_expTimeCell = nullptr, *m_plotCell = nullptr, *m_legendCell = nullptr;
    ClPrintBand *m_mainBand = nullptr;
    ClPageNameRepeat &m_names;
    // The caption of the logged-in user's cell.
    const char *m_operatorCaption = "Technologist:";
    // The cells of the table, owned.
    ClPointerArray<St_QRCell> m_tableCells;
    float m_stripTop = 0, m_stripHeight = 0;
};

class ClTrisomyPrintForm : public ClTrisomyPrintFormBase {
public:
    static constexpr float CaptionWidth = 21, ColumnWidth = 19, RowHeight = 4;

    ClTrisomyPrintForm();
    ~ClTrisomyPrintForm() override;
    int MarkersPerPart() const { return m_table.MarkersPerPart(); }

protected:
    void BuildCells() override;
    void ClearCells() override;

private:
    void BeforePrint() override;
    bool NeedData() override;
    void FillColumn(size_t column, size_t marker);

    ClMarkerTableParts m_table;
    std::vector<int> m_rowKinds; // 0 marker, 1 symbol, 2 count, 3 names, 4 height or area, 5 ratio, 6 score
    std::vector<St_QRImageCell *> m_symbolCells;
    std::vector<ClPrintImage *> m_traceStrips, m_plotStrips;
};

class ClQSTRTrisomyPrintForm : public ClTrisomyPrintFormBase {
public:
    ClQSTRTrisomyPrintForm();
    ~ClQSTRTrisomyPrintForm() override;
    bool IsPlotPage() const { return m_isPlotPage; }

protected:
    void BuildCells() override;
    void ClearCells() override;

private:
    void BeforePrint() override;
    bool NeedData() override;
    void FillTable(ClTrisomyUnit &unit);
    // The head and the marker rows from m_firstRow on that fit above the
    // band's bottom, each as tall as its texts; sets m_nextRow.
    void LayOutRows();

    ClPrintImage *m_banner = nullptr;
    std::vector<ClPrintImage *> m_strips;
    // Column by column: the head, then a cell per marker.
    std::vector<std::vector<St_QRCell *>> m_columns;
    std::vector<int> m_columnKinds; // 0 marker, 1 count, 2 names, 3 height or area, 4 ratio, 5 score, 6 symbol, 7 check
    std::vector<float> m_columnWidths, m_columnLefts;
    float m_tableTop = 0;
    // The page's marker rows (1 the first marker), and the first of the next
    // page, which continues the table when rows remain.
    size_t m_firstRow = 1, m_nextRow = 1;
    bool m_isPlotPage = true;
};
