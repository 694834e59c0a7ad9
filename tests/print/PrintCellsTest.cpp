// The framed print cells: label placement, content width, flowing text in
// line and wrap mode, image swatches, enabling and freeing.
#include "print/FixedTextMeasure.h"
#include "reports/print/PrintCells.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>

namespace {

const ClFixedTextMeasure g_measure;

struct CellFixture {
    ClPrintReport report;
    ClPrintBand *band;
    CellFixture()
    {
        report.Measure = &g_measure;
        band = report.AddBand(En_BandType::Detail);
    }
};

std::vector<std::string> Captions(const St_QRCell &cell, int from = 0)
{
    std::vector<std::string> captions;
    for (int i = from; i < cell.Labels.GetCount(); ++i)
        captions.push_back(cell.Labels.GetItem(i)->Caption);
    return captions;
}

} // namespace

TEST(PrintCells, LabelsSitSideBySideAtEightTenthsOfTheFreeHeight)
{
    CellFixture f;
    St_QRCell cell(*f.band);
    cell.AddLabel("Name:", true);  // 5 characters bold: 7.5 mm
    cell.AddLabel("value", false); // 5 mm
    cell.SetBounds(10, 20, 40, 8.8f);
    const ClPrintLabel *caption = cell.Labels.GetItem(0);
    const ClPrintLabel *value = cell.Labels.GetItem(1);
    EXPECT_FLOAT_EQ(caption->Left, 11.2f);
    EXPECT_FLOAT_EQ(value->Left, 11.2f + 7.5f + 2.0f);
    EXPECT_FLOAT_EQ(caption->Top, 20 + (8.8f - 3.8f) * 1.6f / 2); // 4 mm down
    EXPECT_FLOAT_EQ(cell.GetHeight(), 8.8f);
    // A label taller than the cell stays at the cell's top.
    cell.SetBounds(10, 20, 40, 2);
    EXPECT_FLOAT_EQ(caption->Top, 20);
}

TEST(PrintCells, ContentWidthTruncatesAtEveryStep)
{
    CellFixture f;
    struct Case {
        std::vector<float> widths;
        float expected;
    };
    const Case cases[] = {
        {{}, 0},
        {{10.5f}, 12},       // int(2 + 10.5 + 2) - 2
        {{10.5f, 3.7f}, 17}, // int(14 + 3.7 + 2) - 2
        {{0}, 2},
    };
    for (const Case &c : cases) {
        St_QRCell cell(*f.band);
        for (float w : c.widths) {
            ClPrintLabel *label = cell.AddLabel("", false);
            label->AutoSize = false;
            label->Width = w;
        }
        EXPECT_FLOAT_EQ(cell.GetContentWidth(), c.expected) << c.widths.size();
    }
}

TEST(PrintCells, TextBoldShadeAndEnabled)
{
    CellFixture f;
    St_QRCell empty(*f.band);
    empty.SetText("ignored");
    EXPECT_EQ(empty.Labels.GetCount(), 0);

    St_QRCell cell(*f.band);
    ClPrintLabel *label = cell.AddLabel("abc", false);
    label->Font.Italic = true;
    label->Font.Underline = true;
    cell.SetBold(true);
    EXPECT_TRUE(label->Font.Bold);
    EXPECT_FLOAT_EQ(label->Width, 4.5f); // re-measured bold
    cell.SetBold(false);
    EXPECT_FALSE(label->Font.Bold || label->Font.Italic || label->Font.Underline);
    cell.SetText("abcd");
    EXPECT_EQ(label->Caption, "abcd");
    cell.SetShaded(true);
    EXPECT_EQ(cell.Shape->Brush, QColor(192, 192, 192));
    cell.SetEnabled(false);
    EXPECT_FALSE(cell.Shape->Enabled || label->Enabled);
}

TEST(PrintCells, CellsLeaveTheirBandWhenFreed)
{
    CellFixture f;
    {
        St_QRImageCell cell(*f.band);
        cell.AddLabel("a", false);
        cell.SetImage(0, std::make_unique<ClPrintImage>());
        EXPECT_EQ(f.band->Controls().size(), 3u);
        // The image is in front of the shape and the label.
        EXPECT_EQ(f.band->Controls().back(), cell.Images[0]);
    }
    EXPECT_TRUE(f.band->Controls().empty());
    ClPointerArray<St_QRCell> cells;
    cells.Add(new St_AltHeightQRCell(*f.band, false))->AddLabel("x", false);
    cells.Clear(); // through the virtual destructor
    EXPECT_TRUE(f.band->Controls().empty());
}

TEST(PrintCells, LineModeBreaksAtAnyCharacterByBisection)
{
    CellFixture f;
    struct Case {
        std::string text;
        float width; // room for text: width - 2.4, truncated
        std::vector<std::string> lines;
        float height;
    };
    const Case cases[] = {
        {"a", 20, {"a"}, 1 + 3.8f + 1},
        {"abcdef", 20, {"abcdef"}, 1 + 3.8f + 1},
        {"abcdefghijk", 7.5f, {"abcde", "fghij", "k"}, 0}, // 5 mm per line; the single last character stays
        {"µµµµµµµ", 6.5f, {"µµµµ", "µµµ"}, 0},           // characters, not bytes
        {"", 20, {}, 0},
    };
    for (const Case &c : cases) {
        St_AltHeightQRCell cell(*f.band, false);
        cell.Shape->Height = 7;
        cell.SetFlowText(c.text);
        cell.SetBounds(0, 0, c.width, 0);
        EXPECT_EQ(Captions(cell), c.lines) << c.text;
        if (c.lines.empty()) {
            EXPECT_FLOAT_EQ(cell.GetHeight(), 7) << "keeps its previous height";
        } else if (c.height > 0) {
            EXPECT_FLOAT_EQ(cell.GetHeight(), c.height) << c.text;
        }
    }
}

TEST(PrintCells, LineModeWithTitleHangsTheFollowingLinesAndStopsAtAFixedHeight)
{
    CellFixture f;
    St_AltHeightQRCell cell(*f.band, false);
    cell.SetTitle("T:"); // bold: 3 mm
    cell.SetTitle("Ti:"); // later calls change the caption only
    cell.SetFlowText("abcdefghijklmnopqrstuvwxyz");
    cell.SetBounds(0, 0, 22.5f, 0); // W = 20.1
    ASSERT_GE(cell.Labels.GetCount(), 3);
    EXPECT_EQ(cell.Labels.GetItem(0)->Caption, "Ti:");
    EXPECT_TRUE(cell.Labels.GetItem(0)->Font.Bold);
    const ClPrintLabel *first = cell.Labels.GetItem(1);
    const ClPrintLabel *second = cell.Labels.GetItem(2);
    // First line on the title's row: avail = int(20 - 4.5) = 15.
    EXPECT_EQ(first->Caption.size(), 15u);
    EXPECT_FLOAT_EQ(first->Left, static_cast<float>(static_cast<int>(1.2f + 4.5f + 2.0f)));
    // Lines under the title hang 5 mm right: x = int(1.2 + 5), avail = int(20 - 5).
    EXPECT_FLOAT_EQ(second->Left, 6);
    EXPECT_FLOAT_EQ(second->Top, static_cast<float>(static_cast<int>(1 + 3.8f + 1)));
    EXPECT_EQ(Captions(cell, 1), (std::vector<std::string>{"abcdefghijklmno", "pqrstuvwxyz"}));

    // A fixed height keeps the first line whose bottom passes it, then stops.
    cell.SetFlowText(std::string(60, 'x'));
    cell.SetBounds(0, 0, 22.5f, 6);
    EXPECT_EQ(cell.Labels.GetCount(), 1 + 2);
    EXPECT_FLOAT_EQ(cell.GetHeight(), 6);
}

TEST(PrintCells, WrapModeFlowsTheTextIntoOneLabel)
{
    CellFixture f;
    St_AltHeightQRCell cell(*f.band, true);
    cell.SetFlowText("abcdefghijkl");
    cell.SetBounds(0, 0, 7.5f, 0); // avail 5
    ASSERT_EQ(cell.Labels.GetCount(), 1);
    const ClPrintLabel *text = cell.Labels.GetItem(0);
    EXPECT_EQ(text->Caption, "abcde\rfghij\rkl\r");
    EXPECT_FLOAT_EQ(cell.GetHeight(), 3 * 3.0f + 0.4f);
    EXPECT_FLOAT_EQ(text->Height, 9);
    EXPECT_FLOAT_EQ(text->Width, 5);

    St_AltHeightQRCell empty(*f.band, true);
    empty.Scale = 10;
    empty.SetBounds(0, 0, 100, 0);
    EXPECT_FLOAT_EQ(empty.GetHeight(), 4); // 0.4 s
    EXPECT_EQ(empty.Labels.GetItem(0)->Caption, "");
}

// A frame between whole millimetres keeps its text inside, at the whole-unit
// offsets from the frame that a frame on whole millimetres gives it.
TEST(PrintCells, WrapModeKeepsTheTextInsideAFrameBetweenWholeUnits)
{
    CellFixture f;
    const QPointF corners[] = {{0, 0}, {10, 20}, {10.7, 34.6}, {3.9, 8.4}};
    for (const QPointF &corner : corners) {
        const float left = float(corner.x()), top = float(corner.y());
        St_AltHeightQRCell cell(*f.band, true);
        cell.SetFlowText("abcdefghijkl");
        cell.SetBounds(left, top, 7.5f, 0);
        const ClPrintLabel *text = cell.Labels.GetItem(0);
        EXPECT_FLOAT_EQ(text->Left, left + 1) << left << "," << top; // int(1.2)
        EXPECT_FLOAT_EQ(text->Top, top) << left << "," << top;       // int(0.2)
        EXPECT_LE(text->Top + text->Height, top + cell.GetHeight()) << left << "," << top;
        EXPECT_LE(text->Left + text->Width, left + 7.5f) << left << "," << top;
    }
}

// A table row keeps its plain height while its flowing text takes one line,
// even where a line and the cell's margins are taller, and grows to the
// cell's height when the text takes more.
TEST(PrintCells, FlowingRowsGrowOnlyForTextsOfSeveralLines)
{
    CellFixture f;
    const std::unique_ptr<St_AltHeightQRCell> cell(NewFlowingTableCell(*f.band, "", false, NameBreaks));
    struct Case {
        const char *text;
        bool bold;
        float plain;
        int lines;
        float height;
    };
    // 10 mm wide: 7 mm for the text, plain characters 1 mm, bold 1.5 mm, lines 3 mm.
    const Case cases[] = {
        {"prt1_1", false, 4.2f, 1, 4.2f},
        {"prt1_1", false, 3.0f, 1, 3.0f}, // one line and the margins need 3.4
        {"", false, 4.2f, 0, 4.2f},
        {"prt1_1", true, 4.2f, 2, 2 * 3 + 0.4f},
        {"MGMT-PROMOTER_2", false, 4.2f, 3, 3 * 3 + 0.4f}, // "MGMT-", "PROMOTE", "R_2"
        {"MGMT-PROMOTER_2", false, 10, 3, 10},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(FlowingRowHeight(*cell, c.text, c.bold, 10, c.plain), c.height) << c.text << c.bold;
        EXPECT_EQ(cell->LineCount(), c.lines) << c.text << c.bold;
        EXPECT_EQ(CellText(*cell), c.text);
        EXPECT_EQ(cell->Labels.GetItem(0)->Font.Bold, c.bold);
    }
}

// A table of many rows, one of them a name over lines, printed smaller until
// its rows fit the room: every row fits with its text, fonts and labels
// scaled alike; a table that fits keeps its full size.
TEST(PrintCells, RowsPrintedSmallerUntilTheyFitTheRoom)
{
    CellFixture f;
    constexpr float Plain = 4.2f, Width = 10;
    struct Case {
        int rows;
        float room;
        bool scaled;
    };
    for (const Case &c : {Case{10, 100, false}, Case{60, 100, true}, Case{60, 30, true}}) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows in " + std::to_string(c.room) + " mm");
        std::vector<std::unique_ptr<St_QRCell>> numbers;
        const std::unique_ptr<St_AltHeightQRCell> name(NewFlowingTableCell(*f.band, "", false, NameBreaks));
        for (int r = 0; r < c.rows; ++r) {
            numbers.push_back(std::make_unique<St_QRCell>(*f.band));
            numbers.back()->AddLabel(std::to_string(r + 1), false);
        }
        float usedScale = 0;
        const std::vector<float> heights = RowHeightsWithin(c.room, [&](float scale) {
            usedScale = scale;
            for (auto &cell : numbers)
                cell->SetScale(scale);
            name->SetScale(scale);
            std::vector<float> rows(size_t(c.rows), Plain * scale);
            rows[0] = FlowingRowHeight(*name, "MGMT-PROMOTER_2", false, Width, Plain * scale);
            return rows;
        });
        ASSERT_EQ(heights.size(), size_t(c.rows));
        float total = 0;
        for (const float height : heights)
            total += height;
        EXPECT_LE(total, c.room);
        EXPECT_EQ(usedScale < 1, c.scaled);
        if (c.scaled) {
            EXPECT_GT(total, 0.97f * c.room);
        }
        const ClPrintLabel *number = numbers.back()->Labels.GetItem(0);
        EXPECT_FLOAT_EQ(number->Font.Size, CellFontSize * usedScale);
        EXPECT_LE(number->Height, heights.back());
        EXPECT_FLOAT_EQ(name->Scale, usedScale);
        name->SetBounds(0, 0, Width, heights[0]);
        const ClPrintLabel *text = name->Labels.GetItem(0);
        EXPECT_LE(text->Top + text->Height, heights[0]);
        EXPECT_LE(text->Left + text->Width, Width);
    }
}

TEST(PrintCells, ImagesAreSquaresCentredInFrontOfTheirLabel)
{
    CellFixture f;
    St_QRImageCell cell(*f.band);
    cell.AddLabel("ab", false);
    cell.AddLabel("cd", false);
    cell.AddLabel("ef", false);
    cell.SetImage(2, std::make_unique<ClPrintImage>());
    EXPECT_EQ(cell.Images.size(), 3u);
    EXPECT_EQ(cell.Images[0], nullptr);
    EXPECT_EQ(cell.Images[1], nullptr);
    ClPrintImage *swatch = cell.Images[2];
    cell.SetImage(2, std::make_unique<ClPrintImage>()); // ignored
    cell.SetImage(0, std::make_unique<ClPrintImage>()); // ignored: entry 0 exists, though null
    EXPECT_EQ(cell.Images[2], swatch);
    EXPECT_EQ(cell.Images[0], nullptr);

    cell.SetBounds(0, 0, 50, 5.8f); // d = (5.8 - 3.8) * 0.8 = 1.6
    EXPECT_FLOAT_EQ(swatch->Top, 1.6f);
    EXPECT_FLOAT_EQ(swatch->Height, 5.8f - 3.2f);
    EXPECT_FLOAT_EQ(swatch->Width, swatch->Height);
    EXPECT_FLOAT_EQ(swatch->Left, 1.2f + 2 + 2 + 2 + 2); // after two labels and their gaps
    EXPECT_FLOAT_EQ(cell.Labels.GetItem(2)->Left, swatch->Left + swatch->Width);
    cell.SetEnabled(false);
    EXPECT_FALSE(swatch->Enabled);
}
