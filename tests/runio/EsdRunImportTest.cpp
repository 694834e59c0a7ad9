/*
 * Runs the ESD import against a scripted reader component, so that no real one is needed.
 * CompleteRun supplies a run in which everything can be read; a test changes one aspect of it and
 * hands it to Import, which sets up the message recorder and the scripted reader, calls
 * EsdRunImport and returns the result, the record, the matrix and the messages shown. The
 * expectations separate failures that end the import from those that only leave some fields
 * unfilled.
 */
#include "model/io/EsdRunImport.h"

#include "platform/messages/Messages.h"
#include "runio/ScriptedCorvatine.h"

#include <gtest/gtest.h>

using corvatine::ClVariant;

namespace {

// The baseline the tests vary. It sets no extended "PLATE ID", so the plate name comes from the
// plateId property unless a test adds that key.
St_ScriptedRun CompleteRun()
{
    St_ScriptedRun run;
    run.numScanLines = 3;
    run.runTime = 42.5f;
    run.numRows = 8;
    run.version = 2.25f;
    run.numCaps = 96;
    run.runStartTime = 1000000000;
    run.runStopTime = 1000003600;
    run.instId = L"INST-7";
    run.runId = L"RUN-1";
    run.buildNumber = L"b123";
    run.plateId = L"STDPLATE";
    run.extended[L"WELL ID"] = ClVariant::String(L"A01");
    run.extended[L"SAMPLE NAME"] = ClVariant::String(L"Sample \u00e9");
    run.extended[L"BAR CODE"] = ClVariant::String(L"BC9");
    run.extended[L"MACHINE ID"] = ClVariant::String(L"MB1000");
    for (int n = 1; n <= 4; ++n) {
        run.extended[L"CHEMISTRY.CHANNEL" + std::to_wstring(n) + L".DYE"] =
            ClVariant::String(L"Dye" + std::to_wstring(n));
        // The string is indexed from zero while channels count from one: channel 1 gets A and
        // channel 4 gets T.
        run.extended[L"CHEMISTRY.CHANNEL" + std::to_wstring(n) + L".BASE"] =
            ClVariant::String(std::wstring(1, L"ACGT"[n - 1]));
    }
    run.length = 3;
    // Two channels hold floats and two hold unsigned integers, because the import scales the
    // former and takes the latter as they are.
    run.channels[0] = ClVariant::Floats({0.5f, 1.0f, 0.0f});
    run.channels[1] = ClVariant::UInt32s({1, 2, 3});
    // The first two values lie above the signed 32-bit range and would come out negative if they
    // were read as signed.
    run.channels[2] = ClVariant::UInt32s({0x80000000u, 0xFFFFFFFFu, 7});
    run.channels[3] = ClVariant::Floats({0.25f, 0.125f, 2.0f});
    return run;
}

struct ImportResult {
    bool ok;
    St_MBInfo info;
    ClMatrix<float> matrix;
    std::vector<St_ShownMessage> shown;
};

// The run is taken by reference because the scripted reader notes the number of reads and the path
// in it. The record is passed by value, so a test can preset fields and see which of them the
// import leaves alone.
ImportResult Import(St_ScriptedRun &run, St_MBInfo info = {})
{
    ClRecordingMessageSink sink;
    // The reader has to be in place before EsdRunImport is called; without one the import only
    // shows its "Cannot find" message and fails.
    ClScriptedCorvatine corvatine(run);
    ImportResult r{false, info, {}, {}};
    r.ok = EsdRunImport("/runs/plate 1/A01.esd", r.info, r.matrix);
    // Copied while the recorder is still alive. An exception from the import skips this line and
    // goes on to the test.
    r.shown = sink.shown;
    return r;
}

} // namespace

TEST(EsdRunImport, WithoutAReaderShowsOneMessageAndFails)
{
    // No scripted reader is created here, which is the condition under test.
    ClRecordingMessageSink sink;
    St_MBInfo info;
    ClMatrix<float> matrix;
    EXPECT_FALSE(EsdRunImport("/runs/x.esd", info, matrix));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Cannot find ESD/RSD component!");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
}

TEST(EsdRunImport, AFailingReadIsTriedOnceWithoutRegistration)
{
    St_ScriptedRun run = CompleteRun();
    run.readFails = true;
    const ImportResult r = Import(run);
    EXPECT_FALSE(r.ok);
    // Exactly one read: a failure leads straight to the message, without a second attempt.
    EXPECT_EQ(run.reads, 1);
    ASSERT_EQ(r.shown.size(), 1u);
    EXPECT_EQ(r.shown[0].text, "Cannot find ESD/RSD component!");
}

TEST(EsdRunImport, CompleteRunFillsRecordAndMatrix)
{
    St_ScriptedRun run = CompleteRun();
    const ImportResult r = Import(run);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.shown.empty());
    EXPECT_EQ(run.readPath, L"/runs/plate 1/A01.esd");
    EXPECT_EQ(r.info.NumScanLines, 3);
    EXPECT_FLOAT_EQ(r.info.RunTime, 42.5f);
    EXPECT_FLOAT_EQ(r.info.SleepTemperature, 13.5f);
    EXPECT_EQ(r.info.NumRows, 8);
    EXPECT_EQ(r.info.RunID, "RUN-1");
    EXPECT_FLOAT_EQ(r.info.Version, 2.25f);
    EXPECT_EQ(r.info.NumCaps, 96);
    EXPECT_EQ(r.info.RunStartTime, 1000000000);
    EXPECT_EQ(r.info.InstID, "INST-7");
    EXPECT_EQ(r.info.BuildNumber, "b123");
    EXPECT_EQ(r.info.PlateID, "STDPLATE");
    EXPECT_EQ(r.info.WellID, "A01");
    // U+00E9 arrives as the single byte 0xE9, so names are converted to Latin-1 and not to UTF-8,
    // which would take two bytes.
    EXPECT_EQ(r.info.SampleName, "Sample \xe9");
    EXPECT_EQ(r.info.BarCode, "BC9");
    EXPECT_EQ(r.info.MachineID, "MB1000");
    // The record counts from zero, so index 2 holds CHANNEL3.
    EXPECT_EQ(r.info.Dye[2], "Dye3");
    EXPECT_EQ(r.info.Base[3], "T");
    ASSERT_EQ(r.matrix.GetRowCount(), 4);
    ASSERT_EQ(r.matrix.GetColCount(), 3);
    // Float samples are multiplied by 8000 (0.5 gives 4000, 0.125 gives 1000), while integers keep
    // their value. The largest integer is compared at float precision.
    const float expected[4][3] = {{4000, 8000, 0}, {1, 2, 3}, {2147483648.0f, 4294967295.0f, 7}, {2000, 1000, 16000}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(r.matrix.At(c, i), expected[c][i]) << c << "," << i;
}

TEST(EsdRunImport, ExtendedPlateIdReplacesTheStandardOneOnlyWhenAString)
{
    const struct {
        const char *name;
        bool present;
        ClVariant value;
        const char *expected;
    } cases[] = {
        {"string", true, ClVariant::String(L"EXTPLATE"), "EXTPLATE"},
        {"absent", false, {}, "STDPLATE"},
        {"not a string", true, ClVariant::Int32(5), "STDPLATE"},
    };
    for (const auto &c : cases) {
        St_ScriptedRun run = CompleteRun();
        // The absent case must leave the key out altogether, since an empty value under it would
        // be a different situation.
        if (c.present)
            run.extended[L"PLATE ID"] = c.value;
        EXPECT_EQ(Import(run).info.PlateID, c.expected) << c.name;
    }
}

TEST(EsdRunImport, WithoutChemistryKeysDyeNamesStayEmpty)
{
    St_ScriptedRun run = CompleteRun();
    for (int n = 1; n <= 4; ++n) {
        run.extended.erase(L"CHEMISTRY.CHANNEL" + std::to_wstring(n) + L".DYE");
        run.extended.erase(L"CHEMISTRY.CHANNEL" + std::to_wstring(n) + L".BASE");
    }
    const ImportResult r = Import(run);
    ASSERT_TRUE(r.ok);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(r.info.Dye[i].empty());
        EXPECT_TRUE(r.info.Base[i].empty());
    }
}

TEST(EsdRunImport, AFailingPropertyEndsOnlyItsGroup)
{
    St_ScriptedRun run = CompleteRun();
    run.failingProperties = {"RunTime"};
    St_MBInfo caller;
    // Presets that no run would supply, to tell a field left alone from one that was overwritten.
    caller.RunTime = -1;
    caller.SleepTemperature = -2;
    caller.NumRows = -3;
    const ImportResult r = Import(run, caller);
    ASSERT_TRUE(r.ok);
    // The scan lines are read before RunTime and arrive. RunTime and the two fields after it in
    // the group keep the caller's values, and RunID, in a later group, is filled again.
    EXPECT_EQ(r.info.NumScanLines, 3);
    EXPECT_FLOAT_EQ(r.info.RunTime, -1);
    EXPECT_FLOAT_EQ(r.info.SleepTemperature, -2);
    EXPECT_EQ(r.info.NumRows, -3);
    EXPECT_EQ(r.info.RunID, "RUN-1");
    EXPECT_EQ(r.info.PlateID, "STDPLATE");
}

TEST(EsdRunImport, AFailingLookupEndsTheLookups)
{
    St_ScriptedRun run = CompleteRun();
    // This affects the extended values only, so the import still succeeds without well or dye
    // names.
    run.lookupFails = true;
    const ImportResult r = Import(run);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.info.WellID.empty());
    EXPECT_TRUE(r.info.Dye[0].empty());
}

TEST(EsdRunImport, ChannelArraysShorterOrLongerThanTheRun)
{
    St_ScriptedRun run = CompleteRun();
    // The run's length decides the column count: the six values are cut to four, the single value
    // is followed by zeros, and a channel with no usable array becomes a row of zeros.
    run.length = 4;
    run.channels[0] = ClVariant::UInt32s({1, 2, 3, 4, 5, 6});
    run.channels[1] = ClVariant::UInt32s({9});
    run.channels[2] = ClVariant::Int32(3); // neither floats nor integers
    run.channels[3] = ClVariant::Floats({});
    const ImportResult r = Import(run);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.matrix.GetColCount(), 4);
    const float expected[4][4] = {{1, 2, 3, 4}, {9, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.matrix.At(c, i), expected[c][i]) << c << "," << i;
}

TEST(EsdRunImport, RunsWithoutScansOrUnreadableScansFail)
{
    // A zero or negative length gives four rows without columns and a plain failure, with no
    // message shown.
    for (int32_t length : {0, -5}) {
        St_ScriptedRun run = CompleteRun();
        run.length = length;
        const ImportResult r = Import(run);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.matrix.GetRowCount(), 4);
        EXPECT_EQ(r.matrix.GetColCount(), 0);
        EXPECT_TRUE(r.shown.empty());
    }
    St_ScriptedRun run = CompleteRun();
    // One unreadable channel fails the import as a whole, unlike an array of the wrong type, which
    // only gives zeros.
    run.failingChannel = 2;
    EXPECT_FALSE(Import(run).ok);
}

TEST(EsdRunImport, AFailingScanDataReachesTheCaller)
{
    St_ScriptedRun run = CompleteRun();
    run.scanDataFails = true;
    // Unlike a failing read, this is not turned into a false result; callers have to expect the
    // exception.
    EXPECT_THROW(Import(run), corvatine::XComError);
}
