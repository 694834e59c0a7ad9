#pragma once
// The text files of the CODIS export: the document gathered in memory and the
// line writers. Lines end in CR LF and have no length limit. Close replaces
// the target as a whole (WriteFileAtomically), so a failed export leaves the
// previous file as it was; a target that is no regular file is refused.

#include <cstdint>
#include <string>
#include <string_view>

class ClAnsiFileStream {
public:
    // The path names no file or a folder, or its folder does not exist.
    class XFailedToCreate {};
    // The file could not be written (the reason is in GetError()).
    class XWriteFailed {};

    // Throws XFailedToCreate when the path cannot name a file to create.
    explicit ClAnsiFileStream(const std::string &path);

    std::string &Text() { return m_text; }
    // Writes the gathered text to the file; throws XWriteFailed when that fails.
    void Close();
    const std::string &GetError() const { return m_error; }

private:
    std::string m_path;
    std::string m_text;
    std::string m_error;
};

// Twice the indent level in blanks, the text and a line end.
void WriteLine(std::string &out, std::string_view text, int indent = 0);
// The value in decimal digits, with a minus sign when negative, and a line end.
void WriteIntLine(std::string &out, int32_t value);
