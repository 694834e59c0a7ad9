#pragma once
// A pair of int32 values; in a sample's matched points x is the scan and y the
// size in tenths of a base pair. (-1, -1) marks an unset point.

#include <cstdint>

struct St_Point {
    int32_t x = -1;
    int32_t y = -1;

    St_Point() = default;
    St_Point(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    bool operator==(const St_Point &) const = default;
};
static_assert(sizeof(St_Point) == 8, "St_Point is stored as two int32");
