#include "modules/forensic/codis/AnsiFileStream.h"

#include <string>

ClAnsiFileStream::ClAnsiFileStream(const std::string &path, const char *mode)
{
    // Binary mode: the line writers put the CR LF themselves.
    std::string binaryMode = mode;
    if (binaryMode.find('b') == std::string::npos)
        binaryMode += 'b';
    m_file = std::fopen(path.c_str(), binaryMode.c_str());
    if (!m_file)
        throw XFailedToCreate();
}

ClAnsiFileStream::~ClAnsiFileStream()
{
    if (m_file)
        std::fclose(m_file);
}

void ClAnsiFileStream::Close()
{
    if (!m_file)
        return;
    const bool flushed = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!flushed || !closed)
        throw XWriteFailed();
}

void WriteLine(std::FILE *file, std::string_view text, int indent)
{
    std::string line(static_cast<std::size_t>(indent > 0 ? 2 * indent : 0), ' ');
    line.append(text);
    line += "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
        throw ClAnsiFileStream::XWriteFailed();
}

void WriteIntLine(std::FILE *file, int32_t value)
{
    WriteLine(file, std::to_string(value), 0);
}
