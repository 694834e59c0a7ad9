/*
 * Holds the page setup dialog's values twice, as edit texts in millimetres and as members in
 * hundredths, and converts between them. An edit goes through SetText to ValidateInputs, which
 * derives the limits from the current members, checks the text and stores the number. Load sets
 * the margins and then picks the paper from PaperSizes, a program-wide table whose entry 0 it may
 * rewrite. PageSetupFor and Drawing turn the result into the printed page and its preview.
 */
#include "reports/print/PageSetup.h"

#include "analysis/text/TextConvert.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The position is the paper index passed to Load and SelectPaper, so reordering entries changes
// which paper an index means.
std::array<St_PaperSize, PaperSizeCount> PaperSizes = {{
    {"Custom Size", 21590, 27940},
    {"Letter", 21590, 27940},
    {"Legal", 21590, 35560},
    {"A3", 29700, 42000},
    {"A4", 21000, 29700},
    {"A5", 14850, 21000},
    {"B4", 25000, 35400},
    {"B5", 18200, 25700},
    {"Executive", 18415, 26670},
    {"#10 Envelope", 10478, 24130},
    {"C5 Envelope", 16200, 22900},
    {"DL Envelope", 11000, 22000},
    {"Quarto", 21500, 27500},
}};

namespace {

std::string PlainNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string MillimetreText(int hundredths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", hundredths / 100.0);
    return text;
}

// Limits of each field in millimetres, from the members as they stand.
void FieldRange(const ClPageSetupState &s, int field, double &minimum, double &maximum)
{
    minimum = 0;
    switch (field) {
    case ClPageSetupState::Width:
    case ClPageSetupState::Height:
        minimum = 2.6;
        maximum = 558.7;
        return;
    // A margin may take what the opposite one leaves: on Letter with a right margin of 1440, the
    // left may reach 21590 - 1440 = 20150, or 201.5 mm.
    case ClPageSetupState::Left: maximum = std::max(0, s.PaperWidth - s.Margins.Right) / 100.0; return;
    case ClPageSetupState::Right: maximum = std::max(0, s.PaperWidth - s.Margins.Left) / 100.0; return;
    case ClPageSetupState::Top: maximum = std::max(0, s.PaperHeight - s.Margins.Bottom) / 100.0; return;
    default: maximum = std::max(0, s.PaperHeight - s.Margins.Top) / 100.0; return;
    }
}

int &Member(ClPageSetupState &s, int field)
{
    switch (field) {
    case ClPageSetupState::Width: return s.PaperWidth;
    case ClPageSetupState::Height: return s.PaperHeight;
    case ClPageSetupState::Left: return s.Margins.Left;
    case ClPageSetupState::Right: return s.Margins.Right;
    case ClPageSetupState::Top: return s.Margins.Top;
    default: return s.Margins.Bottom;
    }
}

} // namespace

int CheckNumberText(const std::string &text, int kind, double minimum, double maximum)
{
    // Decided before parsing, so for other kinds the text is not looked at.
    if (kind != 0 && kind != 1)
        return 0;
    const bool ranged = minimum != 0 || maximum != 0;
    try {
        if (kind == 0) {
            const int32_t value = TextToInt(text);
            if (ranged && (value < std::trunc(minimum) || value > std::trunc(maximum)))
                return -2;
        } else {
            const double value = TextToFloat(text);
            // Written as a negated test so that a NaN, which fails both comparisons, counts as out
            // of range.
            if (ranged && !(value >= minimum && value <= maximum))
                return -2;
        }
    } catch (const EConvertError &) {
        return -1;
    }
    return 0;
}

bool ValidateNumberText(const std::string &text, int kind, double minimum, double maximum, bool showMessage,
                        const char *message)
{
    const int result = CheckNumberText(text, kind, minimum, maximum);
    if (result == 0)
        return true;
    if (showMessage) {
        const std::string shown = result == -1 ? "Illegal charactors! "
                                  : message    ? std::string(message)
                                               : "Input value should be within " + PlainNumber(minimum) + " ~ " +
                                                     PlainNumber(maximum) + ". ";
        ShowMessage(shown, "Input Error", En_MsgIcon::Warning);
    }
    return false;
}

St_PageSetup PageSetupFor(int paperWidth, int paperHeight, const St_PageMargins &m, bool portrait)
{
    St_PageSetup page;
    if (portrait) {
        page.Width = paperWidth / 100.0f;
        page.Length = paperHeight / 100.0f;
        page.LeftMargin = m.Left / 100.0f;
        page.RightMargin = m.Right / 100.0f;
        page.TopMargin = m.Top / 100.0f;
        page.BottomMargin = m.Bottom / 100.0f;
    } else {
        // Top and bottom margins become left and right, and left and right become top and bottom:
        // A4 turns into 297 by 210 mm.
        page.Width = paperHeight / 100.0f;
        page.Length = paperWidth / 100.0f;
        page.LeftMargin = m.Top / 100.0f;
        page.RightMargin = m.Bottom / 100.0f;
        page.TopMargin = m.Left / 100.0f;
        page.BottomMargin = m.Right / 100.0f;
    }
    return page;
}

void ClPageSetupState::Load(int paperIndex, int paperWidth, int paperHeight, const St_PageMargins &margins,
                            bool portrait)
{
    // The whole set goes in before the texts, because SetText checks each margin against its
    // opposite; otherwise the new left margin would be checked against the previous right one.
    Margins = margins;
    SetText(Left, MillimetreText(margins.Left));
    SetText(Right, MillimetreText(margins.Right));
    SetText(Top, MillimetreText(margins.Top));
    SetText(Bottom, MillimetreText(margins.Bottom));
    // Must precede SelectPaper, which reads the size from the table. For other indices the given
    // size is ignored.
    if (paperIndex == 0) {
        PaperSizes[0].Width = paperWidth;
        PaperSizes[0].Height = paperHeight;
    }
    SelectPaper(paperIndex);
    IsPortrait = portrait;
}

void ClPageSetupState::SelectPaper(int index)
{
    if (index < 0 || index >= PaperSizeCount)
        index = 1;
    PaperIndex = index;
    PaperWidth = PaperSizes[static_cast<size_t>(index)].Width;
    PaperHeight = PaperSizes[static_cast<size_t>(index)].Height;
    // Written directly, not through SetText, so the members keep the exact size: 10478 is shown as
    // 104.8 while PaperWidth stays 10478.
    Texts[Width] = MillimetreText(PaperWidth);
    Texts[Height] = MillimetreText(PaperHeight);
}

void ClPageSetupState::SetText(En_Field field, const std::string &text)
{
    Texts[static_cast<size_t>(field)] = text;
    // The result is ignored on purpose: a rejected text stays in Texts while the member keeps its
    // last accepted value.
    ValidateInputs(field, false);
}

bool ClPageSetupState::ValidateInputs(int field, bool showMessages, int *failedField)
{
    const int first = field < 0 ? 0 : field;
    const int last = field < 0 ? FieldCount - 1 : field;
    // Sizes come before margins, so a new size already limits the margins checked after it. Values
    // stored before a failure remain stored.
    for (int f = first; f <= last; ++f) {
        double minimum, maximum;
        FieldRange(*this, f, minimum, maximum);
        const char *message = f >= Left ? "Margin out of page!" : nullptr;
        const std::string &text = Texts[static_cast<size_t>(f)];
        if (!ValidateNumberText(text, 1, minimum, maximum, showMessages, message)) {
            if (failedField)
                *failedField = f;
            return false;
        }
        // Adding 0.5 rounds instead of cutting: 0.29 * 100 comes out just under 29 and would
        // otherwise be stored as 28.
        Member(*this, f) = static_cast<int>(TextToFloat(text) * 100 + 0.5);
    }
    return true;
}

ClPageSetupState::St_Drawing ClPageSetupState::Drawing(const QRect &area) const
{
    St_Drawing d;
    const int L = area.left(), T = area.top();
    // The page fits a square based on the area's width alone. A width of 200 gives a side of 188;
    // Letter's longer edge is scaled to that, which makes its shorter edge 145.
    const int side = static_cast<int>(area.width() * 0.94);
    // The lower bound of 1 avoids dividing by zero when both sizes are 0.
    const int larger = std::max(std::max(PaperWidth, PaperHeight), 1);
    const double scale = static_cast<double>(side) / larger;
    int pw = static_cast<int>(PaperWidth * scale);
    int ph = static_cast<int>(PaperHeight * scale);
    if (!IsPortrait)
        std::swap(pw, ph);
    const int left = L + (side - pw) / 2, right = L + (side + pw) / 2;
    const int top = T + (side - ph) / 2, bottom = T + (side + ph) / 2;
    d.Page = QRect(QPoint(left, top), QPoint(right, bottom));
    d.Printable = QRect(QPoint(left + static_cast<int>(Margins.Left * scale), top + static_cast<int>(Margins.Top * scale)),
                        QPoint(right - static_cast<int>(Margins.Right * scale),
                               bottom - static_cast<int>(Margins.Bottom * scale)));
    // A side of 188 gives a shadow of 9, reaching at most 197 of the 200 wide area. The six points
    // run down the page's right edge, along its bottom, and back around the outside.
    const int s = side / 20;
    d.Shadow << QPoint(right, top + s) << QPoint(right, bottom) << QPoint(left + s, bottom)
             << QPoint(left + s, bottom + s) << QPoint(right + s, bottom + s) << QPoint(right + s, top + s);
    return d;
}
