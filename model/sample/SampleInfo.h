#pragma once
// What a run file says about the sample and the run.

#include "model/base/RunDateTime.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One run-information pair.
struct St_KeyContent {
    std::string Key;
    std::string Content;

    St_KeyContent() = default;
    St_KeyContent(std::string key, std::string content) : Key(std::move(key)), Content(std::move(content)) {}
};

struct St_SampleInfo {
    std::string Name;    // as the instrument recorded it
    std::string Well;    // well or tube
    std::string Machine; // instrument name
    int16_t Lane = -1;
    int16_t DyeCount = 0;
    int16_t StandardDye = 0; // index of the size-standard dye
    int16_t ScanCount = 0;
    std::vector<std::string> DyeNames;
    St_RunDate StartDate{}, EndDate{};
    St_RunTime StartTime{}, EndTime{};
    std::vector<St_KeyContent> RunInformation; // in order of insertion
};
