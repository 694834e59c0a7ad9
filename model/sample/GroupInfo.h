#pragma once
// File-name group of a sample: the group number, then two further keys; -1
// means not grouped on that key. Stored whole (12 bytes) in project files.

#include <cstdint>

struct St_GroupInfo {
    int32_t GroupNumber = -1;
    int32_t SecondKey = -1;
    int32_t ThirdKey = -1;
};
static_assert(sizeof(St_GroupInfo) == 12, "St_GroupInfo is 12 bytes");

// Greater-than on the three keys in turn: a key decides only when it differs
// and the right record is grouped on it (a negative right key gives no order).
inline bool operator>(const St_GroupInfo &left, const St_GroupInfo &right)
{
    const int32_t l[3] = {left.GroupNumber, left.SecondKey, left.ThirdKey};
    const int32_t r[3] = {right.GroupNumber, right.SecondKey, right.ThirdKey};
    for (int k = 0; k < 3; ++k) {
        if (l[k] < r[k])
            return false;
        if (l[k] > r[k] && r[k] >= 0)
            return true;
    }
    return false;
}
