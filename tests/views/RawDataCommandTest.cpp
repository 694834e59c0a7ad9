// The raw-data commands of the stage toolbar on the real Identifiler runs:
// each changes every sample's traces exactly as the sample layer does on its
// own, and marks the project modified.

#include "ViewFixtures.h"
#include "model/sample/ProjectHooks.h"
#include "settings/FragConfig.h"
#include "views/core/RawDataCommands.h"

#include <gtest/gtest.h>

namespace {

bool SameTraces(const DynMatrix &a, const DynMatrix &b)
{
    if (a.GetRowCount() != b.GetRowCount() || a.GetColCount() != b.GetColCount())
        return false;
    for (int r = 0; r < a.GetRowCount(); ++r)
        for (int c = 0; c < a.GetColCount(); ++c)
            if (a.At(r, c) != b.At(r, c))
                return false;
    return true;
}

class RawDataCommands : public ::testing::Test {
protected:
    void SetUp() override { LoadIdentifilerSamples(samples); }
    ClSampleArray samples;
};

} // namespace

TEST_F(RawDataCommands, MatchTheSampleLayerAndMarkTheProjectModified)
{
    struct Case {
        En_RawDataCommand command;
        void (*alone)(ClMatrixData &, const ClSample &);
    };
    const Case cases[] = {
        {En_RawDataCommand::SpikeRemoval, [](ClMatrixData &l, const ClSample &) { l.RemoveSpikes(); }},
        {En_RawDataCommand::Smooth, [](ClMatrixData &l, const ClSample &) { l.SmoothData(75, true); }},
        {En_RawDataCommand::Baseline, [](ClMatrixData &l, const ClSample &) { l.SubtractBaseline(); }},
        {En_RawDataCommand::RefineMatrix, [](ClMatrixData &l, const ClSample &) { l.RefineMatrix(true); }},
        {En_RawDataCommand::Saturation,
         [](ClMatrixData &l, const ClSample &s) {
             std::vector<ST_SaturatePeak> a;
             std::vector<ST_PeakUnderSaturate> b;
             l.RepairSaturation(s.Status.StandardDye, a, b);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.command));
        std::vector<ClMatrixData> expected;
        for (int i = 0; i < samples.GetCount(); ++i) {
            expected.push_back(samples.GetItem(i)->RawData);
            c.alone(expected.back(), *samples.GetItem(i));
        }
        const ClMatrixData before = samples.GetItem(3)->RawData;
        ModifiedCounter modified;
        EXPECT_EQ(RunRawDataCommand(samples, 0, c.command), 4);
        EXPECT_EQ(modified.count, 1);
        for (int i = 0; i < samples.GetCount(); ++i)
            EXPECT_TRUE(SameTraces(samples.GetItem(i)->RawData.Traces, expected[i].Traces)) << i;
        // A run without spikes or saturated peaks keeps its traces.
        if (c.command != En_RawDataCommand::Saturation && c.command != En_RawDataCommand::SpikeRemoval) {
            EXPECT_FALSE(SameTraces(before.Traces, samples.GetItem(3)->RawData.Traces));
        }
    }
}

TEST_F(RawDataCommands, SecondDerivativeMarksTheProjectModified)
{
    const DynMatrix before = samples.GetItem(0)->RawData.Traces;
    ModifiedCounter modified;
    EXPECT_EQ(RunRawDataCommand(samples, 0, En_RawDataCommand::Derivative), 4);
    // A later save would store the derivative as the raw data: the project
    // must say it changed.
    EXPECT_EQ(modified.count, 1);
    const DynMatrix &after = samples.GetItem(0)->RawData.Traces;
    EXPECT_FALSE(SameTraces(before, after));
    EXPECT_EQ(after.At(2, 100), std::max(0.0f, 2 * before.At(2, 100) - before.At(2, 96) - before.At(2, 104)));
    EXPECT_EQ(after.At(2, 3), before.At(2, 3));
    // Sized stages have no derivative command.
    modified.count = 0;
    EXPECT_EQ(RunRawDataCommand(samples, 1, En_RawDataCommand::Derivative), 0);
    EXPECT_EQ(modified.count, 0);
}

TEST_F(RawDataCommands, ManualPullUp)
{
    ScopedValue table(FragConfig.PullupCoeficient);
    ResetManualPullUpDye();
    ModifiedCounter modified;
    const DynMatrix before = samples.GetItem(1)->RawData.Traces;
    int askedDye = -1;
    // Cancel: nothing changes but the project counts as modified.
    EXPECT_FALSE(RunManualPullUp(samples, 0, [&](int &dye, ClMatrix<float> &m, bool &full) {
        askedDye = dye;
        EXPECT_EQ(m.GetRowCount(), 5);
        EXPECT_TRUE(full);
        m.At(0, 1) = 0.5f;
        return false;
    }));
    EXPECT_EQ(askedDye, 4); // the first sample's standard dye
    EXPECT_EQ(modified.count, 1);
    EXPECT_EQ(FragConfig.PullupCoeficient[0][1], 0);
    EXPECT_TRUE(SameTraces(before, samples.GetItem(1)->RawData.Traces));
    // OK in single-dye mode: dye 1 loses 10 % of dye 0; the dye and the
    // coefficients are kept for the next time.
    ClMatrixData expected = samples.GetItem(1)->RawData;
    ClMatrix<float> coefficients(5, 5, 0);
    coefficients.At(0, 0) = 0.1f;
    expected.RemovePullUp(1, coefficients, false);
    EXPECT_TRUE(RunManualPullUp(samples, 0, [&](int &dye, ClMatrix<float> &m, bool &full) {
        dye = 1;
        full = false;
        m = coefficients;
        return true;
    }));
    EXPECT_EQ(modified.count, 2);
    EXPECT_TRUE(SameTraces(expected.Traces, samples.GetItem(1)->RawData.Traces));
    EXPECT_FLOAT_EQ(FragConfig.PullupCoeficient[0][0], 0.1f);
    RunManualPullUp(samples, 0, [&](int &dye, ClMatrix<float> &, bool &) {
        askedDye = dye;
        return false;
    });
    EXPECT_EQ(askedDye, 1);
}

TEST(RawDataCommandsEmpty, NoSamplesNoChange)
{
    ClSampleArray samples;
    ModifiedCounter modified;
    EXPECT_EQ(RunRawDataCommand(samples, 0, En_RawDataCommand::Smooth), 0);
    EXPECT_FALSE(RunManualPullUp(samples, 0, [](int &, ClMatrix<float> &, bool &) { return true; }));
    EXPECT_EQ(modified.count, 0);
}
