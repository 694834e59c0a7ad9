/*
 * Checks a record count against the bytes left in a stream, dividing rather than multiplying so
 * huge counts cannot overflow.
 */
#include "model/sample/StreamIO.h"

#include "security/history/OperationHistory.h"

#include <algorithm>

bool CountFitsStream(std::istream &in, int64_t count, int64_t recordBytes)
{
    if (count < 0)
        return false;
    // No records need no bytes, so the stream's size is not asked for.
    if (count == 0)
        return true;
    const int64_t left = StreamBytesLeft(in);
    return left >= 0 && count <= left / std::max<int64_t>(recordBytes, 1);
}
