/*
 * Converts a chart image to 24-bit RGB and hands its pixels to the writer of the chosen format,
 * whose result and error text go straight back to the caller.
 */
#include "views/chart/ChartPicture.h"

#include "platform/pictures/Pictures.h"

const char *PictureExtension(En_PictureFormat format)
{
    switch (format) {
    case En_PictureFormat::Png: return ".png";
    case En_PictureFormat::Jpeg: return ".jpg";
    case En_PictureFormat::Bmp: return ".bmp";
    }
    return "";
}

bool SavePictureFile(const QImage &image, const std::string &path, En_PictureFormat format, std::string *error, int jpegQuality)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        if (error)
            *error = "the picture is empty";
        return false;
    }
    // The view below only points into this copy, so the copy must live until the writer returns.
    // QImage pads rows to four bytes (5 pixels take 15 bytes but occupy 16), hence the explicit
    // stride.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const St_PixelView pixels{rgb.constBits(), rgb.width(), rgb.height(), static_cast<std::ptrdiff_t>(rgb.bytesPerLine()), En_PixelFormat::Rgb24};
    switch (format) {
    case En_PictureFormat::Png: return WritePngFile(path, pixels, error);
    case En_PictureFormat::Jpeg: return WriteJpegFile(path, pixels, jpegQuality, error);
    case En_PictureFormat::Bmp: return WriteBmpFile(path, pixels, error);
    }
    return false;
}
