/*
 * Builds table cells out of a frame and labels that are attached to a band, and works out where
 * the labels go. Texts, fonts and scale are set first and SetBounds then places everything,
 * because positions depend on the measured label widths. The flowing cell breaks its text anew on
 * each SetBounds: it measures the remaining text, finds how many characters fit, moves the break
 * back to a separator if there is one, and repeats with what is left. The table helpers use that
 * layout to find row heights before the cells get their final place.
 */
#include "reports/print/PrintCells.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Truncation toward zero, as the layout's whole-unit positions ask.
float Trunc(double value) { return static_cast<float>(static_cast<long long>(value)); }

// Byte offsets of the starts of the UTF-8 characters of the text, plus its end.
std::vector<size_t> CharacterStarts(const std::string &text)
{
    // Continuation bytes (10xxxxxx) are skipped, so a cut at one of these offsets does not split a
    // character. "aé" takes three bytes and gives 0, 1, 3: the character count is the size less
    // one.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// How many leading characters of rest (n of them, starts as given) the label
// can show within avail, by bisection on the count; the label keeps the caption
// of the last probe. At least one character.
int FitCharacters(ClPrintLabel &label, const std::string &rest, const std::vector<size_t> &starts, float avail,
                  const ITextMeasure &measure)
{
    const int n = static_cast<int>(starts.size()) - 1;
    if (label.Width <= avail)
        return n;
    // hi is a count known not to fit, lo one that fits or the minimum of 1. With n = 5 and room
    // for 4 the probes are 3 and 4, then the midpoint repeats and 4 is returned. When not even one
    // character fits, the result is still 1, so the caller makes progress.
    int lo = 1, hi = n, cur = n;
    for (;;) {
        const int prev = cur;
        cur = (lo + hi) / 2;
        if (cur == prev)
            break;
        label.SetCaption(rest.substr(0, starts[static_cast<size_t>(cur)]), measure);
        if (label.Width <= avail)
            lo = cur;
        else
            hi = cur;
    }
    return cur;
}

// A line of count characters that leaves text behind ends after its last
// break character, when it holds one.
int BreakAtSeparator(const std::string &rest, const std::vector<size_t> &starts, int count,
                     const std::string &breakAfter)
{
    // The last line of the text needs no break, so it is returned whole even if it holds a
    // separator.
    if (breakAfter.empty() || count >= static_cast<int>(starts.size()) - 1)
        return count;
    // Searches backwards from the end of the line: "ab_cdef" with five characters fitting gives 3,
    // the line "ab_". The first character is not examined, and without a separator the line breaks
    // at the full count.
    for (int j = count; j > 1; --j)
        if (breakAfter.find(rest[starts[static_cast<size_t>(j - 1)]]) != std::string::npos)
            return j;
    return count;
}

} // namespace

// ---- St_QRCell ----

St_QRCell::St_QRCell(ClPrintBand &band) : Shape(std::make_unique<ClPrintShape>()), m_band(band)
{
    Shape->Shape = En_ShapeKind::Rectangle;
    Shape->Brush = Qt::white;
    // The frame joins the band before the labels do. Controls are emitted in the order they were
    // attached, so the filled rectangle lies under the texts.
    Shape->SetParent(&band);
}

St_QRCell::~St_QRCell() = default;

const ITextMeasure &St_QRCell::Measure() const { return m_band.Report().TextMeasure(); }

ClPrintLabel *St_QRCell::AddLabel(const std::string &text, bool bold)
{
    auto *label = Labels.Add(new ClPrintLabel);
    label->SetParent(Shape->Parent());
    label->Font.Bold = bold;
    label->Font.Size = CellFontSize;
    label->Height = CellLabelHeight;
    // Comes after the font is set, because the width is measured with it.
    label->SetCaption(text, Measure());
    return label;
}

void St_QRCell::SetScale(float scale)
{
    // Sizes are taken from the full-size constants, not from the present ones, so repeated calls
    // do not compound: 0.5 twice still gives 4 pt. The labels keep their positions until the next
    // SetBounds.
    for (ClPrintLabel *label : Labels.GetVector()) {
        label->Font.Size = CellFontSize * scale;
        label->Height = CellLabelHeight * scale;
        label->Resize(Measure());
    }
}

void St_QRCell::SetText(const std::string &text)
{
    if (Labels.GetCount() > 0)
        Labels.GetItem(0)->SetCaption(text, Measure());
}

void St_QRCell::SetEnabled(bool enabled)
{
    Shape->Enabled = enabled;
    for (ClPrintLabel *label : Labels.GetVector())
        label->Enabled = enabled;
}

void St_QRCell::SetShaded(bool shaded) { Shape->Brush = shaded ? QColor(192, 192, 192) : QColor(Qt::white); }

void St_QRCell::SetBold(bool bold)
{
    for (ClPrintLabel *label : Labels.GetVector()) {
        label->Font.Bold = bold;
        label->Font.Italic = false;
        label->Font.Underline = false;
        // Bold text has other widths than plain text, so the label is measured again; its
        // neighbours move at the next SetBounds.
        label->Resize(Measure());
    }
}

void St_QRCell::SetBounds(float left, float top, float width, float height)
{
    Shape->Left = left;
    Shape->Top = top;
    Shape->Width = width;
    Shape->Height = height;
    float x = left + 1.2f;
    for (ClPrintLabel *label : Labels.GetVector()) {
        // Puts the label somewhat below the middle: in a cell 6 high, a label of 3.8 starts 1.76
        // down, where centring would give 1.1. A label taller than the cell starts at its top
        // edge.
        const float d = std::max(0.0f, (height - label->Height) * 1.6f / 2.0f);
        label->Left = x;
        label->Top = top + d;
        x = x + label->Width + 2.0f;
    }
}

float St_QRCell::GetContentWidth() const
{
    if (Labels.GetCount() == 0)
        return 0;
    // Adds up the label widths as SetBounds lays them out, but truncated at each step: widths 10.6
    // and 5.3 give 14, then 21, and 19 once the gap after the last label is taken off.
    float w = 2; // int(1.2 * 2.0)
    for (const ClPrintLabel *label : Labels.GetVector())
        w = Trunc(static_cast<double>(w) + label->Width + 2.0);
    return w - 2.0f;
}

float St_QRCell::GetHeight() const { return Shape->Height; }

// ---- St_AltHeightQRCell ----

St_AltHeightQRCell::St_AltHeightQRCell(ClPrintBand &band, bool wrap) : St_QRCell(band), WrapLines(wrap) {}

St_AltHeightQRCell::~St_AltHeightQRCell() = default;

void St_AltHeightQRCell::SetTitle(const std::string &text)
{
    if (!HasTitle) {
        // From here on label 0 is the title and the layouts look for the text from label 1 on.
        HasTitle = true;
        Labels.Clear();
        AddLabel(text, true);
        return;
    }
    SetText(text);
}

// Only stores the text; the labels show it after the next SetBounds.
void St_AltHeightQRCell::SetFlowText(const std::string &text) { FlowText = text; }

void St_AltHeightQRCell::SetScale(float scale)
{
    Scale = scale;
    St_QRCell::SetScale(scale);
}

void St_AltHeightQRCell::SetBounds(float left, float top, float width, float height)
{
    if (WrapLines)
        LayOutWrapped(left, top, width, height);
    else
        LayOutLines(left, top, width, height);
}

void St_AltHeightQRCell::LayOutLines(float left, float top, float width, float height)
{
    // A title shares the row of the first line, which starts behind it; later lines start at the
    // left margin, indented by 5 when there is a title.
    const float s = Scale;
    const ITextMeasure &measure = Measure();
    // The title survives; every line label is made anew.
    while (Labels.GetCount() > (HasTitle ? 1 : 0))
        Labels.Delete(Labels.GetItem(Labels.GetCount() - 1));
    Shape->Left = left;
    Shape->Top = top;
    Shape->Width = width;
    const float L = left + 1.2f * s;
    const float W = width - 2 * 1.2f * s;
    const float T = top + 1.0f * s;
    float indent = 0;
    ClPrintLabel *title = HasTitle ? Labels.GetItem(0) : nullptr;
    if (title) {
        title->Left = L;
        title->Top = T;
        indent = 5.0f;
    }
    if (height > 0)
        Shape->Height = height;
    float x = Trunc(L), y = Trunc(T), avail = Trunc(W);
    if (title) {
        x = Trunc(static_cast<double>(title->Left) + title->Width + 2.0 * s);
        avail = Trunc(static_cast<double>(W) - title->Width);
    }
    size_t pos = 0;
    // In valid UTF-8 each pass takes at least one character, so the loop ends even when the room
    // is zero or negative.
    while (pos < FlowText.size()) {
        const std::string rest = FlowText.substr(pos);
        const std::vector<size_t> starts = CharacterStarts(rest);
        ClPrintLabel *label = AddLabel(rest, false);
        const int count =
            BreakAtSeparator(rest, starts, FitCharacters(*label, rest, starts, avail, measure), BreakAfter);
        // The label may still hold the last probe, or more than the separator break allows, so the
        // final line is set again.
        label->SetCaption(rest.substr(0, starts[static_cast<size_t>(count)]), measure);
        pos += starts[static_cast<size_t>(count)];
        label->Left = x;
        label->Top = y;
        // The distance from the frame's top to the bottom of this line, plus the lower margin. At
        // scale 1 and top 0, a first line at 1 with height 3.8 needs 5.8.
        const float needed = label->Top + label->Height - Shape->Top + 1.0f * s;
        // In a frame of fixed height the first line that passes the bottom keeps its label, and
        // the text after it gets none.
        if (height > 0 && height < needed)
            break;
        if (height <= 0)
            Shape->Height = needed;
        x = Trunc(L + indent * s);
        y = Trunc(static_cast<double>(y) + label->Height + 1.0 * s);
        avail = Trunc(W - indent * s);
    }
}

void St_AltHeightQRCell::LayOutWrapped(float left, float top, float width, float height)
{
    const float s = Scale;
    const ITextMeasure &measure = Measure();
    Shape->Left = left;
    Shape->Top = top;
    Shape->Width = width;
    const int textIndex = HasTitle ? 1 : 0;
    // Created when missing and reused by later layouts, so a weight set on the label survives
    // them.
    if (Labels.GetCount() <= textIndex)
        AddLabel(FlowText, false);
    ClPrintLabel *text = Labels.GetItem(textIndex);
    float L = left + 1.2f * s;
    const float T = top + 0.2f * s;
    float W = width - 2 * 1.2f * s;
    if (HasTitle) {
        ClPrintLabel *title = Labels.GetItem(0);
        title->Left = L;
        title->Top = T;
        L = title->Left + title->Width + 2.0f * s;
        W = W - (title->Width + 2.0f * s);
    }
    // Whole-unit offsets from the frame keep the text inside a frame that
    // stands between whole units.
    const float x = left + Trunc(L - left), y = top + Trunc(T - top), avail = Trunc(W);
    // The fitting reads the label's width after each probe, and SetCaption updates it only while
    // AutoSize is on.
    text->AutoSize = true;
    text->AutoHeight = true;
    text->Height = 0.1f;
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < FlowText.size()) {
        const std::string rest = FlowText.substr(pos);
        const std::vector<size_t> starts = CharacterStarts(rest);
        text->SetCaption(rest, measure);
        const int count =
            BreakAtSeparator(rest, starts, FitCharacters(*text, rest, starts, avail, measure), BreakAfter);
        const std::string line = rest.substr(0, starts[static_cast<size_t>(count)]);
        lines.push_back(line);
        pos += line.size();
    }
    text->SetCaption(std::string(), measure);
    const float lineHeight = measure.LineHeight(text->Font);
    // Three lines of 3.5 at scale 1 make 10.5 plus two margins of 0.2, so 10.9. A height given by
    // the caller replaces this, and lines beyond it stay in the caption.
    float h = static_cast<float>(lines.size()) * lineHeight + 2 * 0.2f * s;
    if (height > 0)
        h = height;
    Shape->Height = h;
    // The last line ends in "\r" too: LineCount counts these marks, and ClPrintLabel::CaptionLines
    // adds no empty line after the final one.
    std::string caption;
    for (const std::string &line : lines)
        caption += line + "\r";
    // Automatic sizing goes off before the final caption and size are stored, so a later Resize
    // keeps the width and height set here.
    text->AutoSize = false;
    text->AutoHeight = false;
    text->Caption = caption;
    text->Left = x;
    text->Top = y;
    text->Height = h - 2 * 0.2f * s;
    text->Width = avail;
}

int St_AltHeightQRCell::LineCount() const
{
    if (!WrapLines)
        return Labels.GetCount() - (HasTitle ? 1 : 0);
    const int textIndex = HasTitle ? 1 : 0;
    if (Labels.GetCount() <= textIndex)
        return 0;
    const std::string &caption = Labels.GetItem(textIndex)->Caption;
    return static_cast<int>(std::count(caption.begin(), caption.end(), '\r'));
}

St_AltHeightQRCell *NewFlowingTableCell(ClPrintBand &band, const std::string &text, bool bold,
                                        const std::string &breakAfter)
{
    auto *cell = new St_AltHeightQRCell(band, true);
    cell->BreakAfter = breakAfter;
    // The label is made now to carry the weight; the wrapped layout would otherwise add a plain
    // one.
    cell->AddLabel(text, bold);
    cell->SetFlowText(text);
    return cell;
}

float FlowingRowHeight(St_AltHeightQRCell &cell, const std::string &text, bool bold, float width, float plain)
{
    cell.SetFlowText(text);
    // The weight is set before the layout, as it changes where lines break. The height of 0 then
    // lets the cell grow to its text. The cell has to be given its real place afterwards.
    cell.SetBold(bold);
    cell.SetBounds(0, 0, width, 0);
    return cell.LineCount() > 1 ? std::max(plain, cell.GetHeight()) : plain;
}

std::vector<float> RowHeightsWithin(float room, const std::function<std::vector<float>(float scale)> &heightsAt)
{
    float scale = 1;
    std::vector<float> heights;
    // The heights follow the scale nearly in proportion: a few passes fit.
    for (int pass = 0; pass < 8; ++pass) {
        heights = heightsAt(scale);
        const float total = std::accumulate(heights.begin(), heights.end(), 0.0f);
        if (total <= room)
            break;
        // A total of 120 in a room of 100 gives 0.8325; the factor 0.999 leaves a little slack for
        // rounding. Line breaks shift with the scale, so the heights are asked for again. After
        // the last pass the heights are returned even if they still exceed the room.
        scale *= room / total * 0.999f;
    }
    return heights;
}

void LayOutInPlace(St_QRCell &cell)
{
    // The frame's present height is passed on, so if it is above 0 a flowing cell keeps its size
    // and does not grow with a longer text.
    cell.SetBounds(cell.Shape->Left, cell.Shape->Top, cell.Shape->Width, cell.Shape->Height);
}

void SetCellText(St_QRCell &cell, const std::string &text)
{
    // A flowing cell shows the new text after its next layout, a plain cell at once; LayOutInPlace
    // serves both.
    if (auto *flowing = dynamic_cast<St_AltHeightQRCell *>(&cell))
        flowing->SetFlowText(text);
    else
        cell.SetText(text);
}

std::string CellText(const St_QRCell &cell)
{
    if (const auto *flowing = dynamic_cast<const St_AltHeightQRCell *>(&cell))
        return flowing->FlowText;
    return cell.Labels.GetCount() > 0 ? cell.Labels.GetItem(0)->Caption : std::string();
}

// ---- St_QRImageCell ----

St_QRImageCell::St_QRImageCell(ClPrintBand &band) : St_QRCell(band) {}

St_QRImageCell::~St_QRImageCell()
{
    // Positions without an image hold null, which delete accepts. An image still attached to a
    // band takes itself off it when destroyed.
    for (ClPrintImage *image : Images)
        delete image;
    Images.clear();
}

void St_QRImageCell::SetImage(int position, std::unique_ptr<ClPrintImage> image)
{
    if (position < 0 || static_cast<size_t>(position) < Images.size())
        return;
    image->SetParent(Shape->Parent());
    Shape->Parent()->BringToFront(image.get());
    // Skipped positions are filled with null and count as entries from then on: after position 2
    // is set first, 0 and 1 can no longer be set. Ownership is released after the resize, so the
    // image is still freed if that throws.
    Images.resize(static_cast<size_t>(position) + 1, nullptr);
    Images[static_cast<size_t>(position)] = image.release();
}

void St_QRImageCell::SetEnabled(bool enabled)
{
    St_QRCell::SetEnabled(enabled);
    for (ClPrintImage *image : Images)
        if (image)
            image->Enabled = enabled;
}

void St_QRImageCell::SetBounds(float left, float top, float width, float height)
{
    Shape->Left = left;
    Shape->Top = top;
    Shape->Width = width;
    Shape->Height = height;
    float x = left + 1.2f;
    for (size_t i = 0; i < static_cast<size_t>(Labels.GetCount()); ++i) {
        ClPrintLabel *label = Labels.GetItem(static_cast<int>(i));
        const float d = std::max(0.0f, (height - label->Height) * 1.6f / 2.0f);
        if (i < Images.size() && Images[i]) {
            ClPrintImage *image = Images[i];
            // The square takes the height left between equal gaps: 6 high with a label of 3.8
            // gives gaps of 1.76 and a side of 2.48. The label follows directly, without a gap.
            image->Height = height - 2 * d;
            image->Width = image->Height;
            image->Top = top + d;
            image->Left = x;
            x += image->Width;
        }
        label->Left = x;
        label->Top = top + d;
        x += label->Width + 2.0f;
    }
}
