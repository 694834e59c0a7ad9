// The rules of the bin editor, the panel and marker dialog and the group
// allele dialog, and what EditBin and InsertBin do with a panel.
#include "PanelCmdTestSupport.h"

#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Field = ClBinEditorForm::En_Field;

// ---- bin editor: the close check ----

struct St_BinCheckCase {
    const char *what;
    // When this is off, the limits are ignored, but the fields must still be numbers and the
    // window widths must not be negative.
    bool rangeCheck;
    // The limits are the space left by the neighbouring bins. -1 means that there is no neighbour
    // to respect on that side.
    float lower, upper;
    // These are texts as a user would type them, so a case can also hold something that is not a
    // number.
    const char *size, *left, *right;
    bool newMarker;
    const char *newName;
    const char *message; // empty: accepted
    // The field that should get the focus after a refusal, so that the user lands on the entry to
    // correct.
    Field focus;
};

class BinEditorCheck : public ::testing::TestWithParam<St_BinCheckCase> {};

// The form is filled and asked directly, without a dialog. Each refusal must show exactly one
// message and name one field, so the check has to stop at the first problem it finds.
TEST_P(BinEditorCheck, RefusesWithTheMessageAndFocus)
{
    const St_BinCheckCase &c = GetParam();
    ClPanel panel;
    FillPanel(panel, {{"D8", 0, {120.0f, 124.0f}}, {"vWA", 1, {160.0f}}});
    ClBinEditorForm form(&panel, c.rangeCheck);
    form.LowerLimit = c.lower;
    form.UpperLimit = c.upper;
    form.SizeText = c.size;
    form.LeftText = c.left;
    form.RightText = c.right;
    form.NewChecked = c.newMarker;
    // The two choices exclude each other, and the test sets plain flags, so both are written to
    // agree.
    form.Marker1Checked = !c.newMarker;
    form.NewMarkerText = c.newName;
    ClRecordingMessageSink sink;
    Field focus = Field::None;
    const bool accepted = form.CloseQuery(focus);
    // An accepted entry must not show any message either. The focus is not looked at in that case.
    if (*c.message == '\0') {
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(sink.shown.empty());
        return;
    }
    EXPECT_FALSE(accepted);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, c.message);
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
    EXPECT_EQ(focus, c.focus);
}

const St_BinCheckCase BinChecks[] = {
    {"plain", true, 100.0f, 110.0f, "105", "0.5", "0.5", false, "", "", Field::None},
    {"size on the lower limit", true, 100.0f, 110.0f, "100.5", "0.5", "0.5", false, "", "", Field::None},
    {"size on both limits", true, 100.1f, 149.9f, "100.1", "0", "0", false, "", "", Field::None},
    {"size on the upper limit", true, 100.1f, 149.9f, "149.9", "0", "0", false, "", "", Field::None},
    {"no limits", true, -1.0f, -1.0f, "5000", "3", "3", false, "", "", Field::None},
    {"size below", true, 100.0f, 110.0f, "99.9", "0", "0", false, "",
     "The allele size should be within its neighbor alleles!", Field::Size},
    {"size above", true, 100.0f, 110.0f, "110.1", "0", "0", false, "",
     "The allele size should be within its neighbor alleles!", Field::Size},
    {"size outside, range check off", false, 100.0f, 110.0f, "120", "5", "5", false, "", "", Field::None},
    {"left border", true, 100.0f, 110.0f, "100.4", "0.5", "0.5", false, "",
     "The left border is conflicted with the neighboring bin!", Field::Left},
    {"right border", true, 100.0f, 110.0f, "109.6", "0.5", "0.5", false, "",
     "The right border is conflicted with the neighboring bin!", Field::Right},
    {"negative left, range check off", false, -1.0f, -1.0f, "100", "-0.5", "0.5", false, "",
     "Please input a positive float number!", Field::Left},
    {"negative right", true, -1.0f, -1.0f, "100", "0.5", "-1", false, "", "Please input a positive float number!",
     Field::Right},
    {"size not a number", true, -1.0f, -1.0f, "12a", "0.5", "0.5", false, "", "Please input a float number",
     Field::Size},
    {"left not a number", true, -1.0f, -1.0f, "12", "", "0.5", false, "", "Please input a float number", Field::Left},
    {"right not a number", true, -1.0f, -1.0f, "12", "1", "x", false, "", "Please input a float number",
     Field::Right},
    {"size beyond what a panel file holds", false, -1.0f, -1.0f, "1e30", "0.5", "0.5", false, "",
     "Please input a float number", Field::Size},
    {"size overflowing", false, -1.0f, -1.0f, "1e999", "0.5", "0.5", false, "", "Please input a float number",
     Field::Size},
    {"new marker of an existing name", true, -1.0f, -1.0f, "12", "1", "1", true, "vWA",
     "Marker 'vWA' already exists!", Field::NewMarker},
    {"new marker differing in case", true, -1.0f, -1.0f, "12", "1", "1", true, "VWA", "", Field::None},
    {"new marker without a name", true, -1.0f, -1.0f, "12", "1", "1", true, "", "Please enter marker name!",
     Field::NewMarker},
};

INSTANTIATE_TEST_SUITE_P(Cases, BinEditorCheck, ::testing::ValuesIn(BinChecks));

// ---- bin editor: what EditBin and InsertBin offer and do ----

class BinEditorUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With two decimals, a size of 105 is shown as 105.00, which lets a test tell that the
        // setting is used for it.
        FragConfig.DecimalPrecision = 2;
        // Dye 0: A 100-110, B 140 (one bin), C 152-160; dye 1: E.
        FillPanel(panel, {{"A", 0, {100.0f, 105.0f, 110.0f}},
                          {"B", 0, {140.0f}},
                          {"C", 0, {152.0f, 156.0f, 160.0f}},
                          {"E", 1, {200.0f}}});
        for (ClLocus *locus : panel.Loci.GetVector())
            locus->UpdateRange();
    }
    // The setting is global, so it is put back to 1 for the tests that follow.
    void TearDown() override { FragConfig.DecimalPrecision = 1; }

    ClPanel panel;
    ClRecordingMessageSink sink;
};

// An inner bin has bins of its own marker on both sides. Giving it to another marker would make
// the two overlap, so only A is offered and the other choices are disabled.
TEST_F(BinEditorUse, EditingAMiddleBinOffersOnlyItsMarker)
{
    // Returning false cancels the dialog. The form can still be inspected afterwards because the
    // script keeps the forms it has seen in m_seen.
    ClScriptedBinEditor editor([](ClBinEditorForm &) { return false; });
    EXPECT_EQ(EditBin(&panel, BinAt(panel, "A", 1), true), nullptr);
    ASSERT_EQ(editor.m_seen.size(), 1u);
    const ClBinEditorForm &form = editor.m_seen[0];
    EXPECT_EQ(form.Marker1Caption, "A");
    EXPECT_TRUE(form.Marker1Checked);
    EXPECT_FALSE(form.Marker2Enabled);
    EXPECT_FALSE(form.NewEnabled);
    EXPECT_FALSE(form.NewMarkerEnabled);
    EXPECT_EQ(form.SizeText, "105.00");
    EXPECT_EQ(form.LeftText, "0.5");
    EXPECT_EQ(form.AlleleText, "105");
    // The limits are the window edges of the neighbours: 100 + 0.5 on the left and 110 - 0.5 on
    // the right.
    EXPECT_FLOAT_EQ(form.LowerLimit, 100.5f);
    EXPECT_FLOAT_EQ(form.UpperLimit, 109.5f);
}

TEST_F(BinEditorUse, TheFirstBinIsOfferedThePreviousMarkerAndCanMoveThere)
{
    // C's first bin; B is its predecessor. Moving B's only bin to A removes B.
    ClScriptedBinEditor editor([](ClBinEditorForm &form) {
        // The script tells the two edits apart by the marker offered first. For C's bin it accepts
        // the form as it is, for B's bin it switches to the neighbour.
        if (form.Marker1Caption == "B") {
            form.Marker2Checked = true;
            form.Marker1Checked = false;
        }
        return true;
    });
    EditBin(&panel, BinAt(panel, "C", 0), false);
    ASSERT_EQ(editor.m_seen.size(), 1u);
    EXPECT_EQ(editor.m_seen[0].Marker1Caption, "C");
    EXPECT_EQ(editor.m_seen[0].Marker2Caption, "B");
    EXPECT_TRUE(editor.m_seen[0].Marker2Enabled);
    EXPECT_TRUE(editor.m_seen[0].NewEnabled);

    // B's bin is the first and the last of its marker at once. It is treated as the first, so the
    // marker before it, A, is offered and not C.
    St_Allele *moved = EditBin(&panel, BinAt(panel, "B", 0), false);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(editor.m_seen[1].Marker2Caption, "A"); // B's only bin counts as first
    EXPECT_EQ(moved->Locus, panel.FindLocus("A"));
    EXPECT_EQ(panel.FindLocus("B"), nullptr);
    EXPECT_EQ(panel.FindLocus("A")->GetCount(), 4);
    // 140 is larger than A's 100, 105 and 110, so the bin ends up behind them. The returned
    // pointer is the bin in its new marker.
    EXPECT_EQ(panel.FindLocus("A")->GetItem(3), moved); // sorted by size
}

TEST_F(BinEditorUse, EditStoresTheFieldsAndSortsTheBins)
{
    ClScriptedBinEditor editor([](ClBinEditorForm &form) {
        form.AlleleText = "X";
        // 111.5 passes both other bins of A. This needs the range check off, since the bin at 105
        // would otherwise limit the window to 104.5.
        form.SizeText = "111.5";
        form.LeftText = "0.3";
        form.RightText = "0.7";
        form.CommentsText = "moved";
        form.ControlChecked = true;
        return true;
    });
    St_Allele *bin = BinAt(panel, "A", 0);
    // The bin is edited in place, so the same pointer comes back and references to it stay usable.
    ASSERT_EQ(EditBin(&panel, bin, false), bin);
    EXPECT_EQ(bin->GetLabel(), "X");
    EXPECT_FLOAT_EQ(bin->Size, 111.5f);
    // The default size follows the edited size, so the old 100 is not kept there.
    EXPECT_FLOAT_EQ(bin->DefSize, 111.5f);
    EXPECT_FLOAT_EQ(bin->Left_Binning, 0.3f);
    EXPECT_FLOAT_EQ(bin->Right_Binning, 0.7f);
    EXPECT_EQ(bin->GetComments(), "moved");
    EXPECT_EQ(bin->Control, 1);
    // The bin began at index 0. After the edit the order is 105, 110, 111.5, so it has to be found
    // at index 2.
    EXPECT_EQ(panel.FindLocus("A")->GetItem(2), bin);
}

TEST_F(BinEditorUse, CancelChangesNothing)
{
    ClScriptedBinEditor editor([](ClBinEditorForm &form) {
        form.SizeText = "1";
        return false;
    });
    St_Allele *bin = BinAt(panel, "A", 0);
    EXPECT_EQ(EditBin(&panel, bin, true), nullptr);
    EXPECT_FLOAT_EQ(bin->Size, 100.0f);
    // The same cancelling script serves the insertion. The count of four shows that no marker was
    // left behind for the bin that was given up.
    EXPECT_EQ(InsertBin(&panel, 130.0f, 0.5f, 0.5f, 0, true), nullptr);
    EXPECT_EQ(panel.Loci.GetCount(), 4);
}

// One insertion and what the dialog should offer for it. A null caption means that the button is
// disabled.
struct St_InsertCase {
    const char *what;
    float size;
    int dye;
    const char *marker1; // null: disabled
    const char *marker2;
    const char *checked; // caption of the checked button ("NONAME" for New)
    const char *name;
};

// The markers of BinEditorUse are needed together with parameters, so the class takes the fixture
// from one base and the parameter access from the other.
class InsertBinOffer : public BinEditorUse, public ::testing::WithParamInterface<St_InsertCase> {};

TEST_P(InsertBinOffer, OffersTheNeighbouringMarkers)
{
    const St_InsertCase &c = GetParam();
    ClScriptedBinEditor editor([](ClBinEditorForm &) { return false; });
    // The script cancels, so only the form matters and the result of the call is ignored.
    InsertBin(&panel, c.size, 0.5f, 0.5f, c.dye, true);
    ASSERT_EQ(editor.m_seen.size(), 1u);
    const ClBinEditorForm &form = editor.m_seen[0];
    EXPECT_EQ(form.Marker1Enabled, c.marker1 != nullptr);
    // The caption is compared only for a button that is offered, because a null pointer cannot be
    // compared as text.
    if (c.marker1) {
        EXPECT_EQ(form.Marker1Caption, c.marker1);
    }
    // Inside a marker both neighbours are the same one. The second button then keeps its caption
    // but is disabled, since it would offer the first choice again.
    EXPECT_EQ(form.Marker2Enabled, c.marker2 != nullptr && (!c.marker1 || std::strcmp(c.marker1, c.marker2) != 0));
    if (c.marker2) {
        EXPECT_EQ(form.Marker2Caption, c.marker2);
    }
    EXPECT_EQ(form.GetMarkerName(), c.checked);
    EXPECT_EQ(form.AlleleText, c.name);
    EXPECT_FALSE(form.ControlChecked);
    EXPECT_TRUE(form.CommentsText.empty());
}

// The nearer marker is preselected: 143 is 3 from the bin at 140 and 9 from the one at 152, so B
// is checked. At the ends only one marker is left, and E is not offered right of C because it
// belongs to another dye. The name is the size rounded to a whole number, so 300.6 gives 301. In a
// dye without markers only a new one can be chosen.
const St_InsertCase InsertCases[] = {
    {"between B and C, nearer C", 150.4f, 0, "B", "C", "C", "150"},
    {"between B and C, nearer B", 143.0f, 0, "B", "C", "B", "143"},
    {"inside A", 104.2f, 0, "A", "A", "A", "104"},
    {"left of every marker", 50.0f, 0, nullptr, "A", "A", "50"},
    {"right of every marker", 300.6f, 0, "C", nullptr, "C", "301"},
    {"a dye without markers", 120.0f, 3, nullptr, nullptr, "NONAME", "120"},
};

INSTANTIATE_TEST_SUITE_P(Cases, InsertBinOffer, ::testing::ValuesIn(InsertCases));

TEST_F(BinEditorUse, InsertAddsToTheChosenOrANewMarker)
{
    // The callback reads this by reference, so changing it between the calls changes what is
    // entered. With C the script leaves the proposed marker alone.
    std::string marker = "C";
    ClScriptedBinEditor editor([&marker](ClBinEditorForm &form) {
        if (marker != "C") {
            form.NewChecked = true;
            form.Marker1Checked = form.Marker2Checked = false;
            form.NewMarkerText = marker;
        }
        form.CommentsText = "typed";
        return true;
    });
    St_Allele *bin = InsertBin(&panel, 150.4f, 0.5f, 0.5f, 0, true);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->Locus, panel.FindLocus("C"));
    // 150.4 is below C's smallest bin of 152, so the new bin becomes the first one.
    EXPECT_EQ(bin->Locus->GetItem(0), bin);
    // The marker grows to take in the bin: its window starts at 149.9, and the boundary lies
    // another 0.1 below, at 149.8.
    EXPECT_FLOAT_EQ(bin->Locus->LowerBoundary, 150.4f - 0.5f - 0.1f);
    EXPECT_EQ(bin->GetLabel(), "150");
    EXPECT_FLOAT_EQ(bin->DefSize, 150.4f);
    EXPECT_EQ(bin->GetComments(), "typed");

    marker = "Fresh";
    // Dye 2 has no markers yet. The new marker must take over the dye passed to the call, be
    // enabled and stand at the end of the panel's list.
    bin = InsertBin(&panel, 300.0f, 0.5f, 0.5f, 2, true);
    ASSERT_NE(bin, nullptr);
    ASSERT_NE(bin->Locus, nullptr);
    EXPECT_EQ(bin->Locus->GetMarkerTitle(), "Fresh");
    EXPECT_EQ(bin->Locus->DyeIndex, 2);
    EXPECT_TRUE(bin->Locus->Enabled);
    EXPECT_EQ(panel.Loci.GetItem(panel.Loci.GetCount() - 1), bin->Locus);

    // A new name differing from a marker of the dye only in case adds to that marker.
    marker = "a";
    // The close check lets a name pass that differs only in case, so the insertion compares once
    // more without regard to case. The bin goes to A, and no second marker named a appears in the
    // dye.
    bin = InsertBin(&panel, 112.0f, 0.5f, 0.5f, 0, false);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->Locus, panel.FindLocus("A"));
}

// ---- panel and marker dialog ----

TEST(ModifyPanelForm, ValidBaseLetters)
{
    // Valid means each of G, A, C and T exactly once, in capitals and in any order. GAGT has four
    // permitted letters but repeats G and lacks C.
    const std::pair<const char *, bool> cases[] = {{"GACT", true}, {"ACGT", true},  {"TGCA", true},
                                                   {"GAGT", false}, {"GACX", false}, {"gact", false},
                                                   {"GAC", false}};
    for (const auto &[letters, valid] : cases)
        EXPECT_EQ(ClModifyPanelForm::IsValidBases(letters), valid) << letters;
    // A null pointer is a permitted argument and counts as invalid letters.
    EXPECT_FALSE(ClModifyPanelForm::IsValidBases(nullptr));
}

TEST(ModifyPanelForm, ListsAndPanelValues)
{
    ClModifyPanelForm form;
    ASSERT_EQ(form.PloidyItems.size(), 10u);
    EXPECT_EQ(form.PloidyItems[0], "1 - Monoploid");
    EXPECT_EQ(form.PloidyItems[9], "10 - Decaploid");
    EXPECT_EQ(form.RepeatItems, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(form.BaseItems, (std::vector<std::string>{"G", "A", "C", "T"}));
    EXPECT_FALSE(form.BasesEnabled);
    EXPECT_FALSE(form.HIDOptionsVisible);

    // Ploidy 3 is entry 2 of a list that starts at 1. The flag turns the base fields on.
    form.SetPanelValues("Kit", 3, true, "TGCA");
    EXPECT_EQ(form.Caption, "Edit Panel");
    EXPECT_TRUE(form.PanelGroupVisible);
    EXPECT_FALSE(form.MarkerGroupVisible);
    EXPECT_EQ(form.PloidyIndex, 2);
    EXPECT_TRUE(form.BasesEnabled);
    // Each number is a position in G, A, C, T. TGCA therefore becomes 3, 0, 2, 1.
    EXPECT_EQ(form.BaseIndex, (std::array<int, 4>{3, 0, 2, 1}));

    form.PanelNameText = "Renamed";
    form.PloidyIndex = 1;
    form.BaseIndex = {1, 2, 0, 3}; // A C G T
    ClModifyPanelForm::En_Field focus;
    // The choices reach the result fields through the close check, so the results are read only
    // after it has accepted. Index 1 becomes ploidy 2, and the letters are put together from the
    // four positions.
    ASSERT_TRUE(form.CloseQuery(focus));
    EXPECT_EQ(form.PanelName, "Renamed");
    EXPECT_EQ(form.Ploidy, 2);
    EXPECT_STREQ(form.Bases, "ACGT");
}

TEST(ModifyPanelForm, SnapShotPreselectsGactOnceAndChecksTheLetters)
{
    ClRecordingMessageSink sink;
    ClModifyPanelForm form;
    // Without the SnapShot flag the given letters are not shown, and all four fields stay at -1,
    // which means no choice.
    form.SetPanelValues("Kit", 2, false, "ACGT");
    EXPECT_EQ(form.BaseIndex, (std::array<int, 4>{-1, -1, -1, -1}));
    form.SnapShotChecked = true;
    form.SnapShotClick();
    // The fields were empty, so the first click fills them with G, A, C, T in list order.
    EXPECT_EQ(form.BaseIndex, (std::array<int, 4>{0, 1, 2, 3}));
    // The first letter becomes T. Switching off and on again must not bring back the G, because
    // the preselection is meant for empty fields only.
    form.BaseIndex[0] = 3;
    form.SnapShotChecked = false;
    form.SnapShotClick();
    EXPECT_FALSE(form.BasesEnabled);
    form.SnapShotChecked = true;
    form.SnapShotClick();
    EXPECT_EQ(form.BaseIndex[0], 3); // the choice is kept

    ClModifyPanelForm::En_Field focus;
    EXPECT_FALSE(form.CloseQuery(focus)); // T A C T
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "The SnapShot bases are invalid!");
    // A missing letter gets a message of its own, different from the one for four letters that are
    // not a valid set.
    form.BaseIndex[0] = -1;
    EXPECT_FALSE(form.CloseQuery(focus));
    EXPECT_EQ(sink.shown.back().text, "The SnapShot bases should be labeled!");
    EXPECT_EQ(sink.shown.back().caption, "Error");
}

struct St_BoundaryCase {
    // A limit of -1 means that no neighbour bounds the marker on that side.
    float lowerLimit, upperLimit;
    const char *lower, *upper;
    const char *message;
    ClModifyPanelForm::En_Field focus;
};

// The limits themselves are allowed, and as in the bin editor they have to be compared in float
// for 149.9 to pass. A conflict with a neighbour names no field, while text that is not a number
// names the boundary concerned; 1O5 contains a letter O. The form accepts 300 to 20, so the order
// of the two boundaries is not its concern, and EditMarker is the one that refuses to store them.
TEST(ModifyPanelForm, MarkerBoundaries)
{
    using F = ClModifyPanelForm::En_Field;
    const char *conflict = "The boundary values conflict with its neighbor alleles' boundaries!";
    const St_BoundaryCase cases[] = {
        {100.1f, 149.9f, "100.1", "149.9", "", F::None},
        {100.1f, 149.9f, "100.0", "120.0", conflict, F::None},
        {100.1f, 149.9f, "120.0", "150.0", conflict, F::None},
        {-1.0f, -1.0f, "300", "20", "", F::None},
        {-1.0f, -1.0f, "1O5", "120", "Invalid marker boundary!", F::LowerBoundary},
        {-1.0f, -1.0f, "100", "", "Invalid marker boundary!", F::UpperBoundary},
    };
    for (const St_BoundaryCase &c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper);
        ClRecordingMessageSink sink;
        // The values typed below replace the 110 and 130 set here, and each case gets a new form
        // so that no earlier entry can affect the result.
        ClModifyPanelForm form;
        form.SetMarkerValues("D8", 4, 110.0f, 130.0f, c.lowerLimit, c.upperLimit, St_LocusFilter());
        form.LowerBoundaryText = c.lower;
        form.UpperBoundaryText = c.upper;
        F focus = F::None;
        const bool accepted = form.CloseQuery(focus);
        EXPECT_EQ(accepted, *c.message == '\0');
        if (!accepted) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
        }
        EXPECT_EQ(focus, c.focus);
    }
}

// The values make the full trip: into the controls, through the close check and back into the
// result fields. Each filter value differs from the others, so two controls that were swapped
// would show up.
TEST(ModifyPanelForm, MarkerValuesAndTheFilterTravelThrough)
{
    St_LocusFilter filter;
    filter.HetroImbalancePer = 70;
    filter.LocalPercent = 5;
    filter.StutterPer_N_L4 = 12;
    filter.StutterPer_N_L8 = 3;
    filter.StutterPer_N_R4 = 4;
    filter.MinIntensity = 31000;
    // The control ends at 32000, so this value is cut on the way in and comes back as 32000, even
    // though nobody touched it.
    filter.MinHeteroIntensity = 32500; // beyond the control's range
    ClModifyPanelForm form;
    form.SetMarkerValues("D8", 4, 110.04f, 130.0f, -1.0f, -1.0f, filter);
    EXPECT_EQ(form.Caption, "Edit Marker");
    EXPECT_FALSE(form.PanelGroupVisible);
    EXPECT_TRUE(form.MarkerGroupVisible);
    EXPECT_EQ(form.RepeatIndex, 3);
    // The text has one decimal, and the result is read back from the text. Accepting the dialog
    // untouched therefore turns 110.04 into 110.0.
    EXPECT_EQ(form.LowerBoundaryText, "110.0");
    EXPECT_EQ(form.UpDown, (std::array<int, 7>{70, 5, 12, 3, 4, 31000, 32000}));
    form.RepeatIndex = 5;
    form.MarkerTitleText = "D8S";
    ClModifyPanelForm::En_Field focus;
    ASSERT_TRUE(form.CloseQuery(focus));
    // The results are examined after both steps, first the accepted close check and then Closed,
    // which is the order a closing dialog follows.
    form.Closed();
    EXPECT_EQ(form.MarkerName, "D8S");
    EXPECT_EQ(form.RepeatUnit, 6);
    EXPECT_FLOAT_EQ(form.LowerBoundary, 110.0f);
    EXPECT_EQ(form.Filter.HetroImbalancePer, 70);
    EXPECT_EQ(form.Filter.MinIntensity, 31000);
    EXPECT_EQ(form.Filter.MinHeteroIntensity, 32000);
    EXPECT_FALSE(form.IsApplyToAll());

    ClModifyPanelForm none;
    // 9 is not in the list of 1 to 6, so nothing is selected and the result is 0. EditMarker takes
    // 0 as a sign to leave the repeat unit of the marker as it is.
    none.SetMarkerValues("X", 9, 1.0f, 2.0f, -1.0f, -1.0f, filter);
    EXPECT_EQ(none.RepeatIndex, -1);
    ASSERT_TRUE(none.CloseQuery(focus));
    EXPECT_EQ(none.RepeatUnit, 0);
}

// ---- group allele dialog ----

class BinGroup : public ::testing::Test {
protected:
    // A and B share a dye, while Z is in another one. Z serves as the marker that has none of the
    // selected bins.
    void SetUp() override
    {
        FillPanel(panel, {{"A", 0, {100.0f, 104.0f, 108.0f}}, {"B", 0, {120.0f, 124.0f}}, {"Z", 1, {200.0f}}});
    }
    ClPanel panel;
    ClRecordingMessageSink sink;
};

TEST_F(BinGroup, BinsOfTwoMarkersOfferBothNames)
{
    ClEditBinGroupForm form;
    // A comes up twice among the bins but only once in the list of names.
    form.SetAlleles(&panel, {BinAt(panel, "A", 2), BinAt(panel, "B", 0), BinAt(panel, "A", 1)});
    EXPECT_EQ(form.ExistItems, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(form.ExistIndex, 0);
    EXPECT_TRUE(form.UseExistChecked);
    EXPECT_TRUE(form.UseExistEnabled);
    EXPECT_TRUE(form.ExistEnabled);
    EXPECT_TRUE(form.InfoVisible);
    EXPECT_EQ(form.GetMarkerName(), "A");

    form.UseExistChecked = false;
    form.NewMarkerChecked = true;
    // Setting the flags alone changes nothing else. The click handler enables the field that
    // belongs to the choice, disables the other one and fills in a suggestion made from the
    // marker's name and a number.
    form.UseExistClick();
    EXPECT_FALSE(form.ExistEnabled);
    EXPECT_TRUE(form.NewMarkerTextEnabled);
    EXPECT_EQ(form.NewMarkerText, "A_1");
    EXPECT_TRUE(form.FocusNewMarker);
    EXPECT_EQ(form.GetMarkerName(), "A_1");
}

// Taking only the bin at 104 out of A would leave 100 and 108 on either side of the new owner. The
// form therefore locks the choice of marker, explains why and gives an empty marker name.
TEST_F(BinGroup, InnerBinsOfOneMarkerCannotChangeIt)
{
    ClEditBinGroupForm form;
    form.SetAlleles(&panel, {BinAt(panel, "A", 1)});
    EXPECT_FALSE(form.ChangeMarkerEnabled);
    EXPECT_TRUE(form.InfoVisible);
    EXPECT_EQ(form.InfoText, "   Cannot change the marker of inner alleles!");
    EXPECT_FALSE(form.UseExistEnabled);
    EXPECT_FALSE(form.NewMarkerEnabled);
    EXPECT_EQ(form.GetMarkerName(), "");

    ClScriptedBinGroup dialog([](ClEditBinGroupForm &) { return int(ClEditBinGroupForm::Accepted); });
    std::string name = "old", comment;
    // The dialog can still be accepted in this state. The old name is then replaced by an empty
    // one, which tells the caller that no marker was chosen.
    EXPECT_EQ(ShowEditBinGroup(&panel, {BinAt(panel, "A", 1)}, name, comment), 1);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(sink.shown.empty());

    ClEditBinGroupForm edge;
    // 104 and 108 together reach the upper end of A. They can leave as a block, and the rest of A
    // stays in one piece.
    edge.SetAlleles(&panel, {BinAt(panel, "A", 1), BinAt(panel, "A", 2)});
    EXPECT_TRUE(edge.ChangeMarkerEnabled);
    EXPECT_FALSE(edge.InfoVisible);
}

// A name in use is refused only if its marker owns none of the selected bins. So b is accepted,
// because B is one of the owners, and z is refused, because Z in the other dye is not. Case is
// ignored in both comparisons.
TEST_F(BinGroup, NewNamesAreChecked)
{
    struct Case {
        const char *name;
        const char *message;
    };
    const Case cases[] = {
        {"b", ""},
        {"A_1", ""},
        {"z", "Marker 'z' already exists, and can not be added with selected alleles!"},
        {"", "Please enter marker name!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.shown.clear();
        ClEditBinGroupForm form;
        form.SetAlleles(&panel, {BinAt(panel, "A", 2), BinAt(panel, "B", 0)});
        form.UseExistChecked = false;
        form.NewMarkerChecked = true;
        // The click comes before the name is entered, since it fills the field with a suggestion
        // that would hide the empty name of the last case.
        form.UseExistClick();
        form.NewMarkerText = c.name;
        ClEditBinGroupForm::En_Field focus;
        // Cancelling must work whatever stands in the name field, and without a message; the count
        // below would reveal one.
        EXPECT_TRUE(form.CloseQuery(ClEditBinGroupForm::Cancelled, focus));
        const bool accepted = form.CloseQuery(ClEditBinGroupForm::Accepted, focus);
        EXPECT_EQ(accepted, *c.message == '\0');
        if (!accepted) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
            EXPECT_EQ(sink.shown[0].caption, "Error");
            EXPECT_EQ(focus, ClEditBinGroupForm::En_Field::NewMarker);
        }
    }
}

TEST_F(BinGroup, ShowReturnsTheResultAndTheName)
{
    // The callback returns this by reference, so the test can change the dialog's answer between
    // the calls.
    int answer = ClEditBinGroupForm::DeleteAlleles;
    ClScriptedBinGroup dialog([&answer](ClEditBinGroupForm &form) {
        form.CommentText = "c";
        return answer;
    });
    std::string name = "keep", comment;
    EXPECT_EQ(ShowEditBinGroup(&panel, {BinAt(panel, "B", 1)}, name, comment), 2);
    // Deleting needs no marker, so the caller's name is left alone. Only an accepted dialog writes
    // the chosen name, as the next call shows.
    EXPECT_EQ(name, "keep");
    answer = ClEditBinGroupForm::Accepted;
    EXPECT_EQ(ShowEditBinGroup(&panel, {BinAt(panel, "B", 1)}, name, comment), 1);
    EXPECT_EQ(name, "B");
    EXPECT_EQ(comment, "c");
    // An answer that is neither accepting nor deleting is reported as 0, so callers have just
    // three results to deal with.
    answer = 7;
    EXPECT_EQ(ShowEditBinGroup(&panel, {BinAt(panel, "B", 1)}, name, comment), 0);
}

} // namespace
