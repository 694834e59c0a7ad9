#pragma once
// Framed text cells from which the print forms build their tables. A cell is a
// rectangle on a band with labels laid out left to right inside it; labels are
// never clipped, so callers size the box (GetContentWidth). Lengths are in the
// band's unit (millimetres), the margins and gaps below too.

#include "model/base/PointerArray.h"
#include "reports/print/PrintLayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A cell label's font size and height at full scale.
inline constexpr float CellFontSize = 8, CellLabelHeight = 3.8f;

struct St_QRCell {
    explicit St_QRCell(ClPrintBand &band);
    virtual ~St_QRCell();
    St_QRCell(const St_QRCell &) = delete;
    St_QRCell &operator=(const St_QRCell &) = delete;

    std::unique_ptr<ClPrintShape> Shape;
    ClPointerArray<ClPrintLabel> Labels; // in layout order; label 0 is the main text

    // A label of 8 pt, 3.8 high, whose width follows its caption.
    ClPrintLabel *AddLabel(const std::string &text, bool bold);
    // Every label's font and height at scale of their full size, a flowing
    // cell's margins and gaps too; the widths follow.
    virtual void SetScale(float scale);
    // Caption of label 0; a cell without labels is left as it is.
    void SetText(const std::string &text);
    virtual void SetEnabled(bool enabled);
    // Silver while shaded, white otherwise.
    void SetShaded(bool shaded);
    // Every label becomes exactly bold, or exactly plain.
    void SetBold(bool bold);
    virtual void SetBounds(float left, float top, float width, float height);
    float GetContentWidth() const;
    float GetHeight() const;

protected:
    const ITextMeasure &Measure() const;
    ClPrintBand &m_band;
};

// Flows one long text over lines inside its width: in wrap mode one
// multi-line label, in line mode a label per line. Lines break at any
// character, or after the last of BreakAfter's characters that the line holds.
// A height of 0 or less makes the cell as tall as its text.
struct St_AltHeightQRCell : St_QRCell {
    St_AltHeightQRCell(ClPrintBand &band, bool wrap);
    ~St_AltHeightQRCell() override;

    std::string FlowText;
    float Scale = 1.0f; // multiplies every margin and gap
    bool HasTitle = false;
    bool WrapLines;
    std::string BreakAfter; // ASCII characters after which a line prefers to break

    // The first call replaces every label by the bold title; later calls only
    // change its caption.
    void SetTitle(const std::string &text);
    void SetFlowText(const std::string &text);
    void SetScale(float scale) override;
    void SetBounds(float left, float top, float width, float height) override;
    // The lines the text took at the last layout.
    int LineCount() const;

private:
    void LayOutLines(float left, float top, float width, float height);
    void LayOutWrapped(float left, float top, float width, float height);
};

// The characters after which a name (a sample's, a probe's) breaks its lines.
inline constexpr const char *NameBreaks = "_- ";

// A table cell whose text flows over lines from the cell's top, breaking
// after the characters of breakAfter (by default the values' separators);
// the caller owns it.
St_AltHeightQRCell *NewFlowingTableCell(ClPrintBand &band, const std::string &text, bool bold,
                                        const std::string &breakAfter = ": ");
// The height of a table row, plain unless its text grows it, that lets the
// flowing cell of the width show the text whole, bold or plain: a text that
// takes one line keeps the plain height. The cell is left showing the text,
// laid out at the band's corner.
float FlowingRowHeight(St_AltHeightQRCell &cell, const std::string &text, bool bold, float width, float plain);
// The heights of a table's rows, printed smaller, texts and all, until they
// fit into room: heightsAt(scale) scales the table's cells (SetScale) and
// gives its rows' heights at that scale. A table that fits stays at full scale.
std::vector<float> RowHeightsWithin(float room, const std::function<std::vector<float>(float scale)> &heightsAt);
// Lays the cell out again where it stands, after its text changed.
void LayOutInPlace(St_QRCell &cell);
// The text a cell shows: a flowing cell's flowing text, else its main
// label's caption.
void SetCellText(St_QRCell &cell, const std::string &text);
std::string CellText(const St_QRCell &cell);

// A plain cell that can show a square image (such as a colour swatch) in front
// of any of its labels. The cell owns its images.
struct St_QRImageCell : St_QRCell {
    explicit St_QRImageCell(ClPrintBand &band);
    ~St_QRImageCell() override;

    std::vector<ClPrintImage *> Images; // by label position; null: no image

    // Ignored (the image is freed) when the position already has an entry.
    void SetImage(int position, std::unique_ptr<ClPrintImage> image);
    void SetEnabled(bool enabled) override;
    void SetBounds(float left, float top, float width, float height) override;
};
