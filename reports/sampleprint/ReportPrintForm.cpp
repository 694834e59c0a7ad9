/*
 * Fills a banded report with the samples of a project: a heading per sample, its charts and, below
 * each chart, a table of peaks. The constructor makes the fixed bands; LayoutReport, called after
 * SetData and again whenever the settings change, makes the others. During generation the report
 * calls back: BeforePrint resets the cursors, then NeedSample, NeedChart and NeedPeakRow each
 * advance one level and fill its labels, returning false when that level is exhausted. StartPage
 * runs in between, as pages begin, and reads the same cursors to name the page and set up its
 * header.
 */
#include "reports/sampleprint/ReportPrintForm.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "settings/FragConfig.h"
#include "settings/ProgramVersion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float Px = TReportPrintForm::Px;

St_PrintFont Font(const char *family, float size, bool bold = false)
{
    St_PrintFont font;
    font.Family = family;
    font.Size = size;
    font.Bold = bold;
    return font;
}

// Text longer than the width comes back unchanged instead of being cut: "12" padded to 4 gains two
// blanks, while "12345" stays as it is and shifts what follows.
std::string PadRight(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Cuts the fraction off, 58.9 giving 58, so the space checks built on it ask for slightly less
// than the exact height.
int WholeMillimetres(float mm) { return static_cast<int>(mm); }

// The peak table's type, and the smallest it is narrowed to so that its columns fit the page.
constexpr float DesignedPeakTablePoints = 8;
constexpr float MinPeakTablePoints = 5;

} // namespace

// The callbacks capture this, so the form must stay where it is while its report can still
// generate. LayoutReport has to run before the first generation, because BeforePrint uses the
// chart and peak items made there.
TReportPrintForm::TReportPrintForm(St_SamplePrintOption &settings, const IReportChartPainter &charts)
    : m_settings(settings), m_charts(charts)
{
    m_report.Title = "Allele Report";
    GetPeakTableColumns(m_columnTitles, m_columnWidths);
    m_report.BeforePrint = [this] { BeforePrint(); };
    m_report.NeedData = [this] { return NeedSample(); };
    m_report.OnStartPage = [this] { StartPage(); };

    m_head = m_report.AddBand(En_BandType::PageHeader);
    auto *title = m_head->Add<ClPrintSysData>();
    title->Data = En_SysData::ReportTitle;
    title->Font = Font("Times New Roman", 18, true);
    title->AlignToBand = true;
    title->Align = En_PrintAlign::Center;
    title->Height = 8;
    auto *dateTime = m_head->Add<ClPrintSysData>();
    dateTime->Data = En_SysData::DateTime;
    dateTime->Font = Font("Arial", 8);
    dateTime->AlignToBand = true;
    dateTime->Align = En_PrintAlign::Right;
    dateTime->Height = 4;
    auto *page = m_head->Add<ClPrintSysData>();
    page->Data = En_SysData::PageNumber;
    page->Caption = "Page ";
    page->Font = Font("Arial", 8);
    page->AlignToBand = true;
    page->Align = En_PrintAlign::Right;
    page->Top = 4.5f;
    page->Height = 4;
    const ITextMeasure &measure = m_report.TextMeasure();
    m_head->AddLabel("Brindlecorex", 0, 0, Font("Arial", 12, true));
    char version[5];
    GetVersionText(version);
    m_head->AddLabel(std::string("Plexotrace V") + version, 0, 5.5f, Font("Arial", 9));
    m_line = m_head->Add<ClPrintShape>();
    m_line->Shape = En_ShapeKind::HorzLine;
    m_line->Pen = QColor(192, 192, 192);
    m_line->Top = 10.5f;
    m_line->Height = 1;
    m_comments = m_head->Add<ClPrintMemo>();
    m_comments->Font = Font("Times New Roman", 9);
    m_comments->Height = 0;
    m_contIndex = m_head->AddLabel("", 0, 0, Font("Arial", 9, true));
    m_contFile = m_head->AddLabel("", 0, 0, Font("Times New Roman", 9));
    // StartPage switches these on for pages that continue a sample.
    m_contIndex->Enabled = m_contFile->Enabled = false;

    m_sampleInfo = m_report.AddBand(En_BandType::Detail);
    m_sampleInfo->Height = 6;
    m_sampleIndexLabel = m_sampleInfo->AddLabel("", 0, 1, Font("Arial", 9, true));
    m_fileNameLabel = m_sampleInfo->AddLabel("", 0, 1, Font("Times New Roman", 9));
    // Printed after the sample line as its child; NeedSample gives it a height when there is a
    // note and 0 otherwise.
    m_sampleComments = m_report.AddBand(En_BandType::Child);
    m_sampleComments->Height = 0;
    m_sampleCommentsMemo = m_sampleComments->Add<ClPrintMemo>();
    m_sampleCommentsMemo->Font = Font("Times New Roman", 9, true);
    m_sampleCommentsMemo->Height = measure.LineHeight(m_sampleCommentsMemo->Font);
    m_sampleInfo->Child = m_sampleComments;
}

TReportPrintForm::~TReportPrintForm() = default;

// Keeps both pointers without copying, so the project and the selection must outlive the
// generation. A null project is refused and leaves earlier data in place; a null selection is
// accepted and makes LayoutReport fall back to the project's samples.
bool TReportPrintForm::SetData(ClProject *project, const std::vector<ClSample *> *selectedSamples)
{
    if (!project)
        return false;
    m_project = project;
    m_selected = selectedSamples;
    return true;
}

// Replaces the chart and peak bands at each layout, so pointers to them or their items must not be
// kept across a LayoutReport. The peak band goes first because the chart band is its master.
void TReportPrintForm::BuildBands()
{
    if (m_peakBand)
        m_report.RemoveBand(m_peakBand);
    if (m_chartBand)
        m_report.RemoveBand(m_chartBand);
    m_chartBand = m_report.AddBand(En_BandType::SubDetail);
    m_chartBand->NeedData = [this] { return NeedChart(); };
    m_chartImage = m_chartBand->Add<ClPrintImage>();
    m_dyeLabel = m_chartBand->AddLabel("", 0, 2 * Px, Font("Arial", 9));
    m_dyeLabel->Height = 17 * Px;
    m_sideLabel = m_chartBand->AddLabel("", 8 * Px, 3 * Px, Font("Arial", 8));
    m_sideLabel->Height = 17 * Px;
    m_peakHeaderLabel = m_chartBand->AddLabel("", 16 * Px, 0, Font("Courier New", 8, true));
    m_peakHeaderLabel->Height = 17 * Px;
    m_peakBand = m_report.AddBand(En_BandType::SubDetail);
    m_peakBand->Master = m_chartBand;
    m_peakBand->Height = 16 * Px;
    m_peakBand->NeedData = [this] { return NeedPeakRow(); };
    m_peakRowLabel = m_peakBand->AddLabel("", 16 * Px, 0, Font("Courier New", 8));
    m_peakRowLabel->Height = 16 * Px;
}

// Turns the current settings into bands, a sample list and heights. The chart band is stacked from
// the top, each enabled part starting below the previous one. With labels, graph and table on and
// a chart height of 50, the dye label ends at 19 Px, the image at 19 Px + 50 and the peak header
// at 40 Px + 50, which becomes the base height.
void TReportPrintForm::LayoutReport()
{
    BuildBands();
    m_comments->SetText(m_settings.PrintPrjComments && m_project ? m_project->Comments : std::string());
    m_allSamples.clear();
    if (m_project)
        for (ClSample *sample : m_project->Samples.GetVector())
            if (FragConfig.ShowDiabledSamples || !sample->Status.Disabled)
                m_allSamples.push_back(sample);
    // An empty selection prints no samples; the fallback applies to a null one. The selection is
    // not filtered, so disabled samples in it are printed with their note.
    m_samples = m_settings.PrintRange == 1 && m_selected ? m_selected : &m_allSamples;
    // When grouped by dye, the page break belongs between dyes instead of samples, and NextSample
    // makes it.
    m_sampleInfo->ForceNewPage = m_settings.NewPageForSample && !m_settings.GroupedByDye;
    m_chartImage->Enabled = m_settings.ShowGraph;
    m_peakHeaderLabel->Enabled = m_peakBand->Enabled = m_settings.ShowPeakTable;
    if (m_settings.LabelDyesAndPeakNums) {
        m_dyeLabel->Enabled = m_sideLabel->Enabled = true;
        m_chartBand->Height = m_dyeLabel->Bottom();
    } else {
        m_dyeLabel->Enabled = m_sideLabel->Enabled = false;
        m_sideLabel->Height = 0;
        m_chartBand->Height = 0;
    }
    // Also limits a height that did not come through the setup dialog, whose spin box has the same
    // range.
    m_chartImage->Height = static_cast<float>(std::clamp(m_settings.ChartHeight, 10, 100));
    if (m_settings.ShowGraph) {
        m_chartImage->Top = m_chartBand->Height;
        m_chartBand->Height = m_chartImage->Bottom() + 2 * Px;
    }
    if (m_settings.ShowPeakTable) {
        m_peakHeaderLabel->Top = m_chartBand->Height + 2 * Px;
        m_chartBand->Height = m_peakHeaderLabel->Bottom();
    }
    // Kept apart because NeedSample and NeedChart set the band's own height to 0 until there is a
    // chart to print.
    m_baseChartBandHeight = m_chartBand->Height;
}

// Returns the form to its starting state, so that the same layout can be generated again. The
// widths are taken here rather than in LayoutReport because the page setup may have changed in
// between.
void TReportPrintForm::BeforePrint()
{
    // One before the first, since the callbacks increment before they test.
    m_sampleIndex = m_dyeIndex = m_peakRow = -1;
    const float width = m_report.Page.UsableWidth();
    m_chartImage->Left = 0;
    m_chartImage->Width = width;
    m_peakHeaderLabel->Left = 20 * Px;
    m_peakRowLabel->Left = 20 * Px;
    m_line->Width = width;
    m_comments->Width = width;
    m_sampleCommentsMemo->Width = width;
    m_headerSample = -1;
    m_continuationCount = 0;
    m_newSample = true;
    m_groupChartDone = false;
    m_lastChartBandHeight = 0;
    m_report.PageNames.clear();
    m_requests.clear();
}

bool TReportPrintForm::DyeChosen(int dye) const { return dye >= 0 && dye < PrintDyeCount && m_settings.ShowDye[dye]; }

// Ungrouped, each sample comes once and NextChart walks its dyes. Grouped by dye, the samples are
// run through once per chosen dye: two samples with dyes 0 and 2 chosen out of three give samples
// 0 and 1 for dye 0, then 0 and 1 for dye 2, and the run ends when no later chosen dye is found.
bool TReportPrintForm::NextSample()
{
    const int count = static_cast<int>(m_samples->size());
    const int dyeCount = std::clamp(m_project->Samples.DyeCount, 0, PrintDyeCount);
    if (!m_settings.GroupedByDye) {
        if (++m_sampleIndex >= count)
            return false;
        m_dyeIndex = m_peakRow = -1;
        return true;
    }
    const auto nextDye = [&](int from) {
        int dye = from;
        while (dye < dyeCount && !DyeChosen(dye))
            ++dye;
        return dye;
    };
    ++m_sampleIndex;
    // Remembered to tell a change of dye from the first dye, which needs no page break before it.
    const int before = m_dyeIndex;
    if (m_dyeIndex < 0)
        m_dyeIndex = nextDye(0);
    if (m_sampleIndex >= count) {
        m_sampleIndex = 0;
        m_dyeIndex = nextDye(m_dyeIndex + 1);
    }
    if (m_dyeIndex >= dyeCount || count == 0)
        return false;
    // The cursors already point to the next sample here, so StartPage names the new page after it.
    if (before >= 0 && m_dyeIndex != before && m_settings.NewPageForSample)
        m_report.NewPage();
    m_peakRow = -1;
    return true;
}

bool TReportPrintForm::NeedSample()
{
    m_chartBand->Height = 0;
    if (!m_samples || !m_project || !NextSample())
        return false;
    ClSample &sample = *(*m_samples)[static_cast<size_t>(m_sampleIndex)];
    // StartPage has already recorded this sample when a page break came first; otherwise the count
    // of continuation pages starts again here.
    if (m_sampleIndex != m_headerSample) {
        m_headerSample = m_sampleIndex;
        m_continuationCount = 0;
        m_newSample = true;
    }
    // The first page starts before any sample is known.
    if (m_report.PageNames.size() == 1 && m_report.PageNumber() == 1 && m_report.PageNames[0].empty())
        m_report.PageNames[0] = PathWithoutExtension(sample.GetDisplayName(false));
    const ITextMeasure &measure = m_report.TextMeasure();
    // Keeps a heading from standing alone at the foot of a page: it wants room for itself and a
    // chart as high as the previous one. With a heading of 6 and a last chart of 52, less than 58
    // left starts a new page. Before the first chart the last height is 0.
    if (!m_settings.NewPageForSample &&
        m_report.SpaceLeft() < static_cast<float>(WholeMillimetres(m_sampleInfo->Height + m_lastChartBandHeight)))
        m_report.NewPage();
    m_sampleIndexLabel->SetCaption("Sample " + std::to_string(m_sampleIndex + 1) + ": ", measure);
    m_fileNameLabel->Left = m_sampleIndexLabel->Right() + 3 * Px;
    m_fileNameLabel->SetCaption(sample.GetDisplayName(false), measure);

    std::string note;
    // A reason is printed for an enabled sample too; the size call text appears when there is
    // nothing else to say.
    if (sample.Status.Disabled)
        note = sample.DisableReason.empty() ? "Disabled" : "Disabled - " + sample.DisableReason;
    else
        note = sample.DisableReason;
    if (note.empty() && sample.Status.SizeCallScore <= 0)
        note = "Size call failed.";
    m_sampleCommentsMemo->SetText(note);
    m_sampleComments->Height =
        note.empty() ? 0 : m_sampleCommentsMemo->Top + m_sampleCommentsMemo->PrintHeight(measure) + 16 * Px;

    // Holds what the charts of this sample have in common; NeedChart copies it and adds the rest
    // for each chart.
    m_pending = St_ReportChartRequest();
    m_pending.Sample = &sample;
    m_pending.AbideByPanel = m_settings.AbideByPanel;
    // The name then stands beside each dye label instead, in m_sideLabel.
    if (m_settings.LabelDyesAndPeakNums && !m_settings.MixDyes)
        m_fileNameLabel->SetCaption("", measure);
    return true;
}

// Clearing the peaks first keeps NeedPeakRow from printing those of the previous chart when this
// record has none. A disabled sample or a score of 0 ends here, leaving the heading and its note.
bool TReportPrintForm::NextChart()
{
    m_dyePeaks.clear();
    const ClSample &sample = *(*m_samples)[static_cast<size_t>(m_sampleIndex)];
    if (sample.Status.Disabled || sample.Status.SizeCallScore == 0)
        return false;
    const int dyeCount = std::clamp(m_project->Samples.DyeCount, 0, PrintDyeCount);
    if (m_settings.GroupedByDye) {
        // One chart per sample record, for the group's dye.
        m_groupChartDone = !m_groupChartDone;
        // The flag turns true for the chart and false again on the second call, which ends this
        // sample and leaves the flag ready for the next.
        if (!m_groupChartDone)
            return false;
    } else {
        // NextSample left the index at -1. Mixed dyes make a single chart, so reaching 1 ends the
        // sample; otherwise the project's dyes are counted through.
        ++m_dyeIndex;
        if (m_dyeIndex >= (m_settings.MixDyes ? 1 : dyeCount))
            return false;
    }
    m_peakRow = -1;
    return true;
}

// Fills one chart band: picks dyes and peaks, fits the table and completes the request for the
// painter. For a dye that is not chosen it returns true with a height of 0, so that the report
// goes on to the next dye; false would end the sample's charts.
bool TReportPrintForm::NeedChart()
{
    m_chartBand->Height = 0;
    // From here on, a page started within this sample counts as a continuation.
    m_newSample = false;
    if (!NextChart())
        return false;
    const bool mix = m_settings.MixDyes;
    if (!mix && !DyeChosen(m_dyeIndex))
        return true; // an empty record
    // Has to come before the request is filled, because a new page clears m_chartOnPage, which
    // decides on the X labels.
    if (m_report.SpaceLeft() < static_cast<float>(m_lastChartBandHeight))
        m_report.NewPage();
    m_chartBand->Height = m_baseChartBandHeight;
    m_lastChartBandHeight = WholeMillimetres(m_baseChartBandHeight);

    const ClSample &sample = *m_pending.Sample;
    const ITextMeasure &measure = m_report.TextMeasure();
    const int dyeCount = std::clamp(m_project->Samples.DyeCount, 0, PrintDyeCount);
    std::vector<int> dyes;
    std::string dyeLine = "Dye: ";
    if (mix) {
        std::string names;
        for (int d = 0; d < dyeCount; ++d)
            if (DyeChosen(d)) {
                dyes.push_back(d);
                names += (names.empty() ? "" : ", ") + std::string(GetDyeName(d));
            }
        // With three of three dyes chosen the line reads "Dye: All"; with two of three they are
        // listed by name.
        dyeLine += static_cast<int>(dyes.size()) == dyeCount ? "All" : names;
        m_dyeLabel->Font.Color = Qt::black;
        // A starting colour; NeedPeakRow recolours each row by the dye of its peak.
        m_peakRowLabel->Font.Color = Qt::black;
        m_sideLabel->SetCaption("", measure);
    } else {
        dyes.push_back(m_dyeIndex);
        dyeLine += GetDyeName(m_dyeIndex);
        m_dyeLabel->Font.Color = PrintDyeColor(m_dyeIndex);
        m_peakRowLabel->Font.Color = PrintDyeColor(m_dyeIndex);
        m_sideLabel->SetCaption(" - " + sample.GetDisplayName(false), measure);
    }

    const auto &peaks = sample.AlleleData.AllelePeaks.GetVector();
    const auto passes = [&](const St_AllelePeak *p) { return !m_settings.AbideByPanel || p->IsAssigned(); };
    if (mix) {
        for (St_AllelePeak *p : peaks)
            if (DyeChosen(p->Dye) && passes(p))
                m_dyePeaks.push_back(p);
    } else {
        SelectDyePeaks(m_dyeIndex, peaks, m_dyePeaks, false);
        m_dyePeaks.erase(std::remove_if(m_dyePeaks.begin(), m_dyePeaks.end(),
                                        [&](const St_AllelePeak *p) { return !passes(p); }),
                         m_dyePeaks.end());
    }
    // Needs the peaks just gathered, and must precede PeakHeader, which pads to the widths found
    // here.
    FitPeakColumns();
    m_peakHeaderLabel->SetCaption(PeakHeader(), measure);
    dyeLine += " - " + std::to_string(m_dyePeaks.size()) + " peaks";
    m_dyeLabel->SetCaption(dyeLine, measure);
    // Placed after the dye caption is set, since the label's right edge depends on its text.
    m_sideLabel->Left = m_dyeLabel->Right() + 8 * Px;

    St_ReportChartRequest request = m_pending;
    request.Dyes = dyes;
    request.ShowMarkers = m_settings.PrintMarkers;
    request.ShowAlleles = m_settings.PrintAlleles;
    request.AutoScaleMarkers = m_settings.AutoScaleMarkers;
    // The default range of -1 to -1 has no width, so the request then keeps its own X range.
    if (m_settings.XMax - m_settings.XMin > 0.01f) {
        request.XMin = m_settings.XMin;
        request.XMax = m_settings.XMax;
    }
    // A fixed Y range needs three things: the option, a chart not on automatic Y, and a range with
    // some height. YMin 0 and YMax 500 qualify; the default of -1 and -1 does not, even with the
    // option on.
    request.AutoY = !(m_settings.UseChartY && !m_settings.AutoY && m_settings.YMax - m_settings.YMin > 0.01f);
    if (!request.AutoY) {
        request.YMin = m_settings.YMin;
        request.YMax = m_settings.YMax;
    }
    // In an overlay the first chart on a page shows the X labels and the charts below it go
    // without.
    request.ShowXLabels = !(m_settings.PrintType == 1 && m_chartOnPage);
    const bool markerLabels = m_settings.PrintMarkers;
    request.LabelSpace = request.ShowXLabels && markerLabels ? 36 : request.ShowXLabels || markerLabels ? 16 : 3;
    request.AlleleLabels = m_settings.PrintAlleles;
    request.WidthMm = m_chartImage->Width;
    request.HeightMm = m_chartImage->Height;
    m_requests.push_back(request);
    m_chartImage->Paint = m_settings.ShowGraph ? m_charts.Snapshot(request) : PrintPaintFn();
    m_chartImage->Prepare = m_charts.Preparation(m_chartImage->Paint);
    m_chartOnPage = true;
    return true;
}

bool TReportPrintForm::NeedPeakRow()
{
    // Rows need this option as well as ShowPeakTable, which enables the band.
    if (!m_settings.PrintAlleles)
        return false;
    if (++m_peakRow >= static_cast<int>(m_dyePeaks.size()))
        return false;
    const St_AllelePeak &peak = *m_dyePeaks[static_cast<size_t>(m_peakRow)];
    if (m_settings.MixDyes)
        m_peakRowLabel->Font.Color = PrintDyeColor(peak.Dye);
    const ITextMeasure &measure = m_report.TextMeasure();
    m_peakRowLabel->SetCaption(PeakRow(peak, m_peakRow), measure);
    const size_t lines = m_peakRowLabel->CaptionLines().size();
    // Set for each row, because the label keeps its height from the row before: after a row of
    // three lines, a single line has to go back to 16 Px.
    m_peakRowLabel->Height = lines > 1 ? static_cast<float>(lines) * measure.LineHeight(m_peakRowLabel->Font) : 16 * Px;
    return true;
}

// The dye column is needed when one table mixes dyes; otherwise the whole table belongs to one
// dye.
int TReportPrintForm::FirstColumn() const { return m_settings.MixDyes ? ptcDye : ptcSize; }

// Sets each column's width in characters, 0 marking a hidden one that PeakHeader and PeakRow skip.
// The designed widths stay when the widest line fits; otherwise cells wrap, then the type shrinks,
// and last the spare room is shared out. Counting in characters works because the table's font has
// a fixed pitch.
void TReportPrintForm::FitPeakColumns()
{
    // An earlier chart may have reduced the size, and the choice is made anew for each chart.
    m_peakHeaderLabel->Font.Size = m_peakRowLabel->Font.Size = DesignedPeakTablePoints;
    m_wrapCells = false;
    m_columnChars.assign(PeakTableColumnCount, 0);
    std::vector<size_t> title(PeakTableColumnCount, 0), content(PeakTableColumnCount, 0);
    for (int c = FirstColumn(); c < PeakTableColumnCount; ++c)
        if (PeakTableColumnVisible[static_cast<size_t>(c)]) {
            const size_t i = static_cast<size_t>(c);
            title[i] = m_columnTitles[i].size() + 1;
            // The extra character in the title's length is the gap to the next column. A title of
            // 6 characters needs 7 and a designed width of 60 gives 10, so the column gets 10.
            m_columnChars[i] = std::max(title[i], static_cast<size_t>(std::max(0, m_columnWidths[i] / 6)));
        }
    std::vector<std::string> cells;
    for (const St_AllelePeak *peak : m_dyePeaks) {
        peak->GetTableRow(cells);
        for (size_t i = 0; i < cells.size(); ++i)
            if (m_columnChars[i])
                content[i] = std::max(content[i], cells[i].size() + 1);
    }
    // The characters of the table's type that fit beside the labels' indent.
    const ITextMeasure &measure = m_report.TextMeasure();
    const float room = m_report.Page.UsableWidth() - std::max(m_peakRowLabel->Left, m_peakHeaderLabel->Left);
    const auto lineChars = [&] {
        // Measured over 100 digits and divided, which spreads any rounding over many characters. A
        // room of 180 at a pitch of 1.5 holds 120 characters.
        const float pitch = measure.TextWidth(std::string(100, '0'), m_peakRowLabel->Font) / 100;
        return pitch > 0 ? static_cast<size_t>(std::max(0.0f, room / pitch)) : 0;
    };
    const auto lineLength = [&](bool withCells) {
        size_t length = 4; // "No"
        for (size_t i = 0; i < m_columnChars.size(); ++i)
            if (m_columnChars[i])
                length += withCells ? std::max(m_columnChars[i], content[i]) : m_columnChars[i];
        return length;
    };
    size_t chars = lineChars();
    // A count of 0 means that the font gave no width or that there is no room, and the designed
    // widths stay.
    if (chars == 0 || lineLength(true) <= chars)
        return;
    // Too wide: each column as wide as its title or its cells, but no wider
    // than designed; longer cells wrap under their column.
    m_wrapCells = true;
    for (size_t i = 0; i < m_columnChars.size(); ++i)
        if (m_columnChars[i])
            m_columnChars[i] = std::max(title[i], std::min(content[i], m_columnChars[i]));
    // Even the titles do not fit: a smaller type, in half points.
    while (lineLength(false) > chars && m_peakRowLabel->Font.Size > MinPeakTablePoints) {
        // A smaller type lets more characters into the line, so they are counted again after each
        // step. At the minimum size the loop stops even when the titles are still too wide.
        m_peakHeaderLabel->Font.Size = m_peakRowLabel->Font.Size = m_peakRowLabel->Font.Size - 0.5f;
        chars = lineChars();
    }
    // The room left widens the columns whose cells wrap.
    size_t spare = chars > lineLength(false) ? chars - lineLength(false) : 0;
    for (size_t i = 0; i < m_columnChars.size() && spare > 0; ++i)
        if (m_columnChars[i] && content[i] > m_columnChars[i]) {
            // Handed out from the left: with 8 spare, a column short of 5 gets 5, and the next,
            // short of 6, gets 3 and still wraps.
            const size_t add = std::min(content[i] - m_columnChars[i], spare);
            m_columnChars[i] += add;
            spare -= add;
        }
}

// Pads as PeakRow does, with 4 characters for the row number, so that titles and cells start at
// the same positions. The result is valid for the widths of the last FitPeakColumns.
std::string TReportPrintForm::PeakHeader() const
{
    std::string header = PadRight("No", 4);
    for (size_t i = 0; i < m_columnChars.size(); ++i)
        if (m_columnChars[i])
            header += PadRight(m_columnTitles[i] + " ", m_columnChars[i]);
    return header;
}

namespace {

// The text in pieces of at most width characters, broken at blanks where it can.
std::vector<std::string> WrapText(std::string text, size_t width)
{
    std::vector<std::string> pieces;
    // With a width of 0 nothing would be cut off and the loop below would not end.
    width = std::max<size_t>(1, width);
    while (text.size() > width) {
        // The search includes the position just past the width, so words that fill it exactly stay
        // whole. "ab cdef" at width 4 is cut at 2 and gives "ab" and "cdef".
        size_t cut = text.rfind(' ', width);
        // Without a blank, or with just a leading one, the cut falls inside the word at the full
        // width.
        cut = cut == std::string::npos || cut == 0 ? width : cut;
        pieces.push_back(text.substr(0, cut));
        const size_t next = text.find_first_not_of(' ', cut);
        text = next == std::string::npos ? std::string() : text.substr(next);
    }
    // An empty cell still yields one empty piece, so each cell has a first line.
    if (!text.empty() || pieces.empty())
        pieces.push_back(text);
    return pieces;
}

} // namespace

// Builds one table row, which may run over several lines joined by a carriage return; NeedPeakRow
// sets the label's height from their number. GetTableRow has to supply a cell for each column that
// has a width.
std::string TReportPrintForm::PeakRow(const St_AllelePeak &peak, int row) const
{
    std::vector<std::string> cells;
    peak.GetTableRow(cells);
    std::vector<std::vector<std::string>> pieces(cells.size());
    size_t lines = 1;
    for (size_t i = 0; i < m_columnChars.size(); ++i)
        if (m_columnChars[i]) {
            // One character less than the column, for the gap. Hidden columns are skipped, so the
            // unsigned subtraction cannot go below zero.
            pieces[i] = m_wrapCells ? WrapText(cells[i], m_columnChars[i] - 1) : std::vector<std::string>{cells[i]};
            lines = std::max(lines, pieces[i].size());
        }
    std::string text;
    for (size_t line = 0; line < lines; ++line) {
        // The row number stands on the first line; the lines below it keep the space blank.
        std::string part = PadRight(line == 0 ? std::to_string(row + 1) : std::string(), 4);
        for (size_t i = 0; i < m_columnChars.size(); ++i)
            if (m_columnChars[i])
                part += PadRight((line < pieces[i].size() ? pieces[i][line] : std::string()) + " ", m_columnChars[i]);
        if (line > 0) {
            // Drops the padding at the line's end. For a line of blanks npos + 1 is 0, which
            // erases it completely.
            part.erase(part.find_last_not_of(' ') + 1);
            text += '\r';
        }
        text += part;
    }
    return text;
}

// Runs as a page begins, also from a NewPage inside NeedSample or NeedChart, so it must cope with
// cursors that have already moved on. It adds one name per page, empty for the first page, which
// NeedSample fills in later.
void TReportPrintForm::StartPage()
{
    // The page's name: the sample's name, with a count on its continuation pages.
    std::string name;
    // The sample is the one already recorded and NeedChart has cleared m_newSample, so its charts
    // began on an earlier page.
    const bool continuation = m_sampleIndex >= 0 && m_sampleIndex == m_headerSample && !m_newSample;
    if (m_samples && m_sampleIndex >= 0 && m_sampleIndex < static_cast<int>(m_samples->size()))
        name = PathWithoutExtension((*m_samples)[static_cast<size_t>(m_sampleIndex)]->GetDisplayName(false));
    if (continuation) {
        ++m_continuationCount;
        char suffix[16];
        // The second page of sample "A" becomes "A_01" and the third "A_02".
        std::snprintf(suffix, sizeof suffix, "_%02d", m_continuationCount);
        name += suffix;
    } else {
        m_continuationCount = 0;
        m_headerSample = m_sampleIndex;
    }
    m_report.PageNames.push_back(name);

    const ITextMeasure &measure = m_report.TextMeasure();
    // Set back for each page, as the page before may have raised it for its continuation line.
    m_head->Height = m_line->Bottom();
    const bool comments = m_settings.PrintPrjComments && (m_report.PageNumber() == 1 || m_settings.PrjCommentsOnEachPage);
    m_comments->Enabled = comments && !m_comments->Lines.empty();
    m_comments->Top = m_line->Bottom();
    // Follows the lower edge of the comments, so that the continuation line is placed beneath
    // them.
    float headerBottom = m_head->Height;
    if (m_comments->Enabled)
        headerBottom = std::max(headerBottom, m_comments->Top + m_comments->PrintHeight(measure));
    const bool showContinuation = continuation && !m_settings.LabelDyesAndPeakNums;
    m_contIndex->Enabled = m_contFile->Enabled = showContinuation;
    if (showContinuation) {
        // These are the captions NeedSample set for the sample still being printed.
        m_contIndex->SetCaption(m_sampleIndexLabel->Caption, measure);
        m_contFile->SetCaption(m_fileNameLabel->Caption, measure);
        m_contIndex->Top = headerBottom + 3 * Px;
        m_contFile->Top = m_contIndex->Top;
        m_contFile->Left = m_contIndex->Right() + 3 * Px;
        m_head->Height = m_contIndex->Bottom() + 6 * Px;
    }
    // The next chart is the first on its page and shows its X labels again.
    m_chartOnPage = false;
}
