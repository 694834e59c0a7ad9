// The panel editor's commands on small panels: what each changes, what it
// reports, what it forgets, and what a refused right leaves alone.
#include "PanelCmdTestSupport.h"

#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Changed = std::vector<const ClLocus *>;

// Each test gets its own panel, recording editor and message sink. A test sets the editor's state
// by hand, as the pointer and the keyboard would, runs commands on the editor's context and then
// compares the panel, the state and the recorded calls with what it expects.
class PanelCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dye 0: A 100-108, B 140 (one bin), C 152-160; dye 1: E.
        FillPanel(panel, {{"A", 0, {100.0f, 104.0f, 108.0f}},
                          {"B", 0, {140.0f}},
                          {"C", 0, {152.0f, 156.0f, 160.0f}},
                          {"E", 1, {200.0f}}});
        // The addresses are kept so that a test can recognise a marker in the change list after
        // the panel has dropped it. Once a marker is removed, its pointer is only compared and no
        // longer followed.
        A = panel.FindLocus("A");
        B = panel.FindLocus("B");
        C = panel.FindLocus("C");
        E = panel.FindLocus("E");
    }
    // FragConfig is global and outlives the fixture. Without this reset, a test that turns the
    // protection on would make the commands of the following tests refuse.
    void TearDown() override { FragConfig.DoSecurityProtect = false; }

    ClPanel panel;
    ClLocus *A = nullptr, *B = nullptr, *C = nullptr, *E = nullptr;
    // The editor is built from the panel, so the panel has to be declared before it. At that
    // moment the panel is still empty; SetUp fills it afterwards.
    St_RecordedEditor editor{panel};
    // No test passes the sink to a command: it receives the messages just by existing. A scripted
    // answer serves one question, and a question without a scripted answer counts as confirmed,
    // which is why most deletions below set no answer.
    ClRecordingMessageSink sink;
};

TEST_F(PanelCommands, DeletingTheOnlyBinOfTheCurrentMarkerRemovesIt)
{
    // All the places in the state that can refer to the marker or its bin are set first, so that
    // the checks at the end can show that each of them is cleared.
    editor.state.CurrentMarker = B;
    editor.state.SelectBin(B->GetItem(0));
    editor.state.MarkerUnderPointer = editor.state.ActiveMarkerUnderPointer = B;
    // The one No is used up by the first call, which must leave the bin in place and report
    // nothing. The second call asks again and goes through.
    sink.answers = {En_MsgResult::No};
    EXPECT_FALSE(DeleteSelectedBin(editor.context));
    EXPECT_EQ(B->GetCount(), 1);
    EXPECT_TRUE(editor.changed.empty());

    ASSERT_TRUE(DeleteSelectedBin(editor.context));
    // One question came from the refused call and one from the confirmed call.
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[1].text, "You are going to delete an allele, continue?");
    EXPECT_EQ(sink.shown[1].caption, "Confirm");
    EXPECT_EQ(sink.shown[1].icon, En_MsgIcon::Warning);
    EXPECT_EQ(sink.shown[1].buttons, En_MsgButtons::YesNo);
    // The bin at 140 was the only one B had, and a marker that loses its last bin this way leaves
    // the panel too.
    EXPECT_EQ(panel.FindLocus("B"), nullptr);
    EXPECT_EQ(editor.changed, (Changed{B}));
    EXPECT_EQ(editor.state.CurrentMarker, nullptr);
    EXPECT_EQ(editor.state.SelectedBin, nullptr);
    EXPECT_EQ(editor.state.MarkerUnderPointer, nullptr);
    EXPECT_EQ(editor.state.ActiveMarkerUnderPointer, nullptr);
    EXPECT_TRUE(editor.Modified());
    EXPECT_GE(editor.repaints, 1);
}

TEST_F(PanelCommands, DeletingAnInnerBinReportsItsMarker)
{
    // The bin at 104 has neighbours on both sides. A keeps 100 and 108, so the marker itself stays
    // and is reported as changed, not removed.
    editor.state.SelectBin(A->GetItem(1));
    ASSERT_TRUE(DeleteSelectedBin(editor.context));
    EXPECT_EQ(A->GetCount(), 2);
    EXPECT_EQ(editor.changed, (Changed{A}));
    EXPECT_EQ(editor.modified.back(), std::make_pair(true, true));
}

TEST_F(PanelCommands, EditingABinIntoTheNeighbourReportsBothMarkers)
{
    // B's only bin goes to A (its predecessor); B disappears.
    ClScriptedBinEditor dialog([](ClBinEditorForm &form) {
        // The second button stands for the neighbouring marker, here A. The form's flags are plain
        // values, so the script has to clear the first one itself.
        form.Marker2Checked = true;
        form.Marker1Checked = false;
        return true;
    });
    // A marker without bins (as an import may leave one) goes with it.
    ClLocus *empty = panel.Loci.New();
    // This marker has no bins and takes no part in the edit. It is put under the pointer to show
    // that the clean-up also clears references to a marker that was not edited.
    empty->Reset("Empty", 2, true);
    editor.state.MarkerUnderPointer = empty;
    editor.state.CurrentMarker = B;
    editor.state.SelectBin(B->GetItem(0));
    ASSERT_TRUE(EditSelectedBin(editor.context));
    EXPECT_EQ(panel.FindLocus("B"), nullptr);
    EXPECT_EQ(panel.FindLocus("Empty"), nullptr);
    ASSERT_NE(editor.state.SelectedBin, nullptr);
    // The selection follows the bin to its new owner, while the references to B and to the empty
    // marker are dropped.
    EXPECT_EQ(editor.state.SelectedBin->Locus, A);
    // The order counts in this comparison: first the marker that received the bin, then the two
    // that disappeared.
    EXPECT_EQ(editor.changed, (Changed{A, B, empty}));
    EXPECT_EQ(editor.state.CurrentMarker, nullptr);
    EXPECT_EQ(editor.state.MarkerUnderPointer, nullptr);
    EXPECT_TRUE(editor.Modified());
}

TEST_F(PanelCommands, InsertedBinsReportTheirMarkerAlsoWhenItIsNew)
{
    // The callback reads this string by reference, so the one script serves both insertions. Empty
    // means that the marker proposed by the dialog is accepted; any other text asks for a new
    // marker of that name.
    std::string name;
    ClScriptedBinEditor dialog([&name](ClBinEditorForm &form) {
        if (!name.empty()) {
            form.NewChecked = true;
            form.Marker1Checked = form.Marker2Checked = false;
            form.NewMarkerText = name;
        }
        return true;
    });
    // 150.4 lies between B and C, 10.4 from the bin at 140 and 1.6 from the bin at 152, so the
    // dialog proposes C.
    ASSERT_TRUE(InsertBinAt(editor.context, 150.4f));
    ASSERT_NE(editor.state.SelectedBin, nullptr);
    EXPECT_EQ(editor.state.SelectedBin->Locus, C);
    EXPECT_EQ(editor.changed, (Changed{C}));

    name = "Fresh";
    ASSERT_TRUE(InsertBinAt(editor.context, 300.0f));
    const ClLocus *fresh = panel.FindLocus("Fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(editor.state.SelectedBin->Locus, fresh);
    // The recorder keeps adding to its list, so the C of the first insertion is still in front of
    // the new marker.
    EXPECT_EQ(editor.changed, (Changed{C, fresh}));
    EXPECT_EQ(editor.modified.back(), std::make_pair(true, true));
}

TEST_F(PanelCommands, ControlFlagTogglesAndReports)
{
    St_Allele *bin = A->GetItem(2);
    editor.state.SelectBin(bin);
    ASSERT_TRUE(ToggleSelectedBinControl(editor.context));
    EXPECT_EQ(bin->Control, 1);
    ASSERT_TRUE(ToggleSelectedBinControl(editor.context));
    EXPECT_EQ(bin->Control, 0);
    // There is one entry for each command, so two toggles list A twice. The list is not reduced to
    // distinct markers.
    EXPECT_EQ(editor.changed, (Changed{A, A}));
    EXPECT_EQ(editor.state.SelectedBin, bin);
    // A kit's ladder allele stays one while it is made a control probe and back.
    bin->Control = BinLadderAllele;
    // Only the probe bit may flip. Storing a plain 0 or 1 would wipe out the ladder bit, which the
    // last two checks would notice.
    ASSERT_TRUE(ToggleSelectedBinControl(editor.context));
    EXPECT_EQ(bin->Control, BinLadderAllele | BinControlProbe);
    ASSERT_TRUE(ToggleSelectedBinControl(editor.context));
    EXPECT_EQ(bin->Control, BinLadderAllele);
}

// The first group of fields is what is entered in the dialog, the expect fields are what the
// marker holds afterwards. The repeat unit counts from 1, and 0 means that none is chosen.
struct St_EditMarkerCase {
    const char *what;
    const char *name;
    int repeat;
    const char *lower, *upper;
    const char *expectName;
    int expectRepeat;
    float expectLower, expectUpper;
};

TEST_F(PanelCommands, EditMarkerStoresOnlyAcceptableValues)
{
    // A's free range ends at B's lowest window edge - 0.1 = 139.4, so A's
    // boundaries may move up to there.
    const St_EditMarkerCase cases[] = {
        {"rename", "D8", 4, "99.0", "120.0", "D8", 4, 99.0f, 120.0f},
        {"name of another marker, any case", "c", 3, "99.0", "120.0", "A", 3, 99.0f, 120.0f},
        {"name of a marker of another dye", "E", 2, "99.0", "120.0", "A", 2, 99.0f, 120.0f},
        {"empty name, no repeat unit", "", 0, "99.0", "120.0", "A", 2, 99.0f, 120.0f},
        {"inverted boundaries", "A", 2, "120.0", "99.0", "A", 2, 99.4f, 108.6f},
    };
    // Each value is judged on its own. In the second case the name c is refused because it matches
    // C, yet the repeat unit 3 and the boundaries 99 and 120 are stored. The last case keeps 99.4
    // and 108.6 because 120 to 99 runs backwards.
    for (const St_EditMarkerCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A case changes A, so every case starts from a new panel with its own editor. Otherwise
        // the expected old values, such as the name A, would depend on the cases before it.
        ClPanel fresh;
        FillPanel(fresh, {{"A", 0, {100.0f, 104.0f, 108.0f}}, {"B", 0, {140.0f}}, {"C", 0, {152.0f}},
                          {"E", 1, {200.0f}}});
        St_RecordedEditor local(fresh);
        ClLocus *marker = fresh.FindLocus("A");
        local.state.ActiveMarkerUnderPointer = marker;
        ClScriptedModifyPanel dialog([&c](ClModifyPanelForm &form) {
            EXPECT_FLOAT_EQ(form.UpperLimit, 139.4f);
            // A is the first marker of its dye, so nothing bounds it on the left. The value -1
            // stands for no limit.
            EXPECT_FLOAT_EQ(form.LowerLimit, -1.0f);
            form.MarkerTitleText = c.name;
            // The list index starts at 0, so repeat unit 4 is index 3, and 0 becomes -1, which is
            // no choice at all.
            form.RepeatIndex = c.repeat - 1;
            form.LowerBoundaryText = c.lower;
            form.UpperBoundaryText = c.upper;
            return true;
        });
        // The command succeeds and reports the marker once even when some of the entered values
        // were refused, so the return value does not tell whether every field was stored.
        ASSERT_TRUE(EditMarker(local.context));
        EXPECT_EQ(marker->GetMarkerTitle(), c.expectName);
        EXPECT_EQ(marker->n_NucleotideRepeats, c.expectRepeat);
        EXPECT_FLOAT_EQ(marker->LowerBoundary, c.expectLower);
        EXPECT_FLOAT_EQ(marker->UpperBoundary, c.expectUpper);
        EXPECT_EQ(local.changed, (Changed{marker}));
        EXPECT_EQ(local.markerInfos, 1);
        EXPECT_EQ(local.modified.back(), std::make_pair(true, true));
    }
}

TEST_F(PanelCommands, AFilterAppliedToAllMarkersKeepsEachOwner)
{
    editor.state.ActiveMarkerUnderPointer = A;
    ClScriptedModifyPanel dialog([](ClModifyPanelForm &form) {
        form.UpDown[ClModifyPanelForm::udStutter_NL4] = 25;
        form.UpDown[ClModifyPanelForm::udMinHomoIntensity] = 400;
        form.ApplyToAllChecked = true;
        return true;
    });
    // Each filter has a pointer back to its marker. It is set here so that the later check can
    // catch a copy of A's whole filter, which would leave every marker's filter pointing to A.
    for (ClLocus *marker : panel.Loci.GetVector())
        marker->LocusFilter.Locus = marker;
    ASSERT_TRUE(EditMarker(editor.context));
    for (const ClLocus *marker : panel.Loci.GetVector()) {
        SCOPED_TRACE(marker->GetMarkerTitle());
        EXPECT_EQ(marker->LocusFilter.StutterPer_N_L4, 25);
        EXPECT_EQ(marker->LocusFilter.MinIntensity, 400);
        EXPECT_EQ(marker->LocusFilter.Locus, marker);
    }
    // All markers are reported, including E in the other dye, because the filter goes to the whole
    // panel and not just to the dye of the edited marker.
    EXPECT_EQ(editor.changed, (Changed{A, B, C, E}));
}

TEST_F(PanelCommands, WithoutTheRightTheMarkerDialogOnlyShows)
{
    FragConfig.DoSecurityProtect = true;
    editor.state.ActiveMarkerUnderPointer = A;
    // This starts as true, so it can only end as false if the dialog was really opened and the
    // form carried the refusal.
    bool mayChange = true;
    ClScriptedModifyPanel dialog([&mayChange](ClModifyPanelForm &form) {
        mayChange = form.MayChange;
        form.MarkerTitleText = "Other";
        // The script accepts the dialog with a changed title. The command must discard it by
        // itself and not rely on the form having been left alone.
        return true;
    });
    const std::string before = PanelImage(panel);
    EXPECT_FALSE(EditMarker(editor.context));
    EXPECT_FALSE(mayChange);
    EXPECT_TRUE(sink.shown.empty()); // the right is asked without a message here
    EXPECT_EQ(PanelImage(panel), before);
    EXPECT_FALSE(editor.Modified());
}

TEST_F(PanelCommands, DeletingAMarkerForgetsItAndMarksThePanelModified)
{
    editor.state.CurrentMarker = A;
    editor.state.ActiveMarkerUnderPointer = editor.state.MarkerUnderPointer = A;
    editor.state.SelectBin(A->GetItem(0));
    // One bin belongs to the marker about to go and one to C. Only the first may leave the list,
    // since the other is still in the panel.
    editor.state.SelectedBins = {A->GetItem(1), C->GetItem(0)};
    ASSERT_TRUE(DeleteMarker(editor.context));
    EXPECT_EQ(sink.shown.back().text, "You are going to delete a marker, continue?");
    EXPECT_EQ(panel.FindLocus("A"), nullptr);
    EXPECT_EQ(editor.changed, (Changed{A}));
    EXPECT_EQ(editor.state.CurrentMarker, nullptr);
    EXPECT_EQ(editor.state.SelectedBin, nullptr);
    EXPECT_EQ(editor.state.ActiveMarkerUnderPointer, nullptr);
    EXPECT_EQ(editor.state.SelectedBins, (std::vector<St_Allele *>{C->GetItem(0)}));
    EXPECT_TRUE(editor.Modified());
}

TEST_F(PanelCommands, AnotherMarkersNameIsRefusedForTheGroup)
{
    // The numbers have no further meaning in this test. They just have to count as a range, so
    // that the checks at the end can see it dropped.
    editor.state.Range = {10, 0, 90, 100};
    editor.state.SelectedBins = {C->GetItem(0), C->GetItem(1), C->GetItem(2)};
    editor.state.CurrentMarker = C;
    ClScriptedBinGroup dialog([](ClEditBinGroupForm &form) {
        form.UseExistChecked = false;
        form.NewMarkerChecked = true;
        // The name is entered after the click because UseExistClick puts a suggested name into the
        // field.
        form.UseExistClick();
        form.NewMarkerText = "b"; // B, whatever the case: not one of the bins' markers
        return int(ClEditBinGroupForm::Accepted);
    });
    // B is not among the bins' markers: refused, nothing moves, the range goes.
    EXPECT_FALSE(ChangeMarkerOfRange(editor.context));
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(C->GetCount(), 3);
    EXPECT_FALSE(editor.state.HasRange());
    EXPECT_TRUE(editor.state.SelectedBins.empty());
}

TEST_F(PanelCommands, ChangingTheMarkerMovesTheBinsIntoTheTarget)
{
    editor.state.Range = {10, 0, 90, 100};
    editor.state.SelectedBins = {B->GetItem(0), C->GetItem(0)};
    editor.state.CurrentMarker = B;
    ClScriptedBinGroup dialog([](ClEditBinGroupForm &form) {
        // The names offered are those of the markers that own the selected bins, so A is missing
        // although it is in the same dye.
        EXPECT_EQ(form.ExistItems, (std::vector<std::string>{"B", "C"}));
        form.ExistIndex = 1; // C
        return int(ClEditBinGroupForm::Accepted);
    });
    ASSERT_TRUE(ChangeMarkerOfRange(editor.context));
    EXPECT_EQ(panel.FindLocus("B"), nullptr);
    // C keeps its own three bins and gains the one from B. Being the smallest, 140 becomes the
    // first, and C's lower boundary must move down to cover its window from 139.5.
    ASSERT_EQ(C->GetCount(), 4);
    EXPECT_FLOAT_EQ(C->GetItem(0)->Size, 140.0f);
    EXPECT_LE(C->LowerBoundary, 139.5f);
    EXPECT_EQ(editor.changed, (Changed{B, C}));
    EXPECT_EQ(editor.state.CurrentMarker, nullptr);
    // The group change ends with a second value of false, where the edits of single bins above end
    // with true.
    EXPECT_EQ(editor.modified.back(), std::make_pair(true, false));
    EXPECT_FALSE(editor.state.HasRange());
    EXPECT_GE(editor.repaints, 1);
}

TEST_F(PanelCommands, ChangingTheMarkerToANewNameCreatesItInTheShownDye)
{
    editor.state.Range = {10, 0, 90, 100};
    editor.state.SelectedBins = {A->GetItem(1), A->GetItem(2)};
    ClScriptedBinGroup dialog([](ClEditBinGroupForm &form) {
        form.UseExistChecked = false;
        form.NewMarkerChecked = true;
        // The script leaves the suggested name as it is. For bins of A that is A_1, and A keeps
        // only its bin at 100.
        form.UseExistClick();
        return int(ClEditBinGroupForm::Accepted);
    });
    ASSERT_TRUE(ChangeMarkerOfRange(editor.context));
    const ClLocus *target = panel.FindLocus("A_1");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->DyeIndex, 0);
    EXPECT_EQ(target->GetCount(), 2);
    EXPECT_EQ(A->GetCount(), 1);
    EXPECT_EQ(editor.changed, (Changed{A, target}));
}

TEST_F(PanelCommands, DeletingRangeBinsReportsEachMarkerOnce)
{
    editor.state.Range = {10, 0, 90, 100};
    // The three bins have different owners with different outcomes: A and C each keep two bins,
    // while B loses its only one and disappears. The selected bin is B's, so the selection has to
    // go as well.
    editor.state.SelectedBins = {A->GetItem(2), B->GetItem(0), C->GetItem(0)};
    editor.state.SelectBin(B->GetItem(0));
    ASSERT_TRUE(DeleteRangeBins(editor.context));
    EXPECT_EQ(sink.shown.back().text, "You are going to delete the selected alleles, continue?");
    EXPECT_EQ(panel.FindLocus("B"), nullptr);
    EXPECT_EQ(A->GetCount(), 2);
    EXPECT_EQ(C->GetCount(), 2);
    EXPECT_EQ(editor.changed, (Changed{A, B, C}));
    EXPECT_EQ(editor.state.SelectedBin, nullptr);
    EXPECT_FALSE(editor.state.HasRange());

    // Answered No: the range still goes, nothing is deleted.
    editor.state.Range = {10, 0, 90, 100};
    // The deletion above dropped the range and the bins in it, so both are set again before the
    // question is answered No.
    editor.state.SelectedBins = {A->GetItem(0)};
    sink.answers = {En_MsgResult::No};
    EXPECT_FALSE(DeleteRangeBins(editor.context));
    EXPECT_EQ(A->GetCount(), 2);
    EXPECT_FALSE(editor.state.HasRange());
}

// Merely touching a marker is not enough: 108.6 to 120 meets A only at its upper end and finds
// nothing, while 120 to 139.5 reaches 0.1 into B and does. 190 to 210 covers E, which does not
// count because dye 0 is shown.
TEST_F(PanelCommands, MarkersInRangeNeedAnOverlapOfPositiveLength)
{
    // A: 99.4 .. 108.6, B: 139.4 .. 140.6 (dye 0); E in dye 1.
    const struct {
        double from, to;
        bool found;
    } cases[] = {
        {108.6, 120.0, false}, {90.0, 99.4, false}, {108.0, 120.0, true},
        {120.0, 139.5, true},  {190.0, 210.0, false}, {50.0, 300.0, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FindMarkersInRange(editor.state, c.from, c.to), c.found) << c.from << " " << c.to;
}

TEST_F(PanelCommands, RangeCommandsNeedSamplesAndFreeSpace)
{
    editor.state.Range = {10, 0, 90, 100};
    // 120 to 130 lies free between A and B, so only the missing samples can cause the first
    // refusal.
    editor.state.RangeFrom = 120.0;
    editor.state.RangeTo = 130.0;
    EXPECT_FALSE(CreateMarkerInRange(editor.context));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "No samples selected!");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_FALSE(editor.state.HasRange());

    ClSample sample;
    // An empty sample is enough to get past the first check.
    editor.context.Samples = {&sample};
    editor.state.Range = {10, 0, 90, 100};
    // From 105 on, the range cuts into A, which ends at 108.6. The range itself had to be set
    // again because the first refusal dropped it.
    editor.state.RangeFrom = 105.0;
    EXPECT_FALSE(CreateMarkerInRange(editor.context));
    EXPECT_EQ(sink.shown.back().text, "Cannot create a maker in another one!");
    EXPECT_EQ(sink.shown.back().caption, "Inform");
    EXPECT_FALSE(editor.state.HasRange());
    EXPECT_EQ(panel.Loci.GetCount(), 4);
}

TEST_F(PanelCommands, UpdateAllelesNeedsAMarkerAndSamples)
{
    // Neither a marker nor a sample is there, and only the marker is complained about, so that
    // check comes first. With A under the pointer the samples are next.
    EXPECT_FALSE(UpdateMarkerAlleles(editor.context));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "No marker selected!");
    EXPECT_EQ(sink.shown[0].caption, "Inform");
    EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
    editor.state.ActiveMarkerUnderPointer = A;
    EXPECT_FALSE(UpdateMarkerAlleles(editor.context));
    EXPECT_EQ(sink.shown.back().text, "No samples selected!");
}

TEST_F(PanelCommands, WithoutTheRightNothingChanges)
{
    // Both scripts accept at once, so a command that got past the check for the right would go on
    // to change the panel and be noticed.
    ClScriptedBinEditor bins([](ClBinEditorForm &) { return true; });
    ClScriptedBinGroup group([](ClEditBinGroupForm &) { return int(ClEditBinGroupForm::Accepted); });
    const struct {
        const char *what;
        // Plain function pointers are enough because the lambdas capture nothing. They wrap the
        // two commands that take a second argument. EditMarker is not in the table, as it still
        // opens its dialog and shows no message.
        bool (*run)(St_PanelCommandContext &);
    } commands[] = {
        {"edit bin", EditSelectedBin},
        {"insert bin", [](St_PanelCommandContext &c) { return InsertBinAt(c, 130.0f); }},
        {"delete bin", DeleteSelectedBin},
        {"control", ToggleSelectedBinControl},
        {"adjust marker", AdjustMarkerToCurve},
        {"update alleles", UpdateMarkerAlleles},
        {"delete marker", DeleteMarker},
        {"create marker", CreateMarkerInRange},
        {"change marker", ChangeMarkerOfRange},
        {"delete alleles", DeleteRangeBins},
        {"match panel", MatchPanel},
        {"adjust panel", [](St_PanelCommandContext &c) { return AdjustPanel(c, c.State.GetPanel()); }},
    };
    ClSample sample;
    editor.context.Samples = {&sample};
    const std::string before = PanelImage(panel);
    FragConfig.DoSecurityProtect = true;
    for (const auto &command : commands) {
        SCOPED_TRACE(command.what);
        // The state is set up anew for every command, so that each has a bin, a marker and a range
        // to work on and does not depend on what the previous one dropped.
        editor.state.SelectBin(A->GetItem(0));
        editor.state.ActiveMarkerUnderPointer = A;
        editor.state.Range = {10, 0, 90, 100};
        editor.state.SelectedBins = {A->GetItem(0)};
        sink.shown.clear();
        EXPECT_FALSE(command.run(editor.context));
        // Exactly one message is allowed: the refusal has to come before any question or other
        // complaint.
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_NE(sink.shown[0].text.find("\"Edit Panel\" is refused."), std::string::npos) << sink.shown[0].text;
    }
    EXPECT_EQ(PanelImage(panel), before);
    EXPECT_FALSE(editor.Modified());
    EXPECT_TRUE(editor.changed.empty());
}

TEST_F(PanelCommands, BinHeightsComeFromTheAverageCurve)
{
    ClMatrix<float> average, maximum;
    // One row means a curve for dye 0 only. The columns are tenths of a base pair, so 100 bp is
    // column 1000 and the curves end just below 200 bp.
    average.Resize(1, 2000);
    maximum.Resize(1, 2000);
    for (int i = 0; i < 2000; ++i)
        average.At(0, i) = maximum.At(0, i) = 0.0f;
    // Only the average gets values. The maximum stays zero everywhere, so a height of 812 can only
    // come from the average, with the fraction cut off.
    average.At(0, 1000) = 812.7f; // A's 100 bp bin
    average.At(0, 1040) = 0.4f;   // A's 104 bp bin: truncated to 0, stored as 1
    average.At(0, 1080) = 1.0e9f; // beyond what a height holds
    ClSample sample;
    editor.context.Samples = {&sample};
    editor.context.Average = &average;
    editor.context.Maximum = &maximum;
    // The old height of 77 must not survive. The curve is zero at this bin, and the lowest height
    // stored is 1.
    C->GetItem(0)->Height = 77;
    UpdateBinHeights(editor.context);
    EXPECT_EQ(A->GetItem(0)->Height, 812);
    EXPECT_EQ(A->GetItem(1)->Height, 1);
    EXPECT_EQ(A->GetItem(2)->Height, 65535);
    EXPECT_EQ(C->GetItem(0)->Height, 1); // 152 bp lies beyond the curves
    EXPECT_EQ(E->GetItem(0)->Height, 1); // no curve for dye 1
}

} // namespace
