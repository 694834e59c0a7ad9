#pragma once
// The parts every analysis printout (MLPA, MS-MLPA, MSI, LOH, trisomy) is
// built from: a header table of framed cells, each a bold caption and a
// value; the authorisation block printed empty for hand-written entries; the
// repeat suffix of page names; the page margins and the header's common texts.

#include "model/base/PointerArray.h"
#include "reports/print/PageSetup.h"
#include "reports/print/PrintCells.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct St_SampleInfo;

// 12 mm left and right, 13 mm top and bottom.
St_PageMargins AnalysisPrintMargins();

// "Plexotrace V" and the program's four-character version.
std::string AnalysisSoftwareText();
// "- " and the organisation of the user database; the organisation is empty
// while no user is logged in.
std::string AnalysisOrganizationText();
// The logged-in user's name; empty while no user is logged in.
std::string AnalysisTechnicianText();

// The header table. Cells belong to it; rows are one cell across the width or
// two cells sharing it (47.5 % and 52.5 %).
class ClAnalysisHeader {
public:
    explicit ClAnalysisHeader(ClPrintBand &band);

    // The title row: the report title and the organisation text, both bold.
    St_QRCell *AddTitle(const std::string &title);
    // A bold caption followed by a plain value.
    St_QRCell *AddCell(const std::string &caption, const std::string &value = {});
    void AddRow(St_QRCell *whole);
    void AddRow(St_QRCell *left, St_QRCell *right);
    // The value of a cell made here (its second label).
    void SetValue(St_QRCell *cell, const std::string &value) const;
    static std::string Value(const St_QRCell *cell);
    // Lays the rows out top down; returns the bottom of the last row.
    float LayOut(float left, float top, float width, float rowHeight = 4.2f);
    void SetEnabled(bool enabled);
    // Frees every cell and row.
    void Clear();
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    ClPointerArray<St_QRCell> Cells;

private:
    struct St_Row {
        St_QRCell *Left = nullptr;
        St_QRCell *Right = nullptr; // null: the left cell spans the row
    };
    ClPrintBand &m_band;
    std::vector<St_Row> m_rows;
};

// "Conclusion" with a wide field (and, when asked, a "Comments:" field under
// it), the column heads "Date" and "Initial", then the rows "Authorization 1"
// and "Authorization 2" with an empty date and initial each. The cells and
// labels are controls of the band.
class ClAuthorisationBlock {
public:
    ClAuthorisationBlock(ClPrintBand &band, bool withComments = false);
    ClAuthorisationBlock(const ClAuthorisationBlock &) = delete;
    ClAuthorisationBlock &operator=(const ClAuthorisationBlock &) = delete;

    static constexpr float LabelWidth = 30, DateWidth = 30, InitialWidth = 22;
    static constexpr float ConclusionHeight = 18, CommentsHeight = 14, RowHeight = 6;

    // "Authorisation 1" and "Authorisation 2" under the day-first date style
    // (1), "Authorization 1" and "Authorization 2" otherwise.
    void Relabel(uint8_t dateTimeStyle);
    void SetEnabled(bool enabled);
    void MoveTo(float left, float top);
    float Left() const { return m_left; }
    float Top() const { return m_top; }
    float Width() const { return LabelWidth + DateWidth + InitialWidth; }
    float Height() const;

    std::vector<ClPrintShape *> Cells;  // conCell1 to conCell11, then the comments field
    std::vector<ClPrintLabel *> Labels; // "Conclusion", "Date", "Initial", the two signatures, "Comments:"

private:
    float m_left = 0, m_top = 0;
    bool m_comments;
};

// The run's start and end, "date - time -> date - time".
std::string AnalysisRunTimeText(const St_SampleInfo &info);

// The header of the printouts that set a sample beside its control (MSI,
// LOH): the title; "Sample:"; "Control:"; "Software:" and "Analysis Type:";
// "Project:" and "Panel:"; "Technologist:" and "Classification:"; "Report
// Time:" and "Report Type:"; "Exp Time:". The cells belong to the header.
struct St_ControlHeaderCells {
    St_QRCell *Title = nullptr, *Sample = nullptr, *Control = nullptr, *Project = nullptr, *Panel = nullptr;
    St_QRCell *Technologist = nullptr, *Classification = nullptr, *ReportTime = nullptr, *ReportType = nullptr;
    St_QRCell *ExpTime = nullptr;
};
St_ControlHeaderCells AddControlHeader(ClAnalysisHeader &header, const std::string &title,
                                       const std::string &analysisType);

// A page's values of that header; the title row takes the organisation,
// "Technologist:" the logged-in user.
struct St_ControlHeaderValues {
    std::string Project; // the project file's name; "Untitled" when empty
    int64_t ReportTime = 0;
    std::string Classification, ReportType, Panel, Sample, Control;
    const St_SampleInfo *Run = nullptr; // the run of "Exp Time:"; none leaves it as it is
};
void FillControlHeader(const ClAnalysisHeader &header, const St_ControlHeaderCells &cells,
                       const St_ControlHeaderValues &values);

// The rows of a table continued over pages: its head (row 0) and the rows from
// first on that end above bottom, laid out downwards from top, the first of
// them whatever its height. heightOf(r, y) lays row r's texts out at y and
// gives the row's height; place(r, y, height, printed) sets its cells, with
// printed false for every row not on this page. Returns the first row left for
// a following page; rows when none is.
size_t LayOutContinuedRows(size_t rows, size_t first, float top, float bottom,
                           const std::function<float(size_t, float)> &heightOf,
                           const std::function<void(size_t, float, float, bool)> &place);

// A marker table in parts: a caption column, then as many marker columns as
// fit across the width. A unit's first part prints under its page; each
// further part starts a page of its own, headed by the report's title and the
// sample's name. The table is a sub-detail band of the report that follows
// every detail record; its cells are made by the form (a caption cell and one
// cell per marker in every row) and each part reuses the first columns. A
// row is as tall as its tallest cell of the part, at least the row height, so
// cells that flow their text over lines keep it inside; a first part that
// grows past its page's room starts a page of its own.
class ClMarkerTableParts {
public:
    ClMarkerTableParts(ClPrintReport &report, float captionWidth, float columnWidth, float rowHeight);
    ClMarkerTableParts(const ClMarkerTableParts &) = delete;
    ClMarkerTableParts &operator=(const ClMarkerTableParts &) = delete;

    static constexpr float HeadingHeight = 10;

    ClPrintBand &Band() const { return *m_band; }
    // Row by row: the caption cell, then a cell per marker; cells of Band().
    std::vector<std::vector<St_QRCell *>> Rows;
    // Fills column position 1, 2, ... of a part with the marker at that
    // position of the print order; the column's cells are enabled.
    std::function<void(size_t column, size_t marker)> FillColumn;
    // Runs on every page a part after the first starts.
    std::function<void()> OnContinuedPage;

    // Before a report runs: places the cells for the width and sizes the
    // band to its rows; the columns past a part's are disabled. Returns the
    // band's height.
    float LayOut(float width);
    // A new unit: its table starts again from the first marker.
    void Restart();
    // Fills the columns of the part that prints next and fits its rows to
    // them; returns the band's height.
    float PreparePart();
    // The title and the sample that pages continuing the table carry.
    void SetHeading(const std::string &title, const std::string &sample);
    int MarkerCount() const;
    int MarkersPerPart() const { return m_perPart; }
    // The parts printed so far of the current unit.
    int PartCount() const { return m_parts; }

private:
    bool NextPart();

    ClPrintReport &m_report;
    ClPrintBand *m_band;
    ClPrintBand *m_heading;
    ClPrintLabel *m_title, *m_sampleCaption, *m_sample;
    float m_captionWidth, m_columnWidth, m_rowHeight;
    int m_perPart = 0;
    int m_cursor = 0;
    int m_parts = 0;
};

// The suffix of a page name: empty for a new sample, "_01", "_02", ... while
// the pages stay with the sample of the previous page. A form keeps one for
// the whole run of the program, so a report that starts with the sample the
// previous one ended with continues its count.
class ClPageNameRepeat {
public:
    std::string Next(const std::string &sample);

private:
    bool m_any = false;
    std::string m_sample;
    int m_count = 0;
};
