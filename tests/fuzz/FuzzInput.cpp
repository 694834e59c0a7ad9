/*
 * Gives each fuzz input a path that a reader can open: an anonymous memory file, or a file in one
 * scratch folder that lasts for the whole process. The constructor used decides the form, and m_fd
 * remembers it for the destructor: a descriptor to close, or -1 for a file to remove. An input
 * that cannot be stored aborts at once, so no reader runs on a partial one.
 */
#include "FuzzInput.h"

#include "common/TempFolder.h"
#include "platform/messages/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void WriteAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // write may take fewer bytes than asked for, so each round goes on from done. An empty
        // input never enters the loop.
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
}

} // namespace

ClFuzzFile::ClFuzzFile(const uint8_t *data, size_t size)
{
    m_fd = memfd_create("plexo_fuzz", 0);
    if (m_fd < 0)
        std::abort();
    WriteAll(m_fd, reinterpret_cast<const char *>(data), size);
    // The path names the open descriptor, so it works only in this process and only while m_fd is
    // open.
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

ClFuzzFile::ClFuzzFile(std::string_view bytes, const std::string &extension)
    : m_path(FuzzScratchFolder() + "/input" + extension)
{
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.flush())
        std::abort();
}

ClFuzzFile::~ClFuzzFile()
{
    if (m_fd >= 0)
        close(m_fd);
    else
        std::remove(m_path.c_str());
}

const std::string &FuzzScratchFolder()
{
    static const TempFolder folder;
    static const std::string path = folder.Path().string();
    return path;
}

std::string FuzzReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

class ClSilentSink : public IMessageSink {
public:
    En_MsgResult Show(const St_ShownMessage &) override { return En_MsgResult::Ok; }
};

} // namespace

void SilenceMessages()
{
    static ClSilentSink sink;
    SetMessageSink(&sink);
}

void FuzzFail(const std::string &message)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", message.c_str());
    std::abort();
}
