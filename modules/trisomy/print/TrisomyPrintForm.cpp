/*
 * Prints an evaluated trisomy project in two layouts that share a base class. A caller passes the
 * data with SetData, fills the option lists, and calls PrepareReport, which filters and sorts
 * units and markers and builds empty cells; Generate then runs the report. The report calls back
 * into the form: BeforePrint lays out the page, and NeedData moves to the next page, refills the
 * same cells and strips, and returns false when the units are used up. Marker lists run in
 * parallel: position k in m_stats also indexes m_shapes and m_statIndices, which gives the
 * marker's number in the trisomy.
 */
#include "modules/trisomy/print/TrisomyPrintForm.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/base/RunDateTime.h"
#include "model/sample/Sample.h"
#include "modules/trisomy/model/Trisomy.h"
#include "panels/library/LibraryFiles.h"
#include "panels/model/Panel.h"
#include "reports/print/PageSetup.h"
#include "reports/print/PrintCells.h"
#include "reports/sampleprint/TraceChartPainter.h"
#include "settings/FragConfig.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <numeric>

namespace {

// Each report has its own counter, so printing one layout does not move on the name suffixes of
// the other.
ClPageNameRepeat &ClassicNames()
{
    static ClPageNameRepeat names;
    return names;
}

ClPageNameRepeat &QSTRNames()
{
    static ClPageNameRepeat names;
    return names;
}

void SetCellColour(St_QRCell *cell, const QColor &colour)
{
    for (ClPrintLabel *label : cell->Labels.GetVector())
        label->Font.Color = colour;
}

// Relies on the order of the type values: whatever ranks above ttNormal is shaded, and gets its
// type name after the allele count.
bool IsShaded(const ClTrisomyUnit &unit, int m) { return unit.GetType(m) > ttNormal; }

std::string TypeName(const ClTrisomyUnit &unit, int m) { return TrisomyTypeText(unit.GetType(m)); }

// The square image of a symbol cell: the cell's background with the marker's
// symbol drawn hollow in the dye colour.
PrintPaintFn SymbolPaint(int shape, QColor pen, bool shaded, int size, QPoint corner)
{
    // Captures by value because the closure runs when the page is painted, after the function has
    // returned.
    return [=](QPainter &painter, const QRectF &rect) {
        QImage image(13, 13, QImage::Format_ARGB32);
        image.fill(shaded ? QColor(Qt::lightGray) : QColor(Qt::white));
        QPainter p(&image);
        p.setPen(pen);
        DrawSymbol(&p, shape, corner.x(), corner.y(), size, false);
        // Painting on the image has to end before the image is itself drawn with the other
        // painter.
        p.end();
        painter.drawImage(rect, image);
    };
}

} // namespace

St_TrisomyPrintOption &TrisomyPrintOption()
{
    // Built once with the address of the configuration's print settings, not a copy of them. The
    // selections and size range written by FillOptionLists stay in the record from one form to the
    // next.
    static St_TrisomyPrintOption option(&TrisomyConfig.TrisomySettings.Print);
    return option;
}

St_TrisomyPrintOption &QSTRTrisomyPrintOption()
{
    static St_TrisomyPrintOption option(&TrisomyConfig.QSTRTrisomySettings.Print);
    return option;
}

std::string TrisomyPageName(const std::string &sample, const std::string &suffix)
{
    return SafeFileNamePart("Trisomy_" + sample + suffix);
}

// The handlers capture this and reach the derived class through virtual calls, so the report may
// only be generated once the derived constructor has finished, and the form must stay where it is
// while the report can call back.
ClTrisomyPrintFormBase::ClTrisomyPrintFormBase(St_TrisomyPrintOption &option, ClPageNameRepeat &names)
    : Charts(std::make_shared<ClTraceChartPainter>()), m_option(option), m_names(names)
{
    Report.Title = "Trisomy_Report";
    Report.Page = PageSetupFor(21590, 27940, AnalysisPrintMargins(), false);
    Report.BeforePrint = [this] { BeforePrint(); };
    Report.NeedData = [this] { return NeedData(); };
}

ClTrisomyPrintFormBase::~ClTrisomyPrintFormBase() = default;

// Only the title pointer is nulled here. The other header cell pointers belong to the header just
// freed and must not be used until BuildHeaderCells has set them again.
void ClTrisomyPrintFormBase::ClearHeaderAndTable()
{
    m_header.reset();
    m_titleCell = nullptr;
    m_tableCells.Clear();
}

// Element 0 of the result is the head and marker k sits at k + 1, while symbols receives marker
// cells alone, so there marker k is at k. m_tableCells owns the cells; the returned pointers end
// with ClearHeaderAndTable. Needs the final m_stats, since one cell is made for each entry.
std::vector<St_QRCell *> ClTrisomyPrintFormBase::AddTableLine(ClPrintBand &band, const char *head, bool bold,
                                                               std::vector<St_QRImageCell *> *symbols)
{
    std::vector<St_QRCell *> cells;
    if (bold) {
        cells.push_back(m_tableCells.Add(NewFlowingTableCell(band, head, bold)));
    } else {
        // The caption column's plain captions hold one line.
        cells.push_back(m_tableCells.Add(new St_QRCell(band)));
        cells.back()->AddLabel(head, false);
    }
    for (size_t m = 0; m < m_stats.size(); ++m) {
        St_QRCell *cell;
        if (symbols) {
            auto *image = new St_QRImageCell(band);
            image->AddLabel("", false);
            // An empty image is put in place now, so that filling a page only has to replace its
            // Paint function.
            image->SetImage(0, std::make_unique<ClPrintImage>());
            symbols->push_back(image);
            cell = m_tableCells.Add(image);
        } else {
            cell = m_tableCells.Add(NewFlowingTableCell(band, "", false));
        }
        cells.push_back(cell);
    }
    return cells;
}

ClTrisomyPrintFormBase::St_HeaderPlace ClTrisomyPrintFormBase::StartPrint(float width)
{
    // Both NeedData methods raise the index before using it, so -1 makes the first page that of
    // unit 0.
    m_pageIndex = -1;
    Report.PageNames.clear();
    m_authorisation->MoveTo(width - m_authorisation->Width(), 0);
    St_HeaderPlace place;
    // Leaves a gap of 10 between header and block. With a usable width of 260 and a block 70 wide,
    // the header gets 180.
    place.Width = width - m_authorisation->Width() - 10;
    const float headerBottom = m_header ? m_header->LayOut(0, 0, place.Width) : 0;
    place.Bottom = std::max(headerBottom, m_authorisation->Top() + m_authorisation->Height());
    return place;
}

// Keeps plain pointers, so the objects must outlive their use by the form or be dropped with
// Reset. The result tells whether there is a trisomy to print.
bool ClTrisomyPrintFormBase::SetData(ClProject *project, ClTrisomy *trisomy, ClTrisomyUnit *unit,
                                     St_TrisomyMarkerStat *stat)
{
    m_project = project;
    m_trisomy = trisomy;
    m_currentUnit = unit;
    m_currentStat = stat;
    return trisomy != nullptr;
}

void ClTrisomyPrintFormBase::FillOptionLists(float currentStart, float currentEnd, bool showBins)
{
    m_option.m_Samples.clear();
    m_option.m_Markers.clear();
    if (!m_trisomy)
        return;
    // List entries follow the trisomy's own order, without gaps, because PrepareReport looks up a
    // selection by the unit's or marker's number.
    for (ClTrisomyUnit *unit : m_trisomy->GetVector())
        m_option.m_Samples.push_back({unit->GetSample()->GetDisplayName(false), unit == m_currentUnit, 0});
    for (int m = 0; m < m_trisomy->GetMarkerStatCount(); ++m) {
        St_TrisomyMarkerStat &stat = m_trisomy->GetMarkerStat(m);
        m_option.m_Markers.push_back({stat.locus ? stat.locus->GetMarkerTitle() : std::string(), &stat == m_currentStat, 0});
    }
    m_option.m_CurrentStart = currentStart;
    m_option.m_CurrentEnd = currentEnd;
    m_option.m_ShowBins = showBins;
}

// Has to run after SetData and after each change of the options, since the cells are built for
// exactly the markers and rows chosen here. Without a trisomy the lists stay empty, and NeedData
// ends the report at its first call.
void ClTrisomyPrintFormBase::PrepareReport()
{
    m_units.clear();
    m_unitIndices.clear();
    m_stats.clear();
    m_statIndices.clear();
    if (!m_trisomy)
        return;
    // Sample mode 1 keeps only selected units, and other modes keep all of them. A unit beyond the
    // end of the option list counts as not selected.
    for (int u = 0; u < m_trisomy->GetCount(); ++u)
        if (m_option.m_SampleMode != 1 ||
            (size_t(u) < m_option.m_Samples.size() && m_option.m_Samples[size_t(u)].Selected)) {
            m_units.push_back(m_trisomy->GetItem(u));
            m_unitIndices.push_back(u);
        }
    // Marker mode 0 keeps all markers. Other modes need a selection and also a current marker;
    // without one, no marker is printed.
    for (int m = 0; m < m_trisomy->GetMarkerStatCount(); ++m)
        if (m_option.m_MarkerMode == 0 ||
            (m_currentStat && size_t(m) < m_option.m_Markers.size() && m_option.m_Markers[size_t(m)].Selected)) {
            m_stats.push_back(&m_trisomy->GetMarkerStat(m));
            m_statIndices.push_back(m);
        }
    if (m_stats.size() > 1) {
        // Sorts positions instead of the lists, so one order can be applied to both and they stay
        // in step. Markers 0, 1, 2 titled D21, D13, D18 give the order 1, 2, 0, and m_statIndices
        // becomes 1, 2, 0. Equal titles keep their order, and markers without a locus have an
        // empty title and come first.
        std::vector<size_t> order(m_stats.size());
        std::iota(order.begin(), order.end(), 0);
        const auto name = [&](size_t k) { return m_stats[k]->locus ? m_stats[k]->locus->GetMarkerTitle() : ""; };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return name(a) < name(b); });
        std::vector<St_TrisomyMarkerStat *> stats;
        std::vector<int> indices;
        for (size_t k : order) {
            stats.push_back(m_stats[k]);
            indices.push_back(m_statIndices[k]);
        }
        m_stats = std::move(stats);
        m_statIndices = std::move(indices);
    }
    // Must follow the sort: shapes and dye groups refer to positions in m_stats, so sorting later
    // would give markers the wrong symbols and strips.
    AssignMarkerSymbols(m_stats, m_shapes, m_dyeGroups);
    // The plot's population is chosen apart from the printed samples: unless mode 1 limits it to
    // the current unit, it holds every unit of the trisomy, even when only one sample gets pages.
    m_plotSamples.clear();
    if (m_option.m_RatioPlotMode == 1)
        m_plotSamples.push_back(m_trisomy->IndexOfUnit(m_currentUnit));
    else
        for (int u = 0; u < m_trisomy->GetCount(); ++u)
            m_plotSamples.push_back(u);
    // Old cells go first, since BuildCells appends to the row and column lists that ClearCells
    // empties.
    ClearCells();
    BuildCells();
    if (m_authorisation)
        m_authorisation->Relabel(DateTimeStyle);
}

// Drops the cells and the link to the data. The unit and marker lists are renewed only by
// PrepareReport, so printing again takes SetData and PrepareReport first.
void ClTrisomyPrintFormBase::Reset()
{
    m_trisomy = nullptr;
    m_currentUnit = nullptr;
    ClearCells();
}

bool ClTrisomyPrintFormBase::Generate() { return Report.Generate(); }

// Returns at most five dyes, matching the five strips of each kind that the constructors create.
// The position in the result is the strip's number, so dyes 0, 2 and 3 use strips 0, 1 and 2
// without a gap.
std::vector<int> ClTrisomyPrintFormBase::MarkerDyes() const
{
    std::vector<int> dyes;
    for (int dye = 0; dye < 5; ++dye)
        if (size_t(dye) < m_dyeGroups.size() && !m_dyeGroups[size_t(dye)].empty())
            dyes.push_back(dye);
    return dyes;
}

// Mode 2 gives the custom range and mode 1 the span of the dye's printed markers; otherwise the
// range stored by FillOptionLists is used.
void ClTrisomyPrintFormBase::DyeSizeRange(int dye, float &from, float &to) const
{
    const St_TrisomyPrintSettings &c = Content();
    if (c.PR_ShowSizeRange == 2) {
        from = float(c.PR_CustomStartSize);
        to = float(c.PR_CustomEndSize);
        return;
    }
    from = m_option.m_CurrentStart;
    to = m_option.m_CurrentEnd;
    if (c.PR_ShowSizeRange != 1 || size_t(dye) >= m_dyeGroups.size())
        return;
    // Lets the first marker replace the stored range instead of widening it. Markers of 120 to 180
    // and 160 to 240 give 120 to 240, and with the margin below 117 to 243.
    bool any = false;
    for (int k : m_dyeGroups[size_t(dye)]) {
        float low = 0, high = 0;
        m_stats[size_t(k)]->locus->GetRange(low, high);
        from = any ? std::min(from, low) : low;
        to = any ? std::max(to, high) : high;
        any = true;
    }
    from -= 3;
    to += 3;
}

// Needs a unit with a sample, which both NeedData methods check before they call it. Cells with
// fixed texts, such as the software and the operator, are set when the header is built and are not
// touched here.
void ClTrisomyPrintFormBase::FillHeader(ClTrisomyUnit &unit)
{
    ClSample &sample = *unit.GetSample();
    const St_TrisomyAnalysisSettings &s = m_trisomy->GetSettings();
    const std::string quantity = s.QuantifyByMethod != 0 ? "Peak Area Ratio" : "Peak Height Ratio";
    m_header->SetValue(m_titleCell, AnalysisOrganizationText());
    m_header->SetValue(m_sampleCell, sample.GetDisplayName(false));
    std::string project = m_project ? std::filesystem::path(m_project->FileName).filename().string() : std::string();
    m_header->SetValue(m_projectCell, project.empty() ? "Untitled" : project);
    m_header->SetValue(m_panelCell, sample.Panel ? sample.Panel->GetPanelName() : std::string());
    m_header->SetValue(m_classificationCell, "Trisomy < " + FloatToText(s.LowerRatio, 2) + " or Trisomy > " +
                                                 FloatToText(s.UpperRatio, 2));
    // Read anew for each page that fills its header, so it is the time of filling and not one time
    // for the whole report.
    m_header->SetValue(m_reportTimeCell, FormatTimeStamp(std::time(nullptr)));
    m_header->SetValue(m_reportTypeCell, quantity);
    m_header->SetValue(m_expTimeCell, AnalysisRunTimeText(sample.SampleInfo));
    m_header->SetValue(m_plotCell, std::string(s.IsUseCorrectedRatio ? "Corrected " : "Raw ") + quantity +
                                       (m_option.m_RatioPlotMode == 0 ? ", All Samples are Displayed"
                                                                      : ", Selected Samples are Displayed"));
}

// Strip j shows the dye at position j of MarkerDyes, and strips beyond the last dye are disabled.
// The height is shared equally: 120 for three dyes gives 40 each. Only size and content are set;
// the callers place the strips one below the other afterwards.
void ClTrisomyPrintFormBase::FillTraceStrips(ClTrisomyUnit &unit, const std::vector<ClPrintImage *> &strips,
                                             float width, float height)
{
    const std::vector<int> dyes = MarkerDyes();
    for (size_t j = 0; j < strips.size(); ++j) {
        ClPrintImage *strip = strips[j];
        strip->Enabled = j < dyes.size();
        // Cleared before the check, so a strip not needed on this page does not hold on to an
        // earlier page's chart.
        strip->Paint = {};
        if (!strip->Enabled)
            continue;
        const float k = float(dyes.size());
        // The size is set before the request is made, because the chart is asked for in exactly
        // the strip's dimensions.
        strip->Width = width;
        strip->Height = height / k;
        St_ReportChartRequest request;
        request.Sample = unit.GetSample();
        request.Dyes = {dyes[j]};
        DyeSizeRange(dyes[j], request.XMin, request.XMax);
        request.AutoScaleMarkers = Content().PR_IsAutoScaleMarker;
        request.WidthMm = strip->Width;
        request.HeightMm = strip->Height;
        strip->Paint = Charts ? Charts->Snapshot(request) : PrintPaintFn();
        // Built from the Paint function just stored, so this line has to stay after the one that
        // sets it.
        strip->Prepare = Charts ? Charts->Preparation(strip->Paint) : PrintPrepareFn();
    }
}

// Takes the height from m_stripHeight and the width already in the strip, so BeforePrint must have
// run. Each strip plots the markers of one dye for all of m_plotSamples, with the page's unit
// passed as the current one.
void ClTrisomyPrintFormBase::FillPlotStrips(ClTrisomyUnit &unit, const std::vector<ClPrintImage *> &strips)
{
    const std::vector<int> dyes = MarkerDyes();
    const int current = m_trisomy->IndexOfUnit(&unit);
    for (size_t j = 0; j < strips.size(); ++j) {
        ClPrintImage *strip = strips[j];
        strip->Enabled = j < dyes.size();
        strip->Paint = {};
        strip->Prepare = {};
        if (!strip->Enabled)
            continue;
        strip->Height = m_stripHeight / float(dyes.size());
        std::vector<St_TrisomyMarkerStat *> stats;
        std::vector<En_SymbolShape> shapes;
        // The group holds positions in m_stats, which also fit m_shapes, so a marker has the same
        // symbol here as in the table.
        for (int k : m_dyeGroups[size_t(dyes[j])]) {
            stats.push_back(m_stats[size_t(k)]);
            shapes.push_back(m_shapes[size_t(k)]);
        }
        auto plot = std::make_shared<ClTrisomyRatioPlot>();
        plot->SetData(m_plotSamples, stats, shapes, current);
        // The strips are stacked, so only the lowest one in use carries the axis title.
        plot->ShowXAxisTitle(j + 1 == dyes.size());
        // On paper the strip plays back its recording, so its texts print as
        // texts; at about screen resolution it is drawn as laid out, from a
        // supersampled picture. The recording is made once, on the writing
        // thread before the pages are painted or at the first paint.
        const QSizeF mm(strip->Width, strip->Height);
        // A shared slot around the picture: the copies of Prepare and Paint all see the recording
        // as soon as one of them makes it.
        auto recorded = std::make_shared<std::shared_ptr<QPicture>>();
        strip->Prepare = [plot, mm, recorded] {
            if (!*recorded)
                *recorded = plot->Record(mm);
        };
        // Takes its own copy of the prepare function, since strip->Prepare is replaced when the
        // strip is filled for the next page. The closure also shares ownership of the plot, which
        // no member of the form keeps.
        strip->Paint = [plot, prepare = strip->Prepare, mm, recorded](QPainter &painter, const QRectF &rect) {
            const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
            // PixelsPerMm times 25.4 is the plot's own resolution in dots per inch, and devices
            // below one and a half times that get the image. At 4 pixels per millimetre, for
            // example, the limit would be 152.4 dpi.
            if (dpi < 1.5 * ClTrisomyRatioPlot::PixelsPerMm * 25.4) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(rect, plot->Image(mm));
                return;
            }
            // Does nothing when the recording exists already; otherwise it is made now, so the
            // picture read below is always set.
            prepare();
            // Labels at the plot's edges stop at the strip's.
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
            PlayChartPicture(painter, rect, **recorded, ClTrisomyRatioPlot::PixelSize(mm));
            painter.restore();
        };
    }
}

// Names are added in page order, including those of pages that continue a table. The counter gets
// the name without its extension, so two samples that differ only there count as the same name.
void ClTrisomyPrintFormBase::AddPageName(ClTrisomyUnit &unit)
{
    const std::string name = NameWithoutExtension(unit.GetSample()->GetDisplayName(false));
    Report.PageNames.push_back(TrisomyPageName(name, m_names.Next(name)));
}

// Here m is the marker's number in the trisomy, taken from m_statIndices, and not its position
// among the printed markers.
std::string ClTrisomyPrintFormBase::AlleleCountText(ClTrisomyUnit &unit, int m) const
{
    std::string text = unit.GetCellText(trcAlleleCount, m);
    if (IsShaded(unit, m))
        text += " (" + TypeName(unit, m) + ")";
    return text;
}

// ---------------------------------------------------------------------------
// Classic

ClTrisomyPrintForm::ClTrisomyPrintForm()
    : ClTrisomyPrintFormBase(TrisomyPrintOption(), ClassicNames()), m_table(Report, CaptionWidth, ColumnWidth, RowHeight)
{
    m_mainBand = Report.AddBand(En_BandType::Detail);
    m_mainBand->ForceNewPage = true;
    // The table decides which marker goes into which column of the current part, and FillColumn
    // writes the values for m_pageIndex.
    m_table.FillColumn = [this](size_t column, size_t marker) { FillColumn(column, marker); };
    // A page that only continues the table needs a name too, and it gets one for the same unit.
    m_table.OnContinuedPage = [this] {
        if (m_pageIndex >= 0 && m_pageIndex < int(m_units.size()))
            AddPageName(*m_units[size_t(m_pageIndex)]);
    };
    m_authorisation = std::make_unique<ClAuthorisationBlock>(*m_mainBand);
    // Trace and plot strips are made in pairs, as the layout and page code index both lists with
    // one counter.
    for (int j = 0; j < 5; ++j) {
        m_traceStrips.push_back(m_mainBand->Add<ClPrintImage>());
        m_plotStrips.push_back(m_mainBand->Add<ClPrintImage>());
    }
}

// The base destructor can no longer reach this override through a virtual call, so the cells are
// cleared here.
ClTrisomyPrintForm::~ClTrisomyPrintForm() { ClearCells(); }

void ClTrisomyPrintForm::ClearCells()
{
    // The rows and symbol list only point to cells owned by the base, so they are emptied before
    // those cells are freed.
    m_table.Rows.clear();
    m_symbolCells.clear();
    ClearHeaderAndTable();
}

// Cells are created first and then arranged: the AddRow calls decide the printed order and which
// two cells share a line. A new value cell needs both calls, and a line in FillHeader if it
// changes from page to page.
void ClTrisomyPrintFormBase::BuildHeaderCells()
{
    m_header = std::make_unique<ClAnalysisHeader>(*m_mainBand);
    ClAnalysisHeader &h = *m_header;
    m_titleCell = h.AddTitle("Trisomy Analysis Report");
    m_sampleCell = h.AddCell("Sample:");
    St_QRCell *software = h.AddCell("Software:", AnalysisSoftwareText());
    St_QRCell *type = h.AddCell("Analysis Type:", "Trisomy");
    m_projectCell = h.AddCell("Project:");
    m_panelCell = h.AddCell("Panel:");
    St_QRCell *operatorCell = h.AddCell(m_operatorCaption, AnalysisTechnicianText());
    m_classificationCell = h.AddCell("Classification:");
    m_reportTimeCell = h.AddCell("Report Time:");
    m_reportTypeCell = h.AddCell("Report Type:");
    m_expTimeCell = h.AddCell("Exp Time:");
    m_plotCell = h.AddCell("Plot:");
    m_legendCell = h.AddCell("Plot Legend:", "Yellow = Current Sample, Red = Trisomy");
    h.AddRow(m_titleCell);
    h.AddRow(m_sampleCell);
    h.AddRow(software, type);
    h.AddRow(m_projectCell, m_panelCell);
    h.AddRow(operatorCell, m_classificationCell);
    h.AddRow(m_reportTimeCell, m_reportTypeCell);
    h.AddRow(m_expTimeCell, m_plotCell);
    h.AddRow(m_legendCell);
}

void ClTrisomyPrintForm::BuildCells()
{
    BuildHeaderCells();

    const St_TrisomyPrintSettings &c = Content();
    const int quantify = m_trisomy ? m_trisomy->GetSettings().QuantifyByMethod : 0;
    // The position in this array is the row's kind, which the switch in FillColumn uses. Inserting
    // or moving an entry means changing that switch, the loop bound and the symbol row's number 1
    // as well.
    struct Row {
        bool shown;
        const char *caption;
    } rows[] = {{true, "Marker"},
                {true, "Symbol"},
                {true, "# Allele"},
                {c.PR_IsShowAlleleSize, "Allele Name"},
                {c.PR_IsShowAlleleHeightArea, quantify == 0 ? "Heights" : quantify == 1 ? "Area" : ""},
                {c.PR_IsShowAlleleRatio, "Ratio"},
                {c.PR_IsShowOddScore, "Trisomy Scores"}};
    m_rowKinds.clear();
    for (int r = 0; r < 7; ++r) {
        if (!rows[r].shown)
            continue;
        // Hidden rows leave no gap in the table, so the kind is kept beside each row. With allele
        // names off and the rest on, the kinds are 0, 1, 2, 4, 5, 6, and table row 3 shows kind 4.
        m_rowKinds.push_back(r);
        m_table.Rows.push_back(AddTableLine(m_table.Band(), rows[r].caption, false, r == 1 ? &m_symbolCells : nullptr));
    }
}

void ClTrisomyPrintForm::BeforePrint()
{
    const float width = Report.Page.UsableWidth();
    // The table is laid out first because the main band gets what it leaves. With a usable length
    // of 200 and a table of 30, the band is 169 high; a header ending at 45 then puts the strips
    // at 47 with a height of 120.
    m_mainBand->Height = Report.Page.UsableLength() - m_table.LayOut(width) - 1;
    const St_HeaderPlace header = StartPrint(width);
    const float top = header.Bottom + 2;
    const float height = m_mainBand->Height - 2 - top;
    // The traces end 5 short of the header's width and the plots start 5 further on. For a page
    // width of 260 and a header of 180, the traces are 175 wide and the plots run from 180 over
    // the remaining 80.
    const float traceWidth = header.Width - 5;
    for (size_t j = 0; j < m_traceStrips.size(); ++j) {
        m_traceStrips[j]->Left = 0;
        m_traceStrips[j]->Top = top;
        m_traceStrips[j]->Width = traceWidth;
        m_traceStrips[j]->Height = height;
        m_plotStrips[j]->Left = traceWidth + 5;
        m_plotStrips[j]->Top = top;
        m_plotStrips[j]->Width = width - traceWidth - 5;
        m_plotStrips[j]->Height = height;
    }
    // Kept for NeedData, which divides this area anew among the dyes of the printed markers.
    m_stripTop = top;
    m_stripHeight = height;
}

bool ClTrisomyPrintForm::NeedData()
{
    ++m_pageIndex;
    if (m_pageIndex >= int(m_units.size()))
        return false;
    // Takes the marker table back to its start for the new unit.
    m_table.Restart();
    ClTrisomyUnit &unit = *m_units[size_t(m_pageIndex)];
    if (!unit.GetSample())
        return true;
    FillHeader(unit);
    // Reads back the title value, so it has to come after FillHeader has set it for this page.
    m_table.SetHeading("Trisomy Analysis Report" + ClAnalysisHeader::Value(m_titleCell),
                       unit.GetSample()->GetDisplayName(false));
    FillTraceStrips(unit, m_traceStrips, m_traceStrips.front()->Width, m_stripHeight);
    FillPlotStrips(unit, m_plotStrips);
    const std::vector<int> dyes = MarkerDyes();
    for (size_t j = 0; j < dyes.size() && j < m_traceStrips.size(); ++j) {
        const float h = m_stripHeight / float(dyes.size());
        m_traceStrips[j]->Top = m_stripTop + h * float(j);
        m_plotStrips[j]->Top = m_stripTop + h * float(j);
        m_plotStrips[j]->Height = h;
    }
    AddPageName(unit);
    return true;
}

// Column is the place in the current part of the table, and k is the marker's position in m_stats.
// For values taken from the unit, k is first turned into the trisomy's marker number.
void ClTrisomyPrintForm::FillColumn(size_t column, size_t k)
{
    if (m_pageIndex < 0 || m_pageIndex >= int(m_units.size()))
        return;
    ClTrisomyUnit &unit = *m_units[size_t(m_pageIndex)];
    const int quantify = unit.GetSample() ? m_trisomy->GetSettings().QuantifyByMethod : 0;
    const int m = m_statIndices[k];
    const St_TrisomyMarkerStat &stat = *m_stats[k];
    const int dye = stat.locus ? stat.locus->DyeIndex : 0;
    const QColor colour = PrintDyeColor(dye);
    const bool shaded = IsShaded(unit, m);
    for (size_t r = 0; r < m_table.Rows.size(); ++r) {
        St_QRCell *cell = m_table.Rows[r][column];
        SetCellColour(cell, colour);
        cell->SetShaded(shaded);
        std::string text;
        switch (m_rowKinds[r]) {
        case 0: text = stat.locus ? stat.locus->GetMarkerTitle() : ""; break;
        case 1:
            // The symbol is given the cell's shading too, because its image has a filled
            // background that would otherwise cover the grey.
            if (auto *image = dynamic_cast<St_QRImageCell *>(cell); image && !image->Images.empty() && image->Images[0])
                image->Images[0]->Paint = SymbolPaint(m_shapes[k], colour, shaded, SymbolSize + 1, {1, 3});
            break;
        case 2: text = AlleleCountText(unit, m); break;
        case 3: text = unit.GetCellText(trcAlleleName, m); break;
        case 4: text = quantify == 0 ? unit.GetCellText(trcPeakHeight, m)
                                     : quantify == 1 ? unit.GetCellText(trcPeakArea, m) : std::string();
            break;
        case 5: text = unit.GetCellText(trcPeakRatio, m); break;
        case 6: text = unit.GetCellText(trcTrisomyScore, m); break;
        default: break;
        }
        // The symbol cell's label stays empty, as its content is the image.
        if (m_rowKinds[r] != 1)
            SetCellText(*cell, text);
    }
}

// ---------------------------------------------------------------------------
// QST*R

ClQSTRTrisomyPrintForm::ClQSTRTrisomyPrintForm() : ClTrisomyPrintFormBase(QSTRTrisomyPrintOption(), QSTRNames())
{
    // BuildHeaderCells reads the caption, and that runs only in PrepareReport, so setting it in
    // the constructor is early enough.
    m_operatorCaption = "Operator:";
    m_mainBand = Report.AddBand(En_BandType::Detail);
    m_mainBand->ForceNewPage = true;
    m_authorisation = std::make_unique<ClAuthorisationBlock>(*m_mainBand, true);
    m_banner = m_mainBand->Add<ClPrintImage>();
    // A neutral banner in place of the kit's picture.
    QImage banner(600, 40, QImage::Format_RGB32);
    banner.fill(QColor(230, 236, 245));
    {
        // The inner block ends the painter before the finished image is assigned to the banner.
        QPainter p(&banner);
        p.setPen(QColor(60, 80, 120));
        QFont font("Arial");
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.drawText(banner.rect(), Qt::AlignCenter, "QST*R Trisomy Report");
    }
    m_banner->Picture = banner;
    // One set of strips serves both page types: NeedData fills it with traces on one page and with
    // ratio plots on the other.
    for (int j = 0; j < 5; ++j)
        m_strips.push_back(m_mainBand->Add<ClPrintImage>());
}

ClQSTRTrisomyPrintForm::~ClQSTRTrisomyPrintForm() { ClearCells(); }

void ClQSTRTrisomyPrintForm::ClearCells()
{
    m_columns.clear();
    m_columnKinds.clear();
    m_columnWidths.clear();
    m_columnLefts.clear();
    ClearHeaderAndTable();
}

void ClQSTRTrisomyPrintForm::BuildCells()
{
    BuildHeaderCells();

    const St_TrisomyPrintSettings &c = Content();
    const int quantify = m_trisomy ? m_trisomy->GetSettings().QuantifyByMethod : 0;
    // The position is the column's kind, used by FillTable, LayOutRows and BeforePrint. Symbol and
    // Check must stay last and in this order, because BeforePrint puts the final column over the
    // one before it. The widths are minimums that BeforePrint may raise.
    struct Column {
        bool shown;
        const char *head;
        float width;
    } columns[] = {{true, "Marker", 19},
                   {true, "# Allele", 13},
                   {c.PR_IsShowAlleleSize, "Allele Name", 19},
                   {c.PR_IsShowAlleleHeightArea, quantify == 1 ? "Peak Area" : "Peak Height", 29},
                   {c.PR_IsShowAlleleRatio, "Peak Ratio", 14},
                   {c.PR_IsShowOddScore, "Score", 10},
                   {true, "Symbol", 11},
                   {true, "Check", 11}};
    for (int k = 0; k < 8; ++k) {
        if (!columns[k].shown)
            continue;
        m_columnKinds.push_back(k);
        std::vector<St_QRImageCell *> symbols; // reached through the column
        m_columns.push_back(AddTableLine(*m_mainBand, columns[k].head, true, k == 6 ? &symbols : nullptr));
        m_columnWidths.push_back(columns[k].width);
    }
}

void ClQSTRTrisomyPrintForm::BeforePrint()
{
    // Makes the first NeedData call act as if a unit had just been finished, so it moves on to
    // unit 0 and starts with the trace page.
    m_isPlotPage = true;
    const float width = Report.Page.UsableWidth();
    m_mainBand->Height = Report.Page.UsableLength();
    // Cuts positions down to whole millimetres. A header ending at 43.6 gives 44 here, so the
    // banner starts at 45 and the table at 61.
    const float pictureTop = float(int(StartPrint(width).Bottom + 1));
    m_banner->Left = 0;
    m_banner->Top = pictureTop + 1;
    m_banner->Width = 110;
    m_banner->Height = 8;
    m_tableTop = float(int(m_banner->Top + m_banner->Height + 8));
    // A column is as wide as its head and, but for the allele names and
    // quantities that flow over lines, as its widest text.
    const ITextMeasure &measure = Report.TextMeasure();
    // Only flowing text cells count, so image cells leave the width alone. A text 20.2 wide asks
    // for 21 + 3 = 24, which widens a column of 19; a shorter text never narrows it.
    const auto fit = [&](size_t c, size_t first) {
        for (size_t r = first; r < m_columns[c].size(); ++r)
            if (auto *cell = dynamic_cast<St_AltHeightQRCell *>(m_columns[c][r]); cell && cell->Labels.GetCount() > 0)
                m_columnWidths[c] = std::max(m_columnWidths[c],
                                             std::ceil(measure.TextWidth(cell->FlowText, cell->Labels.GetItem(0)->Font)) + 3);
    };
    for (size_t c = 0; c < m_columns.size(); ++c)
        fit(c, 0);
    // Runs through all printed units before the first page, so one set of widths fits every page
    // and the strips beside the table do not shift. The values left in the cells are replaced when
    // NeedData fills its page.
    for (ClTrisomyUnit *unit : m_units)
        if (unit->GetSample()) {
            FillTable(*unit);
            for (size_t c = 0; c < m_columns.size(); ++c)
                if (m_columnKinds[c] != 2 && m_columnKinds[c] != 3)
                    fit(c, 1);
        }
    // Symbol and Check share their place.
    if (m_columns.size() >= 2 && m_columnKinds.back() == 7) {
        // Both need the same width, since the left edge of Check is found below by going back by
        // its own width.
        const float shared = std::max(m_columnWidths[m_columns.size() - 2], m_columnWidths.back());
        m_columnWidths[m_columns.size() - 2] = m_columnWidths.back() = shared;
    }
    // The table: a missing column moves the following ones left; Symbol and
    // Check share their place.
    float left = 0, tableWidth = 0;
    m_columnLefts.clear();
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const bool check = m_columnKinds[c] == 7;
        // With left at 94 and both widths 11, Symbol is placed at 94 and moves left to 105; Check
        // goes back to 94 and adds nothing, so the table is 105 wide.
        m_columnLefts.push_back(check ? left - m_columnWidths[c] : left);
        if (!check)
            left += m_columnWidths[c];
        tableWidth = std::max(tableWidth, left);
    }
    m_firstRow = m_nextRow = 1;
    LayOutRows();
    for (ClPrintImage *strip : m_strips) {
        strip->Left = tableWidth + 5;
        strip->Top = pictureTop + 2;
        strip->Width = width - strip->Left;
        strip->Height = m_mainBand->Height - 2 - strip->Top;
    }
    m_stripTop = pictureTop + 2;
    m_stripHeight = m_mainBand->Height - 2 - m_stripTop;
}

// Needs filled cells, because a row is as tall as its tallest text. The first function measures a
// row, and the second places it or disables it if it is not on this page, so rows of earlier pages
// do not print again.
void ClQSTRTrisomyPrintForm::LayOutRows()
{
    // Whole millimetres, where the cells place their lines.
    constexpr float HeadHeight = 5, RowHeight = 5;
    m_nextRow = LayOutContinuedRows(
        m_columns.empty() ? 0 : m_columns.front().size(), m_firstRow, m_tableTop, m_mainBand->Height,
        [&](size_t r, float y) {
            float height = r == 0 ? HeadHeight : RowHeight;
            for (size_t c = 0; c < m_columns.size(); ++c) {
                // A height of zero makes a flowing cell as tall as its text.
                m_columns[c][r]->SetBounds(m_columnLefts[c], y, m_columnWidths[c], 0);
                // Rounded up to keep rows on whole millimetres: a text 9.3 tall makes the row 10,
                // while shorter texts keep the minimum of 5.
                height = std::max(height, std::ceil(m_columns[c][r]->GetHeight()));
            }
            return height;
        },
        [&](size_t r, float y, float height, bool printed) {
            for (size_t c = 0; c < m_columns.size(); ++c) {
                St_QRCell *cell = m_columns[c][r];
                if (printed)
                    cell->SetBounds(m_columnLefts[c], y, m_columnWidths[c], height);
                const int kind = m_columnKinds[c];
                // Repeats the choice between Symbol and Check made in FillTable, since enabling a
                // printed row without it would show both in the same place.
                cell->SetEnabled(printed && (kind == 6 ? m_isPlotPage : kind == 7 ? !m_isPlotPage : true));
            }
        });
}

// With the ratio plot on, two units give trace 0, plot 0, trace 1, plot 1 and then the end; with
// it off, each call moves to the next unit. Continuation pages come between, straight after the
// page whose table they finish.
bool ClQSTRTrisomyPrintForm::NeedData()
{
    // Rows left over continue the table on a page of their own.
    if (m_pageIndex >= 0 && m_pageIndex < int(m_units.size()) && m_nextRow < m_stats.size() + 1) {
        m_firstRow = m_nextRow;
        LayOutRows();
        for (ClPrintImage *strip : m_strips)
            strip->Enabled = false;
        AddPageName(*m_units[size_t(m_pageIndex)]);
        return true;
    }
    if (!Content().PR_IsShowRatioPlot || m_isPlotPage) {
        ++m_pageIndex;
        m_isPlotPage = false;
    } else {
        m_isPlotPage = true;
    }
    if (m_pageIndex >= int(m_units.size()))
        return false;
    // Marks the table as finished in advance. A unit without a sample returns before the rows are
    // laid out, and must not be continued with rows left from another unit.
    m_nextRow = m_stats.size() + 1;
    ClTrisomyUnit &unit = *m_units[size_t(m_pageIndex)];
    if (!unit.GetSample())
        return true;
    // The legend explains the ratio plot and prints only with it, while the authorisation block
    // prints only on the trace page.
    m_legendCell->SetEnabled(m_isPlotPage);
    m_authorisation->SetEnabled(!m_isPlotPage);
    FillHeader(unit);
    // The texts must be in place before LayOutRows, which takes the row heights from them.
    FillTable(unit);
    m_firstRow = 1;
    LayOutRows();
    if (m_isPlotPage)
        FillPlotStrips(unit, m_strips);
    else
        FillTraceStrips(unit, m_strips, m_strips.front()->Width, m_stripHeight);
    const std::vector<int> dyes = MarkerDyes();
    for (size_t j = 0; j < dyes.size() && j < m_strips.size(); ++j) {
        const float h = m_stripHeight / float(dyes.size());
        m_strips[j]->Top = m_stripTop + h * float(j);
        m_strips[j]->Height = h;
    }
    AddPageName(unit);
    return true;
}

// Fills all markers, not just those that fit on the page, so a continuation page only needs
// LayOutRows. Uses m_isPlotPage, which must be set for the page beforehand.
void ClQSTRTrisomyPrintForm::FillTable(ClTrisomyUnit &unit)
{
    const int quantify = m_trisomy->GetSettings().QuantifyByMethod;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int kind = m_columnKinds[c];
        const bool enabled = kind == 6 ? m_isPlotPage : kind == 7 ? !m_isPlotPage : true;
        m_columns[c][0]->SetEnabled(enabled);
        for (size_t k = 0; k < m_stats.size(); ++k) {
            // Row 0 is the head, so the marker at position k is one row further down.
            St_QRCell *cell = m_columns[c][k + 1];
            const int m = m_statIndices[k];
            const St_TrisomyMarkerStat &stat = *m_stats[k];
            const QColor colour = PrintDyeColor(stat.locus ? stat.locus->DyeIndex : 0);
            // Check cells stay unshaded whatever the marker's type, and they get an empty text
            // below.
            const bool shaded = IsShaded(unit, m) && kind != 7;
            SetCellColour(cell, colour);
            cell->SetShaded(shaded);
            cell->SetEnabled(enabled);
            std::string text;
            switch (kind) {
            case 0: text = stat.locus ? stat.locus->GetMarkerTitle() : ""; break;
            case 1: text = AlleleCountText(unit, m); break;
            case 2: text = unit.GetCellText(trcAlleleName, m); break;
            case 3: text = unit.GetCellText(quantify == 1 ? trcPeakArea : trcPeakHeight, m); break;
            case 4: text = unit.GetCellText(trcPeakRatio, m); break;
            // The score is left blank for types up to and including ttSingle.
            case 5: text = unit.GetType(m) > ttSingle ? unit.GetCellText(trcTrisomyScore, m) : std::string(); break;
            case 6:
                if (auto *image = dynamic_cast<St_QRImageCell *>(cell); image && !image->Images.empty() && image->Images[0])
                    image->Images[0]->Paint = SymbolPaint(m_shapes[k], colour, shaded, SymbolSize, {1, 4});
                break;
            default: break;
            }
            if (kind != 6)
                SetCellText(*cell, text);
        }
    }
}
