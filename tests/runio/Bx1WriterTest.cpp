/*
 * Compares what the BX1 writer puts on disk, byte for byte, with an image assembled here on its
 * own from big-endian fields. Ramp makes traces whose values depend on channel and position, and
 * ExpectedBx1 lays the same traces out as header, sample blocks and directory. The tests write
 * into a temporary folder, read the file back and compare the two images. The remaining cases
 * check that refused input, an uncreatable path or a failed write gives false and leaves no
 * partial file, and that matrix values are rounded and clamped to 16 bits.
 */
#include "model/io/Bx1_fileio.h"

#include "common/FileSizeLimit.h"
#include "common/TempFolder.h"
#include "runio/RunioTestUtil.h"

#include <gtest/gtest.h>

#include <limits>
#include <filesystem>

namespace {

// Channel c starts 1000 above the channel before it, so swapped channels or shifted samples change
// the bytes. Channel 3, sample 7999 is 10999 - 32768 = -21769; the modulo keeps longer ramps
// inside the int16_t range.
std::vector<std::vector<int16_t>> Ramp(size_t channels, size_t length)
{
    std::vector<std::vector<int16_t>> traces(channels, std::vector<int16_t>(length));
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < length; ++i)
            traces[c][i] = int16_t(int(c * 1000 + i) % 65536 - 32768);
    return traces;
}

// The expected image, built field by field from the container's layout.
ByteImage ExpectedBx1(const std::vector<std::vector<int16_t>> &traces, const char *magic, const char *tag)
{
    // Holds for equally long channels of at least three samples. Shorter ones take four bytes or
    // fewer and sit in their directory entry, which this layout does not model.
    const uint32_t n = uint32_t(traces.size());
    const uint32_t length = uint32_t(traces[0].size());
    // One directory entry per channel, plus the closing Dye# entry that holds the channel count.
    const uint32_t entries = n + 1;
    // The directory follows the last two-byte sample: four channels of 8000 put it at 128 + 64000
    // = 64128.
    const uint32_t directory = 128 + n * 2 * length;
    ByteImage image;
    image.Text(magic).U16(101);
    image.Text("tdir").U32(1).U16(1023).U16(28).U32(entries).U32(entries * 28).U32(directory).U32(0);
    // The fields above take 34 bytes, so 94 zeros bring the first sample block to byte 128.
    image.Zeros(94);
    for (const auto &trace : traces)
        for (int16_t v : trace)
            image.U16(uint16_t(v));
    // The fifth channel (j = 4) is numbered 105, not 5. Its position counts the blocks before it:
    // j = 1 with 8000 samples gives 128 + 16000 = 16128.
    for (uint32_t j = 0; j < n; ++j)
        image.Text(tag).U32(j == 4 ? 105 : j + 1).U16(4).U16(2).U32(length).U32(2 * length).U32(128 + j * 2 * length)
            .U32(0);
    // A two-byte value fits into the four-byte position field, so the count stands there itself,
    // padded with two zero bytes.
    image.Text("Dye#").U32(1).U16(4).U16(2).U32(1).U32(2).U16(uint16_t(n)).U16(0).U32(0);
    return image;
}

} // namespace

TEST(Bx1Writer, FourChannelsOf8000SamplesMatchTheLayoutByteForByte)
{
    TempFolder temp;
    const auto traces = Ramp(4, 8000);
    const std::string path = temp.File("four.bx1");
    ASSERT_TRUE(Bx1Writer(path, traces, 0));
    const auto bytes = ReadFileBytes(path);
    // 140 is five directory entries of 28 bytes: four channels and Dye#.
    ASSERT_EQ(bytes.size(), 64128u + 140u);
    EXPECT_EQ(bytes, ExpectedBx1(traces, "BX1F", "TRAC").bytes);
    // Block positions of the worked example, as stored in the directory.
    const uint32_t expected[] = {128, 16128, 32128, 48128};
    for (int j = 0; j < 4; ++j) {
        // The position is the sixth field of an entry, 20 bytes in, after name, number, type,
        // element size, count and data size.
        const size_t e = 64128 + 28 * j + 20;
        EXPECT_EQ((uint32_t(bytes[e]) << 24) | (uint32_t(bytes[e + 1]) << 16) | (uint32_t(bytes[e + 2]) << 8) |
                      bytes[e + 3],
                  expected[j]);
    }
}

TEST(Bx1Writer, ChannelCountsAndFlavours)
{
    // Flavour 1 changes both the magic and the channel tag. Five channels bring in the entry
    // numbered 105, and three samples (6 bytes) are the shortest channel that still gets a block
    // of its own.
    const struct {
        size_t channels;
        size_t length;
        uint8_t flavour;
        const char *magic;
        const char *tag;
    } cases[] = {
        {1, 10, 0, "BX1F", "TRAC"},
        {3, 7, 0, "BX1F", "TRAC"},
        {5, 100, 0, "BX1F", "TRAC"},
        {5, 3, 1, "ABIF", "DATA"},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        const auto traces = Ramp(c.channels, c.length);
        const std::string path = temp.File("c.bx1");
        ASSERT_TRUE(Bx1Writer(path, traces, c.flavour)) << c.channels;
        EXPECT_EQ(ReadFileBytes(path), ExpectedBx1(traces, c.magic, c.tag).bytes) << c.channels;
    }
}

TEST(Bx1Writer, ChannelsOfOneOrTwoSamplesSitInsideTheirEntry)
{
    TempFolder temp;
    const std::string path = temp.File("tiny.bx1");
    // Two samples fill the four-byte field exactly; -2 is stored as 0xFFFE.
    ASSERT_TRUE(Bx1Writer(path, {{0x1234, -2}, {7, 8}}, 0));
    ByteImage image;
    // Without sample blocks the directory starts right behind the header, at 128, and its three
    // entries take 84 bytes.
    image.Text("BX1F").U16(101).Text("tdir").U32(1).U16(1023).U16(28).U32(3).U32(84).U32(128).U32(0).Zeros(94);
    image.Text("TRAC").U32(1).U16(4).U16(2).U32(2).U32(4).U16(0x1234).U16(0xFFFE).U32(0);
    image.Text("TRAC").U32(2).U16(4).U16(2).U32(2).U32(4).U16(7).U16(8).U32(0);
    image.Text("Dye#").U32(1).U16(4).U16(2).U32(1).U32(2).U16(2).U16(0).U32(0);
    EXPECT_EQ(ReadFileBytes(path), image.bytes);
}

TEST(Bx1Writer, RefusesWhatCannotBeReadBackAndCreatesNoFile)
{
    const struct {
        const char *name;
        std::vector<std::vector<int16_t>> traces;
    } cases[] = {
        {"no channel", {}},
        {"six channels", Ramp(6, 10)},
        {"empty channels", {{}, {}}},
        {"unequal lengths", {{1, 2, 3}, {1, 2}}},
        {"empty channel among others", {{1, 2, 3}, {}}},
    };
    TempFolder temp;
    for (const auto &c : cases) {
        // The cases share one path, so a file left by any of them would also fail the later
        // checks.
        const std::string path = temp.File("refused.bx1");
        EXPECT_FALSE(Bx1Writer(path, c.traces, 0)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
}

TEST(Bx1Writer, ReplacesAnExistingFile)
{
    TempFolder temp;
    const std::string path = temp.File("again.bx1");
    // The old file is far longer than the new one (128 + 20 + 84 = 232 bytes), so a tail that was
    // not cut off would show in the comparison.
    WriteFileBytes(path, std::vector<uint8_t>(100000, 0xAA));
    ASSERT_TRUE(Bx1Writer(path, Ramp(2, 5), 0));
    EXPECT_EQ(ReadFileBytes(path), ExpectedBx1(Ramp(2, 5), "BX1F", "TRAC").bytes);
}

TEST(Bx1Writer, UncreatableFileFails)
{
    TempFolder temp;
    EXPECT_FALSE(Bx1Writer(temp.File("no/such/folder/x.bx1"), Ramp(1, 4), 0));
}

TEST(Bx1Writer, WriteErrorIsReportedAndThePartialFileRemoved)
{
    TempFolder temp;
    const std::string path = temp.File("partial.bx1");
    bool written = true;
    {
        // The complete file would take 64268 bytes, so writing starts normally and fails on the
        // way. The block ends the limit's lifetime before the results are checked.
        const ClFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        written = Bx1Writer(path, Ramp(4, 8000), 0);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Bx1Writer, FullDeviceFailsAndTheDeviceIsLeftAlone)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempFolder temp;
    const std::string link = temp.File("full.bx1");
    // Opening /dev/full succeeds but writing to it fails with "no space". Going through a link
    // shows whether the clean-up after the failure reaches the device behind it.
    std::filesystem::create_symlink("/dev/full", link);
    EXPECT_FALSE(Bx1Writer(link, Ramp(2, 100), 0));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(Bx1Writer, MatrixValuesRoundHalfUpTowardZeroAndSaturate)
{
    // The finite values within range agree with adding 0.5 and cutting off the fraction: -2.7
    // becomes -2.2 and then -2. NaN gives 0 and both infinities go to the nearest limit.
    const struct {
        float value;
        int16_t sample;
    } cases[] = {
        {2.5f, 3},          {-2.5f, -2},      {-2.7f, -2},        {0.49f, 0},
        {32766.6f, 32767},  {40000.f, 32767}, {-40000.f, -32768}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 32767}, {-std::numeric_limits<float>::infinity(), -32768},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Bx1Sample(c.value), c.sample) << c.value;
}

TEST(Bx1Writer, MatrixRowsAreTheChannels)
{
    TempFolder temp;
    ClMatrix<float> matrix(2, 3, 0.0f);
    const float values[2][3] = {{2.5f, -2.5f, 100.f}, {7.f, 8.f, 40000.f}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            matrix.At(r, c) = values[r][c];
    const std::string path = temp.File("m.bx1");
    ASSERT_TRUE(Bx1Writer(path, matrix, 0));
    // 2.5 becomes 3, -2.5 becomes -2 and 40000 stops at 32767. Three columns are just enough for
    // ExpectedBx1 to apply.
    EXPECT_EQ(ReadFileBytes(path), ExpectedBx1({{3, -2, 100}, {7, 8, 32767}}, "BX1F", "TRAC").bytes);
    EXPECT_FALSE(Bx1Writer(temp.File("empty.bx1"), ClMatrix<float>(), 0));
}
