/*
 * Lays reports out into pages of positioned items in millimetres, then draws these pages on
 * painters, images and PDF files. Generate drives the layout: it prints the bands record by record
 * at a running cursor, and PrintBand closes a page and opens the next when a band no longer fits.
 * Controls put their items on the current page through Emit, so the output functions need the
 * finished pages and not the bands. Text is measured at one fixed resolution, which keeps line
 * breaks the same whatever device the pages go to. Long PDF files are drawn in parts on workers
 * and joined.
 */
#include "reports/print/PrintLayer.h"

#include "platform/files/AtomicWrite.h"
#include "platform/workers/WorkerPool.h"
#include "reports/print/PdfJoin.h"
#include "views/chart/ChartPicture.h"
#include "views/core/DyeTables.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <future>

namespace {

// Reference resolution of the text measure: 10 pixels per point.
constexpr double MeasurePixelsPerMm = 720.0 / 25.4;

// Converts points to whole device pixels: 8 pt is 80 pixels at the measure's resolution, and about
// 33 at 300 dots per inch. The lower bound of 1 is there because Qt does not accept a pixel size
// of 0.
QFont MakeFont(const St_PrintFont &font, double pixelsPerMm)
{
    QFont f(QString::fromStdString(font.Family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * MmPerPoint * pixelsPerMm))));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

class ClQtTextMeasure : public ITextMeasure {
public:
    float TextWidth(std::string_view text, const St_PrintFont &font) const override
    {
        // The font is built at the high reference resolution and the result divided back to
        // millimetres, so rounding to whole pixels hardly shows in the widths.
        const QFontMetricsF metrics(MakeFont(font, MeasurePixelsPerMm));
        return static_cast<float>(
            metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) /
            MeasurePixelsPerMm);
    }
    float LineHeight(const St_PrintFont &font) const override
    {
        const QFontMetricsF metrics(MakeFont(font, MeasurePixelsPerMm));
        return static_cast<float>(metrics.height() / MeasurePixelsPerMm);
    }
};

St_PageItem TextItem(const QRectF &rect, std::vector<std::string> lines, const St_PrintFont &font,
                     En_PrintAlign align, float lineHeight)
{
    St_PageItem item;
    item.Kind = St_PageItem::En_Kind::Text;
    item.Rect = rect;
    item.Lines = std::move(lines);
    item.Font = font;
    item.Align = align;
    item.LineHeight = lineHeight;
    return item;
}

// Breaks one paragraph at blanks to the width; a word wider than the width
// stands on a line of its own.
void WrapParagraph(const std::string &paragraph, float width, const ITextMeasure &measure,
                   const St_PrintFont &font, std::vector<std::string> &out)
{
    std::string line;
    size_t pos = 0;
    bool any = false;
    // Running up to and including the end lets an empty paragraph yield one empty line. Words are
    // added as long as they fit: with room for five characters of equal width, "aa bb cc" becomes
    // "aa bb" and "cc".
    while (pos <= paragraph.size()) {
        size_t end = paragraph.find(' ', pos);
        if (end == std::string::npos)
            end = paragraph.size();
        const std::string word = paragraph.substr(pos, end - pos);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // The check for an empty line keeps an overlong first word from being preceded by a blank
        // line.
        if (!line.empty() && measure.TextWidth(candidate, font) > width) {
            out.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        any = true;
        pos = end + 1;
    }
    if (any)
        out.push_back(line);
}

} // namespace

QColor PrintDyeColor(int dye)
{
    const TColorValue colour = DyeChartColor(dye);
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

const ITextMeasure &QtTextMeasure()
{
    // Built at the first call and shared from then on; C++ makes this initialisation safe when
    // several threads arrive at once.
    static const ClQtTextMeasure measure;
    return measure;
}

// Margins wider than the page give 0 and not a negative width.
float St_PageSetup::UsableWidth() const { return std::max(0.0f, Width - LeftMargin - RightMargin); }
float St_PageSetup::UsableLength() const { return std::max(0.0f, Length - TopMargin - BottomMargin); }

// ---- controls ----

ClPrintControl::~ClPrintControl()
{
    // The band keeps plain pointers to its controls, so a control that goes first must take itself
    // off the list.
    if (m_parent)
        m_parent->Detach(this);
}

// Moves the control to the end of the new band's drawing order, or leaves it without a band for
// null. Ownership does not change: this list is separate from the controls the band owns.
void ClPrintControl::SetParent(ClPrintBand *band)
{
    if (band == m_parent)
        return;
    if (m_parent)
        m_parent->Detach(this);
    if (band)
        band->Attach(this);
}

std::vector<std::string> ClPrintLabel::CaptionLines() const
{
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        const size_t end = Caption.find('\r', pos);
        if (end == std::string::npos) {
            // Text after the last "\r" counts as a line only if there is some, but an empty
            // caption still gives one empty line. "a\rb\r" gives two lines, "a\r\rb" three.
            if (pos < Caption.size() || lines.empty())
                lines.push_back(Caption.substr(pos));
            break;
        }
        lines.push_back(Caption.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

void ClPrintLabel::Resize(const ITextMeasure &measure)
{
    const std::vector<std::string> lines = CaptionLines();
    // The widest line sets the width. With AutoSize or AutoHeight off, the matching measure stays
    // as the caller set it.
    if (AutoSize) {
        float width = 0;
        for (const std::string &line : lines)
            width = std::max(width, measure.TextWidth(line, Font));
        Width = width;
    }
    if (AutoHeight)
        Height = static_cast<float>(lines.size()) * measure.LineHeight(Font);
}

void ClPrintLabel::SetCaption(std::string caption, const ITextMeasure &measure)
{
    Caption = std::move(caption);
    Resize(measure);
}

void ClPrintLabel::Emit(ClPrintReport &report, float originX, float originY, std::vector<St_PageItem> &out) const
{
    // A system field gets its value while printing, so this text can differ from Caption. The
    // stored width then does not fit it and is measured again here, without changing the label.
    const std::string text = Text(report);
    const ITextMeasure &measure = report.TextMeasure();
    float width = Width;
    if (AutoSize) {
        width = 0;
        for (const std::string &line : CaptionLines())
            width = std::max(width, measure.TextWidth(line, Font));
        if (text != Caption)
            width = measure.TextWidth(text, Font);
    }
    float left = Left;
    // Places the label within the usable page width and ignores Left when centred or right
    // aligned: a label of 30 on a width of 180 starts at 75 when centred.
    if (AlignToBand) {
        const float bandWidth = report.Page.UsableWidth();
        if (Align == En_PrintAlign::Center)
            left = (bandWidth - width) / 2;
        else if (Align == En_PrintAlign::Right)
            left = bandWidth - width;
    }
    std::vector<std::string> lines;
    if (text == Caption)
        lines = CaptionLines();
    else
        lines.push_back(text);
    // A label aligned to the band already has its final left edge, so its item is drawn left
    // aligned; otherwise the alignment works inside the label's own box.
    out.push_back(TextItem(QRectF(originX + left, originY + Top, width, Height), std::move(lines), Font,
                           AlignToBand ? En_PrintAlign::Left : Align, measure.LineHeight(Font)));
}

std::string ClPrintSysData::Text(const ClPrintReport &report) const
{
    // The clock is read at each printing of the field, so the pages of one report can carry
    // different times.
    const QDateTime now = QDateTime::currentDateTime();
    switch (Data) {
    case En_SysData::PageNumber: return Caption + std::to_string(report.PageNumber());
    case En_SysData::DateTime: return Caption + now.toString("yyyy-MM-dd hh:mm:ss").toStdString();
    case En_SysData::Date: return Caption + now.toString("yyyy-MM-dd").toStdString();
    case En_SysData::Time: return Caption + now.toString("hh:mm:ss").toStdString();
    case En_SysData::ReportTitle: return Caption + report.Title;
    }
    return Caption;
}

void ClPrintMemo::SetText(std::string_view text)
{
    Lines.clear();
    size_t pos = 0;
    // "\n", "\r" and "\r\n" each end a line. "a\r\nb\n" gives "a" and "b": the empty piece behind
    // the final break is dropped below, and just that one. An empty text gives no lines.
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        Lines.emplace_back(text.substr(pos, end - pos));
        // Steps over the "\n" of a pair, which would otherwise count as another, empty line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
    if (!Lines.empty() && Lines.back().empty())
        Lines.pop_back();
}

std::vector<std::string> ClPrintMemo::LaidOutLines(const ITextMeasure &measure) const
{
    if (!WordWrap)
        return Lines;
    std::vector<std::string> out;
    for (const std::string &paragraph : Lines)
        WrapParagraph(paragraph, Width, measure, Font, out);
    return out;
}

float ClPrintMemo::PrintHeight(const ITextMeasure &measure) const
{
    if (!AutoStretch)
        return Height;
    // Height acts as the minimum; the memo grows with its lines and does not shrink below it. The
    // band's own height follows through ClPrintBand::PrintHeight.
    return std::max(Height, static_cast<float>(LaidOutLines(measure).size()) * measure.LineHeight(Font));
}

void ClPrintMemo::Emit(ClPrintReport &report, float originX, float originY, std::vector<St_PageItem> &out) const
{
    const ITextMeasure &measure = report.TextMeasure();
    out.push_back(TextItem(QRectF(originX + Left, originY + Top, Width, PrintHeight(measure)),
                           LaidOutLines(measure), Font, En_PrintAlign::Left, measure.LineHeight(Font)));
}

void ClPrintShape::Emit(ClPrintReport &, float originX, float originY, std::vector<St_PageItem> &out) const
{
    St_PageItem item;
    item.Kind = St_PageItem::En_Kind::Shape;
    item.Rect = QRectF(originX + Left, originY + Top, Width, Height);
    item.Shape = Shape;
    item.Pen = Pen;
    item.Brush = Brush;
    item.BrushStyle = BrushStyle;
    item.PenWidth = PenWidth;
    out.push_back(std::move(item));
}

void ClPrintImage::Emit(ClPrintReport &, float originX, float originY, std::vector<St_PageItem> &out) const
{
    St_PageItem item;
    item.Kind = St_PageItem::En_Kind::Image;
    item.Rect = QRectF(originX + Left, originY + Top, Width, Height);
    item.Picture = Picture;
    // Painting happens later, in RenderPage, so whatever these functions refer to must still exist
    // when the pages are drawn.
    item.Paint = Paint;
    item.Prepare = Prepare;
    out.push_back(std::move(item));
}

// ---- bands ----

ClPrintBand::ClPrintBand(ClPrintReport &report, En_BandType type) : Type(type), m_report(report) {}

ClPrintBand::~ClPrintBand()
{
    // The controls forget the band first. Those it owns would otherwise call Detach from their
    // destructors while the list is being torn down, and those owned elsewhere, such as a cell's
    // labels, would keep a dangling pointer.
    for (ClPrintControl *control : m_controls)
        control->m_parent = nullptr;
    m_controls.clear();
    m_owned.clear();
}

void ClPrintBand::Attach(ClPrintControl *control)
{
    control->m_parent = this;
    m_controls.push_back(control);
}

void ClPrintBand::Detach(ClPrintControl *control)
{
    control->m_parent = nullptr;
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void ClPrintBand::BringToFront(ClPrintControl *control)
{
    const auto it = std::find(m_controls.begin(), m_controls.end(), control);
    // Moves the control to the end and keeps the order of the others: a, b, c becomes b, c, a for
    // a. What is emitted later is painted over what came before.
    if (it != m_controls.end())
        std::rotate(it, it + 1, m_controls.end());
}

ClPrintLabel *ClPrintBand::AddLabel(std::string caption, float left, float top, const St_PrintFont &font)
{
    ClPrintLabel *label = Add<ClPrintLabel>();
    label->Left = left;
    label->Top = top;
    // The font must be in place before SetCaption measures with it.
    label->Font = font;
    label->Height = m_report.TextMeasure().LineHeight(font);
    label->SetCaption(std::move(caption), m_report.TextMeasure());
    return label;
}

bool ClPrintBand::Remove(ClPrintControl *control)
{
    if (!control || control->m_parent != this)
        return false;
    // Detaching first means the destructor finds no parent. A control the band owns is destroyed
    // below, which leaves the caller's pointer invalid; one owned elsewhere is merely taken off.
    Detach(control);
    const auto owned = std::find_if(m_owned.begin(), m_owned.end(),
                                    [control](const auto &c) { return c.get() == control; });
    if (owned != m_owned.end())
        m_owned.erase(owned);
    return true;
}

float ClPrintBand::PrintHeight(const ITextMeasure &measure) const
{
    // A height of 0 switches the band off, whatever its controls would need. Otherwise the band
    // stretches to the lowest edge among its enabled controls.
    if (Height <= 0)
        return 0;
    float height = Height;
    for (const ClPrintControl *control : m_controls)
        if (control->Enabled)
            height = std::max(height, control->Top + control->PrintHeight(measure));
    return height;
}

// ---- report ----

ClPrintReport::ClPrintReport() = default;
ClPrintReport::~ClPrintReport() = default;

const ITextMeasure &ClPrintReport::TextMeasure() const { return Measure ? *Measure : QtTextMeasure(); }

ClPrintBand *ClPrintReport::AddBand(En_BandType type)
{
    m_bands.push_back(std::make_unique<ClPrintBand>(*this, type));
    return m_bands.back().get();
}

bool ClPrintReport::RemoveBand(const ClPrintBand *band)
{
    const auto it =
        std::find_if(m_bands.begin(), m_bands.end(), [band](const auto &b) { return b.get() == band; });
    if (it == m_bands.end())
        return false;
    // Closes the gap in child chains, so A, B, C becomes A, C when B goes. Sub-details of the
    // removed band lose their master and from then on print after each record, as those of the
    // report do.
    for (auto &other : m_bands) {
        if (other->Child == band)
            other->Child = band->Child;
        if (other->Master == band)
            other->Master = nullptr;
    }
    m_bands.erase(it);
    return true;
}

float ClPrintReport::FooterHeight() const
{
    // This room is kept free at the bottom of the page; EndPage sets the footers into it.
    float height = 0;
    for (const auto &band : m_bands)
        if (band->Type == En_BandType::PageFooter && band->Enabled)
            height += band->PrintHeight(TextMeasure());
    return height;
}

float ClPrintReport::SpaceLeft() const
{
    if (m_pages.empty())
        return 0;
    // Room between the cursor and the footers: a length of 279.4 with a bottom margin of 10,
    // footers of 15 and the cursor at 200 leaves 54.4. Before the first page there is none.
    return std::max(0.0f, Page.Length - Page.BottomMargin - FooterHeight() - m_cursor);
}

void ClPrintReport::EmitBand(const ClPrintBand &band, float height)
{
    St_PrintedPage &page = m_pages.back();
    // Items get page coordinates here: the left margin and the cursor are added to the control's
    // own position. The height comes from the caller, who has already checked the room for it.
    for (const ClPrintControl *control : band.Controls())
        if (control->Enabled)
            control->Emit(*this, Page.LeftMargin, m_cursor, page.Items);
    m_cursor += height;
}

void ClPrintReport::StartPage()
{
    m_pages.emplace_back();
    // Cursor and body flag are reset before the callback and the headers. Headers go straight to
    // EmitBand, so they do not count as body and cannot cause a page break themselves.
    m_cursor = Page.TopMargin;
    m_pageHasBody = false;
    if (OnStartPage)
        OnStartPage();
    for (const auto &band : m_bands) {
        if (band->Type != En_BandType::PageHeader || !band->Enabled)
            continue;
        // Runs before the height is taken, so the callback can still change the texts that decide
        // it.
        if (band->BeforePrint && !band->BeforePrint(*band))
            continue;
        // A header of height zero prints nothing, as any band of height zero.
        if (const float height = band->PrintHeight(TextMeasure()); height > 0)
            EmitBand(*band, height);
    }
}

void ClPrintReport::EndPage()
{
    const float footers = FooterHeight();
    // Jumps to where the footers begin, however little the page holds, so that they end at the
    // bottom margin.
    m_cursor = Page.Length - Page.BottomMargin - footers;
    for (const auto &band : m_bands) {
        if (band->Type != En_BandType::PageFooter || !band->Enabled)
            continue;
        if (const float height = band->PrintHeight(TextMeasure()); height > 0)
            EmitBand(*band, height);
    }
    if (OnEndPage)
        OnEndPage();
    const size_t index = m_pages.size() - 1;
    // Names go by page index; a page beyond the list gets no name from it.
    if (index < PageNames.size())
        m_pages.back().Name = PageNames[index];
}

void ClPrintReport::NewPage()
{
    // Does nothing outside Generate, nor when a callback of the page change itself asks for a new
    // page, which would otherwise recurse.
    if (!m_generating || m_inPageBreak)
        return;
    m_inPageBreak = true;
    EndPage();
    // Cancelling takes effect between pages: the page just ended is complete with its footers, and
    // no further one is started.
    if (m_cancelled && m_cancelled())
        m_stopped = true;
    else
        StartPage();
    m_inPageBreak = false;
}

// The result tells whether printing goes on, not whether the band appeared. A disabled, empty or
// declined band returns true, so its children and sub-details still get their turn; false means
// the report was stopped.
bool ClPrintReport::PrintBand(ClPrintBand &band)
{
    if (m_stopped || !band.Enabled)
        return !m_stopped;
    // Called before measuring, since the callback may fill in texts that change the height.
    if (band.BeforePrint && !band.BeforePrint(band))
        return true;
    const float height = band.PrintHeight(TextMeasure());
    if (height <= 0)
        return true;
    // A page with nothing but headers is already new, so a forced break there would leave a blank
    // page.
    if (band.ForceNewPage && m_pageHasBody)
        NewPage();
    // A band taller than the room left goes to the next page, unless the page
    // holds nothing but its headers (then it could never fit).
    if (!m_stopped && height > SpaceLeft() && m_pageHasBody)
        NewPage();
    if (m_stopped)
        return false;
    EmitBand(band, height);
    // Set for bands printed through here, not for headers, so that the next band that does not fit
    // may break the page.
    m_pageHasBody = true;
    return true;
}

void ClPrintReport::PrintSubDetails(const ClPrintBand *master)
{
    for (size_t i = 0; i < m_bands.size() && !m_stopped; ++i) {
        ClPrintBand &sub = *m_bands[i];
        if (sub.Type != En_BandType::SubDetail || sub.Master != master)
            continue;
        // Without NeedData the band prints once for its master. With it, the function is asked
        // before each round, so a first answer of false prints nothing.
        if (!sub.NeedData) {
            PrintBandTree(sub);
            continue;
        }
        while (!m_stopped && sub.NeedData())
            PrintBandTree(sub);
    }
}

void ClPrintReport::PrintBandTree(ClPrintBand &band)
{
    // The order is the band, then its chain of children, then the sub-details that name it as
    // master. Those come back here, which lets sub-details nest to further levels.
    if (!PrintBand(band))
        return;
    for (ClPrintBand *child = band.Child; child && !m_stopped; child = child->Child)
        PrintBand(*child);
    PrintSubDetails(&band);
}

bool ClPrintReport::Generate(const std::function<bool()> &cancelled)
{
    // Starts afresh, so a report can be generated again; pages from an earlier run are gone.
    m_pages.clear();
    m_stopped = false;
    m_generating = true;
    m_cancelled = cancelled;
    if (BeforePrint)
        BeforePrint();
    StartPage();
    for (const auto &band : m_bands)
        if (band->Type == En_BandType::Title && !m_stopped)
            PrintBandTree(*band);
    std::vector<ClPrintBand *> details;
    // Disabled details are collected too, because PrintBand tests the flag at each record and a
    // callback can switch a band on or off between records.
    for (const auto &band : m_bands)
        if (band->Type == En_BandType::Detail)
            details.push_back(band.get());
    // One record prints the detail bands in the order they were added: with details A and B and
    // two records the result is A, B, A, B.
    const auto printRecord = [&] {
        for (ClPrintBand *detail : details)
            if (!m_stopped)
                PrintBandTree(*detail);
        // Sub-details whose master is the report follow every record.
        if (!m_stopped)
            PrintSubDetails(nullptr);
    };
    // NeedData is asked before each record and ends the report by returning false; a report
    // without it prints exactly one record, unless stopped.
    if (NeedData) {
        while (!m_stopped && NeedData())
            printRecord();
    } else {
        printRecord();
    }
    for (const auto &band : m_bands)
        if (band->Type == En_BandType::Summary && !m_stopped)
            PrintBandTree(*band);
    // A stopped report has already had its last page ended in NewPage; doing it again would print
    // the footers twice.
    if (!m_stopped)
        EndPage();
    m_generating = false;
    m_cancelled = nullptr;
    return !m_stopped;
}

// ---- output ----

void RenderPage(const St_PrintedPage &page, QPainter &painter, double scale, QPointF origin)
{
    // Maps millimetres on the page to device units; scale is the number of units per millimetre,
    // and origin shifts the whole page.
    const auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.x() * scale, origin.y() + mm.y() * scale, mm.width() * scale,
                      mm.height() * scale);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const St_PageItem &item : page.Items) {
        const QRectF rect = toDevice(item.Rect);
        switch (item.Kind) {
        case St_PageItem::En_Kind::Text: {
            painter.setFont(MakeFont(item.Font, scale));
            painter.setPen(item.Font.Color);
            // Widths were measured at the reference resolution, while the device font is rounded
            // to whole pixels and can turn out slightly wider, so text may pass its box and is not
            // cut.
            int flags = Qt::TextDontClip | Qt::AlignTop;
            flags |= item.Align == En_PrintAlign::Center  ? Qt::AlignHCenter
                     : item.Align == En_PrintAlign::Right ? Qt::AlignRight
                                                          : Qt::AlignLeft;
            // Lines are spaced by the height measured at layout, not by the device font's own, so
            // a block of text takes the room the layout reserved.
            const double lineHeight = item.LineHeight * scale;
            for (size_t i = 0; i < item.Lines.size(); ++i) {
                const QRectF line(rect.x(), rect.y() + static_cast<double>(i) * lineHeight, rect.width(),
                                  lineHeight);
                painter.drawText(line, flags, QString::fromStdString(item.Lines[i]));
            }
            break;
        }
        case St_PageItem::En_Kind::Shape: {
            QPen pen(item.Pen);
            // Qt draws a pen of width 0 as a line one pixel wide at any scale, so such a line
            // stays visible.
            pen.setWidthF(std::max(0.0, item.PenWidth * scale));
            painter.setPen(pen);
            // A line runs through the middle of its box, so the box's height moves it but does not
            // make it thicker.
            if (item.Shape == En_ShapeKind::HorzLine) {
                painter.drawLine(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
                break;
            }
            if (item.Shape == En_ShapeKind::VertLine) {
                painter.drawLine(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
                break;
            }
            const Qt::BrushStyle style = item.BrushStyle == En_BrushStyle::Solid        ? Qt::SolidPattern
                                         : item.BrushStyle == En_BrushStyle::Horizontal ? Qt::HorPattern
                                                                                        : Qt::NoBrush;
            painter.setBrush(QBrush(item.Brush, style));
            painter.drawRect(rect);
            break;
        }
        case St_PageItem::En_Kind::Image:
            if (rect.width() <= 0 || rect.height() <= 0)
                break;
            // A paint function takes precedence over a stored picture. The clip keeps it within
            // its box, and save and restore undo its painter settings before the next item.
            if (item.Paint) {
                painter.save();
                painter.setClipRect(rect);
                item.Paint(painter, rect);
                painter.restore();
            } else if (!item.Picture.isNull()) {
                painter.drawImage(rect, item.Picture);
            }
            break;
        }
    }
    painter.restore();
}

QImage RenderPageImage(const St_PrintedPage &page, const St_PageSetup &setup, double dotsPerInch)
{
    const double scale = dotsPerInch / 25.4;
    // 215.9 x 279.4 mm at 96 dots per inch gives 816 x 1056 pixels. The lower bound of 1 avoids an
    // empty image, which could not be painted on.
    const int width = std::max(1, static_cast<int>(std::lround(setup.Width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(setup.Length * scale)));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Stored in the image so that the paper size can be recovered from the pixels: 96 dots per
    // inch is 3780 per metre.
    const int dotsPerMetre = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    RenderPage(page, painter, scale);
    return image;
}

namespace {

bool PaintPageRange(QPagedPaintDevice &device, const St_PrintedPage *pages, size_t count, const St_PageSetup &setup,
                    const std::function<bool()> &cancelled)
{
    if (setup.Width <= 0 || setup.Length <= 0)
        return false;
    // Size and margins are set before painting begins, so that they hold for the first page as
    // well.
    device.setPageSize(QPageSize(QSizeF(setup.Width, setup.Length), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch));
    // The items' positions already include the page margins; margins on the device would shift
    // them a second time.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = device.logicalDpiX() / 25.4;
    for (size_t i = 0; i < count; ++i) {
        // The device starts with its first page open, so a new one is asked for from the second
        // on. Cancelling is looked at here too, between pages.
        if (i > 0) {
            if (cancelled && cancelled()) {
                painter.end();
                return false;
            }
            if (!device.newPage()) {
                painter.end();
                return false;
            }
        }
        RenderPage(pages[i], painter, scale);
    }
    return painter.end();
}

// The pages as one PDF document in memory.
bool WritePdfDocument(QByteArray &bytes, const St_PrintedPage *pages, size_t count, const St_PageSetup &setup)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Parts and whole documents are written at the same resolution, so glyph sizes round alike in
    // both.
    writer.setResolution(300);
    writer.setCreator("Plexotrace");
    return PaintPageRange(writer, pages, count, setup, nullptr);
}

// Pages of a part written on a worker of their own.
constexpr size_t PdfPagesPerPart = 8;

} // namespace

bool PaintPages(QPagedPaintDevice &device, const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
                const std::function<bool()> &cancelled)
{
    return PaintPageRange(device, pages.data(), pages.size(), setup, cancelled);
}

bool WritePdf(const std::string &path, const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
              std::string *error)
{
    // A long report is written in parts side by side, then joined; a part
    // holds every font it uses, so the parts' pages look as the whole's.
    const size_t parts = std::min<size_t>(static_cast<size_t>(WorkerCount()), pages.size() / PdfPagesPerPart);
    // 40 pages on 8 workers give 5 parts, while fewer than 16 pages are written in one piece. With
    // few workers the parts grow longer: 100 pages on 4 make 25 each.
    if (parts > 1) {
        // Runs the preparations here, one after another, before several workers start painting at
        // the same time.
        for (const St_PrintedPage &page : pages)
            for (const St_PageItem &item : page.Items)
                if (item.Prepare)
                    item.Prepare();
        std::vector<QByteArray> partBytes(parts);
        std::vector<std::future<void>> done;
        // One byte per part lets the workers store their results side by side; the packed bits of
        // a vector of bool would share bytes between threads.
        std::vector<char> ok(parts, 0);
        {
            ClWorkerPool pool(static_cast<int>(parts));
            for (size_t part = 0; part < parts; ++part) {
                // The end of one part is the start of the next, so no page is lost or doubled: 25
                // pages in 3 parts give 0 to 8, 8 to 16 and 16 to 25, the end not included.
                const size_t from = pages.size() * part / parts;
                const size_t to = pages.size() * (part + 1) / parts;
                done.push_back(pool.Submit([&, part, from, to] {
                    ok[part] = WritePdfDocument(partBytes[part], pages.data() + from, to - from, setup) ? 1 : 0;
                }));
            }
            // Waits for the parts in order; get also passes on an exception thrown in a worker.
            for (std::future<void> &d : done)
                d.get();
        }
        if (std::all_of(ok.begin(), ok.end(), [](char k) { return k != 0; })) {
            // These are views into partBytes, which stays unchanged until the join is done.
            std::vector<std::string_view> documents;
            for (const QByteArray &b : partBytes)
                documents.emplace_back(b.constData(), static_cast<size_t>(b.size()));
            std::string joined;
            // The reason for a failed join is not asked for, because the pages are then written
            // again below as one document.
            if (JoinPdfDocuments(documents, joined))
                return WriteFileAtomically(path, joined, error);
        }
        // A part that failed is written again with the whole, which reports it.
    }
    QByteArray bytes;
    if (!WritePdfDocument(bytes, pages.data(), pages.size(), setup)) {
        if (error)
            *error = "the pages could not be laid out as PDF";
        return false;
    }
    return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

namespace {

// A page name as part of a file name: characters a file name cannot hold
// become "_", so the file stays in the chosen folder.
std::string FileNamePart(const std::string &name)
{
    // "a/b:c" becomes "a_b_c". Bytes from 128 up pass unchanged, so UTF-8 names keep their
    // characters.
    std::string part;
    for (char c : name)
        part += (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
                 c == '|' || static_cast<unsigned char>(c) < 32)
                    ? '_'
                    : c;
    // An empty name would add nothing to the file name, and the two dot names stand for folders,
    // so they get "_" in front: ".." becomes "_..".
    if (part.empty() || part == "." || part == "..")
        part = "_" + part;
    return part;
}

} // namespace

std::vector<std::string> ExportPageImages(const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
                                          const std::string &path, double dotsPerInch, std::string *error)
{
    std::vector<std::string> written;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot counts as the start of an extension only behind the last slash; the one in
    // "out.d/page" belongs to the folder.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    std::string extension = hasExtension ? path.substr(dot) : ".jpg";
    // Lower case serves the comparison alone; the file names keep the extension as it was given.
    std::string lower;
    for (char c : extension)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool png = lower == ".png";
    if (!png && lower != ".jpg" && lower != ".jpeg") {
        if (error)
            *error = "pages can be saved as .jpg or .png files only";
        return written;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string file = path;
        // A single page takes the path as given, whatever its name. Two unnamed pages for
        // "report.png" become "report_1.png" and "report_2.png".
        if (pages.size() > 1)
            file = stem + "_" + FileNamePart(pages[i].Name.empty() ? std::to_string(i + 1) : pages[i].Name) +
                   extension;
        // Stops at the first page that cannot be saved. The files written before it stay and are
        // returned, so a list shorter than the pages tells the caller of the failure.
        if (!SavePictureFile(RenderPageImage(pages[i], setup, dotsPerInch), file,
                             png ? En_PictureFormat::Png : En_PictureFormat::Jpeg, error))
            return written;
        written.push_back(file);
    }
    return written;
}
