#pragma once
// Largest run, matrix or text-trace file the readers open (real runs take a
// few MiB); a larger file is refused before anything is read.

#include <cstdint>

inline constexpr std::uintmax_t MaxRunFileBytes = std::uintmax_t(256) << 20;
