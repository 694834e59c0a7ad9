/*
 * Prints the MLPA report: a page per compare unit and dye with header, trace, probe table and
 * result plot, and optional summary pages with a ratio column per sample. Prepare takes the
 * options, empties the bands and creates the sample page's controls without positions. When the
 * report starts printing, its BeforePrint handler rewinds the cursor m_next, lays the controls out
 * for the current paper and asks the model for the page sequence m_pages. The two bands then share
 * that cursor: each fills its controls for the page under it, names the page and moves on, or
 * declines when the page belongs to the other band. The controls are reused from page to page, so
 * whatever differs between pages is written again in the Fill methods.
 */
#include "modules/tracecompare/mlpa/MLPAPrintForm.h"

#include "app/project/Project.h"
#include "model/base/RunDateTime.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAPlots.h"
#include "panels/model/Panel.h"
#include "reports/print/PrintOptions.h"
#include "settings/FragConfig.h"
#include "views/chart/ChartRenderer.h"

#include <QPainter>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {


// Lengths here are in millimetres. The probe table's four columns (number, name, bin size, ratio)
// add up to 67.8 mm.
constexpr float GridWidth = 177.0f;
constexpr float RowHeight = 3.8f;
constexpr float ProbeWidths[4] = {7.8f, 22.0f, 16.0f, 22.0f};
constexpr float ProbeTableWidth = ProbeWidths[0] + ProbeWidths[1] + ProbeWidths[2] + ProbeWidths[3];
constexpr float TableGap = 6.0f;
constexpr float ResultHeight = 220.0f * 25.4f / 96.0f; // 220 pixels at 96 per inch
// One pixel at 96 per inch, about 0.26 mm: it converts image sizes to pixels and is also the
// overlap of neighbouring table cells.
constexpr float Pixel = 25.4f / 96.0f;

std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Without a sample the name is empty, so callers need no null check of their own.
std::string FileNameOf(const ClSample *sample) { return sample ? sample->GetDisplayName(false) : std::string(); }

std::string SampleNameOf(const ClTraceCompareUnit &unit)
{
    return unit.GetSample() ? unit.GetSample()->GetSampleName() : std::string();
}

// The plot of a unit and dye drawn at 96 pixels per inch of the image's size.
PrintPaintFn PlotPainter(ClTraceCompareUnit *unit, int dye, int compareType, float widthMm, float heightMm)
{
    // Runs when the image is painted, not when the page is filled, so the unit is held by pointer
    // and must still exist then. Chart and plot are built afresh for each painting; the chart is
    // declared first because the plot refers to it and has to be destroyed before it.
    return [unit, dye, compareType, widthMm, heightMm](QPainter &painter, const QRectF &rect) {
        ClChartModel chart;
        std::unique_ptr<ClMLPABasicPlot> plot;
        if (compareType == ctMLPARegression)
            plot = std::make_unique<ClMLPARegressionPlot>(chart);
        else
            plot = std::make_unique<ClMLPAHeightRatioPlot>(chart);
        plot->SetCompareUnit(unit, dye);
        plot->UpdateChart();
        // Only the ratio plot can take over the unit's own fit, and it does so after UpdateChart
        // has built the chart from the unit.
        if (auto *ratio = dynamic_cast<ClMLPAHeightRatioPlot *>(plot.get()))
            ratio->TakeUnitFit();
        // The division is cut to whole pixels, so 100 mm gives 377; the lower bound of 1 keeps a
        // plot squeezed to no height from asking for an empty image.
        const QSize size(std::max(1, int(widthMm / Pixel)), std::max(1, int(heightMm / Pixel)));
        painter.drawImage(rect, RenderChartImage(chart, size));
    };
}

} // namespace

// The project is kept by reference and read again in BuildSamplePage, so it must outlive the form.
TMLPAPrintForm::TMLPAPrintForm(ClProject &project, ClTraceCompareUnit *current)
    : Model(GetMLPACompareSet(project.Samples), current), m_project(project)
{
    Report.Title = "MLPA_Report";
    // Letter, landscape, 10 mm margins (the preview may set its own).
    Report.Page.Width = 279.4f;
    Report.Page.Length = 215.9f;
    Report.Page.LeftMargin = Report.Page.RightMargin = Report.Page.TopMargin = Report.Page.BottomMargin = 10.0f;
    // The page is laid out when the pages are made, on the page the report has then.
    Report.BeforePrint = [this] {
        // Printing the same report again starts from the first page, and the names of the previous
        // run must go or they would pile up in front of the new ones.
        m_next = 0;
        Report.PageNames.clear();
        if (m_prepared)
            LayOutPage();
    };
    // Gives the form its two bands at once; LayOutPage and the next ResetBands work on them.
    ResetBands();
}

// In the destructor's body the report and its bands still exist, which the cells need while they
// remove their controls.
TMLPAPrintForm::~TMLPAPrintForm() { ClearCells(); }

void TMLPAPrintForm::ClearCells()
{
    // The cells take their controls off the bands, so they go first.
    m_header.reset();
    // This cell sits in the header's cell list, so the plain pointer is dropped together with the
    // header.
    m_members = nullptr;
    m_authorisation.reset();
    m_numberColumn.Clear();
    ProbeNameColumn.Clear();
    BinSizeColumn.Clear();
    RatioColumn.Clear();
    SummaryCells.Clear();
}

// Replaces both bands with empty ones. The label and image pointers refer to controls on the old
// bands and are nulled with them; BuildSummaryTable relies on a null m_summaryTitle to know that
// it must create the title again.
void TMLPAPrintForm::ResetBands()
{
    ClearCells();
    if (MainBand)
        Report.RemoveBand(MainBand);
    if (SummaryBand)
        Report.RemoveBand(SummaryBand);
    m_summaryTitle = m_summaryColor = nullptr;
    FileNameLabel = nullptr;
    TraceImage = ResultImage = nullptr;
    m_runLabels.clear();
    MainBand = Report.AddBand(En_BandType::SubDetail);
    MainBand->ForceNewPage = true;
    // Returns false without moving m_next when the pages are used up or the next one is a summary
    // page, which leaves that page for the summary band.
    MainBand->NeedData = [this] {
        if (m_next >= m_pages.size() || m_pages[m_next].Summary)
            return false;
        const St_MLPAPrintPage &page = m_pages[m_next];
        FillSamplePage(page);
        // The name is made before the cursor moves, so the number in it counts from 1.
        Report.PageNames.push_back(Model.SamplePageName(int(m_next) + 1, page.Unit->GetSample(), page.Dye));
        ++m_next;
        return true;
    };
    SummaryBand = Report.AddBand(En_BandType::SubDetail);
    SummaryBand->ForceNewPage = true;
    // The counterpart for summary pages: the page at index 4 is named "MLPA_Pg5_Stat".
    SummaryBand->NeedData = [this] {
        if (m_next < m_pages.size() && m_pages[m_next].Summary) {
            FillSummaryPage(m_pages[m_next]);
            Report.PageNames.push_back("MLPA_Pg" + std::to_string(m_next + 1) + "_Stat");
            ++m_next;
            return true;
        }
        return false;
    };
}

// Keeps the address of the option, not a copy. LayOutPage and FillSamplePage read it while the
// pages are made, so the caller must keep it alive until printing is over. A new call discards the
// controls and pages of the one before.
bool TMLPAPrintForm::Prepare(const St_MLPAPrintOption &option)
{
    m_option = &option;
    m_prepared = false;
    ClTraceCompareSet &set = Model.CompareSet();
    set.UpdateSiteStatistics();
    ResetBands();
    m_pages.clear();
    // On failure the bands stay empty, m_pages has no entries and m_prepared is false, so a later
    // print lays nothing out and the bands supply no page.
    if (!Model.Prepare(option))
        return false;
    BuildSamplePage();
    m_prepared = true;
    return true;
}

// The order matters: both layouts read the band heights set first, and BuildSummaryTable works out
// m_summaryColumns, which the model needs to split the samples over summary pages.
void TMLPAPrintForm::LayOutPage()
{
    MainBand->Height = Report.Page.UsableLength();
    SummaryBand->Height = Report.Page.UsableLength();
    LayOutSamplePage(Report.Page.UsableWidth());
    BuildSummaryTable();
    // The sequence without its names: those are given as the pages are made.
    m_pages = Model.Pages(m_option->PrintSummary && *m_option->PrintSummary, m_summaryColumns, false);
}

// Creates the sample page's controls and fills in what is the same on every page. It expects an
// empty MainBand and a prepared model, because the number of table rows comes from the model's
// probes. Positions follow in LayOutSamplePage, page texts in FillSamplePage.
void TMLPAPrintForm::BuildSamplePage()
{
    ClPrintBand &band = *MainBand;
    const ITextMeasure &measure = Report.TextMeasure();
    ClTraceCompareSet &set = Model.CompareSet();
    const St_TraceCompareOption &o = set.Option;
    m_header = std::make_unique<ClAnalysisHeader>(band);
    ClAnalysisHeader &h = *m_header;
    St_QRCell *title = h.AddTitle("MLPA Analysis Report");
    const std::string project = std::filesystem::path(m_project.FileName).filename().string();
    St_QRCell *software = h.AddCell("Software:", AnalysisSoftwareText());
    St_QRCell *type = h.AddCell("Analysis Type:", "MLPA");
    St_QRCell *projectCell = h.AddCell("Project:", project.empty() ? "Untitled" : project);
    St_QRCell *compare = h.AddCell("Compare Type:", MLPACompareTypeText(o.CompareType));
    St_QRCell *technician = h.AddCell("Technician:", AnalysisTechnicianText());
    // Left blank because the text depends on whether the page's dye is adjusted; the report time
    // below is also filled page by page.
    NormalizationCell = h.AddCell("Normalization By:");
    St_QRCell *time = h.AddCell("Report Time:");
    St_QRCell *quantify = h.AddCell("Quantification By:", o.QuantifyBy == 1 ? "Peak Area" : "Peak Height");
    St_QRCell *panel =
        h.AddCell("Panel:", m_project.CurrentPanel ? m_project.CurrentPanel->GetPanelName() : std::string());
    ClassificationCell = h.AddCell("Classification:", MLPAClassificationText(o));
    ControlCell = h.AddCell("Control:", FileNameOf(set.GetReferenceSample()));
    St_QRCell *value = h.AddCell("Report Value Type:", "Peak Ratio");
    h.AddRow(title);
    h.AddRow(software, type);
    h.AddRow(projectCell, compare);
    h.AddRow(technician, NormalizationCell);
    h.AddRow(time, quantify);
    h.AddRow(panel, ClassificationCell);
    h.AddRow(ControlCell, value);
    // With a limit of 2 and members A, B and C the text reads "A /// B ...".
    if (m_option->ListSyntheticSamples && m_option->SyntheticReference) {
        m_members = new St_AltHeightQRCell(band, false);
        m_members->SetTitle("Synthetic Used:");
        std::string names;
        const auto &list = set.SyntheticSample.Members;
        for (size_t i = 0; i < list.size() && int(i) < m_option->MaxSyntheticSamples; ++i)
            names += (i ? " /// " : "") + FileNameOf(list[i]);
        if (int(list.size()) > m_option->MaxSyntheticSamples)
            names += " ...";
        m_members->SetFlowText(names);
        // The cell joins the header's list but none of its rows, so LayOutSamplePage has to place
        // it under the grid itself.
        h.Cells.Add(m_members);
    }
    m_authorisation = std::make_unique<ClAuthorisationBlock>(band);
    m_authorisation->Relabel(DateTimeStyle);
    ResultImage = band.Add<ClPrintImage>();
    FileNameLabel = band.AddLabel("", 0, 0);
    TraceImage = band.Add<ClPrintImage>();
    St_PrintFont small;
    small.Size = 8;
    m_runLabels.clear();
    // Labels 0 to 2 hold the run data, 3 the statistics heading and 4 its values. FillSamplePage
    // addresses them by these indexes.
    for (int i = 0; i < 5; ++i)
        m_runLabels.push_back(band.AddLabel("", 0, 0, small));
    const bool statistics = m_option->PrintStatistics && *m_option->PrintStatistics;
    // Switched-off statistics still keep their two lines in the layout, since LayOutSamplePage
    // counts all five labels.
    m_runLabels[3]->Enabled = m_runLabels[4]->Enabled = statistics;
    m_runLabels[3]->SetCaption("Statistics              # Probes          Mean              StdDev", measure);
    // The probe table; the ratio column's head flows the sample's name over
    // lines, the probe names flow theirs.
    m_numberColumn.Clear();
    ProbeNameColumn.Clear();
    BinSizeColumn.Clear();
    RatioColumn.Clear();
    // The table gets as many rows as the dye with the most probes, so one set of cells serves each
    // page; FillSamplePage disables the rows a dye does not use.
    size_t rows = 0;
    for (int d = 0; d < 5; ++d)
        rows = std::max(rows, Model.DyeProbes(d).size());
    ClPointerArray<St_QRCell> *columns[4] = {&m_numberColumn, &ProbeNameColumn, &BinSizeColumn, &RatioColumn};
    for (int c = 0; c < 4; ++c)
        for (size_t r = 0; r <= rows; ++r) {
            const char *head[4] = {"", "Probe Name", "Bin Size", ""};
            // The ratio heading and the probe names are the cells later cast to
            // St_AltHeightQRCell, so this condition must agree with the casts in LayOutProbeTable
            // and FillSamplePage.
            if ((r == 0 && c == 3) || (r > 0 && c == 1)) {
                columns[c]->Add(NewFlowingTableCell(band, "", r == 0, NameBreaks));
                continue;
            }
            auto *cell = columns[c]->Add(new St_QRCell(band));
            cell->AddLabel(r == 0 ? head[c] : (c == 0 ? std::to_string(r) : std::string()), r == 0);
        }
}

void TMLPAPrintForm::LayOutSamplePage(float width)
{
    ClPrintBand &band = *MainBand;
    // The probe table stands right of the trace from the band's top; on paper
    // too narrow for it beside the header it stands under the header, beside
    // a narrower trace.
    const bool beside = width >= GridWidth + TableGap + ProbeTableWidth + Pixel;
    // Standing beside the header takes 177 + 6 + 67.8 mm and a pixel, about 251.1 mm. On a usable
    // width of 190 mm the table goes under the header instead and the trace keeps about 115.9 mm.
    const float gridWidth = std::min(GridWidth, width);
    float bottom = m_header->LayOut(0, 0, gridWidth, 4.2f);
    if (m_members) {
        // Placed with height 0 and then asked for its height, which follows from the names wrapped
        // at this width; the trace moves down accordingly.
        m_members->SetBounds(0, bottom - 1.0f, gridWidth, 0);
        bottom = bottom - 1.0f + m_members->GetHeight();
    }
    const float traceWidth = beside ? gridWidth : width - TableGap - ProbeTableWidth - Pixel;
    const float tableBottom = LayOutProbeTable(traceWidth + TableGap, beside ? 0 : bottom + 2.0f);
    // The authorisation block at the foot, the result plot beside it (and under the table).
    const float blockTop = band.Height - 2 * Pixel - m_authorisation->Height();
    m_authorisation->MoveTo(0, blockTop);
    ResultImage->Left = m_authorisation->Width() + 8.0f;
    ResultImage->Width = gridWidth - ResultImage->Left;
    // The plot takes 220 pixels (58.2 mm) or a third of the band, whichever is less: a band 150 mm
    // high gives it 50 mm.
    ResultImage->Top = band.Height - 2 * Pixel - std::min(ResultHeight, band.Height / 3);
    if (!beside)
        ResultImage->Top = std::max(ResultImage->Top, tableBottom + 2.0f);
    // Recomputed from the final top, because a long table may have pushed the plot down; with no
    // room left the height is 0, not negative.
    ResultImage->Height = std::max(0.0f, band.Height - 2 * Pixel - ResultImage->Top);
    FileNameLabel->Left = 0;
    FileNameLabel->Top = bottom + 2.0f;
    TraceImage->Left = 0;
    TraceImage->Width = traceWidth;
    TraceImage->Top = FileNameLabel->Top + 4.0f + 2.0f;
    // Room under the trace for the run data and the statistics, which end
    // above the authorisation block.
    constexpr float RunRow = 3.5f;
    const float runRows = 4.0f * 4.0f;
    const float labelsBelow = 5.0f + float(m_runLabels.size()) * RunRow + 1.0f;
    // Two limits apply and the higher one wins: 21 mm above the result plot, and 23.5 mm above the
    // authorisation block (a gap of 5, five lines of 3.5 and 1 to spare).
    const float traceBottom = std::min(ResultImage->Top - 5.0f - runRows, blockTop - labelsBelow);
    // The trace keeps at least 10 mm even where the limit above would leave less.
    TraceImage->Height = std::max(10.0f, traceBottom - TraceImage->Top);
    float y = TraceImage->Bottom() + 5.0f;
    for (ClPrintLabel *label : m_runLabels) {
        label->Left = 0;
        label->Top = y;
        y += RunRow;
    }
}

// Places the table with its top left corner at the given point and returns its lower edge, which
// LayOutSamplePage uses to keep the result plot clear of it.
float TMLPAPrintForm::LayOutProbeTable(float left, float top)
{
    // Each row is as tall as its longest printed name needs, on every page:
    // the head the samples' names, a probe row the probe names of that row
    // in the printed dyes. A table taller than the room down the page is
    // printed smaller, rows and texts alike, until it fits.
    ClPointerArray<St_QRCell> *columns[4] = {&m_numberColumn, &ProbeNameColumn, &BinSizeColumn, &RatioColumn};
    // One pixel is held back from the room because the last row's cells reach that much below
    // their row. Each trial scale is set on the cells before measuring, since the flowing heights
    // are measured with those cells.
    const std::vector<float> heights = RowHeightsWithin(MainBand->Height - top - Pixel, [&](float scale) {
        for (ClPointerArray<St_QRCell> *column : columns)
            for (St_QRCell *cell : column->GetVector())
                cell->SetScale(scale);
        const float plain = RowHeight * scale;
        std::vector<float> rowHeights(size_t(m_numberColumn.GetCount()), plain);
        auto &sampleName = static_cast<St_AltHeightQRCell &>(*RatioColumn.GetItem(0));
        for (const ClTraceCompareUnit *unit : Model.PrintUnits())
            rowHeights[0] = std::max(rowHeights[0], FlowingRowHeight(sampleName, SampleNameOf(*unit), true,
                                                                     ProbeWidths[3] + Pixel, plain));
        for (const int dye : Model.PrintDyes()) {
            const std::vector<St_MLPAProbeRow> rows = Model.ProbeRows(dye);
            // Row r shows probe r - 1 because of the heading. Control probes are measured in bold,
            // as FillSamplePage prints them.
            for (size_t r = 1; r <= rows.size() && r < rowHeights.size(); ++r) {
                auto &probeName = static_cast<St_AltHeightQRCell &>(*ProbeNameColumn.GetItem(int(r)));
                const St_MLPAProbeRow &row = rows[r - 1];
                rowHeights[r] = std::max(rowHeights[r], FlowingRowHeight(probeName, row.Name, row.Control,
                                                                         ProbeWidths[1] + Pixel, plain));
            }
        }
        return rowHeights;
    });
    float x = left;
    for (int c = 0; c < 4; ++c) {
        float y = top;
        for (int r = 0; r < columns[c]->GetCount(); ++r) {
            // Each cell is a pixel wider and taller than its step to the next, so neighbours
            // overlap by one pixel and share their border.
            columns[c]->GetItem(r)->SetBounds(x, y, ProbeWidths[c] + Pixel, heights[size_t(r)] + Pixel);
            y += heights[size_t(r)];
        }
        x += ProbeWidths[c];
    }
    float bottom = top + Pixel;
    for (const float height : heights)
        bottom += height;
    return bottom;
}

// Runs at each print, because the number of rows and columns depends on the paper. The cells are
// made anew, while the two title labels are created once per band.
void TMLPAPrintForm::BuildSummaryTable()
{
    ClPrintBand &band = *SummaryBand;
    SummaryCells.Clear();
    if (!m_summaryTitle) {
        St_PrintFont bold;
        bold.Bold = true;
        m_summaryTitle = band.AddLabel("MLPA Analysis Summary", 0.79f, 0, bold);
        m_summaryTitle->Height = 4.76f;
        m_summaryColor = band.AddLabel("", 45.77f, 0, bold);
    }
    const float width = Report.Page.UsableWidth();
    Summary = MLPASummaryGeometry(width, band.Height, m_summaryTitle->Top, m_summaryTitle->Height);
    // Paper too narrow for a sample column gives 0 here, never a negative count that would spoil
    // the cell indexes.
    m_summaryColumns = std::max(0, Summary.Columns);
    const int perRow = 4 + m_summaryColumns;
    // The sample names of the header row wrap inside their column; the other
    // cells hold one line.
    for (int r = 0; r < Summary.Rows; ++r)
        for (int c = 0; c < perRow; ++c) {
            // Cells are stored row by row, four fixed columns and then the samples;
            // FillSummaryPage finds them by the same arithmetic. They stay disabled until a page
            // uses them.
            St_QRCell *cell = r == 0 && c >= 4 ? new St_AltHeightQRCell(band, true) : new St_QRCell(band);
            SummaryCells.Add(cell);
            cell->AddLabel("", false);
            cell->SetEnabled(false);
        }
}

// Writes one unit and dye into the shared controls. The layout must be done by then, as the trace
// and plot images take their pixel sizes from it.
void TMLPAPrintForm::FillSamplePage(const St_MLPAPrintPage &page)
{
    const ITextMeasure &measure = Report.TextMeasure();
    ClTraceCompareUnit &unit = *page.Unit;
    const ClSample *sample = unit.GetSample();
    const St_TraceCompareOption &o = Model.CompareSet().Option;
    const bool adjusted = page.Dye >= 0 && page.Dye < CompareDyeCount && unit.DyeAdjusted[page.Dye];
    m_header->SetValue(NormalizationCell, MLPANormalizationText(o, adjusted));
    // No pointer to this cell is kept, so it is found by its caption, which must match the text
    // given in BuildSamplePage.
    for (St_QRCell *cell : m_header->Cells.GetVector())
        if (cell->Labels.GetCount() > 0 && cell->Labels.GetItem(0)->Caption == "Report Time:")
            m_header->SetValue(cell, FormatTimeStamp(int64_t(std::time(nullptr))));
    std::string name = FileNameOf(sample);
    // The dye is named only when several are printed.
    if (Model.PrintDyes().size() > 1)
        name += std::string("  -- Dye: ") + DyeNames[page.Dye];
    FileNameLabel->SetCaption(name, measure);
    if (sample) {
        const St_SampleInfo &info = sample->SampleInfo;
        m_runLabels[0]->SetCaption("Sample Name: " + sample->SampleName, measure);
        m_runLabels[1]->SetCaption("Machine: " + info.Machine, measure);
        m_runLabels[2]->SetCaption("Run Time: " + AnalysisRunTimeText(info), measure);
    }
    const St_DyeStatistics &s = unit.GetDyeStatistics(page.Dye);
    // The standard deviation is recovered from the standard error as SE times the root of the
    // count: 16 probes with an SE of 0.02 give 0.08.
    m_runLabels[4]->SetCaption("Control/Sample    " + std::to_string(s.CountControl) + "/" + std::to_string(s.CountTest) +
                                   "    " + Fixed(s.MeanControl, 2) + "/" + Fixed(s.MeanTest, 2) + "    " +
                                   Fixed(std::sqrt(double(s.CountControl)) * s.SEControl, 2) + "/" +
                                   Fixed(std::sqrt(double(s.CountTest)) * s.SETest, 2),
                               measure);
    // The probe table.
    auto &heading = static_cast<St_AltHeightQRCell &>(*RatioColumn.GetItem(0));
    heading.SetFlowText(SampleNameOf(unit));
    LayOutInPlace(heading);
    const std::vector<St_MLPAProbeRow> rows = Model.ProbeRows(page.Dye);
    for (int r = 1; r < RatioColumn.GetCount(); ++r) {
        // Set both ways for each row, so a row hidden for a dye with few probes comes back on a
        // page that needs it.
        const bool used = size_t(r) <= rows.size();
        for (ClPointerArray<St_QRCell> *column : {&m_numberColumn, &ProbeNameColumn, &BinSizeColumn, &RatioColumn})
            column->GetItem(r)->SetEnabled(used);
        if (!used)
            continue;
        const St_MLPAProbeRow &row = rows[size_t(r - 1)];
        St_QRCell &probeName = *ProbeNameColumn.GetItem(r);
        SetCellText(probeName, row.Name);
        // Bold comes before the layout because it changes the text's width and so where the name
        // wraps.
        probeName.SetBold(row.Control);
        LayOutInPlace(probeName);
        BinSizeColumn.GetItem(r)->SetText(row.Size);
        // Starts as false for each row and is passed to RatioText along with the site; the cell's
        // shading then follows it.
        bool shaded = false;
        RatioColumn.GetItem(r)->SetText(Model.RatioText(unit, row.Site, shaded));
        RatioColumn.GetItem(r)->SetShaded(shaded);
    }
    // The trace of the dye, and the result plot.
    St_MLPATraceRequest request;
    request.Sample = unit.GetSample();
    request.Unit = &unit;
    request.Dye = page.Dye;
    request.XMin = m_option->XMin;
    request.XMax = m_option->XMax;
    request.YScaleMode = m_option->YScaleMode;
    request.YMin = m_option->YMin;
    request.YMax = m_option->YMax;
    request.Width = std::max(1, int(TraceImage->Width / Pixel));
    request.Height = std::max(1, int(TraceImage->Height / Pixel));
    // Without a sample or a trace painter the image gets an empty function, which also removes the
    // painter left by the page before.
    TraceImage->Paint = sample && TracePainter ? TracePainter(request) : PrintPaintFn();
    ResultImage->Paint = IsMLPACompareType(o.CompareType) ? PlotPainter(&unit, page.Dye, o.CompareType, ResultImage->Width, ResultImage->Height)
                                                     : PrintPaintFn();
}

// Shows page.Columns samples starting at page.FirstColumn of the printed units, for one dye. All
// cells are disabled first, so a last page with fewer samples does not show columns of the page
// before.
void TMLPAPrintForm::FillSummaryPage(const St_MLPAPrintPage &page)
{
    const ITextMeasure &measure = Report.TextMeasure();
    const int perRow = 4 + m_summaryColumns;
    for (St_QRCell *cell : SummaryCells.GetVector())
        cell->SetEnabled(false);
    std::string caption;
    if (Model.PrintDyes().size() > 1) {
        caption = std::string(" - Dye: ") + DyeNames[page.Dye];
        m_summaryColor->Font.Color = PrintDyeColor(page.Dye);
    }
    // Numbered only when the samples do not fit on one page: with 6 columns a page, a first column
    // of 12 gives page 3. The divisor is at least 1 in case no column fits.
    if (page.Columns < int(Model.PrintUnits().size()))
        caption += " - Page: " + std::to_string(page.FirstColumn / std::max(1, m_summaryColumns) + 1);
    m_summaryColor->SetCaption(caption, measure);
    const std::vector<St_MLPAProbeRow> probes = Model.ProbeRows(page.Dye);
    // Row 0 holds the headings, so the probes are limited to Rows - 1, which keeps cellAt inside
    // the grid.
    const int rows = std::min(Summary.Rows - 1, int(probes.size()));
    const auto cellAt = [&](int r, int c) { return SummaryCells.GetItem(r * perRow + c); };
    std::vector<std::string> names;
    // The header row grows with the longest file name, up to three rows.
    float headerHeight = 0;
    // A first pass only to measure: the names are wrapped at the column's width and the tallest
    // sets the heading row. The loop below gives the cells their real places.
    for (int l = 0; l < page.Columns; ++l) {
        auto *cell = static_cast<St_AltHeightQRCell *>(cellAt(0, 4 + l));
        names.push_back(FileNameOf(Model.PrintUnits()[size_t(page.FirstColumn + l)]->GetSample()));
        cell->SetFlowText(names.back());
        cell->SetBounds(0, 0, MLPASummarySampleWidth, 0);
        headerHeight = std::max(headerHeight, cell->GetHeight());
    }
    // Longer names do not push the table further down, so the rows below keep their room.
    headerHeight = std::min(headerHeight, 3 * MLPASummaryRowHeight);
    float y = m_summaryTitle->Top + m_summaryTitle->Height + 2.0f;
    for (int r = 0; r <= rows; ++r) {
        const float height = r == 0 ? headerHeight : MLPASummaryRowHeight;
        float x = 0;
        for (int c = 0; c < 4 + page.Columns; ++c) {
            St_QRCell *cell = cellAt(r, c);
            const float width = c < 4 ? MLPASummaryFixedWidths[c] : MLPASummarySampleWidth;
            std::string text;
            bool shaded = false, bold = false;
            if (r == 0) {
                const char *head[4] = {"", "Probe Name", "Size", "# / Mean / SE"};
                text = c < 4 ? head[c] : names[size_t(c - 4)];
            } else {
                const St_MLPAProbeRow &probe = probes[size_t(r - 1)];
                const St_CompareSite *site = Model.CompareSet().Reference.Sites.GetItem(probe.Site);
                switch (c) {
                case 0: text = std::to_string(r); break;
                case 1:
                    text = probe.Name;
                    bold = probe.Control;
                    break;
                case 2: text = site->GetSizeText(); break;
                case 3: text = Model.SiteStatisticsText(probe.Site); break;
                default:
                    text = Model.RatioText(*Model.PrintUnits()[size_t(page.FirstColumn + c - 4)], probe.Site, shaded, "");
                }
            }
            // The kind of cell chosen in BuildSummaryTable decides how its text is set: the sample
            // headings wrap, the others take one line.
            if (auto *wrapped = dynamic_cast<St_AltHeightQRCell *>(cell))
                wrapped->SetFlowText(text);
            else
                cell->SetText(text);
            cell->SetEnabled(true);
            cell->SetBounds(x, y, width + Pixel, height + Pixel);
            cell->SetShaded(shaded);
            cell->SetBold(bold);
            x += width;
        }
        y += height;
    }
}

// Needs a successful Prepare before it; after a failed one there are no pages to supply.
bool TMLPAPrintForm::Generate() { return Report.Generate(); }
