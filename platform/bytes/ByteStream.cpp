/*
 * Measures the rest of a seekable stream, so that a stored record count can be checked before its
 * records are read.
 */
#include "platform/bytes/ByteStream.h"

#include <algorithm>

std::int64_t StreamBytesLeft(std::istream &in)
{
    if (!in)
        return -1;
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1))
        return -1;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (end == std::istream::pos_type(-1) || !in) {
        // The seek back needs failbit cleared; a bad stream stays bad.
        in.clear(in.rdstate() & ~std::ios::failbit);
        in.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

bool CountFitsStream(std::istream &in, std::int64_t count, std::int64_t recordBytes)
{
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    const std::int64_t left = StreamBytesLeft(in);
    // Dividing avoids an overflowing product: 10 bytes left hold 2 records of 4.
    return left >= 0 && count <= left / std::max<std::int64_t>(recordBytes, 1);
}
