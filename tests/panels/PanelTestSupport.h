#pragma once
// Helpers shared by the panel tests: temporary folders and small files.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh, empty temporary folder, removed with the object.
class ClTempFolder {
public:
    ClTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plexo_panels_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        m_path = pattern;
    }
    ~ClTempFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    ClTempFolder(const ClTempFolder &) = delete;
    ClTempFolder &operator=(const ClTempFolder &) = delete;

    const std::filesystem::path &Path() const { return m_path; }
    std::string File(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
