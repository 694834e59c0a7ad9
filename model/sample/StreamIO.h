#pragma once
// Little-endian plain values of the sample's project-stream forms.

#include <bit>
#include <cstdint>
#include <istream>
#include <ostream>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "project streams are little-endian");

template <class T>
bool ReadPlain(std::istream &in, T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T read;
    if (!in.read(reinterpret_cast<char *>(&read), sizeof read))
        return false;
    value = read;
    return true;
}

template <class T>
void WritePlain(std::ostream &out, const T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.write(reinterpret_cast<const char *>(&value), sizeof value);
}

// Whether count records of recordBytes each fit in what is left of the
// stream; false for a negative count and for a stream that cannot tell its
// size.
bool CountFitsStream(std::istream &in, int64_t count, int64_t recordBytes);
