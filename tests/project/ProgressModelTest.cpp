/*
 * Checks the progress model without a window: its log lines, bar position, button caption, cancel
 * state and timing. An operation begins with Start, collects lines through AddEvent and EndEvent,
 * and may be cancelled by a press followed by a release. A settable clock makes the timing exact,
 * and the last test covers the cursor guard, whose hooks are shared by the whole class.
 */
#include "app/project/ProgressModel.h"

#include <gtest/gtest.h>

namespace {

struct FakeClock {
    uint32_t now = 1000;
    ClProgressModel::TClock Clock()
    {
        // The returned function captures this object by pointer, so the clock has to outlive the
        // model that uses it.
        return [this] { return now; };
    }
};

TEST(ProgressModel, StartResetsTheOperation)
{
    FakeClock clock;
    ClProgressModel model(clock.Clock());
    // The first operation is left cancelled, finished and with a filled log, so the checks after
    // the second Start show that each of these is reset.
    model.Start("First", true);
    model.AddEvent("a line", 40);
    model.CancelMouseDown();
    model.CancelMouseUp();
    model.ShowEventLog();
    ASSERT_EQ(model.ButtonCaption(), "&Ok");

    model.Start("Load Project", false);
    EXPECT_EQ(model.Caption(), "Load Project");
    EXPECT_EQ(model.State(), 0);
    EXPECT_EQ(model.Position(), 0);
    EXPECT_TRUE(model.Lines().empty());
    EXPECT_EQ(model.ButtonCaption(), "&Cancel");
    EXPECT_FALSE(model.IsCancelEnabled());
}

TEST(ProgressModel, EndEventAppendsAColouredStatus)
{
    struct Case {
        bool success;
        std::string status;
        std::string shown;
        En_LogColour colour;
    };
    const Case cases[] = {
        {true, "", "step...Completed.", En_LogColour::Blue},
        {false, "", "step...Failed.", En_LogColour::Red},
        {false, "User canceled!", "step...User canceled!", En_LogColour::Red},
    };
    // An empty status falls back to "Completed." or "Failed." by the success flag, while a given
    // text is shown as it stands.
    for (const Case &c : cases) {
        ClProgressModel model;
        model.Start("t", true);
        model.AddEvent("step", 10);
        model.EndEvent(c.success, c.status);
        ASSERT_EQ(model.Lines().size(), 1u);
        EXPECT_EQ(model.Lines()[0].Shown(), c.shown);
        EXPECT_EQ(model.Lines()[0].StatusColour, c.colour);
    }
}

TEST(ProgressModel, AddEventMovesTheBarOnlyForAPercentAndCanReplaceTheLastLine)
{
    ClProgressModel model;
    model.Start("t", true);
    model.AddEvent("one", 30);
    // A percent of -1 adds the line but leaves the bar at 30. Below, the false argument overwrites
    // the last line, so the count stays at two.
    model.AddEvent("two", -1);
    EXPECT_EQ(model.Position(), 30);
    model.AddEvent("two, changed", 50, false);
    ASSERT_EQ(model.Lines().size(), 2u);
    EXPECT_EQ(model.Lines()[1].Text, "two, changed");
    EXPECT_EQ(model.Position(), 50);
}

TEST(ProgressModel, ElapsedTimeLeavesPausesOut)
{
    struct Case {
        uint32_t ms;
        const char *text;
    };
    // Hundredths are cut off and not rounded: 999 ms gives 0.99s, not 1.00s.
    for (const Case &c : {Case{1050, "Analysis Time: 1.05s."}, Case{1500, "Analysis Time: 1.50s."},
                          Case{999, "Analysis Time: 0.99s."}, Case{83050, "Analysis Time: 83.05s."}})
        EXPECT_EQ(ClProgressModel::ElapsedTimeText(c.ms), c.text);

    FakeClock clock;
    ClProgressModel model(clock.Clock());
    model.Start("t", true);
    // 500 ms before the pause and 550 ms after it make 1050 ms, shown as 1.05s. The 20000 ms
    // between pause and resume must not count.
    clock.now += 500;
    model.PauseTiming();
    clock.now += 20000;
    model.ResumeTiming();
    clock.now += 550;
    model.AddEvent("done", 100);
    model.AddElapsedTime();
    EXPECT_EQ(model.Lines().back().Text, "Analysis Time: 1.05s.");
}

TEST(ProgressModel, OnlyAPressAndReleaseOfCancelCancels)
{
    ClProgressModel model;
    model.Start("t", true);
    model.CancelMouseUp();
    EXPECT_FALSE(model.IsCancelled());
    model.CancelMouseDown();
    model.CancelMouseUp();
    EXPECT_TRUE(model.IsCancelled());
    EXPECT_EQ(model.State(), -1);
}

TEST(HourglassGuard, RestoresTheCursorOnEveryWayOut)
{
    int depth = 0;
    ClRunCursorSetup::SetCursorHooks([&] { ++depth; }, [&] { --depth; });
    try {
        ClRunCursorSetup guard;
        EXPECT_EQ(depth, 1);
        // Leaving by an exception must still run the guard's destructor, which brings the depth
        // from 1 back to 0.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(depth, 0);
    ClRunCursorSetup::SetCursorHooks({}, {});
}

} // namespace
