// The print settings records and the logic of their setup dialogs.
#include "reports/print/PrintOptions.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

// Checks how print options pass through the settings store and through the states behind the setup
// dialogs. A dialog state is a working copy: Load fills it from an option record, the click
// methods adjust which choices are set and enabled, and Store writes it back, limiting numbers to
// their range. FragConfig.Print and the record behind MLPAPrintOption() are shared by the whole
// process, so the tests that change them restore the defaults at the end.
TEST(SamplePrintOption, TheStoredPartTravelsThroughTheSettingsStore)
{
    St_SamplePrintOption option;
    option.PrintType = 1;
    option.ShowDye[3] = false;
    option.GroupedByDye = true;
    option.ChartHeight = 60;
    option.XMin = 100; // run-only, not stored
    option.StoreStored();
    EXPECT_EQ(FragConfig.Print.PrintType, 1);
    EXPECT_FALSE(FragConfig.Print.IsShowDye[3]);
    St_SamplePrintOption loaded;
    FragConfig.Print.ChartHeight = 0; // a damaged value is clamped to the dialog's range
    loaded.LoadStored();
    EXPECT_EQ(loaded.PrintType, 1);
    EXPECT_FALSE(loaded.ShowDye[3]);
    EXPECT_TRUE(loaded.GroupedByDye);
    // The stored 0 is raised to 10, the lower end of the range; the dialog test below meets the
    // upper end, where 500 becomes 100.
    EXPECT_EQ(loaded.ChartHeight, 10);
    EXPECT_EQ(loaded.XMin, -1);
    FragConfig.Print = {};
}

TEST(ReportSetupDialog, ChartOverlayClearsTheNormalOnlyChoices)
{
    St_SamplePrintOption option;
    option.DyeCount = 4;
    option.PrintTypeChoice = false;
    St_ReportSetupState state;
    state.Load(option);
    EXPECT_TRUE(state.DyeEnabled[3]);
    // Four dyes enable the indexes 0 to 3, so index 4 is the first one switched off.
    EXPECT_FALSE(state.DyeEnabled[4]);
    EXPECT_FALSE(state.Option.PrintTypeChoice);
    EXPECT_TRUE(state.PeakTableEnabled);
    state.PrintTypeClicked(1);
    EXPECT_FALSE(state.Option.ShowPeakTable || state.Option.LabelDyesAndPeakNums || state.Option.PrintPrjComments);
    EXPECT_FALSE(state.PeakTableEnabled || state.DyeAndNumEnabled || state.CommentsOnEachPageEnabled);
    // Going back enables the boxes again but does not restore their ticks, which is why
    // ShowPeakTable is still false after Store.
    state.PrintTypeClicked(0);
    EXPECT_TRUE(state.PeakTableEnabled && state.DyeAndNumEnabled);
    state.PrintCommentsClicked(true);
    EXPECT_TRUE(state.CommentsOnEachPageEnabled);
    state.Option.ChartHeight = 500;
    state.Store(option, 1);
    EXPECT_EQ(option.Action, 1);
    EXPECT_EQ(option.PrintType, 0);
    EXPECT_EQ(option.ChartHeight, 100);
    EXPECT_FALSE(option.ShowPeakTable);
}

TEST(MLPAPrintOption, DefaultsSharedSwitchesAndTheDialogState)
{
    St_MLPAPrintOption &option = MLPAPrintOption();
    EXPECT_EQ(option.SampleMode, 0);
    EXPECT_EQ(option.ProbeOrder, 1);
    EXPECT_EQ(option.MaxSyntheticSamples, 10);
    EXPECT_FALSE(*option.PrintStatistics);
    option.Samples.Resize(2);
    EXPECT_EQ(option.Samples[1].Text, "");
    EXPECT_FALSE(option.Samples[1].Selected);
    EXPECT_THROW(option.Samples[2], std::out_of_range);
    // The index is signed and checked at both ends.
    EXPECT_THROW(option.Samples[-1], std::out_of_range);
    option.Samples[0].Text = "A01.fsa";

    St_MLPAPrintDialogState state;
    state.Load(option);
    EXPECT_FALSE(state.SyntheticEnabled); // the reference is not the synthetic sample
    EXPECT_FALSE(state.ListSynthetic);
    state.ListSynthetic = true;
    state.PrintStatistics = true;
    state.SampleFlags[1] = true;
    state.MaxSynthetic = 80;
    state.Store(option, 0);
    EXPECT_TRUE(option.ListSyntheticSamples); // kept as it was, not taken from the box
    EXPECT_EQ(option.OutputMode, 0);
    EXPECT_TRUE(option.Samples[1].Selected);
    EXPECT_EQ(option.MaxSyntheticSamples, 50);
    St_MLPAPrintOption other;
    // PrintStatistics is a pointer to shared storage, so the value stored through option shows in
    // a new record.
    EXPECT_TRUE(*other.PrintStatistics); // one switch for every record
    *other.PrintStatistics = false;

    option.SyntheticReference = true;
    state.Load(option);
    EXPECT_TRUE(state.SyntheticEnabled && state.ListSynthetic);
    state.ListSynthetic = false;
    state.Store(option, 1);
    EXPECT_FALSE(option.ListSyntheticSamples);
    EXPECT_EQ(option.OutputMode, 1);
    // A fresh record resets the fields, but not the shared switch, which was therefore set back
    // separately above.
    option = St_MLPAPrintOption();
}
