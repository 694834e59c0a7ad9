/*
 * Exercises a sample through its life: loading by file extension, normalising the raw traces,
 * sizing state, names, type and disabling, and the SCF, BX1 and bin/peak exports. The fixture
 * resets the global settings that samples read, so the tests do not influence one another through
 * them. Real runs, small containers built in memory and a scripted MegaBACE reader serve as input.
 * Several tests write a file and load it back, so loader and exporter are checked against each
 * other. The last ones feed damaged, oversized and special files, and expect a refusal with a
 * reason.
 */
#include "model/sample/Sample.h"

#include "common/AbifTestTraces.h"
#include "common/FileSizeLimit.h"
#include "common/SpecialFiles.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "model/base/PointerArray.h"
#include "model/io/Abidata.h"
#include "model/io/Bx1_fileio.h"
#include "model/io/RunFileLimits.h"
#include "model/io/ScfFile.h"
#include "model/io/TextTrace.h"
#include "model/sample/ProjectHooks.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "runio/RunioTestUtil.h"
#include "runio/ScriptedCorvatine.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// Every test starts from the default values of the settings a sample reads
// (the identity channel orders) and restores what it found.
class SampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything is changed. The values are matched to St_Settings by position, so
        // this list, the defaults below and the struct must keep the same order.
        saved = {FragConfig.IsAutoAdjustChannel, FragConfig.ChannelColor_4, FragConfig.ChannelColor_5,
                 FragConfig.IsShowSampleNameInFileName, FragConfig.IsShowWellIDInFileName,
                 FragConfig.IsShowPlateIDInFileName, FragConfig.LADDER_ID, FragConfig.PC_ID, FragConfig.NC_ID};
        Apply({true, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, false, false, false, "LADDER", "-PC-", "-NC-"});
    }
    // The test framework calls this after a failed assertion too, so a test may change the
    // settings without restoring them itself.
    void TearDown() override { Apply(saved); }

    struct St_Settings {
        bool autoAdjust;
        std::vector<int> order4, order5;
        bool showName, showWell, showPlate;
        std::string ladder, pc, nc;
    };
    // Used both to set the defaults and to restore the saved values; a setting added to the struct
    // has to be assigned here as well.
    static void Apply(const St_Settings &s)
    {
        FragConfig.IsAutoAdjustChannel = s.autoAdjust;
        FragConfig.ChannelColor_4 = s.order4;
        FragConfig.ChannelColor_5 = s.order5;
        FragConfig.IsShowSampleNameInFileName = s.showName;
        FragConfig.IsShowWellIDInFileName = s.showWell;
        FragConfig.IsShowPlateIDInFileName = s.showPlate;
        FragConfig.LADDER_ID = s.ladder;
        FragConfig.PC_ID = s.pc;
        FragConfig.NC_ID = s.nc;
    }

    St_Settings saved;
    TempFolder temp;
};

// The first row sets the column count, so later rows may be shorter (their rest stays 0) but not
// longer. No rows give an empty matrix.
ClMatrix<float> Matrix(const std::vector<std::vector<float>> &rows)
{
    ClMatrix<float> m(int(rows.size()), rows.empty() ? 0 : int(rows[0].size()), 0.0f);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            m.At(int(r), int(c)) = rows[r][c];
    return m;
}

std::vector<float> Row(const ClMatrix<float> &m, int r)
{
    return std::vector<float>(m.GetRow(r), m.GetRow(r) + m.GetColCount());
}

// Dominant local maxima above the level: peaks that are the highest point
// within 20 scans on either side.
int CountPeaks(const float *trace, int length, float level)
{
    int peaks = 0;
    // The first and last scans lack a neighbour and never count.
    for (int i = 1; i + 1 < length; ++i) {
        // Strictly higher than the left neighbour but only not lower than the right one, so a flat
        // top counts once, at its left edge: 1, 5, 5, 1 has a single peak.
        if (trace[i] <= level || trace[i] <= trace[i - 1] || trace[i] < trace[i + 1])
            continue;
        bool dominant = true;
        // The window is clipped at both ends of the trace, and the loop stops at the first higher
        // point. Equal heights do not disqualify a peak.
        for (int k = std::max(0, i - 20); k <= std::min(length - 1, i + 20) && dominant; ++k)
            dominant = trace[k] <= trace[i];
        peaks += dominant;
    }
    return peaks;
}

} // namespace

TEST_F(SampleTest, ConstructionDefaults)
{
    ClSample s;
    // A new sample scores 0, which is different from the -1 that ResetAnalysis leaves behind.
    EXPECT_EQ(s.Status.SizeCallScore, 0);
    EXPECT_EQ(s.GetSizingQuality(), 0);
    EXPECT_EQ(s.SampleInfo.Lane, -1);
    EXPECT_EQ(s.SampleInfo.DyeCount, 0);
    EXPECT_EQ(s.GroupInfo.GroupNumber, -1);
    EXPECT_EQ(s.GroupInfo.ThirdKey, -1);
    EXPECT_EQ(s.Codis.Flag, 1);
    EXPECT_STREQ(s.Codis.Fields[3], "Convicted Offender");
    EXPECT_STREQ(s.Codis.Fields[5], "NOT SPECD");
    EXPECT_STREQ(s.Codis.Fields[6], "UNSPECIFIED");
    EXPECT_EQ(s.Panel, nullptr);
    // No data range exists until a file is loaded.
    EXPECT_EQ(s.RawData.DataStart, -1);
    EXPECT_EQ(s.RawData.Traces.GetRowCount(), 0);
    // The empty sample is one shared object, so its address can be used to recognise it.
    EXPECT_EQ(&GetEmptySample(), &GetEmptySample());
}

TEST_F(SampleTest, RealIdentifilerRunsLoadNormalised)
{
    // Matched to the run paths by position, as are the wells; a further run needs an entry in both
    // lists.
    const char *names[] = {"Ladder", "MIX05_pos", "MIX05_neg", "MIX05_A"};
    const char *wells[] = {"H10", "E10", "F10", "D9"};
    const std::vector<std::string> paths = IdentifilerRunPaths();
    for (size_t k = 0; k < paths.size(); ++k) {
        ClSample s;
        ASSERT_TRUE(s.LoadSampleFile(paths[k])) << s.GetLoadError();
        EXPECT_TRUE(s.GetLoadError().empty());
        const ClMatrix<float> &m = s.RawData.Traces.GetMatrix();
        ASSERT_EQ(m.GetRowCount(), 5);
        ASSERT_EQ(m.GetColCount(), 13450);
        EXPECT_EQ(s.Path, paths[k]);
        // For this format the name found in the file goes to SampleInfo.Name, and SampleName stays
        // empty, whereas an SCF load fills SampleName.
        EXPECT_TRUE(s.SampleName.empty());
        EXPECT_EQ(s.SampleInfo.Name, names[k]);
        EXPECT_EQ(s.SampleInfo.Well, wells[k]);
        EXPECT_EQ(s.SampleInfo.Machine, "3100_1465_027");
        EXPECT_EQ(s.SampleInfo.DyeCount, 5);
        // The size standard is the last of the five dyes, index 4.
        EXPECT_EQ(s.SampleInfo.StandardDye, 4);
        EXPECT_EQ(s.SampleInfo.ScanCount, 13450);
        EXPECT_EQ(FormatRunDate(s.SampleInfo.StartDate), "01/03/2005");
        EXPECT_EQ(FormatRunTime(s.SampleInfo.StartTime), "14:49:53");
        EXPECT_EQ(FormatRunTime(s.SampleInfo.EndTime), "16:02:17");
        EXPECT_EQ(s.Status.StandardDye, 4);
        EXPECT_EQ(s.GetFileType(), FileType_ABI);
        // The range starts at scan 150 and ends at the scan count.
        EXPECT_EQ(s.RawData.DataStart, 150);
        EXPECT_EQ(s.RawData.DataEnd, 13450);

        std::vector<std::string> keys, contents;
        for (const St_KeyContent &pair : s.SampleInfo.RunInformation) {
            keys.push_back(pair.Key);
            contents.push_back(pair.Content);
        }
        // The nine keys come in a fixed order and are present even when the run has no content for
        // them, as the empty strings below show.
        EXPECT_EQ(keys, (std::vector<std::string>{"Size Std File", "Analysis Parameter File", "Run Module File",
                                                  "Machine Modal", "Plate ID", "Plate Owner", "Run Name", "User",
                                                  "Result Group"}));
        EXPECT_EQ(contents, (std::vector<std::string>{"GSLIZ500-250POP6.szs", "GS500Analysis.gsp", "GS36_POP6_36min",
                                                      "3100", "", "", "", "", ""}));

        // Each channel is the raw trace lifted by its lowest value above -5000.
        const St_AbifTestRun raw = LoadAbifTestRun(paths[k]);
        for (int c = 0; c < 5; ++c) {
            // Starting from 0 means a channel without negative values is not moved. With a lowest
            // value of -12, a raw 3 must come out as 15.
            int lowest = 0;
            for (int16_t v : raw.channels[size_t(c)])
                if (v > -5000 && v < lowest)
                    lowest = v;
            // Comparing every 97th scan keeps the check short. A plain difference is enough here
            // because a channel scaled down to the 20000 limit would not match it.
            for (int i = 0; i < 13450; i += 97)
                ASSERT_EQ(m.At(c, i), float(raw.channels[size_t(c)][size_t(i)] - lowest)) << c << " " << i;
        }
        // The size-standard dye shows the standard's peaks: 16, or 14 when
        // the run starts too late for 35 and 50 bp.
        const int peaks = CountPeaks(m.GetRow(4), 13450, 500);
        EXPECT_TRUE(peaks == 16 || peaks == 14) << paths[k] << ": " << peaks << " peaks";
    }
}

TEST_F(SampleTest, FusionKitContainersFailAndTheListStaysAsItWas)
{
    ClPointerArray<ClSample> list; // stands in for the project's sample list
    ClSample *first = list.New();
    ASSERT_TRUE(first->LoadSampleFile(IdentifilerRunPaths()[0]));
    for (const char *name : {"PPF_1_FTA_A06_01.hid", "PPF_2_FTA_B06_02.hid", "PPF_ladder1_A12_01.hid"}) {
        ClSample *s = list.New();
        const bool loaded = s->LoadSampleFile(TestDataPath(std::string("runs/ppfusion/") + name));
        // The .hid extension has no reader of its own, so the file is tried as SCF, which explains
        // the reason expected below.
        EXPECT_FALSE(loaded) << name;
        EXPECT_NE(s->GetLoadError().find(name), std::string::npos);
        EXPECT_NE(s->GetLoadError().find("not an SCF file"), std::string::npos) << s->GetLoadError();
        // A failed load must leave neither path nor traces, or the caller could take the sample
        // for a loaded one.
        EXPECT_TRUE(s->Path.empty());
        EXPECT_EQ(s->RawData.Traces.GetRowCount(), 0);
        if (!loaded)
            list.Delete(s);
    }
    // Removing the failed samples must neither move nor change the one loaded first.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0), first);
    EXPECT_EQ(first->RawData.Traces.GetColCount(), 13450);
}

TEST_F(SampleTest, ExtensionChoosesTheReader)
{
    // One dye with three samples is about the smallest container that loads. The BX1 variant
    // differs in its magic and in the channel tag.
    const std::vector<uint8_t> abif = BuildContainer({Int16Entry("Dye#", 1, 1), ChannelEntry("DATA", 1, {1, 2, 3})});
    const std::vector<uint8_t> bx1 =
        BuildContainer({Int16Entry("Dye#", 1, 1), ChannelEntry("TRAC", 1, {1, 2, 3})}, "BX1F");
    ClScfFile scf;
    scf.SetSamples(3, 2);
    ASSERT_TRUE(scf.WriteScf(temp.File("s.scf")));
    const std::vector<uint8_t> scfBytes = ReadFileBytes(temp.File("s.scf"));
    // The last extension alone decides, in upper or lower case. ABIF bytes named run.fsa.bx1 fail
    // in the BX1 reading, and SCF bytes named run.fsa fail too, as the content is not used to
    // choose another reader. Unknown or missing extensions go to the SCF reader but are reported
    // as FileType_Other. The type 255 is a filler that is not compared.
    const struct {
        const char *name;
        const std::vector<uint8_t> *bytes;
        bool ok;
        uint8_t type;
        int rows;
    } cases[] = {
        {"run.FSA", &abif, true, FileType_ABI, 1},   {"run.fSa", &abif, true, FileType_ABI, 1},
        {"run.ab1", &abif, true, FileType_ABI, 1},   {"run.Abi", &abif, true, FileType_ABI, 1},
        {"run.bx1", &bx1, true, FileType_Other, 1},  {"run.BX1", &bx1, true, FileType_Other, 1},
        {"run.fsa.bx1", &abif, false, 255, 0},       {"run.scf", &scfBytes, true, FileType_SCF, 4},
        {"run.txt", &scfBytes, true, FileType_Other, 4}, {"noextension", &scfBytes, true, FileType_Other, 4},
        {"run.fsa", &scfBytes, false, 255, 0},
    };
    for (const auto &c : cases) {
        const std::string path = temp.File(c.name);
        WriteFileBytes(path, *c.bytes);
        ClSample s;
        EXPECT_EQ(s.LoadSampleFile(path), c.ok) << c.name << ": " << s.GetLoadError();
        EXPECT_EQ(s.RawData.Traces.GetRowCount(), c.rows) << c.name;
        if (c.ok) {
            EXPECT_EQ(s.GetFileType(), c.type) << c.name;
        }
        std::filesystem::remove(path);
    }
}

TEST_F(SampleTest, ScfLoadTakesTheFileNameAsSampleName)
{
    ClScfFile scf;
    scf.SetSamples(200, 2);
    // Only the T channel is filled. It becomes row 3, so its last sample must come back as 199 *
    // 10 = 1990.
    for (int i = 0; i < 200; ++i)
        scf.m_V3.samplesT2.GetData()[i] = uint16_t(i * 10);
    const std::string path = temp.File("trace one.scf");
    ASSERT_TRUE(scf.WriteScf(path));
    ClSample s;
    ASSERT_TRUE(s.LoadSampleFile(path));
    EXPECT_EQ(s.SampleName, "trace one.scf");
    EXPECT_EQ(s.GetSampleName(), "trace one.scf");
    EXPECT_EQ(s.Status.StandardDye, 3);
    EXPECT_EQ(s.RawData.DataStart, 150);
    EXPECT_EQ(s.RawData.DataEnd, 200);
    EXPECT_EQ(s.RawData.Traces.At(3, 199), 1990.0f);
    // The dye count stays 0 although four rows are loaded and row 3 is taken as the standard; code
    // that needs the number of channels must ask the matrix.
    EXPECT_EQ(s.SampleInfo.DyeCount, 0);
    EXPECT_EQ(s.GetFileType(), FileType_SCF);
}

TEST_F(SampleTest, NormalisationLiftsAndScales)
{
    // The lowest value above -5000 is cut to an integer before it is subtracted: -4999.7 counts as
    // -4999 and ends at -0.7. Lifting works per channel, scaling on the whole matrix: a highest
    // value of 40000 multiplies every channel by 20000 / 40000 = 0.5. The limit is compared after
    // truncation, so 20000.9 stays.
    const struct {
        const char *name;
        std::vector<std::vector<float>> in;
        std::vector<std::vector<float>> out;
    } cases[] = {
        {"lifted by the truncated lowest value", {{-4999.7f, 0, 10}}, {{-0.7f, 4999, 5009}}},
        {"values at or below -5000 do not count", {{-5000, -6000, 10}}, {{-5000, -6000, 10}}},
        {"each channel on its own", {{-3, 0}, {-1, 5}}, {{0, 3}, {0, 6}}},
        {"20000.9 truncates to 20000: not scaled", {{20000.9f, 1}}, {{20000.9f, 1}}},
        {"40000 halves every channel", {{40000, 100}, {2, 4}}, {{20000, 50}, {1, 2}}},
        {"5000 is not scaled up", {{5000, 1}}, {{5000, 1}}},
    };
    for (const auto &c : cases) {
        ClMatrix<float> m = Matrix(c.in);
        NormalizeRawTraces(m);
        for (size_t r = 0; r < c.out.size(); ++r)
            for (size_t i = 0; i < c.out[r].size(); ++i)
                EXPECT_NEAR(m.At(int(r), int(i)), c.out[r][i], 1e-3) << c.name << " " << r << "," << i;
    }
}

TEST_F(SampleTest, ChannelOrderFollowsTheSetting)
{
    // Channel i holds the single value i + 1, so the first column shows directly where each row
    // went.
    const auto rows = [](int n) {
        std::vector<std::vector<float>> r;
        for (int i = 0; i < n; ++i)
            r.push_back({float(i + 1)});
        return r;
    };
    const auto firstColumn = [](const ClMatrix<float> &m) {
        std::vector<float> v;
        for (int r = 0; r < m.GetRowCount(); ++r)
            v.push_back(m.At(r, 0));
        return v;
    };
    ClMatrix<float> m = Matrix(rows(5));
    NormalizeRawTraces(m);
    EXPECT_EQ(firstColumn(m), (std::vector<float>{1, 2, 3, 4, 5})) << "switch on: no reordering";

    FragConfig.IsAutoAdjustChannel = false;
    // A reversed table gives the same result whichever way it is read, so it cannot show the
    // direction; the four-channel table can.
    FragConfig.ChannelColor_5 = {4, 3, 2, 1, 0};
    // Row 0 (value 1) goes to place 1 and row 3 (value 4) to place 0, giving 4, 1, 2, 3. Reading
    // the table the other way would give 2, 3, 4, 1.
    FragConfig.ChannelColor_4 = {1, 2, 3, 0};
    m = Matrix(rows(5));
    NormalizeRawTraces(m);
    EXPECT_EQ(firstColumn(m), (std::vector<float>{5, 4, 3, 2, 1}));
    m = Matrix(rows(4));
    NormalizeRawTraces(m);
    EXPECT_EQ(firstColumn(m), (std::vector<float>{4, 1, 2, 3})) << "row i goes to place table[i]";
    // Tables exist for four and five channels only.
    m = Matrix(rows(6));
    NormalizeRawTraces(m);
    EXPECT_EQ(firstColumn(m), (std::vector<float>{1, 2, 3, 4, 5, 6})) << "6 channels keep their order";
}

TEST_F(SampleTest, MegaBaceRunsThroughTheReaderInterface)
{
    St_ScriptedRun run;
    run.length = 2;
    // Chosen to exceed 16 bits: the sample's scan count keeps the low half, 0x2345, as checked
    // below.
    run.numScanLines = 0x12345;
    run.version = 2.5f;
    run.numCaps = 96;
    run.buildNumber = L"B7";
    run.instId = L"I1";
    run.runId = L"R9";
    run.plateId = L"P3";
    run.runStartTime = 1104760193;
    run.runStopTime = 1104764537;
    run.extended[L"SAMPLE NAME"] = corvatine::ClVariant::String(L"mb sample");
    run.extended[L"WELL ID"] = corvatine::ClVariant::String(L"B02");
    run.extended[L"MACHINE ID"] = corvatine::ClVariant::String(L"MB4000");
    run.extended[L"BAR CODE"] = corvatine::ClVariant::String(L"X1");
    run.extended[L"CHEMISTRY.CHANNEL1.DYE"] = corvatine::ClVariant::String(L"FAM");
    // Channel c starts with (c + 1) * 100, which identifies it after reordering.
    for (int c = 0; c < 4; ++c)
        run.channels[c] = corvatine::ClVariant::UInt32s({uint32_t((c + 1) * 100), uint32_t((c + 1) * 1000)});

    const struct {
        bool automatic;
        std::vector<float> order; // first column of the rows after loading (halved)
    } cases[] = {{true, {100, 200, 150, 50}}, {false, {200, 50, 100, 150}}};
    // Automatic order takes the input channels 2, 4, 3, 1. With the switch off the table {1, 2, 3,
    // 0} applies instead, so channel 4 (400, halved to 200) moves to the front.
    for (const auto &c : cases) {
        FragConfig.IsAutoAdjustChannel = c.automatic;
        FragConfig.ChannelColor_4 = {1, 2, 3, 0};
        ClScriptedCorvatine corvatine(run);
        ClSample s;
        // The file is never created; the data comes from the scripted reader, and the path only
        // has to carry the extension, here in capitals.
        ASSERT_TRUE(s.LoadSampleFile(temp.File("A01.ESD")));
        const ClMatrix<float> &m = s.RawData.Traces.GetMatrix();
        ASSERT_EQ(m.GetRowCount(), 4);
        std::vector<float> first;
        for (int r = 0; r < 4; ++r)
            first.push_back(m.At(r, 0));
        EXPECT_EQ(first, c.order);
        EXPECT_EQ(s.GetFileType(), FileType_MegaBace);
        EXPECT_TRUE(s.IsMegaBace());
        EXPECT_EQ(s.SampleInfo.Name, "mb sample");
        EXPECT_EQ(s.SampleInfo.Well, "B02");
        EXPECT_EQ(s.SampleInfo.Machine, "MB4000");
        EXPECT_EQ(s.SampleInfo.DyeCount, 4);
        EXPECT_EQ(s.SampleInfo.StandardDye, 3);
        // One dye name is supplied, yet the list has four places. FAM stays first in both cases,
        // so the names do not follow the reordered rows.
        EXPECT_EQ(s.SampleInfo.DyeNames, (std::vector<std::string>{"FAM", "", "", ""}));
        EXPECT_EQ(s.SampleInfo.ScanCount, 0x2345);
        EXPECT_EQ(s.Status.StandardDye, 3);
        EXPECT_EQ(s.RawData.DataEnd, 2);
        St_RunDate date;
        St_RunTime time;
        // The expected times are worked out with the same split function, so no clock text is
        // written into the test.
        SplitTimeStamp(1104760193, date, time);
        EXPECT_EQ(FormatRunDate(s.SampleInfo.StartDate), FormatRunDate(date));
        EXPECT_EQ(FormatRunTime(s.SampleInfo.StartTime), FormatRunTime(time));
        std::vector<std::string> pairs;
        for (const St_KeyContent &p : s.SampleInfo.RunInformation)
            pairs.push_back(p.Key + "=" + p.Content);
        // The version is printed with two decimals, so 2.5 appears as 2.50.
        EXPECT_EQ(pairs, (std::vector<std::string>{"Version=2.50", "Build Number=B7", "Number of Capillaries=96",
                                                   "Bar Code=X1", "Inst ID=I1", "Plate ID=P3", "Run ID=R9"}));
    }
}

TEST_F(SampleTest, MissingMegaBaceReaderFailsWithOneMessage)
{
    ClRecordingMessageSink sink;
    ClSample s;
    // No scripted reader exists in this test. The failure is reported twice, as a shown message
    // and as the sample's load error.
    EXPECT_FALSE(s.LoadSampleFile(temp.File("run.rsd")));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Cannot find ESD/RSD component!");
    EXPECT_FALSE(s.GetLoadError().empty());
}

TEST_F(SampleTest, SizingQualityAndDataRange)
{
    const struct {
        int16_t score;
        int8_t quality;
    } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {80, 1}, {81, 2}, {100, 2}};
    // The cases mark the borders: 0 gives quality 0, 1 to 80 gives 1 and from 81 it is 2, while -1
    // passes through. Only a positive quality counts as sized.
    ClSample s;
    for (const auto &c : cases) {
        s.Status.SizeCallScore = c.score;
        EXPECT_EQ(s.GetSizingQuality(), c.quality) << c.score;
        EXPECT_EQ(s.IsSized(), c.quality > 0);
    }
    // Ten columns, so the last valid index is 9, which is also the expected end of the range.
    s.SizeData.Traces.GetMatrix() = Matrix({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
    const struct {
        // The start has to lie before the last index: 8 is kept, while 9 and 20 fall back to 0.
        int32_t start, expectedStart;
    } ranges[] = {{3, 3}, {8, 8}, {9, 0}, {20, 0}};
    for (const auto &r : ranges) {
        s.SetDataRange(r.start, StageSized);
        int32_t start, end;
        s.GetDataRange(start, end, StageSized);
        EXPECT_EQ(start, r.expectedStart) << r.start;
        EXPECT_EQ(end, 9);
    }
}

TEST_F(SampleTest, LayersScalingAndReset)
{
    ClSample s;
    EXPECT_EQ(&s.GetData(StageRaw), &s.RawData);
    // The cast selects the base part of the layer, so that the two addresses compared have the
    // same type.
    EXPECT_EQ(&s.GetData(StageSized), static_cast<ClMatrixData *>(&s.SizeData));
    EXPECT_EQ(&s.GetData(StageAllele), static_cast<ClMatrixData *>(&s.AlleleData));
    // An unknown stage number yields the raw layer and no error.
    EXPECT_EQ(&s.GetData(7), &s.RawData);
    s.RawData.Traces.GetMatrix() = Matrix({{1, 1}, {2, 2}, {3, 3}});
    // There are more factors than rows, and the surplus is ignored. Row 2 is multiplied by the
    // third factor: 3 * 4 = 12.
    const float factors[5] = {2, 3, 4, 5, 6};
    s.ScaleChannels(StageRaw, factors);
    EXPECT_EQ(Row(s.RawData.Traces.GetMatrix(), 2), (std::vector<float>{12, 12}));
    s.MultiplyChannel(StageRaw, 0, 0.5f);
    // Channel 9 does not exist, and the call must leave the matrix alone. Row 0 ends at 1 * 2 *
    // 0.5 = 1.
    s.MultiplyChannel(StageRaw, 9, 0.5f);
    EXPECT_EQ(Row(s.RawData.Traces.GetMatrix(), 0), (std::vector<float>{1, 1}));

    // Fills the layers first, so that the reset has something to clear and the checks below cannot
    // pass on empty data.
    s.SizeData.Traces.GetMatrix() = Matrix({{1}});
    s.SizeData.SizePeaks.New();
    s.AlleleData.Traces.GetMatrix() = Matrix({{1}});
    s.AlleleData.AllelePeaks.New();
    s.AlleleData.CandidatePeaks.New();
    s.Status.DyeFlags[0] = s.Status.DyeFlags[4] = 1;
    s.Status.SizeCallScore = 90;
    s.ResetAnalysis();
    EXPECT_FALSE(s.SizeData.HasData());
    EXPECT_EQ(s.SizeData.SizePeaks.GetCount(), 0);
    EXPECT_EQ(s.AlleleData.AllelePeaks.GetCount(), 0);
    EXPECT_EQ(s.AlleleData.CandidatePeaks.GetCount(), 1) << "candidates stay";
    EXPECT_EQ(s.Status.SizeCallScore, -1);
    EXPECT_EQ(s.Status.DyeFlags[0] + s.Status.DyeFlags[4], 0);
    EXPECT_EQ(s.RawData.Traces.GetRowCount(), 3) << "the raw layer stays";
}

TEST_F(SampleTest, SampleNames)
{
    // A given name wins over the path. Otherwise the last extension is cut off, but only when at
    // least two characters remain: ab.fsa gives ab while a.fsa stays whole. The files need not
    // exist.
    const struct {
        const char *path;
        const char *sampleName;
        const char *expected;
    } cases[] = {
        {"/runs/A01_run.fsa", "", "A01_run"}, {"/runs/ab.fsa", "", "ab"},          {"/runs/a.fsa", "", "a.fsa"},
        {"/runs/noext", "", "noext"},         {"/runs/x.y.fsa", "", "x.y"},        {"/runs/A01.fsa", "Given", "Given"},
    };
    for (const auto &c : cases) {
        ClSample s;
        s.Path = c.path;
        s.SampleName = c.sampleName;
        EXPECT_EQ(s.GetSampleName(), c.expected) << c.path;
    }
}

TEST_F(SampleTest, DisplayNamePrefixes)
{
    // The prefixes come in the order plate, well, name. A value is padded on the left to three
    // characters, so S becomes two spaces and S, and longer values are not cut. A value that is
    // empty gets no brackets at all.
    const struct {
        bool name, well, plate;
        const char *sampleName, *well_, *plate_;
        const char *expected;
    } cases[] = {
        {false, false, false, "S", "AB", "P", "run1.fsa"},
        {false, true, false, "S", "AB", "P", "[ AB]_run1.fsa"},
        {false, true, false, "S", "", "P", "run1.fsa"},
        {true, false, false, "Sample7", "AB", "P", "[Sample7]_run1.fsa"},
        {true, true, true, "S", "AB", "P1", "[ P1]_[ AB]_[  S]_run1.fsa"},
        {false, false, true, "S", "AB", "", "run1.fsa"},
    };
    for (const auto &c : cases) {
        FragConfig.IsShowSampleNameInFileName = c.name;
        FragConfig.IsShowWellIDInFileName = c.well;
        FragConfig.IsShowPlateIDInFileName = c.plate;
        ClSample s;
        s.Path = "/runs/run1.fsa";
        s.SampleInfo.Name = c.sampleName;
        s.SampleInfo.Well = c.well_;
        // The plate is found by a key that contains "plate id" in upper or lower case. The first
        // match counts, so the content "second" must never appear.
        s.SampleInfo.RunInformation = {{"Size Std File", "x"}, {"my plate id", c.plate_}, {"Plate ID", "second"}};
        EXPECT_EQ(s.GetDisplayName(true), c.expected);
        EXPECT_EQ(s.GetDisplayName(false), "run1.fsa");
    }
}

TEST_F(SampleTest, AutoIdentifyType)
{
    // The markers are the ones set in SetUp, and case does not matter. When several occur, the
    // ladder wins over the negative control and that over the positive one. Plain words such as
    // "Negative Control" contain no marker and leave the sample normal.
    const struct {
        const char *file;
        uint8_t type;
    } cases[] = {
        {"Identifiler LADDER.fsa", SampleType_Ladder}, {"ladder_01.fsa", SampleType_Ladder},
        {"A01-pc-x.fsa", SampleType_PositiveControl},  {"A01-NC-x.fsa", SampleType_NegativeControl},
        {"Ladder-NC-.fsa", SampleType_Ladder},         {"x-PC--NC-.fsa", SampleType_NegativeControl},
        {"Negative Control.fsa", SampleType_Normal},   {"sample.fsa", SampleType_Normal},
    };
    for (const auto &c : cases) {
        ClSample s;
        s.Path = std::string("/runs/") + c.file;
        EXPECT_EQ(s.AutoIdentifyType(), c.type) << c.file;
        EXPECT_EQ(s.Status.SampleType, c.type);
    }
}

TEST_F(SampleTest, DisableAndEnableMarkTheProject)
{
    int marks = 0;
    // The handler refers to the local counter, so the previous one has to be put back before this
    // test returns.
    const TProjectModifiedHandler previous = SetProjectModifiedHandler([&] { ++marks; });
    ClSample s;
    // The second argument tells who disabled the sample: 0 is the user, 1 is not.
    s.Disable("Size Call Failed", 1);
    EXPECT_EQ(s.Status.Disabled, 1);
    EXPECT_EQ(s.DisableReason, "Size Call Failed");
    EXPECT_FALSE(s.IsDisabledByUser());
    s.Disable("by hand", 0);
    EXPECT_TRUE(s.IsDisabledByUser());
    s.Enable();
    EXPECT_EQ(s.Status.Disabled, 0);
    EXPECT_TRUE(s.DisableReason.empty());
    EXPECT_FALSE(s.IsDisabledByUser());
    // Two calls of Disable and one of Enable; each marks the project once.
    EXPECT_EQ(marks, 3);
    SetProjectModifiedHandler(previous);
    s.Disable("no project", 0); // nothing to mark
    EXPECT_EQ(marks, 3);
}

TEST_F(SampleTest, ExportScfChoosesFourChannels)
{
    ClSample s;
    s.RawData.Traces.GetMatrix() =
        Matrix({{10, -5}, {20, 21}, {30, 31}, {40, 41.9f}, {50, 70000}});
    // With four or more flags set, the first four flagged rows are exported in order. With fewer,
    // as for three flags or none, the first four rows are taken. The fourth case has more flags
    // than there are channels, which must do no harm.
    const struct {
        std::vector<bool> flags;
        std::vector<uint16_t> firstPoints; // A, C, G, T
    } cases[] = {
        {{false, true, true, true, true}, {20, 30, 40, 50}},
        {{true, true, true, true, true}, {10, 20, 30, 40}},
        {{true, true, true}, {10, 20, 30, 40}},
        {{true, false, true, true, true, true}, {10, 30, 40, 50}},
        {{}, {10, 20, 30, 40}},
    };
    for (const auto &c : cases) {
        // The folders out and sub do not exist before the first export, so the export has to
        // create them.
        const std::string path = temp.File("out/sub/export.scf");
        ASSERT_TRUE(s.ExportScf(path, c.flags));
        ClScfFile scf;
        ASSERT_TRUE(scf.ReadScf(path));
        const Array<unsigned short> *cols[4] = {&scf.m_V3.samplesA2, &scf.m_V3.samplesC2, &scf.m_V3.samplesG2,
                                                &scf.m_V3.samplesT2};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(cols[k]->GetData()[0], c.firstPoints[size_t(k)]);
    }
    ClScfFile scf;
    // Leaving out row 0 makes row 3 the G channel and row 4 the T channel: 41.9 is cut to 41, and
    // 70000 stops at the 16-bit limit of 65535.
    ASSERT_TRUE(s.ExportScf(temp.File("e.scf"), {false, true, true, true, true}));
    ASSERT_TRUE(scf.ReadScf(temp.File("e.scf")));
    EXPECT_EQ(scf.m_V3.samplesG2.GetData()[1], 41) << "truncated";
    EXPECT_EQ(scf.m_V3.samplesT2.GetData()[1], 65535) << "saturated";
    // Without flags row 0 becomes the A channel, which brings its -5 into the file.
    ASSERT_TRUE(s.ExportScf(temp.File("e.scf"), {}));
    ASSERT_TRUE(scf.ReadScf(temp.File("e.scf")));
    EXPECT_EQ(scf.m_V3.samplesA2.GetData()[1], 0) << "negative values are written as 0";
}

TEST_F(SampleTest, ExportScfOfFewerThanFourChannelsWritesZeroChannels)
{
    ClSample s;
    s.RawData.Traces.GetMatrix() = Matrix({{1, 2, 3}, {4, 5, 6}});
    ASSERT_TRUE(s.ExportScf(temp.File("two.scf"), {true, true, true, true}));
    ClScfFile scf;
    ASSERT_TRUE(scf.ReadScf(temp.File("two.scf")));
    EXPECT_EQ(scf.m_V3.samplesC2.GetData()[2], 6);
    // The channels without a source still have the full length of three samples, filled with 0.
    EXPECT_EQ(scf.m_V3.samplesG2.GetData()[2], 0);
    EXPECT_EQ(scf.m_V3.samplesT2.GetData()[0], 0);
}

TEST_F(SampleTest, ExportScfToAnUnwritablePlaceShowsTheMessage)
{
    ClRecordingMessageSink sink;
    // A plain file stands where the export would need a folder, so creating the path below it must
    // fail.
    WriteFileBytes(temp.File("file"), {1});
    ClSample s;
    s.RawData.Traces.GetMatrix() = Matrix({{1}, {2}, {3}, {4}});
    EXPECT_FALSE(s.ExportScf(temp.File("file/below/x.scf"), {}));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Can't save the scf files to the directory!");
    EXPECT_EQ(sink.shown[0].caption, "Error!");
    EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Question);
}

TEST_F(SampleTest, ExportedScfOfARealRunIsReadByThePeer)
{
    if (!HaveProgram("scf_dump"))
        GTEST_SKIP() << "scf_dump (staden-io-lib-utils) is not installed";
    ClSample s;
    ASSERT_TRUE(s.LoadSampleFile(IdentifilerRunPaths()[2]));
    const std::string path = temp.File("neg.scf");
    // The last flag leaves out the size standard, so the other four dyes become A, C, G and T.
    ASSERT_TRUE(s.ExportScf(path, {true, true, true, true, false}));
    const auto traces = ScfDumpTraces(path);
    for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(traces[size_t(c)].size(), 13450u);
        // The file holds whole numbers, so the comparison uses the truncated trace. Loading has
        // already lifted the negative values, otherwise they would have been written as 0 and
        // would differ here.
        for (int i = 0; i < 13450; ++i)
            ASSERT_EQ(traces[size_t(c)][size_t(i)], long(std::trunc(s.RawData.Traces.At(c, i)))) << c << " " << i;
    }
    // Read back by this program as a sample.
    ClSample back;
    ASSERT_TRUE(back.LoadSampleFile(path));
    // Loading normalises again. This must change nothing, as the exported values are neither
    // negative nor above the scaling limit.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 13450; ++i)
            ASSERT_EQ(back.RawData.Traces.At(c, i), std::trunc(s.RawData.Traces.At(c, i))) << c << " " << i;
}

TEST_F(SampleTest, ExportBx1WritesTheAlleleLayerAndLoadsBack)
{
    ClSample s;
    // Only the allele layer is filled, which shows where the export takes its data. 19999 stays
    // just below the limit at which loading would scale the channels down.
    s.AlleleData.Traces.GetMatrix() = Matrix({{0, 100.4f, 2.5f}, {7, 8, 9}, {1, 1, 1}, {2, 2, 2}, {3, 3, 19999}});
    const std::string path = temp.File("synthetic.bx1");
    ASSERT_TRUE(s.ExportBx1(path));
    ClSample back;
    ASSERT_TRUE(back.LoadSampleFile(path)) << back.GetLoadError();
    const ClMatrix<float> &m = back.RawData.Traces.GetMatrix();
    ASSERT_EQ(m.GetRowCount(), 5);
    // The writer rounds, so 100.4 comes back as 100 and 2.5 as 3.
    EXPECT_EQ(Row(m, 0), (std::vector<float>{0, 100, 3}));
    EXPECT_EQ(Row(m, 4), (std::vector<float>{3, 3, 19999}));
    EXPECT_EQ(back.SampleInfo.DyeCount, 5);
    EXPECT_EQ(back.Status.StandardDye, 4);
    EXPECT_EQ(back.GetFileType(), FileType_Other);
    ClSample empty;
    EXPECT_FALSE(empty.ExportBx1(temp.File("empty.bx1")));
}

TEST_F(SampleTest, BinPeakListWithoutPanel)
{
    ClRecordingMessageSink sink;
    ClSample s;
    EXPECT_FALSE(s.SaveBinPeakList(temp.File("bins.txt"), {true}));
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "There is no panel in project.");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Information);
    // The missing panel is noticed before the file is created.
    EXPECT_FALSE(std::filesystem::exists(temp.File("bins.txt")));
}

namespace {

// New creates the peak inside AllelePeaks, and PassingPeaks receives the same pointer. A peak must
// be in PassingPeaks as well, as analysis would leave it.
St_AllelePeak *AddPeak(ClSample &s, int dye, const char *allele, float size, int height)
{
    St_AllelePeak *peak = s.AlleleData.AllelePeaks.New();
    peak->Dye = dye;
    peak->SetAlleleName(allele);
    peak->Size = size;
    peak->Height = height;
    s.AlleleData.PassingPeaks.push_back(peak);
    return peak;
}

// The new locus is handed to the panel's list, and the returned pointer refers to the one stored
// there. The order of the labels is the order of the bins.
ClLocus *AddLocus(ClPanel &panel, const char *name, int dye, std::vector<const char *> bins)
{
    ClLocus *locus = panel.Loci.Add(new ClLocus(name, dye, true));
    for (const char *label : bins) {
        St_Allele *bin = locus->New();
        bin->SetLabel(label);
    }
    return locus;
}

std::string ReadText(const std::string &path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(SampleTest, BinPeakListWritesOneLinePerMatchingBin)
{
    ClPanel panel;
    panel.PanelName = "Identifiler";
    // Two loci share dye 0 and the label 11. Matching goes by dye and label, not by size, so the
    // same peak is listed under both of them.
    AddLocus(panel, "D8S1179", 0, {"10", "11", "12"});
    AddLocus(panel, "vWA", 1, {"14", "15"});
    AddLocus(panel, "TH01", 0, {"11"});
    ClSample s;
    s.Panel = &panel;
    AddPeak(s, 0, "OL", 120.0f, 300);
    AddPeak(s, 0, "12", 134.96f, 1200);
    AddPeak(s, 0, "11", 130.26f, 1500);
    AddPeak(s, 0, "11", 131.0f, 90); // a second peak of the same name is not taken
    AddPeak(s, 1, "15", 170.0f, 800);
    const std::string path = temp.File("bins.txt");
    ASSERT_TRUE(s.SaveBinPeakList(path, {true, false}));
    // Lines follow the loci and their bins, not the peaks: 11 and 12 of the first locus, then 11
    // of the third. Bin 10 has no peak, OL has no bin, and dye 1 is not selected. Sizes are
    // rounded to one decimal, so 134.96 is printed as 135.0.
    EXPECT_EQ(ReadText(path), "Identifiler\n# Add comments started by '#' here.\n"
                              "11, 130.3, 1500\n12, 135.0, 1200\n11, 130.3, 1500\n");
    ASSERT_TRUE(s.SaveBinPeakList(path, {true, true}));
    EXPECT_NE(ReadText(path).find("15, 170.0, 800\n"), std::string::npos);

    EXPECT_FALSE(s.SaveBinPeakList(temp.File("none.txt"), {false, false})) << "nothing selected";
    EXPECT_FALSE(std::filesystem::exists(temp.File("none.txt")));
    // A missing folder is a failure here, whereas ExportScf creates it.
    EXPECT_FALSE(s.SaveBinPeakList(temp.File("no/folder/bins.txt"), {true}));
}

// The exports replace the chosen file as a whole: one that fails midway (a
// file-size limit, as a full disk) leaves the old bytes, or no file at a new
// path, and no temporary; a FIFO in the file's place is refused at once.
TEST_F(SampleTest, ExportsThatFailMidwayOrMeetAFifoKeepTheOldFile)
{
    // The limit must lie below the size of all three exports. The shortest, the peak list, needs
    // its 300 bins for that: its lines alone take 4990 bytes.
    constexpr rlim_t Limit = 4096;
    ClRecordingMessageSink sink;
    ClSample s;
    ASSERT_TRUE(s.LoadSampleFile(IdentifilerRunPaths()[2])) << s.GetLoadError();
    // The BX1 export reads the allele layer, which loading leaves empty.
    s.AlleleData.Traces.GetMatrix() = s.RawData.Traces.GetMatrix();
    ClPanel panel;
    panel.PanelName = "Identifiler";
    std::vector<std::string> labels;
    for (int i = 0; i < 300; ++i)
        labels.push_back(std::to_string(i));
    // These pointers refer into labels, so they are taken only after that list is complete;
    // growing it later could move the strings.
    std::vector<const char *> bins;
    for (const std::string &label : labels)
        bins.push_back(label.c_str());
    AddLocus(panel, "D8S1179", 0, bins);
    for (const std::string &label : labels)
        AddPeak(s, 0, label.c_str(), 100.0f + float(label.size()), 1000);
    s.Panel = &panel;

    struct Export {
        const char *what;
        std::function<bool(const std::string &path)> write;
    };
    const Export exports[] = {
        {"SCF", [&](const std::string &p) { return s.ExportScf(p, {true, true, true, true, false}); }},
        {"BX1", [&](const std::string &p) { return s.ExportBx1(p); }},
        {"bin/peak list", [&](const std::string &p) { return s.SaveBinPeakList(p, {true}); }},
    };
    const std::string old = "old bytes\n";
    for (const Export &e : exports) {
        SCOPED_TRACE(e.what);
        const std::string whole = temp.File("whole");
        ASSERT_TRUE(e.write(whole));
        // Guards the test itself: if an export shrank below the limit, the limited write would
        // succeed and the checks below would mean nothing.
        ASSERT_GT(std::filesystem::file_size(whole), Limit) << "the limited write must fail midway";
        std::filesystem::remove(whole);

        const std::string path = temp.File("old");
        WriteFileText(path, old);
        bool written = true;
        {
            // The block ends the limit before the result is examined, so it covers the export
            // alone.
            const ClFileSizeLimit limit(Limit);
            ASSERT_TRUE(limit.Active());
            written = e.write(path);
        }
        EXPECT_FALSE(written);
        const std::string kept = ReadFileText(path);
        // Compares inside EXPECT_TRUE, so that a failure prints a size and not the whole content.
        EXPECT_TRUE(kept == old) << "the old file holds " << kept.size() << " other bytes";

        const std::string fresh = temp.File("new");
        {
            const ClFileSizeLimit limit(Limit);
            ASSERT_TRUE(limit.Active());
            written = e.write(fresh);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(std::filesystem::exists(fresh)) << "a failed export to a new path leaves a file";
        // Clears up after a failed check as well; removing a file that does not exist is no error.
        std::filesystem::remove(fresh);

        const std::string fifo = temp.File("fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Nobody reads from this FIFO, so simply opening it for writing would block the test.
        EXPECT_FALSE(e.write(fifo));
        struct stat info {};
        // lstat looks at the path itself, so it would notice if the FIFO had been replaced by a
        // regular file.
        ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        // The two entries are the old file and the FIFO.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), std::filesystem::directory_iterator()),
                  2)
            << "no temporary is left";
        std::filesystem::remove(path);
        std::filesystem::remove(fifo);
    }
}

namespace {

// Damaged copies of a real run: each is refused with a reason and the sample
// stays empty.
TEST_F(SampleTest, RunsWithoutTheirDataAreRefusedWithAReason)
{
    const std::string run = ReadFileText(IdentifilerRunPaths()[0]);
    // The offsets below belong to exactly this file, so another run must stop the test here.
    ASSERT_EQ(run.size(), 325372u);
    const auto be32 = [](std::string &bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
    };
    // The header survives and still points to the directory at 320892, which now consists of
    // zeros.
    std::string zeroedAfterHeader = run;
    std::fill(zeroedAfterHeader.begin() + 128, zeroedAfterHeader.end(), '\0');
    std::string zeroDirectory = run.substr(0, 128) + std::string(28 * 4, '\0');
    // Bytes 18 and 26 of the header hold the entry count and the directory's position. The file is
    // 128 + 4 * 28 = 240 bytes long, so the directory fits but describes nothing.
    be32(zeroDirectory, 18, 4);   // four entries
    be32(zeroDirectory, 26, 128); // right after the header
    // The directory (149 entries from 320892) ends 308 bytes before the file.
    const size_t directoryEnd = 320892 + 149 * 28;
    std::string entryBeyondTheEnd = run;
    for (size_t at = 320892; at < directoryEnd; at += 28)
        if (uint8_t(run[at + 16]) + uint8_t(run[at + 17]) + uint8_t(run[at + 18]) > 0) { // data size above 255
            // Moves the entry's position to two bytes before the end of the file, where its data
            // cannot fit. One such entry is enough.
            be32(entryBeyondTheEnd, at + 20, uint32_t(run.size() - 2));
            break;
        }

    struct Case {
        const char *name;
        std::string bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"everything after byte 128 zeroed", zeroedAfterHeader, "no trace data"},
        {"a directory of zero bytes", zeroDirectory, "no trace data"},
        {"cut inside the directory", run.substr(0, directoryEnd - 1), "directory"},
        {"an entry's data cut off", entryBeyondTheEnd, "cut short"},
    };
    TempFolder temp;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp.File("damaged.fsa");
        WriteFileText(path, c.bytes);
        ClSample s;
        EXPECT_FALSE(s.LoadSampleFile(path));
        EXPECT_NE(s.GetLoadError().find(c.reason), std::string::npos) << s.GetLoadError();
        EXPECT_EQ(s.RawData.Traces.GetRowCount(), 0);
    }
    // Cut by bytes that hold no data, the run still loads whole.
    for (size_t size : {run.size() - 1, directoryEnd}) {
        const std::string path = temp.File("cut.fsa");
        WriteFileText(path, run.substr(0, size));
        ClSample s;
        EXPECT_TRUE(s.LoadSampleFile(path)) << s.GetLoadError();
        EXPECT_EQ(s.RawData.Traces.GetColCount(), 13450);
    }
}

} // namespace

namespace {

// Folders, FIFOs, endless devices and files above the bound are refused at
// once, with a reason, by every run-file reader.
TEST_F(SampleTest, SpecialFilesAreRefusedByEveryRunReader)
{
    // One extension for each of the three readings that LoadSampleFile can choose here, since the
    // refusal has to work in all of them.
    for (const char *ext : {".fsa", ".BX1", ".scf"}) {
        TempFolder temp;
        for (const St_SpecialFile &special : MakeSpecialFiles(temp.Path(), MaxRunFileBytes, std::string("big") + ext)) {
            SCOPED_TRACE(std::string(ext) + " " + special.why);
            ClSample s;
            EXPECT_FALSE(s.LoadSampleFile(special.path));
            // A regular file can only be refused for its size; anything else must be refused for
            // its kind, before reading starts.
            const std::string reason =
                std::filesystem::is_regular_file(special.path) ? "larger than 256 MiB" : "not a regular file";
            EXPECT_NE(s.GetLoadError().find(reason), std::string::npos) << s.GetLoadError();
        }
    }
    TempFolder temp;
    for (const St_SpecialFile &special : MakeSpecialFiles(temp.Path(), MaxRunFileBytes, "big.txt")) {
        SCOPED_TRACE(special.why);
        ClMatrix<float> matrix;
        // This reader reports only success or failure, while LoadTextTrace returns -1 and gives
        // the reason as text.
        EXPECT_FALSE(ReadMatrixFile(special.path, matrix));
        St_TextData trace;
        std::string error;
        EXPECT_EQ(LoadTextTrace(trace, special.path, &error), -1);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
