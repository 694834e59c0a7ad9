/*
 * Tests writing and reading of PNG, JPEG and BMP pictures. Most tests draw a picture in memory,
 * encode it and compare what comes back, byte for byte for PNG and within a tolerance for JPEG.
 * QImage and command-line tools serve as second opinions, so that an encoder and decoder sharing
 * the same mistake do not pass. The remaining tests feed in bad views, damaged data and stored
 * seed files, and expect a refusal to come with a message.
 */
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "platform/pictures/Pictures.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

// A picture with flat areas, lines, a gradient and noise, so that every PNG
// row filter gets used; rows padded beyond their pixels when padding > 0.
struct St_TestPicture {
    int Width, Height;
    En_PixelFormat Format;
    // Must stay declared before Bytes, whose initialiser uses it. A picture 37 pixels wide in
    // Rgb24 with padding 3 has a stride of 37 * 3 + 3 = 114. The padding keeps the filler 0xcd, so
    // code that takes it for pixels gives a visible difference.
    std::ptrdiff_t Stride;
    std::vector<std::uint8_t> Bytes;

    St_TestPicture(int width, int height, En_PixelFormat format, int padding = 0)
        : Width(width), Height(height), Format(format), Stride(static_cast<std::ptrdiff_t>(width) * BytesPerPixel(format) + padding),
          Bytes(static_cast<std::size_t>(Stride * height), 0xcd)
    {
        // Seeded from the size alone, so a failing case shows the same noise on every run.
        std::mt19937 random(static_cast<unsigned>(width * 31 + height));
        const int bpp = BytesPerPixel(format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t *p = &Bytes[static_cast<std::size_t>(y * Stride + x * bpp)];
                // Rows 3, 10, 17 and so on carry noise in red and blue; green stays regular.
                const bool noisy = y % 7 == 3;
                // The gradient runs from 0 at the left to 255 in the last column; std::max avoids
                // a division by zero for a picture one pixel wide.
                p[0] = static_cast<std::uint8_t>(noisy ? random() : x * 255 / std::max(1, width - 1));
                p[1] = static_cast<std::uint8_t>(x == y ? 0 : (y < height / 2 ? 255 : 128));
                // Steps of 16 every 8 pixels; the cast wraps, so blue starts again from 0 at x =
                // 128.
                p[2] = static_cast<std::uint8_t>(noisy ? random() : (x / 8) * 16);
                // Transparent pixels keep their colours, so a codec that clears or premultiplies
                // them would be caught.
                if (bpp == 4)
                    p[3] = static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : 255 - y % 256);
            }
    }
    // Only points into Bytes, so the view may not outlive the picture.
    St_PixelView View() const { return St_PixelView{Bytes.data(), Width, Height, Stride, Format}; }
    const std::uint8_t *Pixel(int x, int y) const { return &Bytes[static_cast<std::size_t>(y * Stride + x * BytesPerPixel(Format))]; }
};

struct St_PngCase {
    // Becomes part of the test name, for which GoogleTest wants letters and digits without spaces.
    const char *Name;
    int Width;
    int Height;
    En_PixelFormat Format;
    int Padding;
};

class PngRoundTrip : public ::testing::TestWithParam<St_PngCase> {};

TEST_P(PngRoundTrip, ReadsBackEveryPixel)
{
    const St_PngCase &c = GetParam();
    const St_TestPicture source(c.Width, c.Height, c.Format, c.Padding);
    TempFolder temp;
    const std::string path = temp.File("picture.png");
    std::string error;
    ASSERT_TRUE(WritePngFile(path, source.View(), &error)) << error;
    St_Picture read;
    ASSERT_TRUE(ReadPngFile(path, read, &error)) << error;
    ASSERT_EQ(read.Width, c.Width);
    ASSERT_EQ(read.Height, c.Height);
    ASSERT_EQ(read.Format, c.Format);
    const int bpp = BytesPerPixel(c.Format);
    // Compared row by row because the two strides may differ; only the pixel bytes count and not
    // the padding.
    for (int y = 0; y < c.Height; ++y)
        ASSERT_EQ(0, std::memcmp(read.Pixels.data() + y * read.Stride(), source.Pixel(0, y), static_cast<std::size_t>(c.Width * bpp))) << "row " << y;

    // An independent decoder sees the same picture.
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), c.Width);
    // The last pixel is reached correctly only if every row before it had the right length.
    const QColor corner = image.pixelColor(c.Width - 1, c.Height - 1);
    const std::uint8_t *expected = source.Pixel(c.Width - 1, c.Height - 1);
    EXPECT_EQ(corner.red(), expected[0]);
    EXPECT_EQ(corner.green(), expected[1]);
    EXPECT_EQ(corner.blue(), expected[2]);
}

// The cases cover a single pixel, rows with padding, a width just above 256 and a full-size
// picture.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(St_PngCase{"OnePixelRgb", 1, 1, En_PixelFormat::Rgb24, 0},
                                           St_PngCase{"OnePixelRgba", 1, 1, En_PixelFormat::Rgba32, 0},
                                           St_PngCase{"OddRgbPadded", 37, 5, En_PixelFormat::Rgb24, 3},
                                           St_PngCase{"WideRgba", 257, 13, En_PixelFormat::Rgba32, 0},
                                           St_PngCase{"ChartSizeRgb", 1024, 768, En_PixelFormat::Rgb24, 0}),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

// PNG files from another encoder, in the layouts the reader accepts.
TEST(PngRead, ReadsGreyPaletteAndAlphaFilesOfAnotherEncoder)
{
    TempFolder temp;
    QImage colour(40, 20, QImage::Format_RGB888);
    // The factors keep the channels within a byte: 39 * 6 = 234 and 19 * 12 = 228.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            colour.setPixelColor(x, y, QColor(x * 6, y * 12, (x * y) % 256));
    struct St_Layout {
        QImage Image;
        En_PixelFormat Format;
    };
    // Grey and palette files must be expanded to three bytes per pixel; only the layout with alpha
    // stays at four.
    const St_Layout layouts[] = {
        {colour, En_PixelFormat::Rgb24},
        {colour.convertToFormat(QImage::Format_Grayscale8), En_PixelFormat::Rgb24},
        {colour.convertToFormat(QImage::Format_Indexed8), En_PixelFormat::Rgb24},
        {colour.convertToFormat(QImage::Format_RGBA8888), En_PixelFormat::Rgba32},
    };
    int n = 0;
    for (const St_Layout &layout : layouts) {
        const std::string path = temp.File("other" + std::to_string(n++) + ".png");
        ASSERT_TRUE(layout.Image.save(QString::fromStdString(path), "PNG"));
        St_Picture read;
        std::string error;
        ASSERT_TRUE(ReadPngFile(path, read, &error)) << path << ": " << error;
        EXPECT_EQ(read.Format, layout.Format) << path;
        ASSERT_EQ(read.Width, 40);
        ASSERT_EQ(read.Height, 20);
        // A sparse grid is enough here: rows 0, 7 and 14, and every ninth column.
        for (int y = 0; y < 20; y += 7)
            for (int x = 0; x < 40; x += 9) {
                // Taken from the converted image and not from the drawn one, as the change to grey
                // or to a palette alters the colours.
                const QColor expected = layout.Image.pixelColor(x, y);
                const std::uint8_t *p = read.Pixels.data() + y * read.Stride() + x * BytesPerPixel(read.Format);
                EXPECT_EQ(p[0], expected.red()) << path << " at " << x << "," << y;
                EXPECT_EQ(p[1], expected.green()) << path;
                EXPECT_EQ(p[2], expected.blue()) << path;
            }
    }
}

TEST(JpegRoundTrip, DecodesWithTheSizeAndCloseColours)
{
    // Smooth content, as JPEG is made for: a gradient with soft shapes.
    const int width = 320, height = 200;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            // The product of sine and cosine stays within -1 and 1, so the value lies between 28
            // and 228 and is never clipped by the cast.
            p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin(x / 30.0) * std::cos(y / 25.0));
        }
    TempFolder temp;
    const std::string path = temp.File("picture.jpg");
    std::string error;
    ASSERT_TRUE(WriteJpegFile(path, St_PixelView{pixels.data(), width, height, width * 3, En_PixelFormat::Rgb24}, 90, &error)) << error;
    St_Picture read;
    ASSERT_TRUE(ReadJpegFile(path, read, &error)) << error;
    ASSERT_EQ(read.Width, width);
    ASSERT_EQ(read.Height, height);
    // Equal sizes also mean rows without padding, which lets the loop below compare both buffers
    // with a single index.
    ASSERT_EQ(read.Pixels.size(), pixels.size());
    double total = 0;
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int d = std::abs(int{read.Pixels[i]} - int{pixels[i]});
        total += d;
        worst = std::max(worst, d);
    }
    // The mean catches a general shift or swapped channels, which a limit on single values as wide
    // as the next one could let through; the worst value catches local damage.
    EXPECT_LT(total / static_cast<double>(pixels.size()), 2.0);
    EXPECT_LT(worst, 40);
    const QImage other(QString::fromStdString(path));
    // Qt reads JPEG through a plugin that may not be installed, so an image that could not be
    // loaded skips this check instead of failing it.
    if (!other.isNull()) {
        EXPECT_EQ(other.size(), QSize(width, height));
    }
}

TEST(JpegRoundTrip, AlphaIsDroppedAndTheColoursKept)
{
    // Has varying alpha, with every third diagonal fully transparent, so blending it into the
    // colours would change them.
    const St_TestPicture source(64, 48, En_PixelFormat::Rgba32);
    std::string bytes, error;
    ASSERT_TRUE(EncodeJpeg(source.View(), 95, bytes, &error)) << error;
    St_Picture read;
    ASSERT_TRUE(DecodeJpeg(bytes, read, &error)) << error;
    EXPECT_EQ(read.Format, En_PixelFormat::Rgb24);
    EXPECT_EQ(read.Width, 64);
    // A flat area: green at full strength in the upper half.
    EXPECT_NEAR(read.Pixels[static_cast<std::size_t>(5 * read.Stride() + 20 * 3 + 1)], source.Pixel(20, 5)[1], 12);
    // Confirms the premise of the check above: row 5 is not noisy, lies above row 24 and is off
    // the diagonal at x = 20, so green is 255 there.
    EXPECT_EQ(source.Pixel(20, 5)[1], 255);
}

TEST(BmpWrite, AnotherDecoderReadsTheSamePixels)
{
    const St_TestPicture source(5, 3, En_PixelFormat::Rgba32, 4); // rows padded to 4 bytes in the file
    TempFolder temp;
    const std::string path = temp.File("picture.bmp");
    std::string error;
    ASSERT_TRUE(WriteBmpFile(path, source.View(), &error)) << error;
    // 14 bytes of file header and 40 of picture header, then three rows of 5 * 3 = 15 bytes
    // rounded up to 16: 102 in all. The four alpha bytes per source pixel do not reach the file.
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 3 * 16);
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(5, 3));
    // Every pixel is compared because BMP commonly stores rows from the bottom up and colours as
    // blue, green, red; a slip in either shows here.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const QColor c = image.pixelColor(x, y);
            EXPECT_EQ(c.red(), source.Pixel(x, y)[0]);
            EXPECT_EQ(c.green(), source.Pixel(x, y)[1]);
            EXPECT_EQ(c.blue(), source.Pixel(x, y)[2]);
        }
}

std::string CommandOutput(const std::string &command)
{
    // The deleter closes the pipe on every return, and unique_ptr does not call it when popen gave
    // null. In that case the output stays empty.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    if (!pipe)
        return output;
    char buffer[512];
    // Longer lines simply arrive in several pieces and are joined again.
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

bool HaveTool(const char *tool)
{
    // Judged by the exit status alone; both output streams are thrown away to keep the test log
    // readable.
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

TEST(PictureFiles, StandardToolsRecogniseEveryFormat)
{
    if (!HaveTool("file") || !HaveTool("identify"))
        GTEST_SKIP() << "file or identify missing";
    const St_TestPicture source(120, 80, En_PixelFormat::Rgb24);
    TempFolder temp;
    std::string error;
    ASSERT_TRUE(WritePngFile(temp.File("a.png"), source.View(), &error)) << error;
    ASSERT_TRUE(WriteJpegFile(temp.File("a.jpg"), source.View(), 85, &error)) << error;
    ASSERT_TRUE(WriteBmpFile(temp.File("a.bmp"), source.View(), &error)) << error;
    // FileSays needs only to occur in the output, as file adds details of its own, while
    // IdentifySays must be the whole output.
    const struct {
        const char *Name;
        const char *FileSays;
        const char *IdentifySays;
    } cases[] = {{"a.png", "PNG image data, 120 x 80, 8-bit/color RGB", "PNG 120 80"},
                 {"a.jpg", "JPEG image data", "JPEG 120 80"},
                 {"a.bmp", "PC bitmap", "BMP3 120 80"}};
    for (const auto &c : cases) {
        const std::string path = temp.File(c.Name);
        EXPECT_NE(CommandOutput("file -b '" + path + "'").find(c.FileSays), std::string::npos) << CommandOutput("file -b '" + path + "'");
        // Error output is merged in, so even a warning from identify breaks the equality.
        EXPECT_EQ(CommandOutput("identify -format '%m %w %h' '" + path + "' 2>&1"), c.IdentifySays);
    }
}

struct St_WriteFailure {
    const char *Name;
    // A common signature for the three writers; the lambda for JPEG fills in the quality that the
    // others do not take.
    std::function<bool(const std::string &, const St_PixelView &, std::string *)> Write;
};

class FailedWrite : public ::testing::TestWithParam<St_WriteFailure> {};

// A failed write says why, leaves no file behind and an existing file as it was.
TEST_P(FailedWrite, SaysWhyAndLeavesNoFile)
{
    const St_WriteFailure &c = GetParam();
    TempFolder temp;
    const St_TestPicture source(16, 16, En_PixelFormat::Rgb24);
    std::string error;

    // The folder does not exist: a plain file stands where it should be.
    WriteFileText(temp.File("notafolder"), "x");
    // A path below a plain file cannot be opened whatever rights the test runs with, unlike a
    // write-protected folder, which root could still write to.
    const std::string unwritable = temp.File("notafolder") + "/picture";
    EXPECT_FALSE(c.Write(unwritable, source.View(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;

    // Zero size and no pixels.
    const std::string existing = temp.File("existing");
    WriteFileText(existing, "old content");
    // The fourth view has a stride of 47, one byte less than 16 pixels need. The last one claims
    // far more pixels than the source holds, so it has to be refused before any pixel is read.
    for (const St_PixelView &bad : {St_PixelView{source.Bytes.data(), 0, 16, 48, En_PixelFormat::Rgb24},
                                    St_PixelView{source.Bytes.data(), 16, 0, 48, En_PixelFormat::Rgb24},
                                    St_PixelView{nullptr, 16, 16, 48, En_PixelFormat::Rgb24},
                                    St_PixelView{source.Bytes.data(), 16, 16, 47, En_PixelFormat::Rgb24},
                                    St_PixelView{source.Bytes.data(), MaxPictureSide + 1, 1, 3 * (MaxPictureSide + 1), En_PixelFormat::Rgb24}}) {
        // Cleared each time, or the message of an earlier round would satisfy the check below.
        error.clear();
        EXPECT_FALSE(c.Write(existing, bad, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadFileText(existing), "old content");
    }
    // Nothing but the two files made above is left in the folder.
    int entries = 0;
    // Counts every entry, so a temporary file left by a refused write would be noticed as well.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(temp.Path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedWrite,
                         ::testing::Values(St_WriteFailure{"Png", [](const std::string &p, const St_PixelView &v, std::string *e) { return WritePngFile(p, v, e); }},
                                           St_WriteFailure{"Jpeg", [](const std::string &p, const St_PixelView &v, std::string *e) { return WriteJpegFile(p, v, 90, e); }},
                                           St_WriteFailure{"Bmp", [](const std::string &p, const St_PixelView &v, std::string *e) { return WriteBmpFile(p, v, e); }}),
                         [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

// Damage edits a valid encoded picture in place, and Says is a part of the message the decoder
// must then give, so a refusal for another reason fails the test.
struct St_DamageCase {
    const char *Name;
    std::function<void(std::string &)> Damage;
    const char *Says;
};

class DamagedPng : public ::testing::TestWithParam<St_DamageCase> {};

TEST_P(DamagedPng, IsRefusedWithAReason)
{
    const St_TestPicture source(30, 20, En_PixelFormat::Rgb24);
    std::string bytes, error;
    ASSERT_TRUE(EncodePng(source.View(), bytes, &error));
    GetParam().Damage(bytes);
    St_Picture picture;
    // A marker value: it must survive, which shows that a refused file does not change the
    // caller's picture.
    picture.Width = 7;
    EXPECT_FALSE(DecodePng(bytes, picture, &error));
    EXPECT_NE(error.find(GetParam().Says), std::string::npos) << error;
    EXPECT_EQ(picture.Width, 7); // untouched
}

// Writes the value with the highest byte first, as PNG stores its numbers: 16000 becomes 00 00 3e
// 80. The four bytes must already exist.
void SetU32(std::string &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// Rewrites the header's checksum after a change to it.
void FixHeaderCrc(std::string &bytes);

// The signature takes 8 bytes and the header chunk 25, with the width at 16, height at 20, bit
// depth at 24 and interlace flag at 28. Edits there need a new checksum, or they would all be
// refused for the checksum instead of for their own reason. CutAfterTheHeader leaves 5 bytes of
// the next chunk, too few for its length and type. HugeSize claims 16000 * 16000 * 3 = 768 million
// bytes for the data of a 30 x 20 picture.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPng,
    ::testing::Values(St_DamageCase{"NoSignature", [](std::string &b) { b[1] = 'X'; }, "not a PNG"},
                      St_DamageCase{"Empty", [](std::string &b) { b.clear(); }, "not a PNG"},
                      St_DamageCase{"CutInTheData", [](std::string &b) { b.resize(b.size() / 2); }, "past the end"},
                      St_DamageCase{"CutAfterTheHeader", [](std::string &b) { b.resize(8 + 25 + 5); }, "cut short"},
                      St_DamageCase{"FlippedByte", [](std::string &b) { b[50] = static_cast<char>(b[50] ^ 0x40); }, "checksum"},
                      St_DamageCase{"HugeSize", [](std::string &b) { SetU32(b, 16, 16000); SetU32(b, 20, 16000); FixHeaderCrc(b); }, "cut short"},
                      St_DamageCase{"TooLarge", [](std::string &b) { SetU32(b, 16, 0x7fffffff); FixHeaderCrc(b); }, "out of range"},
                      St_DamageCase{"Interlaced", [](std::string &b) { b[28] = 1; FixHeaderCrc(b); }, "interlaced"},
                      St_DamageCase{"SixteenBits", [](std::string &b) { b[24] = 16; FixHeaderCrc(b); }, "only 8-bit"}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

TEST(JpegRead, DamagedFilesAreRefused)
{
    const St_TestPicture source(64, 64, En_PixelFormat::Rgb24);
    std::string bytes, error;
    ASSERT_TRUE(EncodeJpeg(source.View(), 80, bytes, &error));
    St_Picture picture;
    // Half the file still has a valid start, so the decoder meets the damage only while it is
    // reading.
    EXPECT_FALSE(DecodeJpeg(bytes.substr(0, bytes.size() / 2), picture, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_FALSE(DecodeJpeg("not a jpeg", picture, &error));
    // Neither failed call may have set a size in the picture.
    EXPECT_EQ(picture.Width, 0);
    // Keeps the two-byte JPEG start marker, so the refusal has to come from what follows and not
    // from the first look at the data.
    std::string garbage = bytes.substr(0, 2) + std::string(200, '\x55');
    EXPECT_FALSE(DecodeJpeg(garbage, picture, &error));
    TempFolder temp;
    EXPECT_FALSE(ReadJpegFile(temp.File("missing.jpg"), picture, &error));
    // The message must name the file that could not be read.
    EXPECT_NE(error.find("missing.jpg"), std::string::npos) << error;
}

// The fuzz seeds, other encoders' files in every layout: each one is decoded or
// refused with a reason, never read wrongly.
TEST(PictureSeeds, EverySeedDecodesOrIsRefused)
{
    const std::filesystem::path folder = std::filesystem::path(PLEXO_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_pictures";
    struct {
        const char *Name;
        bool Png;
        int Width, Height; // 0: refused
    } seeds[] = {{"rgb.png", true, 6, 4},    {"rgba.png", true, 6, 4},    {"palette.png", true, 7, 3}, {"grey.png", true, 5, 5},
                 {"interlaced.png", true, 0, 0}, {"colour.jpg", false, 16, 8}, {"grey.jpg", false, 9, 9}};
    for (const auto &seed : seeds) {
        // Declared inside the loop, so no size or message of an earlier seed can carry over.
        St_Picture picture;
        std::string error;
        const std::string path = (folder / seed.Name).string();
        const bool ok = seed.Png ? ReadPngFile(path, picture, &error) : ReadJpegFile(path, picture, &error);
        // A width of 0 in the table stands for an expected refusal, so an unexpected success fails
        // here just like an unexpected error.
        EXPECT_EQ(ok, seed.Width > 0) << seed.Name << ": " << error;
        if (ok) {
            EXPECT_EQ(picture.Width, seed.Width) << seed.Name;
            EXPECT_EQ(picture.Height, seed.Height) << seed.Name;
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace

#include <zlib.h>

namespace {
// Defined down here, after the zlib header it needs; the declaration further up lets the damage
// cases call it. The bytes must hold the complete header chunk.
void FixHeaderCrc(std::string &bytes)
{
    // A PNG checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It is stored directly behind them, at 12 + 17 = 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(bytes.data() + 12), 17);
    SetU32(bytes, 29, static_cast<std::uint32_t>(crc));
}
} // namespace
