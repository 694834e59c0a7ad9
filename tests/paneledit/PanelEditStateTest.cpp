/*
 * Checks the editor's state object on its own, without chart or window. Most tests fill its public
 * fields by hand, call one operation and then look at the fields and at the callbacks that fired.
 * The state holds plain pointers into the panel, so much of the file is about dropping or refusing
 * them once a panel is set again or a marker or bin goes away. The drag undo needs RecordDragStart
 * to be called before the change, and it works once per recording.
 */
#include "editors/paneledit/PanelEditState.h"

#include "panels/model/Panel.h"

#include <gtest/gtest.h>

namespace {

// The locus keeps this very object, so the returned pointer follows later shifts of the marker's
// bins. Size and DefSize start equal, and the undo test checks that both come back.
St_Allele *AddBin(ClLocus &locus, float size, const char *name)
{
    auto *bin = new St_Allele;
    bin->Size = bin->DefSize = size;
    bin->SetLabel(name);
    locus.Add(bin);
    return bin;
}

// Two markers of dye 0 with two bins each.
struct PanelFixture : ::testing::Test {
    void SetUp() override
    {
        panel.PanelName = "Test";
        first = new ClLocus("D1", 0, true);
        second = new ClLocus("D2", 0, true);
        panel.Loci.Add(first);
        panel.Loci.Add(second);
        a = AddBin(*first, 100, "10");
        b = AddBin(*first, 104, "11");
        c = AddBin(*second, 150, "7");
        d = AddBin(*second, 154, "8");
        state.SetPanel(&panel);
    }
    ClPanel panel;
    ClLocus *first = nullptr;
    ClLocus *second = nullptr;
    St_Allele *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    // Declared after the panel it points to, so it is destroyed first.
    ClPanelEditState state;
};

TEST(PanelRangeCheck, IsOnAtStartAndFollowsTheSwitch)
{
    EXPECT_TRUE(PanelRangeCheck());
    SetPanelRangeCheck(false);
    EXPECT_FALSE(PanelRangeCheck());
    // The switch is global, so it is turned on again for the tests that follow.
    SetPanelRangeCheck(true);
    EXPECT_TRUE(PanelRangeCheck());
}

TEST_F(PanelFixture, ShowingAPanelForgetsSelectionRangeAndModification)
{
    state.CurrentMarker = first;
    state.SelectedBin = a;
    state.SelectedBins = {a, b};
    state.Range = {10, 1, 50, 100};
    state.BinUnderPointer = c;
    state.SetModified(true, false);
    state.RecordDragStart(first);
    std::vector<bool> reported;
    // Installed after SetModified(true), so the list holds only the report made by SetPanel.
    state.OnModifiedChanged = [&](bool modified, bool) { reported.push_back(modified); };

    // The same panel is passed again: the reset must happen even though the pointer does not
    // change.
    state.SetPanel(&panel);

    EXPECT_EQ(state.CurrentMarker, nullptr);
    EXPECT_EQ(state.SelectedBin, nullptr);
    EXPECT_TRUE(state.SelectedBins.empty());
    EXPECT_FALSE(state.HasRange());
    EXPECT_EQ(state.BinUnderPointer, nullptr);
    EXPECT_FALSE(state.IsModified());
    EXPECT_FALSE(state.CanUndoDrag());
    EXPECT_EQ(reported, std::vector<bool>{false});
}

TEST_F(PanelFixture, OnlyTheCurrentMarkersElementsAreActive)
{
    // Without a current marker everything counts as active; choosing one narrows this to the
    // marker and its bins.
    EXPECT_TRUE(state.IsActive(first));
    EXPECT_TRUE(state.IsActive(c));
    state.CurrentMarker = first;
    EXPECT_TRUE(state.IsActive(first));
    EXPECT_TRUE(state.IsActive(a));
    EXPECT_FALSE(state.IsActive(second));
    EXPECT_FALSE(state.IsActive(c));
    // The cast picks the overload for bins, as a bare nullptr would fit markers as well.
    EXPECT_FALSE(state.IsActive(static_cast<const St_Allele *>(nullptr)));
}

TEST_F(PanelFixture, ForgettingAMarkerDropsEveryReferenceToItAndItsBins)
{
    state.CurrentMarker = first;
    state.MarkerUnderPointer = first;
    state.ActiveMarkerUnderPointer = first;
    state.SelectedBin = b;
    state.BinUnderPointer = a;
    // The other marker's bin stands between the two that must go, so the result shows that the
    // list is filtered and not simply cleared.
    state.SelectedBins = {a, c, b};
    state.RecordDragStart(first);

    state.ForgetMarker(first);

    EXPECT_EQ(state.CurrentMarker, nullptr);
    EXPECT_EQ(state.MarkerUnderPointer, nullptr);
    EXPECT_EQ(state.ActiveMarkerUnderPointer, nullptr);
    EXPECT_EQ(state.SelectedBin, nullptr);
    EXPECT_EQ(state.BinUnderPointer, nullptr);
    EXPECT_EQ(state.SelectedBins, std::vector<St_Allele *>{c});
    EXPECT_FALSE(state.CanUndoDrag());
}

TEST_F(PanelFixture, NotificationsReachTheOwner)
{
    std::vector<ClLocus *> changed;
    std::vector<St_Allele *> selected;
    std::vector<std::pair<bool, bool>> modified;
    state.OnMarkerChanged = [&](ClLocus *m) { changed.push_back(m); };
    state.OnBinSelected = [&](St_Allele *bin) { selected.push_back(bin); };
    state.OnModifiedChanged = [&](bool m, bool r) { modified.emplace_back(m, r); };

    state.MarkerChanged(second);
    state.SelectBin(c);
    state.SetModified(true, false);

    EXPECT_EQ(changed, std::vector<ClLocus *>{second});
    EXPECT_EQ(selected, std::vector<St_Allele *>{c});
    EXPECT_EQ(state.SelectedBin, c);
    EXPECT_EQ(modified, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_TRUE(state.IsModified());
}

TEST_F(PanelFixture, UndoOfADragRestoresTheMarkersAndBinsBounds)
{
    float lower = 0, upper = 0;
    first->GetRange(lower, upper);
    state.RecordDragStart(first);
    // Moves the bins from 100 and 104 to 103.5 and 107.5; the next line changes a width too, so
    // the undo has to restore more than positions.
    first->ShiftBins(3.5f);
    a->Left_Binning = 1.2f;
    std::vector<ClLocus *> changed;
    state.OnMarkerChanged = [&](ClLocus *m) { changed.push_back(m); };

    ASSERT_TRUE(state.CanUndoDrag());
    EXPECT_TRUE(state.UndoDrag());

    EXPECT_FLOAT_EQ(first->LowerBoundary, lower);
    EXPECT_FLOAT_EQ(first->UpperBoundary, upper);
    EXPECT_FLOAT_EQ(a->Size, 100);
    EXPECT_FLOAT_EQ(a->DefSize, 100);
    // AddBin sets no widths, so 0.5 is the value a new bin starts with.
    EXPECT_FLOAT_EQ(a->Left_Binning, 0.5f);
    EXPECT_FLOAT_EQ(b->Size, 104);
    // Nothing else in this test sets the flag, so it is the undo itself that marks the panel as
    // modified.
    EXPECT_TRUE(state.IsModified());
    EXPECT_EQ(changed, std::vector<ClLocus *>{first});
    EXPECT_FALSE(state.UndoDrag()) << "one undo per drag";
}

TEST_F(PanelFixture, UndoIsRefusedOnceTheDraggedElementsAreGone)
{
    state.RecordDragStart(second);
    second->ShiftBins(1);
    // A bin deleted behind the state's back (no ForgetBin): the undo must
    // notice that the recorded bin is no longer in its marker.
    second->DeleteBin(d);
    EXPECT_FALSE(state.CanUndoDrag());
    EXPECT_FALSE(state.UndoDrag());
    // The shift took this bin from 150 to 151, and a refused undo must leave it there instead of
    // restoring half of the marker.
    EXPECT_FLOAT_EQ(c->Size, 151);

    state.RecordDragStart(first);
    // Here the whole marker leaves the panel, so the undo has to look it up in the panel's list
    // before using it.
    panel.Loci.Delete(first);
    EXPECT_FALSE(state.CanUndoDrag());
}

} // namespace
