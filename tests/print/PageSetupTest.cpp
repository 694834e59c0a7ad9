// Page setup: the number checks, the dialog's validation, the page drawing,
// landscape turning, and the preview's paging, zoom and stored paper.
#include "platform/messages/Messages.h"
#include "reports/print/PageSetup.h"
#include "reports/print/PreviewState.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

namespace {

// Records messages in place of the current sink. The sink is declared before the previous pointer
// because members are initialised in that order and the pointer's initialiser already installs the
// sink. The destructor puts the former sink back before this one is destroyed, so no global
// pointer is left to a dead object.
struct MessageFixture : ::testing::Test {
    ClRecordingMessageSink sink;
    IMessageSink *previous = SetMessageSink(&sink);
    ~MessageFixture() override { SetMessageSink(previous); }
};

} // namespace

TEST(PageSetup, CheckNumberTextAlwaysTestsAGivenRange)
{
    struct Case {
        const char *text;
        int kind;
        double minimum, maximum;
        int expected;
    };
    // Kind 1 takes decimals, kind 0 whole numbers, and the other kind tried is not checked. The
    // result is 0 for valid, -1 for unreadable text and -2 for out of range. Two zero bounds mean
    // no range, so 99999 passes. For kind 0 the bounds 1.9 and 7.9 are cut to 1 and 7, so 1 and 7
    // pass and 8 does not.
    const Case cases[] = {
        {"2.6", 1, 2.6, 558.7, 0},    {"558.7", 1, 2.6, 558.7, 0}, {"558.8", 1, 2.6, 558.7, -2},
        {"2.59", 1, 2.6, 558.7, -2},  {"abc", 1, 2.6, 558.7, -1},  {"", 1, 0, 10, -1},
        {"0.6", 1, 0, 0.5, -2},       // bounds inside (-1, 1) are checked too
        {"-0.1", 1, -0.5, 0.5, 0},    {"-0.6", 1, -0.5, 0.5, -2},  {"99999", 1, 0, 0, 0}, // no range
        {"7", 0, 1.9, 7.9, 0},        {"8", 0, 1.9, 7.9, -2},      {"1", 0, 1.9, 7.9, 0}, // truncated bounds
        {"7.5", 0, 0, 10, -1},        {"junk", 2, 0, 10, 0},       // other kinds are valid
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckNumberText(c.text, c.kind, c.minimum, c.maximum), c.expected) << c.text;
}

TEST_F(MessageFixture, ValidateNumberTextShowsItsMessages)
{
    EXPECT_FALSE(ValidateNumberText("x", 1, 2.6, 558.7, true));
    EXPECT_FALSE(ValidateNumberText("600", 1, 2.6, 558.7, true));
    EXPECT_FALSE(ValidateNumberText("600", 1, 0, 100, true, "Margin out of page!"));
    // With false as the fifth argument the text is still refused but no message appears, so four
    // refusals leave three messages. A message passed by the caller replaces the standard range
    // text.
    EXPECT_FALSE(ValidateNumberText("600", 1, 0, 100, false));
    ASSERT_EQ(sink.shown.size(), 3u);
    EXPECT_EQ(sink.shown[0].text, "Illegal charactors! ");
    EXPECT_EQ(sink.shown[1].text, "Input value should be within 2.6 ~ 558.7. ");
    EXPECT_EQ(sink.shown[1].caption, "Input Error");
    EXPECT_EQ(sink.shown[1].icon, En_MsgIcon::Warning);
    EXPECT_EQ(sink.shown[2].text, "Margin out of page!");
}

TEST_F(MessageFixture, TheDialogRefusesMarginsLargerThanThePaper)
{
    ClPageSetupState state;
    // Sizes and margins are stored in hundredths of a millimetre and shown in millimetres: 21590
    // becomes "215.9" and 1440 becomes "14.4".
    state.Load(1, 21590, 27940, St_PageMargins{1440, 1500, 1440, 1500}, true);
    EXPECT_EQ(state.Texts[ClPageSetupState::Width], "215.9");
    EXPECT_EQ(state.Texts[ClPageSetupState::Left], "14.4");
    struct Case {
        ClPageSetupState::En_Field field;
        const char *text;
        bool valid;
    };
    // Letter, right margin 14.4: the left margin may be up to 201.5 mm.
    const Case cases[] = {
        {ClPageSetupState::Left, "201.5", true},  {ClPageSetupState::Left, "201.6", false},
        {ClPageSetupState::Top, "264.4", true},   {ClPageSetupState::Top, "264.5", false},
        {ClPageSetupState::Right, "-1", false},   {ClPageSetupState::Bottom, "abc", false},
        {ClPageSetupState::Width, "558.7", true}, {ClPageSetupState::Width, "558.8", false},
    };
    for (const Case &c : cases) {
        // Each case edits its own copy, so one bad entry cannot make the next case fail.
        ClPageSetupState s = state;
        // Written straight into the texts, not through SetText, so the validation has to read what
        // the field shows and not the stored margin.
        s.Texts[c.field] = c.text;
        int failed = -1;
        EXPECT_EQ(s.ValidateInputs(-1, true, &failed), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_EQ(failed, c.field) << c.text;
        }
    }
    ClPageSetupState s = state;
    s.SetText(ClPageSetupState::Left, "20.25");
    EXPECT_EQ(s.Margins.Left, 2025);
    s.SetText(ClPageSetupState::Left, "oops"); // the member keeps the last valid value
    EXPECT_EQ(s.Margins.Left, 2025);
}

TEST(PageSetup, PaperChoicesAndTheCustomSize)
{
    ClPageSetupState state;
    state.SelectPaper(4);
    EXPECT_EQ(state.Texts[ClPageSetupState::Width], "210.0");
    EXPECT_EQ(state.Texts[ClPageSetupState::Height], "297.0");
    EXPECT_FALSE(state.SizeEditable());
    // Loading paper 0 also writes the given size into the shared PaperSizes table, which is why
    // entry 0 is checked here and restored at the end.
    state.Load(0, 12345, 23456, {}, true);
    EXPECT_TRUE(state.SizeEditable());
    EXPECT_EQ(state.PaperWidth, 12345);
    EXPECT_EQ(PaperSizes[0].Name, "Custom Size");
    EXPECT_EQ(PaperSizes[0].Height, 23456);
    // The table is global, so later tests would otherwise see the custom size. Copying entry 1
    // brings its name along, so the name has to be set again.
    PaperSizes[0] = PaperSizes[1];
    PaperSizes[0].Name = "Custom Size";
}

TEST(PageSetup, LandscapeTurnsThePaperAndItsMargins)
{
    const St_PageMargins margins{1440, 1500, 1440, 1500};
    // The last argument is false for landscape. Width and length change places and the margins
    // turn with the paper: the sides take the 15.0 of top and bottom, and top and bottom take the
    // 14.4 of the sides.
    const St_PageSetup landscape = PageSetupFor(21590, 27940, margins, false);
    EXPECT_FLOAT_EQ(landscape.Width, 279.40f);
    EXPECT_FLOAT_EQ(landscape.Length, 215.90f);
    EXPECT_FLOAT_EQ(landscape.LeftMargin, 15.0f);
    EXPECT_FLOAT_EQ(landscape.RightMargin, 15.0f);
    EXPECT_FLOAT_EQ(landscape.TopMargin, 14.4f);
    EXPECT_FLOAT_EQ(landscape.BottomMargin, 14.4f);
    const St_PageSetup portrait = PageSetupFor(21590, 27940, margins, true);
    EXPECT_FLOAT_EQ(portrait.Width, 215.90f);
    EXPECT_FLOAT_EQ(portrait.LeftMargin, 14.4f);
}

TEST(PageSetup, TheDrawingShowsALandscapePageWiderThanHigh)
{
    ClPageSetupState state;
    state.SelectPaper(1);
    state.IsPortrait = false;
    const auto d = state.Drawing(QRect(0, 0, 200, 200));
    EXPECT_GT(d.Page.width(), d.Page.height());
    EXPECT_GT(d.Printable.left(), d.Page.left());
    EXPECT_LT(d.Printable.right(), d.Page.right());
    EXPECT_EQ(d.Shadow.size(), 6);
    state.PaperWidth = state.PaperHeight = 0; // no division by a zero paper
    EXPECT_NO_THROW(state.Drawing(QRect(0, 0, 200, 200)));
}

TEST(PrintPreview, StatusPagingAndZoom)
{
    ClPrintPreviewState preview;
    EXPECT_EQ(preview.StatusText(), "");
    preview.Status = En_PagingStatus::Ready;
    EXPECT_EQ(preview.StatusText(), "  Ready");
    preview.Status = En_PagingStatus::Paging;
    EXPECT_EQ(preview.StatusText(), "  Paging...");
    preview.Status = En_PagingStatus::Done;
    EXPECT_EQ(preview.StatusText(), "  Done");
    preview.PageCount = 1;
    EXPECT_EQ(preview.PageText(), "Page 1/1");
    preview.PageCount = 5;
    struct Case {
        const char *text;
        bool moved;
        int page;
    };
    // Valid pages run from 1 to PageCount. A refused entry leaves the current page as it was, so 3
    // stays through three bad entries, and a leading blank is accepted.
    const Case cases[] = {{"3", true, 3}, {"0", false, 3}, {"6", false, 3}, {"x", false, 3}, {" 5", true, 5}};
    for (const Case &c : cases) {
        EXPECT_EQ(preview.EnterPage(c.text), c.moved) << c.text;
        EXPECT_EQ(preview.CurrentPage, c.page) << c.text;
    }
    preview.SetZoom(5);
    EXPECT_EQ(preview.Zoom, 20);
    preview.SetZoom(5000);
    EXPECT_EQ(preview.Zoom, 1000);
    // Letter at 4 px per mm is 863.6 px wide: a 432 px view shows half of it.
    EXPECT_EQ(preview.WidthZoom(432, 4), 50);
    // The smaller of the two ratios wins: the height gives 559 / 1117.6, about 50 %, while the
    // width would allow about 231 %. An empty view falls to the lower limit of 20, and a scale of
    // 0 leaves the zoom unchanged.
    EXPECT_EQ(preview.FitZoom(2000, 559, 4), 50); // 279.4 mm high
    EXPECT_EQ(preview.FitZoom(0, 0, 4), 20);
    EXPECT_EQ(preview.WidthZoom(432, 0), preview.Zoom);
}

TEST(PrintPreview, ThePaperTravelsThroughTheSettingsStore)
{
    // FragConfig is global, so every value the preview reads is set first. Page 0 is the custom
    // paper, whose size comes from the stored width and height.
    FragConfig.Print.PageID = 0;
    FragConfig.Print.Width = 10000;
    FragConfig.Print.Height = 20000;
    ClPrintPreviewState preview;
    preview.LoadPaper();
    EXPECT_EQ(preview.PaperWidth, 10000);
    preview.PaperIndex = 4;
    preview.PaperWidth = 21000;
    preview.PaperHeight = 29700;
    preview.StorePaper();
    EXPECT_EQ(FragConfig.Print.PageID, 4);
    EXPECT_EQ(FragConfig.Print.Height, 29700);
    FragConfig.Print.PageID = 99; // a damaged value falls back inside the table
    preview.LoadPaper();
    EXPECT_EQ(preview.PaperIndex, PaperSizeCount - 1);
}
