#pragma once
// Shared by the picture codecs: whole-file reads and atomic writes with the
// reason of a failure.

#include <string>
#include <string_view>

struct St_Picture;

namespace pictures {

constexpr std::size_t MaxPictureFileSize = std::size_t{1} << 30;

bool ReadWholeFile(const std::string &path, std::string &bytes, std::string *error);
bool WriteWholeFile(const std::string &path, const std::string &bytes, std::string *error);
bool Fail(std::string *error, const std::string &reason);
// Reads the file and decodes it; a decoding failure names the file.
bool DecodeFile(const std::string &path, St_Picture &picture, std::string *error,
                bool (*decode)(std::string_view, St_Picture &, std::string *));

} // namespace pictures
