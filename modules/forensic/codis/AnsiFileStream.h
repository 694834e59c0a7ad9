#pragma once
// The text files of the CODIS export: one owned file handle and the line
// writers. Lines end in CR LF; every write is checked, and a failed one
// throws XWriteFailed. Lines have no length limit.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class ClAnsiFileStream {
public:
    // The file cannot be created or opened.
    class XFailedToCreate {};
    // A write, flush or close failed.
    class XWriteFailed {};

    // Opens the file ("w" creates it or empties an existing one); throws
    // XFailedToCreate when that fails.
    ClAnsiFileStream(const std::string &path, const char *mode);
    ~ClAnsiFileStream();
    ClAnsiFileStream(const ClAnsiFileStream &) = delete;
    ClAnsiFileStream &operator=(const ClAnsiFileStream &) = delete;

    std::FILE *GetFile() const { return m_file; }
    // Flushes and closes the file; throws XWriteFailed when that fails.
    void Close();

private:
    std::FILE *m_file = nullptr;
};

// Twice the indent level in blanks, the text and a line end.
void WriteLine(std::FILE *file, std::string_view text, int indent = 0);
// The value in decimal digits, with a minus sign when negative, and a line end.
void WriteIntLine(std::FILE *file, int32_t value);
