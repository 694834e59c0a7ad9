/*
 * Covers the path from a text file to a binary trace file, and the logic behind the conversion
 * dialog, without showing any window. LoadTextTrace parses a file into an St_TextData,
 * CondenseTrace averages and limits its values, and the two writers store the result as SCF or
 * BX1. The dialog functions work on a list of such traces: they load it, choose the start folder,
 * make the output names unique and count the files written. Results are read back with ClScfFile
 * or ClSample, so reader and writer are tested together.
 */
#include "model/io/TextTrace.h"

#include "common/TempFolder.h"
#include "model/io/ScfFile.h"
#include "model/sample/Sample.h"
#include "runio/RunioTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Binary mode keeps line ends as given, so the CRLF case reaches the parser unchanged on every
// platform. Folders in the name must already exist.
std::string WriteText(const TempFolder &temp, const std::string &name, const std::string &text)
{
    const std::string path = temp.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<uint16_t> Values(const Array<unsigned short> &a)
{
    return std::vector<uint16_t>(a.GetData(), a.GetData() + a.GetCount());
}

// The frame count is taken from the first channel, so the channels passed in should have equal
// lengths. Names stay empty, as for numbered columns.
St_TextData MakeTrace(std::vector<std::vector<int32_t>> channels, const std::string &source)
{
    St_TextData trace;
    for (auto &values : channels)
        trace.Channels.push_back({std::string(), std::move(values)});
    trace.FrameCount = int32_t(trace.Channels.empty() ? 0 : trace.Channels[0].Values.size());
    trace.SourcePath = source;
    return trace;
}

} // namespace

// The result is the number of frames, 0 for a header without data, or -3 when no column is found.
// Tabs and commas both separate fields. Column names match in either case but keep the spelling of
// the file, and the channels follow the order of the known names instead of the order in the file.
// A line that lacks a needed value is skipped whole, so the channels keep equal lengths.
TEST(LoadTextTrace, HeaderAndDataLayouts)
{
    const struct {
        const char *name;
        std::string text;
        int result;
        std::vector<std::string> names;
        std::vector<std::vector<int32_t>> values;
    } cases[] = {
        {"named columns, scan ignored",
         "Scan\tBlue\tGreen\tYellow\tRed\n1\t10\t20\t30\t40\n2\t11\t21\t31\t41\n",
         2,
         {"Blue", "Green", "Yellow", "Red"},
         {{10, 11}, {20, 21}, {30, 31}, {40, 41}}},
        {"table order, not file order", "red,blue\n1,2\n3,4\n", 2, {"blue", "red"}, {{2, 4}, {1, 3}}},
        {"a name in several fields selects each", "Blue,x,BLUE\n1,2,3\n", 1, {"Blue", "BLUE"}, {{1}, {3}}},
        {"numbered columns, first line is a frame", "1,2,3\n4,5,6\n", 2, {"", "", ""}, {{1, 4}, {2, 5}, {3, 6}}},
        {"two commas side by side give two fields: skipped", "1,2,3\n7,,8\n4,5,6\n", 2, {"", "", ""},
         {{1, 4}, {2, 5}, {3, 6}}},
        {"text lines before the header are skipped", "run of 3 dyes\nexported\nBlue,Green\n5,6\n", 1,
         {"Blue", "Green"}, {{5}, {6}}},
        {"non-integers skip their line; 010 is octal 8, 0x10 hexadecimal",
         "Blue\n12.5\n1e3\n010\n0x10\n-4\n", 3, {"Blue"}, {{8, 16, -4}}},
        {"missing column skips the line", "Blue,Green\n1\n2,3\n", 1, {"Blue", "Green"}, {{2}, {3}}},
        {"CRLF line ends", "Blue,Green\r\n1,2\r\n", 1, {"Blue", "Green"}, {{1}, {2}}},
        {"header only has no frame", "Blue,Green\n", 0, {"Blue", "Green"}, {{}, {}}},
        {"no column at all", "hello\nworld\n", -3, {}, {}},
        {"empty file", "", -3, {}, {}},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        St_TextData trace;
        EXPECT_EQ(LoadTextTrace(trace, WriteText(temp, "t.txt", c.text)), c.result) << c.name;
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(trace.Channels.size(), c.names.size()) << c.name;
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(trace.Channels[i].Name, c.names[i]) << c.name;
            EXPECT_EQ(trace.Channels[i].Values, c.values[i]) << c.name;
        }
        // Frame count and source path are expected after a successful load, including one with 0
        // frames, but not after -3.
        if (c.result >= 0) {
            EXPECT_EQ(trace.FrameCount, c.result) << c.name;
            EXPECT_EQ(trace.SourcePath, temp.File("t.txt"));
        }
    }
}

// A file that cannot be opened has its own code, different from the -3 of a file without columns.
TEST(LoadTextTrace, MissingFileIsMinusOne)
{
    TempFolder temp;
    St_TextData trace;
    EXPECT_EQ(LoadTextTrace(trace, temp.File("none.txt")), -1);
}

TEST(LoadTextTrace, LongLinesAreReadInPartsOf999Characters)
{
    // A 1500-character line of digits: its first 999 characters form one
    // part, the rest another, each a one-field line of its own.
    TempFolder temp;
    const std::string digits(1500, '1');
    St_TextData trace;
    const int frames = LoadTextTrace(trace, WriteText(temp, "long.txt", "Blue\n" + digits + "\n7\n"));
    // The digits make parts of 999 and 501 characters, and the line with 7 is the third frame;
    // read in one piece the result would be 2. Numbers far too long for an int32_t still count as
    // frames, so just the last value is compared.
    EXPECT_EQ(frames, 3);
    ASSERT_EQ(trace.Channels.size(), 1u);
    EXPECT_EQ(trace.Channels[0].Values.back(), 7);
}

// The maximum runs over all channels and starts at 0, so a trace of negative values gives 0 and
// not -5. The ratios agree with 30000 / maximum, never above 1: 30000 / 60000 = 0.50, 30000 /
// 90000 = 0.33, and 1.00 for 30000 or less, including a maximum of 0.
TEST(LoadTextTrace, MaximumAndRecommendedRatio)
{
    const struct {
        std::string text;
        int32_t max;
        const char *ratioText;
    } cases[] = {
        {"Blue\n60000\n5\n", 60000, "0.50"},
        {"Blue\n30000\n", 30000, "1.00"},
        {"Blue\n-5\n-7\n", 0, "1.00"},
        {"Blue,Red\n1,90000\n", 90000, "0.33"},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        St_TextData trace;
        ASSERT_GT(LoadTextTrace(trace, WriteText(temp, "m.txt", c.text)), 0);
        EXPECT_EQ(trace.MaxIntensity, c.max);
        EXPECT_EQ(TextTraceRowTexts(0, trace)[5], c.ratioText);
    }
}

// Each output value is the mean of factor frames, multiplied by the ratio if adjusting is on, then
// limited to the range 0 to upper. In the first case the means 7 / 3, 31 / 3 and 5 / 3 are cut to
// 2, 10 and 1. The ratio has to come before the limit: 70000 * 0.5 gives 35000, while limiting to
// 65535 first would give 32767. In the last case the sum 4000000000 would turn negative in 32 bits
// and end up as 0 instead of 65535.
TEST(CondenseTrace, MeansRatioAndClamping)
{
    const struct {
        const char *name;
        std::vector<int32_t> values;
        int factor;
        bool adjust;
        float ratio;
        uint16_t upper;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"10 frames by 3, frame 9 dropped", {1, 2, 4, 10, 10, 11, 0, 0, 5, 999}, 3, false, 1, 65535, {2, 10, 1}},
        {"negative means become 0", {-10, -20, 5}, 1, false, 1, 65535, {0, 0, 5}},
        {"no ratio without adjusting", {70000}, 1, false, 0.5f, 65535, {65535}},
        {"ratio when adjusting", {70000, 3}, 1, true, 0.5f, 65535, {35000, 1}},
        {"signed samples stop at 32767", {40000, 32767, 32768}, 1, false, 1, 32767, {32767, 32767, 32767}},
        {"global ratio above 1", {20000}, 1, true, 2.0f, 32767, {32767}},
        {"mean truncates toward zero", {-1, -2}, 2, false, 1, 65535, {0}},
        {"sums beyond 32 bits", {2000000000, 2000000000}, 2, false, 1, 65535, {65535}},
    };
    for (const auto &c : cases) {
        std::vector<uint16_t> out;
        // Integer division gives the number of full groups, 10 / 3 = 3, so a leftover frame at the
        // end does not reach the output.
        CondenseTrace(c.values, out, int(c.values.size()) / c.factor, c.factor, c.adjust, c.ratio, c.upper);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(WriteTextTrace, ScfTakesTheFirstFourChannelsAndZeroFillsMissingOnes)
{
    TempFolder temp;
    St_TextExportOptions options;
    // With adjusting off the values must come back exactly as they went in.
    options.AdjustIntensity = false;
    const struct {
        size_t channels;
    } cases[] = {{5}, {4}, {2}};
    for (const auto &c : cases) {
        std::vector<std::vector<int32_t>> channels;
        // Value and channel are tied together, 1 and 2 for the first, 101 and 102 for the second,
        // so a swapped column is visible. With five channels the last pair, 401 and 402, has no
        // place in an SCF file and is dropped.
        for (size_t k = 0; k < c.channels; ++k)
            channels.push_back({int32_t(k * 100 + 1), int32_t(k * 100 + 2)});
        St_TextData trace = MakeTrace(channels, "/in/run1.txt");
        const std::string path = temp.File("out.scf");
        ASSERT_TRUE(WriteTextTraceAsScf(trace, path, options));
        EXPECT_EQ(trace.OutputPath, path);
        ClScfFile scf;
        ASSERT_TRUE(scf.ReadScf(path));
        const Array<unsigned short> *read[4] = {&scf.m_V3.samplesA2, &scf.m_V3.samplesC2, &scf.m_V3.samplesG2,
                                                &scf.m_V3.samplesT2};
        for (size_t k = 0; k < 4; ++k) {
            const std::vector<uint16_t> expected =
                k < c.channels ? std::vector<uint16_t>{uint16_t(k * 100 + 1), uint16_t(k * 100 + 2)}
                               : std::vector<uint16_t>{0, 0};
            EXPECT_EQ(Values(*read[k]), expected) << c.channels << " channels, column " << k;
        }
    }
}

// OutputPath changes only after a successful write, because the next export takes its start folder
// from it. WriteScf throws when it cannot create a file, but the text writer has to turn that into
// false.
TEST(WriteTextTrace, FailuresLeaveTheOutputPathAlone)
{
    TempFolder temp;
    St_TextExportOptions options;
    St_TextData trace = MakeTrace({{1, 2}}, "/in/run1.txt");
    trace.OutputPath = "previous";
    EXPECT_FALSE(WriteTextTraceAsScf(trace, "", options));
    EXPECT_FALSE(WriteTextTraceAsBx1(trace, "", options));
    EXPECT_FALSE(WriteTextTraceAsScf(trace, temp.File("no/folder/x.scf"), options));
    EXPECT_FALSE(WriteTextTraceAsBx1(trace, temp.File("no/folder/x.bx1"), options));
    // A BX1 file takes at most five channels here, so six are refused instead of being cut down as
    // for SCF.
    St_TextData six = MakeTrace(std::vector<std::vector<int32_t>>(6, {1, 2}), "/in/six.txt");
    EXPECT_FALSE(WriteTextTraceAsBx1(six, temp.File("six.bx1"), options));
    EXPECT_EQ(trace.OutputPath, "previous");
    EXPECT_TRUE(six.OutputPath.empty());
}

TEST(TextConversionDialogLogic, CaptionsTitlesAndReport)
{
    EXPECT_EQ(TextExportButtonCaption(TextExport_BX1), " &Export to BX1");
    EXPECT_EQ(TextExportButtonCaption(TextExport_SCF), " &Export to SCF");
    EXPECT_EQ(TextExportFolderTitle(TextExport_SCF), "Export SCF Files to Folder");
    EXPECT_EQ(TextExportReport(3, TextExport_SCF), "3 SCF files has been created!");
    EXPECT_EQ(TextExportReport(0, TextExport_BX1), "0 BX1 files has been created!");
}

// The whole text must be a number: "1,5" is refused rather than read as 1, while spaces around the
// number are allowed.
TEST(TextConversionDialogLogic, RatioTextIsCheckedEvenWhenUnused)
{
    const struct {
        const char *text;
        bool ok;
        float ratio;
    } cases[] = {{"1", true, 1}, {"0.75", true, 0.75f}, {" 2 ", true, 2}, {"abc", false, 0}, {"", false, 0},
                 {"1,5", false, 0}};
    for (const auto &c : cases) {
        St_TextExportOptions options;
        // 7 serves as a marker. It changes to 3 when the options are accepted and must still be
        // there after a refusal, which shows that nothing is stored before the ratio has been
        // checked.
        options.CondenseFrames = 7;
        EXPECT_EQ(ReadTextExportOptions(true, false, c.text, 3, options), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(options.GlobalRatio, c.ratio);
            EXPECT_EQ(options.CondenseFrames, 3);
        } else {
            EXPECT_EQ(options.CondenseFrames, 7) << "options unchanged";
        }
    }
}

// Of the five paths, the header without frames, the missing file and the text without columns are
// dropped. The good file is listed twice and kept twice, so duplicates are not merged.
TEST(TextConversionDialogLogic, LoadingReplacesTheListAndACancelKeepsIt)
{
    TempFolder temp;
    const std::string good = WriteText(temp, "good.txt", "Blue\n1\n2\n");
    const std::string headerOnly = WriteText(temp, "empty.txt", "Blue\n");
    const std::string noColumns = WriteText(temp, "words.txt", "no data here\n");
    ClPointerArray<St_TextData> list;
    LoadTextTraces(list, {good, headerOnly, temp.File("missing.txt"), noColumns, good});
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->SourcePath, good);
    EXPECT_EQ(TextTraceRowTexts(1, *list.GetItem(1)),
              (std::vector<std::string>{"2", "good.txt", "1", "2", "2", "1.00"}));
    LoadTextTraces(list, {});
    EXPECT_EQ(list.GetCount(), 2) << "a cancelled file dialog keeps the loaded traces";
    // Differs from the empty selection above: a file was chosen, so the old list goes even though
    // nothing usable replaces it.
    LoadTextTraces(list, {headerOnly});
    EXPECT_EQ(list.GetCount(), 0);
}

// The output folder of the first trace takes precedence over its source folder, and an empty list
// gives an empty text.
TEST(TextConversionDialogLogic, InitialFolderFollowsTheFirstTrace)
{
    ClPointerArray<St_TextData> list;
    EXPECT_EQ(InitialExportFolder(list), "");
    St_TextData *first = list.New();
    first->SourcePath = "/data/in/run1.txt";
    EXPECT_EQ(InitialExportFolder(list), "/data/in");
    first->OutputPath = "/data/out/run1.txt.bx1";
    EXPECT_EQ(InitialExportFolder(list), "/data/out");
}

// The counter starts at 2 and goes before the extension of the source name. Names already given
// out count as taken too: the second run1.txt receives run1_2.txt, so the real run1_2.txt has to
// become run1_2_2.txt. A slash at the end of the folder is not doubled.
TEST(TextConversionDialogLogic, OutputNamesAreUniqueWithinAnExport)
{
    ClPointerArray<St_TextData> list;
    for (const char *source : {"/a/run1.txt", "/b/run1.txt", "/c/run1.txt", "/a/run1_2.txt", "/a/noext"})
        list.New()->SourcePath = source;
    EXPECT_EQ(TextOutputPaths(list, "/out", TextExport_BX1),
              (std::vector<std::string>{"/out/run1.txt.bx1", "/out/run1_2.txt.bx1", "/out/run1_3.txt.bx1",
                                        "/out/run1_2_2.txt.bx1", "/out/noext.bx1"}));
    EXPECT_EQ(TextOutputPaths(list, "/out/", TextExport_SCF)[0], "/out/run1.txt.scf");
}

TEST(TextConversionDialogLogic, ExportWritesOneFilePerTraceAndCountsOnlyWrittenOnes)
{
    TempFolder temp;
    // The WriteText of this file does not create folders, so they have to be there before the
    // sources are written and exported.
    std::filesystem::create_directories(temp.Path() / "a");
    std::filesystem::create_directories(temp.Path() / "b");
    std::filesystem::create_directories(temp.Path() / "out");
    ClPointerArray<St_TextData> list;
    LoadTextTraces(list, {WriteText(temp, "a/run1.txt", "Blue,Green\n1,2\n3,4\n"),
                          WriteText(temp, "b/run1.txt", "Blue,Green\n5,6\n7,8\n")});
    ASSERT_EQ(list.GetCount(), 2);
    St_TextExportOptions options;
    // Both types go to the same folder. Counting by extension keeps the BX1 files of the first
    // pass out of the SCF count of the second.
    for (int type : {TextExport_BX1, TextExport_SCF}) {
        EXPECT_EQ(ExportTextTraces(list, temp.File("out"), type, options), 2);
        size_t files = 0;
        for (const auto &entry : std::filesystem::directory_iterator(temp.Path() / "out"))
            files += entry.path().extension() == (type == TextExport_SCF ? ".scf" : ".bx1");
        EXPECT_EQ(files, 2u);
        EXPECT_NE(list.GetItem(0)->OutputPath, list.GetItem(1)->OutputPath);
    }
    // Failed writes are not counted, so a missing target folder gives 0 instead of an exception.
    EXPECT_EQ(ExportTextTraces(list, temp.File("missing"), TextExport_BX1, options), 0);
}

TEST(WriteTextTrace, Bx1KeepsHighValuesPositiveAndHoldsFiveChannels)
{
    // Unsigned 16-bit values above 32767 would read back as negative signed
    // samples; a .BX1 export stops at 32767 instead.
    TempFolder temp;
    St_TextExportOptions options;
    options.AdjustIntensity = false;
    St_TextData trace = MakeTrace({{100, 40000, 70000}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, "/in/hot.txt");
    const std::string path = temp.File("hot.txt.bx1");
    ASSERT_TRUE(WriteTextTraceAsBx1(trace, path, options));
    ClSample sample;
    ASSERT_TRUE(sample.LoadSampleFile(path)) << sample.GetLoadError();
    const ClMatrix<float> &m = sample.RawData.Traces.GetMatrix();
    ASSERT_EQ(m.GetRowCount(), 5);
    // Loading scales the samples so that 32767 becomes 20000. The stored 100 therefore reads as
    // about 61.04, while 40000 and 70000 were both limited to 32767 and read as 20000. Rows of the
    // matrix are channels and columns are frames, so At(4, 2) is the third frame of the fifth
    // channel.
    const float scale = 20000.0f / 32767.0f;
    EXPECT_FLOAT_EQ(m.At(0, 0), 100 * scale);
    EXPECT_FLOAT_EQ(m.At(0, 1), 20000);
    EXPECT_FLOAT_EQ(m.At(0, 2), 20000);
    EXPECT_FLOAT_EQ(m.At(4, 2), 12 * scale);

    // The same trace shows the other limit: SCF samples are unsigned, so 40000 survives and 70000
    // stops at 65535.
    const std::string scfPath = temp.File("hot.txt.scf");
    ASSERT_TRUE(WriteTextTraceAsScf(trace, scfPath, options));
    ClScfFile scf;
    ASSERT_TRUE(scf.ReadScf(scfPath));
    EXPECT_EQ(Values(scf.m_V3.samplesA2), (std::vector<uint16_t>{100, 40000, 65535}));
}
