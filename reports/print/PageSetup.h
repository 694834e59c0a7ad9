#pragma once
// Paper, orientation and margins of the printed reports: the paper table, the
// number checks of the page setup dialog, the dialog's state and validation,
// its page drawing, and the turn of a portrait setup into the printed page.
// Paper sizes and margins are hundredths of a millimetre, paper in portrait.

#include "reports/print/PrintLayer.h"

#include <QPolygon>
#include <QRect>

#include <array>
#include <string>

struct St_PaperSize {
    std::string Name;
    int Width;  // hundredths of a millimetre, portrait
    int Height;
};

constexpr int PaperSizeCount = 13;
// Entry 0, "Custom Size", takes the stored custom size whenever index 0 is used.
extern std::array<St_PaperSize, PaperSizeCount> PaperSizes;

// Margins in hundredths of a millimetre, relative to the portrait paper.
struct St_PageMargins {
    int Left = 1440, Top = 1500, Right = 1440, Bottom = 1500;
};

// 0 valid, -1 not a number, -2 out of range. Kind 0 is an integer, 1 a float,
// any other kind is valid. A range is given unless both bounds are 0; integers
// are checked against the truncated bounds.
int CheckNumberText(const std::string &text, int kind, double minimum, double maximum);

// CheckNumberText with the message box: caption "Input Error", warning icon,
// "Illegal charactors! " for a non-number and, out of range, the given message
// or "Input value should be within <min> ~ <max>. ".
bool ValidateNumberText(const std::string &text, int kind, double minimum, double maximum, bool showMessage,
                        const char *message = nullptr);

// The printed page of a portrait setup: landscape turns the paper and its margins.
St_PageSetup PageSetupFor(int paperWidth, int paperHeight, const St_PageMargins &margins, bool portrait);

// The state behind the page setup dialog: the six edit texts and the members
// they validate into.
class ClPageSetupState {
public:
    enum En_Field { Width, Height, Left, Right, Top, Bottom, FieldCount };

    int PaperIndex = 1;
    int PaperWidth = 21590;
    int PaperHeight = 27940;
    St_PageMargins Margins;
    bool IsPortrait = true;
    std::array<std::string, FieldCount> Texts;

    // Loads the dialog from the caller's setup; index 0 takes the given size.
    void Load(int paperIndex, int paperWidth, int paperHeight, const St_PageMargins &margins, bool portrait);
    // A paper chosen: its size into the members and the two size texts.
    void SelectPaper(int index);
    // The size edits are read-only unless the paper is "Custom Size".
    bool SizeEditable() const { return PaperIndex == 0; }
    // An edit changed: the member follows when the text is valid.
    void SetText(En_Field field, const std::string &text);
    // Checks the one field (or all, in the order of En_Field), storing each
    // value that passes; the first failure ends the check. failedField
    // receives the field that failed.
    bool ValidateInputs(int field, bool showMessages, int *failedField = nullptr);

    // The page drawing inside the given area: page, printable area and shadow.
    struct St_Drawing {
        QRect Page;
        QRect Printable;
        QPolygon Shadow;
    };
    St_Drawing Drawing(const QRect &area) const;
};
