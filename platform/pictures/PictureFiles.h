#pragma once
// Shared by the picture codecs: whole-file reads and atomic writes with the
// reason of a failure.

#include <string>

namespace pictures {

constexpr std::size_t MaxPictureFileSize = std::size_t{1} << 30;

bool ReadWholeFile(const std::string &path, std::string &bytes, std::string *error);
bool WriteWholeFile(const std::string &path, const std::string &bytes, std::string *error);
bool Fail(std::string *error, const std::string &reason);

} // namespace pictures
