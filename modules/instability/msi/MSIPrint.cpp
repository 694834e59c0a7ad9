/*
 * Chooses the units, markers and dyes of an MSI printout and fills its pages. SetData comes first,
 * then PrepareReport, which creates the cells and the image that the page code works on.
 * LayOutPage is hooked in as the report's BeforePrint and resets the run; NeedData then fills one
 * page per call and returns false when no unit is left. m_pageUnit, m_firstRow and m_nextRow carry
 * the position from page to page, so a long marker table is finished before the next unit begins.
 */
#include "modules/instability/msi/MSIPrint.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "reports/allele/ReportGrid.h"
#include "settings/FragConfig.h"
#include "views/core/DyeTables.h"

#include <algorithm>
#include <ctime>

const char *const MSIPrintTitle = "MSI Analysis Report";

namespace {

QColor PrintColour(TColorValue c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Cuts after the last slash of either kind. A name without a slash comes back whole, and a path
// that ends in one gives an empty text.
std::string FileNameOf(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string MSIClassificationText(const St_MSIOptions &options)
{
    return "MSI < " + FloatToText(options.LowerRatio, 2) + " or MSI > " + FloatToText(options.UpperRatio, 2);
}

std::string MSIReportTypeText(const St_MSIOptions &options)
{
    return options.QuantifyByMethod == 1 ? "Peak Area Ratio" : "Peak Height Ratio";
}

std::vector<ClMSIUnit *> MSIPrintUnits(const ClMSISet &set, const St_MSIPrintOption &option)
{
    std::vector<ClMSIUnit *> units;
    for (int g = 0; g < set.GetGroupCount(); ++g) {
        // Groups are matched to the selection by position, and a group past the end of the list
        // counts as not selected.
        if (option.Groups == 1 &&
            !(size_t(g) < option.GroupSelection.size() && option.GroupSelection[size_t(g)].Selected))
            continue;
        const ClMSIGroup *group = set.GetGroup(g);
        for (int u = 0; u < group->GetUnitCount(); ++u) {
            ClMSIUnit *unit = group->GetMSIUnit(u);
            // The test compares samples, so a unit without a sample is also left out when its
            // group has no reference sample.
            if (unit->GetSample() == group->GetReferenceSample() && !option.PrintReference)
                continue;
            units.push_back(unit);
        }
    }
    return units;
}

std::vector<St_MSIPrintMarker> MSIPrintMarkers(const ClPanel *panel, const St_MSIPrintOption &option)
{
    std::vector<St_MSIPrintMarker> markers;
    if (!panel)
        return markers;
    const std::vector<ClLocus *> &loci = panel->Loci.GetVector();
    for (size_t i = 0; i < loci.size(); ++i) {
        if (option.Markers == 1) {
            // Markers are matched by title, not by position. A title missing from the list is left
            // out, and of two entries with the same title the first decides.
            const auto entry = std::find_if(option.MarkerSelection.begin(), option.MarkerSelection.end(),
                                            [&](const St_StringSelection &s) { return s.Text == loci[i]->GetMarkerTitle(); });
            if (entry == option.MarkerSelection.end() || !entry->Selected)
                continue;
        }
        // The panel index has to travel with the locus: the sort below changes the order, and
        // FillPage finds a marker's result by this index.
        markers.push_back({loci[i], int(i)});
    }
    if (markers.size() > 1) {
        std::vector<std::string> names;
        for (const St_MSIPrintMarker &m : markers)
            names.push_back(m.Locus->GetMarkerTitle());
        std::vector<int> order(markers.size());
        // Only the titles are sorted; order receives the old positions. An order of 2, 0, 1 puts
        // the third marker first.
        SortStringsWithIndex(names.data(), order.data(), int(names.size()), true);
        std::vector<St_MSIPrintMarker> sorted;
        for (const int k : order)
            sorted.push_back(markers[size_t(k)]);
        markers = std::move(sorted);
    }
    return markers;
}

std::vector<int> MSIPrintDyes(const std::vector<St_MSIPrintMarker> &markers)
{
    std::vector<int> dyes;
    for (int d = 0; d < CompareDyeCount; ++d)
        if (std::any_of(markers.begin(), markers.end(),
                        [d](const St_MSIPrintMarker &m) { return m.Locus->DyeIndex == d; }))
            dyes.push_back(d);
    return dyes;
}

ClPageNameRepeat &MSIPageNameRepeat()
{
    static ClPageNameRepeat repeat;
    return repeat;
}

std::string MSIPageName(const ClSample &sample)
{
    const std::string name = NameWithoutExtension(sample.GetDisplayName(false));
    return "MSI_" + name + MSIPageNameRepeat().Next(name);
}

// ---- the form ----

ClMSIPrintForm::ClMSIPrintForm()
{
    Report.Title = "MSI Print";
    MainBand = Report.AddBand(En_BandType::Detail);
    MainBand->ForceNewPage = true;
    m_authorisation = std::make_unique<ClAuthorisationBlock>(*MainBand);
    m_header = std::make_unique<ClAnalysisHeader>(*MainBand);
    // Both handlers capture this, so the form has to stay at one address; the deleted copy
    // operations ensure that.
    Report.BeforePrint = [this] { LayOutPage(); };
    Report.NeedData = [this] { return NeedData(); };
}

// The destructor's body runs before the members are destroyed, so Reset still finds the report,
// the band and the cell owners alive.
ClMSIPrintForm::~ClMSIPrintForm() { Reset(); }

// Keeps bare pointers, so the set and its units have to outlive their use here, up to Reset or the
// next SetData.
bool ClMSIPrintForm::SetData(ClProject *project, ClMSISet *set, ClMSIUnit *current)
{
    m_project = project;
    m_set = set;
    m_current = current;
    return set != nullptr;
}

void ClMSIPrintForm::FillOptionLists(St_MSIPrintOption &option) const
{
    option.GroupSelection.clear();
    option.MarkerSelection.clear();
    if (!m_set)
        return;
    const ClMSIGroup *currentGroup = m_current ? m_set->FindGroupOfUnit(m_current) : nullptr;
    // Entries follow the group index, which MSIPrintUnits depends on. Without a current unit no
    // group is marked.
    for (int g = 0; g < m_set->GetGroupCount(); ++g)
        option.GroupSelection.push_back({MSIGroupNodeText(g + 1), m_set->GetGroup(g) == currentGroup, g});
    const ClPanel *panel = m_project ? m_project->CurrentPanel : nullptr;
    if (panel)
        for (int i = 0; i < panel->Loci.GetCount(); ++i)
            option.MarkerSelection.push_back({panel->Loci.GetItem(i)->GetMarkerTitle(), true, i});
}

// Keeps its own copy of the option, because FillPage reads the histogram flag and X range from it
// later. The markers must be known before the dyes and the cells, since both are derived from
// them.
void ClMSIPrintForm::PrepareReport(const St_MSIPrintOption &option)
{
    m_option = option;
    m_authorisation->Relabel(DateTimeStyle);
    m_units = m_set ? MSIPrintUnits(*m_set, m_option) : std::vector<ClMSIUnit *>();
    m_markers = MSIPrintMarkers(m_project ? m_project->CurrentPanel : nullptr, m_option);
    m_dyes = MSIPrintDyes(m_markers);
    FreeCells();
    BuildCells();
    // The image is made once and reused by later calls; Reset is what removes it.
    if (!m_image)
        m_image = MainBand->Add<ClPrintImage>();
}

void ClMSIPrintForm::Reset()
{
    m_set = nullptr;
    m_current = nullptr;
    m_units.clear();
    FreeCells();
    if (m_image) {
        MainBand->Remove(m_image);
        m_image = nullptr;
    }
}

// The column lists point to cells that m_tableCells owns, so they are emptied together with it;
// otherwise they would keep pointers to deleted cells.
void ClMSIPrintForm::FreeCells()
{
    m_header->Clear();
    m_tableCells.Clear();
    m_markerCells.clear();
    m_msiCells.clear();
    m_commentCells.clear();
    m_cells = {};
}

void ClMSIPrintForm::BuildCells()
{
    m_cells = AddControlHeader(*m_header, MSIPrintTitle, "MSI");

    const auto cell = [this](std::vector<St_QRCell *> &column, const std::string &text, const QColor &colour,
                             bool flowing) {
        St_QRCell *c = flowing ? m_tableCells.Add(new St_AltHeightQRCell(*MainBand, true))
                               : m_tableCells.Add(new St_QRCell(*MainBand));
        if (flowing)
            static_cast<St_AltHeightQRCell *>(c)->SetFlowText(text);
        else
            c->AddLabel(text, false);
        for (ClPrintLabel *label : c->Labels.GetVector())
            label->Font.Color = colour;
        column.push_back(c);
    };
    // Row 0 is the header row and takes the first, black entry. Marker k therefore sits at row k +
    // 1 in the colours and in all three columns.
    m_rowColours.assign(1, Qt::black);
    cell(m_markerCells, "Marker", Qt::black, false);
    cell(m_msiCells, "MSI", Qt::black, false);
    cell(m_commentCells, "Comments", Qt::black, true);
    for (const St_MSIPrintMarker &m : m_markers) {
        const QColor colour = PrintColour(DyeChartColor(m.Locus->DyeIndex));
        m_rowColours.push_back(colour);
        cell(m_markerCells, m.Locus->GetMarkerTitle(), colour, false);
        cell(m_msiCells, "", colour, false);
        cell(m_commentCells, "", colour, true);
    }
}

void ClMSIPrintForm::LayOutPage()
{
    // Starting again from the first unit lets the same prepared report run more than once.
    m_counter = 0;
    m_pageUnit = nullptr;
    m_firstRow = 1;
    Report.PageNames.clear();
    const float width = Report.Page.UsableWidth();
    const float length = Report.Page.UsableLength();
    MainBand->Height = length - 0.01f;
    ClAuthorisationBlock &a = *m_authorisation;
    a.MoveTo(width - a.Width(), 0);
    const float headerBottom = m_header->LayOut(0, 0, width - a.Width() - 2, RowHeight);
    // The image and the table start 2 below whichever of the two top blocks reaches lower.
    const float top = std::max(headerBottom, a.Top() + a.Height()) + 2;
    // The table takes 36% of the usable width up to a cap: 250 gives 90, and from about 306 on it
    // stays at 110.
    const float tableWidth = std::min(0.36f * width, 110.0f);
    const float tableLeft = width - tableWidth;
    if (m_image) {
        m_image->Left = 0;
        m_image->Top = top;
        m_image->Width = tableLeft - 2;
        m_image->Height = std::max(1.0f, length - top - 2);
    }
    m_tableLeft = tableLeft;
    m_tableTop = top;
    m_markerWidth = 15;
    for (const St_QRCell *c : m_markerCells)
        m_markerWidth = std::max(m_markerWidth, c->GetContentWidth() + 2);
    // The comments get what the other two columns leave: a table of 90 with a marker column of 20
    // leaves 90 - 20 - 12 = 58. The floor of 10 guards against very long marker titles.
    m_commentWidth = std::max(10.0f, tableWidth - m_markerWidth - MSIColumnWidth);
    LayOutTable();
}

// The first callback measures a row by its comment, the second places the row or switches it off.
// The result is the first row that still has to be printed, which NeedData compares with the row
// count.
void ClMSIPrintForm::LayOutTable()
{
    const float commentLeft = m_tableLeft + m_markerWidth + MSIColumnWidth;
    m_nextRow = LayOutContinuedRows(
        m_markerCells.size(), m_firstRow, m_tableTop, Report.Page.UsableLength(),
        [&](size_t r, float y) {
            St_QRCell *comment = m_commentCells[r];
            comment->SetBounds(commentLeft, y, m_commentWidth, 0);
            // BuildCells coloured only the labels of the first texts. The comments are replaced
            // for each unit, so the labels present now get the row's colour again.
            for (ClPrintLabel *label : comment->Labels.GetVector())
                label->Font.Color = m_rowColours[r];
            return std::max(RowHeight, comment->GetHeight());
        },
        [&](size_t r, float y, float height, bool printed) {
            if (printed) {
                m_commentCells[r]->SetBounds(commentLeft, y, m_commentWidth, height);
                m_markerCells[r]->SetBounds(m_tableLeft, y, m_markerWidth, height);
                m_msiCells[r]->SetBounds(m_tableLeft + m_markerWidth, y, MSIColumnWidth, height);
            }
            // Enabling matters as much as disabling: a row hidden on one page has to come back on
            // the page that prints it.
            for (St_QRCell *cell : {m_markerCells[r], m_msiCells[r], m_commentCells[r]})
                cell->SetEnabled(printed);
        });
}

bool ClMSIPrintForm::NeedData()
{
    // Left-over rows go first. With 31 rows and a page that stopped before row 20, the next page
    // starts at row 20 and the unit counter stays where it is.
    if (m_pageUnit && m_nextRow < m_markerCells.size()) {
        ContinueTable();
        return true;
    }
    m_pageUnit = nullptr;
    while (m_counter < int(m_units.size())) {
        // The counter moves on before the sample is tested, so a unit without a sample is passed
        // over and gets no page.
        ClMSIUnit *unit = m_units[size_t(m_counter++)];
        if (!unit->GetSample())
            continue;
        FillPage(*unit);
        return true;
    }
    return false;
}

void ClMSIPrintForm::ContinueTable()
{
    // Has to be taken over before LayOutTable, which overwrites m_nextRow.
    m_firstRow = m_nextRow;
    if (m_image)
        m_image->Enabled = false;
    LayOutTable();
    Report.PageNames.push_back(MSIPageName(*m_pageUnit->GetSample()));
}

void ClMSIPrintForm::FillPage(ClMSIUnit &unit)
{
    ClSample &sample = *unit.GetSample();
    const ClSample *reference = unit.GetReference() ? unit.GetReference()->GetReferenceSample() : nullptr;
    St_ControlHeaderValues values;
    values.Project = m_project ? FileNameOf(m_project->FileName) : std::string();
    values.ReportTime = ReportTime ? ReportTime : int64_t(std::time(nullptr));
    values.Classification = MSIClassificationText(*unit.GetMSIOptions());
    values.ReportType = MSIReportTypeText(m_set->Options);
    values.Panel = sample.Panel ? sample.Panel->GetPanelName() : std::string();
    values.Sample = sample.GetDisplayName(false);
    values.Control = reference ? reference->GetDisplayName(false) : std::string();
    values.Run = &sample.SampleInfo;
    FillControlHeader(*m_header, m_cells, values);

    m_pageUnit = &unit;
    m_firstRow = 1;
    if (m_image) {
        m_image->Enabled = true;
        // Cleared first, so the previous unit's strips do not stay on the page when there is no
        // painter or no dye to draw.
        m_image->Picture = QImage();
        if (PaintTraces && !m_dyes.empty()) {
            St_MSITraceRequest request;
            request.Unit = &unit;
            request.Dyes = m_dyes;
            // Converts the laid-out size to pixels: a width of 150 gives 900. The lower limit
            // keeps the request from having an empty image size.
            request.Width = std::max(1, int(m_image->Width * TraceDotsPerMm));
            request.Height = std::max(1, int(m_image->Height * TraceDotsPerMm));
            request.ShowHistogram = m_option.ShowHistogram;
            request.XMin = m_option.XMin;
            request.XMax = m_option.XMax;
            m_image->Picture = PaintTraces(request);
        }
    }

    const ClPointerArray<St_MSILocusData> &results = unit.GetLocusResults();
    for (size_t r = 0; r < m_markers.size(); ++r) {
        const int index = m_markers[r].PanelIndex;
        // A marker whose panel index lies past the unit's results gets null data and an unshaded
        // row.
        const St_MSILocusData *data = index < results.GetCount() ? results.GetItem(index) : nullptr;
        m_msiCells[r + 1]->SetText(GetMSILocusText(data, 4));
        static_cast<St_AltHeightQRCell *>(m_commentCells[r + 1])->SetFlowText(GetMSILocusText(data, 0));
        const bool shaded = data && data->Status == msUnstable;
        m_markerCells[r + 1]->SetShaded(shaded);
        m_msiCells[r + 1]->SetShaded(shaded);
        m_commentCells[r + 1]->SetShaded(shaded);
    }
    // Row heights depend on the comments, so the layout has to follow the loop that sets them.
    LayOutTable();
    Report.PageNames.push_back(MSIPageName(sample));
}
