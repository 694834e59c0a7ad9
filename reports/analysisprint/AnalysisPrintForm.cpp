/*
 * Supplies the building blocks shared by analysis printouts: a framed header table, an empty
 * authorisation block, page name suffixes and a marker table split over pages. Header cells are
 * created first and then grouped into rows; LayOut places them through those rows, and their value
 * labels can be refilled for each page. The marker table needs its Rows first, then LayOut to fix
 * the columns per part, then Restart for each further unit. While the report runs, its band calls
 * NextPart, which moves a cursor through the markers.
 */
#include "reports/analysisprint/AnalysisPrintForm.h"

#include "model/sample/SampleInfo.h"
#include "security/history/OperationHistory.h"
#include "settings/ProgramVersion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The order is left, top, right, bottom for the portrait sheet; PageSetupFor turns them, so a
// landscape page gets 13 mm left and 12 mm on top.
St_PageMargins AnalysisPrintMargins() { return {1200, 1300, 1200, 1300}; }

std::string AnalysisSoftwareText()
{
    char version[5];
    GetVersionText(version);
    return std::string("Plexotrace V") + version;
}

std::string AnalysisOrganizationText() { return "- " + GetLoggedInUserNames().organization; }

std::string AnalysisTechnicianText() { return GetLoggedInUserNames().user; }

// ---- ClAnalysisHeader ----

ClAnalysisHeader::ClAnalysisHeader(ClPrintBand &band) : m_band(band) {}

St_QRCell *ClAnalysisHeader::AddTitle(const std::string &title)
{
    auto *cell = Cells.Add(new St_QRCell(m_band));
    cell->AddLabel(title, true);
    cell->AddLabel(AnalysisOrganizationText(), true);
    return cell;
}

St_QRCell *ClAnalysisHeader::AddCell(const std::string &caption, const std::string &value)
{
    auto *cell = Cells.Add(new St_QRCell(m_band));
    cell->AddLabel(caption, true);
    // Added even when the value is empty: SetValue changes label 1 but never creates it, so
    // without it the cell could not be filled later.
    cell->AddLabel(value, false);
    return cell;
}

void ClAnalysisHeader::AddRow(St_QRCell *whole) { m_rows.push_back({whole, nullptr}); }

void ClAnalysisHeader::AddRow(St_QRCell *left, St_QRCell *right) { m_rows.push_back({left, right}); }

void ClAnalysisHeader::SetValue(St_QRCell *cell, const std::string &value) const
{
    if (cell && cell->Labels.GetCount() > 1)
        cell->Labels.GetItem(1)->SetCaption(value, m_band.Report().TextMeasure());
}

std::string ClAnalysisHeader::Value(const St_QRCell *cell)
{
    return cell && cell->Labels.GetCount() > 1 ? cell->Labels.GetItem(1)->Caption : std::string();
}

float ClAnalysisHeader::LayOut(float left, float top, float width, float rowHeight)
{
    // A width of 190 gives 90.25 on the left; the right cell takes the remaining 99.75, so it ends
    // at the same edge as full-width rows.
    const float leftWidth = width * 0.475f;
    float y = top;
    for (const St_Row &row : m_rows) {
        if (row.Right) {
            row.Left->SetBounds(left, y, leftWidth, rowHeight);
            row.Right->SetBounds(left + leftWidth, y, width - leftWidth, rowHeight);
        } else {
            row.Left->SetBounds(left, y, width, rowHeight);
        }
        y += rowHeight;
    }
    return y;
}

void ClAnalysisHeader::SetEnabled(bool enabled)
{
    for (St_QRCell *cell : Cells.GetVector())
        cell->SetEnabled(enabled);
}

void ClAnalysisHeader::Clear()
{
    // Rows hold plain pointers to the cells and go first. Pointers a caller kept, such as those in
    // St_ControlHeaderCells, are invalid afterwards.
    m_rows.clear();
    Cells.Clear();
}

// ---- The sample-and-control header ----

std::string AnalysisRunTimeText(const St_SampleInfo &info)
{
    return FormatRunDate(info.StartDate) + " - " + FormatRunTime(info.StartTime) + " -> " +
           FormatRunDate(info.EndDate) + " - " + FormatRunTime(info.EndTime);
}

St_ControlHeaderCells AddControlHeader(ClAnalysisHeader &h, const std::string &title, const std::string &analysisType)
{
    St_ControlHeaderCells c;
    c.Title = h.AddTitle(title);
    c.Sample = h.AddCell("Sample:");
    c.Control = h.AddCell("Control:");
    St_QRCell *software = h.AddCell("Software:", AnalysisSoftwareText());
    St_QRCell *type = h.AddCell("Analysis Type:", analysisType);
    c.Project = h.AddCell("Project:");
    c.Panel = h.AddCell("Panel:");
    c.Technologist = h.AddCell("Technologist:");
    c.Classification = h.AddCell("Classification:");
    c.ReportTime = h.AddCell("Report Time:");
    c.ReportType = h.AddCell("Report Type:");
    c.ExpTime = h.AddCell("Exp Time:");
    h.AddRow(c.Title);
    h.AddRow(c.Sample);
    h.AddRow(c.Control);
    h.AddRow(software, type);
    h.AddRow(c.Project, c.Panel);
    h.AddRow(c.Technologist, c.Classification);
    h.AddRow(c.ReportTime, c.ReportType);
    h.AddRow(c.ExpTime);
    return c;
}

void FillControlHeader(const ClAnalysisHeader &header, const St_ControlHeaderCells &cells,
                       const St_ControlHeaderValues &values)
{
    header.SetValue(cells.Title, AnalysisOrganizationText());
    header.SetValue(cells.Technologist, AnalysisTechnicianText());
    header.SetValue(cells.Project, values.Project.empty() ? "Untitled" : values.Project);
    header.SetValue(cells.ReportTime, FormatTimeStamp(values.ReportTime));
    header.SetValue(cells.Classification, values.Classification);
    header.SetValue(cells.Panel, values.Panel);
    header.SetValue(cells.ReportType, values.ReportType);
    header.SetValue(cells.Sample, values.Sample);
    header.SetValue(cells.Control, values.Control);
    // Without a run the cell keeps its earlier text, so a caller moving to another sample has to
    // pass that sample's run.
    if (values.Run)
        header.SetValue(cells.ExpTime, AnalysisRunTimeText(*values.Run));
}

// ---- ClAuthorisationBlock ----

ClAuthorisationBlock::ClAuthorisationBlock(ClPrintBand &band, bool withComments) : m_comments(withComments)
{
    // Two cells for the conclusion, three rows of three below, and the comments field last at
    // index 11, so the other indices are the same with or without it. MoveTo depends on this
    // order.
    const int cellCount = 11 + (withComments ? 1 : 0);
    for (int i = 0; i < cellCount; ++i) {
        auto *cell = band.Add<ClPrintShape>();
        cell->Shape = En_ShapeKind::Rectangle;
        Cells.push_back(cell);
    }
    St_PrintFont font;
    font.Size = 8;
    font.Bold = true;
    for (const char *caption : {"Conclusion", "Date", "Initial", "Authorization 1", "Authorization 2"}) {
        ClPrintLabel *label = band.AddLabel(caption, 0, 0, font);
        Labels.push_back(label);
    }
    if (withComments)
        Labels.push_back(band.AddLabel("Comments:", 0, 0, font));
    // Must follow the creation of cells and labels, which MoveTo accesses by index.
    MoveTo(0, 0);
}

void ClAuthorisationBlock::Relabel(uint8_t dateTimeStyle)
{
    const bool british = dateTimeStyle == 1;
    const ITextMeasure &measure = Labels[3]->Parent()->Report().TextMeasure();
    Labels[3]->SetCaption(british ? "Authorisation 1" : "Authorization 1", measure);
    Labels[4]->SetCaption(british ? "Authorisation 2" : "Authorization 2", measure);
}

void ClAuthorisationBlock::SetEnabled(bool enabled)
{
    for (ClPrintShape *cell : Cells)
        cell->Enabled = enabled;
    for (ClPrintLabel *label : Labels)
        label->Enabled = enabled;
}

float ClAuthorisationBlock::Height() const
{
    // Gives 36 without the comments field and 50 with it. It has to match the distance MoveTo
    // steps down, or content placed below would overlap or leave a gap.
    return ConclusionHeight + (m_comments ? CommentsHeight : 0) + 3 * RowHeight;
}

void ClAuthorisationBlock::MoveTo(float left, float top)
{
    m_left = left;
    m_top = top;
    const auto place = [](ClPrintControl *control, float x, float y, float w, float h) {
        control->Left = x;
        control->Top = y;
        control->Width = w;
        control->Height = h;
    };
    // Centres the label vertically, so its Height must already be set: a label 3 high in a row of
    // 6 starts 1.5 below the row's top.
    const auto caption = [](ClPrintLabel *label, float x, float y, float h) {
        label->Left = x + 1.2f;
        label->Top = y + (h - label->Height) / 2;
    };
    const float field = DateWidth + InitialWidth;
    float y = top;
    // Conclusion and its field.
    place(Cells[0], left, y, LabelWidth, ConclusionHeight);
    place(Cells[1], left + LabelWidth, y, field, ConclusionHeight);
    caption(Labels[0], left, y, ConclusionHeight);
    y += ConclusionHeight;
    if (m_comments) {
        place(Cells[11], left, y, Width(), CommentsHeight);
        Labels[5]->Left = left + 1.2f;
        Labels[5]->Top = y + 0.8f;
        y += CommentsHeight;
    }
    // Column heads, then the two signature rows.
    for (int row = 0; row < 3; ++row) {
        // The rows start at cells 2, 5 and 8. The head row's first cell has no caption; rows 1 and
        // 2 take labels 3 and 4.
        const int first = 2 + 3 * row;
        place(Cells[first], left, y, LabelWidth, RowHeight);
        place(Cells[first + 1], left + LabelWidth, y, DateWidth, RowHeight);
        place(Cells[first + 2], left + LabelWidth + DateWidth, y, InitialWidth, RowHeight);
        if (row == 0) {
            caption(Labels[1], left + LabelWidth, y, RowHeight);
            caption(Labels[2], left + LabelWidth + DateWidth, y, RowHeight);
        } else {
            caption(Labels[2 + row], left, y, RowHeight);
        }
        y += RowHeight;
    }
}

// ---- ClPageNameRepeat ----

std::string ClPageNameRepeat::Next(const std::string &sample)
{
    // m_any makes the first page count as new even if its sample name is empty. Only neighbouring
    // pages are compared: samples A, A, A, B, A give empty, _01, _02, empty, empty.
    if (!m_any || sample != m_sample) {
        m_any = true;
        m_sample = sample;
        m_count = 0;
        return {};
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%02d", ++m_count);
    return suffix;
}

// ---- ClMarkerTableParts ----

size_t LayOutContinuedRows(size_t rows, size_t first, float top, float bottom,
                           const std::function<float(size_t, float)> &heightOf,
                           const std::function<void(size_t, float, float, bool)> &place)
{
    // While next equals rows, no row has failed to fit. Once it changes, later rows are skipped,
    // so a shorter one cannot slip in ahead of the row left over.
    size_t next = rows;
    float y = top;
    for (size_t r = 0; r < rows; ++r) {
        bool printed = false;
        float height = 0;
        if (r == 0 || (r >= first && next == rows)) {
            height = heightOf(r, y);
            // The row at first prints even when too tall, so each following page takes at least
            // one more row. With five rows of height 10, first 1, top 0 and bottom 25, rows 0 and
            // 1 end at 20, row 2 would reach 30, and 2 is returned.
            printed = r == 0 || r == first || y + height <= bottom;
            if (!printed)
                next = r;
        }
        // Also called for rows that are not printed, so their cells can be hidden; rows that were
        // not measured come with height 0.
        place(r, y, height, printed);
        if (printed)
            y += height;
    }
    return next;
}

ClMarkerTableParts::ClMarkerTableParts(ClPrintReport &report, float captionWidth, float columnWidth,
                                       float rowHeight)
    : m_report(report), m_captionWidth(captionWidth), m_columnWidth(columnWidth), m_rowHeight(rowHeight)
{
    m_heading = report.AddBand(En_BandType::PageHeader);
    m_heading->Height = 0;
    // Measured when a unit's heading is set: the report's measure may not be
    // chosen yet.
    const auto label = [this](const char *caption, float left, float top, bool bold) {
        auto *l = m_heading->Add<ClPrintLabel>();
        l->Caption = caption;
        l->Left = left;
        l->Top = top;
        l->Font.Bold = bold;
        return l;
    };
    m_title = label("Report Title", 0, 0, true);
    m_sampleCaption = label("Sample:", 0, 5, true);
    m_sample = label("Sample Name:", 16, 5, false);
    m_band = report.AddBand(En_BandType::SubDetail);
    m_band->Height = 0;
    m_band->NeedData = [this] { return NextPart(); };
}

int ClMarkerTableParts::MarkerCount() const
{
    // The first row stands for the others: 21 cells mean 20 markers. Each row needs as many cells,
    // because PreparePart indexes them without a check.
    return Rows.empty() ? 0 : std::max(0, int(Rows.front().size()) - 1);
}

float ClMarkerTableParts::LayOut(float width)
{
    // The cast drops a column that fits only partly: (186 - 30) / 12.5 is 12.48, so 12 per part,
    // and 20 markers make parts of 12 and 8. If no column fits, m_perPart is 0 and NextPart prints
    // nothing.
    const int fit = int((width - m_captionWidth) / m_columnWidth);
    m_perPart = std::max(0, std::min(fit, MarkerCount()));
    for (size_t r = 0; r < Rows.size(); ++r)
        for (size_t k = 0; k < Rows[r].size(); ++k) {
            const float left = k == 0 ? 0 : m_captionWidth + float(k - 1) * m_columnWidth;
            Rows[r][k]->SetBounds(left, float(r) * m_rowHeight, k == 0 ? m_captionWidth : m_columnWidth,
                                  m_rowHeight);
            Rows[r][k]->SetEnabled(k <= size_t(m_perPart));
        }
    m_band->Height = float(Rows.size()) * m_rowHeight;
    // A report's first page is a unit's first page.
    m_heading->Height = 0;
    return m_band->Height;
}

void ClMarkerTableParts::Restart()
{
    m_cursor = 0;
    m_parts = 0;
    // NextPart leaves the heading tall after a continued page; without this reset the next unit's
    // first page would carry it too.
    m_heading->Height = 0;
}

void ClMarkerTableParts::SetHeading(const std::string &title, const std::string &sample)
{
    m_title->Caption = title;
    m_sample->Caption = sample;
    // The constructor set captions without sizes, so the unchanging sample caption is measured
    // here as well. The report needs its text measure by now.
    for (ClPrintLabel *l : {m_title, m_sampleCaption, m_sample}) {
        l->Height = m_report.TextMeasure().LineHeight(l->Font);
        l->Resize(m_report.TextMeasure());
    }
}

// PreparePart comes first in the condition because it must run for each part; placed after m_parts
// > 0 it would be skipped, and the previous markers would print again. With 20 markers and 12 per
// part the cursor goes 0, 12, 20, and the third call returns false.
bool ClMarkerTableParts::NextPart()
{
    if (m_cursor >= MarkerCount() || m_perPart <= 0)
        return false;
    // A part that does not fit under its unit's page starts a page of its
    // own, as the parts after the first do.
    if (PreparePart() > m_report.SpaceLeft() || m_parts > 0) {
        // Raised before NewPage so the page it starts has room for the heading. A first part too
        // tall for the space left also comes here, so OnContinuedPage runs for it too.
        m_heading->Height = HeadingHeight;
        m_report.NewPage();
        if (OnContinuedPage)
            OnContinuedPage();
    }
    m_cursor = std::min(MarkerCount(), m_cursor + m_perPart);
    ++m_parts;
    return true;
}

// Does not move the cursor, so calling it ahead of time to learn the height leaves the same part
// for NextPart. LayOut must have set m_perPart before.
float ClMarkerTableParts::PreparePart()
{
    size_t column = 1;
    for (int marker = m_cursor; column <= size_t(m_perPart) && marker < MarkerCount(); ++column, ++marker) {
        for (std::vector<St_QRCell *> &row : Rows)
            row[column]->SetEnabled(true);
        if (FillColumn)
            FillColumn(column, size_t(marker));
    }
    // One past the last column in use. With the cursor at 12 of 20 markers and 12 per part,
    // columns 1 to 8 are filled, and 9 to 12 are disabled to hide the previous part's texts.
    const size_t filled = column;
    for (; column <= size_t(m_perPart); ++column)
        for (std::vector<St_QRCell *> &row : Rows)
            row[column]->SetEnabled(false);
    const auto left = [this](size_t k) { return k == 0 ? 0 : m_captionWidth + float(k - 1) * m_columnWidth; };
    const auto width = [this](size_t k) { return k == 0 ? m_captionWidth : m_columnWidth; };
    float y = 0;
    for (std::vector<St_QRCell *> &row : Rows) {
        // A height of zero makes a flowing cell as tall as its lines and a
        // padding of 0.2 above and below; the lower padding and the leading
        // under a line's glyphs may go. A row that grows takes whole
        // millimetres, where flowing cells place their lines.
        float height = m_rowHeight;
        for (size_t k = 0; k < filled && k < row.size(); ++k) {
            row[k]->SetBounds(left(k), y, width(k), 0);
            // With a row height of 4, a cell measuring 4.4 leaves the row at 4, while one of 7.3
            // raises it to 8.
            if (row[k]->GetHeight() > height + 0.5f)
                height = std::ceil(row[k]->GetHeight());
        }
        // The first pass left cells at their own heights; this one gives the whole row a common
        // height so the frames line up.
        for (size_t k = 0; k < row.size(); ++k)
            row[k]->SetBounds(left(k), y, width(k), height);
        y += height;
    }
    m_band->Height = y;
    return y;
}
