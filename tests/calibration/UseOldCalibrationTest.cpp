// The countdown of the use-old-calibration question, on a simulated clock.
#include "editors/calibration/UseOldCalibration.h"

#include <gtest/gtest.h>

// Runs the state behind the question without a dialog: Start arms the countdown, each Tick takes a
// second, and the tick that ends it answers true once.
TEST(UseOldCalibration, CountsDownThirtySecondsAndAnswersForAll)
{
    ClUseOldCalibrationState state(false);
    EXPECT_TRUE(state.CallAgain); // the first question offers calling again
    EXPECT_EQ(state.Caption(), "Use Old Calibration");
    state.Start();
    EXPECT_EQ(state.Caption(), "Use Old Calibration - Being closed in 30 seconds");
    int ticks = 0;
    while (!state.Tick())
        ASSERT_LT(++ticks, 100);
    // The loop counts only the ticks that answered false, which are 29; the closing tick makes 30.
    EXPECT_EQ(ticks + 1, 30);
    EXPECT_TRUE(state.ApplyToAll);
    EXPECT_FALSE(state.KeepOld());
    EXPECT_FALSE(state.Tick()); // stopped
}

TEST(UseOldCalibration, AKeyStopsTheCountdownAndCurrentAnswersForOneSample)
{
    ClUseOldCalibrationState state(true);
    EXPECT_FALSE(state.CallAgain);
    state.Start();
    for (int second = 0; second < 5; ++second)
        EXPECT_FALSE(state.Tick());
    // Five ticks were used up, 30 - 5 = 25.
    EXPECT_EQ(state.Caption(), "Use Old Calibration - Being closed in 25 seconds");
    state.Interact();
    EXPECT_EQ(state.Caption(), "Use Old Calibration");
    // Twice the full countdown, to show that Interact stopped it for good rather than starting it
    // again.
    for (int second = 0; second < 60; ++second)
        EXPECT_FALSE(state.Tick());
    state.ApplyToCurrent();
    EXPECT_FALSE(state.ApplyToAll);
    EXPECT_TRUE(state.KeepOld());
}
