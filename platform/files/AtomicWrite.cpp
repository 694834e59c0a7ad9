#include "platform/files/AtomicWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(std::string *error, const char *step, int code)
{
    if (error)
        *error = std::string(step) + ": " + std::strerror(code);
    return false;
}

std::string FolderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string &path, std::string_view bytes, std::string *error)
{
    if (path.empty() || path.back() == '/')
        return Fail(error, "no file name", EINVAL);

    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode))
        return Fail(error, "not a regular file", EISDIR);

    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Fail(error, "create temporary file", errno);

    // A replaced file keeps its permissions; a new one gets the usual 0644.
    const mode_t mode = exists ? (target.st_mode & 07777) : 0644;
    int code = 0;
    const char *step = nullptr;
    if (::fchmod(fd, mode) != 0) {
        code = errno;
        step = "set permissions";
    } else if (!WriteAll(fd, bytes)) {
        code = errno;
        step = "write";
    } else if (::fsync(fd) != 0) {
        code = errno;
        step = "flush";
    }
    if (::close(fd) != 0 && !step) {
        code = errno;
        step = "close";
    }
    if (!step && ::rename(temp.c_str(), path.c_str()) != 0) {
        code = errno;
        step = "rename";
    }
    if (step) {
        ::unlink(temp.c_str());
        return Fail(error, step, code);
    }

    // Make the rename itself durable.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
