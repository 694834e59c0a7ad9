#pragma once
// Electropherogram images saved as picture files.

#include <string>

class QImage;

enum class En_TracePicture { Jpeg, Png, Bmp };

// False when the image is empty or the file cannot be written (no partial
// file is left).
bool SaveTracePicture(const QImage &image, const std::string &path, En_TracePicture format);
