/*
 * Writes an image as JPEG, PNG or BMP after converting it to 24-bit RGB.
 */
#include "views/ui/TracePictures.h"

#include "platform/pictures/Pictures.h"

#include <QImage>

bool SaveTracePicture(const QImage &image, const std::string &path, En_TracePicture format)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Points into rgb, which must outlive it. Rows are padded: 5 pixels take 16 bytes, not 15.
    const St_PixelView view{rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), En_PixelFormat::Rgb24};
    switch (format) {
    case En_TracePicture::Jpeg:
        return WriteJpegFile(path, view, 90);
    case En_TracePicture::Png:
        return WritePngFile(path, view);
    case En_TracePicture::Bmp:
        break;
    }
    return WriteBmpFile(path, view);
}
