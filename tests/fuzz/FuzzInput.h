#pragma once
// The readers take paths: a fuzz input becomes a file with a path, in memory,
// or in the target's scratch folder when the reader needs a file extension.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ClFuzzFile {
public:
    ClFuzzFile(const uint8_t *data, size_t size);
    // A file named "input" + extension in the scratch folder.
    ClFuzzFile(std::string_view bytes, const std::string &extension);
    ~ClFuzzFile();
    ClFuzzFile(const ClFuzzFile &) = delete;
    ClFuzzFile &operator=(const ClFuzzFile &) = delete;
    const std::string &Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// A temporary folder for the whole run of a target, removed at exit.
const std::string &FuzzScratchFolder();

// The whole text of a file; empty when it cannot be read.
std::string FuzzReadFile(const std::string &path);

// Messages of the readers go nowhere (no dialog, no output).
void SilenceMessages();

// Ends the run with the message when a property of a target does not hold.
[[noreturn]] void FuzzFail(const std::string &message);
