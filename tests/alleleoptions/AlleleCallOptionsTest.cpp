// The allele-call options of a recall: modes, enabling, the panel rule and the
// score checks.
#include "alleleoptions/AlleleOptionsFixture.h"
#include "editors/alleleoptions/AlleleCallOptions.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

TEST(AlleleCallOptions, EachCommandShowsItsModeAndWhatItMayChange)
{
    // The fixture puts the Identifiler panel in the library as well as in the project, so the
    // state can find the project's panel by name in each round.
    AlleleOptionsFixture f;
    struct Case {
        int mode;
        const char *caption;
        bool panelList, byMarker, byDyes, byMarkerEnabled, byDyesEnabled;
    };
    // PanelList is on for rmAllSamples alone. The marker and dyes commands tick their own choice
    // and lock the other one, while the three sample commands leave both choices open and
    // unticked.
    const Case cases[] = {
        {rmCurrentSample, "Recall Allele - Current Sample", false, false, false, true, true},
        {rmOpenedSamples, "Recall Allele - Opened Samples", false, false, false, true, true},
        {rmAllSamples, "Recall Allele - All Samples", true, false, false, true, true},
        {rmMarker, "Recall Allele - Call the Marker", false, true, false, true, false},
        {rmDyes, "Recall Allele - Call the Dyes", false, false, true, false, true},
    };
    for (const Case &c : cases) {
        // The default record carries mode 0, so CallBy starts off even for the marker and dyes
        // commands, as the check below confirms.
        ClAlleleCallOptionsState state(&f.settings, &f.samples, c.mode, St_RecallAlleleOption());
        EXPECT_EQ(state.Caption(), c.caption);
        EXPECT_EQ(state.PanelListEnabled, c.panelList) << c.caption;
        EXPECT_EQ(state.ByMarker, c.byMarker) << c.caption;
        EXPECT_EQ(state.ByDyes, c.byDyes) << c.caption;
        EXPECT_EQ(state.ByMarkerEnabled, c.byMarkerEnabled) << c.caption;
        EXPECT_EQ(state.ByDyesEnabled, c.byDyesEnabled) << c.caption;
        EXPECT_FALSE(state.CallBy);
        EXPECT_EQ(state.PanelNames[static_cast<size_t>(state.PanelIndex)], f.settings.Panel.GetPanelName());
        // Entry 0 is the "NONE" row, so a panel found by name must have a higher index.
        EXPECT_GT(state.PanelIndex, 0);
        EXPECT_EQ(state.MarkerNames.size(), 16u);
    }
}

TEST(AlleleCallOptions, TheProjectsPanelChangesOnlyWhenAnotherIsChosen)
{
    AlleleOptionsFixture f;
    // The name still matches the library entry, so reloading the panel by name would silently lose
    // this 42. It serves as the marker for an untouched panel.
    f.settings.Panel.Loci.GetItem(0)->LowerBoundary = 42; // adjusted to the ladder
    // A recall of the current sample keeps the adjusted panel.
    ClAlleleCallOptionsState current(&f.settings, &f.samples, rmCurrentSample, St_RecallAlleleOption());
    St_RecallAlleleOption record;
    current.Apply(record);
    EXPECT_EQ(f.settings.Panel.Loci.GetItem(0)->LowerBoundary, 42);
    // CallBy was never switched on, so the record keeps mode 0.
    EXPECT_EQ(record.Mode, 0);

    // A project panel without a namesake in the library stays too.
    f.settings.Panel.PanelName = "From another lab";
    // The state is built after the rename because it looks up the panel name on construction. With
    // no match it falls back to index 0, the same index that "NONE" has, so Apply must tell a
    // failed lookup from a deliberate choice.
    ClAlleleCallOptionsState all(&f.settings, &f.samples, rmAllSamples, St_RecallAlleleOption());
    EXPECT_EQ(all.PanelIndex, 0);
    all.Apply(record);
    EXPECT_EQ(f.settings.Panel.GetPanelName(), "From another lab");
    EXPECT_EQ(f.settings.Panel.Loci.GetCount(), 16);

    // Choosing "NONE" on purpose empties it.
    f.settings.Panel.PanelName = GetPanelManager().GetItem(0)->GetPanelName();
    // The library's name is put back first, so this state starts on a real entry and the later
    // move to 0 counts as a change.
    ClAlleleCallOptionsState chosen(&f.settings, &f.samples, rmAllSamples, St_RecallAlleleOption());
    chosen.SelectPanel(1);
    EXPECT_EQ(chosen.MarkerNames.size(), 16u);
    // Selecting refills the marker list at once, from 16 names to none, but it is Apply that the
    // test relies on to empty the project's panel.
    chosen.SelectPanel(0);
    EXPECT_TRUE(chosen.MarkerNames.empty());
    chosen.Apply(record);
    EXPECT_EQ(f.settings.Panel.Loci.GetCount(), 0);
}

TEST(AlleleCallOptions, ScoresMarkersAndDyesOfTheRecord)
{
    AlleleOptionsFixture f;
    St_RecallAlleleOption in;
    in.Mode = 1;
    in.Marker = f.settings.Panel.FindLocus("TH01");
    // Dye index 4 is cleared here to show later that a flag the project cannot use passes through
    // Apply unchanged.
    in.DyeFlags[4] = 0;
    ClAlleleCallOptionsState state(&f.settings, &f.samples, rmMarker, in);
    EXPECT_TRUE(state.CallBy);
    EXPECT_EQ(state.MarkerNames[static_cast<size_t>(state.MarkerIndex)], "TH01");
    EXPECT_FALSE(state.DyeEnabled[4]); // a 4-dye project
    state.ConfirmText = "7,5";
    // The result is the index of the score that cannot be read, here 1 for ConfirmText with its
    // decimal comma, and -1 once every score can be read.
    EXPECT_EQ(state.InvalidScore(), 1);
    state.ConfirmText = "8.5";
    EXPECT_EQ(state.InvalidScore(), -1);
    St_RecallAlleleOption out = in;
    state.Apply(out);
    EXPECT_EQ(out.Mode, 1);
    EXPECT_EQ(out.GetMarker(), f.settings.Panel.FindLocus("TH01"));
    // Calling by marker yields no dye list, although the record still holds its dye flags.
    EXPECT_EQ(out.GetDyes(), nullptr);
    EXPECT_FLOAT_EQ(f.settings.Options.ConfirmScore, 8.5f);

    ClAlleleCallOptionsState dyes(&f.settings, &f.samples, rmDyes, in);
    dyes.CallBy = true;
    dyes.DyeDown[1] = false;
    // The same record is reused, so this Apply must also withdraw the marker left by the previous
    // one; GetMarker returning null shows that it does.
    dyes.Apply(out);
    ASSERT_NE(out.GetDyes(), nullptr);
    EXPECT_EQ(out.DyeFlags[1], 0);
    EXPECT_EQ(out.DyeFlags[4], 0); // the orange flag as it came in
    EXPECT_EQ(out.GetMarker(), nullptr);
}
