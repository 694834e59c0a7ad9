/*
 * Converts 16-bit and 32-bit values between host order and big-endian bytes. The load and store
 * functions work byte by byte, so they need no alignment and give the same result on every host,
 * while the BeToHost pair swaps whole values on little-endian hosts only.
 */
#pragma once
// Big-endian fields of the run-file containers (ABIF, BX1, SCF).

#include <cstdint>

inline uint16_t LoadBe16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }

inline uint32_t LoadBe32(const uint8_t *p)
{
    // Each byte is widened first, since shifting a promoted int by 24 could reach the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBe16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

inline void StoreBe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline uint16_t SwapBytes16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }

inline uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Big-endian in memory to host order and back (the same operation).
inline uint16_t BeToHost16(uint16_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return SwapBytes16(v);
#else
    return v;
#endif
}

inline uint32_t BeToHost32(uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return SwapBytes32(v);
#else
    return v;
#endif
}
