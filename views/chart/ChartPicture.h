#pragma once
// Chart pictures saved as PNG, JPEG or BMP files through the picture codecs
// (platform/pictures): written as a whole, or not at all.

#include <QImage>

#include <string>

enum class En_PictureFormat { Png, Jpeg, Bmp };

// The file extension of a format, with its dot: ".png", ".jpg", ".bmp".
const char *PictureExtension(En_PictureFormat format);

// Saves the picture's colours (alpha is dropped). False with the reason in
// *error when the picture is empty or the file cannot be written.
bool SavePictureFile(const QImage &image, const std::string &path, En_PictureFormat format, std::string *error = nullptr,
                     int jpegQuality = 90);
