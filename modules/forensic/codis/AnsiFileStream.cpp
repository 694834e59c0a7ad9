/*
 * Checks the target path on construction and writes the gathered text in one step in Close();
 * without that call nothing reaches the disk.
 */
#include "modules/forensic/codis/AnsiFileStream.h"

#include "platform/files/AtomicWrite.h"

#include <filesystem>
#include <system_error>

ClAnsiFileStream::ClAnsiFileStream(const std::string &path) : m_path(path)
{
    const std::filesystem::path target(path);
    std::error_code ec;
    // With the error code a failed query returns false instead of throwing.
    if (path.empty() || !target.has_filename() || std::filesystem::is_directory(target, ec))
        throw XFailedToCreate();
    const std::filesystem::path folder = target.parent_path();
    // An empty parent means a bare file name, which needs no folder check.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw XFailedToCreate();
}

void ClAnsiFileStream::Close()
{
    if (!WriteFileAtomically(m_path, m_text, &m_error))
        throw XWriteFailed();
}

void WriteLine(std::string &out, std::string_view text, int indent)
{
    // Indent 2 gives four blanks; a negative indent gives none.
    out.append(static_cast<std::size_t>(indent > 0 ? 2 * indent : 0), ' ');
    out.append(text);
    out += "\r\n";
}

void WriteIntLine(std::string &out, int32_t value) { WriteLine(out, std::to_string(value), 0); }
