#include "platform/files/RegularFile.h"

#include <cerrno>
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
        error = "not a regular file";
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

bool ReadRegularFile(const std::string &path, std::uintmax_t maxBytes, std::string &content, std::string &error)
{
    content.clear();
    std::FILE *file = OpenRegularFile(path, maxBytes, error);
    if (!file)
        return false;
    char buffer[65536];
    bool ok = true;
    while (true) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        content.append(buffer, n);
        // A file that grows while it is read stays within the bound.
        if (content.size() > maxBytes) {
            error = "larger than " + SizeText(maxBytes);
            ok = false;
            break;
        }
        if (n < sizeof buffer) {
            if (std::ferror(file)) {
                error = std::string("cannot read the file: ") + std::strerror(errno);
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok)
        content.clear();
    return ok;
}
