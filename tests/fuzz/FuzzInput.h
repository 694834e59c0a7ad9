#pragma once
// The readers take paths: a fuzz input becomes an in-memory file with a path.

#include <cstddef>
#include <cstdint>
#include <string>

class ClFuzzFile {
public:
    ClFuzzFile(const uint8_t *data, size_t size);
    ~ClFuzzFile();
    ClFuzzFile(const ClFuzzFile &) = delete;
    ClFuzzFile &operator=(const ClFuzzFile &) = delete;
    const std::string &Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};
