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
