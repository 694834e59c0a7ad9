#pragma once
// Picture files from and to 8-bit pixel buffers: PNG (zlib), JPEG (libjpeg)
// and BMP (24-bit, written only). Writers build the whole file in memory and
// replace the target as a whole (WriteFileAtomically): on failure they return
// false with the reason in *error and leave no file and no partial file.
// Readers check every size against the bytes present before they allocate.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class En_PixelFormat {
    Rgb24,  // red, green, blue
    Rgba32, // red, green, blue, alpha (not premultiplied)
};

int BytesPerPixel(En_PixelFormat format);

// Pixels owned by someone else: rows of Width pixels, Stride bytes apart.
struct St_PixelView {
    const std::uint8_t *Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0;
    En_PixelFormat Format = En_PixelFormat::Rgb24;
};

// A decoded picture, rows packed.
struct St_Picture {
    int Width = 0;
    int Height = 0;
    En_PixelFormat Format = En_PixelFormat::Rgb24;
    std::vector<std::uint8_t> Pixels;

    std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(Width) * BytesPerPixel(Format); }
    St_PixelView View() const { return St_PixelView{Pixels.data(), Width, Height, Stride(), Format}; }
};

// Largest side of a picture written or read.
constexpr int MaxPictureSide = 32768;
// Largest pixel count read (a quarter of a gigapixel).
constexpr std::int64_t MaxPicturePixels = std::int64_t{1} << 28;

// False with the reason when the view is not a usable picture (no pixels,
// a side below 1 or above MaxPictureSide, a stride shorter than a row).
bool CheckPixelView(const St_PixelView &pixels, std::string *error);

// PNG: 8 bits per channel, RGB or RGBA as given. Reading accepts 8-bit
// grey, grey-alpha, RGB, RGBA and palette pictures, not interlaced; grey and
// palette pictures come back as RGB, grey-alpha as RGBA.
bool EncodePng(const St_PixelView &pixels, std::string &bytes, std::string *error = nullptr);
bool DecodePng(std::string_view bytes, St_Picture &picture, std::string *error = nullptr);
bool WritePngFile(const std::string &path, const St_PixelView &pixels, std::string *error = nullptr);
bool ReadPngFile(const std::string &path, St_Picture &picture, std::string *error = nullptr);

// JPEG: baseline, colour, quality 1..100 (alpha is dropped). Reading gives RGB;
// a file cut short or otherwise damaged is refused.
bool EncodeJpeg(const St_PixelView &pixels, int quality, std::string &bytes, std::string *error = nullptr);
bool DecodeJpeg(std::string_view bytes, St_Picture &picture, std::string *error = nullptr);
bool WriteJpegFile(const std::string &path, const St_PixelView &pixels, int quality, std::string *error = nullptr);
bool ReadJpegFile(const std::string &path, St_Picture &picture, std::string *error = nullptr);

// BMP: 24 bits per pixel, uncompressed, bottom-up rows (alpha is dropped).
bool EncodeBmp(const St_PixelView &pixels, std::string &bytes, std::string *error = nullptr);
bool WriteBmpFile(const std::string &path, const St_PixelView &pixels, std::string *error = nullptr);
