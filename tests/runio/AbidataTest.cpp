/*
 * Checks the ABIF reader, its BX1 flavour and the matrix file reader, on real runs and on small
 * containers built entry by entry in memory. The container tests write their bytes to a temporary
 * folder, read them through one helper that bundles the targets, and compare the filled fields or
 * look for a key phrase in the error. The round trip tests put the BX1 writer in front of the same
 * reader. Dye numbers in the files count from 1, while matrix rows and the standard dye index
 * count from 0.
 */
#include "model/io/Abidata.h"

#include "common/AbifTestTraces.h"
#include "common/TempFolder.h"
#include "model/io/Bx1_fileio.h"
#include "runio/RunioTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Owns what a read fills in, so a test can look at the result after the targets that pointed into
// it are gone. The defaults double as the "nothing was read" state that the failure tests look
// for.
struct St_ReadResult {
    bool ok = false;
    abidata::St_ABIInfo info;
    ClMatrix<float> raw;
    ClMatrix<float> analysed;
    std::vector<int16_t> entries[4];
    std::string error;
};

// Info and raw channels are asked for on each read. The analysed channels and the four single
// entries are asked for only with `all`, so without it those members stay empty whatever the file
// holds.
St_ReadResult Read(const std::string &path, bool bx1 = false, bool all = false)
{
    St_ReadResult r;
    AbifReadTargets targets;
    // The targets are pointers into r, so r must stay in place until ReadAbifFile has returned.
    targets.Info = &r.info;
    targets.Raw = &r.raw;
    targets.Analysed = &r.analysed;
    AbifReadOptions options;
    options.Bx1Flavour = bx1;
    options.ReadInfo = 1;
    options.ReadRaw = 1;
    if (all) {
        options.ReadAnalysed = 1;
        for (int k = 0; k < 4; ++k) {
            options.ReadEntry[k] = 1;
            targets.Entry[k] = &r.entries[k];
        }
    }
    r.ok = ReadAbifFile(path, targets, options, &r.error);
    return r;
}

// Each call writes the same image.fsa, so a loop over cases can share one folder, but only the
// latest image is on disk.
St_ReadResult ReadImage(const TempFolder &temp, const std::vector<uint8_t> &bytes, bool bx1 = false, bool all = false)
{
    const std::string path = temp.File("image.fsa");
    WriteFileBytes(path, bytes);
    return Read(path, bx1, all);
}

// Copies the row so that it can be compared as a whole with a vector, its length included; the
// row's values must lie next to each other in memory.
std::vector<float> Row(const ClMatrix<float> &m, int r)
{
    return std::vector<float>(m.GetRow(r), m.GetRow(r) + m.GetColCount());
}

// The smallest run with four dyes: three points make 6 bytes, too many for the 4-byte field of an
// entry, so each channel lies in a data block of its own.
std::vector<St_TestEntry> FourChannelRun()
{
    return {Int16Entry("Dye#", 1, 4),       ChannelEntry("DATA", 1, {1, 2, 3}),    ChannelEntry("DATA", 2, {4, 5, 6}),
            ChannelEntry("DATA", 3, {7, 8, 9}), ChannelEntry("DATA", 4, {-1, -2, -3})};
}

} // namespace

// Known values from four real runs, with everything the reader offers switched on. The five
// channels share one scan count, so the matrices are 5 x 13450.
TEST(ReadAbifFile, RealIdentifilerRuns)
{
    const struct {
        const char *file;
        const char *name;
        const char *well;
        int16_t lane;
    } cases[] = {
        {"Identifiler LADDER.fsa", "Ladder", "H10", 16},
        {"Positive Control.fsa", "MIX05_pos", "E10", 10},
        {"Negative Control.fsa", "MIX05_neg", "F10", 12},
        {"MIX05case2_victim.fsa", "MIX05_A", "D9", 7},
    };
    for (const auto &c : cases) {
        const std::string path = TestDataPath(std::string("runs/identifiler/") + c.file);
        const St_ReadResult r = Read(path, false, true);
        ASSERT_TRUE(r.ok) << c.file << ": " << r.error;
        EXPECT_EQ(r.info.SampleName, c.name);
        EXPECT_EQ(r.info.Well, c.well);
        EXPECT_EQ(r.info.Lane, c.lane);
        EXPECT_EQ(r.info.MachineName, "3100_1465_027");
        EXPECT_EQ(r.info.DyeCount, 5);
        // Counted from 0: the fifth of the five dyes.
        EXPECT_EQ(r.info.StandardDye, 4);
        EXPECT_EQ(r.info.DyeNames, (std::vector<std::string>{"6FAM", "VIC", "NED", "PAT", "Bn Joda"}));
        EXPECT_EQ(r.info.ScanCount, 13450);
        EXPECT_EQ(r.info.SizeStdFile, "GSLIZ500-250POP6.szs");
        EXPECT_EQ(r.info.AnalysisParamFile, "GS500Analysis.gsp");
        EXPECT_EQ(r.info.RunModuleFile, "GS36_POP6_36min");
        EXPECT_EQ(std::string(r.info.Model.begin(), r.info.Model.end()), "3100");
        EXPECT_EQ(r.info.RunDate[0].Year, 2005);
        EXPECT_EQ(r.info.RunDate[0].Month, 1);
        EXPECT_EQ(r.info.RunDate[0].Day, 3);
        EXPECT_EQ(r.info.RunTime[0].Hour, 14);
        EXPECT_EQ(r.info.RunTime[0].Minute, 49);
        EXPECT_EQ(r.info.RunTime[0].Second, 53);
        EXPECT_EQ(r.info.RunTime[1].Hour, 16);
        EXPECT_EQ(r.info.RunTime[1].Minute, 2);
        EXPECT_EQ(r.info.RunTime[1].Second, 17);
        EXPECT_EQ(r.info.Comments.size(), 5u);

        // Raw rows 1-4 and 105 against the independent test reader.
        const St_AbifTestRun expected = LoadAbifTestRun(path);
        // These sizes must hold before the loops below index the matrix, hence ASSERT and not
        // EXPECT.
        ASSERT_EQ(r.raw.GetRowCount(), 5);
        ASSERT_EQ(r.raw.GetColCount(), 13450);
        for (int row = 0; row < 5; ++row)
            for (int s = 0; s < 13450; ++s)
                ASSERT_EQ(r.raw.At(row, s), float(expected.channels[size_t(row)][size_t(s)])) << c.file << row << s;
        EXPECT_EQ(r.analysed.GetRowCount(), 5);
        EXPECT_EQ(r.analysed.GetColCount(), 13450);
        for (const auto &entry : r.entries)
            EXPECT_EQ(entry.size(), 420u);
    }
}

// The offsets inside the bytes are left as they were, so they now count from the magic and not
// from the start of the file. The reader has to add the 128 bytes to each of them to get the same
// values.
TEST(ReadAbifFile, RealRunWithA128BytePrefixReadsTheSame)
{
    TempFolder temp;
    const std::string path = IdentifilerRunPaths()[1];
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    bytes.insert(bytes.begin(), 128, 0xEE);
    const St_ReadResult shifted = ReadImage(temp, bytes);
    const St_ReadResult plain = Read(path);
    ASSERT_TRUE(shifted.ok) << shifted.error;
    EXPECT_EQ(shifted.info.SampleName, plain.info.SampleName);
    ASSERT_EQ(shifted.raw.GetRowCount(), 5);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Row(shifted.raw, row), Row(plain.raw, row));
}

// The cuts run from an empty file, over 3 bytes that cannot even hold the four-letter magic, to a
// run that lacks just its last 1000 bytes. Each must be refused with a message, not read in part.
TEST(ReadAbifFile, TruncatedRealRunsFailCleanly)
{
    TempFolder temp;
    const std::vector<uint8_t> whole = ReadFileBytes(IdentifilerRunPaths()[0]);
    for (size_t keep : {size_t(0), size_t(3), size_t(20), size_t(128), size_t(4096), whole.size() / 2,
                        whole.size() - 1000}) {
        const St_ReadResult r =
            ReadImage(temp, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(keep)));
        EXPECT_FALSE(r.ok) << keep;
        EXPECT_FALSE(r.error.empty()) << keep;
        EXPECT_EQ(r.raw.GetRowCount(), 0) << "no target changed";
    }
}

// The option picks the flavour and the file has to match it: BX1 data read as ABIF is refused, and
// so is the reverse. In front of the magic, the accepted prefixes here are 16 and 128 bytes, while
// 8 is refused.
TEST(ReadAbifFile, MagicAndFlavour)
{
    const struct {
        const char *name;
        std::string magic;
        // BX1 containers name their channels TRAC where ABIF ones use DATA.
        std::string channelTag;
        size_t prefix;
        bool bx1;
        bool ok;
    } cases[] = {
        {"ABIF", "ABIF", "DATA", 0, false, true},
        {"lower-case magic", "abif", "DATA", 0, false, true},
        {"128-byte prefix", "ABIF", "DATA", 128, false, true},
        {"16-byte prefix", "ABIF", "DATA", 16, false, true},
        {"prefix not a multiple of 16", "ABIF", "DATA", 8, false, false},
        {"BX1 with the BX1 option", "BX1F", "TRAC", 0, true, true},
        {"BX1 with the ABIF option", "BX1F", "TRAC", 0, false, false},
        {"ABIF with the BX1 option", "ABIF", "DATA", 0, true, false},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        std::vector<St_TestEntry> entries = {Int16Entry("Dye#", 1, 1), ChannelEntry(c.channelTag, 1, {5, 6, 7})};
        const St_ReadResult r = ReadImage(temp, BuildContainer(entries, c.magic, c.prefix), c.bx1);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
        if (c.ok) {
            EXPECT_EQ(Row(r.raw, 0), (std::vector<float>{5, 6, 7})) << c.name;
        } else {
            // A magic at an unexpected place and a magic of the other flavour are both reported as
            // a missing magic.
            EXPECT_NE(r.error.find("magic"), std::string::npos) << c.name;
        }
    }
}

// The row follows from the tag number and not from the place in the directory, with DATA 105 as
// the fifth channel after 1 to 4.
TEST(ReadAbifFile, RawChannelsComeInTagNumberOrder)
{
    TempFolder temp;
    const St_ReadResult four = ReadImage(temp, BuildContainer(FourChannelRun()));
    ASSERT_TRUE(four.ok) << four.error;
    ASSERT_EQ(four.raw.GetRowCount(), 4);
    EXPECT_EQ(Row(four.raw, 3), (std::vector<float>{-1, -2, -3}));

    // The directory order is 105, 2, 1, 4, 3, and Dye# stands between the channels, so the dye
    // count need not come before them. Each value is ten times its expected row number counted
    // from 1: DATA 105 holds 50 and belongs in row 4.
    const St_ReadResult five = ReadImage(
        temp, BuildContainer({ChannelEntry("DATA", 105, {50}), ChannelEntry("DATA", 2, {20}), Int16Entry("Dye#", 1, 5),
                              ChannelEntry("DATA", 1, {10}), ChannelEntry("DATA", 4, {40}),
                              ChannelEntry("DATA", 3, {30})}));
    ASSERT_TRUE(five.ok) << five.error;
    ASSERT_EQ(five.raw.GetRowCount(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(five.raw.At(r, 0), float((r + 1) * 10));
    // No entry marks a standard dye here, so the last of the five is taken: index 4.
    EXPECT_EQ(five.info.StandardDye, 4);
}

// The longest channel sets the column count: 4 points against 1 give two rows of 4, and the second
// becomes 9, 0, 0, 0.
TEST(ReadAbifFile, ShorterChannelsAreZeroFilled)
{
    TempFolder temp;
    const St_ReadResult r = ReadImage(
        temp, BuildContainer(
                  {Int16Entry("Dye#", 1, 2), ChannelEntry("DATA", 1, {1, 2, 3, 4}), ChannelEntry("DATA", 2, {9})}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Row(r.raw, 1), (std::vector<float>{9, 0, 0, 0}));
}

// Analysed channels are gathered by ascending tag number too: 9, 12 and 205 become rows 0, 1 and
// 2. The absent numbers leave no blank rows, although Dye# says 5, so a row index is not a dye
// index when channels are missing.
TEST(ReadAbifFile, AnalysedChannelsAndSingleEntries)
{
    TempFolder temp;
    // DATA 6 appears twice with different lengths, which shows that the later one replaces the
    // earlier and is not appended to it. DATA 13 belongs to none of the groups, and its 99 must
    // not turn up as a fourth analysed row.
    std::vector<St_TestEntry> entries = {Int16Entry("Dye#", 1, 5),       ChannelEntry("DATA", 205, {5}),
                                         ChannelEntry("DATA", 9, {1}),    ChannelEntry("DATA", 12, {4}),
                                         ChannelEntry("DATA", 6, {6, 6}), ChannelEntry("DATA", 6, {7, 7, 7}),
                                         ChannelEntry("DATA", 13, {99})};
    const St_ReadResult r = ReadImage(temp, BuildContainer(entries), false, true);
    ASSERT_TRUE(r.ok) << r.error;
    // None of the raw numbers 1 to 4 and 105 is present, and that is no error: the matrix just
    // stays empty.
    EXPECT_EQ(r.raw.GetRowCount(), 0);
    ASSERT_EQ(r.analysed.GetRowCount(), 3);
    EXPECT_EQ(r.analysed.At(0, 0), 1);
    EXPECT_EQ(r.analysed.At(1, 0), 4);
    EXPECT_EQ(r.analysed.At(2, 0), 5);
    EXPECT_EQ(r.entries[1], (std::vector<int16_t>{7, 7, 7})) << "a later entry 6 replaces the earlier one";
    EXPECT_TRUE(r.entries[0].empty());
}

// An 'S' in DyeB number n makes n - 1 the standard dye: number 2 gives index 1. Without a mark
// inside the dye count the last dye is used, so 3 dyes with the mark on number 9 give index 2.
TEST(ReadAbifFile, StandardDyeIndex)
{
    const struct {
        const char *name;
        std::vector<St_TestEntry> entries;
        int16_t standardDye;
    } cases[] = {
        {"S on number 4 of 4", {Int16Entry("Dye#", 1, 4), CharEntry("DyeB", 3, 0), CharEntry("DyeB", 4, 'S')}, 3},
        {"S on number 2 of 4", {Int16Entry("Dye#", 1, 4), CharEntry("DyeB", 2, 'S')}, 1},
        {"no S: the last dye", {Int16Entry("Dye#", 1, 4), CharEntry("DyeB", 4, 0)}, 3},
        {"S beyond the dyes: the last dye", {Int16Entry("Dye#", 1, 3), CharEntry("DyeB", 9, 'S')}, 2},
        {"no dyes", {}, -1},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        // The last case is a container without entries; it still reads successfully, with -1 as
        // the index for "no dyes".
        const St_ReadResult r = ReadImage(temp, BuildContainer(c.entries));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.info.StandardDye, c.standardDye) << c.name;
    }
}

// Unlike the channels, the per-dye texts and offsets depend on the directory order: Dye# sizes
// their lists, so whatever comes before it is lost.
TEST(ReadAbifFile, PerDyeTagsAndTheirOrder)
{
    TempFolder temp;
    const St_ReadResult r = ReadImage(
        temp, BuildContainer({PasEntry("CMNT", 1, "early"), Int32Entry("AOFF", 1, 7), Int16Entry("Dye#", 1, 2),
                              PasEntry("CMNT", 2, "second"), Int32Entry("AOFF", 2, -9), PasEntry("DyeN", 1, "FAM"),
                              PasEntry("DyeN", 3, "beyond"), PasEntry("DyeN", 0, "zero"), DateEntry(3, 1999, 9, 9),
                              DateEntry(2, 2004, 3, 7), TimeEntry(1, 9, 5, 3, 99), CharEntry("CpEP", 1, 1)}));
    ASSERT_TRUE(r.ok) << r.error;
    // Two dyes give two slots. "early" stood before Dye# and leaves its slot empty, while "second"
    // came after it and is kept; the offsets 7 and -9 fare the same way.
    EXPECT_EQ(r.info.Comments, (std::vector<std::string>{"", "second"}));
    EXPECT_EQ(r.info.DyeOffsets, (std::vector<int32_t>{0, -9}));
    // Numbers 0 and 3 lie outside the two dyes and are dropped without failing the read.
    EXPECT_EQ(r.info.DyeNames, (std::vector<std::string>{"FAM", ""}));
    EXPECT_EQ(r.info.RunDate[0].Year, 0) << "RUND 3 is ignored";
    EXPECT_EQ(r.info.RunDate[1].Year, 2004);
    EXPECT_EQ(r.info.RunDate[1].Month, 3);
    EXPECT_EQ(r.info.RunDate[1].Day, 7);
    EXPECT_EQ(r.info.RunTime[0].Hour, 9);
    EXPECT_EQ(r.info.RunTime[0].Minute, 5);
    EXPECT_EQ(r.info.RunTime[0].Second, 3);
    EXPECT_EQ(r.info.RunTime[0].Hundredths, 99);
    EXPECT_EQ(r.info.CapillaryFlag, 1);
}

// Pascal strings carry their length in the first byte, and that byte can claim more than the entry
// holds. The reader must cut the length to the data instead of running on into other bytes.
TEST(ReadAbifFile, TextFields)
{
    St_TestEntry inlineTooLong = PasEntry("TUBE", 1, "AB");
    inlineTooLong.data[0] = 200; // claims 200 characters inside a 4-byte field
    // Seven bytes with the length byte, so this text lies outside the entry, and the clamp has to
    // use the entry's own size: 250 becomes 6.
    St_TestEntry lengthBeyondData = PasEntry("SpNm", 1, "Sample");
    lengthBeyondData.data[0] = 250;
    const std::string long300(300, 'u');
    const std::string long2000(2000, 'r');
    TempFolder temp;
    const St_ReadResult r = ReadImage(
        temp, BuildContainer({inlineTooLong, lengthBeyondData, CStringEntry("User", "ab"),
                              CStringEntry("RunN", long300), CStringEntry("RGNm", long2000),
                              CStringEntry("CTID", "Plate 7"),
                              CStringEntry("CTOw", "Lab"), PasEntry("MCHN", 1, "")}));
    ASSERT_TRUE(r.ok) << r.error;
    // The 4-byte field holds the length, 'A', 'B' and a zero. The explicit 3 is needed because a
    // plain literal would end at that zero.
    EXPECT_EQ(r.info.Well, std::string("AB\0", 3)) << "inline length clamped to 3";
    EXPECT_EQ(r.info.SampleName, "Sample") << "length clamped to the entry's data";
    EXPECT_EQ(r.info.User, "ab") << "a short user name stored inline";
    EXPECT_EQ(r.info.RunName, long300) << "300-byte field read whole";
    EXPECT_EQ(r.info.ResultsGroup, std::string(1024, 'r')) << "at most 1024 bytes";
    EXPECT_EQ(r.info.ContainerId, "Plate 7");
    EXPECT_EQ(r.info.ContainerOwner, "Lab");
    EXPECT_EQ(r.info.MachineName, "");
}

// An entry with more elements than its field can take is skipped as a whole, not cut, and the read
// still succeeds. A single number that is too large is limited instead.
TEST(ReadAbifFile, CountsBeyondTheirFieldAreSkipped)
{
    // Two counts, 3 and 4, under one tag: neither may be taken, so the dye count stays 0.
    St_TestEntry twoDyeCounts = {"Dye#", 1, 4, 2, 2, {0, 3, 0, 4}};
    St_TestEntry longModel = {"MODL", 1, 2, 1, 1001, std::vector<uint8_t>(1001, 'm')};
    St_TestEntry scan32 = Int32Entry("SCAN", 1, 70000);
    TempFolder temp;
    const St_ReadResult r = ReadImage(temp, BuildContainer({twoDyeCounts, longModel, scan32}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.info.DyeCount, 0);
    EXPECT_TRUE(r.info.Model.empty());
    EXPECT_EQ(r.info.ScanCount, 32767) << "a 32-bit scan count kept inside the 16-bit field";
}

// Each case must be refused for its own reason, so the expected phrase is checked as well as the
// failure. A file that fails for another reason would otherwise hide a lost check.
TEST(ReadAbifFile, DamagedContainersFailWithAReason)
{
    // At 2 bytes a point this claims 4294967294 bytes, which a signed 32-bit product would turn
    // into -2 and let through a plain size check.
    St_TestEntry huge = ChannelEntry("DATA", 1, {1, 2, 3});
    huge.count = 0x7FFFFFFF;
    // The size is honest here and only the position lies far past the end.
    St_TestEntry beyond = ChannelEntry("DATA", 1, {1, 2, 3, 4});
    beyond.positionOverride = 0x7FFFFFF0;
    // One block is 4000 bytes and lies fully inside the file, so a check of each entry alone finds
    // nothing wrong. The 41 entries together claim 164000 bytes, and only the running total shows
    // that. The 64 dyes leave room for 41 channels, so the refusal does not come from the channel
    // count.
    St_TestEntry shared = ChannelEntry("DATA", 1, std::vector<int16_t>(2000, 1));
    std::vector<St_TestEntry> overlapping = {Int16Entry("Dye#", 1, 64), shared};
    for (int i = 0; i < 40; ++i) { // every entry points at the same block
        St_TestEntry again = shared;
        again.positionOverride = 128;
        overlapping.push_back(again);
    }
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *reason;
    } cases[] = {
        {"more channels than dyes", BuildContainer({Int16Entry("Dye#", 1, 1), ChannelEntry("DATA", 1, {1}),
                                                    ChannelEntry("DATA", 2, {1})}),
         "more channels"},
        {"channels without Dye#", BuildContainer({ChannelEntry("DATA", 1, {1, 2, 3})}), "more channels"},
        {"negative dye count", BuildContainer({Int16Entry("Dye#", 1, -3)}), "not plausible"},
        {"huge dye count", BuildContainer({Int16Entry("Dye#", 1, 32000)}), "not plausible"},
        {"huge channel count", BuildContainer({Int16Entry("Dye#", 1, 1), huge}), "beyond the end"},
        {"channel block beyond the end", BuildContainer({Int16Entry("Dye#", 1, 1), beyond}), "beyond the end"},
        {"channels sharing one block", BuildContainer(overlapping), "more data than the file"},
        {"no magic", std::vector<uint8_t>(1000, 'x'), "magic"},
        {"empty file", {}, "magic"},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        const St_ReadResult r = ReadImage(temp, c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.name << ": " << r.error;
        // The failure must leave the target empty even where a valid channel came before the bad
        // one.
        EXPECT_EQ(r.raw.GetRowCount(), 0) << c.name;
    }
}

// The entry count of the directory is checked against the file size before the entries are read.
// 0xFFFFFFFF is also the case that becomes -1 when taken as signed.
TEST(ReadAbifFile, DirectoryBeyondTheEndFails)
{
    std::vector<uint8_t> bytes = BuildContainer(FourChannelRun());
    for (const uint32_t count : {1000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> damaged = bytes;
        // Bytes 18 to 21 of the header hold the count with the high byte first: 1000 is written as
        // 0, 0, 3, 232.
        for (int i = 0; i < 4; ++i)
            damaged[18 + i] = uint8_t(count >> (24 - 8 * i));
        TempFolder temp;
        const St_ReadResult r = ReadImage(temp, damaged);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("directory"), std::string::npos) << r.error;
    }
}

TEST(ReadAbifFile, MissingFileFails)
{
    TempFolder temp;
    const St_ReadResult r = Read(temp.File("none.fsa"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot be opened"), std::string::npos);
}

// Data of up to 4 bytes is stored in the entry's offset field itself, so one or two 16-bit points
// must not be looked up as a position in the file.
TEST(ReadAbifFile, ChannelsOfOneOrTwoPointsSitInTheirEntry)
{
    TempFolder temp;
    const St_ReadResult r =
        ReadImage(temp, BuildContainer({Int16Entry("Dye#", 1, 2), ChannelEntry("DATA", 1, {-7, 8}),
                                        ChannelEntry("DATA", 2, {3})}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Row(r.raw, 0), (std::vector<float>{-7, 8}));
    EXPECT_EQ(Row(r.raw, 1), (std::vector<float>{3, 0}));
}

// What the BX1 writer writes, the reader reads back identically.
TEST(Bx1RoundTrip, WrittenTracesReadBackIdentically)
{
    // Lengths 1 and 2 fit inside the directory entry and 3 is the first that does not, so both
    // ways of storing a channel are written and read.
    const struct {
        size_t channels;
        size_t length;
    } cases[] = {{1, 1}, {1, 2}, {2, 3}, {4, 8000}, {5, 13450}};
    TempFolder temp;
    for (const auto &c : cases) {
        std::vector<std::vector<int16_t>> traces(c.channels, std::vector<int16_t>(c.length));
        // The pattern spans the signed 16-bit range. The subtraction may wrap as unsigned, but the
        // cast keeps the low 16 bits: the first point of channel 0 is -32768 and that of channel 1
        // is 39193 - 32768 = 6425. The factor 7919 is odd, so no value repeats within a channel of
        // these lengths, and a shifted or swapped point shows.
        for (size_t k = 0; k < c.channels; ++k)
            for (size_t i = 0; i < c.length; ++i)
                traces[k][i] = int16_t((i * 7919 + k * 104729) % 65536 - 32768);
        const std::string path = temp.File("rt.bx1");
        ASSERT_TRUE(Bx1Writer(path, traces, 0));
        const St_ReadResult r = Read(path, true);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.info.DyeCount, int16_t(c.channels));
        // The expected standard dye is the last channel, counted from 0.
        EXPECT_EQ(r.info.StandardDye, int16_t(c.channels - 1));
        ASSERT_EQ(r.raw.GetRowCount(), int(c.channels));
        ASSERT_EQ(r.raw.GetColCount(), int(c.length));
        for (size_t k = 0; k < c.channels; ++k)
            for (size_t i = 0; i < c.length; ++i)
                ASSERT_EQ(r.raw.At(int(k), int(i)), float(traces[k][i])) << c.channels << " " << k << " " << i;
    }
}

// This goes through the writer's matrix form. The floats came from 16-bit values, which a float
// holds exactly, so the comparison needs no tolerance.
TEST(Bx1RoundTrip, RealRunWrittenAsBx1ReadsBackAsTheSameMatrix)
{
    const St_ReadResult original = Read(IdentifilerRunPaths()[0]);
    ASSERT_TRUE(original.ok);
    TempFolder temp;
    const std::string path = temp.File("ladder.bx1");
    ASSERT_TRUE(Bx1Writer(path, original.raw, 0));
    const St_ReadResult back = Read(path, true);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(back.raw.GetRowCount(), 5);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Row(back.raw, row), Row(original.raw, row));
    EXPECT_FALSE(Read(path, false).ok) << "a BX1 file has no ABIF magic";
}

// MRAW floats are returned row by row as stored, while MTRX whole numbers are worked into a scaled
// matrix: a diagonal of 2 and 4 comes back as 1 and 1. The size is not stored but follows from the
// element count, which must be a square. With 15 floats the root 3.87 would round to 4, and a 4 x
// 4 matrix would need one float more than there is.
TEST(ReadMatrixFile, SquareMatrices)
{
    const struct {
        const char *name;
        std::vector<St_TestEntry> entries;
        bool ok;
        std::vector<std::vector<float>> expected;
    } cases[] = {
        {"MRAW 2 x 2", {FloatsEntry("MRAW", {1.5f, 2, 3, 4})}, true, {{1.5f, 2}, {3, 4}}},
        {"MRAW of 15 floats is not square", {FloatsEntry("MRAW", std::vector<float>(15, 1))}, false, {}},
        {"MTRX swap", {Int16sEntry("MTRX", {0, 1, 1, 0})}, true, {{0, 1}, {1, 0}}},
        {"MTRX identity", {Int16sEntry("MTRX", {1, 0, 0, 0, 1, 0, 0, 0, 1})}, true, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"MTRX diagonal scaled", {Int16sEntry("MTRX", {2, 0, 0, 4})}, true, {{1, 0}, {0, 1}}},
        {"MRAW wins over MTRX", {Int16sEntry("MTRX", {2, 0, 0, 4}), FloatsEntry("MRAW", {9})}, true, {{9}}},
        {"a later MRAW replaces the earlier", {FloatsEntry("MRAW", {1}), FloatsEntry("MRAW", {2})}, true, {{2}}},
        {"no matrix", {Int16Entry("Dye#", 1, 4)}, false, {}},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        const std::string path = temp.File("m.mtx");
        WriteFileBytes(path, BuildContainer(c.entries));
        ClMatrix<float> m;
        EXPECT_EQ(ReadMatrixFile(path, m), c.ok) << c.name;
        // After a refusal the content of m is not looked at.
        if (!c.ok)
            continue;
        ASSERT_EQ(m.GetRowCount(), int(c.expected.size())) << c.name;
        for (size_t r = 0; r < c.expected.size(); ++r)
            EXPECT_EQ(Row(m, int(r)), c.expected[r]) << c.name << " row " << r;
    }
}

// Two kinds of failure that a caller has to handle apart: a matrix that cannot be computed throws,
// while an unusable or missing file returns false.
TEST(ReadMatrixFile, SingularMatrixThrowsAndLowerCaseMagicIsRefused)
{
    TempFolder temp;
    const std::string path = temp.File("m.mtx");
    // The determinant is 0 * 1 - 1 * 0 = 0.
    WriteFileBytes(path, BuildContainer({Int16sEntry("MTRX", {0, 1, 0, 1})}));
    ClMatrix<float> m;
    EXPECT_THROW(ReadMatrixFile(path, m), XMatrixComputeError);
    // ReadAbifFile accepts the lower-case magic; this reader does not, although the matrix itself
    // is valid.
    WriteFileBytes(path, BuildContainer({FloatsEntry("MRAW", {1})}, "abif"));
    EXPECT_FALSE(ReadMatrixFile(path, m));
    EXPECT_FALSE(ReadMatrixFile(temp.File("none.mtx"), m));
    St_TestEntry beyond = FloatsEntry("MRAW", {1, 2, 3, 4});
    // This is 32768 squared, so the count passes as a square. At 4 bytes each it makes 2 to the
    // power of 32 bytes, which wraps to 0 in 32 bits, so the size check needs wider arithmetic.
    beyond.count = 0x40000000; // a huge square claimed by a short entry
    WriteFileBytes(path, BuildContainer({beyond}));
    EXPECT_FALSE(ReadMatrixFile(path, m));
}
