/*
 * Opens and reads regular files of bounded size, either whole into a string or as a seekable
 * stream. Both ways start at OpenRegularFile, which checks kind and size on the open descriptor
 * and hands over a FILE that its receiver must close. The size is checked again while reading,
 * since a file can grow after it was opened. Failures come back as short texts in an error string,
 * except inside the stream's buffer, which throws and keeps the cause for ReadFailureReason.
 */
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ios>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SizeText(std::uintmax_t bytes)
{
    // Zero is a multiple of MiB too; the first test makes it "0 bytes" rather than "0 MiB".
    // 16777216 gives "16 MiB", 1500000 gives "1500000 bytes".
    if (bytes >= MiB && bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string LargerThanReason(std::uintmax_t maxBytes) { return "larger than " + SizeText(maxBytes); }

std::string ReadErrorReason(int error) { return std::string("cannot read the file: ") + std::strerror(error); }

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
        error = LargerThanReason(maxBytes);
    } else {
        // Non-blocking mode was wanted for the open alone, so it is switched off again before the
        // descriptor is handed out. Once fdopen succeeds the FILE owns the descriptor, which is
        // why the return skips the close below.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            if (std::FILE *file = ::fdopen(fd, "rb"))
                return file;
        // Reached when fcntl or fdopen failed. The text is built before the close, which could
        // change errno.
        error = std::string("cannot open the file: ") + std::strerror(errno);
    }
    ::close(fd);
    return nullptr;
}

// Call it straight after the failed read, before another call can overwrite errno.
std::string ReadFailureReason() { return ReadErrorReason(errno); }

// Reads the file at explicit offsets, never past the bound; a failed read
// throws, as a file buffer does, which the stream turns into its bad bit.
class ClRegularFileStream::ClBuffer : public std::streambuf {
public:
    // Takes over the file and closes it in the destructor. The get area starts out empty, so the
    // first read goes to underflow.
    ClBuffer(std::FILE *file, std::uintmax_t maxBytes)
        : m_file(file), m_maxBytes(maxBytes), m_data(std::make_unique<char[]>(Capacity))
    {
        setg(m_data.get(), m_data.get(), m_data.get());
    }
    ~ClBuffer() override { std::fclose(m_file); }
    ClBuffer(const ClBuffer &) = delete;
    ClBuffer &operator=(const ClBuffer &) = delete;

    std::string FailureReason() const { return m_pastBound ? LargerThanReason(m_maxBytes) : ReadErrorReason(m_error); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // Position() depends on the get area, so it is taken before the reset. With m_start moved
        // to it and the area empty, Position() stays right even when something below throws: after
        // 65536 consumed bytes from offset 0, m_start becomes 65536.
        const std::uintmax_t at = Position();
        m_start = at;
        setg(m_data.get(), m_data.get(), m_data.get());
        // A file that has grown past the bound fails at once; one whose size
        // does not tell what it holds (a /proc file) at the bound, where a
        // read (a whole buffer, as such a file may refuse a single byte)
        // shows whether it holds more.
        struct stat info {};
        if (::fstat(::fileno(m_file), &info) == 0 && std::uintmax_t(info.st_size) > m_maxBytes)
            PastBound();
        // The probe reads at the bound, not at the current position, which a seek may have put
        // further on. Its bytes land in the buffer, but the get area stays empty, so none reaches
        // the reader.
        if (at >= m_maxBytes) {
            if (ReadAt(m_data.get(), Capacity, m_maxBytes) > 0)
                PastBound();
            return traits_type::eof();
        }
        // The request is cut at the bound: with a bound of 100000 and a position of 65536 it asks
        // for 34464 bytes.
        const size_t read = ReadAt(m_data.get(), size_t(std::min<std::uintmax_t>(Capacity, m_maxBytes - at)), at);
        if (read == 0)
            return traits_type::eof();
        setg(m_data.get(), m_data.get(), m_data.get() + read);
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        off_type base = 0;
        if (dir == std::ios_base::cur) {
            base = off_type(Position());
        } else if (dir == std::ios_base::end) {
            struct stat info {};
            if (::fstat(::fileno(m_file), &info) != 0)
                return Refused();
            // The same limit as for reading: seeking to the end of a file that has grown lands on
            // the bound, not behind it.
            base = off_type(std::min<std::uintmax_t>(std::uintmax_t(info.st_size), m_maxBytes));
        }
        off_type target = 0;
        if (__builtin_add_overflow(base, offset, &target))
            return Refused();
        return seekpos(pos_type(target), which);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        const off_type target = off_type(position);
        if (!(which & std::ios_base::in) || target < 0)
            return Refused();
        // Within what is buffered the buffer stays.
        const std::uintmax_t at = std::uintmax_t(target);
        // The end of the buffered bytes counts as inside. With m_start 65536 and 1000 bytes
        // buffered, 65536 to 66536 keep the buffer; at 66536 nothing is left to take, so the next
        // read calls underflow.
        if (at >= m_start && at - m_start <= std::uintmax_t(egptr() - eback())) {
            setg(eback(), eback() + (at - m_start), egptr());
        } else {
            // Only the offset is noted; the file is not touched until the next read. A target
            // behind the end is therefore accepted here.
            m_start = at;
            setg(m_data.get(), m_data.get(), m_data.get());
        }
        return position;
    }

private:
    static constexpr size_t Capacity = 64 * 1024;

    static pos_type Refused() { return pos_type(off_type(-1)); }
    [[noreturn]] void PastBound()
    {
        m_pastBound = true;
        throw std::ios_base::failure(LargerThanReason(m_maxBytes));
    }
    // The file offset of the next byte to be read: the buffer's start plus what has been consumed.
    // Code that changes the get area must keep m_start in step.
    std::uintmax_t Position() const { return m_start + std::uintmax_t(gptr() - eback()); }

    // pread takes the offset with each call, so the FILE's own position and buffer play no part.
    // Fewer bytes than asked for may come back; 0 means the end of the file.
    size_t ReadAt(char *into, size_t bytes, std::uintmax_t at)
    {
        for (;;) {
            const ssize_t read = ::pread(::fileno(m_file), into, bytes, off_t(at));
            if (read >= 0)
                return size_t(read);
            if (errno != EINTR) {
                // errno is saved first, as building the message could change it. Clearing
                // m_pastBound makes FailureReason report this latest failure.
                m_error = errno;
                m_pastBound = false;
                throw std::ios_base::failure(ReadErrorReason(m_error));
            }
        }
    }

    std::FILE *m_file;
    const std::uintmax_t m_maxBytes;
    std::unique_ptr<char[]> m_data;
    std::uintmax_t m_start = 0; // the file offset of the buffer's first byte
    bool m_pastBound = false;
    int m_error = 0;
};

ClRegularFileStream::ClRegularFileStream() = default;

ClRegularFileStream::~ClRegularFileStream()
{
    // The stream holds a plain pointer to the buffer, so it goes first.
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
    m_buffer = std::make_unique<ClBuffer>(file, maxBytes);
    m_stream = std::make_unique<std::istream>(m_buffer.get());
    return true;
}

// Needs an Open that returned true; before that, or after a failed one, there is no stream to
// refer to.
std::istream &ClRegularFileStream::Stream() { return *m_stream; }

std::string ClRegularFileStream::ReadFailureReason() const
{
    // Without a buffer the text comes from errno. The leading :: picks the free function, which
    // the member of the same name hides.
    return m_buffer ? m_buffer->FailureReason() : ::ReadFailureReason();
}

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
    // A file of 100 bytes gets room for 101. If fread fills only 100, the file has not grown and
    // the loop is skipped.
    content.resize(size_t(size) + 1);
    size_t filled = std::fread(content.data(), 1, content.size(), file);
    while (ok && filled == content.size()) {
        // A full buffer larger than the bound proves that the file holds too much. Otherwise the
        // room doubles, up to one byte over the bound, so that this test can still tell.
        if (content.size() > maxBytes) {
            error = LargerThanReason(maxBytes);
            ok = false;
            break;
        }
        content.resize(std::min<std::uintmax_t>(content.size() * 2, maxBytes + 1));
        filled += std::fread(content.data() + filled, 1, content.size() - filled, file);
    }
    // A short count from fread means either the end or an error; only ferror tells them apart. The
    // reason is fetched before fclose can change errno.
    if (ok && std::ferror(file)) {
        error = ReadFailureReason();
        ok = false;
    }
    content.resize(ok ? filled : 0);
    std::fclose(file);
    return ok;
}
