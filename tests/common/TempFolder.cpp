/*
 * Claims a randomly named folder under the system's temporary path and deletes it on destruction.
 */
#include "TempFolder.h"

#include <random>
#include <stdexcept>

TempFolder::TempFolder()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("plexo_test_" + std::to_string(rd()));
        // False means the name is already taken, so another is tried; other errors throw.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    // The error code keeps the destructor from throwing.
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}
