/*
 * Checks pixel views before they are encoded, and moves whole files between disk and memory for
 * the picture codecs. Functions report trouble by returning false with an optional reason; Fail
 * does both, so a caller can return its result directly. DecodeFile joins a read to the decoder it
 * is given, which lets the file readers share one path.
 */
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/Pictures.h"

#include "platform/files/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

int BytesPerPixel(En_PixelFormat format)
{
    return format == En_PixelFormat::Rgba32 ? 4 : 3;
}

bool CheckPixelView(const St_PixelView &pixels, std::string *error)
{
    if (pixels.Width < 1 || pixels.Height < 1)
        return pictures::Fail(error, "the picture is empty (" + std::to_string(pixels.Width) + " x " + std::to_string(pixels.Height) + " pixels)");
    if (pixels.Width > MaxPictureSide || pixels.Height > MaxPictureSide)
        return pictures::Fail(error, "the picture is larger than " + std::to_string(MaxPictureSide) + " pixels on a side");
    // 20000 x 20000 is within the side limit but has 400000000 pixels, more than the 268435456
    // allowed.
    if (std::int64_t{pixels.Width} * pixels.Height > MaxPicturePixels)
        return pictures::Fail(error, "the picture has more than " + std::to_string(MaxPicturePixels) + " pixels");
    if (!pixels.Pixels)
        return pictures::Fail(error, "the picture has no pixels");
    // An Rgba32 row of 10 pixels needs a stride of at least 40. Padding beyond that is fine, but a
    // negative stride is refused, so rows must run forward in memory.
    if (pixels.Stride < static_cast<std::ptrdiff_t>(pixels.Width) * BytesPerPixel(pixels.Format))
        return pictures::Fail(error, "the picture's rows are shorter than its width");
    return true;
}

namespace pictures {

bool Fail(std::string *error, const std::string &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool ReadWholeFile(const std::string &path, std::string &bytes, std::string *error)
{
    // The holder closes the file on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
    bytes.clear();
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // Tested before the append, so bytes never grows past the limit, whatever size the file
        // has.
        if (bytes.size() + n > MaxPictureFileSize)
            return Fail(error, path + " is too large for a picture");
        bytes.append(buffer, n);
    }
    // fread returns 0 both at the end of the file and on an error; only this test keeps a
    // half-read file from passing as complete.
    if (std::ferror(file.get()))
        return Fail(error, "cannot read " + path);
    return true;
}

bool WriteWholeFile(const std::string &path, const std::string &bytes, std::string *error)
{
    std::string reason;
    if (!WriteFileAtomically(path, bytes, &reason))
        return Fail(error, "cannot write " + path + ": " + reason);
    return true;
}

bool DecodeFile(const std::string &path, St_Picture &picture, std::string *error,
                bool (*decode)(std::string_view, St_Picture &, std::string *))
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    if (!decode(bytes, picture, error)) {
        // Only decoding failures get the path here, because the reasons of ReadWholeFile already
        // contain it.
        if (error)
            *error = path + ": " + *error;
        return false;
    }
    return true;
}

} // namespace pictures
