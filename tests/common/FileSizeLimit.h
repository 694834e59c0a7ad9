#pragma once
// Test support: a file-size limit for the lifetime of the object. Writing a
// file beyond it fails part-way with EFBIG ("File too large"), as writing to a
// full disk does; SIGXFSZ is ignored meanwhile.

#include <csignal>
#include <sys/resource.h>

class ClFileSizeLimit {
public:
    explicit ClFileSizeLimit(rlim_t bytes);
    ~ClFileSizeLimit();
    ClFileSizeLimit(const ClFileSizeLimit &) = delete;
    ClFileSizeLimit &operator=(const ClFileSizeLimit &) = delete;

    // False when the limit could not be set.
    bool Active() const { return m_active; }

private:
    struct sigaction m_previousAction {};
    rlimit m_previous{};
    bool m_active = false;
};
