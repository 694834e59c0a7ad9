#pragma once
// One matched size-standard point: x = scan, y = size in tenths of a base
// pair. A sample's calibration is its list of these, strictly increasing in
// both x and y.

#include <cstdint>

struct St_Point {
    int32_t x = -1;
    int32_t y = -1;

    St_Point() = default;
    St_Point(int32_t scan, int32_t tenths) : x(scan), y(tenths) {}

    bool operator==(const St_Point &) const = default;
};
