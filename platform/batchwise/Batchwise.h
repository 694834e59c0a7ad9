#pragma once
// The file-name grouping library, loaded at run time from "Batchwise.dll" in
// the program folder. The records cross into it as they are.

#include "platform/batchwise/GroupInfo.h"

#include <cstdint>

// One sample: its group keys (in and out) and its display name.
struct St_StringGroupItem {
    St_GroupInfo Group;
    const char *Name = nullptr; // null for an empty name
    int32_t Reserved = 0;
};

struct St_CallGroupOption {
    int32_t First = 0;
    uint8_t ReturnGroups = 1; // 0: the interactive tool, nothing comes back
    uint8_t SecondFlag = 0;
    uint8_t Reserved[2] = {};
    const char *Context = nullptr; // null for an empty context
};

// 1 or more: the items' group keys were filled.
using TBatchwiseFunction = int32_t (*)(St_StringGroupItem *items, int32_t count, St_CallGroupOption *options);

inline constexpr const char *BatchwiseLibraryName = "Batchwise.dll";
inline constexpr const char *BatchwiseEntryName = "Batchwise";

extern "C" int32_t Batchwise(St_StringGroupItem *items, int32_t count, St_CallGroupOption *options);
