/*
 * Encodes and decodes JPEG in memory through libjpeg, with thin wrappers for files. Each public
 * function owns the library structure, the error record and the buffers, and leaves the library
 * calls to a helper that calls setjmp. A fatal library error jumps back into that helper, which
 * returns false, and the public function then releases the library's memory and builds the reason
 * from the recorded message. Warnings do not stop the work but are counted, and decoding refuses a
 * picture that caused any.
 */
#include "platform/pictures/PictureFiles.h"
#include "platform/pictures/Pictures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

using pictures::Fail;

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the call that started the work. Only C frames of the
// library lie between, so no destructor is skipped.
struct St_JpegError {
    // Must stay the first member: the library knows only the address of Manager, and the handlers
    // cast it back to the whole record.
    jpeg_error_mgr Manager;
    std::jmp_buf Return;
    char Message[JMSG_LENGTH_MAX];
    int Warnings;
};

void ErrorExit(j_common_ptr info)
{
    auto *error = reinterpret_cast<St_JpegError *>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Return, 1);
}

// A negative level marks a warning about damaged data; levels from 0 up are trace messages and are
// ignored. Only the first warning sets the text, but each one counts: after three warnings Message
// holds the first and Warnings is 3.
void EmitMessage(j_common_ptr info, int level)
{
    auto *error = reinterpret_cast<St_JpegError *>(info->err);
    if (level < 0 && error->Warnings++ == 0)
        (*info->err->format_message)(info, error->Message);
}

// Replaces the library's own handler, which would print to standard error.
void OutputMessage(j_common_ptr) {}

void SetUpErrors(St_JpegError &error)
{
    // Fills in all handlers, so the replacements have to come after it.
    jpeg_std_error(&error.Manager);
    error.Manager.error_exit = &ErrorExit;
    error.Manager.emit_message = &EmitMessage;
    error.Manager.output_message = &OutputMessage;
    error.Message[0] = 0;
    error.Warnings = 0;
}

// The work of EncodeJpeg between setjmp and the end; no object with a
// destructor is made here.
bool CompressRows(jpeg_compress_struct &info, St_JpegError &error, const St_PixelView &pixels, int quality,
                  unsigned char *rowBuffer, unsigned char **output, unsigned long *outputSize)
{
    // Has to come before the first library call, since creating the compressor can already fail.
    // setjmp gives 0 here at first and 1 when ErrorExit jumps back. The function must still be
    // running at that moment, which is why setjmp cannot move into a helper of its own.
    if (setjmp(error.Return))
        return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, output, outputSize);
    info.image_width = static_cast<JDIMENSION>(pixels.Width);
    info.image_height = static_cast<JDIMENSION>(pixels.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are chosen from the input colour space, so that is set before, and the quality
    // scales the tables set up here, so it comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const unsigned char *row = pixels.Pixels + static_cast<std::ptrdiff_t>(info.next_scanline) * pixels.Stride;
        JSAMPROW rows[1];
        // The library expects three bytes per pixel, so RGBA rows are packed into rowBuffer
        // without their alpha. RGB rows are passed in place; the cast is needed only because the
        // interface takes non-const rows.
        if (pixels.Format == En_PixelFormat::Rgba32) {
            for (int x = 0; x < pixels.Width; ++x)
                std::memcpy(rowBuffer + 3 * x, row + 4 * x, 3);
            rows[0] = rowBuffer;
        } else {
            rows[0] = const_cast<unsigned char *>(row);
        }
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

bool DecompressRows(jpeg_decompress_struct &info, St_JpegError &error, const unsigned char *data, unsigned long size,
                    St_Picture &picture, bool &tooLarge)
{
    if (setjmp(error.Return))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    // Tested between reading the header and allocating the pixels, so a small file that claims
    // huge dimensions costs no memory for them. The pixel count needs its own test: 32768 x 32768
    // passes both side limits but has 2^30 pixels, four times the limit of 2^28.
    if (info.image_width > static_cast<JDIMENSION>(MaxPictureSide) || info.image_height > static_cast<JDIMENSION>(MaxPictureSide) ||
        static_cast<std::int64_t>(info.image_width) * info.image_height > MaxPicturePixels) {
        tooLarge = true;
        return false;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3)
        return false;
    picture.Width = static_cast<int>(info.output_width);
    picture.Height = static_cast<int>(info.output_height);
    picture.Format = En_PixelFormat::Rgb24;
    // The vector belongs to DecodeJpeg, so a later jump out of the library skips no destructor. It
    // gets its full size before the loop because the rows are decoded straight into it.
    picture.Pixels.resize(static_cast<std::size_t>(picture.Stride()) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {picture.Pixels.data() + static_cast<std::ptrdiff_t>(info.output_scanline) * picture.Stride()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool EncodeJpeg(const St_PixelView &pixels, int quality, std::string &bytes, std::string *error)
{
    if (!CheckPixelView(pixels, error))
        return false;
    // Lives here and not in CompressRows, where a jump could skip its destructor.
    std::vector<unsigned char> rowBuffer(static_cast<std::size_t>(pixels.Width) * 3);
    jpeg_compress_struct info{};
    St_JpegError jpegError{};
    SetUpErrors(jpegError);
    info.err = &jpegError.Manager;
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    // A quality outside the range is moved to its nearest end: 0 becomes 1 and 250 becomes 100.
    const bool ok = CompressRows(info, jpegError, pixels, std::clamp(quality, 1, 100), rowBuffer.data(), &output, &outputSize);
    // Needed after success and failure alike, because ErrorExit only jumps and releases nothing.
    jpeg_destroy_compress(&info);
    if (ok && output)
        bytes.assign(reinterpret_cast<const char *>(output), outputSize);
    std::free(output);
    if (!ok)
        return Fail(error, std::string("the JPEG picture could not be written: ") + jpegError.Message);
    return true;
}

bool DecodeJpeg(std::string_view bytes, St_Picture &picture, std::string *error)
{
    // A JPEG stream starts with the bytes FF D8, so a file of another kind gets a plain reason
    // instead of a library message.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xff || static_cast<unsigned char>(bytes[1]) != 0xd8)
        return Fail(error, "not a JPEG file");
    jpeg_decompress_struct info{};
    St_JpegError jpegError{};
    SetUpErrors(jpegError);
    info.err = &jpegError.Manager;
    St_Picture result;
    bool tooLarge = false;
    const bool ok = DecompressRows(info, jpegError, reinterpret_cast<const unsigned char *>(bytes.data()),
                                   static_cast<unsigned long>(bytes.size()), result, tooLarge);
    jpeg_destroy_decompress(&info);
    // Comes before the general failure, because DecompressRows returns false in this case too and
    // leaves no message for it.
    if (tooLarge)
        return Fail(error, "the JPEG picture is too large");
    // An empty message means that no library error occurred and DecompressRows stopped because the
    // output did not have three components.
    if (!ok)
        return Fail(error, std::string("the JPEG file is damaged: ") + (jpegError.Message[0] ? jpegError.Message : "unsupported colour layout"));
    // The library fills a file cut short with grey and only warns.
    if (jpegError.Warnings > 0)
        return Fail(error, std::string("the JPEG file is damaged: ") + jpegError.Message);
    // The caller's picture changes only here, so a failed decode leaves it as it was.
    picture = std::move(result);
    return true;
}

bool WriteJpegFile(const std::string &path, const St_PixelView &pixels, int quality, std::string *error)
{
    std::string bytes;
    return EncodeJpeg(pixels, quality, bytes, error) && pictures::WriteWholeFile(path, bytes, error);
}

bool ReadJpegFile(const std::string &path, St_Picture &picture, std::string *error)
{
    return pictures::DecodeFile(path, picture, error, &DecodeJpeg);
}
