#include "FuzzInput.h"

#include <cstdlib>
#include <stdexcept>

#include <sys/mman.h>
#include <unistd.h>

ClFuzzFile::ClFuzzFile(const uint8_t *data, size_t size)
{
    m_fd = memfd_create("plexo_fuzz", 0);
    if (m_fd < 0)
        std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(m_fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

ClFuzzFile::~ClFuzzFile() { close(m_fd); }
