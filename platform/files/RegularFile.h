#pragma once
// Opening a file for reading: only a regular file (never a directory, FIFO or
// device, which could block or never end) of at most a given size.

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <sys/types.h>

inline constexpr std::uintmax_t MiB = std::uintmax_t(1) << 20;

// The reason given for a file that is not a regular one: "not a regular file: "
// and its kind ("a directory", "a FIFO", "a character device", "a block
// device", "a socket", "a symbolic link" or "an unknown kind").
std::string NotRegularFileReason(mode_t mode);

// The file opened for binary reading, or nullptr with the reason in error
// ("cannot open the file: ...", "not a regular file: a FIFO", "larger than
// 16 MiB").
std::FILE *OpenRegularFile(const std::string &path, std::uintmax_t maxBytes, std::string &error);

// A regular file within the bound as a seekable binary input stream. It gives
// no byte at or past the bound: a file that has grown past it since it was
// opened fails its next read, as a failed read does (the bad bit), and one
// whose size does not tell what it holds fails at the bound. Its end lies at
// the file's size, at most the bound.
class ClRegularFileStream {
public:
    ClRegularFileStream();
    ~ClRegularFileStream();
    ClRegularFileStream(const ClRegularFileStream &) = delete;
    ClRegularFileStream &operator=(const ClRegularFileStream &) = delete;

    // False with the reason in error, as OpenRegularFile.
    bool Open(const std::string &path, std::uintmax_t maxBytes, std::string &error);
    std::istream &Stream();
    // The file's size when it was opened.
    std::uintmax_t Size() const { return m_size; }
    // The reason for a failed read of the stream: "larger than 16 MiB" (as
    // OpenRegularFile words it) for a file that grew past the bound, else
    // "cannot read the file: " and the text of the read's error.
    std::string ReadFailureReason() const;

private:
    class ClBuffer;
    std::unique_ptr<ClBuffer> m_buffer;
    std::unique_ptr<std::istream> m_stream;
    std::uintmax_t m_size = 0;
};

// The reason given for a read of an opened file that has just failed:
// "cannot read the file: " and the text of errno.
std::string ReadFailureReason();

// The whole file in content; false with the reason in error as above, or
// "cannot read the file: ..." when a read fails.
bool ReadRegularFile(const std::string &path, std::uintmax_t maxBytes, std::string &content, std::string &error);
