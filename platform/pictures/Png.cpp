/*
 * Turns pixel views into PNG bytes and PNG bytes back into pictures, with zlib doing the
 * compression and the checksums. Encoding filters the rows, deflates them as one stream and wraps
 * the result in chunks. Decoding checks and gathers the chunks, inflates them, undoes the filters
 * and widens each colour type to RGB or RGBA. Both directions share one predictor, so what the
 * encoder subtracts the decoder adds back. The caller's output is replaced only after the steps
 * that can fail have succeeded.
 */
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/Pictures.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using pictures::Fail;

namespace {

const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Puts the most significant byte first, as PNG numbers are stored, whatever the byte order of the
// machine: 13 becomes 0, 0, 0, 13.
void PutU32(std::string &out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

std::uint32_t GetU32(const unsigned char *p)
{
    // Each shifted byte is widened first: left as it is, it would be promoted to a signed int,
    // which cannot hold 128 or more shifted by 24.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Appends one chunk as length, type, data and checksum. The length counts the data alone, while
// the checksum covers the type as well.
void PutChunk(std::string &out, const char type[4], const unsigned char *data, std::size_t size)
{
    PutU32(out, static_cast<std::uint32_t>(size));
    // Remembered before the type goes in, because the checksum runs from here over size + 4 bytes.
    const std::size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char *>(data), size);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(out.data() + start), static_cast<uInt>(size + 4));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

// Returns whichever neighbour is nearest to a + b - c; on a tie a goes before b and b before c, an
// order the PNG standard fixes so that encoder and decoder agree. With a = 10, b = 20 and c = 12
// the estimate is 18, the distances are 8, 2 and 6, and b is returned.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// The value a row filter predicts for byte i of a row from the bytes left
// (a), above (b) and above-left (c) of it; bpp bytes per pixel.
int Predicted(int filter, const unsigned char *row, const unsigned char *previous, std::size_t i, int bpp)
{
    const std::size_t step = static_cast<std::size_t>(bpp);
    // Going back a whole pixel reaches the same channel of the left neighbour. Neighbours outside
    // the picture count as 0, so the first pixel and the first row need no separate code.
    const int a = i >= step ? row[i - step] : 0;
    const int b = previous ? previous[i] : 0;
    const int c = previous && i >= step ? previous[i - step] : 0;
    switch (filter) {
    case 1: return a;
    case 2: return b;
    // The sum is an int, so 200 and 100 give 150 instead of wrapping at 256.
    case 3: return (a + b) / 2;
    case 4: return Paeth(a, b, c);
    default: return 0;
    }
}

// Filters one row with the given filter type into out (without the type byte).
void FilterRow(int type, const unsigned char *row, const unsigned char *previous, std::size_t length, int bpp, unsigned char *out)
{
    // The difference is kept modulo 256: 5 with a prediction of 10 is stored as 251, and decoding
    // adds 10 and gets 261, which is 5 again. out must not be row itself, as later predictions
    // read the unfiltered bytes.
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<unsigned char>(row[i] - Predicted(type, row, previous, i, bpp));
}

bool Deflate(const std::vector<unsigned char> &raw, std::string &compressed)
{
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK)
        return false;
    // deflateBound gives the worst-case size, so a single call with Z_FINISH has room to complete;
    // any result but Z_STREAM_END counts as failure.
    compressed.resize(deflateBound(&stream, static_cast<uLong>(raw.size())));
    // zlib declares the input pointer without const but only reads through it.
    stream.next_in = const_cast<Bytef *>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    const int result = deflate(&stream, Z_FINISH);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

} // namespace

bool EncodePng(const St_PixelView &pixels, std::string &bytes, std::string *error)
{
    if (!CheckPixelView(pixels, error))
        return false;
    const int bpp = BytesPerPixel(pixels.Format);
    const std::size_t rowLength = static_cast<std::size_t>(pixels.Width) * static_cast<std::size_t>(bpp);
    // Filtered rows: each row takes the filter with the smallest sum of
    // magnitudes, the usual choice for pictures of flat areas and lines.
    std::vector<unsigned char> raw((rowLength + 1) * static_cast<std::size_t>(pixels.Height));
    std::vector<unsigned char> trial(rowLength);
    for (int y = 0; y < pixels.Height; ++y) {
        // Source rows lie Stride bytes apart while the rows in raw are packed, so the two need
        // separate offsets.
        const unsigned char *row = pixels.Pixels + y * pixels.Stride;
        // Predictions use the original pixels above, so this points into the source and not to the
        // filtered row in raw.
        const unsigned char *previous = y > 0 ? row - pixels.Stride : nullptr;
        // Each row in raw is one byte for the filter number followed by rowLength filtered bytes.
        unsigned char *out = raw.data() + static_cast<std::size_t>(y) * (rowLength + 1);
        // A sum is never negative, so -1 marks that no filter has been tried yet.
        long best = -1;
        for (int type = 0; type <= 4; ++type) {
            FilterRow(type, row, previous, rowLength, bpp, trial.data());
            long sum = 0;
            // Filtered bytes are weighed as signed differences: 251 stands for -5 and counts 5. On
            // equal sums the lower filter number stays.
            for (unsigned char v : trial)
                sum += v < 128 ? v : 256 - v;
            if (best < 0 || sum < best) {
                best = sum;
                out[0] = static_cast<unsigned char>(type);
                std::memcpy(out + 1, trial.data(), rowLength);
            }
        }
    }
    std::string compressed;
    if (!Deflate(raw, compressed))
        return Fail(error, "the picture could not be compressed");

    bytes.assign(reinterpret_cast<const char *>(Signature), sizeof Signature);
    unsigned char header[13];
    const std::uint32_t width = static_cast<std::uint32_t>(pixels.Width), height = static_cast<std::uint32_t>(pixels.Height);
    for (int i = 0; i < 4; ++i) {
        // The shifts run 24, 16, 8, 0, so a width of 640 is stored as 0, 0, 2, 128.
        header[i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    header[8] = 8;                                                  // bits per channel
    header[9] = pixels.Format == En_PixelFormat::Rgba32 ? 6 : 2;    // RGBA or RGB
    header[10] = header[11] = header[12] = 0;                       // deflate, adaptive filters, no interlace
    PutChunk(bytes, "IHDR", header, sizeof header);
    PutChunk(bytes, "IDAT", reinterpret_cast<const unsigned char *>(compressed.data()), compressed.size());
    PutChunk(bytes, "IEND", nullptr, 0);
    return true;
}

// Works in two passes: the chunks are all checked and their data collected first, and only then
// are pixels produced.
bool DecodePng(std::string_view bytes, St_Picture &picture, std::string *error)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < sizeof Signature || std::memcmp(data, Signature, sizeof Signature) != 0)
        return Fail(error, "not a PNG file");

    std::uint32_t width = 0, height = 0;
    int depth = 0, colorType = -1;
    std::vector<unsigned char> palette;
    std::string compressed;
    bool sawHeader = false, sawEnd = false;
    std::size_t at = sizeof Signature;
    while (at < size && !sawEnd) {
        // Length, type and checksum take 4 bytes each, so no chunk is shorter than 12. The loop
        // condition keeps at below size, so the subtraction cannot wrap.
        if (size - at < 12)
            return Fail(error, "the PNG file is cut short");
        // Compared below with the bytes that remain instead of being added to at, which could
        // overflow. Once it passes, the body and the checksum behind it lie within the file.
        const std::uint32_t length = GetU32(data + at);
        if (length > size - at - 12)
            return Fail(error, "a PNG chunk runs past the end of the file");
        const unsigned char *type = data + at + 4;
        const unsigned char *body = data + at + 8;
        const std::uint32_t stored = GetU32(body + length);
        if (crc32(0, type, length + 4) != stored)
            return Fail(error, "a PNG chunk is damaged (checksum mismatch)");
        const std::string name(reinterpret_cast<const char *>(type), 4);
        if (!sawHeader && name != "IHDR")
            return Fail(error, "the PNG file does not start with its header");
        if (name == "IHDR") {
            if (sawHeader || length != 13)
                return Fail(error, "the PNG header is damaged");
            sawHeader = true;
            width = GetU32(body);
            height = GetU32(body + 4);
            depth = body[8];
            colorType = body[9];
            if (body[10] != 0 || body[11] != 0)
                return Fail(error, "the PNG file uses an unknown compression or filter method");
            if (body[12] != 0)
                return Fail(error, "interlaced PNG files are not supported");
            if (depth != 8 || (colorType != 0 && colorType != 2 && colorType != 3 && colorType != 4 && colorType != 6))
                return Fail(error, "only 8-bit grey, RGB, palette and alpha PNG files are supported");
            // The product is taken in 64 bits and only after both sides have passed their own
            // limit. The buffer sizes further down rely on these bounds.
            if (width < 1 || height < 1 || width > static_cast<std::uint32_t>(MaxPictureSide) || height > static_cast<std::uint32_t>(MaxPictureSide) ||
                std::int64_t{width} * height > MaxPicturePixels)
                return Fail(error, "the PNG picture size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
        } else if (name == "PLTE") {
            // A colour takes three bytes, and a one-byte index reaches at most 256 colours, hence
            // 768.
            if (length % 3 != 0 || length > 768)
                return Fail(error, "the PNG palette is damaged");
            palette.assign(body, body + length);
        } else if (name == "IDAT") {
            // One compressed stream may be split over several IDAT chunks at any byte, so the
            // pieces are joined before inflating.
            compressed.append(reinterpret_cast<const char *>(body), length);
        } else if (name == "IEND") {
            sawEnd = true;
        } else if (!(type[0] & 0x20)) {
            // Bit 0x20 is what makes a letter lower case. A chunk such as tEXt is therefore
            // skipped, while an unknown one with a capital first letter is needed to show the
            // picture.
            return Fail(error, "the PNG file holds an unknown critical chunk " + name);
        }
        // Steps over the body and the 12 bytes around it: 100 bytes of data move at by 112.
        at += std::size_t{length} + 12;
    }
    if (!sawHeader || compressed.empty())
        return Fail(error, "the PNG file holds no picture data");
    if (colorType == 3 && palette.empty())
        return Fail(error, "the PNG palette is missing");

    // With 8 bits per channel this is also the number of bytes per pixel that the filters step
    // back by.
    const int channels = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 3 ? 1 : colorType == 4 ? 2 : 4;
    const std::size_t rowLength = std::size_t{width} * static_cast<std::size_t>(channels);
    // Each row has its filter byte in front: 100 x 50 pixels in RGB need (300 + 1) * 50 = 15050
    // bytes.
    const std::size_t expected = (rowLength + 1) * height;
    // Deflate shrinks at most about 1032 to 1: a larger claim is damage, and
    // is refused before the buffer is allocated.
    if (expected / 1032 > compressed.size() + 64)
        return Fail(error, "the PNG picture data are cut short");
    std::vector<unsigned char> raw(expected);
    uLongf produced = static_cast<uLongf>(expected);
    {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            return Fail(error, "the PNG data could not be decompressed");
        stream.next_in = reinterpret_cast<Bytef *>(compressed.data());
        stream.avail_in = static_cast<uInt>(compressed.size());
        stream.next_out = raw.data();
        stream.avail_out = static_cast<uInt>(raw.size());
        // The buffer has exactly the expected size, so a longer stream cannot reach Z_STREAM_END;
        // a shorter one is caught by comparing produced.
        const int result = inflate(&stream, Z_FINISH);
        produced = stream.total_out;
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != expected)
            return Fail(error, "the PNG picture data are damaged or cut short");
    }

    // Undo the row filters in place.
    for (std::uint32_t y = 0; y < height; ++y) {
        unsigned char *line = raw.data() + y * (rowLength + 1);
        // Skips the filter byte of the row above. Rows are restored from top to bottom, so that
        // row already holds real pixels.
        const unsigned char *previous = y > 0 ? line - (rowLength + 1) + 1 : nullptr;
        const int filter = line[0];
        if (filter > 4)
            return Fail(error, "the PNG picture data are damaged (unknown row filter)");
        unsigned char *row = line + 1;
        // Left to right: each byte's prediction reads bytes already restored.
        for (std::size_t i = 0; i < rowLength; ++i)
            row[i] = static_cast<unsigned char>(row[i] + Predicted(filter, row, previous, i, channels));
    }

    St_Picture result;
    result.Width = static_cast<int>(width);
    result.Height = static_cast<int>(height);
    result.Format = colorType == 4 || colorType == 6 ? En_PixelFormat::Rgba32 : En_PixelFormat::Rgb24;
    result.Pixels.resize(static_cast<std::size_t>(result.Stride()) * height);
    // out runs through all rows without a gap, which counts on Stride() being the plain row length
    // for this format.
    unsigned char *out = result.Pixels.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char *row = raw.data() + y * (rowLength + 1) + 1;
        for (std::uint32_t x = 0; x < width; ++x) {
            switch (colorType) {
            case 0: *out++ = row[x]; *out++ = row[x]; *out++ = row[x]; break;
            case 2: std::memcpy(out, row + 3 * x, 3); out += 3; break;
            case 3: {
                // All three bytes of the colour must exist: in a palette of 6 bytes index 1 ends
                // at byte 5 and passes, while index 2 would need byte 8 and fails.
                const std::size_t index = row[x];
                if (3 * index + 2 >= palette.size())
                    return Fail(error, "the PNG picture uses a colour beyond its palette");
                std::memcpy(out, palette.data() + 3 * index, 3);
                out += 3;
                break;
            }
            case 4: *out++ = row[2 * x]; *out++ = row[2 * x]; *out++ = row[2 * x]; *out++ = row[2 * x + 1]; break;
            default: std::memcpy(out, row + 4 * x, 4); out += 4; break;
            }
        }
    }
    picture = std::move(result);
    return true;
}

bool WritePngFile(const std::string &path, const St_PixelView &pixels, std::string *error)
{
    std::string bytes;
    // Nothing is written when encoding fails, so a file already at the path is left alone.
    return EncodePng(pixels, bytes, error) && pictures::WriteWholeFile(path, bytes, error);
}

bool ReadPngFile(const std::string &path, St_Picture &picture, std::string *error)
{
    return pictures::DecodeFile(path, picture, error, &DecodePng);
}
