/*
 * Checks reading and writing of SCF trace files through ClScfFile, and the delta coding of 16-bit
 * samples. Read tests build a file image by hand: ScfHeader turns a set of header fields into 128
 * bytes, the test appends its sections, and ReadScf parses the saved result. Write tests go the
 * other way, from SetSamples through filled channel arrays to WriteScf, and then look at the
 * bytes, at a second ClScfFile or at the output of an external program. The order SetSamples,
 * fill, write matters, because the channel arrays get their length from SetSamples.
 */
#include "model/io/ScfFile.h"

#include "common/AbifTestTraces.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "runio/RunioTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The defaults describe an empty 16-bit version 3 file: zero counts, and offsets that point just
// past the 128-byte header. Tests override just the fields they study. Offsets are not recomputed,
// so a test that adds a section must also move the offsets of the sections behind it.
struct ScfHeaderFields {
    std::string magic = ".scf";
    uint32_t samples = 0;
    uint32_t samplesOffset = 128;
    uint32_t bases = 0;
    uint32_t basesOffset = 128;
    uint32_t commentsSize = 0;
    uint32_t commentsOffset = 128;
    std::string version = "3.00";
    uint32_t sampleSize = 2;
    uint32_t privateSize = 0;
    uint32_t privateOffset = 128;
};

// Fourteen four-byte fields take 56 bytes and the 18 * 4 zeros fill the rest, 128 in total. The
// magic and the version must be exactly four characters long, otherwise the fields after them
// shift. The fields written as a plain 0 cannot be set by a test.
ByteImage ScfHeader(const ScfHeaderFields &f)
{
    ByteImage image;
    image.Text(f.magic).U32(f.samples).U32(f.samplesOffset).U32(f.bases).U32(0).U32(0).U32(f.basesOffset);
    image.U32(f.commentsSize).U32(f.commentsOffset).Text(f.version).U32(f.sampleSize).U32(0);
    image.U32(f.privateSize).U32(f.privateOffset).Zeros(18 * 4);
    return image;
}

std::vector<uint16_t> Channel(const Array<unsigned short> &a)
{
    return std::vector<uint16_t>(a.GetData(), a.GetData() + a.GetCount());
}

std::vector<uint8_t> Channel(const Array<unsigned char> &a)
{
    return std::vector<uint8_t>(a.GetData(), a.GetData() + a.GetCount());
}

// The count is compared before copying, since std::copy would otherwise write past the end of the
// channel. A failed ASSERT returns from this helper alone, which is also why it has to return
// void.
void FillChannel(Array<unsigned short> &a, const std::vector<uint16_t> &values)
{
    ASSERT_EQ(a.GetCount(), values.size());
    std::copy(values.begin(), values.end(), a.GetData());
}

} // namespace

TEST(ScfDeltas, EncodeThenDecodeRestoresValuesAcrossTheWrap)
{
    // The empty and one-element arrays have no complete second difference. The third case needs
    // arithmetic modulo 65536: for 0, 65535, 0 the third stored value is 0 - 2 * 65535 + 0 =
    // -131070, kept as 2, and decoding gives 2 + 131070 - 0 = 131072, which is 0 again.
    const std::vector<uint16_t> cases[] = {
        {},
        {7},
        {0, 65535, 0, 65535, 1},
        {100, 200, 300, 250, 0, 40000, 65535},
    };
    for (const auto &values : cases) {
        std::vector<uint16_t> work = values;
        EncodeScfDeltas(work.data(), work.size());
        DecodeScfDeltas(work.data(), work.size());
        EXPECT_EQ(work, values);
    }
}

// Fixes the stored numbers themselves. The round trip above would also pass if encoding and
// decoding both did nothing or shared the same wrong formula.
TEST(ScfDeltas, StoredFormIsTheSecondDifference)
{
    std::vector<uint16_t> v = {10, 30, 60};
    EncodeScfDeltas(v.data(), v.size());
    // e0 = 10, e1 = 30 - 20, e2 = 60 - 60 + 10
    EXPECT_EQ(v, (std::vector<uint16_t>{10, 10, 10}));
}

// The letters match in either case, while the period and the order of the characters are fixed. A
// bare header with zero counts is a complete file, so accepted entries need no data behind it.
TEST(ScfRead, MagicIsAPeriodThenScfInEitherCase)
{
    const struct {
        const char *magic;
        bool accepted;
    } cases[] = {
        {".scf", true}, {".SCF", true}, {".sCf", true}, {"xscf", false}, {".scg", false}, {"scf.", false},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        ScfHeaderFields f;
        f.magic = c.magic;
        const std::string path = temp.File("magic.scf");
        WriteFileBytes(path, ScfHeader(f).bytes);
        ClScfFile scf;
        EXPECT_EQ(scf.ReadScf(path), c.accepted) << c.magic;
        if (!c.accepted) {
            EXPECT_NE(scf.GetErrorText().find("magic"), std::string::npos);
        }
    }
}

// The size follows from 128 header bytes plus 1000 points * 4 channels * 2 bytes = 8128. The
// bases, comments and private sections are empty, so their offsets all equal the end of the
// samples, 8128.
TEST(ScfWrite, ThousandPointsGiveTheHeaderOfTheFormat)
{
    TempFolder temp;
    const std::string path = temp.File("k.scf");
    ClScfFile scf;
    ASSERT_TRUE(scf.SetSamples(1000, 2));
    ASSERT_TRUE(scf.WriteScf(path));
    const auto bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 8128u);
    ClScfFile back;
    ASSERT_TRUE(back.ReadScf(path));
    const St_ScfHeader &h = back.m_V3.header;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), ".scf");
    EXPECT_EQ(h.samples, 1000u);
    EXPECT_EQ(h.samplesOffset, 128u);
    EXPECT_EQ(h.bases, 0u);
    EXPECT_EQ(h.basesOffset, 8128u);
    EXPECT_EQ(h.commentsOffset, 8128u);
    EXPECT_EQ(h.privateOffset, 8128u);
    EXPECT_EQ(std::string(h.version, 4), "3.00");
    EXPECT_EQ(h.sampleSize, 2u);
}

// Channels are compared after the whole write and read path. Jumps between 0 and 65535 make the
// differences wrap, and four different contents reveal a channel stored in the wrong place.
TEST(ScfWrite, SixteenBitChannelsRoundTrip)
{
    TempFolder temp;
    const std::string path = temp.File("rt.scf");
    const std::vector<uint16_t> a = {0, 1, 65535, 20000, 3}, c = {5, 4, 3, 2, 1}, g = {9, 9, 9, 9, 9},
                                t = {65535, 0, 65535, 0, 65535};
    ClScfFile scf;
    ASSERT_TRUE(scf.SetSamples(5, 2));
    FillChannel(scf.m_V3.samplesA2, a);
    FillChannel(scf.m_V3.samplesC2, c);
    FillChannel(scf.m_V3.samplesG2, g);
    FillChannel(scf.m_V3.samplesT2, t);
    ASSERT_TRUE(scf.WriteScf(path));
    ClScfFile back;
    ASSERT_TRUE(back.ReadScf(path));
    EXPECT_EQ(Channel(back.m_V3.samplesA2), a);
    EXPECT_EQ(Channel(back.m_V3.samplesC2), c);
    EXPECT_EQ(Channel(back.m_V3.samplesG2), g);
    EXPECT_EQ(Channel(back.m_V3.samplesT2), t);
}

// Without SetSamples there is no sample size, and WriteScf must notice that before it opens the
// target. Otherwise the existing file would be cut to nothing, or an empty new.scf would appear.
TEST(ScfWrite, WithoutSampleSizeFailsAndKeepsTheOldFile)
{
    TempFolder temp;
    const std::string path = temp.File("old.scf");
    WriteFileText(path, "old");
    ClScfFile scf;
    EXPECT_FALSE(scf.WriteScf(path));
    EXPECT_EQ(scf.GetErrorText(), "no sample size is set");
    EXPECT_EQ(ReadFileText(path), "old");
    EXPECT_FALSE(scf.WriteScf(temp.File("new.scf")));
    EXPECT_FALSE(std::filesystem::exists(temp.File("new.scf")));
}

// A target that cannot be created is reported by an exception, unlike the missing sample size,
// which gives false and an error text. Callers of WriteScf have to handle both ways.
TEST(ScfWrite, UncreatableFileThrowsFailedToOpen)
{
    TempFolder temp;
    ClScfFile scf;
    scf.SetSamples(3, 2);
    EXPECT_THROW(scf.WriteScf(temp.File("missing/folder/x.scf")), ClScfFile::XFailedToOpen);
}

TEST(ScfWrite, ChannelShorterThanTheHeaderIsRefused)
{
    TempFolder temp;
    ClScfFile scf;
    scf.SetSamples(4, 2);
    // The header still promises 4 points while this channel now holds 2, so writing must throw
    // rather than read beyond the array.
    scf.m_V3.samplesG2.Resize(2);
    EXPECT_THROW(scf.WriteScf(temp.File("short.scf")), XArrayRef_Overflow);
}

// A version 2 file stores one A, C, G, T record per point, without delta coding. With a sample
// size of 1 the values land in the arrays ending in 1, such as samplesA1; 16-bit files use those
// ending in 2.
TEST(ScfRead, VersionTwoEightBitRecordsAreInterleaved)
{
    ScfHeaderFields f;
    f.version = "2.00";
    f.sampleSize = 1;
    f.samples = 3;
    f.bases = 1;
    // Three points * 4 channels * 1 byte give 12 bytes of samples, and one base record takes
    // another 12, so the bases start at 140 and the comments at 152.
    f.basesOffset = 128 + 12;
    f.commentsSize = 4;
    f.commentsOffset = 128 + 12 + 12;
    ByteImage image = ScfHeader(f);
    image.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9).U8(10).U8(11).U8(12);
    // One 12-byte base record: the peak position, four probabilities in the order A, C, G, T, the
    // base letter and three spare bytes.
    image.U32(2).U8(10).U8(20).U8(30).U8(40).Text("G").Zeros(3);
    image.Text("AB=1");
    TempFolder temp;
    const std::string path = temp.File("v2.scf");
    WriteFileBytes(path, image.bytes);
    ClScfFile scf;
    ASSERT_TRUE(scf.ReadScf(path)) << scf.GetErrorText();
    EXPECT_EQ(std::string(scf.m_Version, 4), "2.00");
    EXPECT_EQ(Channel(scf.m_V3.samplesA1), (std::vector<uint8_t>{1, 5, 9}));
    EXPECT_EQ(Channel(scf.m_V3.samplesC1), (std::vector<uint8_t>{2, 6, 10}));
    EXPECT_EQ(Channel(scf.m_V3.samplesG1), (std::vector<uint8_t>{3, 7, 11}));
    EXPECT_EQ(Channel(scf.m_V3.samplesT1), (std::vector<uint8_t>{4, 8, 12}));
    ASSERT_EQ(scf.m_V3.peakIndex.GetCount(), 1u);
    EXPECT_EQ(scf.m_V3.peakIndex[0], 2u);
    EXPECT_EQ(scf.m_V3.probT[0], 40);
    EXPECT_EQ(scf.m_V3.bases[0], 'G');
    EXPECT_EQ(std::string(scf.m_V3.comments.GetData(), 4), "AB=1");
}

TEST(ScfRead, VersionThreeWithoutSamplesOffsetUsesTheInterleavedLayout)
{
    ScfHeaderFields f;
    f.samples = 2;
    // A samples offset of 0 selects the interleaved layout even though the version says 3.00. The
    // values are then taken as they stand, with no delta decoding.
    f.samplesOffset = 0;
    ByteImage image = ScfHeader(f);
    // Interleaved records at offset 0 overlap the header: values are the header words.
    TempFolder temp;
    const std::string path = temp.File("v3old.scf");
    WriteFileBytes(path, image.bytes);
    ClScfFile scf;
    ASSERT_TRUE(scf.ReadScf(path)) << scf.GetErrorText();
    // First record = ".s" "cf" then samples (0x0000, 0x0002).
    EXPECT_EQ(Channel(scf.m_V3.samplesA2), (std::vector<uint16_t>{0x2E73, 0}));
    EXPECT_EQ(Channel(scf.m_V3.samplesC2), (std::vector<uint16_t>{0x6366, 0}));
    // The second record covers bytes 8 to 15, the samples offset and the base count, both 0 here.
    // That is why the second value of A and C is 0.
    EXPECT_EQ(Channel(scf.m_V3.samplesG2)[0], 0u);
    EXPECT_EQ(Channel(scf.m_V3.samplesT2)[0], 2u);
}

// An outer header with no samples but with private data makes the reader look for a second SCF
// header at the start of that data.
TEST(ScfRead, SamplesInsidePrivateDataComeFromTheInnerHeader)
{
    ScfHeaderFields outer;
    outer.samples = 0;
    outer.sampleSize = 2;
    outer.privateOffset = 128;
    // The private block is the inner 128-byte header plus 2 points * 4 channels * 2 bytes = 144
    // bytes. The inner samples offset of 128 counts from the start of the block, which is byte 256
    // of the file.
    outer.privateSize = 128 + 2 * 8;
    ScfHeaderFields inner;
    inner.samples = 2;
    ByteImage image = ScfHeader(outer);
    const ByteImage innerImage = ScfHeader(inner);
    image.bytes.insert(image.bytes.end(), innerImage.bytes.begin(), innerImage.bytes.end());
    image.U16(1).U16(2).U16(3).U16(4).U16(5).U16(6).U16(7).U16(8);
    TempFolder temp;
    const std::string path = temp.File("private.scf");
    WriteFileBytes(path, image.bytes);
    ClScfFile scf;
    ASSERT_TRUE(scf.ReadScf(path)) << scf.GetErrorText();
    // Both headers say 3.00, yet the version reported is 2 and the samples are read as interleaved
    // records: A takes the words 1 and 5, T the words 4 and 8.
    EXPECT_EQ(scf.m_Version[0], '2');
    EXPECT_EQ(Channel(scf.m_V3.samplesA2), (std::vector<uint16_t>{1, 5}));
    EXPECT_EQ(Channel(scf.m_V3.samplesT2), (std::vector<uint16_t>{4, 8}));
    EXPECT_EQ(scf.m_V3.privateData.GetCount(), 144u);
}

TEST(ScfRead, DamagedFilesFailWithAReasonAndAllocateNothingLarge)
{
    // Several entries sit on an arithmetic edge. 0x40000000 points * 8 bytes is 2^33, which
    // becomes 0 in 32 bits and would seem to fit. 100 points need 800 bytes and get 799; 3 bases
    // need 36 and get 35. A private size of 0xFFFFFFFF plus offset 128 wraps to 127. The sample
    // size 4 entry has its full 16 bytes, so the size itself must be refused.
    const struct {
        const char *name;
        ScfHeaderFields fields;
        size_t extraBytes;
        const char *reason;
    } cases[] = {
        {"huge sample count", {.samples = 0x40000000}, 0, "samples section"},
        {"samples past the end", {.samples = 100}, 100 * 8 - 1, "samples section"},
        {"bases past the end", {.bases = 3, .basesOffset = 128}, 35, "bases section"},
        {"comments offset past the end", {.commentsSize = 10, .commentsOffset = 0xFFFFFFF0u}, 100, "comments"},
        {"private size huge", {.privateSize = 0xFFFFFFFFu, .privateOffset = 128}, 0, "private"},
        {"sample size 4", {.samples = 1, .sampleSize = 4}, 16, "sample size"},
        {"sample size 0", {.sampleSize = 0}, 0, "sample size"},
        {"inner header missing", {.privateSize = 8, .privateOffset = 200}, 0, "private data"},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        ByteImage image = ScfHeader(c.fields);
        image.Zeros(c.extraBytes);
        const std::string path = temp.File("bad.scf");
        WriteFileBytes(path, image.bytes);
        ClScfFile scf;
        EXPECT_FALSE(scf.ReadScf(path)) << c.name;
        EXPECT_NE(scf.GetErrorText().find(c.reason), std::string::npos) << c.name << ": " << scf.GetErrorText();
    }
}

// A missing file gives false like a damaged one, not an exception. The same object is used for
// both reads, so the second error text must describe the second file.
TEST(ScfRead, TruncatedHeaderAndMissingFileFail)
{
    TempFolder temp;
    ClScfFile scf;
    EXPECT_FALSE(scf.ReadScf(temp.File("none.scf")));
    const std::string path = temp.File("short.scf");
    WriteFileBytes(path, {'.', 's', 'c', 'f', 0, 0});
    EXPECT_FALSE(scf.ReadScf(path));
    EXPECT_NE(scf.GetErrorText().find("shorter"), std::string::npos);
}

// These are real trace files of another format, so the refusal has to come from their leading
// bytes and not from the file extension.
TEST(ScfRead, AbifContainersOfTheFusionKitAreNotScf)
{
    for (const char *name : {"PPF_1_FTA_A06_01.hid", "PPF_2_FTA_B06_02.hid", "PPF_ladder1_A12_01.hid"}) {
        ClScfFile scf;
        EXPECT_FALSE(scf.ReadScf(TestDataPath(std::string("runs/ppfusion/") + name)));
        EXPECT_NE(scf.GetErrorText().find("not an SCF file"), std::string::npos);
    }
}

// Interoperability with the SCF tools of the Debian staden-io-lib-utils package.
TEST(ScfPeer, FilesWeWriteAreReadByThePeerWithTheSameValues)
{
    // The external tool is optional, so its absence skips the test instead of failing it.
    if (!HaveProgram("scf_dump"))
        GTEST_SKIP() << "scf_dump (staden-io-lib-utils) is not installed";
    const St_AbifTestRun run = LoadAbifTestRun(IdentifilerRunPaths()[0]);
    const size_t n = run.channels[0].size();
    ClScfFile scf;
    ASSERT_TRUE(scf.SetSamples(uint32_t(n), 2));
    Array<unsigned short> *channels[] = {&scf.m_V3.samplesA2, &scf.m_V3.samplesC2, &scf.m_V3.samplesG2,
                                         &scf.m_V3.samplesT2};
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < n; ++i)
            channels[c]->GetData()[i] = uint16_t(std::max<int16_t>(run.channels[c][i], 0));
    TempFolder temp;
    const std::string path = temp.File("ours.scf");
    ASSERT_TRUE(scf.WriteScf(path));
    const auto traces = ScfDumpTraces(path);
    for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(traces[c].size(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(traces[c][i], channels[c]->GetData()[i]) << "channel " << c << " point " << i;
    }
}

TEST(ScfPeer, FilesThePeerWritesAreReadWithTheValuesItPrints)
{
    if (!HaveProgram("convert_trace") || !HaveProgram("scf_dump"))
        GTEST_SKIP() << "convert_trace / scf_dump (staden-io-lib-utils) are not installed";
    TempFolder temp;
    for (const std::string &run : IdentifilerRunPaths()) {
        const std::string path = temp.File("peer.scf");
        int status = 0;
        // The converter reads standard input and writes standard output, so the shell redirects
        // both, and the paths are quoted for it. The same peer.scf is overwritten for each run.
        RunCommand("convert_trace -out_format scf < " + ShellQuote(run) + " > " + ShellQuote(path), &status);
        ASSERT_EQ(status, 0) << run;
        const auto traces = ScfDumpTraces(path);
        ClScfFile scf;
        ASSERT_TRUE(scf.ReadScf(path)) << scf.GetErrorText();
        // The arrays compared below belong to 16-bit files; with another sample size they would
        // not be the ones filled.
        ASSERT_EQ(scf.m_V3.header.sampleSize, 2u);
        const std::vector<uint16_t> ours[] = {Channel(scf.m_V3.samplesA2), Channel(scf.m_V3.samplesC2),
                                              Channel(scf.m_V3.samplesG2), Channel(scf.m_V3.samplesT2)};
        for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(ours[c].size(), traces[c].size());
            // The fixed length keeps the comparison from passing on two empty traces.
            ASSERT_EQ(ours[c].size(), 13450u);
            for (size_t i = 0; i < ours[c].size(); ++i)
                ASSERT_EQ(long(ours[c][i]), traces[c][i]) << run << " channel " << c << " point " << i;
        }
        EXPECT_EQ(scf.m_V3.comments.GetCount(), scf.m_V3.header.commentsSize);
    }
}
