#include "platform/files/AtomicWrite.h"

#include "platform/files/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Temporary files are "<name>.tmp<pid>.XXXXXX": the pid tells whether the
// process that wrote one still runs.
constexpr const char *TempMark = ".tmp";
constexpr size_t TempSuffixLength = 6;
static_assert(TemporaryNameExtraBytes == std::char_traits<char>::length(TempMark) + 10 + 1 + TempSuffixLength);

// The pid of a temporary file of the target named name, or 0 when entry is not one.
pid_t TempOwner(const std::string &name, const char *entry)
{
    const std::string prefix = name + TempMark;
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char *p = entry + prefix.size();
    long long pid = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9' && p - digits < 10)
        pid = pid * 10 + (*p++ - '0');
    if (p == digits || *p != '.' || std::strlen(p + 1) != TempSuffixLength || pid > INT32_MAX)
        return 0;
    return static_cast<pid_t>(pid);
}

// A temporary file untouched for this long belongs to no save that still runs:
// a save writes its bytes in one go, and each write renews the file's time.
constexpr std::time_t StaleTemporaryAge = 60 * 60;

// Removes the entry, a temporary file of another process, when a save that no
// longer runs anywhere left it. Its pid may belong to another host or process
// namespace sharing the folder, so the pid not running here is not enough: the
// file must also be old and unlocked (a save holds a lock on its temporary
// file while it writes).
void RemoveIfStale(int folder, const char *entry, pid_t owner)
{
    if (::kill(owner, 0) == 0 || errno != ESRCH)
        return;
    struct stat named {};
    if (::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        std::time(nullptr) - named.st_mtime < StaleTemporaryAge)
        return;
    // Opened for writing: over NFS the lock is a byte-range lock, which needs it.
    const int fd = ::openat(folder, entry, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(folder, entry, 0);
    ::close(fd);
}

// Removes the temporary files of the target that saves which no longer run
// left behind (a save killed midway). Files of running saves, of this process
// and of other targets stay.
void RemoveStaleTemporaries(const std::string &path)
{
    const std::string folder = FolderOf(path);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const pid_t owner = TempOwner(name, entry->d_name);
        if (owner > 0 && owner != ::getpid())
            RemoveIfStale(::dirfd(dir), entry->d_name, owner);
    }
    ::closedir(dir);
}

// Follows the symbolic links the path's last component names, so that a save
// replaces the file a link names and keeps the link. A relative link target is
// relative to the link's folder. A dangling link yields the path it names.
bool ResolveLinks(std::string &path, std::string *error)
{
    // The kernel's bound on links followed in one lookup.
    constexpr int MaxLinks = 40;
    for (int followed = 0;; ++followed) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0)
            return errno == ENOENT ? true : Fail(error, "resolve link", errno);
        if (!S_ISLNK(entry.st_mode))
            return true;
        if (followed == MaxLinks)
            return Fail(error, "resolve link", ELOOP);
        std::string target(static_cast<size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return Fail(error, "resolve link", errno);
        if (static_cast<size_t>(n) == target.size())
            return Fail(error, "resolve link", ENAMETOOLONG); // the link changed while it was read
        target.resize(static_cast<size_t>(n));
        if (target.empty())
            return Fail(error, "resolve link", ENOENT);
        if (target.front() != '/')
            target = FolderOf(path) + "/" + target;
        path = std::move(target);
    }
}

} // namespace

bool WriteFileAtomically(const std::string &named, std::string_view bytes, std::string *error)
{
    if (named.empty() || named.back() == '/')
        return Fail(error, "no file name", EINVAL);
    std::string path = named;
    if (!ResolveLinks(path, error))
        return false;

    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode)) {
        if (error)
            *error = NotRegularFileReason(target.st_mode);
        return false;
    }
    if (path.back() == '/') // a dangling link that names a folder
        return Fail(error, "no file name", EINVAL);

    RemoveStaleTemporaries(path);
    // A read-only file stays: renaming over it would bypass its mode.
    if (exists && (target.st_mode & S_IWUSR) == 0)
        return Fail(error, "read-only file", EACCES);
    // Renaming needs only the folder's permission: a file this user may not
    // write (another user's, in a folder anyone may write) stays as well.
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(error, "file not writable", errno);
    std::string temp = path + TempMark + std::to_string(::getpid()) + "." + std::string(TempSuffixLength, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Fail(error, "create temporary file", errno);
    // Held until the file is closed: tells other saves that this one still runs.
    ::flock(fd, LOCK_EX | LOCK_NB);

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
