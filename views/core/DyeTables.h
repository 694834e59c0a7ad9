#pragma once
// Colours and names of the dyes as the trace views show them. The tables hold
// five dyes; a channel beyond them gets a neutral grey (the names are
// DyeName of the sample list).

#include "analysis/core/ColorArithmetic.h"

constexpr int ViewDyeCount = 5;
// Channel flags and Y-range searches of the views cover this many channels.
constexpr int MaxViewChannels = 11;

// Chart colours: blue, green, black, red, orange.
extern const TColorValue DyeColorTable[ViewDyeCount];
// Gel colours: as the chart colours with yellow for dye 2.
extern const TColorValue GelDyeColorTable[ViewDyeCount];

TColorValue DyeChartColor(int dye);
TColorValue GelDyeColor(int dye);
