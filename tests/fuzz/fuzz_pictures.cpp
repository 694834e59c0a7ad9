// Fuzz target of the PNG and JPEG readers: any input is refused with a reason
// or decoded; a decoded picture survives a PNG round trip unchanged.

#include "platform/pictures/Pictures.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (auto decode : {&DecodePng, &DecodeJpeg}) {
        St_Picture picture;
        std::string error;
        if (!decode(bytes, picture, &error)) {
            if (error.empty())
                std::abort();
            continue;
        }
        if (picture.Pixels.size() != static_cast<std::size_t>(picture.Stride()) * static_cast<std::size_t>(picture.Height))
            std::abort();
        // Tiny inputs may describe huge pictures (a flat JPEG codes to almost
        // nothing); the round trip is kept to sizes that run quickly.
        if (std::int64_t{picture.Width} * picture.Height > (1 << 20))
            continue;
        std::string png;
        St_Picture again;
        if (!EncodePng(picture.View(), png) || !DecodePng(png, again) || again.Pixels != picture.Pixels)
            std::abort();
    }
    return 0;
}
