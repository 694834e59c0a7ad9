#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SizeText(std::uintmax_t bytes)
{
    if (bytes >= MiB && bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::string NotRegularFileReason(mode_t mode)
{
    const char *kind = "an unknown kind";
    if (S_ISDIR(mode))
        kind = "a directory";
    else if (S_ISFIFO(mode))
        kind = "a FIFO";
    else if (S_ISCHR(mode))
        kind = "a character device";
    else if (S_ISBLK(mode))
        kind = "a block device";
    else if (S_ISSOCK(mode))
        kind = "a socket";
    else if (S_ISLNK(mode))
        kind = "a symbolic link";
    return std::string("not a regular file: ") + kind;
}

std::FILE *OpenRegularFile(const std::string &path, std::uintmax_t maxBytes, std::string &error)
{
    // Non-blocking, so that opening a FIFO returns at once; checked on the
    // descriptor itself, so that nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open the file: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = std::string("cannot open the file: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = NotRegularFileReason(info.st_mode);
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = "larger than " + SizeText(maxBytes);
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            if (std::FILE *file = ::fdopen(fd, "rb"))
                return file;
        error = std::string("cannot open the file: ") + std::strerror(errno);
    }
    ::close(fd);
    return nullptr;
}

std::string ReadFailureReason() { return std::string("cannot read the file: ") + std::strerror(errno); }

struct ClRegularFileStream::St_Buffer {
    explicit St_Buffer(std::FILE *opened) : file(opened), buffer(opened, std::ios::in | std::ios::binary) {}
    ~St_Buffer() { std::fclose(file); }
    std::FILE *file;
    __gnu_cxx::stdio_filebuf<char> buffer;
};

ClRegularFileStream::ClRegularFileStream() = default;

ClRegularFileStream::~ClRegularFileStream()
{
    m_stream.reset();
    m_buffer.reset();
}

bool ClRegularFileStream::Open(const std::string &path, std::uintmax_t maxBytes, std::string &error)
{
    m_stream.reset();
    m_buffer.reset();
    std::FILE *file = OpenRegularFile(path, maxBytes, error);
    if (!file)
        return false;
    struct stat info {};
    m_size = ::fstat(::fileno(file), &info) == 0 ? std::uintmax_t(info.st_size) : 0;
    m_buffer = std::make_unique<St_Buffer>(file);
    m_stream = std::make_unique<std::istream>(&m_buffer->buffer);
    return true;
}

std::istream &ClRegularFileStream::Stream() { return *m_stream; }

bool ReadRegularFile(const std::string &path, std::uintmax_t maxBytes, std::string &content, std::string &error)
{
    content.clear();
    std::FILE *file = OpenRegularFile(path, maxBytes, error);
    if (!file)
        return false;
    // The size the file had when opened, read at once; one byte more tells
    // whether it grew since, which the bound must cover as well.
    struct stat info {};
    const std::uintmax_t size = ::fstat(::fileno(file), &info) == 0 ? std::uintmax_t(info.st_size) : 0;
    bool ok = true;
    content.resize(size_t(size) + 1);
    size_t filled = std::fread(content.data(), 1, content.size(), file);
    while (ok && filled == content.size()) {
        if (content.size() > maxBytes) {
            error = "larger than " + SizeText(maxBytes);
            ok = false;
            break;
        }
        content.resize(std::min<std::uintmax_t>(content.size() * 2, maxBytes + 1));
        filled += std::fread(content.data() + filled, 1, content.size() - filled, file);
    }
    if (ok && std::ferror(file)) {
        error = ReadFailureReason();
        ok = false;
    }
    content.resize(ok ? filled : 0);
    std::fclose(file);
    return ok;
}
