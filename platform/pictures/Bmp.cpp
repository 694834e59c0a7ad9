/*
 * Encodes a pixel view as a 24-bit BMP: a file header of 14 bytes, an info header of 40 bytes,
 * then the padded rows. The encoder checks the view and the total size before it touches the
 * output, so a refused picture leaves the caller's bytes as they were. The file writer encodes in
 * memory first and starts writing only when that succeeded.
 */
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/Pictures.h"

using pictures::Fail;

namespace {

// Low byte first, as BMP requires on every machine: 0x1234 is stored as 34 12. Bits above the
// lowest 16 are dropped.
void PutU16(std::string &out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string &out, std::uint32_t value)
{
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}

} // namespace

bool EncodeBmp(const St_PixelView &pixels, std::string &bytes, std::string *error)
{
    if (!CheckPixelView(pixels, error))
        return false;
    const int bpp = BytesPerPixel(pixels.Format);
    // Each row is rounded up to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) /
    // 4 * 4 gives 16, so one padding byte follows each row.
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(pixels.Width) * 3 + 3) / 4 * 4;
    const std::uint64_t imageSize = rowSize * static_cast<std::uint64_t>(pixels.Height);
    constexpr std::uint32_t HeaderSize = 14 + 40;
    // The sizes are computed in 64 bits, so this test sees the true total and the casts to 32-bit
    // header fields below lose nothing.
    if (imageSize + HeaderSize > 0x7fffffffu)
        return Fail(error, "the picture is too large for a BMP file");

    bytes.clear();
    bytes.reserve(HeaderSize + imageSize);
    bytes += "BM";
    PutU32(bytes, static_cast<std::uint32_t>(HeaderSize + imageSize)); // file size
    PutU32(bytes, 0);                                                  // reserved
    PutU32(bytes, HeaderSize);                                         // offset of the pixels
    PutU32(bytes, 40);                                                 // info header size
    PutU32(bytes, static_cast<std::uint32_t>(pixels.Width));
    PutU32(bytes, static_cast<std::uint32_t>(pixels.Height));          // positive: bottom-up rows
    PutU16(bytes, 1);                                                  // planes
    PutU16(bytes, 24);                                                 // bits per pixel
    PutU32(bytes, 0);                                                  // uncompressed
    PutU32(bytes, static_cast<std::uint32_t>(imageSize));
    PutU32(bytes, 3780);                                               // 96 dots per inch
    PutU32(bytes, 3780);
    PutU32(bytes, 0);                                                  // colours used
    PutU32(bytes, 0);                                                  // important colours
    const std::size_t padding = static_cast<std::size_t>(rowSize - static_cast<std::uint64_t>(pixels.Width) * 3);
    // The positive height in the header promises the bottom row first, so the view is walked from
    // its last row up to row 0.
    for (int y = pixels.Height - 1; y >= 0; --y) {
        const std::uint8_t *row = pixels.Pixels + y * pixels.Stride;
        for (int x = 0; x < pixels.Width; ++x) {
            const std::uint8_t *p = row + x * bpp;
            // BMP stores blue, green, red, the reverse of the view's order. A fourth byte is
            // skipped by the step of bpp.
            bytes.push_back(static_cast<char>(p[2]));
            bytes.push_back(static_cast<char>(p[1]));
            bytes.push_back(static_cast<char>(p[0]));
        }
        bytes.append(padding, '\0');
    }
    return true;
}

bool WriteBmpFile(const std::string &path, const St_PixelView &pixels, std::string *error)
{
    std::string bytes;
    return EncodeBmp(pixels, bytes, error) && pictures::WriteWholeFile(path, bytes, error);
}
