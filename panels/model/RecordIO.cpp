/*
 * Measures the bytes left in a stream by seeking to its end and back, giving -1 when a position
 * cannot be told.
 */
#include "panels/model/RecordIO.h"

std::streamoff StreamBytesLeft(std::istream &stream)
{
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return -1;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1))
        return -1;
    return end - here;
}
